// Bots play only legal moves, never fold strong hands first in or the nuts, do not commit a
// stack with two small pairs against a line that beats them, give up rubbish facing big bets,
// and estimate equity close to known figures.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <variant>

#include "engine/bot.h"
#include "engine/equity.h"
#include "engine/preflop.h"
#include "engine/ranges.h"
#include "engine/spot.h"
#include "engine/table.h"
#include "engine/view.h"
#include "table_support.h"

namespace engine {
namespace {

constexpr BotStyle kAllStyles[] = {BotStyle::kTight,  BotStyle::kLoose,  BotStyle::kAggressive,
                                   BotStyle::kEquity, BotStyle::kCaller, BotStyle::kRandom,
                                   BotStyle::kManiac, BotStyle::kBettor, BotStyle::kStation,
                                   BotStyle::kTag};
constexpr BotStyle kPlayers[] = {BotStyle::kTight, BotStyle::kLoose, BotStyle::kAggressive};

// Six bots of every style play hands with short and deep stacks; each move must be accepted
// as it is, and bets and raises are within what the player has.
TEST(Bot, EveryMoveIsAcceptedAsSent) {
  for (bool monte_carlo : {false, true}) {
    SCOPED_TRACE(monte_carlo);
    Table table = testing::TableWith({300, 2000, 45, 5000, 800, 1200});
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
        settings.style = kAllStyles[static_cast<size_t>(seat + hand) % std::size(kAllStyles)];
        settings.monte_carlo = monte_carlo;
        settings.samples = 200;
        TableView view = View(table, seat);
        BotMove move = BotDecide(settings, view, HandActions(table), Legal(table, seat), bots);
        const SeatView& me = view.seats.at(static_cast<size_t>(seat));
        if (move.kind == ActionKind::kBet || move.kind == ActionKind::kRaise) {
          EXPECT_GT(move.amount, view.current_bet);
          EXPECT_LE(move.amount, me.stack + me.bet);
        } else {
          EXPECT_EQ(move.amount, 0);
        }
        Outcome outcome = Act(table, seat, move.kind, move.amount);
        ASSERT_TRUE(std::holds_alternative<Events>(outcome))
            << BotStyleWord(settings.style) << " " << testing::KindName(move.kind) << " "
            << move.amount << ": " << static_cast<int>(std::get<Refusal>(outcome).code);
      }
      ASSERT_TRUE(ChipsConserved(table));
    }
  }
}

// Seat 0's view holding `hole` on `board`, facing `opponents` players who each put `bet` in
// this round on top of `pot`; everyone started with 2,000 at 10/20 blinds.
TableView Facing(Street street, const char* hole, const char* board, std::int64_t pot,
                 std::int64_t bet, int opponents) {
  TableView view;
  view.hand = 1;
  view.street = street;
  view.board = *ParseCards(board);
  view.pot = pot;
  view.current_bet = bet;
  view.min_raise = bet;
  view.to_act = 0;
  view.button = opponents;  // the bot acts first after the flop
  view.viewer = 0;
  view.small_blind = 10;
  view.big_blind = 20;
  for (int seat = 0; seat <= opponents; ++seat) {
    SeatView& s = view.seats.emplace_back();
    s.seat = seat;
    s.occupied = true;
    s.name = "P";
    s.in_hand = true;
    s.bet = seat == 0 ? 0 : bet;
    s.stack = 2000 - s.bet;
    if (seat == 0) {
      std::vector<Card> cards = *ParseCards(hole);
      s.cards = std::array<Card, 2>{cards[0], cards[1]};
    }
  }
  return view;
}

// What seat 0 of such a view may do: it has not acted in the round yet.
LegalMoves LegalFor(const TableView& view) {
  const SeatView& me = view.seats.at(0);
  LegalMoves legal;
  legal.to_act = true;
  legal.to_call = std::min(view.current_bet - me.bet, me.stack);
  legal.check = legal.to_call == 0;
  legal.call = !legal.check;
  legal.bet = view.current_bet == 0;
  legal.raise = !legal.bet && me.stack > legal.to_call;
  legal.max_to = me.stack + me.bet;
  legal.min_to =
      std::min(legal.max_to, view.current_bet + std::max<std::int64_t>(view.min_raise, 20));
  return legal;
}

