// What a seated player knows when it is their turn, read from their view of the table and the
// hand's actions so far: their cards, the board, the chips, what the rules allow now, and each
// seat's part in the hand. The bots decide from this alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/card.h"
#include "engine/table.h"
#include "engine/tendencies.h"
#include "engine/view.h"

namespace engine {

// An action of the history with what the table looked like just before it.
struct SeenAction {
  Street street = Street::kPreflop;
  int seat = 0;
  ActionKind kind = ActionKind::kFold;  // a move or a posted blind
  std::int64_t to = 0;                  // the seat's bet in the round after it
  std::int64_t pot_before = 0;          // all chips in the middle before it (bets included)
  std::int64_t bet_before = 0;          // the round's highest bet before it
  std::int64_t own_before = 0;          // the seat's own bet in the round before it
  int raises_before = 0;   // bets and raises in the round before it (blinds not counted)
  int callers_before = 0;  // calls in the round since the last bet or raise
  int behind = 0;          // players dealt in who act after the seat in this round
  int players = 0;         // players still in the hand before it, the seat included
};

struct Spot {
  int me = 0;
  int seat_count = 0;
  int button = 0;
  int big_blind_seat = -1;
  Street street = Street::kPreflop;
  std::array<Card, 2> hole{};
  std::vector<Card> board;
  std::int64_t big_blind = 1;
  std::int64_t stack = 0;        // behind, not counting this round's bet
  std::int64_t bet = 0;          // own bet in this round
  std::int64_t current_bet = 0;  // the round's highest bet
  std::int64_t to_call = 0;      // what calling adds (at most the stack)
  std::int64_t price = 0;        // what calling risks: to_call less what no opponent can match
  std::int64_t pot = 0;          // all chips in the middle, bets included
  bool may_raise = false;        // a bet or raise is allowed and someone could answer it
  std::int64_t min_raise_to = 0;
  std::int64_t max_raise_to = 0;  // all-in
  std::vector<int> opponents;     // others still in the hand
  int dealt = 0;                  // players dealt into the hand
  int to_act_after = 0;           // opponents who may still act after me in this round
  bool in_position = false;       // last to act after the flop among those still in
  int raises = 0;                 // bets and raises in this round so far (blinds not counted)
  int preflop_raises = 0;
  int preflop_aggressor = -1;  // the last seat that raised before the flop
  int street_aggressor = -1;   // the last seat that bet or raised in this round
  std::vector<SeenAction> history;
  std::vector<Tendencies> reads;  // every seat's, typical for those nothing is known of
};

// The spot of the view's viewer; nothing when the viewer has no seat holding two cards.
// counts: what is known of each seat's player (indexed by seat; may be empty).
std::optional<Spot> ReadSpot(const TableView& view, std::span<const HandAction> actions,
                             const LegalMoves& legal, std::span<const PlayerCounts> counts = {});

// The hand's actions with what the table looked like before each, for the seats dealt in
// (indexed by seat) with the button where it is.
std::vector<SeenAction> ReplayActions(std::span<const HandAction> actions,
                                      const std::vector<bool>& dealt, int button);

}  // namespace engine
