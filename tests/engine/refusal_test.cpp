// Every illegal move is refused with its own code and a German text, and changes nothing.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/table.h"
#include "table_support.h"

namespace engine {
namespace {

struct RefusalCase {
  const char* what;
  std::vector<std::int64_t> stacks;
  std::vector<std::string> setup;  // accepted moves "<seat> <kind> [amount]" first
  int seat;
  const char* kind;
  std::int64_t amount;
  const char* code;
  const char* message;
};

const std::vector<std::string> kToFlop = {"0 call", "1 call", "2 check"};

const RefusalCase kRefusals[] = {
    {"acting out of turn",
     {1000, 1000, 1000},
     {},
     1,
     "call",
     0,
     "not_your_turn",
     "Du bist nicht am Zug"},
    {"a bet while a bet stands",
     {1000, 1000, 1000},
     {},
     0,
     "bet",
     60,
     "bet_facing_bet",
     "Es steht schon ein Einsatz – erhöhe stattdessen"},
    {"a raise while none stands",
     {1000, 1000, 1000},
     kToFlop,
     1,
     "raise",
     40,
     "nothing_to_raise",
     "Es gibt noch keinen Einsatz – setze stattdessen"},
    {"a check facing a bet",
     {1000, 1000, 1000},
     {},
     0,
     "check",
     0,
     "cannot_check",
     "Checken geht nicht – es stehen 20 zum Callen"},
    {"a call with nothing to call",
     {1000, 1000, 1000},
     kToFlop,
     1,
     "call",
     0,
     "nothing_to_call",
     "Nichts zu callen – checke stattdessen"},
    {"a raise below the minimum that is not all-in",
     {1000, 1000, 1000},
     {},
     0,
     "raise",
     39,
     "raise_too_small",
     "Der Mindest-Raise beträgt 40"},
    {"a raise to no more than the bet that is not all-in",
     {1000, 1000, 1000},
     {},
     0,
     "raise",
     20,
     "raise_too_small",
     "Der Mindest-Raise beträgt 40"},
    {"a bet below the big blind that is not all-in",
     {1000, 1000, 1000},
     kToFlop,
     1,
     "bet",
     10,
     "bet_too_small",
     "Der Mindesteinsatz beträgt 20"},
    {"a raise by a player whose betting was not reopened",
     {1000, 130, 1000},
     {"0 raise 100", "1 raise 130", "2 call"},
     0,
     "raise",
     300,
     "raise_not_reopened",
     "Erhöhen geht nicht mehr – nur Callen oder Folden (es kam keine volle Erhöhung nach "
     "deiner Aktion)"},
    {"an amount below zero",
     {1000, 1000, 1000},
     {},
     0,
     "raise",
     -5,
     "bad_amount",
     "Der Betrag darf nicht negativ sein"},
    {"an unknown kind",
     {1000, 1000, 1000},
     {},
     0,
     "allin",
     0,
     "unknown_action",
     "Unbekannte Aktion „allin“"},
};

TEST(Refusal, EveryIllegalMoveHasItsCodeAndChangesNothing) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.what);
    Table table = testing::TableWith(c.stacks);
    StartHand(table, OrderedDeck());
    for (const std::string& step : c.setup) {
      std::istringstream in(step);
      int seat = 0;
      std::string kind;
      std::int64_t amount = 0;
      in >> seat >> kind >> amount;
      ASSERT_TRUE(std::holds_alternative<Events>(Act(table, seat, kind, amount))) << step;
    }
    std::vector<protocol::StateView> before;
    for (int viewer = -1; viewer < static_cast<int>(c.stacks.size()); ++viewer) {
      before.push_back(View(table, viewer));
    }
    std::vector<HandAction> actions(HandActions(table).begin(), HandActions(table).end());

    Outcome outcome = Act(table, c.seat, c.kind, c.amount);
    ASSERT_TRUE(std::holds_alternative<Refusal>(outcome));
    EXPECT_EQ(std::get<Refusal>(outcome), (Refusal{c.code, c.message}));

    for (int viewer = -1; viewer < static_cast<int>(c.stacks.size()); ++viewer) {
      EXPECT_EQ(View(table, viewer), before[static_cast<size_t>(viewer + 1)]);
    }
    EXPECT_EQ(std::vector<HandAction>(HandActions(table).begin(), HandActions(table).end()),
              actions);
  }
}

TEST(Refusal, NoMoveOutsideAHand) {
  Table table = testing::TableWith({1000, 1000});
  Outcome outcome = Act(table, 0, "check", 0);
  ASSERT_TRUE(std::holds_alternative<Refusal>(outcome));
  EXPECT_EQ(std::get<Refusal>(outcome).code, "not_your_turn");
  EXPECT_TRUE(TimeOut(table).empty());
}