int CountFolds(BotStyle style, bool monte_carlo, const TableView& view, int tries) {
  BotSettings settings;
  settings.style = style;
  settings.monte_carlo = monte_carlo;
  settings.samples = 300;
  int folds = 0;
  for (int seed = 0; seed < tries; ++seed) {
    Rng rng = SeededRng(static_cast<std::uint64_t>(seed));
    folds += BotDecide(settings, view, {}, LegalFor(view), rng).kind == ActionKind::kFold;
  }
  return folds;
}

TEST(Bot, NeverFoldsTheBestPossibleHand) {
  TableView royal = Facing(Street::kRiver, "Ah Kh", "Qh Jh Th 2c 3d", 500, 500, 2);
  for (BotStyle style :
       {BotStyle::kTight, BotStyle::kLoose, BotStyle::kAggressive, BotStyle::kEquity}) {
    for (bool monte_carlo : {false, true}) {
      SCOPED_TRACE(std::string(BotStyleWord(style)) + (monte_carlo ? " mc" : " quick"));
      EXPECT_EQ(CountFolds(style, monte_carlo, royal, 50), 0);
    }
  }
}

TEST(Bot, GivesUpRubbishFacingBigBets) {
  TableView rubbish = Facing(Street::kPreflop, "7c 2d", "", 0, 1000, 2);
  for (BotStyle style :
       {BotStyle::kTight, BotStyle::kLoose, BotStyle::kAggressive, BotStyle::kEquity}) {
    for (bool monte_carlo : {false, true}) {
      SCOPED_TRACE(std::string(BotStyleWord(style)) + (monte_carlo ? " mc" : " quick"));
      EXPECT_GE(CountFolds(style, monte_carlo, rubbish, 100), 90);
    }
  }
}

// A hand played on a real table: seat i holds holes[i] (button on seat 0, blinds on 1 and 2;
// heads-up the button posts the small blind), seat i starts with stacks[i] (2,000 when none
// are given), the board comes from `board`, and the scripted moves ("call", "raise 60", ...)
// are made in turn.
Table Scripted(const std::vector<std::string>& holes, std::string_view board,
               const std::vector<std::string>& moves, std::vector<std::int64_t> stacks = {}) {
  if (stacks.empty()) stacks.assign(holes.size(), 2000);
  Table table = testing::TableWith(stacks);
  std::vector<std::string> dealing;  // from the seat after the button
  for (size_t k = 1; k <= holes.size(); ++k) dealing.push_back(holes[k % holes.size()]);
  StartHand(table, testing::DeckFor(dealing, board));
  for (const std::string& move : moves) {
    size_t space = move.find(' ');
    std::int64_t amount = space == std::string::npos ? 0 : std::stoll(move.substr(space + 1));
    Outcome outcome = Act(table, ToAct(table), testing::KindNamed(move.substr(0, space)), amount);
    EXPECT_TRUE(std::holds_alternative<Events>(outcome)) << move;
  }
  return table;
}

// The moves of the seat to act over `tries` seeds, knowing `counts` of the players.
std::vector<BotMove> Moves(const Table& table, BotStyle style, int tries,
                           std::span<const PlayerCounts> counts = {}) {
  BotSettings settings;
  settings.style = style;
  settings.samples = 400;
  std::vector<BotMove> moves;
  for (int seed = 0; seed < tries; ++seed) {
    Rng rng = SeededRng(static_cast<std::uint64_t>(seed) * 7919 + 1);
    int seat = ToAct(table);
    moves.push_back(BotDecide(settings, View(table, seat), HandActions(table), Legal(table, seat),
                              rng, counts));
  }
  return moves;
}

// What a hundred hands show of a player who raises most hands, bets every flop, turn and river
// and never folds: several times a typical player's raises and bets.
PlayerCounts AlwaysBets() {
  PlayerCounts c;
  c.hands = 100;
  c.raise_pre = {90, 30};
  c.call_pre = {10, 5};
  c.cbet = {60, 36};
  c.checked_to = {Tally{20, 8}, Tally{40, 16}, Tally{30, 12}};
  c.lead = {50, 10};
  c.fold = {0, 10};
  c.raise = {5, 2};
  return c;
}

