// Bots play only legal moves, never fold the best possible hand, give up rubbish facing big
// bets, and estimate equity close to known figures.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <variant>

#include "engine/bot.h"
#include "engine/equity.h"
#include "engine/table.h"
#include "table_support.h"

namespace engine {
namespace {

constexpr BotStyle kAllStyles[] = {BotStyle::kTight, BotStyle::kLoose, BotStyle::kAggressive,
                                   BotStyle::kCaller, BotStyle::kRandom};

// Six bots of every style play hands with short and deep stacks; each move must be accepted
// as it is, and bets and raises are within what the player has.
TEST(Bot, EveryMoveIsAcceptedAsSent) {
  for (bool monte_carlo : {false, true}) {
    SCOPED_TRACE(monte_carlo);
    Table table = testing::TableWith({300, 2000, 45, 5000, 800, 1200});
    protocol::TableInfo info = ToTableInfo(table.config);
    Rng dealer = SeededRng(11), bots = SeededRng(12);
    int hands = monte_carlo ? 40 : 400;
    for (int hand = 0; hand < hands; ++hand) {
      for (int seat = 0; seat < 6; ++seat) {
        if (table.seats[static_cast<size_t>(seat)].stack < 40) {
          ASSERT_FALSE(AddChips(table, seat, 1000 + 300 * seat));
        }
      }
      ClearFinishedHand(table);
      StartHand(table, ShuffledDeck(dealer));
      while (HandLive(table)) {
        int seat = ToAct(table);
        BotSettings settings;
        settings.style = kAllStyles[static_cast<size_t>(seat) % 5];
        settings.monte_carlo = monte_carlo;
        settings.samples = 200;
        protocol::StateView view = View(table, seat);
        protocol::Action action = BotDecide(settings, info, view, HandActions(table), bots);
        const protocol::SeatView& me = view.Seats->at(static_cast<size_t>(seat));
        if (action.Kind == "bet" || action.Kind == "raise") {
          EXPECT_GT(action.Amount, view.CurrentBet);
          EXPECT_LE(action.Amount, me.Stack + me.Bet);
        } else {
          EXPECT_EQ(action.Amount, 0);
        }
        Outcome outcome = Act(table, seat, action.Kind, action.Amount);
        ASSERT_TRUE(std::holds_alternative<Events>(outcome))
            << BotStyleWord(settings.style) << " " << action.Kind << " " << action.Amount << ": "
            << std::get<Refusal>(outcome).message;
      }
      ASSERT_TRUE(ChipsConserved(table));
    }
  }
}

// Seat 0's snapshot holding `hole` on `board`, facing `opponents` players who each put
// `bet` in this round on top of `pot`; everyone started with 2,000.
protocol::StateView Facing(const char* street, const char* hole, const char* board,
                           std::int64_t pot, std::int64_t bet, int opponents) {
  protocol::StateView view;
  view.HandID = 1;
  view.Street = street;
  view.Board = CardTexts(*ParseCards(board));
  view.Pot = pot;
  view.CurrentBet = bet;
  view.MinRaise = bet;
  view.ToAct = 0;
  view.Button = opponents;  // the bot acts first after the flop
  view.You = 0;
  view.Seats.emplace();
  for (int seat = 0; seat <= opponents; ++seat) {
    protocol::SeatView s;
    s.Seat = seat;
    s.Occupied = true;
    s.Name = "P";
    s.InHand = true;
    s.Bet = seat == 0 ? 0 : bet;
    s.Stack = 2000 - s.Bet;
    if (seat == 0) s.Cards = CardTexts(*ParseCards(hole));
    view.Seats->push_back(s);
  }
  return view;
}

int CountFolds(BotStyle style, bool monte_carlo, const protocol::StateView& view, int tries) {
  protocol::TableInfo info;
  info.BigBlind = 20;
  info.SmallBlind = 10;
  BotSettings settings;
  settings.style = style;
  settings.monte_carlo = monte_carlo;
  settings.samples = 300;
  int folds = 0;
  for (int seed = 0; seed < tries; ++seed) {
    Rng rng = SeededRng(static_cast<std::uint64_t>(seed));
    folds += BotDecide(settings, info, view, {}, rng).Kind == "fold";
  }
  return folds;
}

TEST(Bot, NeverFoldsTheBestPossibleHand) {
  protocol::StateView royal = Facing("river", "Ah Kh", "Qh Jh Th 2c 3d", 500, 500, 2);
  for (BotStyle style : {BotStyle::kTight, BotStyle::kLoose, BotStyle::kAggressive}) {
    for (bool monte_carlo : {false, true}) {
      SCOPED_TRACE(std::string(BotStyleWord(style)) + (monte_carlo ? " mc" : " quick"));
      EXPECT_EQ(CountFolds(style, monte_carlo, royal, 50), 0);
    }
  }
}

TEST(Bot, GivesUpRubbishFacingBigBets) {
  protocol::StateView rubbish = Facing("preflop", "7c 2d", "", 0, 1000, 2);
  for (BotStyle style : {BotStyle::kTight, BotStyle::kLoose, BotStyle::kAggressive}) {
    for (bool monte_carlo : {false, true}) {
      SCOPED_TRACE(std::string(BotStyleWord(style)) + (monte_carlo ? " mc" : " quick"));
      EXPECT_GE(CountFolds(style, monte_carlo, rubbish, 100), 90);
    }
  }
}

TEST(Bot, TestOpponentsCallOrCheckAndPlayAtRandom) {
  protocol::TableInfo info;
  info.BigBlind = 20;
  Rng rng = SeededRng(1);
  BotSettings caller{BotStyle::kCaller};
  protocol::StateView facing = Facing("flop", "7c 2d", "Ah Kd 9s", 100, 50, 1);
  protocol::StateView free = Facing("flop", "7c 2d", "Ah Kd 9s", 100, 0, 1);
  EXPECT_EQ(BotDecide(caller, info, facing, {}, rng).Kind, "call");
  EXPECT_EQ(BotDecide(caller, info, free, {}, rng).Kind, "check");
  std::set<std::string> kinds;
  BotSettings random{BotStyle::kRandom};
  for (int i = 0; i < 200; ++i) kinds.insert(BotDecide(random, info, facing, {}, rng).Kind);
  EXPECT_EQ(kinds, (std::set<std::string>{"fold", "call", "raise"}));
}

TEST(Bot, StyleWordsAndNames) {
  for (BotStyle style : kAllStyles) EXPECT_EQ(ParseBotStyle(BotStyleWord(style)), style);
  EXPECT_FALSE(ParseBotStyle("Tight"));
  EXPECT_GE(BotNames().size(), 10u);
}

struct EquityCase {
  const char* what;
  const char* hole;
  const char* board;
  int opponents;
  double equity;
  double tolerance;
};

constexpr EquityCase kEquities[] = {
    {"aces against one random hand", "Ah Ad", "", 1, 0.852, 0.015},
    {"seven-deuce against one random hand", "7c 2d", "", 1, 0.346, 0.015},
    {"aces against four random hands", "Ah Ad", "", 4, 0.557, 0.02},
    {"the nuts on the river", "Ah Kh", "Qh Jh Th 2c 3d", 3, 1.0, 0.0},
    {"a royal flush on the board splits", "2c 3d", "Ah Kh Qh Jh Th", 1, 0.5, 0.0},
};

TEST(Equity, MonteCarloMatchesKnownFigures) {
  Rng rng = SeededRng(5);
  for (const EquityCase& c : kEquities) {
    SCOPED_TRACE(c.what);
    std::vector<Card> hole = *ParseCards(c.hole), board = *ParseCards(c.board);
    EXPECT_NEAR(MonteCarloEquity(hole, board, c.opponents, 20000, rng), c.equity, c.tolerance);
  }
}

}  // namespace
}  // namespace engine
