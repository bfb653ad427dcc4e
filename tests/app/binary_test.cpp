// The built program, run as a process: exit statuses, the two streams, and
// and that no program called "wt" is ever started.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/support.h"
#include "poker_version.h"
#include "support/run.h"
#include "support/temp_dir.h"

namespace {

using Args = std::vector<std::string>;
using test_support::RunResult;

const std::string kBinary = POKER_BINARY;
const std::string kSystemPath = "/usr/local/bin:/usr/bin:/bin";

// The program with args and exactly env, in cwd (if given).
RunResult runPoker(const Args& args, const std::vector<std::string>& env,
                   const std::string& cwd = "") {
  Args argv = {kBinary};
  argv.insert(argv.end(), args.begin(), args.end());
  return test_support::Run(argv, {.env = env, .cwd = cwd});
}

TEST(BinaryTest, VersionHelpAndBadOptions) {
  // No POKER_FULLSCREEN and nothing to stop a relaunch but the options.
  const std::vector<std::string> env = {"PATH=" + kSystemPath};
  const struct {
    Args args;
    int status;
    std::string out;
    std::string errStart;
  } kCases[] = {
      {{"-version"}, 0, std::string("poker ") + POKER_VERSION + "\n", ""},
      {{"--version", "-addr=kaputt", "x"}, 0, std::string("poker ") + POKER_VERSION + "\n", ""},
      {{"-h"}, 0, "", "Aufruf: poker"},
      {{"--help", "-bogus"}, 0, "", "Aufruf: poker"},
      {{"-version", "-bogus"}, 2, "", "unbekannte Option \"-bogus\"\nAufruf: poker"},
      {{"-name"}, 2, "", "die Option -name braucht einen Wert\nAufruf: poker"},
      {{"-version=vielleicht"}, 2, "", "ungültiger Wert \"vielleicht\" für -version"},
      {{"-nofullscreen", "-addr", "localhost"},
       2,
       "",
       "ungültige Adresse \"localhost\": address localhost: missing port in address\n"},
      {{"-nofullscreen", "-addr", "\x1b]0;x\a\xfe:1:2"},
       2,
       "",
       "ungültige Adresse \"\\x1b]0;x\\a\\xfe:1:2\": address \x1b]0;x\a\xfe:1:2: too many colons "
       "in address\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const RunResult r = runPoker(c.args, env);
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(c.out, r.out);
    EXPECT_EQ(c.errStart, r.err.substr(0, c.errStart.size())) << r.err;
  }
}

TEST(BinaryTest, UsageListsEveryOptionAndItsHelp) {
  const RunResult r = runPoker({"-help"}, {"POKER_FULLSCREEN=1"});
  EXPECT_EQ(0, r.status);
  for (const char* piece :
       {"-addr", "Server als host:port", "(Vorgabe: \"" POKER_DEFAULT_ADDR "\")", "-insecure",
        "-name", "-version", "-nofullscreen"}) {
    EXPECT_NE(std::string::npos, r.err.find(piece)) << piece;
  }
}

// A temporary directory with a fake "wt" in bin/ that would write its
// arguments, environment, standard streams and session to record.*.
class RelaunchTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(tmp_ / "bin");
    std::filesystem::create_directory(tmp_ / "work");
    test_support::WriteFile(tmp_ / "bin/wt", apptest::RecordingWtScript(tmp_.path()), true);
  }

  std::string PathWithWt() const { return "PATH=" + (tmp_ / "bin") + ":" + kSystemPath; }
  std::string Record(const char* kind) const { return tmp_ / (std::string("record.") + kind); }

  test_support::TempDir tmp_;
};

TEST_F(RelaunchTest, NeverRelaunchesOnThisSystem) {
  test_support::WriteFile(tmp_ / "work/wt", test_support::ReadFile(tmp_ / "bin/wt"), true);
  const std::string line =
      "ungültige Adresse \"kaputt\": address kaputt: missing port in address\n";
  const struct {
    const char* name;
    std::vector<std::string> env;
    Args args;
  } kCases[] = {
      {"a program called wt on the search path", {PathWithWt()}, {"-addr", "kaputt"}},
      {"marked", {"POKER_FULLSCREEN=1", PathWithWt()}, {"-addr", "kaputt"}},
      {"marked with any text", {PathWithWt(), "POKER_FULLSCREEN=nein"}, {"-addr", "kaputt"}},
      {"nofullscreen", {PathWithWt()}, {"-nofullscreen", "-addr", "kaputt"}},
      {"no PATH", {}, {"-addr", "kaputt"}},
      {"only in the working directory",
       {"PATH=.::" + (tmp_ / "work") + ":" + kSystemPath},
       {"-addr", "kaputt"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const RunResult r = runPoker(c.args, c.env, tmp_ / "work");
    // Reaching the address check in this process shows that it did not hand over.
    EXPECT_EQ(2, r.status);
    EXPECT_EQ(line, r.err);
  }
  EXPECT_FALSE(std::filesystem::exists(Record("args")));
}

}  // namespace
