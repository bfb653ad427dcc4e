// The amount entry: its keys, bounds and clamping, the line it draws, and the
// message Enter sends.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tui/look.h"
#include "tui/saturate.h"
#include "tui_model/harness.h"

namespace {

using tui_test::Driver;
using tui_test::snapshot;
using tui_test::Turn;

// Follows an amount from the key press to the line the server receives. Keys edit the text in
// amount.value, amountValue reads it as a number, and amountBounds gives the limits that apply on
// Enter and in setAmount. Most tests press keys through a Driver and compare the field and the
// JSON line. The others set up a tui::Model directly, to reach missing seats and numbers at the
// ends of 64 bits. Throughout, the lowest bound wins when it is above the highest.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Seated at seat 1 with the turn, then "b" or "r" opens the entry.
void open(Driver& d, const Turn& t, const char* k) {
  // A fatal failure inside takeTurn ends only takeTurn. The macro passes it on, so that the key is
  // not pressed without a turn.
  ASSERT_NO_FATAL_FAILURE(tui_test::takeTurn(d, t, 30, 9));
  d.press(k);
  ASSERT_TRUE(d.m.amountMode);
}

// The sequence number 30 and hand 9 are the ones open hands to takeTurn, so they must change
// together.
std::string raiseLine(int64_t amount) {
  return R"({"t":"action","seq":30,"hand":9,"d":{"kind":"raise","amount":)" +
         std::to_string(amount) + "}}";
}

TEST(AmountEntry, KeySequences) {
  struct Case {
    const char* what;
    std::vector<const char*> keys;
    const char* shown;  // the field's text before Enter
    int64_t sent;       // the raise Enter sends (bounds 400 to 1000, step 20)
  };
  // Typed text stays as it is until Enter, so "7" is shown but 400 is sent. The + and - keys clamp
  // at once: 990 + 20 = 1010 becomes 1000, and an empty field counts as 0, so 0 + 20 is raised to
  // 400. Backspace counts as typing, which + does not: "400" becomes "40", and the 5 is then
  // appended.
  const Case kCases[] = {
      {"the preset", {}, "400", 400},
      {"the first digit replaces the preset", {"7"}, "7", 400},
      {"further digits extend it", {"7", "5", "0"}, "750", 750},
      {"a digit after + still replaces", {"+", "6"}, "6", 400},
      {"+ adds the big blind", {"+", "+"}, "440", 440},
      {"= is +", {"="}, "420", 420},
      {"- at the lowest bound stays", {"-", "-"}, "400", 400},
      {"+ at the highest bound stays", {"9", "9", "0", "+", "+"}, "1000", 1000},
      {"backspace, then digits are appended", {"backspace", "5"}, "405", 405},
      {"backspace everything, then +", {"backspace", "backspace", "backspace", "+"}, "400", 400},
      {"empty field: Enter sends the lowest", {"backspace", "backspace", "backspace"}, "", 400},
      {"typed text is not clamped before Enter", {"9", "9", "9", "9"}, "9999", 1000},
      {"a number longer than 64 bits",
       {"9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9",
        "9", "9", "9", "9", "9", "9", "9", "9", "9", "9", "9"},
       "9999999999999999999999",
       1000},
      {"other keys do nothing",
       {"left", "up", "tab", "q", "f", "c", "k", "a", "l", "n", "x", "space", "alt+1", "ctrl+u"},
       "400",
       400},
      {"several digits in one key press do nothing", {"12"}, "400", 400},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Driver d;
    open(d, {}, "r");
    EXPECT_EQ(d.m.amount.value, "400");
    for (const char* k : c.keys) {
      d.press(k);
      EXPECT_TRUE(d.last.none());
    }
    EXPECT_TRUE(d.m.amountMode);
    EXPECT_EQ(d.m.amount.value, c.shown);
    // Editing alone must not send anything. Only Enter does.
    EXPECT_FALSE(d.server->anythingSent());
    d.press("enter");
    EXPECT_FALSE(d.m.amountMode);
    EXPECT_TRUE(d.last.none());
    EXPECT_EQ(d.server->readLine(), raiseLine(c.sent));
    // Enter sends exactly one line.
    EXPECT_FALSE(d.server->anythingSent());
    EXPECT_EQ(d.m.amount.value, c.shown);  // kept until the next opening
  }
}

// Esc only closes the entry. The kind, the text and the typed flag stay as they were, and the next
// opening resets the text and the flag.
TEST(AmountEntry, EscClosesWithoutSending) {
  Driver d;
  open(d, {}, "r");
  d.press("7");
  d.press("esc");
  EXPECT_FALSE(d.m.amountMode);
  EXPECT_EQ(d.m.amountKind, tui::kRaise);
  EXPECT_EQ(d.m.amount.value, "7");
  EXPECT_TRUE(d.m.amountTyped);
  EXPECT_FALSE(d.server->anythingSent());
  EXPECT_TRUE(d.m.myTurn);

  d.press("r");  // opening again restores the preset
  EXPECT_EQ(d.m.amount.value, "400");
  EXPECT_FALSE(d.m.amountTyped);
}

TEST(AmountEntry, BetSmallerStackThanTheBigBlind) {
  Driver d;
  open(d, {.current = 0, .minRaise = 20, .stack = 10}, "b");
  EXPECT_EQ(d.m.amount.value, "20");
  // The lowest bound is above the highest here, because the minimum bet is not cut down to the
  // stack.
  EXPECT_EQ(d.m.amountBounds(), std::make_pair(int64_t{20}, int64_t{10}));
  EXPECT_EQ(d.m.amountLine(),
            tui::accentStyle.Render("Setzen") + ": 20▏   " + tui::faintStyle.Render("(20 – 10)") +
                "   " +
                tui::faintStyle.Render("+/- Big Blind · p Pot · Enter bestätigt · Esc bricht ab"));
  d.press("+");
  EXPECT_EQ(d.m.amount.value, "20");  // every value becomes the lowest bound
  d.press("enter");
  EXPECT_EQ(d.server->readLine(),
            R"({"t":"action","seq":30,"hand":9,"d":{"kind":"bet","amount":20}})");
}

// The key sets pot + bets + current bet and then clamps. The first case gives 700 + 100 + 300 =
// 1100, the second 5000 + 0 + 300 = 5300, cut to 1000. For a bet the current bet is 0, so 700
// stays 700 and a pot of 5 is raised to 20.
TEST(AmountEntry, PotKey) {
  struct Case {
    const char* what;
    Turn turn;
    const char* key;
    const char* shown;
  };
  // Seats 0 and 2 have bets of 0 in the snapshot; the own bet counts too.
  const Case kCases[] = {
      {"raise: pot, all bets and the current bet",
       {.current = 300, .minRaise = 100, .stack = 5000, .bet = 100, .pot = 700},
       "r",
       "1100"},
      {"raise: clamped to the highest",
       {.current = 300, .minRaise = 100, .stack = 1000, .bet = 0, .pot = 5000},
       "r",
       "1000"},
      {"bet: pot and bets",
       {.current = 0, .minRaise = 20, .stack = 5000, .bet = 0, .pot = 700},
       "b",
       "700"},
      {"bet: a small pot gives the lowest",
       {.current = 0, .minRaise = 20, .stack = 5000, .bet = 0, .pot = 5},
       "b",
       "20"},
      {"a hostile pot saturates",
       {.current = 300, .minRaise = 100, .stack = kMax, .bet = 1, .pot = kMax},
       "r",
       "9223372036854775807"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Driver d;
    open(d, c.turn, c.key);
    d.press("p");
    EXPECT_EQ(d.m.amount.value, c.shown);
    EXPECT_FALSE(d.m.amountTyped);
    d.press("1");  // "p" does not count as typing
    EXPECT_EQ(d.m.amount.value, "1");
  }
}

TEST(AmountEntry, PlusAtTheSixtyFourBitLimit) {
  Driver d;
  open(d, {.current = 300, .minRaise = 100, .stack = kMax, .bet = 0}, "r");
  d.m.welcome.Table.BigBlind = kMax;  // the step itself at the limit
  // 400 plus the largest value would overflow, so the sum stops at the limit. The later "-" gives
  // limit - limit = 0, which is raised to the lowest bound of 300 + 100 = 400.
  d.press("+");
  EXPECT_EQ(d.m.amount.value, "9223372036854775807");
  d.press("+");
  EXPECT_EQ(d.m.amount.value, "9223372036854775807");
  d.press("-");
  EXPECT_EQ(d.m.amount.value, "400");
  d.press("enter");
  EXPECT_EQ(d.server->readLine(), raiseLine(400));
}

TEST(AmountEntry, BuyIn) {
  Driver d;
  d.welcomed(1450);
  d.serve(snapshot("waiting", -1, -1), 2, 0);
  // The entry opened here is for the seat under the cursor, and the sit line at the end carries
  // the same number.
  d.m.cursor = 5;
  d.press("enter");
  EXPECT_EQ(d.m.amount.value, "1450");
  EXPECT_EQ(d.m.amountLine(),
            tui::accentStyle.Render("Einkauf") + ": 1450▏   " +
                tui::faintStyle.Render("(400 – 1.450)") + "   " +
                tui::faintStyle.Render("+/- ändern · Enter bestätigt · Esc bricht ab"));
  d.press("+");
  EXPECT_EQ(d.m.amount.value, "1450");  // never above the balance
  d.press("p");
  EXPECT_EQ(d.m.amount.value, "1450");  // no pot key for a buy-in
  d.press("-");
  d.press("-");
  EXPECT_EQ(d.m.amount.value, "1250");  // steps of 100
  d.press("enter");
  EXPECT_EQ(d.server->readLine(), R"({"t":"sit","d":{"seat":5,"buyIn":1250}})");
}

TEST(AmountEntry, BuyInBalanceBelowTheMinimumGivesTheMinimum) {
  Driver d;
  d.m.welcome = Driver::welcome(100);
  d.m.balance = 100;
  d.m.openAmount(tui::kBuyIn, 100);  // the preset is not clamped
  EXPECT_EQ(d.m.amount.value, "100");
  // The minimum of 400 is above the balance of 100, so a value below both and one above both end
  // at 400.
  d.m.setAmount(50);
  EXPECT_EQ(d.m.amount.value, "400");
  d.m.setAmount(9000);
  EXPECT_EQ(d.m.amount.value, "400");
}

TEST(AmountEntry, RaiseLine) {
  Driver d;
  open(d, {.current = 300, .minRaise = 100, .stack = 1000, .bet = 0}, "r");
  d.press("7");
  // The field shows the raw "7" although it is below the lowest bound. The limits are 300 + 100
  // and 1000, and only they are grouped with dots.
  EXPECT_EQ(d.m.amountLine(),
            tui::accentStyle.Render("Erhöhen auf") + ": 7▏   " +
                tui::faintStyle.Render("(400 – 1.000)") + "   " +
                tui::faintStyle.Render("+/- Big Blind · p Pot · Enter bestätigt · Esc bricht ab"));
}

// Bounds of entries whose own seat cannot be read: the seat counts as one
// without chips, so everything becomes the lowest bound.
TEST(AmountEntry, BoundsWithoutTheOwnSeat) {
  struct Case {
    const char* what;
    tui::AmountKind kind;
    std::optional<protocol::StateView> state;
    std::pair<int64_t, int64_t> bounds;
  };
  protocol::StateView past = snapshot("turn", 9, 9);
  past.CurrentBet = 300;
  past.MinRaise = 100;
  protocol::StateView noSeats = past;
  noSeats.Seats.reset();
  // The lowest bet is the big blind of 20 from the welcome, so it is known even without a snapshot
  // and ignores MinRaise. The lowest raise is CurrentBet + MinRaise = 300 + 100, or 0 without a
  // snapshot. The highest is 0 in each case, as there are no chips to count.
  const Case kCases[] = {
      {"bet without a snapshot", tui::kBet, std::nullopt, {20, 0}},
      {"raise without a snapshot", tui::kRaise, std::nullopt, {0, 0}},
      {"bet, You past the list", tui::kBet, past, {20, 0}},
      {"raise, You past the list", tui::kRaise, past, {400, 0}},
      {"raise, no seat list", tui::kRaise, noSeats, {400, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    tui::Model m;
    m.welcome = Driver::welcome(5000);
    m.state = c.state ? std::make_shared<const protocol::StateView>(*c.state) : nullptr;
    m.openAmount(c.kind, 123);
    EXPECT_EQ(m.amountBounds(), c.bounds);
    // No highest bound in the table is above its lowest, so even the largest value ends at the
    // lowest.
    m.setAmount(kMax);
    EXPECT_EQ(m.amountValue(), c.bounds.first);
  }
}

TEST(AmountEntry, SaturatedBounds) {
  tui::Model m;
  m.welcome = Driver::welcome(5000);
  protocol::StateView s = snapshot("turn", 1, 1);
  s.CurrentBet = kMax;
  s.MinRaise = kMax;
  (*s.Seats)[1].Stack = kMax;
  (*s.Seats)[1].Bet = kMax;
  // The model gets its own copy of s, so the changes below take effect only when a new copy is
  // assigned.
  m.state = std::make_shared<const protocol::StateView>(s);
  m.openAmount(tui::kRaise, 0);
  // Both sums, current bet + minimum raise and stack + own bet, stop at the limit instead of
  // wrapping to a negative number.
  EXPECT_EQ(m.amountBounds(), std::make_pair(kMax, kMax));
  s.CurrentBet = kMin;
  s.MinRaise = -1;
  m.state = std::make_shared<const protocol::StateView>(s);
  // The smallest value plus -1 stops at the lower limit. The seat is unchanged, so the highest
  // bound stays.
  EXPECT_EQ(m.amountBounds(), std::make_pair(kMin, kMax));
}

TEST(AmountEntry, ValueOfTheText) {
  struct Case {
    std::string text;
    int64_t value;
  };
  // Text without a digit reads as 0. 9223372036854775808 is one above the largest value and
  // already saturates, and so does a text of 300 digits.
  const Case kCases[] = {
      {"", 0},
      {"0042", 42},
      {"9223372036854775807", kMax},
      {"9223372036854775808", kMax},
      {std::string(300, '7'), kMax},
      {"-5", -5},  // a negative preset from the server
      {"-", 0},
      {"-99999999999999999999", kMin},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    tui::Model m;
    m.amount.value = c.text;
    EXPECT_EQ(m.amountValue(), c.value);
  }
}

TEST(AmountEntry, SaturatingArithmetic) {
  EXPECT_EQ(tui::satAdd(kMax, 1), kMax);
  EXPECT_EQ(tui::satAdd(kMax, kMax), kMax);
  EXPECT_EQ(tui::satAdd(kMin, -1), kMin);
  EXPECT_EQ(tui::satAdd(5, -7), -2);
  EXPECT_EQ(tui::satSub(kMin, 1), kMin);
  EXPECT_EQ(tui::satSub(kMax, -1), kMax);
  // The exact result is one above the largest value. Negating the smallest value first would
  // itself overflow, so subtraction cannot be written as adding the negated operand.
  EXPECT_EQ(tui::satSub(0, kMin), kMax);
  EXPECT_EQ(tui::satSub(5, 7), -2);
}

}  // namespace
