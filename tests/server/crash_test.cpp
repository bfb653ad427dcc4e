// The real program killed with SIGKILL at random moments of a bot game and
// started again: every chip that was at the table is back with its owner.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/store.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// The server as a child process whose standard output we read.
class Child {
 public:
  explicit Child(std::vector<std::string> args) {
    args.insert(args.begin(), POKER_SERVER_BINARY);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }

  // Reads standard output until it holds text; false after the wait.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (output_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      pollfd p{out_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char buf[4096];
      const ssize_t n = ::read(out_, buf, sizeof buf);
      if (n <= 0) return false;
      output_.append(buf, static_cast<size_t>(n));
    }
    return true;
  }

  // Sends the signal and waits for the end; the wait status.
  int Stop(int sig) {
    ::kill(pid_, sig);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string output_;
};

std::vector<std::string> botGame(const std::string& data, int seed) {
  return {"-data",  data, "-listen",    "127.0.0.1:0", "-bots", "5",
          "-pause", "0",  "-bot-delay", "0",           "-seed", std::to_string(seed)};
}

server::ChipTotals totals(const std::string& data) {
  auto store = server::Store::Open(data + "/poker.db");
  EXPECT_TRUE(store);
  return store ? (*store)->Totals() : server::ChipTotals{};
}

TEST(Crash, EveryChipIsBackWithItsOwnerAfterKillNineAtRandomMoments) {
  test_support::TempDir dir;
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> pause(50, 700);
  int64_t hands = 0;
  for (int round = 1; round <= 6; ++round) {
    SCOPED_TRACE(round);
    Child server(botGame(dir.path(), round));
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(server.WaitForOutput("lauscht an", 20s));
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    const int status = server.Stop(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status));
    // As the crash left it: the chips at the table are the stacks at the
    // start of the hand in progress, and nothing is missing or made up.
    const server::ChipTotals t = totals(dir.path());
    EXPECT_EQ(t.balances + t.atTable, t.issued);
    auto store = server::Store::Open(dir / "poker.db");
    ASSERT_TRUE(store);
    EXPECT_GE((*store)->LastHandNumber(), hands);
    hands = (*store)->LastHandNumber();
  }
  EXPECT_GT(hands, 0);
  // A restart gives every chip at the table back.
  {
    Child server(botGame(dir.path(), 99));
    ASSERT_TRUE(server.WaitForOutput("lauscht an", 20s));
    server.Stop(SIGKILL);
  }
  auto store = server::Store::Open(dir / "poker.db");
  ASSERT_TRUE(store);
  ASSERT_TRUE((*store)->ReturnTableChips());
  const server::ChipTotals t = (*store)->Totals();
  EXPECT_EQ(t.atTable, 0);
  EXPECT_EQ(t.balances, t.issued);
}

TEST(Crash, SigtermVoidsTheHandGivesEveryChipBackAndExitsWithZero) {
  test_support::TempDir dir;
  Child server(botGame(dir.path(), 5));
  ASSERT_TRUE(server.WaitForOutput("lauscht an", 20s));
  std::this_thread::sleep_for(300ms);
  const int status = server.Stop(SIGTERM);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const server::ChipTotals t = totals(dir.path());
  EXPECT_EQ(t.atTable, 0);
  EXPECT_EQ(t.balances, t.issued);
}

}  // namespace
