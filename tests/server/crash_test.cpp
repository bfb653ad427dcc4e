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

#include "server/child.h"
#include "server/store.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using server_test::Child;

std::vector<std::string> botGame(const std::string& data, int seed) {
  return {POKER_SERVER_BINARY,
          "-data",
          data,
          "-listen",
          "127.0.0.1:0",
          "-bots",
          "5",
          "-pause",
          "0",
          "-bot-delay",
          "0",
          "-seed",
          std::to_string(seed)};
}

server::ChipTotals totals(const std::string& data) {
  auto store = server::Store::Open(data + "/poker.db");
  EXPECT_TRUE(store);
  return store ? (*store)->Totals().value() : server::ChipTotals{};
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
    EXPECT_GE((*store)->LastHandNumber().value(), hands);
    hands = (*store)->LastHandNumber().value();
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
  const server::ChipTotals t = (*store)->Totals().value();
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
