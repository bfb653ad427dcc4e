// What each seat did, counted from the finished hands, for the playing statistics poker-sim
// prints: hands played and raised before the flop, aggression after it, how often a seat that
// saw the flop went to the showdown, folds to a continuation bet and, with top pair or better,
// to a river bet, and bet sizes with and without top pair.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/table.h"

namespace sim {

struct Habits {
  std::int64_t dealt = 0, voluntary = 0, raised = 0;
  std::int64_t aggressive = 0, calls = 0;  // bets and raises, calls after the flop
  std::int64_t saw_flop = 0, showdowns = 0;
  std::int64_t cbets_faced = 0, cbet_folds = 0;                // the first answer to a flop c-bet
  std::int64_t river_bets_faced_top = 0, river_folds_top = 0;  // holding top pair or better
  // Bets after the flop (not raises) and their sizes as shares of the pot, summed.
  std::int64_t bets_top = 0, bets_other = 0;
  double bet_size_top = 0, bet_size_other = 0;
};

// Adds a finished hand to the habits of its seats (indexed by seat).
void CountHand(const engine::HandRecord& hand, std::vector<Habits>& habits);

// The shares in per cent (0 when there was no chance), and the average bet size.
double Percent(std::int64_t part, std::int64_t whole);
double AverageSize(double sum, std::int64_t bets);

}  // namespace sim
