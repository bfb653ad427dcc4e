// Every illegal move is refused with its own code and a German text, and changes nothing.
#include <gtest/gtest.h>

#include <array>

#include "engine/table.h"
#include "engine/view.h"
#include "table_support.h"

namespace engine {
namespace {

// Puts a table into a known position, makes one move or seat change, and checks both the answer
// and what the table looks like afterwards. The refusal rows each run on a fresh table: the setup
// moves must be accepted, then the views of all viewers and the action list are saved, Act is
// called once, and everything is compared again. The remaining tests cover moves outside a hand,
// sitting down and standing up, and which cards a view reveals. Blinds are 10/20 throughout, and
// decks are fixed, so the expected amounts can be worked out by hand.
struct RefusalCase {
  const char* what;
  std::vector<std::int64_t> stacks;
  std::vector<std::string> setup;  // accepted moves "<seat> <kind> [amount]" first
  int seat;
  ActionKind kind;
  // For a raise this is the total the bet is raised to, not the increase: a stack of 130 goes
  // all-in with "raise 130".
  std::int64_t amount;
  // Compared as a whole, so the amount carried with the code, such as the minimum of 40, must
  // match too.
  Refusal refusal;
};

// Closes the preflop round with 20 from each of the three seats. No bet stands on the flop and
// seat 1, left of the button, acts first.
const std::vector<std::string> kToFlop = {"0 call", "1 call", "2 check"};
const std::vector<std::int64_t> kDeep = {1000, 1000, 1000};

// With three seats, seat 0 has the button and opens against blinds of 10 and 20. The smallest
// raise is therefore to 20 + 20 = 40, which is why both 39 and 20 are answered with 40. In the row
// that is not reopened, seat 0 raises by 80 to 100 and seat 1 goes all-in for 130, only 30 more;
// that is less than a full raise, so seat 0 may not raise again.
const RefusalCase kRefusals[] = {
    {"acting out of turn", kDeep, {}, 1, ActionKind::kCall, 0, {RefusalCode::kNotYourTurn}},
    {"a bet while a bet stands", kDeep, {}, 0, ActionKind::kBet, 60, {RefusalCode::kBetFacingBet}},
    {"a raise while none stands",
     kDeep,
     kToFlop,
     1,
     ActionKind::kRaise,
     40,
     {RefusalCode::kNothingToRaise}},
    {"a check facing a bet", kDeep, {}, 0, ActionKind::kCheck, 0, {RefusalCode::kCannotCheck, 20}},
    {"a call with nothing to call",
     kDeep,
     kToFlop,
     1,
     ActionKind::kCall,
     0,
     {RefusalCode::kNothingToCall}},
    {"a raise below the minimum that is not all-in",
     kDeep,
     {},
     0,
     ActionKind::kRaise,
     39,
     {RefusalCode::kRaiseTooSmall, 40}},
    {"a raise to no more than the bet that is not all-in",
     kDeep,
     {},
     0,
     ActionKind::kRaise,
     20,
     {RefusalCode::kRaiseTooSmall, 40}},
    {"a bet below the big blind that is not all-in",
     kDeep,
     kToFlop,
     1,
     ActionKind::kBet,
     10,
     {RefusalCode::kBetTooSmall, 20}},
    {"a raise by a player whose betting was not reopened",
     {1000, 130, 1000},
     {"0 raise 100", "1 raise 130", "2 call"},
     0,
     ActionKind::kRaise,
     300,
     {RefusalCode::kRaiseNotReopened}},
    {"an amount below zero", kDeep, {}, 0, ActionKind::kRaise, -5, {RefusalCode::kBadAmount}},
    {"a blind as a move", kDeep, {}, 0, ActionKind::kBigBlind, 0, {RefusalCode::kUnknownAction}},
};

TEST(Refusal, EveryIllegalMoveHasItsCodeAndChangesNothing) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.what);
    Table table = testing::TableWith(c.stacks);
    StartHand(table, OrderedDeck());
    for (const std::string& step : c.setup) {
      // A refused setup move would leave another position than the row describes, so the test
      // stops here and prints the step.
      ASSERT_TRUE(std::holds_alternative<Events>(testing::Play(table, step))) << step;
    }
    std::vector<TableView> before;
    // Viewer -1 is a watcher without a seat, so the view of viewer v is stored at index v + 1.
    for (int viewer = -1; viewer < static_cast<int>(c.stacks.size()); ++viewer) {
      before.push_back(View(table, viewer));
    }
    // A copy taken before Act, to hold the old list for the comparison at the end.
    std::vector<HandAction> actions(HandActions(table).begin(), HandActions(table).end());

    Outcome outcome = Act(table, c.seat, c.kind, c.amount);
    ASSERT_TRUE(std::holds_alternative<Refusal>(outcome));
    EXPECT_EQ(std::get<Refusal>(outcome), c.refusal);

    for (int viewer = -1; viewer < static_cast<int>(c.stacks.size()); ++viewer) {
      EXPECT_EQ(View(table, viewer), before[static_cast<size_t>(viewer + 1)]);
    }
    EXPECT_EQ(std::vector<HandAction>(HandActions(table).begin(), HandActions(table).end()),
              actions);
  }
}

