// The program's command line as a user meets it: help, version, refusals
// and the history of a fresh data directory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <thread>

#include "server/child.h"
#include "server/history_db.h"
#include "support/run.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using server_test::Child;

TEST(Program, CommandLinesAndTheirExitStatuses) {
  test_support::TempDir dir;
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;  // a piece of standard output
    const char* err;  // a piece of standard error
  };
  const Case kCases[] = {
      {{"-h"}, 0, "Aufruf: poker-server", ""},
      {{"--version"}, 0, "poker-server ", ""},
      {{"-bots", "6"}, 2, "", "-bots darf höchstens"},
      {{"-frobnicate"}, 2, "", "unbekannte Option"},
      {{"-data", dir.path(), "-history", "5"}, 0, "Noch keine Hände gespielt.", ""},
      {{"-data", dir.path(), "-listen", "127.0.0.1"}, 2, "", "Port fehlt"},
      {{"-data", dir.path(), "-listen", ":0"}, 2, "", "Host fehlt"},
      {{"-data", dir.path(), "-timeout", "0"}, 2, "", "-timeout"},
      {{"-data", dir.path(), "-history", "0"}, 2, "", "-history"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> argv = {POKER_SERVER_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const test_support::RunResult r = test_support::Run(argv);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

// A database that was lost or damaged is not replaced by a fresh one: the
// start stops and says which file and what to do.
TEST(Program, AnEmptyOrDamagedDatabaseStopsTheStart) {
  struct Case {
    const char* what;
    std::string content;
    const char* err;
  };
  const Case kCases[] = {
      {"empty", "", "ist leer"},
      {"not a database", std::string(8192, '\x5a'), "beschädigt"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir dir;
    std::ofstream(dir / "poker.db", std::ios::binary) << c.content;
    test_support::RunOptions limit;
    limit.limit = std::chrono::seconds(20);
    const test_support::RunResult r = test_support::Run(
        {POKER_SERVER_BINARY, "-data", dir.path(), "-listen", "127.0.0.1:0"}, limit);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(dir / "poker.db"), std::string::npos) << r.err;
    EXPECT_EQ(test_support::ReadFile(dir / "poker.db"), c.content) << "the file was changed";
  }
}

// The whole database is read at start only with -check-db: a damaged page
// among old hands stops the start then, and otherwise the server starts and
// the newest hands are printed.
TEST(Program, TheWholeDatabaseIsCheckedOnlyWhenAsked) {
  test_support::TempDir dir;
  const std::string db = dir / "poker.db";
  ASSERT_NO_FATAL_FAILURE(server_test::FillHistory(db, 20000));
  ASSERT_NO_FATAL_FAILURE(server_test::DamagePage(db, server_test::MiddleHistoryPage(db)));
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;
    const char* err;
  };
  const Case kCases[] = {
      {{"-history", "1"}, 0, "Hand #20000 ", ""},
      {{"-check-db", "-history", "1"}, 1, "", "beschädigt"},
      {{"-check-db", "-listen", "127.0.0.1:0"}, 1, "", "beschädigt"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    std::vector<std::string> argv = {POKER_SERVER_BINARY, "-data", dir.path()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const test_support::RunResult r = test_support::Run(argv, {.limit = 30s});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  Child server({POKER_SERVER_BINARY, "-data", dir.path(), "-listen", "127.0.0.1:0"});
  EXPECT_TRUE(server.WaitForOutput("lauscht an", 30s));
}

// A long history from before is cut down to -keep-hands once the server
// runs, and says so in the log.
TEST(Program, OldHandsAreDeletedDownToTheLimit) {
  test_support::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(server_test::FillHistory(dir / "poker.db", 5000));
  {
    Child server(
        {POKER_SERVER_BINARY, "-data", dir.path(), "-listen", "127.0.0.1:0", "-keep-hands", "100"},
        true);
    ASSERT_TRUE(server.WaitForOutput("lauscht an", 30s)) << server.output();
    EXPECT_TRUE(server.WaitForOutput(
        "Verlauf gekürzt: 4.900 ältere Hände gelöscht, die letzten 100 bleiben", 60s))
        << server.output();
  }
  const test_support::RunResult r =
      test_support::Run({POKER_SERVER_BINARY, "-data", dir.path(), "-history", "1000"});
  ASSERT_EQ(r.status, 0) << r.err;
  size_t hands = 0;
  for (size_t at = r.out.find("── "); at != std::string::npos; at = r.out.find("── ", at + 1)) {
    ++hands;
  }
  EXPECT_EQ(hands, 100u);
  EXPECT_NE(r.out.find("Hand #4901 "), std::string::npos);
  EXPECT_EQ(r.out.find("Hand #4900 "), std::string::npos);
}

TEST(Program, ASecondServerOnTheSameDataDirectoryRefusesToStart) {
  test_support::TempDir dir;
  Child first({POKER_SERVER_BINARY, "-data", dir.path(), "-listen", "127.0.0.1:0"});
  ASSERT_TRUE(first.WaitForOutput("lauscht an", 30s));
  const test_support::RunResult second = test_support::Run(
      {POKER_SERVER_BINARY, "-data", dir.path(), "-listen", "127.0.0.1:0"}, {.limit = 30s});
  EXPECT_EQ(second.status, 1) << second.out;
  EXPECT_NE(second.err.find(dir.path()), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("PID " + std::to_string(first.pid())), std::string::npos) << second.err;
  // Reading the history takes no lock.
  EXPECT_EQ(test_support::Run({POKER_SERVER_BINARY, "-data", dir.path(), "-history", "1"}).status,
            0);
  // Once the first has gone, the directory is free again.
  first.Stop(SIGTERM);
  Child third({POKER_SERVER_BINARY, "-data", dir.path(), "-listen", "127.0.0.1:0"});
  EXPECT_TRUE(third.WaitForOutput("lauscht an", 30s));
}

// Whether the process has a handler of its own for the signal.
bool catches(pid_t pid, int sig) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("SigCgt:", 0) == 0) {
      return ((std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1) != 0;
    }
  }
  return false;
}

TEST(Program, SigtermDuringStartUpEndsItCleanly) {
  // The start-up makes a certificate and hashes a password: the signal must
  // find its handler before that work, and end the start cleanly.
  test_support::TempDir dir;
  Child server({POKER_SERVER_BINARY, "-data", dir.path(), "-listen", "127.0.0.1:0"});
  ASSERT_TRUE(server.started());
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (!catches(server.pid(), SIGTERM) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(catches(server.pid(), SIGTERM));
  EXPECT_FALSE(server.WaitForOutput("lauscht an", 5ms)) << "caught only once it listens";
  const int status = server.Stop(SIGTERM);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
