// Keys of the seat selection screen and the buy-in they lead to.
#include <gtest/gtest.h>

#include "tui_model/harness.h"

namespace {

using tui_test::Driver;
using tui_test::snapshot;

// The table has six seats, which is why left from seat 0 leads to 5. Each test gets a fresh
// driver, with the cursor at 0.
class SeatKeys : public ::testing::Test {
 protected:
  // Welcomed, with a snapshot in which seats 0 to 2 are taken.
  void SetUp() override {
    // The welcome supplies the seat count on which the arrows wrap. The snapshot names -1 as the
    // own seat, so the model stays on the seat screen instead of going to the table.
    d.welcomed();
    d.serve(snapshot("preflop", -1, 0), 5, 1);
    // A fatal failure in SetUp skips the test body, so no keys are pressed on the wrong screen.
    ASSERT_EQ(d.m.screen, tui::screenSeats);
  }
  Driver d;
};

TEST_F(SeatKeys, ArrowsWrapAroundEveryStartingPoint) {
  d.press("left");
  EXPECT_EQ(d.m.cursor, 5);
  d.press("right");
  EXPECT_EQ(d.m.cursor, 0);
  d.press("h");
  d.press("h");
  EXPECT_EQ(d.m.cursor, 4);
  d.press("l");
  d.press("l");
  d.press("l");
  EXPECT_EQ(d.m.cursor, 1);  // occupied seats are passed over like free ones

  // 17 % 6 is 5, so right leads to 0 and left to 4, just as from the last seat.
  d.m.cursor = 17;  // the table shrank under the cursor
  d.press("right");
  EXPECT_EQ(d.m.cursor, 0);
  d.m.cursor = 17;
  d.press("left");
  EXPECT_EQ(d.m.cursor, 4);
}

TEST_F(SeatKeys, ArrowsOnHostileTables) {
  struct Case {
    int64_t seats;
    int64_t cursor;
    int64_t left;
    int64_t right;
  };
  // From the last seat, kMax - 1, left must give kMax - 2. Adding the seat count before the
  // modulo, as in (cursor + seats - 1) % seats, would overflow int64_t there, which is undefined
  // behaviour.
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  const Case kCases[] = {
      {0, 3, 3, 3},  // no seats: nothing moves, nothing divides by zero
      {-4, 2, 2, 2}, {1, 0, 0, 0}, {kMax, 0, kMax - 1, 1}, {kMax, kMax - 1, kMax - 2, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.seats);
    // The snapshot keeps its six seats, so the results show that the arrows go by the welcome's
    // count.
    d.m.welcome.Table.Seats = c.seats;
    d.m.cursor = c.cursor;
    d.press("left");
    EXPECT_EQ(d.m.cursor, c.left);
    // The left key may have moved the cursor; both directions start from the same seat.
    d.m.cursor = c.cursor;
    d.press("right");
    EXPECT_EQ(d.m.cursor, c.right);
  }
}

TEST_F(SeatKeys, EnterRefusals) {
  d.m.cursor = 2;
  d.press("enter");
  EXPECT_EQ(d.m.notice, "Platz 2 ist belegt");
  EXPECT_TRUE(d.m.noticeStrong);
  EXPECT_FALSE(d.m.amountMode);

  d.m.cursor = 3;
  // One below the minimum of 400, the nearest balance that must be refused.
  d.m.balance = 399;
  d.press("enter");
  EXPECT_EQ(d.m.notice, "Guthaben 399 reicht nicht für den Mindesteinkauf 400 – n für Nachschub");
  EXPECT_TRUE(d.m.noticeStrong);
  EXPECT_FALSE(d.m.amountMode);

  // The refill's answer raises the balance to the minimum: now it opens.
  d.press("n");
  EXPECT_EQ(d.server->readLine(), R"({"t":"refill","d":{}})");
  // Exactly the minimum, so the limit is inclusive; the entry then opens with the whole balance as
  // its preset.
  d.serve(protocol::Account{.Balance = 400});
  d.press("enter");
  EXPECT_TRUE(d.m.amountMode);
  EXPECT_EQ(d.m.amount.value, "400");
}

TEST_F(SeatKeys, EnterWithoutTableData) {
  struct Case {
    const char* what;
    std::optional<protocol::StateView> state;
    int64_t cursor;
  };
  protocol::StateView shorter = snapshot("waiting", -1, -1);
  // Cursor 4 is a seat by the welcome's count but lies past the three listed ones, so the list's
  // own length has to be checked before it is indexed.
  shorter.Seats->resize(3);
  const Case kCases[] = {
      {"no snapshot yet", std::nullopt, 0},
      {"a seat list shorter than the table", shorter, 4},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    d.m.state = c.state ? std::make_shared<const protocol::StateView>(*c.state) : nullptr;
    d.m.cursor = c.cursor;
    d.press("enter");
    EXPECT_EQ(d.m.notice, "Warte auf Tischdaten …");
    EXPECT_FALSE(d.m.noticeStrong);
    EXPECT_FALSE(d.m.amountMode);
  }
}

TEST_F(SeatKeys, BuyInPresetAndSit) {
  struct Case {
    int64_t balance;
    const char* preset;
  };
  // The preset is the balance capped at 2000: 1500 stays 1500, 5000 becomes 2000.
  const Case kCases[] = {{1500, "1500"}, {5000, "2000"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.balance);
    d.m.balance = c.balance;
    d.m.cursor = 4;
    d.press("enter");
    ASSERT_TRUE(d.m.amountMode);
    EXPECT_EQ(d.m.amountKind, tui::kBuyIn);
    EXPECT_EQ(d.m.amount.value, c.preset);
    EXPECT_FALSE(d.m.amountTyped);
    d.press("enter");
    EXPECT_FALSE(d.m.amountMode);
    EXPECT_EQ(d.server->readLine(),
              std::string(R"({"t":"sit","d":{"seat":4,"buyIn":)") + c.preset + "}}");
  }
}

TEST_F(SeatKeys, KeysWhileTheBuyInEntryIsOpen) {
  d.m.cursor = 3;
  d.press("enter");
  ASSERT_TRUE(d.m.amountMode);
  // Outside the entry n asks for a refill and q quits. Here the open entry takes the keys, so they
  // neither act as commands nor change the preset.
  for (const char* k : {"left", "right", "h", "l", "n", "q", "p", "f"}) {
    SCOPED_TRACE(k);
    d.press(k);
    EXPECT_TRUE(d.last.none());
    EXPECT_EQ(d.m.cursor, 3);
    EXPECT_EQ(d.m.amount.value, "2000");
  }
  EXPECT_FALSE(d.server->anythingSent());
  d.press("esc");
  EXPECT_FALSE(d.m.amountMode);
  EXPECT_FALSE(d.server->anythingSent());
}

// The player has no seat on this screen, so there is no leave to send and wait for, unlike
// quitting from a seat at the table.
TEST_F(SeatKeys, QuitSendsNothing) {
  d.press("q");
  EXPECT_TRUE(d.last.quit);
  EXPECT_FALSE(d.server->anythingSent());
}

}  // namespace