// Cards nobody in these spots holds, handed out to the seats that fold.
const std::vector<std::string> kFolders = {"2c 7d", "3c 8d", "4c 9d", "2d 7s", "3d 8s",
                                           "4d 9s", "2s 7c", "3s 8c", "4s 9c", "5d 6c"};

struct FirstInCase {
  const char* hand;
  int seats;
  int seat;  // the button is seat 0, the blinds 1 and 2, the first to act before the flop 3
};

// Strong hands with nobody in before them, every position that can be first in.
constexpr FirstInCase kFirstIn[] = {
    {"Td Tc", 6, 3}, {"Td Tc", 6, 4}, {"Td Tc", 6, 5},  {"Td Tc", 6, 0},  {"Td Tc", 6, 1},
    {"Jd Jc", 6, 3}, {"Qd Qc", 6, 3}, {"Kd Kc", 6, 3},  {"Ad Ac", 6, 3},  {"Ad Qd", 6, 3},
    {"Ad Qd", 6, 5}, {"Ad Qd", 6, 1}, {"Ad Kd", 6, 3},  {"Ad Kc", 6, 3},  {"Ad Kc", 6, 4},
    {"Ad Kc", 6, 0}, {"Ad Kc", 6, 1}, {"Td Tc", 10, 3}, {"Ad Kc", 10, 3}, {"Ad Qd", 10, 4},
    {"Td Tc", 2, 0}, {"Ad Kc", 2, 0}, {"Td Tc", 3, 0},  {"Ad Qd", 3, 1},
};

TEST(Bot, NeverFoldsStrongHandsFirstIn) {
  for (const FirstInCase& c : kFirstIn) {
    SCOPED_TRACE(std::string(c.hand) + " seat " + std::to_string(c.seat) + " of " +
                 std::to_string(c.seats));
    std::vector<std::string> holes(static_cast<size_t>(c.seats));
    for (size_t i = 0; i < holes.size(); ++i) holes[i] = kFolders[i];
    holes[static_cast<size_t>(c.seat)] = c.hand;
    std::vector<std::string> folds;
    int first = c.seats == 2 ? 0 : 3 % c.seats;
    for (int seat = first; seat != c.seat; seat = (seat + 1) % c.seats) folds.push_back("fold");
    Table table = Scripted(holes, "", folds);
    ASSERT_EQ(ToAct(table), c.seat);
    for (BotStyle style : kPlayers) {
      SCOPED_TRACE(BotStyleWord(style));
      for (const BotMove& move : Moves(table, style, 100)) {
        EXPECT_NE(move.kind, ActionKind::kFold);
      }
    }
  }
}

TEST(Bot, NeverFoldsTheNutFlushToABetAndARaise) {
  // Three players see a river of Kh 7h 2c 9s 3h; the blinds bet and raise all in, and the
  // button holds the ace-high flush.
  Table table = Scripted({"Ah Th", "Qc Qd", "9c 8c"}, "Kh 7h 2c 9s 3h",
                         {"raise 60", "call", "call", "check", "check", "bet 90", "call", "call",
                          "check", "check", "check", "bet 300", "raise 2000"});
  ASSERT_EQ(ToAct(table), 0);
  for (BotStyle style : kPlayers) {
    SCOPED_TRACE(BotStyleWord(style));
    for (const BotMove& move : Moves(table, style, 30)) EXPECT_EQ(move.kind, ActionKind::kCall);
  }
}

TEST(Bot, NoStackWithTwoSmallPairsAgainstBetRaiseCall) {
  // Four players limp and check to the river on Kh 8h 4c 2h Jd; one bets, one raises, one
  // calls. The button's kings and fours are behind most of what takes that line: it may call
  // or fold, but not re-raise its 97 big blinds.
  Table table = Scripted({"Ks 4d", "Qh Qd", "Ah 5h", "Jc Js"}, "Kh 8h 4c 2h Jd",
                         {"call", "call", "call", "check", "check", "check", "check", "check",
                          "check", "check", "check", "check", "bet 60", "raise 200", "call"});
  ASSERT_EQ(ToAct(table), 0);
  for (BotStyle style : kPlayers) {
    SCOPED_TRACE(BotStyleWord(style));
    for (const BotMove& move : Moves(table, style, 30)) {
      EXPECT_NE(move.kind, ActionKind::kRaise) << move.amount;
    }
  }
}

