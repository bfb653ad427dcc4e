// Equity of a hand: the share of the pot it wins on average (ties split), by Monte-Carlo.
#pragma once

#include <span>

#include "engine/card.h"
#include "engine/ranges.h"
#include "engine/rng.h"

namespace engine {

// Against `opponents` random hands, with the board completed at random, from `samples` deals.
double MonteCarloEquity(std::span<const Card> hole, std::span<const Card> board, int opponents,
                        int samples, Rng& rng);

// Against opponents whose hands are drawn from weighted ranges (one each), with the board
// completed at random, from `samples` deals. A range with no weight left beside the known
// cards counts as a random hand.
double RangeEquity(std::span<const Card> hole, std::span<const Card> board,
                   std::span<const Weights> ranges, int samples, Rng& rng);

}  // namespace engine
