// The command line of poker-sim.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.h"
#include "engine/bot.h"

namespace sim {

struct Options {
  std::int64_t hands = 100000;
  std::uint64_t seed = 1;
  std::vector<engine::BotStyle> players;
  int samples = engine::BotSettings{}.samples;  // Monte-Carlo samples a decision
  double chaos = 0.001;  // chance at each decision of a stand-up, and of a time-out
  bool help = false;
  bool preflop_table = false;  // print the starting hands' equity table instead of playing
};

// The options from the arguments after the program name ("-name value", "--name value" or
// "-name=value"; -h or -help for help).
base::Result<Options> ParseOptions(const std::vector<std::string>& args);

// The help text.
std::string Usage();

}  // namespace sim