TEST(Bot, TestOpponentsCallOrCheckAndPlayAtRandom) {
  Rng rng = SeededRng(1);
  BotSettings caller{BotStyle::kCaller};
  TableView facing = Facing(Street::kFlop, "7c 2d", "Ah Kd 9s", 100, 50, 1);
  TableView free = Facing(Street::kFlop, "7c 2d", "Ah Kd 9s", 100, 0, 1);
  EXPECT_EQ(BotDecide(caller, facing, {}, LegalFor(facing), rng), (BotMove{ActionKind::kCall, 0}));
  EXPECT_EQ(BotDecide(caller, free, {}, LegalFor(free), rng), (BotMove{ActionKind::kCheck, 0}));
  std::set<ActionKind> kinds;
  BotSettings random{BotStyle::kRandom};
  for (int i = 0; i < 200; ++i)
    kinds.insert(BotDecide(random, facing, {}, LegalFor(facing), rng).kind);
  EXPECT_EQ(kinds,
            (std::set<ActionKind>{ActionKind::kFold, ActionKind::kCall, ActionKind::kRaise}));
}

struct NoFoldCase {
  const char* what;
  std::vector<std::string> holes;  // heads-up: seat 0 is the button; the bot is the seat to act
  const char* board;
  std::vector<std::string> moves;
  bool always_bets;                  // the other player is known to bet every street
  std::vector<std::int64_t> stacks;  // 2,000 each when empty
};

// Spots where folding gives away what calling or checking keeps, whatever the style.
const NoFoldCase kNoFolds[] = {
    {"the big blind is all in for less than the small blind: calling risks nothing",
     {"7c 2d", "9s 4h"},
     "",
     {},
     false,
     {2000, 5}},
    {"checking is free on the flop", {"5s 6s", "7c 2d"}, "Kc 8s 4d", {"call", "check"}, false, {}},
    {"top pair facing a pot-sized river bet from a player who bets every street",
     {"5s 6s", "Kh Qd"},
     "Kc 8s 4d 2h 7c",
     {"raise 60", "call", "check", "bet 120", "call", "check", "bet 360", "call", "check",
      "bet 1080"},
     true,
     {}},
    {"top pair facing a pot-sized turn bet from a player who bets every street",
     {"5s 6s", "Ah Td"},
     "As 9c 4h 3d",
     {"raise 60", "call", "check", "bet 120", "call", "check", "bet 360"},
     true,
     {}},
};

TEST(Bot, NoFoldWhereFoldingGivesAwayThePot) {
  for (const NoFoldCase& c : kNoFolds) {
    SCOPED_TRACE(c.what);
    Table table = Scripted(c.holes, c.board, c.moves, c.stacks);
    std::vector<PlayerCounts> counts(2);
    if (c.always_bets) counts[0] = AlwaysBets();
    for (BotStyle style : kPlayers) {
      SCOPED_TRACE(BotStyleWord(style));
      for (const BotMove& move : Moves(table, style, 40, counts)) {
        EXPECT_NE(move.kind, ActionKind::kFold);
      }
    }
  }
}

struct SizeCase {
  const char* what;
  const char* value;  // a hand that bets for value here
  const char* bluff;  // one that bets only as a bluff
  const char* board;
  std::vector<std::string> moves;  // heads-up; then the button (seat 0) is to bet or check
};

const SizeCase kSizes[] = {
    {"a dry flop, raised before it", "Kd Ks", "Qh 2c", "Kc 8s 4d", {"raise 60", "call", "check"}},
    {"a river checked to",
     "Ah Kh",
     "6h 3d",
     "Kc 8s 4d 2s 7c",
     {"call", "check", "check", "check", "check", "check", "check"}},
};

