// What one viewer sees of a table: everything public, their own cards, and others' cards only
// once shown. The bots decide from the view of the seat to act; the server sends each
// connection the view of its seat.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/card.h"
#include "engine/events.h"

namespace engine {

struct Table;

struct SeatView {
  int seat = 0;
  bool occupied = false;
  std::string name;  // empty for an empty seat
  std::int64_t stack = 0;
  std::int64_t bet = 0;  // this round's; a player who left during the hand leaves it standing
  bool away = false;
  bool in_hand = false;  // dealt into the live hand; stays true after a fold
  bool folded = false;
  bool all_in = false;
  std::optional<std::array<Card, 2>> cards;  // the viewer's own, or shown at showdown
  friend bool operator==(const SeatView&, const SeatView&) = default;
};

struct TableView {
  std::int64_t hand = 0;
  Street street = Street::kWaiting;
  std::vector<Card> board;
  std::int64_t pot = 0;  // collected from earlier rounds; this round's bets stand at the seats
  std::int64_t current_bet = 0;
  std::int64_t min_raise = 0;
  int to_act = -1;
  int button = -1;
  int viewer = -1;  // the viewer's seat, -1 for a watcher
  std::int64_t small_blind = 0;
  std::int64_t big_blind = 0;
  std::vector<SeatView> seats;  // every seat, in seat order
  friend bool operator==(const TableView&, const TableView&) = default;
};

// The view of `viewer` (a seat, or -1 for a watcher).
TableView View(const Table& table, int viewer);

}  // namespace engine
