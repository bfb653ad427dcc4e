// poker-sim's command line, its play, and the program's exit statuses.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <string>

#include "engine/table.h"
#include "sim/habits.h"
#include "sim/options.h"
#include "sim/run.h"
#include "table_support.h"

namespace sim {
namespace {

struct OptionCase {
  std::vector<std::string> args;
  bool ok;
  std::int64_t hands = 100000;
  size_t players = 4;
};

const OptionCase kOptions[] = {
    {{}, true},
    {{"-hands", "100000", "-seed", "1", "-players", "tight,loose,caller,random"}, true},
    {{"--hands", "10", "--players", "aggressive,caller"}, true, 10, 2},
    {{"-hands=7", "-samples=100", "-chaos=0"}, true, 7},
    {{"-samples", "0"}, false},
    {{"-hands", "0"}, false},
    {{"-hands", "ten"}, false},
    {{"-hands"}, false},
    {{"-players", "tight"}, false},
    {{"-players", "tight,bluffer"}, false},
    {{"-players", "tight,,caller"}, false},
    {{"-players", "caller,caller,caller,caller,caller,caller,caller,caller,caller,caller,caller"},
     false},
    {{"-chaos", "2"}, false},
    {{"-speed", "1"}, false},
    {{"hands"}, false},
};

TEST(SimOptions, ParsesOneOrTwoDashesAndRefusesBadLines) {
  for (const OptionCase& c : kOptions) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    base::Result<Options> options = ParseOptions(c.args);
    ASSERT_EQ(options.ok(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(options->hands, c.hands);
    EXPECT_EQ(options->players.size(), c.players);
  }
  base::Result<Options> help = ParseOptions({"-h"});
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->help);
}

TEST(Simulate, SameSeedSameResultsAndTheResultsAddUpToNothing) {
  base::Result<Options> options =
      ParseOptions({"-hands", "500", "-seed", "9", "-samples", "100", "-chaos", "0.02", "-players",
                    "tight,loose,aggressive,caller,random"});
  ASSERT_TRUE(options);
  base::Result<Report> first = Simulate(*options);
  base::Result<Report> second = Simulate(*options);
  ASSERT_TRUE(first) << first.error().text();
  ASSERT_TRUE(second);
  double total = 0;
  for (size_t i = 0; i < first->players.size(); ++i) {
    EXPECT_EQ(first->players[i].bb_per_100, second->players[i].bb_per_100);
    total += first->players[i].bb_per_100;
  }
  EXPECT_NEAR(total, 0, 1e-6);
  EXPECT_EQ(first->hands, 500);
}

// Two callers: the small blind (the button) always completes and the big blind always checks,
// so each plays half its hands voluntarily; nobody ever raises, and every action after the
// flop is a check, so there is no call to count either.
TEST(Simulate, CountsVoluntaryHandsRaisesAndAggression) {
  base::Result<Options> options =
      ParseOptions({"-hands", "300", "-chaos", "0", "-players", "caller,caller"});
  ASSERT_TRUE(options);
  base::Result<Report> report = Simulate(*options);
  ASSERT_TRUE(report) << report.error().text();
  for (const PlayerResult& p : report->players) {
    EXPECT_NEAR(p.vpip, 50, 0.5);
    EXPECT_EQ(p.pfr, 0);
    EXPECT_EQ(p.aggression, 0);
  }
  // Against a random player who raises, the caller's aggression stays 0 and its calls count.
  options = ParseOptions({"-hands", "300", "-chaos", "0", "-players", "random,caller"});
  ASSERT_TRUE(options);
  report = Simulate(*options);
  ASSERT_TRUE(report) << report.error().text();
  EXPECT_GT(report->players[0].pfr, 10);
  EXPECT_GT(report->players[0].aggression, 0);
  EXPECT_GT(report->players[1].vpip, 50);
  EXPECT_EQ(report->players[1].pfr, 0);
}

// Plays a hand at a table of three 2,000 stacks (button on seat 0, blinds on 1 and 2) and
// counts it.
void CountScripted(const std::vector<std::string>& holes, const std::vector<std::string>& steps,
                   std::vector<Habits>& habits) {
  engine::Table table = engine::testing::TableWith({2000, 2000, 2000});
  engine::StartHand(table,
                    engine::testing::DeckFor({holes[1], holes[2], holes[0]}, "Kh 7c 2d 9s 4c"));
  for (const std::string& step : steps) {
    ASSERT_TRUE(std::holds_alternative<engine::Events>(engine::testing::Play(table, step))) << step;
  }
  ASSERT_FALSE(engine::HandLive(table));
  CountHand(table.record, habits);
}

// Two hands on Kh 7c 2d 9s 4c. In the first the button raises with top pair and bets every
// street (0.43, 0.5 and 0.75 of the pot), the small blind calls the c-bet with top pair too
// and folds it on the river. In the second everybody limps, the button bets middle pair and
// the small blind calls it to a showdown.
TEST(Habits, ShowdownsCBetsRiverFoldsAndBetSizes) {
  std::vector<Habits> habits(3);
  CountScripted({"Ah Kd", "Ks Qs", "3c 5d"},
                {"0 raise 60", "1 call", "2 fold", "1 check", "0 bet 60", "1 call", "1 check",
                 "0 bet 130", "1 call", "1 check", "0 bet 390", "1 fold"},
                habits);
  CountScripted({"7s 6s", "Ah Qd", "3c 5d"},
                {"0 call", "1 call", "2 check", "1 check", "2 check", "0 bet 30", "1 call",
                 "2 fold", "1 check", "0 check", "1 check", "0 check"},
                habits);
  EXPECT_EQ(habits[0].voluntary, 2);
  EXPECT_EQ(habits[0].raised, 1);
  EXPECT_EQ(habits[2].voluntary, 0);  // the big blind's check is not voluntary
  EXPECT_EQ(habits[0].saw_flop, 2);
  EXPECT_EQ(habits[0].showdowns, 1);
  EXPECT_EQ(habits[2].saw_flop, 1);
  EXPECT_EQ(habits[2].showdowns, 0);
  EXPECT_EQ(habits[1].cbets_faced, 1);  // a bet by a limper is no c-bet
  EXPECT_EQ(habits[1].cbet_folds, 0);
  EXPECT_EQ(habits[1].river_bets_faced_top, 1);
  EXPECT_EQ(habits[1].river_folds_top, 1);
  EXPECT_EQ(habits[0].bets_top, 3);
  EXPECT_NEAR(AverageSize(habits[0].bet_size_top, habits[0].bets_top),
              (60.0 / 140 + 0.5 + 0.75) / 3, 1e-9);
  EXPECT_EQ(habits[0].bets_other, 1);
  EXPECT_NEAR(AverageSize(habits[0].bet_size_other, habits[0].bets_other), 0.5, 1e-9);
}

// Runs the program with arguments; its exit status and standard output.
std::pair<int, std::string> RunSim(const std::string& args) {
  std::string command = std::string(POKER_SIM_BINARY) + " " + args + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(SimProgram, ExitStatuses) {
  auto [help_status, help] = RunSim("-h");
  EXPECT_EQ(help_status, 0);
  EXPECT_NE(help.find("-players"), std::string::npos);
  EXPECT_EQ(RunSim("-players tight").first, 2);
  EXPECT_EQ(RunSim("--nonsense").first, 2);
  auto [status, out] = RunSim("-hands 200 -seed 1 -samples 100 -players tight,caller");
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("Hände/s"), std::string::npos);
  EXPECT_NE(out.find("tight"), std::string::npos);
  EXPECT_NE(out.find("bb/100"), std::string::npos);
  EXPECT_NE(out.find("VPIP"), std::string::npos);
}

}  // namespace
}  // namespace sim
