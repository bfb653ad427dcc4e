// poker-sim: seats bots at one table and plays hands as fast as it can, checking that no
// chip is created or lost and that the rules accept every bot move, and prints each bot's
// result in big blinds per 100 hands with its playing statistics.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/preflop.h"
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
  if (options->preflop_table) {
    auto table = engine::SimulatePreflopTable(options->samples, options->seed);
    std::printf(
        "// Made by scripts/preflop-table.sh: equity of each starting hand against 1..9 random\n"
        "// hands, %d deals each (seed %llu). Rows in the order of engine::HandClass.\n",
        options->samples, static_cast<unsigned long long>(options->seed));
    for (int c = 0; c < engine::kHandClasses; ++c) {
      std::printf("{");
      for (int o = 0; o < engine::kMaxOpponents; ++o) {
        std::printf("%s%.4ff", o ? ", " : "",
                    double(table[static_cast<size_t>(c)][static_cast<size_t>(o)]));
      }
      std::printf("},  // %s\n", engine::HandClassText(c).c_str());
    }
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
    std::string aggression = "∞";  // bets and raises but never a call
    if (!std::isinf(p.aggression)) {
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", p.aggression);
      aggression = text;
    }
    std::printf("Platz %zu %s %-10s %+9.2f bb/100 ± %6.2f  VPIP %5.1f %%  PFR %5.1f %%  AF %s\n", i,
                name.c_str(), std::string(engine::BotStyleWord(p.style)).c_str(), p.bb_per_100,
                p.ci95, p.vpip, p.pfr, aggression.c_str());
    std::printf(
        "        Showdown %5.1f %%  Fold auf C-Bet %5.1f %%  Fold am River mit Top-Paar+ %5.1f %%  "
        "Bet/Pot mit Top-Paar+ %.2f, ohne %.2f\n",
        p.showdown, p.fold_to_cbet, p.river_fold_top, p.bet_size_top, p.bet_size_other);
  }
  return 0;
}
