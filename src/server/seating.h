// Who stands up and who sits down between hands, as a plain decision: the
// table and the players go in, the moves come out, and the caller carries
// them out. Nothing here writes or sends.
//
// The rules: a person without chips stands up, and so does a person who is
// away with no connection left. A bot without chips buys in again in its
// seat, so that the table keeps the bots it was started with and the game
// goes on. Bots sit down in free seats, but leave one free while a person
// waits without a seat; when the table is full while a person waits, the bot
// on the highest seat stands up. A bot whose balance is below the minimum
// buy-in is refilled before it buys in, and buys in with as much as the
// table allows.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/table.h"

namespace server {

// The account on each seat (0 for none), and what the plan needs to know of it.
struct SeatHolder {
  int64_t account = 0;
  bool bot = false;
  bool connected = false;
};

struct BotAccount {
  int64_t account = 0;
  int64_t balance = 0;
  bool seated = false;
};

struct SeatingInput {
  const engine::Table* table = nullptr;
  std::vector<SeatHolder> seats;  // one per seat of the table
  std::vector<BotAccount> bots;   // in the order in which they sit down
  bool personWaiting = false;     // a person is logged in without a seat
  int64_t refillTo = 0;           // a refilled balance
  bool writable = true;           // false: no refills and no new seats
};

struct SeatingMove {
  enum class Kind { kStandUp, kRefill, kSit, kRebuy };
  Kind kind = Kind::kStandUp;
  int64_t account = 0;
  int seat = -1;      // kStandUp, kSit, kRebuy
  int64_t buyIn = 0;  // kSit, kRebuy
  friend bool operator==(const SeatingMove&, const SeatingMove&) = default;
};

// The moves, in the order in which they are to be made; none while a hand is
// live. A refill that fails makes the sits and rebuys after it void.
std::vector<SeatingMove> PlanSeating(const SeatingInput& in);

}  // namespace server
