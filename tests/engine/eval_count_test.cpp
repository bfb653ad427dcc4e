#include <gtest/gtest.h>

#include <array>

#include "engine/eval.h"
#include "engine/eval_plain.h"

namespace engine {
namespace {

// Every one of the C(52,7) seven-card hands, built a card per loop level as the bots build
// their deals: valued exactly as the plain evaluator and Evaluate7 of the seven cards value
// it, and counted by category against the known totals.
TEST(EvaluatorExhaustive, EverySevenCardHandCountedByCategory) {
  std::array<std::int64_t, 10> counts{};
  std::int64_t differ = 0;
  Card c[7];
  PartialHand h[8];
  auto deeper = [&](int level, int card) {
    c[level] = static_cast<Card>(card);
    h[level + 1] = AddCard(h[level], c[level]);
  };
  for (int a = 0; a < 52; ++a) {
    deeper(0, a);
    for (int b = a + 1; b < 52; ++b) {
      deeper(1, b);
      for (int d = b + 1; d < 52; ++d) {
        deeper(2, d);
        for (int e = d + 1; e < 52; ++e) {
          deeper(3, e);
          for (int f = e + 1; f < 52; ++f) {
            deeper(4, f);
            for (int g = f + 1; g < 52; ++g) {
              deeper(5, g);
              for (int k = g + 1; k < 52; ++k) {
                deeper(6, k);
                HandValue value = Evaluate7(h[7]);
                differ += value != EvaluatePlain(c) || value != Evaluate7(c);
                ++counts[static_cast<int>(CategoryOf(value))];
              }
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(differ, 0);
  auto at = [&](Category c) { return counts[static_cast<int>(c)]; };
  EXPECT_EQ(at(Category::kRoyalFlush), 4324);
  EXPECT_EQ(at(Category::kStraightFlush) + at(Category::kRoyalFlush), 41584);
  EXPECT_EQ(at(Category::kFourOfAKind), 224848);
  EXPECT_EQ(at(Category::kFullHouse), 3473184);
  EXPECT_EQ(at(Category::kFlush), 4047644);
  EXPECT_EQ(at(Category::kStraight), 6180020);
  EXPECT_EQ(at(Category::kThreeOfAKind), 6461620);
  EXPECT_EQ(at(Category::kTwoPair), 31433400);
  EXPECT_EQ(at(Category::kOnePair), 58627800);
  EXPECT_EQ(at(Category::kHighCard), 23294460);
  std::int64_t total = 0;
  for (std::int64_t n : counts) total += n;
  EXPECT_EQ(total, 133784560);
}

}  // namespace
}  // namespace engine
