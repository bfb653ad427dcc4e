// The door against connections from many loopback addresses: a newcomer gets
// in while silent connections fill the pool of those not logged in, the ones
// closed for it are the oldest that have sent nothing, a full pool gives the
// silent less time, and a seated player coming back finds room.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "client/unique_fd.h"
#include "server/harness.h"

namespace server_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Registers on a new connection from the loopback address `from`.
base::Result<std::unique_ptr<WireClient>> registerFrom(Harness& h, const std::string& from,
                                                       const std::string& name) {
  auto c = h.Connect(from);
  if (!c) return c.error();
  if (auto st = (*c)->Send(protocol::Register{name, "geheim123"}); !st) return st.error();
  auto w = (*c)->Expect<protocol::Welcome>(std::chrono::seconds(20));
  if (!w) return w.error();
  return std::move(*c);
}

// Waits until the server holds n connections.
bool holds(Harness& h, size_t n) {
  const auto until = Clock::now() + kWait;
  while (h.Sessions() != n) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// n silent connections, `perAddress` from each of the addresses 127.0.<net>.1, .2, ...
std::vector<client::UniqueFd> silentCrowd(Harness& h, int n, int perAddress, int net) {
  std::vector<client::UniqueFd> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(ConnectSilently(
        h.port(), "127.0." + std::to_string(net) + "." + std::to_string(1 + i / perAddress)));
    EXPECT_GE(out.back().get(), 0) << i;
  }
  return out;
}

TEST(Door, ANewcomerTakesThePlaceOfTheOldestConnectionThatHasSentNothing) {
  HarnessOptions o;
  o.net.maxUnauthenticated = 12;
  o.net.maxUnauthenticatedPerAddress = 4;
  // Only newcomers make room here, not the pool's shorter deadlines.
  o.net.handshakeUnderPressure = o.net.handshakeTimeout;
  o.net.loginUnderPressure = o.net.loginTimeout;
  Harness h(o);
  // The oldest four have shaken hands and say nothing more; the next eight
  // never send a byte.
  std::vector<std::unique_ptr<WireClient>> shaken;
  for (int i = 0; i < 4; ++i) {
    auto c = h.Connect("127.0.1.1");
    ASSERT_TRUE(c) << c.error().text();
    shaken.push_back(std::move(*c));
  }
  std::vector<client::UniqueFd> silent = silentCrowd(h, 8, 4, 2);
  ASSERT_TRUE(holds(h, 12));

  auto first = registerFrom(h, "127.0.3.1", "Erste");
  ASSERT_TRUE(first) << first.error().text();
  // Logged in, the first has left the pool: one more silent one fills it again.
  silent.push_back(ConnectSilently(h.port(), "127.0.2.3"));
  ASSERT_TRUE(holds(h, 13));
  auto second = registerFrom(h, "127.0.3.2", "Zweite");
  ASSERT_TRUE(second) << second.error().text();

  EXPECT_TRUE(ClosedWithin(silent[0].get(), kWait));
  EXPECT_TRUE(ClosedWithin(silent[1].get(), kWait));
  for (size_t i = 2; i < silent.size(); ++i) {
    EXPECT_FALSE(ClosedWithin(silent[i].get(), 100ms)) << "silent " << i;
  }
  for (auto& c : shaken) EXPECT_FALSE(c->EndsWithin(100ms)) << "older, but it has shaken hands";
  EXPECT_TRUE(holds(h, 13));
}

TEST(Door, WhileThePoolIsFullThoseThatHaveSentNothingGetLessTime) {
  HarnessOptions o;
  o.net.maxUnauthenticated = 8;
  o.net.maxUnauthenticatedPerAddress = 4;
  o.net.handshakeUnderPressure = 300ms;
  Harness h(o);
  // Three of eight: no pressure, the full ten seconds.
  std::vector<client::UniqueFd> early = silentCrowd(h, 3, 4, 4);
  std::this_thread::sleep_for(600ms);
  for (const auto& fd : early) EXPECT_FALSE(ClosedWithin(fd.get(), 0ms));
  // Eight of eight: 300 ms, for those already there as well. (With them
  // gone, the pressure eases and the others have longer.)
  std::vector<client::UniqueFd> late = silentCrowd(h, 5, 4, 5);
  const auto t0 = Clock::now();
  for (const auto& fd : early) EXPECT_TRUE(ClosedWithin(fd.get(), 3s));
  EXPECT_LT(Clock::now() - t0, 3s);
  // A player still gets in.
  EXPECT_TRUE(registerFrom(h, "127.0.6.1", "Danach"));
}

TEST(Door, ASeatedPlayerComingBackFindsRoomWhereAWatcherWouldNot) {
  HarnessOptions o;
  // Sixteen in all: eight not logged in, six logged in (two kept for those being closed).
  o.net.maxConnections = 16;
  o.net.maxUnauthenticatedPerAddress = 5;
  Harness h(o);
  auto player = h.Register("Spielerin");
  ASSERT_TRUE(player) << player.error().text();
  ASSERT_TRUE(player->client->Send(protocol::Sit{0, 1000}));
  ASSERT_TRUE(player->client->Expect<protocol::Account>());
  std::vector<LoggedIn> watchers;
  for (int i = 0; i < 5; ++i) {
    auto w = h.Register("Zuschauer" + std::to_string(i));
    ASSERT_TRUE(w) << w.error().text();
    watchers.push_back(std::move(*w));
  }
  // The first watcher says something: the second is the quietest now.
  ASSERT_TRUE(watchers[0].client->Send(protocol::Leave{}));
  ASSERT_TRUE(watchers[0].client->Expect<protocol::Account>());
  std::vector<client::UniqueFd> silent = silentCrowd(h, 10, 5, 7);
  ASSERT_TRUE(holds(h, 14)) << "six logged in, eight in the pool";

  // The player's connection drops, and a watcher more takes its place.
  player->client.reset();
  ASSERT_TRUE(holds(h, 13));
  auto extra = registerFrom(h, "127.0.8.1", "Nachzuegler");
  ASSERT_TRUE(extra) << extra.error().text();

  // The player comes back to the seat ...
  auto back = RegisterAs(h.port(), h.caFile(), "Spielerin", "geheim123", false);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(back->state.You, 0);
  EXPECT_EQ(protocol::Items(back->state.Seats)[0].Name, "Spielerin");
  // ... in place of the quietest watcher, who is told why.
  auto told = watchers[1].client->WaitFor<protocol::Error>();
  ASSERT_TRUE(told) << told.error().text();
  EXPECT_EQ(told->second.Code, "room_needed");
  EXPECT_TRUE(watchers[1].client->EndsWithin(kWait));
  for (size_t i : {0, 2, 3, 4}) {
    ASSERT_TRUE(watchers[i].client->Send(protocol::Leave{}));
    EXPECT_TRUE(watchers[i].client->WaitFor<protocol::Account>()) << i;
  }
  // A newcomer without a seat is told the server is full.
  auto c = h.Connect("127.0.8.2");
  ASSERT_TRUE(c) << c.error().text();
  ASSERT_TRUE((*c)->Send(protocol::Register{"Zu_viele", "geheim123"}));
  auto full = (*c)->Expect<protocol::Error>();
  ASSERT_TRUE(full) << full.error().text();
  EXPECT_EQ(full->Code, "server_full");
  EXPECT_TRUE((*c)->EndsWithin(kWait));
}

}  // namespace
}  // namespace server_test
