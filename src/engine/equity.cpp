/*
 * Estimates equity by dealing the unknown cards many times and averaging the share of the pot won.
 * Both estimators mark the known cards in a 64-bit mask, add the board once to a partial hand and
 * finish each deal from it. One draws opponents' hands uniformly by a partial shuffle; the other
 * turns each range into running sums, draws from those and rejects collisions.
 */
#include "engine/equity.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
  // Before the flop 50 cards remain: 22 opponents need 5 + 44 = 49, while 23 would need 51, which
  // cannot be dealt.
  if (draw > n) return 0.0;
  // The board is shared by every hand of every deal: its cards are added first, the hole
  // cards last.
  PartialHand known_board;
  for (Card c : board) known_board = AddCard(known_board, c);
  double won = 0;
  for (int s = 0; s < samples; ++s) {
    // A partial Fisher–Yates: the first `draw` places of rest become a random draw.
    for (int i = 0; i < draw; ++i) {
      // The pick comes from places i to n - 1, so no card repeats within a deal. The order left by
      // earlier deals need not be undone, as a uniform draw from any order is still uniform.
      int j = i + static_cast<int>(Uniform(rng, static_cast<std::uint32_t>(n - i)));
      std::swap(rest[static_cast<size_t>(i)], rest[static_cast<size_t>(j)]);
    }
    PartialHand shared = known_board;
    for (int i = 0; i < missing; ++i) shared = AddCard(shared, rest[static_cast<size_t>(i)]);
    HandValue my_value = Evaluate7(AddCard(AddCard(shared, hole[0]), hole[1]));
    int ties = 0;
    bool lost = false;
    for (int o = 0; o < opponents && !lost; ++o) {
      HandValue value =
          Evaluate7(AddCard(AddCard(shared, rest[static_cast<size_t>(missing + 2 * o)]),
                            rest[static_cast<size_t>(missing + 2 * o + 1)]));
      if (value > my_value) lost = true;
      ties += value == my_value;
    }
    // A tie with two opponents splits the pot three ways and adds 1/3; ties counted before a
    // better hand turned up do not matter.
    if (!lost) won += 1.0 / (1 + ties);
  }
  return won / samples;
}

namespace {

// A range as running sums over the hands that avoid the known cards, to draw from.
struct Drawable {
  std::vector<std::uint16_t> combo;
  std::vector<double> sum;
};

// Weights 2, 0 and 3 become the sums 2 and 5 for two kept hands; combo holds the index of each
// among all combos.
Drawable MakeDrawable(const Weights& weights, std::uint64_t used) {
  Drawable d;
  std::span<const Combo> combos = AllCombos();
  double total = 0;
  for (int i = 0; i < kCombos; ++i) {
    const Combo& c = combos[static_cast<size_t>(i)];
    float w = weights[static_cast<size_t>(i)];
    if (w <= 0 || (used >> c[0] & 1) || (used >> c[1] & 1)) continue;
    total += w;
    d.combo.push_back(static_cast<std::uint16_t>(i));
    d.sum.push_back(total);
  }
  // A draw reads the last sum, so the lists must not stay empty; equal weights of 1 make the
  // fallback uniform.
  if (total <= 0) {  // nothing left: any hand
    d.combo.clear();
    d.sum.clear();
    for (int i = 0; i < kCombos; ++i) {
      const Combo& c = combos[static_cast<size_t>(i)];
      if ((used >> c[0] & 1) || (used >> c[1] & 1)) continue;
      total += 1;
      d.combo.push_back(static_cast<std::uint16_t>(i));
      d.sum.push_back(total);
    }
  }
  return d;
}

// The top 53 bits fill a double's precision, giving a value from 0 up to but excluding 1.
double Unit(Rng& rng) { return double(Next64(rng) >> 11) * 0x1.0p-53; }

}  // namespace

double RangeEquity(std::span<const Card> hole, std::span<const Card> board,
                   std::span<const Weights> ranges, int samples, Rng& rng) {
  if (ranges.empty()) return 1.0;
  std::uint64_t known = 0;
  for (Card c : hole) known |= std::uint64_t{1} << c;
  for (Card c : board) known |= std::uint64_t{1} << c;
  std::vector<Drawable> drawable;
  drawable.reserve(ranges.size());
  for (const Weights& w : ranges) drawable.push_back(MakeDrawable(w, known));
  std::span<const Combo> combos = AllCombos();
  size_t missing = 5 - board.size();
  PartialHand known_board;
  for (Card c : board) known_board = AddCard(known_board, c);
  double won = 0;
  int dealt = 0;
  std::vector<Combo> hands(ranges.size());
  for (int s = 0; s < samples; ++s) {
    std::uint64_t used = known;
    bool ok = true;
    for (size_t o = 0; o < drawable.size() && ok; ++o) {
      const Drawable& d = drawable[o];
      ok = false;
      // On a collision this opponent alone redraws, in up to 16 attempts, while hands already
      // drawn stand.
      for (int attempt = 0; attempt < 16 && !ok; ++attempt) {
        double u = Unit(rng) * d.sum.back();
        // The first sum above u picks the hand: with sums 2 and 5, u = 1.9 takes the first and u =
        // 2 the second, so their chances are 2/5 and 3/5.
        size_t k =
            static_cast<size_t>(std::upper_bound(d.sum.begin(), d.sum.end(), u) - d.sum.begin());
        const Combo& c = combos[d.combo[std::min(k, d.combo.size() - 1)]];
        if ((used >> c[0] & 1) || (used >> c[1] & 1)) continue;
        used |= std::uint64_t{1} << c[0] | std::uint64_t{1} << c[1];
        hands[o] = c;
        ok = true;
      }
    }
    if (!ok) continue;  // the drawn hands kept colliding: another deal
    PartialHand shared = known_board;
    for (size_t i = 0; i < missing; ++i) {
      Card c;
      do {
        c = static_cast<Card>(Uniform(rng, kDeckSize));
      } while (used >> c & 1);
      used |= std::uint64_t{1} << c;
      shared = AddCard(shared, c);
    }
    HandValue my_value = Evaluate7(AddCard(AddCard(shared, hole[0]), hole[1]));
    int ties = 0;
    bool lost = false;
    for (size_t o = 0; o < hands.size() && !lost; ++o) {
      HandValue value = Evaluate7(AddCard(AddCard(shared, hands[o][0]), hands[o][1]));
      lost = value > my_value;
      ties += value == my_value;
    }
    // Skipped deals stay out of the divisor, otherwise each would count as a loss.
    ++dealt;
    if (!lost) won += 1.0 / (1 + ties);
  }
  // With no deal completed there is nothing to average, and the result is an even 0.5.
  return dealt > 0 ? won / dealt : 0.5;
}

}  // namespace engine
