/*
 * Numbers the starting hands as cells of a 13 by 13 grid and looks up their equity and rank by
 * number of opponents. The equities are compiled in from an included table; the ranks are derived
 * from them on first use, each class weighted by its number of combinations. SimulatePreflopTable
 * deals random hands to produce a table of the same shape. The lookups clamp the number of
 * opponents but not the class, which callers must keep within 0 to 168.
 */
#include "engine/preflop.h"

#include <algorithm>

#include "engine/eval.h"
#include "engine/rng.h"

namespace engine {
namespace {

using EquityTable = std::array<std::array<float, kMaxOpponents>, kHandClasses>;

constexpr EquityTable kEquity = {{
#include "engine/preflop_table.inc"
}};

struct Ranks {
  std::array<std::array<float, kMaxOpponents>, kHandClasses> rank{};
};

// Adds up the combinations of every class with strictly higher equity, plus half of the class's
// own, for each number of opponents. A class that nothing beats and that has 6 combinations gets 3
// / 1326, about 0.002.
Ranks MakeRanks() {
  Ranks r;
  for (int o = 0; o < kMaxOpponents; ++o) {
    for (int c = 0; c < kHandClasses; ++c) {
      double better = 0;
      for (int other = 0; other < kHandClasses; ++other) {
        float mine = kEquity[static_cast<size_t>(c)][static_cast<size_t>(o)];
        float theirs = kEquity[static_cast<size_t>(other)][static_cast<size_t>(o)];
        if (theirs > mine) better += CombosOf(other);
      }
      r.rank[static_cast<size_t>(c)][static_cast<size_t>(o)] =
          static_cast<float>((better + 0.5 * CombosOf(c)) / 1326.0);
    }
  }
  return r;
}

// Column 0 holds one opponent, so 0 opponents reads as 1 and 12 reads as 9.
size_t OpponentIndex(int opponents) {
  return static_cast<size_t>(std::clamp(opponents, 1, kMaxOpponents) - 1);
}

}  // namespace

// The order of the cards does not matter. Ace (12) and king (11) give 12 * 13 + 11 = 167 suited
// and 11 * 13 + 12 = 155 offsuit; pairs lie on the diagonal.
int HandClass(Card a, Card b) {
  int high = std::max(Rank(a), Rank(b));
  int low = std::min(Rank(a), Rank(b));
  if (high == low || Suit(a) == Suit(b)) return high * 13 + low;
  return low * 13 + high;
}

std::string HandClassText(int hand_class) {
  static constexpr char kRanks[] = "23456789TJQKA";
  int row = hand_class / 13, column = hand_class % 13;
  int high = std::max(row, column), low = std::min(row, column);
  std::string text{kRanks[high], kRanks[low]};
  if (row > column) text += 's';
  if (row < column) text += 'o';
  return text;
}

int CombosOf(int hand_class) {
  int row = hand_class / 13, column = hand_class % 13;
  // A pair picks two of four suits (6), a suited hand one suit (4), an offsuit hand two different
  // suits in order (4 * 3).
  return row == column ? 6 : row > column ? 4 : 12;
}

std::array<Card, 2> ClassExample(int hand_class) {
  int row = hand_class / 13, column = hand_class % 13;
  if (row > column) return {MakeCard(row, 0), MakeCard(column, 0)};
  // The second suit must differ here, or a pair would be the same card twice.
  return {MakeCard(std::max(row, column), 0), MakeCard(std::min(row, column), 1)};
}

double PreflopEquity(int hand_class, int opponents) {
  return kEquity[static_cast<size_t>(hand_class)][OpponentIndex(opponents)];
}

double PreflopRank(int hand_class, int opponents) {
  // Built once, on the first call; C++ makes this initialisation run only once even with several
  // threads.
  static const Ranks kRanks = MakeRanks();
  return kRanks.rank[static_cast<size_t>(hand_class)][OpponentIndex(opponents)];
}

EquityTable SimulatePreflopTable(int samples, std::uint64_t seed) {
  EquityTable table{};
  Rng rng = SeededRng(seed);
  for (int c = 0; c < kHandClasses; ++c) {
    std::array<Card, 2> hole = ClassExample(c);
    Deck rest{};
    int n = 0;
    for (int card = 0; card < kDeckSize; ++card) {
      if (card != hole[0] && card != hole[1])
        rest[static_cast<size_t>(n++)] = static_cast<Card>(card);
    }
    std::array<double, kMaxOpponents> won{};
    constexpr int kDraw = 5 + 2 * kMaxOpponents;
    for (int s = 0; s < samples; ++s) {
      // A partial Fisher–Yates shuffle: only the 23 cards a deal uses are drawn. The order left by
      // the last sample does no harm, since each position is drawn afresh from all the cards not
      // yet placed.
      for (int i = 0; i < kDraw; ++i) {
        int j = i + static_cast<int>(Uniform(rng, static_cast<std::uint32_t>(n - i)));
        std::swap(rest[static_cast<size_t>(i)], rest[static_cast<size_t>(j)]);
      }
      Card cards[7] = {hole[0], hole[1], rest[0], rest[1], rest[2], rest[3], rest[4]};
      HandValue mine = Evaluate7(cards);
      // Opponents join one at a time: the result against the first k is known after k.
      HandValue best = 0;
      int ties = 0;
      for (int o = 0; o < kMaxOpponents; ++o) {
        // The viewer's value is already taken, so the first two places can be reused while the
        // board stays in the other five.
        cards[0] = rest[static_cast<size_t>(5 + 2 * o)];
        cards[1] = rest[static_cast<size_t>(6 + 2 * o)];
        HandValue theirs = Evaluate7(cards);
        if (theirs > best) best = theirs;
        if (theirs == mine) ++ties;
        // A pot is won only while no opponent so far is ahead; two ties leave a third of it.
        if (best <= mine) won[static_cast<size_t>(o)] += 1.0 / (1 + ties);
      }
    }
    for (int o = 0; o < kMaxOpponents; ++o) {
      table[static_cast<size_t>(c)][static_cast<size_t>(o)] =
          static_cast<float>(won[static_cast<size_t>(o)] / samples);
    }
  }
  return table;
}

}  // namespace engine
