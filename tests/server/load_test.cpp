// Two hundred connections logged in at once, one of which never reads: the
// server closes that one and goes on playing for everybody else. One that
// only pauses gets every line afterwards, as it was sent; one that falls far
// behind gets every event and, of the snapshots, the latest.
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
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

bool isSnapshot(std::string_view line) { return line.rfind(R"({"t":"state")", 0) == 0; }

// Two watchers: one that reads all the time, and one with a small receive
// window that pauses, so that the server's socket fills up and the rest
// waits at the server, and then catches up.
struct TwoWatchers {
  explicit TwoWatchers(Harness& h)
      : prompt(h.Register("Flink")),
        paused(RegisterAs(h.port(), h.caFile(), "Pause", "geheim123", true, 4096)) {}

  void drainPrompt() {
    EXPECT_TRUE(prompt->client->Drain([&](std::string_view l) {
      seen.emplace_back(l);
      if (!isSnapshot(l)) ++events;
    }));
  }
  // The paused one reads nothing until done() holds or the wait is over.
  template <class F>
  void pauseUntil(F done, std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!done() && std::chrono::steady_clock::now() < until) {
      drainPrompt();
      std::this_thread::sleep_for(5ms);
    }
  }
  // Then it reads until it has what the other has last got; false when it was closed.
  bool catchUp() {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until &&
           (late.empty() || seen.empty() || late.back() != seen.back())) {
      if (!paused->client->Drain([&](std::string_view l) { late.emplace_back(l); })) {
        ADD_FAILURE() << "closed after " << late.size() << " lines";
        return false;
      }
      drainPrompt();
      std::this_thread::sleep_for(2ms);
    }
    EXPECT_TRUE(!late.empty() && late.back() == seen.back()) << "did not catch up";
    return true;
  }
  // Both watch, so after logging in both get the same lines, but for
  // snapshots a newer one has replaced: the paused one's lines must be a
  // stretch of the other's short of snapshots only, none lost, doubled,
  // reordered or garbled. Lines of one hand may repeat word for word (a seat
  // that checks on two streets), snapshots never (each has its number): the
  // two are lined up at the paused one's first snapshot and checked from
  // there both ways. How many snapshots it was spared.
  size_t snapshotsSpared() const {
    const auto mark = std::find_if(late.begin(), late.end(), isSnapshot);
    const auto there = mark == late.end() ? seen.end() : std::find(seen.begin(), seen.end(), *mark);
    if (there == seen.end()) {
      ADD_FAILURE() << "no snapshot in common";
      return 0;
    }
    using Lines = std::vector<std::string>;
    return sparedIn(Lines(mark, late.end()), Lines(there, seen.end())) +
           sparedIn(Lines(std::make_reverse_iterator(mark), late.rend()),
                    Lines(std::make_reverse_iterator(there), seen.rend()));
  }
  // Whether part is whole from its start on, short of snapshots; how many.
  static size_t sparedIn(const std::vector<std::string>& part,
                         const std::vector<std::string>& whole) {
    size_t at = 0;
    size_t spared = 0;
    for (size_t i = 0; i < part.size(); ++i, ++at) {
      for (; at < whole.size() && whole[at] != part[i]; ++at, ++spared) {
        if (isSnapshot(whole[at])) continue;
        ADD_FAILURE() << "missing before " << part[i] << ": " << whole[at];
        return spared;
      }
      if (at == whole.size()) {
        ADD_FAILURE() << "not sent to the other: " << part[i];
        return spared;
      }
    }
    return spared;
  }

  base::Result<LoggedIn> prompt;
  base::Result<LoggedIn> paused;
  std::vector<std::string> seen;
  std::vector<std::string> late;
  size_t events = 0;  // lines other than snapshots in seen
};

TEST(Load, AWatcherThatPausesReadingGetsEveryEventInOrderAfterwards) {
  HarnessOptions o;
  o.bots = 3;
  o.botDelay = std::chrono::milliseconds(10);
  Harness h(o);
  TwoWatchers w(h);
  ASSERT_TRUE(w.prompt && w.paused);
  w.pauseUntil([] { return false; }, 2500ms);
  ASSERT_TRUE(w.catchUp());
  ASSERT_GT(w.late.size(), 100u) << "too little play to fill the socket";
  w.snapshotsSpared();
  EXPECT_EQ(h.Sessions(), 2u);
}

TEST(Load, AReaderFarBehindGetsEveryEventInOrderAndTheLatestSnapshot) {
  HarnessOptions o;
  o.bots = 3;  // at full speed
  o.net.maxQueuedLines = 600;
  Harness h(o);
  TwoWatchers w(h);
  ASSERT_TRUE(w.prompt && w.paused);
  // It reads nothing while more events than the limit less a margin are
  // sent, and about as many snapshots: with them all it would be far past the limit.
  w.pauseUntil([&] { return w.events >= 500; }, 60s);
  ASSERT_GE(w.events, 500u) << "too little play";
  // Then it reads as fast as the other.
  const int wide = 1 << 20;
  ::setsockopt(w.paused->client->fd(), SOL_SOCKET, SO_RCVBUF, &wide, sizeof wide);
  ASSERT_TRUE(w.catchUp());
  EXPECT_GT(w.snapshotsSpared(), 0u);
  EXPECT_EQ(h.Sessions(), 2u);
}

}  // namespace
}  // namespace server_test
