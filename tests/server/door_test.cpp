// The door's bookkeeping: whom a newcomer displaces when the pool of those
// not logged in is full, how the early stages' time shrinks as it fills, and
// who makes room when a seated player logs in while the logged-in room is full.
#include "server/door.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace server {
namespace {

using namespace std::chrono_literals;
using Clock = Door::Clock;
using ConnId = Door::ConnId;

const Clock::time_point kStart = Clock::time_point() + 1h;

DoorLimits smallDoor() {
  DoorLimits d;
  d.loggedIn = 3;
  d.pool = 4;
  d.perAddress = 6;
  d.poolPerAddress = 4;
  d.handshake = 10s;
  d.handshakeUnderPressure = 2s;
  d.login = 30s;
  d.loginUnderPressure = 6s;
  return d;
}

bool nobodySeated(ConnId) { return false; }

TEST(Door, AFullPoolMakesRoomFromTheOldestThatHasGotLeastFar) {
  // The pool holds four connections, 1 to 4 by age, at these stages; a
  // fifth arrives.
  struct Case {
    const char* what;
    DoorStage stages[4];
    std::optional<ConnId> closed;  // none: the newcomer is turned away
  };
  using S = DoorStage;
  const Case kCases[] = {
      {"the oldest silent one, however young",
       {S::kLoggingIn, S::kHandshake, S::kOpen, S::kSilent},
       4},
      {"of two silent ones the older", {S::kOpen, S::kSilent, S::kHandshake, S::kSilent}, 2},
      {"none silent: the oldest in its handshake",
       {S::kOpen, S::kLoggingIn, S::kHandshake, S::kHandshake},
       3},
      {"then the oldest that has not sent a login, or whose login was refused",
       {S::kLoggingIn, S::kOpen, S::kOpen, S::kLoggingIn},
       2},
      {"logins under way are never closed",
       {S::kLoggingIn, S::kLoggingIn, S::kLoggingIn, S::kLoggingIn},
       std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Door door(smallDoor());
    for (ConnId id = 1; id <= 4; ++id) {
      ASSERT_FALSE(door.Arrive(id, "192.0.2." + std::to_string(id), kStart).refusal);
      if (c.stages[id - 1] != DoorStage::kSilent) door.Reached(id, c.stages[id - 1]);
    }
    const Door::Admission a = door.Arrive(5, "198.51.100.1", kStart);
    EXPECT_EQ(a.closed, c.closed);
    EXPECT_EQ(a.refusal.has_value(), !c.closed.has_value());
    EXPECT_EQ(door.pooled(), 4u);
    if (c.closed) {
      EXPECT_FALSE(door.StageOf(*c.closed)) << "taken off the books";
      EXPECT_EQ(door.StageOf(5), DoorStage::kSilent);
    }
  }
}

TEST(Door, OneAddressIsHeldToItsOwnCaps) {
  DoorLimits limits = smallDoor();
  limits.pool = 10;
  limits.poolPerAddress = 2;
  limits.perAddress = 3;
  Door door(limits);
  ConnId id = 0;
  EXPECT_FALSE(door.Arrive(++id, "192.0.2.1", kStart).refusal);
  EXPECT_FALSE(door.Arrive(++id, "192.0.2.1", kStart).refusal);
  EXPECT_EQ(door.Arrive(++id, "192.0.2.1", kStart).refusal, DoorRefusal::kAddressPoolFull);
  EXPECT_FALSE(door.Arrive(++id, "192.0.2.2", kStart).refusal) << "another address";
  // Logged in, the first leaves the pool but still counts for its address.
  EXPECT_TRUE(door.LogIn(1, false, kStart, nobodySeated).fits);
  EXPECT_FALSE(door.Arrive(++id, "192.0.2.1", kStart).refusal);
  EXPECT_EQ(door.Arrive(++id, "192.0.2.1", kStart).refusal, DoorRefusal::kAddressFull);
  door.Leave(1);
  door.Leave(2);
  EXPECT_FALSE(door.Arrive(++id, "192.0.2.1", kStart).refusal);
}

TEST(Door, TheEarlyStagesGetLessTimeAsThePoolFills) {
  struct Case {
    size_t pooled;
    std::chrono::milliseconds handshake;
    std::chrono::milliseconds login;
  };
  // A pool of eight: up to four, the full time; from there down to the short time at eight.
  const Case kCases[] = {{0, 10s, 30s}, {4, 10s, 30s}, {6, 6s, 18s}, {8, 2s, 6s}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pooled);
    DoorLimits limits = smallDoor();
    limits.pool = 8;
    limits.poolPerAddress = 8;
    limits.perAddress = 8;
    Door door(limits);
    for (ConnId id = 1; id <= c.pooled; ++id)
      ASSERT_FALSE(door.Arrive(id, "192.0.2.1", kStart).refusal);
    EXPECT_EQ(door.HandshakeTime(), c.handshake);
    EXPECT_EQ(door.LoginTime(), c.login);
  }
}

TEST(Door, UnderPressureTheOverdueAreThoseWhoseShortTimeIsUp) {
  Door door(smallDoor());  // a full pool of four: 2 s to shake hands, 6 s to log in
  ASSERT_FALSE(door.Arrive(1, "192.0.2.1", kStart).refusal);
  ASSERT_FALSE(door.Arrive(2, "192.0.2.2", kStart + 1s).refusal);
  ASSERT_FALSE(door.Arrive(3, "192.0.2.3", kStart + 1s).refusal);
  ASSERT_FALSE(door.Arrive(4, "192.0.2.4", kStart + 1s).refusal);
  door.Reached(2, DoorStage::kHandshake);
  door.Reached(3, DoorStage::kOpen);
  door.Reached(4, DoorStage::kLoggingIn);
  EXPECT_EQ(door.Overdue(kStart + 1900ms), std::vector<ConnId>{});
  EXPECT_EQ(door.Overdue(kStart + 2s), std::vector<ConnId>{1});
  // With one gone the pressure eases (3 of 4: 6 s and 18 s), and the rest have longer.
  EXPECT_EQ(door.Overdue(kStart + 6s), std::vector<ConnId>{});
  EXPECT_EQ(door.Overdue(kStart + 7s), std::vector<ConnId>{2});
  // A login under way is left to the connection's own deadline.
  EXPECT_EQ(door.Overdue(kStart + 1h), std::vector<ConnId>{3});
  EXPECT_EQ(door.StageOf(4), DoorStage::kLoggingIn);
}

TEST(Door, WhenTheLoggedInRoomIsFullOnlyASeatedPlayerGetsInInPlaceOfTheQuietestWatcher) {
  Door door(smallDoor());  // three logged in at most
  const std::vector<ConnId> seated = {1};
  auto seatedNow = [&](ConnId id) {
    return std::find(seated.begin(), seated.end(), id) != seated.end();
  };
  for (ConnId id = 1; id <= 3; ++id) ASSERT_FALSE(door.Arrive(id, "192.0.2.1", kStart).refusal);
  // 1 plays, 2 and 3 watch; 2 has said something since.
  EXPECT_TRUE(door.LogIn(1, true, kStart, seatedNow).fits);
  EXPECT_TRUE(door.LogIn(2, false, kStart + 1s, seatedNow).fits);
  EXPECT_TRUE(door.LogIn(3, false, kStart + 2s, seatedNow).fits);
  for (ConnId id = 4; id <= 5; ++id) ASSERT_FALSE(door.Arrive(id, "192.0.2.1", kStart).refusal);
  door.Heard(2, kStart + 3s);
  door.Heard(1, kStart + 4s);
  // Full: a watcher more is turned away ...
  const Door::LoginRoom watcher = door.LogIn(4, false, kStart + 5s, seatedNow);
  EXPECT_FALSE(watcher.fits);
  EXPECT_FALSE(watcher.closed);
  // ... a seated player comes in and the watcher quiet the longest goes,
  // though the player at the table has been quiet longer.
  door.Heard(1, kStart);
  const Door::LoginRoom player = door.LogIn(5, true, kStart + 5s, seatedNow);
  EXPECT_TRUE(player.fits);
  EXPECT_EQ(player.closed, ConnId{3});
  EXPECT_EQ(door.loggedIn(), 3u);
  EXPECT_FALSE(door.StageOf(3));
}

}  // namespace
}  // namespace server
