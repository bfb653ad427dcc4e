// The plain evaluator. Seven cards become four 13-bit rank masks, one per suit. Ranks held at least
// twice, three and four times fall out of ANDs of the masks; four nibble counters find a flush.
// Tables of 8,192 entries give the best straight and the top five ranks of a rank mask.
//
// A value is category << 26 | major << 13 | minor, where major holds the ranks that decide
// first (the quads, the trips, the pairs) and minor the kickers, each as a rank mask; so
// comparing the numbers compares the hands.
#include "engine/eval_plain.h"

#include <array>
#include <bit>
#include <cassert>

namespace engine {
namespace {

constexpr int kCategoryShift = 26;
constexpr int kMajorShift = 13;
constexpr unsigned kAllRanks = 0x1fff;

struct Tables {
  std::array<std::uint8_t, 8192> straight_top{};  // top rank + 1 of the best straight, 0: none
  std::array<std::uint16_t, 8192> top5{};         // the highest five ranks of a mask
};

constexpr Tables MakeTables() {
  Tables t;
  for (unsigned mask = 0; mask < 8192; ++mask) {
    unsigned run = (mask << 1) | ((mask >> 12) & 1);  // bit 0 = the ace low, bit r+1 = rank r
    for (int high = 12; high >= 3; --high) {          // 3: the five-high wheel
      unsigned need = 0x1fu << (high - 3);
      if ((run & need) == need) {
        t.straight_top[mask] = static_cast<std::uint8_t>(high + 1);
        break;
      }
    }
    unsigned top = 0;
    int n = 0;
    for (int rank = 12; rank >= 0 && n < 5; --rank) {
      if (mask & (1u << rank)) {
        top |= 1u << rank;
        ++n;
      }
    }
    t.top5[mask] = static_cast<std::uint16_t>(top);
  }
  return t;
}

// Built on first use: the fast evaluator's tables are built from this evaluator at start-up,
// in an order between files that nothing fixes.
const Tables& PlainTables() {
  static const Tables tables = MakeTables();
  return tables;
}

inline unsigned TopBit(unsigned mask) { return mask ? 1u << (31 - std::countl_zero(mask)) : 0; }

// The highest two (three) bits of a mask.
inline unsigned Top2(unsigned mask) {
  unsigned first = TopBit(mask);
  return first | TopBit(mask ^ first);
}
inline unsigned Top3(unsigned mask) {
  unsigned two = Top2(mask);
  return two | TopBit(mask ^ two);
}

inline HandValue Make(Category category, unsigned major, unsigned minor) {
  return (static_cast<HandValue>(category) << kCategoryShift) | (major << kMajorShift) | minor;
}

inline HandValue FromFlush(unsigned suit) {
  if (unsigned top = PlainTables().straight_top[suit]) {
    return Make(Category::kStraightFlush, 0, top - 1);
  }
  return Make(Category::kFlush, 0, PlainTables().top5[suit]);
}

// The value of five to seven cards without a flush, from the four suit masks. (Five of one
// suit among seven cards leave too few for quads or a full house, so a flush is decided
// before this.)
inline HandValue WithoutFlush(unsigned c, unsigned d, unsigned h, unsigned s) {
  unsigned any = c | d | h | s;
  unsigned two = (c & d) | (c & h) | (c & s) | (d & h) | (d & s) | (h & s);
  if (!two) {
    if (unsigned top = PlainTables().straight_top[any])
      return Make(Category::kStraight, 0, top - 1);
    return Make(Category::kHighCard, 0, PlainTables().top5[any]);
  }
  unsigned three = (c & d & h) | (c & d & s) | (c & h & s) | (d & h & s);
  if (unsigned four = c & d & h & s) {
    unsigned quad = TopBit(four);
    return Make(Category::kFourOfAKind, quad, TopBit(any & ~quad));
  }
  if (three) {
    unsigned trip = TopBit(three);
    if (unsigned pair = TopBit(two & ~trip)) return Make(Category::kFullHouse, trip, pair);
  }
  if (unsigned top = PlainTables().straight_top[any]) return Make(Category::kStraight, 0, top - 1);
  if (three) return Make(Category::kThreeOfAKind, three, Top2(any & ~three));
  if (two & (two - 1)) {
    unsigned pairs = Top2(two);
    return Make(Category::kTwoPair, pairs, TopBit(any & ~pairs));
  }
  return Make(Category::kOnePair, two, Top3(any & ~two));
}

// Each card's bit in the four 16-bit rank masks and its step in the suit counters.
struct CardBits {
  std::uint64_t bit;
  std::uint32_t count;
};

constexpr std::array<CardBits, kDeckSize> MakeCardBits() {
  std::array<CardBits, kDeckSize> table{};
  for (int c = 0; c < kDeckSize; ++c) {
    Card card = static_cast<Card>(c);
    table[c] = {std::uint64_t{1} << (Suit(card) * 16 + Rank(card)), 1u << (Suit(card) * 4)};
  }
  return table;
}

constexpr std::array<CardBits, kDeckSize> kCardBits = MakeCardBits();

// Suit counts sit in four nibbles; adding 3 to each sets a nibble's top bit from 5 up.
constexpr std::uint32_t kFlushProbe = 0x3333;
constexpr std::uint32_t kFlushBits = 0x8888;

inline HandValue FromBits(std::uint64_t bits, std::uint32_t counts) {
  if (std::uint32_t flush = (counts + kFlushProbe) & kFlushBits) {
    int suit = std::countr_zero(flush) / 4;
    return FromFlush((bits >> (16 * suit)) & kAllRanks);
  }
  return WithoutFlush(bits & kAllRanks, (bits >> 16) & kAllRanks, (bits >> 32) & kAllRanks,
                      (bits >> 48) & kAllRanks);
}

}  // namespace

HandValue EvaluatePlain(std::span<const Card> cards) {
  assert(cards.size() >= 5 && cards.size() <= 7);
  std::uint64_t bits = 0;
  std::uint32_t counts = 0;
  for (Card card : cards) {
    bits |= kCardBits[card].bit;
    counts += kCardBits[card].count;
  }
  return FromBits(bits, counts);
}

}  // namespace engine
