// Equity of a hand against opponents whose cards are unknown.
#pragma once

#include <span>

#include "engine/card.h"
#include "engine/rng.h"

namespace engine {

// The share of the pot the hand wins on average (ties split) against `opponents` random hands,
// with the board completed at random, from `samples` Monte-Carlo deals.
double MonteCarloEquity(std::span<const Card> hole, std::span<const Card> board, int opponents,
                        int samples, Rng& rng);

// A quick estimate of the same from the hand's ranks or category alone (no sampling).
double QuickEquity(std::span<const Card> hole, std::span<const Card> board, int opponents);

}  // namespace engine
