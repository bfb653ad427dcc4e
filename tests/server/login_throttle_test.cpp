// Password guessing slowed per address and per name, and the hash workers
// shared fairly between addresses.
#include "server/login_throttle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "server/password.h"

namespace server {
namespace {

using namespace std::chrono_literals;
using Clock = LoginThrottle::Clock;

TEST(LoginThrottle, WaitsGrowAfterTheFreeFailuresAndLeakAway) {
  LoginThrottle t;
  const Clock::time_point t0{};
  struct Step {
    Clock::duration at;
    Clock::duration setsWait;  // what this failure sets for the address
  };
  // Five failures are free, then 1 s, 2 s, 4 s ... each counted from the failure.
  const Step kSteps[] = {{0s, 0s}, {0s, 0s}, {0s, 0s}, {0s, 0s},
                         {0s, 0s}, {0s, 1s}, {1s, 2s}, {3s, 4s}};
  for (const Step& s : kSteps) {
    SCOPED_TRACE(std::chrono::duration_cast<std::chrono::seconds>(s.at).count());
    EXPECT_EQ(t.WaitFor("10.0.0.1", "anna", t0 + s.at), 0s);
    EXPECT_NEAR(std::chrono::duration<double>(t.Failed("10.0.0.1", "anna", t0 + s.at)).count(),
                std::chrono::duration<double>(s.setsWait).count(), 0.1);
  }
  EXPECT_GT(t.WaitFor("10.0.0.1", "other", t0 + 5s), 1s);
  EXPECT_EQ(t.WaitFor("10.0.0.1", "other", t0 + 7s), 0s);
  // Failures leak out, one a minute: the next failure is free again.
  EXPECT_EQ(t.Failed("10.0.0.1", "anna", t0 + 10min), 0s);
  // A correct password forgives the address at once.
  for (int i = 0; i < 8; ++i) t.Failed("10.0.0.2", "", t0);
  EXPECT_GT(t.WaitFor("10.0.0.2", "", t0), 0s);
  t.Succeeded("10.0.0.2");
  EXPECT_EQ(t.WaitFor("10.0.0.2", "", t0), 0s);
}

TEST(LoginThrottle, AnAttackedNameSlowsOnlyAddressesThatFailedThemselves) {
  LoginThrottle t;
  const Clock::time_point t0{};
  // Many addresses, one guess each: the name fills its bucket.
  for (int i = 0; i < 20; ++i) t.Failed("10.1.0." + std::to_string(i), "maria", t0);
  EXPECT_EQ(t.WaitFor("10.9.9.9", "maria", t0), 0s) << "the owner from a clean address";
  EXPECT_GT(t.WaitFor("10.1.0.3", "maria", t0), 0s) << "an address that guessed before";
  EXPECT_EQ(t.WaitFor("10.1.0.3", "bernd", t0), 0s) << "another name from that address";
}

TEST(LoginThrottle, TheWaitStopsAtItsCapAndTheMemoryStaysBounded) {
  LoginThrottle::Limits limits;
  limits.maxTracked = 100;
  LoginThrottle t(limits);
  const Clock::time_point t0{};
  Clock::duration last{};
  for (int i = 0; i < 200; ++i) last = t.Failed("10.0.0.1", "", t0);
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(last), limits.maxWait);
  for (int i = 0; i < 1000; ++i) t.Failed("10.2." + std::to_string(i), "n" + std::to_string(i), t0);
  EXPECT_LE(t.tracked(), limits.maxTracked + 2);
}

TEST(HashPool, ALaneRunsOneJobAtATimeAndOthersPassItBy) {
  HashPool pool(2, 64, 4);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  std::atomic<int> doneA{0};
  auto blocking = [&] {
    most = std::max(most.load(), ++running);
    released.wait();
    --running;
    ++doneA;
  };
  // One runs, four wait: the lane is full.
  ASSERT_TRUE(pool.Submit("a", blocking));
  while (running == 0) std::this_thread::sleep_for(1ms);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(pool.Submit("a", blocking));
  EXPECT_FALSE(pool.Submit("a", [] {})) << "the lane is full";
  // Another address is served while the first lane's job blocks.
  std::promise<void> bDone;
  ASSERT_TRUE(pool.Submit("b", [&] { bDone.set_value(); }));
  EXPECT_EQ(bDone.get_future().wait_for(5s), std::future_status::ready);
  release.set_value();
  while (doneA < 5) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(most, 1);
}

}  // namespace
}  // namespace server
