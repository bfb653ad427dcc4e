// What the bots learn of each player while they sit, as a regular would note it: how often
// they put chips in before the flop and raise, c-bet, bet a street nobody has bet, and fold or
// raise facing a bet after it. Counted from finished hands, each against what a typical player
// would have done in the same spots, and read as factors: 1 for a typical player, 2 for one who
// does it twice as often. Until about 50 hands are seen the factors lean towards 1.
#pragma once

#include <array>
#include <span>

#include "engine/table.h"

namespace engine {

// One count of how often a player did something, beside how often a typical player would have.
struct Tally {
  double done = 0;
  double typical = 0;
};

// The ways of betting a round nobody has bet yet: on the flop by the last raiser before it,
// after someone checked, or first.
enum class BetLine { kCbet, kCheckedTo, kLead };

struct PlayerCounts {
  int hands = 0;                      // dealt in
  Tally raise_pre;                    // raises before the flop, first in or facing a raise
  Tally call_pre;                     // limps and calls of a raise
  Tally cbet;                         // the flop's first bet by the last raiser before it
  std::array<Tally, 3> checked_to{};  // a flop, turn or river bet after a check
  Tally lead;                         // a bet first in a round, c-bets aside
  Tally fold, raise;                  // facing a bet or raise after the flop
};

struct Tendencies {
  double open = 1;  // raises before the flop
  double call = 1;  // calls before the flop, limps included
  double cbet = 1;
  std::array<double, 3> checked_to{1, 1, 1};  // flop, turn, river
  double lead = 1;
  double fold = 1;   // to a bet after the flop
  double raise = 1;  // a bet after the flop
};

// What a typical player does after the flop, as the share of the chances they take: a c-bet,
// a bet after a check, a bet first in (heads-up; into more players less), folding to a bet,
// raising it.
inline constexpr double kTypicalCbet = 0.6;
inline constexpr double kTypicalCheckedTo = 0.4;
inline constexpr double kTypicalLead = 0.2;
inline constexpr double kTypicalFold = 0.45;
inline constexpr double kTypicalRaise = 0.1;

// How often a typical player bets on the line, heads-up, and how many times as often this one.
double TypicalBet(BetLine line);
double BetFactor(const Tendencies& t, BetLine line, Street street);

// The factors of a player, blended with a typical player's while few hands are seen.
Tendencies Read(const PlayerCounts& counts);

// Adds a finished hand to the counts of the seats dealt in (by_seat indexed by seat; seats
// beyond it are skipped). Moves the engine made for a seat whose time ran out do not count.
void Observe(const HandRecord& hand, std::span<PlayerCounts> by_seat);

}  // namespace engine
