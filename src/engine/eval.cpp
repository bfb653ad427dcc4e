// The fast evaluator's tables, built at start-up from the plain evaluator, and the questions
// about values.
#include "engine/eval.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <vector>

#include "engine/eval_plain.h"

namespace engine {
namespace eval_detail {
namespace {

constexpr int kCategoryShift = 26;
constexpr size_t kSlots = size_t{1} << kSlotBits;
constexpr size_t kBuckets = size_t{1} << kBucketBits;

struct Entry {
  std::uint64_t key;  // the rank counts
  HandValue value;
};

// Every way seven cards can fall on the ranks (at most four of each), with the value of a
// hand that has them and no flush: the cards of each rank take the next suits in turn, so no
// suit gets more than two.
std::vector<Entry> RankCountHands() {
  std::vector<Entry> entries;
  std::array<int, 13> counts{};
  auto visit = [&](auto& self, int rank, int left) -> void {
    if (rank == 13) {
      if (left > 0) return;
      std::array<Card, 7> cards{};
      std::uint64_t key = 0;
      int n = 0;
      for (int r = 0; r < 13; ++r) {
        for (int k = 0; k < counts[static_cast<size_t>(r)]; ++k, ++n) {
          cards[static_cast<size_t>(n)] = MakeCard(r, n % 4);
          key += std::uint64_t{1} << (3 * r);
        }
      }
      entries.push_back({key, EvaluatePlain(cards)});
      return;
    }
    for (int k = 0; k <= std::min(4, left); ++k) {
      counts[static_cast<size_t>(rank)] = k;
      self(self, rank + 1, left - k);
    }
    counts[static_cast<size_t>(rank)] = 0;
  };
  visit(visit, 0, 7);
  return entries;
}

std::uint64_t SplitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  return z ^ (z >> 31);
}

// Bit i of the result is bit i ^ flip of the word: the word's bits read through an XOR of
// their positions.
std::uint64_t XorPositions(std::uint64_t word, unsigned flip) {
  static constexpr std::uint64_t kLow[6] = {0x5555555555555555, 0x3333333333333333,
                                            0x0f0f0f0f0f0f0f0f, 0x00ff00ff00ff00ff,
                                            0x0000ffff0000ffff, 0x00000000ffffffff};
  for (unsigned b = 0; b < 6; ++b) {
    if (flip >> b & 1) {
      unsigned width = 1u << b;
      word = ((word >> width) & kLow[b]) | ((word & kLow[b]) << width);
    }
  }
  return word;
}

// The smallest shift that puts every slot on a free one (used: a bit a slot), or kSlots.
// Shifts are tried 64 at a time: for each slot, the used word its shifts reach, read through
// the XOR of the low six bits.
size_t FirstFreeShift(const std::vector<size_t>& slots, const std::vector<std::uint64_t>& used) {
  for (size_t high = 0; high < kSlots / 64; ++high) {
    std::uint64_t blocked = 0;
    for (size_t slot : slots) {
      blocked |= XorPositions(used[(slot >> 6) ^ high], slot & 63);
      if (blocked == ~std::uint64_t{0}) break;
    }
    if (blocked != ~std::uint64_t{0}) {
      return high * 64 + static_cast<size_t>(std::countr_one(blocked));
    }
  }
  return kSlots;
}

// Hash and displace: the key times the multiplier gives a bucket (the top bits) and a slot
// (the bits below); each bucket's slots are XORed with the shift that puts all of its keys
// on free slots, the fullest buckets placed first. False when two keys of a bucket share a
// slot (checked for every bucket first: most multipliers fail so), or a bucket finds no
// shift.
bool PlaceAll(const std::vector<Entry>& entries, std::uint64_t multiplier, Tables& t) {
  std::vector<std::vector<size_t>> slots(kBuckets);
  std::vector<std::vector<HandValue>> values(kBuckets);
  for (const Entry& e : entries) {
    std::uint64_t x = e.key * multiplier;
    size_t bucket = x >> (64 - kBucketBits);
    slots[bucket].push_back((x >> (64 - kBucketBits - kSlotBits)) & (kSlots - 1));
    values[bucket].push_back(e.value);
  }
  for (const std::vector<size_t>& bucket : slots) {
    for (size_t i = 0; i < bucket.size(); ++i) {
      for (size_t j = 0; j < i; ++j) {
        if (bucket[i] == bucket[j]) return false;
      }
    }
  }
  std::vector<size_t> order(kBuckets);
  for (size_t b = 0; b < kBuckets; ++b) order[b] = b;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return slots[a].size() > slots[b].size(); });
  std::vector<std::uint64_t> used(kSlots / 64, 0);
  for (size_t b : order) {
    if (slots[b].empty()) break;
    size_t shift = FirstFreeShift(slots[b], used);
    if (shift == kSlots) return false;
    t.shift[b] = static_cast<std::uint32_t>(shift ^ (b << kSlotBits));
    for (size_t i = 0; i < slots[b].size(); ++i) {
      size_t slot = slots[b][i] ^ shift;
      used[slot / 64] |= std::uint64_t{1} << (slot % 64);
      t.by_counts[slot] = values[b][i];
    }
  }
  t.multiplier = multiplier;
  return true;
}

Tables Build() {
  Tables t;
  std::vector<Entry> entries = RankCountHands();
  // The search starts from a state whose first multiplier places every key (the 163rd from
  // 0x5eed): with twelve keys a bucket most multipliers fail, some after milliseconds of placing.
  std::uint64_t state = 0x1f1b07628d22e437;
  bool placed = false;
  for (int attempt = 0; attempt < 1000 && !placed; ++attempt) {
    t.shift.fill(0);
    placed = PlaceAll(entries, SplitMix(state) | 1, t);
  }
  if (!placed) std::abort();  // cannot happen for this set of keys; the tests would say
  for (unsigned mask = 0; mask < (1u << 13); ++mask) {
    int n = std::popcount(mask);
    if (n < 5 || n > 7) continue;
    std::array<Card, 7> cards{};
    int k = 0;
    for (int r = 0; r < 13; ++r) {
      if (mask >> r & 1) cards[static_cast<size_t>(k++)] = MakeCard(r, 0);
    }
    t.by_flush[mask] = EvaluatePlain(std::span(cards.data(), static_cast<size_t>(n)));
  }
  return t;
}

}  // namespace

const Tables kTables = Build();

HandValue FlushOfSeven(const Card* cards, int suit) {
  unsigned ranks = 0;
  for (int i = 0; i < 7; ++i) {
    if (Suit(cards[i]) == suit) ranks |= 1u << Rank(cards[i]);
  }
  return kTables.by_flush[ranks];
}

}  // namespace eval_detail

HandValue Evaluate(std::span<const Card> cards) {
  assert(cards.size() >= 5 && cards.size() <= 7);
  if (cards.size() == 7) return Evaluate7(cards.data());
  return EvaluatePlain(cards);
}

Category CategoryOf(HandValue value) {
  auto category = static_cast<Category>(value >> eval_detail::kCategoryShift);
  if (category == Category::kStraightFlush && (value & 0x1fff) == 12) {
    return Category::kRoyalFlush;
  }
  return category;
}

}  // namespace engine
