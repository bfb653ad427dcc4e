// The hand evaluator: the best five of five to seven cards as one number that orders hands
// (higher is better; equal numbers tie), and the hand's category.
#pragma once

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

// The value of exactly seven cards (the hot path of the bots and the exhaustive count).
HandValue Evaluate7(const Card* cards);

// The value of five to seven distinct cards.
HandValue Evaluate(std::span<const Card> cards);

// The category of a value.
Category CategoryOf(HandValue value);

// The German name of a category: "Höchste Karte", "Ein Paar", … "Royal Flush".
std::string_view CategoryText(Category category);

}  // namespace engine
