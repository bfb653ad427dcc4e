// Seats and the questions a server asks about a table.
#include "engine/table.h"

#include <cassert>

#include "engine/flow.h"

namespace engine {
namespace {

// Bounds check for every seat number that comes in: SitDown calls it directly, the other functions
// that take a seat reach it through Occupied.
bool ValidSeat(const Table& table, int seat) {
  return seat >= 0 && seat < static_cast<int>(table.seats.size());
}

}  // namespace

Table NewTable(const TableConfig& config, std::int64_t last_hand) {
  Table table;
  table.config = config;
  table.seats.resize(static_cast<size_t>(config.seats));
  table.hand_number = last_hand;
  table.min_raise = config.big_blind;
  return table;
}

std::optional<Refusal> SitDown(Table& table, int seat, std::string name, std::int64_t stack) {
  if (!ValidSeat(table, seat)) return Refusal{RefusalCode::kNoSuchSeat};
  SeatState& s = table.seats[static_cast<size_t>(seat)];
  // Someone who stood up mid-hand is no longer occupied but stays marked left while the hand runs,
  // so both flags must be clear.
  if (s.occupied || s.left) return Refusal{RefusalCode::kSeatTaken};
  if (stack < table.config.min_buy_in || stack > table.config.max_buy_in) {
    return Refusal{RefusalCode::kBuyInOutOfRange, table.config.min_buy_in, table.config.max_buy_in};
  }
  // A fresh state drops the previous player's cards and hand flags, so a newcomer during a live
  // hand has in_hand false.
  s = SeatState{};
  s.occupied = true;
  s.name = std::move(name);
  s.stack = stack;
  // Chips entering a stack from outside must be booked here in the same step, or the check below
  // fails.
  table.chips_in += stack;
  flow::CheckChips(table);
  return std::nullopt;
}

std::optional<Refusal> AddChips(Table& table, int seat, std::int64_t chips) {
  if (!Occupied(table, seat)) return Refusal{RefusalCode::kSeatEmpty};
  SeatState& s = table.seats[static_cast<size_t>(seat)];
  // Folding does not lift this while the hand is live, since in_hand stays true after a fold.
  if (HandLive(table) && s.in_hand) return Refusal{RefusalCode::kHandRunning};
  // With a maximum of 200 and a stack of 150, adding 50 passes and adding 51 is refused.
  if (chips <= 0 || s.stack + chips > table.config.max_buy_in) {
    return Refusal{RefusalCode::kStackAboveMaximum, 0, table.config.max_buy_in};
  }
  s.stack += chips;
  table.chips_in += chips;
  flow::CheckChips(table);
  return std::nullopt;
}

std::int64_t StandUp(Table& table, int seat, Events* events) {
  if (!Occupied(table, seat)) return 0;
  SeatState& s = table.seats[static_cast<size_t>(seat)];
  Events local;
  if (HandLive(table) && s.in_hand) {
    s.left = true;  // the seat stays taken while its chips are in the pot
    if (!s.folded) flow::Fold(table, seat, false, local);
  }
  SeatState& after = table.seats[static_cast<size_t>(seat)];
  // Read only after the fold above, so the amount returned is whatever the fold left in the stack.
  // The seat's bet is not touched here.
  std::int64_t chips = after.stack;
  after.stack = 0;
  after.occupied = false;
  after.away = false;
  after.timeouts = 0;
  if (!HandLive(table)) after.left = false;  // the hand ended with the fold
  table.chips_out += chips;
  if (events) events->insert(events->end(), local.begin(), local.end());
  flow::CheckChips(table);
  return chips;
}

bool CanStartHand(const Table& table) {
  if (HandLive(table)) return false;
  int ready = 0;
  // Each match adds 1. Players marked away count too if they have chips.
  for (const SeatState& s : table.seats) ready += s.occupied && s.stack > 0;
  return ready >= 2;
}

void ClearFinishedHand(Table& table) {
  if (HandLive(table)) return;
  table.street = Street::kWaiting;
  table.board.clear();
  table.pot = 0;
  table.current_bet = 0;
  table.min_raise = table.config.big_blind;
  table.to_act = -1;
  for (SeatState& s : table.seats) {
    // Only what belongs to the player is carried over; bets, cards and every hand flag, left
    // included, fall back to their defaults.
    SeatState kept;
    kept.occupied = s.occupied;
    kept.name = std::move(s.name);
    kept.stack = s.stack;
    kept.away = s.away;
    kept.timeouts = s.timeouts;
    s = std::move(kept);
  }
}

int ToAct(const Table& table) { return table.to_act; }

bool HandLive(const Table& table) {
  return table.street != Street::kWaiting && table.street != Street::kComplete;
}

std::int64_t HandNumber(const Table& table) { return table.hand_number; }

bool IsAway(const Table& table, int seat) {
  return Occupied(table, seat) && table.seats[static_cast<size_t>(seat)].away;
}

bool Occupied(const Table& table, int seat) {
  return ValidSeat(table, seat) && table.seats[static_cast<size_t>(seat)].occupied;
}

std::span<const HandAction> HandActions(const Table& table) { return table.record.actions; }

const HandRecord* FinishedHand(const Table& table) {
  return table.record.complete && !HandLive(table) ? &table.record : nullptr;
}

std::int64_t ChipsOnTable(const Table& table) {
  // The pot holds earlier rounds only, so adding this round's bets counts no chip twice.
  std::int64_t chips = table.pot;
  for (const SeatState& s : table.seats) chips += s.stack + s.bet;
  return chips;
}

bool ChipsConserved(const Table& table) {
  // If two players sit down with 100 each and one leaves with 80, then 200 in = 120 on the table +
  // 80 out.
  if (table.chips_in != ChipsOnTable(table) + table.chips_out) return false;
  // The sum alone could balance with a negative stack offset by a surplus elsewhere.
  for (const SeatState& s : table.seats) {
    if (s.stack < 0 || s.bet < 0) return false;
  }
  return table.pot >= 0;
}

// With NDEBUG the assert vanishes and leaves the parameter unused, hence the attribute.
void flow::CheckChips([[maybe_unused]] const Table& table) { assert(ChipsConserved(table)); }

}  // namespace engine
