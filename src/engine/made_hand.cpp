/*
 * Judges a hand on a board of three or more cards from two sources: the evaluator's category for
 * hole and board together, and rank or suit counts that show which hole cards take part.
 * TopPairOrBetter builds on MadeCategory and, from three of a kind up, sets it against the board's
 * own category; Drawing looks at the cards alone and needs no evaluation.
 */
#include "engine/made_hand.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

// The board's own category from its rank counts (three or four cards), or its value (five).
Category BoardCategory(std::span<const Card> board) {
  // Five cards can also hold a straight, a flush or a full house; three or four can only repeat
  // ranks, so counting is enough.
  if (board.size() >= 5) return CategoryOf(Evaluate(board));
  std::array<int, 13> count{};
  for (Card c : board) ++count[static_cast<size_t>(Rank(c))];
  int pairs = 0, most = 0;
  for (int n : count) {
    pairs += n == 2;
    most = std::max(most, n);
  }
  if (most >= 4) return Category::kFourOfAKind;
  if (most == 3) return Category::kThreeOfAKind;
  return pairs >= 2 ? Category::kTwoPair : pairs == 1 ? Category::kOnePair : Category::kHighCard;
}

}  // namespace

Category MadeCategory(std::span<const Card> hole, std::span<const Card> board) {
  std::array<Card, 7> cards{};
  std::copy(hole.begin(), hole.end(), cards.begin());
  std::copy(board.begin(), board.end(), cards.begin() + static_cast<long>(hole.size()));
  return CategoryOf(Evaluate(std::span(cards.data(), hole.size() + board.size())));
}

bool TopPairOrBetter(std::span<const Card> hole, std::span<const Card> board) {
  if (hole.size() != 2 || board.size() < 3) return false;
  Category made = MadeCategory(hole, board);
  // On 8 8 8 K, hole A Q is three of a kind like the board itself and fails, while K Q makes a
  // full house and passes.
  if (made >= Category::kThreeOfAKind) return made > BoardCategory(board);
  int top = 0;
  unsigned board_ranks = 0;
  for (Card c : board) {
    top = std::max(top, Rank(c));
    board_ranks |= 1u << Rank(c);
  }
  int a = Rank(hole[0]), b = Rank(hole[1]);
  if (a == b) return a > top;  // an overpair (a set counted above)
  bool pairs_a = board_ranks >> a & 1, pairs_b = board_ranks >> b & 1;
  if (made == Category::kTwoPair && pairs_a && pairs_b) return true;
  return (pairs_a && a == top) || (pairs_b && b == top);
}

bool Drawing(std::span<const Card> hole, std::span<const Card> board) {
  if (board.size() < 3 || board.size() >= 5) return false;
  for (Card h : hole) {
    // The count includes h itself, so two suited hole cards need two on the board.
    int suited = 0;
    for (Card c : board) suited += Suit(c) == Suit(h);
    for (Card c : hole) suited += Suit(c) == Suit(h);
    if (suited == 4) return true;
  }
  unsigned ranks = 0, hole_ranks = 0;
  for (Card c : board) ranks |= 1u << Rank(c);
  for (Card c : hole) hole_ranks |= 1u << Rank(c);
  ranks |= hole_ranks;
  // The last low is 8, the run T J Q K, which an ace can still complete from above.
  for (int low = 1; low + 3 <= 11; ++low) {  // a card free below and above the four
    unsigned run = 0xfu << low;
    if ((ranks & run) == run && (hole_ranks & run) != 0) return true;
  }
  return false;
}

}  // namespace engine
