// Keys of the table screen: actions with the snapshot's numbers, standing up,
// quitting after the leave.
#include <gtest/gtest.h>

#include "tui_model/harness.h"

namespace {

using tui_test::Driver;
using tui_test::snapshot;

constexpr uint64_t kSeq = 12;
constexpr int64_t kHand = 3;

// Seated at seat 1 with the turn: stack 1000, own bet `bet`, current bet
// `current`, minimum raise 100.
void turn(Driver& d, int64_t current, int64_t bet) {
  ASSERT_NO_FATAL_FAILURE(tui_test::takeTurn(d, {.current = current, .bet = bet}, kSeq, kHand));
}

TEST(TableKeys, ActionKeys) {
  struct Case {
    const char* key;
    int64_t current;
    int64_t bet;
    const char* line;  // what the server receives
  };
  const Case kCases[] = {
      {"f", 0, 0, R"({"t":"action","seq":12,"hand":3,"d":{"kind":"fold"}})"},
      {"k", 150, 0, R"({"t":"action","seq":12,"hand":3,"d":{"kind":"check"}})"},
      {"c", 0, 0, R"({"t":"action","seq":12,"hand":3,"d":{"kind":"check"}})"},
      {"c", 100, 100, R"({"t":"action","seq":12,"hand":3,"d":{"kind":"check"}})"},
      {"c", 150, 0, R"({"t":"action","seq":12,"hand":3,"d":{"kind":"call"}})"},
      {"a", 0, 0, R"({"t":"action","seq":12,"hand":3,"d":{"kind":"bet","amount":1000}})"},
      {"a", 150, 50, R"({"t":"action","seq":12,"hand":3,"d":{"kind":"raise","amount":1050}})"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.current));
    Driver d;
    turn(d, c.current, c.bet);
    d.press(c.key);
    EXPECT_EQ(d.server->readLine(), c.line);
    EXPECT_FALSE(d.server->anythingSent());
    EXPECT_TRUE(d.last.none());
    EXPECT_TRUE(d.m.myTurn);  // until the server says otherwise
  }
}

TEST(TableKeys, EachPressSendsAgain) {
  Driver d;
  turn(d, 0, 0);
  d.press("f");
  d.press("f");
  EXPECT_EQ(d.server->readLine(), R"({"t":"action","seq":12,"hand":3,"d":{"kind":"fold"}})");
  EXPECT_EQ(d.server->readLine(), R"({"t":"action","seq":12,"hand":3,"d":{"kind":"fold"}})");
}

TEST(TableKeys, BetAndRaiseOpenTheEntryOnlyWhenTheyApply) {
  struct Case {
    int64_t current;
    const char* idle;  // the key that does nothing at this current bet
    const char* key;   // the key that opens the entry
    tui::AmountKind kind;
    const char* preset;
  };
  const Case kCases[] = {
      {0, "r", "b", tui::kBet, "20"},       // no bet stands: the big blind
      {100, "b", "r", tui::kRaise, "200"},  // a bet stands: the current bet and the minimum raise
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    Driver d;
    turn(d, c.current, 0);
    d.press(c.idle);
    EXPECT_FALSE(d.m.amountMode);
    d.press(c.key);
    ASSERT_TRUE(d.m.amountMode);
    EXPECT_EQ(d.m.amountKind, c.kind);
    EXPECT_EQ(d.m.amount.value, c.preset);
    EXPECT_FALSE(d.server->anythingSent());
  }
}

TEST(TableKeys, OutsideTheTurnOnlyLeaveAndQuitWork) {
  Driver d;
  d.welcomed();
  d.serve(snapshot("flop", 1, 2), kSeq, kHand);
  ASSERT_FALSE(d.m.myTurn);
  for (const char* k : {"f", "k", "c", "b", "r", "a", "enter", "x"}) d.press(k);
  EXPECT_FALSE(d.server->anythingSent());
  EXPECT_FALSE(d.m.amountMode);

  d.press("l");
  EXPECT_EQ(d.server->readLine(), R"({"t":"leave","d":{}})");
  EXPECT_TRUE(d.last.none());
  EXPECT_EQ(d.m.screen, tui::screenTable);  // until a snapshot says otherwise
}

TEST(TableKeys, QuitWhileSeatedLeavesFirstAndEndsOnTheAccount) {
  Driver d;
  turn(d, 0, 0);
  d.press("q");
  EXPECT_TRUE(d.m.quitting);
  EXPECT_TRUE(d.last.none());
  EXPECT_EQ(d.server->readLine(), R"({"t":"leave","d":{}})");
  d.press("q");  // again: another leave
  EXPECT_EQ(d.server->readLine(), R"({"t":"leave","d":{}})");

  d.serve(snapshot("flop", -1, 2), 13, kHand);
  EXPECT_EQ(d.m.screen, tui::screenSeats);
  EXPECT_FALSE(d.last.quit);
  d.serve(protocol::Account{.Balance = 6000});
  EXPECT_TRUE(d.last.quit);
  EXPECT_EQ(d.m.balance, 6000);
}

TEST(TableKeys, QuitWithoutASeatEndsAtOnce) {
  Driver d;
  d.welcomed();
  d.m.screen = tui::screenTable;
  d.press("q");  // no snapshot
  EXPECT_TRUE(d.last.quit);
  d.serve(snapshot("flop", -1, 2), 1, 1);
  d.m.screen = tui::screenTable;
  d.press("q");  // a snapshot without a seat
  EXPECT_TRUE(d.last.quit);
  EXPECT_FALSE(d.m.quitting);
  EXPECT_FALSE(d.server->anythingSent());
}

TEST(TableKeys, LeaveWithoutSnapshotIsStillSent) {
  Driver d;
  d.welcomed();
  d.m.screen = tui::screenTable;
  d.press("l");
  EXPECT_EQ(d.server->readLine(), R"({"t":"leave","d":{}})");
}

TEST(TableKeys, AllInSaturates) {
  Driver d;
  d.welcomed();
  protocol::StateView s = snapshot("turn", 1, 1);
  s.CurrentBet = 5;
  (*s.Seats)[1].Stack = std::numeric_limits<int64_t>::max();
  (*s.Seats)[1].Bet = 5;
  d.serve(s, kSeq, kHand);
  d.press("a");
  EXPECT_EQ(
      d.server->readLine(),
      R"({"t":"action","seq":12,"hand":3,"d":{"kind":"raise","amount":9223372036854775807}})");
}

}  // namespace
