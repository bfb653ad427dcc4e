// Cards as small numbers: card = rank * 4 + suit, rank 0..12 for 2..A, suit 0..3 for c, d, h, s.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using Card = std::uint8_t;  // 0..51
inline constexpr int kDeckSize = 52;
using Deck = std::array<Card, kDeckSize>;

constexpr int Rank(Card card) { return card >> 2; }  // 0 = deuce .. 12 = ace
constexpr int Suit(Card card) { return card & 3; }   // 0 c, 1 d, 2 h, 3 s
constexpr Card MakeCard(int rank, int suit) { return static_cast<Card>(rank * 4 + suit); }

// The two-character text of a card: rank 2-9, T, J, Q, K, A, then suit c, d, h or s ("Ah", "Tc").
std::string CardText(Card card);

// The card a two-character text names (rank letters also in lower case), or nothing.
std::optional<Card> ParseCard(std::string_view text);

// The texts of several cards, in order.
std::vector<std::string> CardTexts(std::span<const Card> cards);

// Cards from space-separated texts such as "Ah Kd 7c"; nothing when any word is not a card.
std::optional<std::vector<Card>> ParseCards(std::string_view text);

// The 52 cards in card order.
Deck OrderedDeck();

}  // namespace engine
