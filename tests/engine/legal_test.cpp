// What Legal says a seat may do is what Act accepts: every kind at the edges of every range
// is tried on a copy of the table in spots where the rules are easy to get wrong.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/table.h"
#include "table_support.h"

namespace engine {
namespace {

struct LegalCase {
  const char* what;
  std::vector<std::int64_t> stacks;
  std::vector<std::string> setup;  // accepted moves "<seat> <kind> [amount]"
  int seat;
  LegalMoves expected;
};

LegalMoves Moves(bool check, bool call, bool bet, bool raise, std::int64_t to_call,
                 std::int64_t min_to, std::int64_t max_to) {
  return LegalMoves{true, check, call, bet, raise, to_call, min_to, max_to};
}

// Heads-up the button posts the small blind and acts first before the flop, last after it.
// With three or more seats the button is seat 0, the blinds seats 1 and 2, and seat 3 (or 0)
// acts first.
const LegalCase kCases[] = {
    {"heads-up: the small blind on the button acts first",
     {1000, 1000},
     {},
     0,
     Moves(false, true, false, true, 10, 40, 1000)},
    {"heads-up: the big blind's option after a call",
     {1000, 1000},
     {"0 call"},
     1,
     Moves(true, false, false, true, 0, 40, 1000)},
    {"heads-up: the big blind acts first after the flop",
     {1000, 1000},
     {"0 call", "1 check"},
     1,
     Moves(true, false, true, false, 0, 20, 980)},
    {"a check-raise is open",
     {1000, 1000},
     {"0 call", "1 check", "1 check", "0 bet 50"},
     1,
     Moves(false, true, false, true, 50, 100, 980)},
    {"not the seat's turn", {1000, 1000}, {}, 1, LegalMoves{}},
    {"a raise below the minimum is all-in when the stack is short of it",
     {30, 1000, 1000},
     {},
     0,
     Moves(false, true, false, true, 20, 30, 30)},
    {"a stack short of the call: the call is all-in and nothing more",
     {15, 1000, 1000},
     {},
     0,
     Moves(false, true, false, false, 15, 0, 0)},
    {"a bet below the big blind is all-in when the stack is short of it",
     {30, 1000, 1000},
     {"0 call", "1 call", "2 check", "1 check", "2 check"},
     0,
     Moves(true, false, true, false, 0, 10, 10)},
    {"a short all-in does not reopen raising for who already acted",
     {1000, 130, 1000},
     {"0 raise 100", "1 raise 130", "2 call"},
     0,
     Moves(false, true, false, false, 30, 0, 0)},
    {"a short all-in leaves raising open for who has not acted",
     {1000, 130, 1000},
     {"0 raise 100", "1 raise 130"},
     2,
     Moves(false, true, false, true, 110, 210, 1000)},
    {"two short all-ins that add up to a full raise reopen it",
     {1000, 150, 210, 1000},
     {"3 raise 100", "0 fold", "1 raise 150", "2 raise 210"},
     3,
     Moves(false, true, false, true, 110, 290, 1000)},
    {"after a full raise the minimum grows by its size",
     {1000, 1000, 1000},
     {"0 raise 100", "1 raise 300"},
     2,
     Moves(false, true, false, true, 280, 500, 1000)},
};

void Play(Table& table, const std::vector<std::string>& steps) {
  for (const std::string& step : steps) {
    ASSERT_TRUE(std::holds_alternative<Events>(testing::Play(table, step))) << step;
  }
}

// Whether the record allows a move.
bool Allows(const LegalMoves& legal, ActionKind kind, std::int64_t amount) {
  if (!legal.to_act || amount < 0) return false;
  switch (kind) {
    case ActionKind::kFold:
      return true;
    case ActionKind::kCheck:
      return legal.check;
    case ActionKind::kCall:
      return legal.call;
    case ActionKind::kBet:
    case ActionKind::kRaise: {
      bool open = kind == ActionKind::kBet ? legal.bet : legal.raise;
      return open && std::min(amount, legal.max_to) >= legal.min_to;
    }
    default:
      return false;  // blinds are no moves
  }
}

// A raise all-in for no more than the bet, which Act takes as a call.
bool AllInForLess(const Table& table, int seat, ActionKind kind, std::int64_t amount) {
  const SeatState& s = table.seats[static_cast<size_t>(seat)];
  std::int64_t all = s.bet + s.stack;
  return kind == ActionKind::kRaise && table.current_bet > 0 && all <= table.current_bet &&
         amount >= all;
}

TEST(Legal, AgreesWithWhatActAccepts) {
  for (const LegalCase& c : kCases) {
    SCOPED_TRACE(c.what);
    Table table = testing::TableWith(c.stacks);
    StartHand(table, OrderedDeck());
    Play(table, c.setup);
    LegalMoves legal = Legal(table, c.seat);
    EXPECT_EQ(legal, c.expected);

    std::vector<std::int64_t> amounts = {-1, 0, 1, table.current_bet, table.current_bet + 1};
    for (std::int64_t edge : {legal.min_to, legal.max_to}) {
      for (std::int64_t d : {-1, 0, 1, 1000}) amounts.push_back(edge + d);
    }
    for (int k = 0; k <= static_cast<int>(ActionKind::kBigBlind); ++k) {
      auto kind = static_cast<ActionKind>(k);
      for (std::int64_t amount : amounts) {
        SCOPED_TRACE(std::string(testing::KindName(kind)) + " " + std::to_string(amount));
        Table copy = table;
        bool allowed = Allows(legal, kind, amount);
        bool as_call = legal.call && AllInForLess(table, c.seat, kind, amount);
        Outcome outcome = Act(copy, c.seat, kind, amount);
        EXPECT_EQ(std::holds_alternative<Events>(outcome), allowed || as_call);
      }
    }
  }
}

TEST(Legal, NothingOutsideAHandOrForSeatsThatCannotAct) {
  Table table = testing::TableWith({1000, 500});
  EXPECT_EQ(Legal(table, 0), LegalMoves{});
  StartHand(table, OrderedDeck());
  ASSERT_EQ(ToAct(table), 0);
  for (int seat : {-1, 1, 2, 99}) EXPECT_EQ(Legal(table, seat), LegalMoves{}) << seat;
  Play(table, {"0 raise 1000"});
  // Seat 0 is all-in: only seat 1 has a move.
  EXPECT_EQ(Legal(table, 1), Moves(false, true, false, false, 480, 0, 0));
  EXPECT_EQ(Legal(table, 0), LegalMoves{});
}

}  // namespace
}  // namespace engine
