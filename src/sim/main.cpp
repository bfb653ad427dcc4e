// poker-sim: seats bots at one table and plays hands as fast as it can, checking that no
// chip is created or lost, and prints each bot's result in big blinds per 100 hands.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/options.h"
#include "sim/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  base::Result<sim::Options> options = sim::ParseOptions(args);
  if (!options) {
    std::fprintf(stderr, "poker-sim: %s\n%s", options.error().text().c_str(), sim::Usage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(sim::Usage().c_str(), stdout);
    return 0;
  }
  base::Result<sim::Report> report = sim::Simulate(*options);
  if (!report) {
    std::fprintf(stderr, "poker-sim: %s\n", report.error().text().c_str());
    return 1;
  }
  std::printf("%lld Hände in %.2f s: %.0f Hände/s (%.0f je CPU-Sekunde)\n",
              static_cast<long long>(report->hands), report->seconds,
              double(report->hands) / report->seconds,
              double(report->hands) / std::max(report->cpu_seconds, 1e-9));
  for (size_t i = 0; i < report->players.size(); ++i) {
    const sim::PlayerResult& p = report->players[i];
    // Names are padded by characters, not bytes (umlauts take two).
    std::string name = p.name;
    size_t width = 0;
    for (unsigned char c : name) width += (c & 0xC0) != 0x80;
    name.append(width < 8 ? 8 - width : 0, ' ');
    std::printf("Platz %zu %s %-10s %+9.2f bb/100 ± %.2f\n", i, name.c_str(),
                std::string(engine::BotStyleWord(p.style)).c_str(), p.bb_per_100, p.ci95);
  }
  return 0;
}
