// What the rules say back: the moves, the events a hand announces and the reasons an input is
// refused, as plain records. Words and texts for them are made by whoever shows them.
#pragma once

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "engine/card.h"
#include "engine/eval.h"

namespace engine {

enum class Street : int { kWaiting, kPreflop, kFlop, kTurn, kRiver, kComplete };

// The five moves of a player, then the two blinds, which only a hand's history records.
enum class ActionKind : std::uint8_t {
  kFold,
  kCheck,
  kCall,
  kBet,
  kRaise,
  kSmallBlind,
  kBigBlind,
};

// Why an input changed nothing.
enum class RefusalCode : std::uint8_t {
  kNotYourTurn,    // no hand live, or another seat is to act
  kUnknownAction,  // a kind that is no move (a blind)
  kBadAmount,      // an amount below zero
  kCannotCheck,    // chips: what there is to call
  kNothingToCall,
  kBetFacingBet,
  kNothingToRaise,
  kBetTooSmall,       // chips: the minimum bet
  kRaiseTooSmall,     // chips: the minimum total of a raise
  kRaiseNotReopened,  // the seat acted and no full raise came since
  kNoSuchSeat,
  kSeatEmpty,  // chips added to a seat nobody sits on
  kSeatTaken,
  kBuyInOutOfRange,    // chips: the least buy-in, most: the largest
  kStackAboveMaximum,  // most: the largest stack
  kHandRunning,        // chips added to a seat dealt into the live hand
};

struct Refusal {
  RefusalCode code = RefusalCode::kNotYourTurn;
  std::int64_t chips = 0;
  std::int64_t most = 0;
  friend bool operator==(const Refusal&, const Refusal&) = default;
};

// A seat and the chips it won.
struct Winner {
  int seat = 0;
  std::int64_t amount = 0;
  friend bool operator==(const Winner&, const Winner&) = default;
};

struct HandStarted {
  std::int64_t hand = 0;
  int button = 0;
  friend bool operator==(const HandStarted&, const HandStarted&) = default;
};

// A move (never a blind). amount: bet: the bet; call: the chips added; raise: the increase
// over the previous highest bet; check and fold: 0.
struct PlayerActed {
  int seat = 0;
  ActionKind kind = ActionKind::kFold;
  std::int64_t amount = 0;
  friend bool operator==(const PlayerActed&, const PlayerActed&) = default;
};

// The flop, turn or river was dealt; board is all of it so far.
struct StreetDealt {
  Street street = Street::kFlop;
  std::vector<Card> board;
  friend bool operator==(const StreetDealt&, const StreetDealt&) = default;
};

// A seat showed its cards at the showdown.
struct Shown {
  int seat = 0;
  std::array<Card, 2> cards{};
  Category category = Category::kHighCard;
  friend bool operator==(const Shown&, const Shown&) = default;
};

// Per seat, all pots together, in seat order.
struct HandEnded {
  std::vector<Winner> winners;
  friend bool operator==(const HandEnded&, const HandEnded&) = default;
};

using Event = std::variant<HandStarted, PlayerActed, StreetDealt, Shown, HandEnded>;

// Events in the order they happen: HandStarted, PlayerActed, StreetDealt, Shown, HandEnded.
using Events = std::vector<Event>;

}  // namespace engine
