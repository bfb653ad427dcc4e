// Two hundred connections logged in at once, one of which never reads: the
// server closes that one and goes on playing for everybody else. One that
// only pauses gets every line afterwards, as it was sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/harness.h"

namespace server_test {
namespace {

using namespace std::chrono_literals;

TEST(Load, TwoHundredWatchersAndOneThatNeverReadsWhilePlayGoesOn) {
  HarnessOptions o;
  o.bots = 3;
  o.botDelay = std::chrono::milliseconds(30);  // about a hundred lines a second to each
  o.net.maxQueuedLines = 256;
  Harness h(o);
  // The one that never reads, with a small receive window so that its lines pile up at the server.
  auto stuck = RegisterAs(h.port(), h.caFile(), "Klemmt", "geheim123", true, 4096);
  ASSERT_TRUE(stuck) << stuck.error().text();
  // The watchers are read on a thread of their own, all the time, as real
  // clients would: none of them may fall behind, however slow the sign-up.
  std::mutex mu;
  std::vector<LoggedIn> watchers;
  std::atomic<size_t> lines{0};
  std::atomic<bool> reading{true};
  std::thread reader([&] {
    while (reading) {
      {
        std::lock_guard lock(mu);
        for (LoggedIn& w : watchers) {
          EXPECT_TRUE(w.client->Drain([&](std::string_view) { ++lines; })) << w.welcome.Name;
        }
      }
      std::this_thread::sleep_for(2ms);
    }
  });
  for (int i = 0; i < 199; ++i) {
    auto in = h.Register("Gast" + std::to_string(i));
    if (!in) {
      ADD_FAILURE() << i << ": " << in.error().text();
      break;
    }
    std::lock_guard lock(mu);
    watchers.push_back(std::move(*in));
  }
  const int64_t handBefore = h.OnLoop([&] { return engine::HandNumber(h.hub().table()); });
  const size_t linesBefore = lines;
  // Play goes on until the one that never reads has fallen far enough behind.
  if (watchers.size() == 199) {
    std::this_thread::sleep_for(3s);
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (h.Sessions() > 199 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(50ms);
    }
  }
  reading = false;
  reader.join();
  ASSERT_EQ(watchers.size(), 199u);
  const int64_t handAfter = h.OnLoop([&] { return engine::HandNumber(h.hub().table()); });
  EXPECT_GT(handAfter, handBefore + 2) << "play stalled";
  EXPECT_GT(lines, linesBefore + 199 * 10);
  // The one that fell behind is gone; everybody else is still there.
  EXPECT_EQ(h.Sessions(), 199u);
  EXPECT_TRUE(stuck->client->EndsWithin(kWait));
  auto late = h.Register("Spaet");
  ASSERT_TRUE(late) << late.error().text();
}

TEST(Load, AWatcherThatPausesReadingGetsEveryLineInOrderAfterwards) {
  HarnessOptions o;
  o.bots = 3;
  o.botDelay = std::chrono::milliseconds(10);
  Harness h(o);
  auto prompt = h.Register("Flink");
  // A small receive window: while it pauses, the server's socket fills up
  // and the rest waits at the server.
  auto paused = RegisterAs(h.port(), h.caFile(), "Pause", "geheim123", true, 4096);
  ASSERT_TRUE(prompt && paused);
  std::vector<std::string> seen;
  std::vector<std::string> late;
  auto drainPrompt = [&] {
    EXPECT_TRUE(prompt->client->Drain([&](std::string_view l) { seen.emplace_back(l); }));
  };
  auto until = std::chrono::steady_clock::now() + 2500ms;
  while (std::chrono::steady_clock::now() < until) {
    drainPrompt();
    std::this_thread::sleep_for(5ms);
  }
  // Now it reads again and catches up with the other watcher.
  until = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < until &&
         (late.empty() || seen.empty() || late.back() != seen.back())) {
    ASSERT_TRUE(paused->client->Drain([&](std::string_view l) { late.emplace_back(l); }));
    drainPrompt();
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_GT(late.size(), 100u) << "too little play to fill the socket";
  // Both watch, so after logging in both get the same lines: the paused
  // one's are a stretch of the other's, none lost, doubled or garbled.
  auto first = std::find(seen.begin(), seen.end(), late.front());
  ASSERT_NE(first, seen.end()) << late.front();
  const auto from = static_cast<size_t>(first - seen.begin());
  ASSERT_GE(seen.size() - from, late.size());
  for (size_t i = 0; i < late.size(); ++i) {
    ASSERT_EQ(late[i], seen[from + i]) << "line " << i;
  }
  EXPECT_EQ(h.Sessions(), 2u);
}

}  // namespace
}  // namespace server_test
