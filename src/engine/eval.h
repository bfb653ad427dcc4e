// The hand evaluator: the best five of five to seven cards as one number that orders hands
// (higher is better; equal numbers tie), and the hand's category.
//
// Seven cards are evaluated from two words that adding a card updates: how often each rank
// occurs (three bits a rank) with a count per suit above them, and each suit's ranks. Without
// a flush the rank counts decide the hand: a small perfect hash maps them to its value. With
// five or more of a suit the suit's ranks do, through a table by rank mask. Seven cards given
// at once only sum the first word; the rare flush looks at the cards again. The tables are
// built at start-up from the plain evaluator (eval_plain.h), about 300 KB, before main runs:
// nothing may evaluate hands while other files' globals are built.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/card.h"

namespace engine {

using HandValue = std::uint32_t;

enum class Category : int {
  kHighCard = 0,
  kOnePair,
  kTwoPair,
  kThreeOfAKind,
  kStraight,
  kFlush,
  kFullHouse,
  kFourOfAKind,
  kStraightFlush,
  kRoyalFlush,  // a straight flush to the ace; its own text, ordered as the best straight flush
};

// Cards added one at a time: a board shared by many deals first, each deal's cards last.
// Evaluate7 takes it once it holds seven distinct cards.
struct PartialHand {
  std::uint64_t counts = 0;  // 3 bits a rank: how many of it; from bit 40 five bits a suit
  std::uint64_t suits = 0;   // 16 bits a suit: its ranks
  friend bool operator==(const PartialHand&, const PartialHand&) = default;
};

namespace eval_detail {

inline constexpr std::uint64_t kRankCounts = (std::uint64_t{1} << 39) - 1;

// Each card counts twice in its own suit's five bits and once in every suit's, so that seven
// cards make 2n + 7 in a suit they hold n of: 16 or more, the field's top bit, from five up.
inline constexpr int kSuitShift = 40;
inline constexpr int kSuitBits = 5;
inline constexpr std::uint64_t kFlushBits = [] {
  std::uint64_t bits = 0;
  for (int s = 0; s < 4; ++s) bits |= std::uint64_t{16} << (kSuitShift + kSuitBits * s);
  return bits;
}();

inline constexpr int kSlotBits = 16;
inline constexpr int kBucketBits = 12;

struct CardStep {
  std::uint64_t count;
  std::uint64_t suit;
};

inline constexpr std::array<CardStep, kDeckSize> kCardSteps = [] {
  std::array<CardStep, kDeckSize> steps{};
  for (int c = 0; c < kDeckSize; ++c) {
    auto card = static_cast<Card>(c);
    std::uint64_t count = (std::uint64_t{1} << (3 * Rank(card))) +
                          (std::uint64_t{2} << (kSuitShift + kSuitBits * Suit(card)));
    for (int s = 0; s < 4; ++s) count += std::uint64_t{1} << (kSuitShift + kSuitBits * s);
    steps[static_cast<size_t>(c)] = {count, std::uint64_t{1} << (16 * Suit(card) + Rank(card))};
  }
  return steps;
}();

// A card's step in the counts alone: seven cards given at once need no rank masks unless
// they hold a flush, which is rare enough to look at the cards again.
inline constexpr std::array<std::uint64_t, kDeckSize> kCardCounts = [] {
  std::array<std::uint64_t, kDeckSize> counts{};
  for (size_t c = 0; c < counts.size(); ++c) counts[c] = kCardSteps[c].count;
  return counts;
}();

struct Tables {
  std::uint64_t multiplier = 0;  // of the perfect hash
  // Per bucket, XORed into the slot: the shift that places its keys, with the bucket's own
  // number above it, which cancels the bucket's bits in the hash taken from the bucket down.
  std::array<std::uint32_t, 1 << kBucketBits> shift{};
  std::array<HandValue, 1 << kSlotBits> by_counts{};  // hands without a flush
  std::array<HandValue, 1 << 13> by_flush{};          // the flush suit's rank mask
};

extern const Tables kTables;

// The suit with five cards or more of seven, from the top bits of the suits' fields.
constexpr int FlushSuit(std::uint64_t flush_bits) {
  return (std::countr_zero(flush_bits) - kSuitShift - 4) / kSuitBits;
}

// The value of seven cards without a flush, from their rank counts. The hash's top bits are
// the bucket, the next ones the slot; 4,096 buckets keep the shifts at 16 KB, so that they
// stay in the first-level cache beside the hands.
inline HandValue ByRankCounts(std::uint64_t counts) {
  const Tables& t = kTables;
  std::uint64_t x = (counts & kRankCounts) * t.multiplier;
  auto bucket = static_cast<size_t>(x >> (64 - kBucketBits));
  auto slot = static_cast<std::uint32_t>(x >> (64 - kBucketBits - kSlotBits));
  return t.by_counts[slot ^ t.shift[bucket]];
}

// The value of seven cards with five or more of one suit.
HandValue FlushOfSeven(const Card* cards, int suit);

}  // namespace eval_detail

constexpr PartialHand AddCard(PartialHand hand, Card card) {
  const eval_detail::CardStep& step = eval_detail::kCardSteps[card];
  return {hand.counts + step.count, hand.suits | step.suit};
}

// The value of a partial hand of exactly seven cards.
inline HandValue Evaluate7(PartialHand hand) {
  namespace d = eval_detail;
  if (std::uint64_t flush = hand.counts & d::kFlushBits) {
    return d::kTables.by_flush[(hand.suits >> (16 * d::FlushSuit(flush))) & 0x1fff];
  }
  return d::ByRankCounts(hand.counts);
}

// The value of exactly seven cards (the hot path of the bots and the exhaustive count): the sum
// of their counts alone, and their suits' ranks only for a flush.
inline HandValue Evaluate7(const Card* cards) {
  namespace d = eval_detail;
  const auto& step = d::kCardCounts;
  std::uint64_t counts = ((step[cards[0]] + step[cards[1]]) + (step[cards[2]] + step[cards[3]])) +
                         ((step[cards[4]] + step[cards[5]]) + step[cards[6]]);
  if (std::uint64_t flush = counts & d::kFlushBits) [[unlikely]] {
    return d::FlushOfSeven(cards, d::FlushSuit(flush));
  }
  return d::ByRankCounts(counts);
}

// The value of five to seven distinct cards.
HandValue Evaluate(std::span<const Card> cards);

// The category of a value.
Category CategoryOf(HandValue value);

}  // namespace engine
