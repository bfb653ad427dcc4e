// Opponents' ranges: a weight for each of the 1,326 two-card hands, started from what a player
// in that seat of a table that size plays, and narrowed by every action and its size. A line
// keeps the hands that take it; the others keep a small weight (players bluff and misplay),
// so no range is ever cut to nothing.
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

// The ranges of spot.opponents, in that order, from everything they did in the hand.
std::vector<Weights> OpponentRanges(const Spot& spot);

}  // namespace engine
