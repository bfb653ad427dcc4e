/*
 * Converts cards to two-character text and back: a character's position in the rank or suit string
 * is its number, so both directions share one order. The list forms apply the single-card ones.
 */
#include "engine/card.h"

namespace engine {
namespace {

constexpr std::string_view kRanks = "23456789TJQKA";
constexpr std::string_view kSuits = "cdhs";

}  // namespace

std::string CardText(Card card) {
  // Values 52 to 255 fit the type but would index past the rank string.
  if (card >= kDeckSize) return "??";
  return {kRanks[Rank(card)], kSuits[Suit(card)]};
}

std::optional<Card> ParseCard(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  char r = text[0];
  // Only the rank may be in either case: "ah" gives 12 * 4 + 2 = 50, "AH" nothing.
  if (r >= 'a' && r <= 'z') r = static_cast<char>(r - 'a' + 'A');
  size_t rank = kRanks.find(r);
  size_t suit = kSuits.find(text[1]);
  if (rank == std::string_view::npos || suit == std::string_view::npos) return std::nullopt;
  return MakeCard(static_cast<int>(rank), static_cast<int>(suit));
}

std::vector<std::string> CardTexts(std::span<const Card> cards) {
  std::vector<std::string> texts;
  texts.reserve(cards.size());
  for (Card c : cards) texts.push_back(CardText(c));
  return texts;
}

std::optional<std::vector<Card>> ParseCards(std::string_view text) {
  std::vector<Card> cards;
  size_t i = 0;
  while (i < text.size()) {
    // Runs of spaces are skipped, so blank text yields an empty list, not a failure.
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    size_t end = text.find(' ', i);
    if (end == std::string_view::npos) end = text.size();
    std::optional<Card> card = ParseCard(text.substr(i, end - i));
    if (!card) return std::nullopt;
    cards.push_back(*card);
    i = end;
  }
  return cards;
}

Deck OrderedDeck() {
  Deck deck;
  for (int i = 0; i < kDeckSize; ++i) deck[i] = static_cast<Card>(i);
  return deck;
}

}  // namespace engine
