#include <gtest/gtest.h>

#include <array>

#include "engine/eval.h"

namespace engine {
namespace {

// Every one of the C(52,7) seven-card hands, counted by category, against the known totals.
TEST(EvaluatorExhaustive, EverySevenCardHandCountedByCategory) {
  std::array<std::int64_t, 10> counts{};
  Card cards[7];
  for (int a = 0; a < 52; ++a) {
    cards[0] = static_cast<Card>(a);
    for (int b = a + 1; b < 52; ++b) {
      cards[1] = static_cast<Card>(b);
      for (int c = b + 1; c < 52; ++c) {
        cards[2] = static_cast<Card>(c);
        for (int d = c + 1; d < 52; ++d) {
          cards[3] = static_cast<Card>(d);
          for (int e = d + 1; e < 52; ++e) {
            cards[4] = static_cast<Card>(e);
            for (int f = e + 1; f < 52; ++f) {
              cards[5] = static_cast<Card>(f);
              for (int g = f + 1; g < 52; ++g) {
                cards[6] = static_cast<Card>(g);
                ++counts[static_cast<int>(CategoryOf(Evaluate7(cards)))];
              }
            }
          }
        }
      }
    }
  }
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
