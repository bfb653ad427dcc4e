// Bots playing hands against each other as fast as they can.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "sim/options.h"

namespace sim {

struct PlayerResult {
  engine::BotStyle style = engine::BotStyle::kTight;
  std::string name;
  double bb_per_100 = 0;  // big blinds won per 100 hands
  double ci95 = 0;        // half-width of its 95% confidence interval
  // Before the flop: the share of hands it put chips in voluntarily, and raised.
  double vpip = 0;
  double pfr = 0;
  // After the flop: bets and raises per call (infinite when it bet but never called).
  double aggression = 0;
  // In per cent: of the hands in which it saw the flop, those it took to the showdown; of the
  // flop continuation bets it faced, those it folded to; of the river bets it faced with top
  // pair or better, those it folded to.
  double showdown = 0;
  double fold_to_cbet = 0;
  double river_fold_top = 0;
  // Its average bet after the flop as a share of the pot, with top pair or better and without.
  double bet_size_top = 0;
  double bet_size_other = 0;
};

struct Report {
  std::int64_t hands = 0;
  double seconds = 0;      // wall clock
  double cpu_seconds = 0;  // processor time of this process
  std::vector<PlayerResult> players;
};

// Plays the hands; fails when chips were created or lost, a hand did not end, or the rules
// refused a bot's move (the error then names the hand, the seat, the table and the move).
base::Result<Report> Simulate(const Options& options);

}  // namespace sim
