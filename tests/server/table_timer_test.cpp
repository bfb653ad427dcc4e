// Which timer runs after a change at the table: between hands, during a
// turn, and while the database cannot be written.
#include "server/table_timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/rng.h"
#include "engine/table_support.h"

namespace server {
namespace {

using std::chrono::milliseconds;

// Four seats, the first `players` taken.
engine::Table Seated(int players) {
  // A stack of 0 stands for a free seat. At most 4 players fit, as the fill would otherwise run
  // past the end of the list.
  std::vector<int64_t> stacks(4, 0);
  std::fill_n(stacks.begin(), players, 1000);
  return engine::testing::TableWith(stacks);
}

// Tells the timers apart by their delays.
constexpr TimerDelays kDelays{milliseconds(1), milliseconds(2), milliseconds(3), milliseconds(4)};

// PlanTimer's answer for in, with the delays above, is want.
void ExpectPlan(TimerInput in, const TimerPlan& want) {
  // The input is a copy, so every case gets the same delays without setting them itself.
  in.delays = kDelays;
  const TimerPlan got = PlanTimer(in);
  EXPECT_EQ(got.kind, want.kind);
  // An empty start means that the running timer is left alone; a start of 0 ms is a real one that
  // fires at once. The cases depend on this difference.
  EXPECT_EQ(got.start, want.start);
}

TEST(TableTimer, BetweenHands) {
  const engine::Table alone = Seated(1);
  const engine::Table two = Seated(2);
  struct Case {
    const char* what;
    const engine::Table* table;
    TableTimer running;
    bool afterHand;
    bool writable;
    TimerPlan want;
  };
  // The same change, with two players after a hand, gives the pause if no timer runs and an empty
  // start if the pause is already running. Starting it anew each time would let people who come
  // and go put off the next hand without end.
  const Case kCases[] = {
      {"nobody to play with", &alone, TableTimer::kNone, false, true, {TableTimer::kNone, {}}},
      {"the pause is dropped when a game cannot go on",
       &alone,
       TableTimer::kNextHand,
       true,
       true,
       {TableTimer::kNone, {}}},
      {"a new game starts at once",
       &two,
       TableTimer::kNone,
       false,
       true,
       {TableTimer::kNextHand, milliseconds(0)}},
      {"after a hand the pause",
       &two,
       TableTimer::kNone,
       true,
       true,
       {TableTimer::kNextHand, kDelays.pause}},
      {"the pause is not started again by a change",
       &two,
       TableTimer::kNextHand,
       true,
       true,
       {TableTimer::kNextHand, {}}},
      {"nothing stored: writing is tried again",
       &two,
       TableTimer::kNextHand,
       true,
       false,
       {TableTimer::kStoreRetry, kDelays.storeRetry}},
      {"and not put off by a change",
       &alone,
       TableTimer::kStoreRetry,
       false,
       false,
       {TableTimer::kStoreRetry, {}}},
  };
  // No turn was ever started on this clock, as fits a table between hands.
  const TurnClock clock;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TimerInput in;
    in.table = c.table;
    in.running = c.running;
    in.clock = &clock;
    in.afterHand = c.afterHand;
    in.writable = c.writable;
    ExpectPlan(in, c.want);
  }
}

TEST(TableTimer, DuringATurn) {
  engine::Table table = Seated(3);
  // The fixed seed deals the same cards on every run.
  engine::Rng rng = engine::SeededRng(5);
  engine::StartHand(table, engine::ShuffledDeck(rng));
  const int64_t hand = engine::HandNumber(table);
  const int seat = engine::ToAct(table);
  ASSERT_GE(seat, 0);
  TurnClock thisTurn;
  // A turn is known by its hand, its seat and the number of actions before it, so a seat's second
  // turn in a hand is not taken for its first.
  thisTurn.Start(hand, seat, engine::HandActions(table).size());
  TurnClock earlierTurn;
  // The remainder keeps the seat among the three that are taken, and it is never the seat to act:
  // from seat 2 it goes to seat 0.
  earlierTurn.Start(hand, (seat + 1) % 3, 0);
  struct Case {
    const char* what;
    TableTimer running;
    const TurnClock* clock;
    bool bot;
    TimerPlan want;
  };
  // The timer runs on only if both agree, its kind and the turn on the clock. With the earlier
  // turn's clock a running turn timer starts again, and with this turn's clock the pause's timer
  // still gives way to a full turn.
  const Case kCases[] = {
      {"a person's turn begins",
       TableTimer::kNone,
       &earlierTurn,
       false,
       {TableTimer::kTurn, kDelays.turn}},
      {"a bot's turn begins",
       TableTimer::kNone,
       &earlierTurn,
       true,
       {TableTimer::kBot, kDelays.bot}},
      {"the next seat's turn after a turn",
       TableTimer::kTurn,
       &earlierTurn,
       false,
       {TableTimer::kTurn, kDelays.turn}},
      {"the turn runs on through others' changes",
       TableTimer::kTurn,
       &thisTurn,
       false,
       {TableTimer::kTurn, {}}},
      {"so does a bot's", TableTimer::kBot, &thisTurn, true, {TableTimer::kBot, {}}},
      {"the pause's timer is not the turn's",
       TableTimer::kNextHand,
       &thisTurn,
       false,
       {TableTimer::kTurn, kDelays.turn}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // What is not set here, such as writable, keeps the default of TimerInput.
    TimerInput in;
    in.table = &table;
    in.running = c.running;
    in.clock = c.clock;
    in.botToAct = c.bot;
    ExpectPlan(in, c.want);
  }
}

}  // namespace
}  // namespace server