// In one spot a style bets the same amount whether its hand is strong or nothing.
TEST(Bot, SizesTellNothing) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.what);
    for (BotStyle style : kPlayers) {
      SCOPED_TRACE(BotStyleWord(style));
      std::set<std::int64_t> value, bluff;
      for (bool strong : {true, false}) {
        Table table = Scripted({strong ? c.value : c.bluff, "9d 3s"}, c.board, c.moves);
        ASSERT_EQ(ToAct(table), 0);
        for (const BotMove& move : Moves(table, style, 300)) {
          if (move.kind == ActionKind::kBet) (strong ? value : bluff).insert(move.amount);
        }
      }
      ASSERT_FALSE(value.empty());
      ASSERT_FALSE(bluff.empty());
      EXPECT_EQ(value, bluff);
      EXPECT_EQ(value.size(), 1u);
    }
  }
}

struct LineCase {
  const char* what;
  BotStyle style;
  Street street;
  const char* hole;
  const char* board;
  std::int64_t pot, bet;  // as Facing takes them, heads-up
  ActionKind kind;
  std::int64_t amount;
};

// The measuring opponents play their fixed lines (heads-up, first to act, nothing before).
const LineCase kLines[] = {
    {"the maniac bets the pot", BotStyle::kManiac, Street::kFlop, "7c 2d", "Ah Kd 9s", 100, 0,
     ActionKind::kBet, 100},
    {"the maniac raises the pot: 50 to call, then 200", BotStyle::kManiac, Street::kFlop, "7c 2d",
     "Ah Kd 9s", 100, 50, ActionKind::kRaise, 250},
    {"the bettor folds without top pair", BotStyle::kBettor, Street::kTurn, "Kc Qd", "Ah Kd 9s 2c",
     100, 50, ActionKind::kFold, 0},
    {"the bettor calls with top pair", BotStyle::kBettor, Street::kTurn, "As 3c", "Ah Kd 9s 2c",
     100, 50, ActionKind::kCall, 0},
    {"the bettor bets only when checked to", BotStyle::kBettor, Street::kTurn, "As 3c",
     "Ah Kd 9s 2c", 100, 0, ActionKind::kCheck, 0},
    {"the station calls with bottom pair", BotStyle::kStation, Street::kRiver, "2s 3c",
     "Ah Kd 9s 2c 7h", 100, 100, ActionKind::kCall, 0},
    {"the station folds nothing at all", BotStyle::kStation, Street::kRiver, "Js Tc",
     "Ah Kd 9s 2c 7h", 100, 100, ActionKind::kFold, 0},
    {"the station never bets", BotStyle::kStation, Street::kRiver, "As Ac", "Ah Kd 9s 2c 7h", 100,
     0, ActionKind::kCheck, 0},
    {"the tag bets top pair two thirds of the pot", BotStyle::kTag, Street::kFlop, "As Qc",
     "Ah Kd 9s", 150, 0, ActionKind::kBet, 100},
    {"the tag checks without it", BotStyle::kTag, Street::kFlop, "Qs Qc", "Ah Kd 9s", 150, 0,
     ActionKind::kCheck, 0},
    {"the tag raises two pair", BotStyle::kTag, Street::kFlop, "As Kc", "Ah Kd 9s", 100, 50,
     ActionKind::kRaise, 200},
    {"the tag folds rubbish first in", BotStyle::kTag, Street::kPreflop, "7c 2d", "", 0, 20,
     ActionKind::kFold, 0},
    {"the tag raises aces", BotStyle::kTag, Street::kPreflop, "Ac Ad", "", 0, 20,
     ActionKind::kRaise, 60},
};

TEST(Bot, MeasuringOpponentsPlayTheirLines) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.what);
    TableView view = Facing(c.street, c.hole, c.board, c.pot, c.bet, 1);
    Rng rng = SeededRng(1);
    EXPECT_EQ(BotDecide(BotSettings{c.style}, view, {}, LegalFor(view), rng),
              (BotMove{c.kind, c.amount}));
  }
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
    // Ranges that hold every hand equally are random hands.
    std::vector<Weights> random(static_cast<size_t>(c.opponents));
    for (Weights& w : random) w.fill(1);
    EXPECT_NEAR(RangeEquity(hole, board, random, 20000, rng), c.equity, c.tolerance);
    // The starting-hand table agrees before the flop.
    if (board.empty()) {
      EXPECT_NEAR(PreflopEquity(HandClass(hole[0], hole[1]), c.opponents), c.equity, c.tolerance);
    }
  }
}

