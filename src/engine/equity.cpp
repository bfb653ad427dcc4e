#include "engine/equity.h"

#include <algorithm>
#include <cmath>

#include "engine/eval.h"

namespace engine {

double MonteCarloEquity(std::span<const Card> hole, std::span<const Card> board, int opponents,
                        int samples, Rng& rng) {
  if (opponents <= 0) return 1.0;
  std::array<Card, kDeckSize> rest{};
  int n = 0;
  std::uint64_t used = 0;
  for (Card c : hole) used |= std::uint64_t{1} << c;
  for (Card c : board) used |= std::uint64_t{1} << c;
  for (int c = 0; c < kDeckSize; ++c) {
    if (!(used >> c & 1)) rest[static_cast<size_t>(n++)] = static_cast<Card>(c);
  }
  int missing = 5 - static_cast<int>(board.size());
  int draw = missing + 2 * opponents;
  if (draw > n) return 0.0;
  Card mine[7], theirs[7];
  for (size_t i = 0; i < board.size(); ++i) mine[2 + i] = theirs[2 + i] = board[i];
  mine[0] = hole[0];
  mine[1] = hole[1];
  double won = 0;
  for (int s = 0; s < samples; ++s) {
    // A partial Fisher–Yates: the first `draw` places of rest become a random draw.
    for (int i = 0; i < draw; ++i) {
      int j = i + static_cast<int>(Uniform(rng, static_cast<std::uint32_t>(n - i)));
      std::swap(rest[static_cast<size_t>(i)], rest[static_cast<size_t>(j)]);
    }
    for (int i = 0; i < missing; ++i) {
      mine[7 - missing + i] = theirs[7 - missing + i] = rest[static_cast<size_t>(i)];
    }
    HandValue my_value = Evaluate7(mine);
    int ties = 0;
    bool lost = false;
    for (int o = 0; o < opponents && !lost; ++o) {
      theirs[0] = rest[static_cast<size_t>(missing + 2 * o)];
      theirs[1] = rest[static_cast<size_t>(missing + 2 * o + 1)];
      HandValue value = Evaluate7(theirs);
      if (value > my_value) lost = true;
      ties += value == my_value;
    }
    if (!lost) won += 1.0 / (1 + ties);
  }
  return won / samples;
}

double QuickEquity(std::span<const Card> hole, std::span<const Card> board, int opponents) {
  if (opponents <= 0) return 1.0;
  double heads_up;
  if (board.empty()) {
    int high = std::max(Rank(hole[0]), Rank(hole[1]));
    int low = std::min(Rank(hole[0]), Rank(hole[1]));
    if (high == low) {
      heads_up = 0.5 + 0.35 * high / 12.0;
    } else {
      heads_up = 0.3 + 0.2 * high / 12.0 + 0.1 * low / 12.0;
      if (Suit(hole[0]) == Suit(hole[1])) heads_up += 0.03;
      if (high - low == 1) heads_up += 0.02;
    }
  } else {
    std::array<Card, 7> cards{};
    size_t n = 0;
    for (Card c : hole) cards[n++] = c;
    for (Card c : board) cards[n++] = c;
    static constexpr double kByCategory[] = {0.25, 0.5, 0.7, 0.8, 0.86, 0.88, 0.94, 0.98, 0.99, 1};
    heads_up = kByCategory[static_cast<int>(CategoryOf(Evaluate(std::span(cards.data(), n))))];
  }
  // Against several opponents the hand must beat each: roughly a power of the heads-up share.
  static constexpr double kExponent[] = {1, 1, 1.74, 2.41, 3.03, 3.62, 4.19, 4.74, 5.28, 5.80};
  return std::pow(heads_up, kExponent[std::min(opponents, 9)]);
}

}  // namespace engine
