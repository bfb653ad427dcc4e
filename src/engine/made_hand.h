// What a player holds on a board, in the words players use: the category of the best hand,
// whether it is top pair or better, and whether it is drawing to a flush or a straight.
#pragma once

#include <span>

#include "engine/card.h"
#include "engine/eval.h"

namespace engine {

// The category of the best five of hole and board (board of three to five cards).
Category MadeCategory(std::span<const Card> hole, std::span<const Card> board);

// A pair of the board's highest rank or an overpair, two pair made with both hole cards,
// or three of a kind and better that the hole cards improve over the board alone.
bool TopPairOrBetter(std::span<const Card> hole, std::span<const Card> board);

// Four to a flush, or four ranks in a row open at both ends, with a hole card in it, while
// cards are still to come.
bool Drawing(std::span<const Card> hole, std::span<const Card> board);

}  // namespace engine
