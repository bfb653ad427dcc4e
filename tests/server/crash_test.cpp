// The real program killed with SIGKILL at random moments of a bot game and
// started again: every chip that was at the table is back with its owner.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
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

// How often text occurs in out.
size_t occurrences(const std::string& out, const std::string& text) {
  size_t n = 0;
  for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
  return n;
}

// Writes zeros to the file until the disk is full.
void fillDisk(const std::string& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  const std::string block(64 * 1024, '\0');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  EXPECT_EQ(errno, ENOSPC) << std::strerror(errno);
  ::close(fd);
}

// The bot game on an 8 MB disk of its own that runs full and is emptied again.
// A tmpfs needs root; without it the hub's tests cover a full disk through a
// failing file layer.
TEST(Crash, AFullDiskVoidsTheHandStopsDealingAndMintsNoChip) {
  if (::geteuid() != 0) GTEST_SKIP() << "a disk of its own (tmpfs) needs root";
  test_support::TempDir dir;
  const std::string disk = dir / "disk";
  ASSERT_EQ(::mkdir(disk.c_str(), 0700), 0);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=8m") != 0) {
    GTEST_SKIP() << "no tmpfs: " << std::strerror(errno);
  }
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk};
  const std::string data = disk + "/data";

  Child server(botGame(data, 17), true);
  ASSERT_TRUE(server.WaitForOutput("lauscht an", 20s));
  ASSERT_TRUE(server.WaitForOutput("beendet", 20s)) << "no hand was played";
  const server::ChipTotals before = totals(data);
  EXPECT_EQ(before.balances + before.atTable, before.issued);

  fillDisk(disk + "/filler");
  ASSERT_TRUE(server.WaitForOutput("Datenträger voll", 30s)) << server.output();
  std::this_thread::sleep_for(1500ms);
  // Once for the outage, not once per hand or per try.
  EXPECT_EQ(occurrences(server.output(), "Datenträger voll"), 1u) << server.output();
  const server::ChipTotals during = totals(data);
  EXPECT_EQ(during.balances + during.atTable, during.issued);

  ASSERT_EQ(::unlink((disk + "/filler").c_str()), 0);
  ASSERT_TRUE(server.WaitForOutput("wieder schreiben", 20s)) << server.output();
  EXPECT_TRUE(server.WaitForOutput("beendet", 20s, server.output().size()))
      << "no hand after the disk was emptied";

  ASSERT_TRUE(WIFEXITED(server.Stop(SIGTERM)));
  // The game fills even an emptied disk again quickly; what the stop could
  // not give back, the next start does.
  auto store = server::Store::Open(data + "/poker.db");
  ASSERT_TRUE(store) << store.error().text();
  ASSERT_TRUE((*store)->ReturnTableChips());
  const server::ChipTotals after = (*store)->Totals().value();
  EXPECT_EQ(after.atTable, 0);
  EXPECT_EQ(after.balances, after.issued);
}

}  // namespace
