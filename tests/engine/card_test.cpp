#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/card.h"
#include "engine/rng.h"

namespace engine {
namespace {

TEST(Card, TextRoundTripsForEveryCard) {
  std::set<std::string> seen;
  for (int i = 0; i < kDeckSize; ++i) {
    Card card = static_cast<Card>(i);
    std::string text = CardText(card);
    ASSERT_EQ(text.size(), 2u);
    EXPECT_EQ(ParseCard(text), card) << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 52u);
  EXPECT_EQ(CardText(MakeCard(12, 2)), "Ah");
  EXPECT_EQ(CardText(MakeCard(8, 0)), "Tc");
  EXPECT_EQ(CardText(MakeCard(0, 1)), "2d");
}

TEST(Card, ParsingRefusesWhatIsNoCard) {
  for (std::string_view text : {"", "A", "Ahh", "1c", "Ax", "AH", "10h"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseCard(text));
  }
  EXPECT_EQ(ParseCard("ks"), MakeCard(11, 3));
  EXPECT_EQ(ParseCards("Ah  Kd 7c"),
            (std::vector<Card>{MakeCard(12, 2), MakeCard(11, 1), MakeCard(5, 0)}));
  EXPECT_FALSE(ParseCards("Ah Kx"));
}

TEST(Rng, SeededDrawsRepeatAndStayInRange) {
  Rng a = SeededRng(7), b = SeededRng(7), c = SeededRng(8);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    std::uint32_t x = Uniform(a, 37);
    ASSERT_LT(x, 37u);
    ASSERT_EQ(x, Uniform(b, 37));
    differs |= x != Uniform(c, 37);
  }
  EXPECT_TRUE(differs);
}

// Every card lands in every position about equally often. The chi-square sum over all
// card-position cells stays near its 51 * 51 degrees of freedom for a fair shuffle (about
// 2,650); the classic "swap with any position" variant gives about 9,400 at 10,000 rounds and
// an off-by-one that never leaves a card in place about 12,900.
TEST(Rng, ShuffleIsUniform) {
  for (bool seeded : {true, false}) {
    SCOPED_TRACE(seeded);
    Rng rng = seeded ? SeededRng(1) : SystemRng();
    const int kRounds = seeded ? 10000 : 2000;  // the system source is slower
    std::array<std::array<int, kDeckSize>, kDeckSize> counts{};
    for (int r = 0; r < kRounds; ++r) {
      Deck deck = ShuffledDeck(rng);
      std::set<Card> distinct(deck.begin(), deck.end());
      ASSERT_EQ(distinct.size(), 52u);
      for (int pos = 0; pos < kDeckSize; ++pos) ++counts[deck[pos]][pos];
    }
    double expected = kRounds / 52.0;
    double chi_square = 0;
    for (const auto& row : counts) {
      for (int n : row) chi_square += (n - expected) * (n - expected) / expected;
    }
    double freedom = 51.0 * 51.0;
    EXPECT_LT(chi_square, freedom + 6 * std::sqrt(2 * freedom));
  }
}

TEST(Rng, UniformCoversSmallRangesEvenly) {
  Rng rng = SeededRng(3);
  std::array<int, 3> counts{};
  for (int i = 0; i < 30000; ++i) ++counts[Uniform(rng, 3)];
  for (int n : counts) EXPECT_NEAR(n, 10000, 500);
  EXPECT_EQ(Uniform(rng, 0), 0u);
  EXPECT_EQ(Uniform(rng, 1), 0u);
}

}  // namespace
}  // namespace engine
