/*
 * Checks hand values on two tables of chosen hands and on 100,000 random deals, with the plain
 * evaluator as the yardstick. The table tests pass card text to Value, which parses it, values it
 * by several routes that must agree, and returns the result. One table then compares two results
 * by size, while the other reduces a result to its category. The random test skips the text and
 * draws its hands from shuffled decks.
 */
#include <gtest/gtest.h>

#include "engine/card.h"
#include "engine/eval.h"
#include "engine/eval_plain.h"
#include "engine/rng.h"

namespace engine {
namespace {

HandValue Value(std::string_view cards) {
  std::optional<std::vector<Card>> parsed = ParseCards(cards);
  EXPECT_TRUE(parsed) << cards;
  // The check above only records the failure, so this return keeps the empty optional from being
  // dereferenced below.
  if (!parsed) return 0;
  HandValue value = Evaluate(*parsed);
  EXPECT_EQ(EvaluatePlain(*parsed), value) << cards;
  // Evaluate7 takes exactly seven cards, so five-card rows are checked by Evaluate and the plain
  // evaluator alone.
  if (parsed->size() == 7) {
    EXPECT_EQ(Evaluate7(parsed->data()), value) << cards;
    PartialHand hand;
    for (Card card : *parsed) hand = AddCard(hand, card);
    EXPECT_EQ(Evaluate7(hand), value) << cards;
  }
  return value;
}

struct Comparison {
  const char* what;
  const char* better;  // seven (or five) cards
  const char* worse;   // empty: the two tie
  // Two hands joined by '|'. When set, better and worse are not read and may be null.
  const char* tie = nullptr;
};

constexpr Comparison kComparisons[] = {
    {"wheel below six-high straight", "6c 5d 4h 3s 2c Kd 9h", "Ac 2d 3h 4s 5c Kd 9h"},
    {"wheel above three of a kind", "Ac 2d 3h 4s 5c Kd 9h", "Qc Qd Qh 8s 4c 2d 9h"},
    {"ace-high straight above king-high", "Ac Kd Qh Js Tc 2d 3h", "Kc Qd Jh Ts 9c 2d 3h"},
    {"flush over straight", "2h 5h 8h Jh Kh Qc Td", "9c Td Jh Qs Kc 2d 3s"},
    {"full house over flush", "7c 7d 7h 2h 2s 9h Kh", "2h 5h 8h Jh Kh Qc Td"},
    {"four of a kind over full house", "5c 5d 5h 5s 2c 3d 9h", "Ac Ad Ah Ks Kc 2d 3h"},
    {"straight flush over four aces", "5h 6h 7h 8h 9h Ac Ad", "Ac Ad Ah As Kh 2d 3c"},
    {"steel wheel below six-high straight flush", "2s 3s 4s 5s 6s Kd Kh", "As 2s 3s 4s 5s Kd Kh"},
    {"kicker decides a pair", "Ac Ad Kh 9s 7c 4d 2h", "Ac Ad Qh Js 9c 4d 2h"},
    {"fifth kicker decides high card", "Ac Kd 9h 7s 5c 3d 2h", "Ac Kd 9h 7s 4c 3d 2h"},
    {"sixth and seventh card do not play", nullptr, nullptr,
     "Ac Kd 9h 7s 5c 3d 2h|Ac Kd 9h 7s 5h 4d 3c"},
    {"board plays: both hold lower cards than the board's straight", nullptr, nullptr,
     "Tc Jd Qh Ks Ad 2c 3d|Tc Jd Qh Ks Ad 4h 5s"},
    {"counterfeited two pair: the board's higher pair makes the kicker count",
     "9c 9d 5h 5s 2c Ad Kh", "9c 9d 5h 5s 2c Qd Jh"},
    {"third pair counterfeits: best two pairs and the best kicker", "Kc Kd 8h 8s 4c 4d Ah",
     "Kc Kd 8h 8s 4c 4d Qh"},
    {"higher top pair beats more pairs below it", "Ac Ad 3h 3s 9c 8d 7h", "Kc Kd Qh Qs 9c 8d 7h"},
    {"two trips make a full house of the higher", "8c 8d 8h 4s 4c 4d Ah", "7c 7d 7h As Ac 4d 2h"},
    {"full house: trips rank before pair", "3c 3d 3h As Ac 4d 2h", "2c 2d 2h As Ac Kd Qh"},
    {"quads: kicker from the rest", "9c 9d 9h 9s Ac 2d 2h", "9c 9d 9h 9s Kc Kd Kh"},
    {"flush: six suited cards use the best five", "Ah Kh 9h 7h 5h 3h 2c", "Ah Kh 9h 7h 4h 3h 2c"},
    {"five-card hands compare the same way", "Ac Ad Kh 9s 7c", "Ac Ad Qh Js 9c"},
};

TEST(Evaluator, TrickyComparisons) {
  for (const Comparison& c : kComparisons) {
    SCOPED_TRACE(c.what);
    if (c.tie) {
      std::string_view both = c.tie;
      // A tie row needs its bar: without one, bar + 1 wraps to 0 and the whole text would be
      // compared with itself.
      size_t bar = both.find('|');
      EXPECT_EQ(Value(both.substr(0, bar)), Value(both.substr(bar + 1)));
    } else {
      EXPECT_GT(Value(c.better), Value(c.worse));
    }
  }
}

struct Categorised {
  const char* cards;
  Category category;
};

// Where several categories fit, the highest is expected: Kd Qd Jd Td 9d Ac Ah also holds an
// ace-high straight, but its ace is no diamond, so it is a king-high straight flush and not a
// royal one.
constexpr Categorised kCategories[] = {
    {"Ac Kd 9h 7s 5c 3d 2h", Category::kHighCard},
    {"Ac Ad 9h 7s 5c 3d 2h", Category::kOnePair},
    {"Ac Ad 9h 9s 5c 5d 2h", Category::kTwoPair},
    {"Ac Ad Ah 7s 5c 3d 2h", Category::kThreeOfAKind},
    {"Ac 2d 3h 4s 5c Kd Kh", Category::kStraight},
    {"Ac 9c 7c 4c 2c Kd Kh", Category::kFlush},
    {"Ac Ad Ah 7s 7c 3d 3h", Category::kFullHouse},
    {"Ac Ad Ah As 7c 7d 7h", Category::kFourOfAKind},
    {"Ac 2c 3c 4c 5c Ad Ah", Category::kStraightFlush},
    {"Kd Qd Jd Td 9d Ac Ah", Category::kStraightFlush},
    {"Ad Kd Qd Jd Td 9d Ah", Category::kRoyalFlush},
};

TEST(Evaluator, Categories) {
  for (const Categorised& c : kCategories) {
    SCOPED_TRACE(c.cards);
    EXPECT_EQ(CategoryOf(Value(c.cards)), c.category);
  }
}

// The fast evaluator values random hands exactly as the plain one: seven cards at once, seven
// added a card at a time with a board shared by two players, and five or six cards.
TEST(Evaluator, AgreesWithThePlainEvaluatorOnRandomHands) {
  Rng rng = SeededRng(2024);
  for (int i = 0; i < 100000; ++i) {
    // Positions 0 and 1 are one player's hole cards, 2 to 6 the shared board, 7 and 8 the other
    // player's. That makes the first seven cards one hand and the seven from position 2 the other.
    Deck deck = ShuffledDeck(rng);
    std::span<const Card> cards(deck);
    HandValue mine = EvaluatePlain(cards.first(7));
    HandValue theirs = EvaluatePlain(cards.subspan(2, 7));
    ASSERT_EQ(Evaluate7(deck.data()), mine) << i;
    PartialHand board;
    for (Card card : cards.subspan(2, 5)) board = AddCard(board, card);
    // The board goes in before the hole cards here, while the plain evaluator saw these hole cards
    // first, so the order of adding must not matter. The same board then serves the second player,
    // so AddCard must leave it unchanged.
    ASSERT_EQ(Evaluate7(AddCard(AddCard(board, deck[0]), deck[1])), mine) << i;
    ASSERT_EQ(Evaluate7(AddCard(AddCard(board, deck[7]), deck[8])), theirs) << i;
    ASSERT_EQ(Evaluate(cards.first(5)), EvaluatePlain(cards.first(5))) << i;
    ASSERT_EQ(Evaluate(cards.first(6)), EvaluatePlain(cards.first(6))) << i;
  }
}

}  // namespace
}  // namespace engine