// TableWith seats players but starts no hand, so it is nobody's turn: a move gets the turn refusal
// and a timeout produces no events.
TEST(Refusal, NoMoveOutsideAHand) {
  Table table = testing::TableWith({1000, 1000});
  Outcome outcome = Act(table, 0, ActionKind::kCheck, 0);
  ASSERT_TRUE(std::holds_alternative<Refusal>(outcome));
  EXPECT_EQ(std::get<Refusal>(outcome).code, RefusalCode::kNotYourTurn);
  EXPECT_TRUE(TimeOut(table).empty());
}

TEST(Seating, RefusesMissingOrTakenSeatsAndBuyInsOutsideTheRange) {
  Table table = testing::TableWith({1000, 1000, 0, 0});
  // Narrowed only after TableWith has seated the players under its own wide range. 99 and 2001
  // then lie one chip outside either end.
  table.config.min_buy_in = 100;
  table.config.max_buy_in = 2000;
  EXPECT_EQ(SitDown(table, 4, "X", 500), Refusal{RefusalCode::kNoSuchSeat});
  EXPECT_EQ(SitDown(table, -1, "X", 500), Refusal{RefusalCode::kNoSuchSeat});
  EXPECT_EQ(SitDown(table, 0, "X", 500), Refusal{RefusalCode::kSeatTaken});
  const Refusal range{RefusalCode::kBuyInOutOfRange, 100, 2000};
  EXPECT_EQ(SitDown(table, 2, "X", 99), range);
  EXPECT_EQ(SitDown(table, 2, "X", 2001), range);
  // A seat left during a hand stays taken until the hand ends; its player is not dealt in
  // and a newcomer is dealt in from the next hand.
  EXPECT_FALSE(SitDown(table, 2, "X", 500));
  StartHand(table, OrderedDeck());
  Events events;
  // Read after the deal and before StandUp, which must return exactly what the seat still holds at
  // that moment.
  std::int64_t stack = table.seats[2].stack;
  EXPECT_EQ(StandUp(table, 2, &events), stack);
  EXPECT_EQ(SitDown(table, 2, "Y", 500), Refusal{RefusalCode::kSeatTaken});
  EXPECT_FALSE(SitDown(table, 3, "Z", 500));
  // Seat 3 was filled while the hand was running, so it is occupied but has no part in this hand.
  EXPECT_FALSE(View(table, 3).seats.at(3).in_hand);
  EXPECT_TRUE(ChipsConserved(table));
}

TEST(View, OwnCardsOnlyToTheirOwnerOthersOnlyAfterShowing) {
  Table table = testing::TableWith({1000, 1000, 1000});
  // Hole cards are given from the seat left of the button: seat 1 gets the aces, seat 2 the kings,
  // and seat 0, on the button, 7c 2d.
  StartHand(table, testing::DeckFor({"Ah Ad", "Kh Kd", "7c 2d"}, "Qs Jc 9h 5s 3d"));
  auto cards = [](const char* text) {
    std::vector<Card> parsed = *ParseCards(text);
    return std::array<Card, 2>{parsed[0], parsed[1]};
  };
  TableView mine = View(table, 1);
  EXPECT_EQ(mine.viewer, 1);
  EXPECT_EQ(mine.seats.at(1).cards, cards("Ah Ad"));
  EXPECT_FALSE(mine.seats.at(0).cards);
  EXPECT_FALSE(mine.seats.at(2).cards);
  TableView watcher = View(table, -1);
  for (const SeatView& seat : watcher.seats) EXPECT_FALSE(seat.cards);
  // Blinds stand in the bets, not in the pot; the big blind is the bet and the minimum raise.
  EXPECT_EQ(mine.street, Street::kPreflop);
  EXPECT_EQ(mine.pot, 0);
  EXPECT_EQ(mine.seats.at(1).bet, 10);
  EXPECT_EQ(mine.seats.at(2).bet, 20);
  EXPECT_EQ(mine.current_bet, 20);
  EXPECT_EQ(mine.min_raise, 20);
  EXPECT_EQ(mine.to_act, 0);

  ASSERT_TRUE(std::holds_alternative<Events>(testing::Play(table, "0 fold")));
  ASSERT_TRUE(std::holds_alternative<Events>(testing::Play(table, "1 call")));
  ASSERT_TRUE(std::holds_alternative<Events>(testing::Play(table, "2 check")));
  TableView flop = View(table, 0);
  EXPECT_EQ(flop.street, Street::kFlop);
  EXPECT_EQ(flop.pot, 40);
  // A folded player still counts as in the hand; the fold is a separate flag.
  EXPECT_TRUE(flop.seats.at(0).in_hand);
  EXPECT_TRUE(flop.seats.at(0).folded);
  // Two players remain, and each checks once on the flop, turn and river: 2 x 3 = 6 moves.
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(std::holds_alternative<Events>(Act(table, ToAct(table), ActionKind::kCheck, 0)));
  }
  TableView done = View(table, 0);
  EXPECT_EQ(done.street, Street::kComplete);
  EXPECT_EQ(done.pot, 0);
  EXPECT_EQ(done.to_act, -1);
  EXPECT_EQ(done.seats.at(1).cards, cards("Ah Ad"));
  EXPECT_EQ(done.seats.at(2).cards, cards("Kh Kd"));
  EXPECT_EQ(done.seats.at(0).cards, cards("7c 2d"));  // own
  EXPECT_FALSE(View(table, 1).seats.at(0).cards);     // folded, never shown
  EXPECT_EQ(done.seats.at(1).stack, 1020);            // 20 from each of the blinds
}

}  // namespace
}  // namespace engine
