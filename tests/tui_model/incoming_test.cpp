// Server messages: the welcome, snapshots and the turn, errors, the account
// message, hand events in the narration.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "tui_model/harness.h"

namespace {

using namespace std::chrono_literals;
using tui_test::Driver;
using tui_test::snapshot;

// Plays server messages into a connected client one at a time and checks the screen, the turn, the
// notices and the narration. Driver::serve stamps a message with seq and hand, passes it through
// the codec and runs the single waiting read, so Update sees it as it would from a real
// connection. Update normally answers with the next read, which must be waiting before serve can
// be called again. Snapshots move the player between seat and table screen and give or take the
// turn, and most tests start from welcomed, whose table allows 15 seconds per action.
TEST(Incoming, WelcomeLeadsToTheSeatScreenFromAnywhere) {
  Driver d;
  d.welcomed(3000);
  EXPECT_EQ(d.m.screen, tui::screenSeats);
  EXPECT_EQ(d.m.balance, 3000);
  EXPECT_EQ(d.m.welcome, Driver::welcome(3000));
  EXPECT_EQ(d.pending.size(), 1u);

  d.serve(snapshot("preflop", 1, 1), 4, 1);
  d.serve(protocol::HandStarted{.Hand = 1, .Button = 0});
  d.press("b");
  ASSERT_EQ(d.m.screen, tui::screenTable);
  ASSERT_EQ(d.m.log.size(), 1u);
  ASSERT_TRUE(d.m.amountMode);

  d.serve(Driver::welcome(10));
  EXPECT_EQ(d.m.screen, tui::screenSeats);
  EXPECT_FALSE(d.m.state);
  EXPECT_TRUE(d.m.log.empty());
  EXPECT_EQ(d.m.balance, 10);
  // Without a snapshot it is nobody's turn: the bet entry does not survive.
  EXPECT_FALSE(d.m.myTurn);
  EXPECT_FALSE(d.m.amountMode);
}

TEST(Incoming, SnapshotsMoveBetweenSeatAndTableScreenOnly) {
  Driver d;
  d.logIn();
  d.server->readLine();
  d.serve(snapshot("preflop", 1, 2), 4, 1);  // before the welcome: stays on the form
  EXPECT_EQ(d.m.screen, tui::screenLogin);
  // The sequence number is taken over even while the screen stays on the form.
  EXPECT_EQ(d.m.seq, 4u);

  d.serve(Driver::welcome(5000));
  // A You of -1 means the player has no seat, which keeps the seat screen.
  d.serve(snapshot("waiting", -1, -1), 5, 0);
  EXPECT_EQ(d.m.screen, tui::screenSeats);
  d.serve(snapshot("waiting", 1, -1), 6, 0);  // still seated from before: straight to the table
  EXPECT_EQ(d.m.screen, tui::screenTable);
  EXPECT_EQ(d.m.seq, 6u);
  // hand follows the stamp on the message, 0 here, and not the snapshot's own HandID, which the
  // helper sets to 3.
  EXPECT_EQ(d.m.hand, 0);

  d.m.amountMode = true;
  d.m.amountKind = tui::kBuyIn;
  d.serve(snapshot("waiting", -1, -1), 7, 0);  // stood up: back, and the entry closes
  EXPECT_EQ(d.m.screen, tui::screenSeats);
  EXPECT_FALSE(d.m.amountMode);
}

TEST(Incoming, TurnStartsTheClockOnceAndKeepsTheFirstDeadline) {
  Driver d;
  d.welcomed();
  d.serve(snapshot("preflop", 1, 0), 10, 2);
  EXPECT_FALSE(d.m.myTurn);
  EXPECT_TRUE(d.last.timers.empty());

  // Lets time pass first, so that a deadline counted from the login, not from the snapshot that
  // brings the turn, would show.
  d.advance(3s);
  d.serve(snapshot("preflop", 1, 1), 11, 2);
  EXPECT_TRUE(d.m.myTurn);
  EXPECT_EQ(d.m.deadline, tui_test::kStart + 3s + 15s);
  ASSERT_EQ(d.last.timers.size(), 1u);  // the clock, beside the next read
  EXPECT_EQ(d.last.timers[0].delay(), 1000ms);
  EXPECT_EQ(d.last.runs.size(), 1u);
  EXPECT_EQ(d.m.remaining(), 15);

  d.advance(2s);
  d.serve(snapshot("preflop", 1, 1), 12, 2);  // still the player's turn
  EXPECT_EQ(d.m.deadline, tui_test::kStart + 18s);
  // The clock of this turn is already ticking; another timer would start a second chain of ticks
  // beside it.
  EXPECT_TRUE(d.last.timers.empty());
  EXPECT_EQ(d.m.seq, 12u);

  d.advance(100ms);
  // The deadline is kStart + 18s and the clock stands at kStart + 5.1s. Whole seconds are cut off,
  // not rounded up.
  EXPECT_EQ(d.m.remaining(), 12);  // 12.9 seconds left
  d.advance(20s);
  // Now 25.1 seconds after kStart, past the deadline: the remainder stops at zero and does not go
  // negative.
  EXPECT_EQ(d.m.remaining(), 0);

  d.serve(snapshot("flop", 1, 2), 13, 2);
  EXPECT_FALSE(d.m.myTurn);
}

TEST(Incoming, NotTheTurnOutsideALiveHand) {
  for (const char* street : {"waiting", "complete"}) {
    SCOPED_TRACE(street);
    Driver d;
    d.welcomed();
    d.serve(snapshot("river", 1, 1), 1, 1);
    ASSERT_TRUE(d.m.myTurn);
    d.press("b");
    ASSERT_TRUE(d.m.amountMode);
    // You and ToAct still match, so the street alone must end the turn.
    d.serve(snapshot(street, 1, 1), 2, 1);
    EXPECT_FALSE(d.m.myTurn);
    EXPECT_FALSE(d.m.amountMode);  // the bet entry closed
    EXPECT_TRUE(d.last.timers.empty());
  }
}

TEST(Incoming, ABuyInEntryOutlivesSnapshotsOnTheSeatScreen) {
  Driver d;
  d.welcomed();
  d.serve(snapshot("preflop", -1, 0), 1, 1);
  // Seat 4 is free, as the helper fills seats 0 to 2, so enter opens the buy-in entry.
  d.m.cursor = 4;
  d.press("enter");
  ASSERT_TRUE(d.m.amountMode);
  // Without a seat the player has no turn, so an entry closed merely for lack of the turn would be
  // lost with each snapshot. That rule may apply to bet entries only.
  d.serve(snapshot("flop", -1, 1), 2, 1);
  EXPECT_TRUE(d.m.amountMode);
  EXPECT_EQ(d.m.amountKind, tui::kBuyIn);
}

TEST(Incoming, ZeroTimeOutAndHostileTimeOuts) {
  struct Case {
    int64_t timeout;
    std::chrono::seconds deadline;
  };
  // A negative time-out counts as zero, and a huge one is capped at kMaxTurnSeconds, since adding
  // the largest int64_t number of seconds to the clock would overflow.
  const Case kCases[] = {
      {0, 0s},
      {-5, 0s},
      {std::numeric_limits<int64_t>::max(), std::chrono::seconds(tui::kMaxTurnSeconds)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.timeout);
    Driver d;
    d.welcomed();
    auto w = Driver::welcome(5000);
    w.Table.ActionTimeoutSec = c.timeout;
    d.serve(w);
    d.serve(snapshot("turn", 0, 0), 1, 1);
    // Even with no time to act the turn is granted; the deadline is then the moment the snapshot
    // arrives.
    EXPECT_TRUE(d.m.myTurn);
    EXPECT_EQ(d.m.deadline, tui_test::kStart + c.deadline);
    EXPECT_GE(d.m.remaining(), 0);
  }
}

TEST(Incoming, ErrorCodes) {
  struct Case {
    const char* code;
    bool strong;
  };
  // "stale" and "not_your_turn" give a faint notice; the other codes tried here, the empty one
  // included, give a strong one.
  const Case kCases[] = {
      {"stale", false}, {"not_your_turn", false}, {"seat_taken", true}, {"", true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    Driver d;
    d.welcomed();
    d.serve(protocol::Error{.Code = c.code, .Message = "Nachricht vom Server"});
    EXPECT_EQ(d.m.notice, "Nachricht vom Server");
    EXPECT_EQ(d.m.noticeStrong, c.strong);
    EXPECT_EQ(d.m.noticeUntil, tui_test::kStart + 5s);
    EXPECT_EQ(d.m.screen, tui::screenSeats);
    EXPECT_EQ(d.pending.size(), 1u);  // reading goes on
  }
}

TEST(Incoming, ReplacedEndsTheConnection) {
  Driver d;
  d.welcomed();
  d.serve(protocol::Error{.Code = "replaced", .Message = "egal"});
  EXPECT_EQ(d.m.screen, tui::screenLogin);
  // The client words this itself: the server's "egal" is not shown.
  EXPECT_EQ(d.m.notice, "Verbindung verloren: an anderer Stelle angemeldet");
  EXPECT_TRUE(d.m.noticeStrong);
  EXPECT_FALSE(d.m.conn);
  EXPECT_TRUE(d.last.none());
  EXPECT_TRUE(d.pending.empty());
  EXPECT_TRUE(d.server->clientClosed());
  // The error is the one Close sets, not "EOF", so the client ended the connection and did not
  // wait for the server to do so.
  EXPECT_EQ(d.server->conn->Err()->text(), client::kClosedText);
}

TEST(Incoming, AccountQuitsOnlyWhileQuitting) {
  Driver d;
  d.welcomed();
  d.serve(protocol::Account{.Balance = 777});
  EXPECT_EQ(d.m.balance, 777);
  EXPECT_FALSE(d.last.quit);
  EXPECT_EQ(d.pending.size(), 1u);

  // Set by hand, with no key pressed. The same kind of message that only updated the balance above
  // must now end the program as well.
  d.m.quitting = true;
  d.serve(protocol::Account{.Balance = 900});
  EXPECT_EQ(d.m.balance, 900);
  EXPECT_TRUE(d.last.quit);
  EXPECT_TRUE(d.last.runs.empty());  // no further read
}

TEST(Incoming, NarrationKeepsTheLastEight) {
  Driver d;
  d.welcomed();
  d.serve(snapshot("preflop", 1, 2), 1, 1);
  // Nine lines go into a log of eight, so the oldest, for hand 1, drops out at the front.
  for (int i = 1; i <= 9; ++i) d.serve(protocol::HandStarted{.Hand = i, .Button = 0});
  ASSERT_EQ(d.m.log.size(), 8u);
  EXPECT_EQ(d.m.log.front(), "Hand 2 beginnt, Button bei p0");
  EXPECT_EQ(d.m.log.back(), "Hand 9 beginnt, Button bei p0");

  // Events that cannot be worded add nothing.
  d.serve(protocol::HandEnded{.Winners = std::vector<protocol::Winner>{}});
  d.serve(protocol::PlayerActed{.Seat = 0, .Kind = "shove", .Amount = 1});
  EXPECT_EQ(d.m.log.back(), "Hand 9 beginnt, Button bei p0");
  // Names come from the snapshot held when the event arrives.
  d.serve(protocol::PlayerActed{.Seat = 2, .Kind = "fold", .Amount = 0});
  EXPECT_EQ(d.m.log.back(), "p2 foldet");
}

TEST(Incoming, MessagesTheClientOnlySendsAreIgnored) {
  Driver d;
  d.welcomed();
  const tui::Model before = d.m;
  d.serve(protocol::Login{.Name = "x", .Password = "y"});
  d.serve(protocol::Pong{});
  EXPECT_EQ(d.m.screen, before.screen);
  EXPECT_EQ(d.m.notice, before.notice);
  // An ignored message must still be followed by a read, or the client would hear nothing more
  // from the server.
  EXPECT_EQ(d.pending.size(), 1u);
}

// Snapshots that break what the client expects: it must neither crash nor
// read outside a list.
TEST(Incoming, HostileSnapshots) {
  struct Case {
    const char* what;
    protocol::StateView state;
    tui::Screen screen;
  };
  // Here and in the case of seat 9, You equals ToAct, so comparing the two would grant a turn; the
  // seat must also be in the list. An empty list and an absent one are separate cases because
  // Seats is optional.
  protocol::StateView empty = snapshot("preflop", 0, 0);
  empty.Seats = std::vector<protocol::SeatView>{};
  protocol::StateView absent = snapshot("preflop", 0, 0);
  absent.Seats.reset();
  const Case kCases[] = {
      {"You past the seat list", snapshot("preflop", 9, 9), tui::screenTable},
      {"ToAct past the seat list", snapshot("preflop", 1, 70), tui::screenTable},
      {"negative ToAct", snapshot("preflop", 1, -3), tui::screenTable},
      {"an empty seat list", empty, tui::screenTable},
      {"no seat list", absent, tui::screenTable},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Driver d;
    d.welcomed();
    d.serve(c.state, 1, 1);
    EXPECT_EQ(d.m.screen, c.screen);
    EXPECT_FALSE(d.m.myTurn);  // a seat that is not listed never gets the turn
    // Tries the table's keys without a turn: one that skipped the check would open an entry or
    // send a line, which the next two expectations catch.
    for (const char* k : {"f", "k", "c", "b", "r", "a", "p", "+", "enter"}) d.press(k);
    EXPECT_FALSE(d.m.amountMode);
    EXPECT_FALSE(d.server->anythingSent());
    EXPECT_FALSE(d.m.View().content.empty());
    // No case lists its ToAct seat, so the name falls back to the bare number, even a negative
    // one: "Platz -3".
    EXPECT_EQ(d.m.seatName(c.state.ToAct), "Platz " + std::to_string(c.state.ToAct));
  }
}

}  // namespace
