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
};

struct Report {
  std::int64_t hands = 0;
  double seconds = 0;      // wall clock
  double cpu_seconds = 0;  // processor time of this process
  std::vector<PlayerResult> players;
};

// Plays the hands; fails when chips were created or lost or a hand did not end.
base::Result<Report> Simulate(const Options& options);

}  // namespace sim