// A range is drawn from by its weights: a range of one hand gives that hand's equity, and a
// range that holds a hand twice as often as another counts it twice.
TEST(Equity, RangesAreDrawnByWeight) {
  Rng rng = SeededRng(6);
  std::vector<Card> aces = *ParseCards("Ah Ad");
  auto only = [](std::initializer_list<std::pair<const char*, float>> hands) {
    Weights w{};
    for (auto [text, weight] : hands) {
      std::vector<Card> cards = *ParseCards(text);
      std::span<const Combo> combos = AllCombos();
      for (size_t i = 0; i < combos.size(); ++i) {
        if ((combos[i][0] == cards[0] && combos[i][1] == cards[1]) ||
            (combos[i][0] == cards[1] && combos[i][1] == cards[0])) {
          w[i] = weight;
        }
      }
    }
    return std::vector<Weights>{w};
  };
  // Aces against kings win about 82 %, against seven-deuce about 88 %.
  EXPECT_NEAR(RangeEquity(aces, {}, only({{"Ks Kc", 1}}), 20000, rng), 0.82, 0.015);
  double mixed = RangeEquity(aces, {}, only({{"Ks Kc", 2}, {"7c 2s", 1}}), 30000, rng);
  EXPECT_NEAR(mixed, (2 * 0.82 + 0.88) / 3, 0.015);
  // A range holding only a card already seen falls back to any hand.
  EXPECT_NEAR(RangeEquity(aces, {}, only({{"Ah Kc", 1}}), 20000, rng), 0.852, 0.015);
}

// An early open keeps strong hands and drops weak ones, but never to nothing.
TEST(Ranges, AnOpenRaiseNarrowsTheRange) {
  Table table = Scripted({"Qd Qc", "2c 7d", "3c 8d", "As Ks", "4c 9d", "2d 7s"}, "",
                         {"raise 60", "fold", "fold"});
  std::optional<Spot> spot =
      ReadSpot(View(table, ToAct(table)), HandActions(table), Legal(table, ToAct(table)));
  ASSERT_TRUE(spot);
  std::vector<Weights> ranges = OpponentRanges(*spot);
  ASSERT_EQ(spot->opponents.size(), 3u);  // the blinds and the opener
  ASSERT_EQ(spot->opponents[2], 3);       // the opener
  auto weight = [&](const char* text) {
    std::vector<Card> cards = *ParseCards(text);
    std::span<const Combo> combos = AllCombos();
    for (size_t i = 0; i < combos.size(); ++i) {
      if (combos[i][0] == std::min(cards[0], cards[1]) &&
          combos[i][1] == std::max(cards[0], cards[1])) {
        return ranges[2][i];
      }
    }
    return -1.0f;
  };
  EXPECT_GT(weight("Ah Kh"), 0.9f);
  EXPECT_GT(weight("Jh Js"), 0.9f);
  EXPECT_LT(weight("7h 2s"), 0.05f);
  EXPECT_GT(weight("7h 2s"), 0.0f);
  EXPECT_LT(weight("Kh 9s"), 0.3f);
  Rng rng = SeededRng(8);
  double against_opener = RangeEquity(spot->hole, {}, {&ranges[2], 1}, 20000, rng);
  EXPECT_LT(against_opener, PreflopEquity(HandClass(spot->hole[0], spot->hole[1]), 1) - 0.08);
}

// After a c-bet, the range of a player known to bet nearly always holds much more than that of
// a typical player: a bluff-catcher has more equity against it.
TEST(Ranges, ABettorWhoAlwaysBetsBetsAWiderRange) {
  Table table = Scripted({"5s 6s", "Ks 9c"}, "Kc 8d 4h", {"raise 60", "call", "check", "bet 60"});
  ASSERT_EQ(ToAct(table), 1);
  std::vector<PlayerCounts> counts{AlwaysBets(), PlayerCounts{}};
  auto equity = [&](std::span<const PlayerCounts> known) {
    std::optional<Spot> spot = ReadSpot(View(table, 1), HandActions(table), Legal(table, 1), known);
    std::vector<Weights> ranges = OpponentRanges(*spot);
    Rng rng = SeededRng(3);
    return RangeEquity(spot->hole, spot->board, ranges, 20000, rng);
  };
  EXPECT_GT(equity(counts), equity({}) + 0.05);
}

}  // namespace
}  // namespace engine
