// poker-sim's command line, its play, and the program's exit statuses.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <string>

#include "sim/options.h"
#include "sim/run.h"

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
