// Seven cards become four 13-bit rank masks, one per suit. Ranks held at least twice, three
// and four times fall out of ANDs of the masks; a flush is a suit mask with five bits. Tables
// of 8,192 entries, built at compile time, give the best straight in a rank mask.
//
// A value is category << 26 | major << 13 | minor, where major holds the ranks that decide
// first (the quads, the trips, the pairs) and minor the kickers, each as a rank mask; so
// comparing the numbers compares the hands.
#include "engine/eval.h"

#include <array>
#include <bit>
#include <cassert>

namespace engine {
namespace {

constexpr int kCategoryShift = 26;
constexpr int kMajorShift = 13;
constexpr unsigned kAllRanks = 0x1fff;

// The top rank + 1 of the best straight in a rank mask, 0 when none (the wheel counts 5-high).
constexpr std::array<std::uint8_t, 8192> MakeStraightTops() {
  std::array<std::uint8_t, 8192> tops{};
  for (unsigned mask = 0; mask < 8192; ++mask) {
    unsigned run = (mask << 1) | ((mask >> 12) & 1);  // bit 0 = the ace low, bit r+1 = rank r
    std::uint8_t top = 0;
    for (int high = 12; high >= 3; --high) {  // high card rank of the straight (3 = five)
      unsigned need = 0x1fu << (high - 3);    // in 'run' positions: ranks high-4 .. high
      if ((run & need) == need) {
        top = static_cast<std::uint8_t>(high + 1);
        break;
      }
    }
    tops[mask] = top;
  }
  return tops;
}

const std::array<std::uint8_t, 8192> kStraightTop = MakeStraightTops();

// Keeps the highest n bits of a mask.
inline unsigned KeepTop(unsigned mask, int n) {
  while (std::popcount(mask) > n) mask &= mask - 1;
  return mask;
}

inline unsigned TopBit(unsigned mask) { return mask ? 1u << (31 - std::countl_zero(mask)) : 0; }

inline HandValue Make(Category category, unsigned major, unsigned minor) {
  return (static_cast<HandValue>(category) << kCategoryShift) | (major << kMajorShift) | minor;
}

// The value from the four suit masks of five to seven cards.
inline HandValue FromMasks(unsigned c, unsigned d, unsigned h, unsigned s) {
  for (unsigned suit : {c, d, h, s}) {
    if (std::popcount(suit) >= 5) {
      // Five of one suit among seven leave too few cards for quads or a full house.
      if (unsigned top = kStraightTop[suit]) return Make(Category::kStraightFlush, 0, top - 1);
      return Make(Category::kFlush, 0, KeepTop(suit, 5));
    }
  }
  unsigned any = c | d | h | s;
  unsigned two = (c & d) | (c & h) | (c & s) | (d & h) | (d & s) | (h & s);
  unsigned three = (c & d & h) | (c & d & s) | (c & h & s) | (d & h & s);
  unsigned four = c & d & h & s;
  if (four) {
    unsigned quad = TopBit(four);
    return Make(Category::kFourOfAKind, quad, TopBit(any & ~quad));
  }
  if (three) {
    unsigned trip = TopBit(three);
    if (unsigned pair = TopBit(two & ~trip)) return Make(Category::kFullHouse, trip, pair);
  }
  if (unsigned top = kStraightTop[any]) return Make(Category::kStraight, 0, top - 1);
  if (three) {
    unsigned trip = TopBit(three);
    return Make(Category::kThreeOfAKind, trip, KeepTop(any & ~trip, 2));
  }
  if (std::popcount(two) >= 2) {
    unsigned pairs = KeepTop(two, 2);
    return Make(Category::kTwoPair, pairs, TopBit(any & ~pairs));
  }
  if (two) return Make(Category::kOnePair, two, KeepTop(any & ~two, 3));
  return Make(Category::kHighCard, 0, KeepTop(any, 5));
}

}  // namespace

HandValue Evaluate7(const Card* cards) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 7; ++i) bits |= std::uint64_t{1} << (Suit(cards[i]) * 16 + Rank(cards[i]));
  return FromMasks(bits & kAllRanks, (bits >> 16) & kAllRanks, (bits >> 32) & kAllRanks,
                   (bits >> 48) & kAllRanks);
}

HandValue Evaluate(std::span<const Card> cards) {
  assert(cards.size() >= 5 && cards.size() <= 7);
  std::uint64_t bits = 0;
  for (Card card : cards) bits |= std::uint64_t{1} << (Suit(card) * 16 + Rank(card));
  return FromMasks(bits & kAllRanks, (bits >> 16) & kAllRanks, (bits >> 32) & kAllRanks,
                   (bits >> 48) & kAllRanks);
}

Category CategoryOf(HandValue value) {
  auto category = static_cast<Category>(value >> kCategoryShift);
  if (category == Category::kStraightFlush && (value & kAllRanks) == 12) {
    return Category::kRoyalFlush;
  }
  return category;
}

std::string_view CategoryText(Category category) {
  switch (category) {
    case Category::kHighCard:
      return "Höchste Karte";
    case Category::kOnePair:
      return "Ein Paar";
    case Category::kTwoPair:
      return "Zwei Paare";
    case Category::kThreeOfAKind:
      return "Drilling";
    case Category::kStraight:
      return "Straße";
    case Category::kFlush:
      return "Flush";
    case Category::kFullHouse:
      return "Full House";
    case Category::kFourOfAKind:
      return "Vierling";
    case Category::kStraightFlush:
      return "Straight Flush";
    case Category::kRoyalFlush:
      return "Royal Flush";
  }
  return "";
}

}  // namespace engine