TEST(Seating, RefusesMissingOrTakenSeatsAndBuyInsOutsideTheRange) {
  Table table = testing::TableWith({1000, 1000, 0, 0});
  table.config.min_buy_in = 100;
  table.config.max_buy_in = 2000;
  EXPECT_EQ(SitDown(table, 4, "X", 500)->code, "bad_seat");
  EXPECT_EQ(SitDown(table, -1, "X", 500)->code, "bad_seat");
  EXPECT_EQ(SitDown(table, 0, "X", 500)->code, "seat_taken");
  EXPECT_EQ(SitDown(table, 2, "X", 99)->code, "bad_buy_in");
  EXPECT_EQ(SitDown(table, 2, "X", 2001)->code, "bad_buy_in");
  // A seat left during a hand stays taken until the hand ends; its player is not dealt in
  // and a newcomer is dealt in from the next hand.
  EXPECT_FALSE(SitDown(table, 2, "X", 500));
  StartHand(table, OrderedDeck());
  Events events;
  std::int64_t stack = table.seats[2].stack;
  EXPECT_EQ(StandUp(table, 2, &events), stack);
  EXPECT_EQ(SitDown(table, 2, "Y", 500)->code, "seat_taken");
  EXPECT_FALSE(SitDown(table, 3, "Z", 500));
  EXPECT_FALSE(View(table, 3).Seats->at(3).InHand);
  EXPECT_TRUE(ChipsConserved(table));
}

TEST(View, OwnCardsOnlyToTheirOwnerOthersOnlyAfterShowing) {
  Table table = testing::TableWith({1000, 1000, 1000});
  StartHand(table, testing::DeckFor({"Ah Ad", "Kh Kd", "7c 2d"}, "Qs Jc 9h 5s 3d"));
  protocol::StateView mine = View(table, 1);
  EXPECT_EQ(mine.You, 1);
  EXPECT_EQ(*mine.Seats->at(1).Cards, (std::vector<std::string>{"Ah", "Ad"}));
  EXPECT_FALSE(mine.Seats->at(0).Cards);
  EXPECT_FALSE(mine.Seats->at(2).Cards);
  protocol::StateView watcher = View(table, -1);
  for (const protocol::SeatView& seat : *watcher.Seats) EXPECT_FALSE(seat.Cards);
  // Blinds stand in the bets, not in the pot; the big blind is the bet and the minimum raise.
  EXPECT_EQ(mine.Street, "preflop");
  EXPECT_EQ(mine.Pot, 0);
  EXPECT_EQ(mine.Seats->at(1).Bet, 10);
  EXPECT_EQ(mine.Seats->at(2).Bet, 20);
  EXPECT_EQ(mine.CurrentBet, 20);
  EXPECT_EQ(mine.MinRaise, 20);
  EXPECT_EQ(mine.ToAct, 0);

  ASSERT_TRUE(std::holds_alternative<Events>(Act(table, 0, "fold", 0)));
  ASSERT_TRUE(std::holds_alternative<Events>(Act(table, 1, "call", 0)));
  ASSERT_TRUE(std::holds_alternative<Events>(Act(table, 2, "check", 0)));
  protocol::StateView flop = View(table, 0);
  EXPECT_EQ(flop.Street, "flop");
  EXPECT_EQ(flop.Pot, 40);
  EXPECT_TRUE(flop.Seats->at(0).InHand);
  EXPECT_TRUE(flop.Seats->at(0).Folded);
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(std::holds_alternative<Events>(Act(table, ToAct(table), "check", 0)));
  }
  protocol::StateView done = View(table, 0);
  EXPECT_EQ(done.Street, "complete");
  EXPECT_EQ(done.Pot, 0);
  EXPECT_EQ(done.ToAct, -1);
  EXPECT_EQ(*done.Seats->at(1).Cards, (std::vector<std::string>{"Ah", "Ad"}));
  EXPECT_EQ(*done.Seats->at(2).Cards, (std::vector<std::string>{"Kh", "Kd"}));
  EXPECT_EQ(*done.Seats->at(0).Cards, (std::vector<std::string>{"7c", "2d"}));  // own
  EXPECT_FALSE(View(table, 1).Seats->at(0).Cards);  // folded, never shown
  EXPECT_EQ(done.Seats->at(1).Stack, 1020);         // 20 from each of the blinds
}

}  // namespace
}  // namespace engine
