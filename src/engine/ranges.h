// Players' ranges: a weight for each of the 1,326 two-card hands, started from what a player
// in that seat of a table that size plays, and narrowed by every action and its size. A line
// keeps the hands that take it; the others keep a small weight (players bluff and misplay),
// so no range is ever cut to nothing. How much of its range a player takes a line with follows
// what is known of them (Spot::reads): one who bets twice as often as a typical player bets
// twice as wide a range.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "engine/card.h"
#include "engine/spot.h"

namespace engine {

inline constexpr int kCombos = 1326;

using Combo = std::array<Card, 2>;
using Weights = std::array<float, kCombos>;

// Every two-card hand once, the lower card first.
std::span<const Combo> AllCombos();

// The share of hands a typical player raises first in with `behind` players still to act.
double OpenShare(int behind);

// 1 for hands well inside the best `share` of a ranking (0 the best, 1 the worst), falling
// smoothly to 0 outside.
double Keep(double rank, double share);

// The hand's strength on a board against all other hands, from 0 (the worst) to 1 (the best),
// with a bonus for flush and straight draws while cards are to come.
std::vector<float> BoardStrengths(std::span<const Card> board);

// The hands in order of strength, the weakest first.
std::vector<int> StrengthOrder(std::span<const float> strength);

// The line of an action of spot.history (a bet, or a check where a bet could have been): a
// c-bet, after a check, or first in the round.
BetLine LineOf(const Spot& spot, const SeenAction& action);

// How much more a bet or raise needs into `players` players than heads-up.
double Crowd(int players);

// How often a typical player raises, and calls, before the flop in the spot of an action.
double TypicalRaise(const SeenAction& a);
double TypicalCall(const SeenAction& a);

// What is known of the seat's player, typical when nothing is.
const Tendencies& TendenciesOf(const Spot& spot, int seat);

// The ranges of the seats (the viewer's own among them, as the others see it), in that order,
// from everything they did in the hand.
std::vector<Weights> RangesOf(const Spot& spot, std::span<const int> seats);

// The ranges of spot.opponents, in that order.
std::vector<Weights> OpponentRanges(const Spot& spot);

}  // namespace engine
