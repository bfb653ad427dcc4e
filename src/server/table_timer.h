// Which of the table's timers should run after a change, as a plain
// decision: the state of the table and of the running timer go in, what to
// set comes out. Between hands: the pause before the next one (none before
// the first hand of a game), or, while nothing can be stored, the next try
// to write. During a hand: the turn of the seat to act, a bot's thinking
// time or a person's time to act, kept running while others act out of turn.
#pragma once

#include <chrono>
#include <optional>

#include "engine/table.h"
#include "server/turn_clock.h"

namespace server {

enum class TableTimer { kNone, kTurn, kBot, kNextHand, kStoreRetry };

struct TimerDelays {
  std::chrono::milliseconds bot{800};
  std::chrono::milliseconds turn{30000};
  std::chrono::milliseconds pause{3000};
  std::chrono::milliseconds storeRetry{5000};
};

struct TimerInput {
  const engine::Table* table = nullptr;
  TableTimer running = TableTimer::kNone;
  const TurnClock* clock = nullptr;  // the turn the running kTurn or kBot timer is for
  bool botToAct = false;             // the seat to act is a bot's
  bool afterHand = false;            // a hand has ended since the last pause
  bool writable = true;              // false: the database cannot be written
  TimerDelays delays;
};

struct TimerPlan {
  TableTimer kind = TableTimer::kNone;  // what runs from now on
  // Start it (anew) after this long; nothing: leave the running one be.
  std::optional<std::chrono::milliseconds> start;
};

TimerPlan PlanTimer(const TimerInput& in);

}  // namespace server
