// Two hundred connections logged in at once, one of which never reads: the
// server closes that one and goes on playing for everybody else.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "server/harness.h"

namespace server_test {
namespace {

using namespace std::chrono_literals;

TEST(Load, TwoHundredWatchersAndOneThatNeverReadsWhilePlayGoesOn) {
  HarnessOptions o;
  o.bots = 3;
  o.botDelay = std::chrono::milliseconds(10);  // about a hundred lines a second to each
  Harness h(o);
  // The one that never reads, with a small receive window so that its lines pile up at the server.
  auto stuck = RegisterAs(h.port(), h.caFile(), "Klemmt", "geheim123", true, 4096);
  ASSERT_TRUE(stuck) << stuck.error().text();
  std::vector<LoggedIn> watchers;
  size_t lines = 0;
  auto drainAll = [&] {
    for (LoggedIn& w : watchers) {
      EXPECT_TRUE(w.client->Drain([&](std::string_view) { ++lines; })) << w.welcome.Name;
    }
  };
  for (int i = 0; i < 199; ++i) {
    auto in = h.Register("Gast" + std::to_string(i));
    ASSERT_TRUE(in) << i << ": " << in.error().text();
    watchers.push_back(std::move(*in));
    drainAll();
  }
  const int64_t handBefore = h.OnLoop([&] { return engine::HandNumber(h.hub().table()); });
  const size_t linesBefore = lines;
  const auto until = std::chrono::steady_clock::now() + 3s;
  while (std::chrono::steady_clock::now() < until) {
    drainAll();
    std::this_thread::sleep_for(5ms);
  }
  const int64_t handAfter = h.OnLoop([&] { return engine::HandNumber(h.hub().table()); });
  EXPECT_GT(handAfter, handBefore + 2) << "play stalled";
  EXPECT_GT(lines, linesBefore + 199 * 10);
  // The one that fell behind is gone; everybody else is still there.
  EXPECT_EQ(h.Sessions(), 199u);
  EXPECT_TRUE(stuck->client->EndsWithin(kWait));
  auto late = h.Register("Spaet");
  ASSERT_TRUE(late) << late.error().text();
}

}  // namespace
}  // namespace server_test
