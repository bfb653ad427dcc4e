// The bots' styles as poker-sim measures them: how many hands each plays and raises at a
// table of six, how aggressive it is after the flop, and that each beats the baseline and
// the test opponents heads-up and six-handed. Tens of thousands of hands: release builds only.
#include <gtest/gtest.h>

#include <string>

#include "sim/run.h"

namespace sim {
namespace {

Report Play(const std::string& players, std::int64_t hands) {
  base::Result<Options> options = ParseOptions(
      {"-hands", std::to_string(hands), "-seed", "1", "-chaos", "0", "-players", players});
  EXPECT_TRUE(options);
  base::Result<Report> report = Simulate(*options);
  EXPECT_TRUE(report) << report.error().text();
  return report ? *report : Report{};
}

struct StyleCase {
  engine::BotStyle style;
  double vpip_low, vpip_high, pfr_low, pfr_high, aggression_low;
};

constexpr StyleCase kStyles[] = {
    {engine::BotStyle::kTight, 15, 20, 12, 17, 0},
    {engine::BotStyle::kLoose, 30, 40, 10, 20, 0},
    {engine::BotStyle::kAggressive, 22, 28, 18, 25, 2.5},
};

TEST(Styles, HandsPlayedRaisedAndAggressionAtSixSeats) {
  Report report = Play("tight,loose,aggressive,tight,loose,aggressive", 20000);
  ASSERT_EQ(report.players.size(), 6u);
  for (const PlayerResult& p : report.players) {
    for (const StyleCase& c : kStyles) {
      if (c.style != p.style) continue;
      SCOPED_TRACE(p.name + " " + std::string(engine::BotStyleWord(p.style)));
      EXPECT_GE(p.vpip, c.vpip_low);
      EXPECT_LE(p.vpip, c.vpip_high);
      EXPECT_GE(p.pfr, c.pfr_low);
      EXPECT_LE(p.pfr, c.pfr_high);
      EXPECT_GE(p.aggression, c.aggression_low);
    }
  }
}

// Each style against five seats (or one) of another bot: its result, less the interval's
// half-width, is a clear win.
TEST(Styles, BeatTheBaselineAndTheTestOpponents) {
  for (const char* style : {"tight", "loose", "aggressive"}) {
    for (const char* other : {"equity", "caller", "random"}) {
      for (int seats : {2, 6}) {
        std::string players = style;
        for (int i = 1; i < seats; ++i) players += std::string(",") + other;
        SCOPED_TRACE(players);
        Report report = Play(players, seats == 2 ? 10000 : 5000);
        ASSERT_FALSE(report.players.empty());
        const PlayerResult& me = report.players[0];
        EXPECT_GT(me.bb_per_100 - me.ci95, 0) << me.bb_per_100 << " ± " << me.ci95;
      }
    }
  }
}

}  // namespace
}  // namespace sim
