// Top pair or better and draws, as the bots and poker-sim's statistics name a holding.
#include "engine/made_hand.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

struct HoldingCase {
  const char* hole;
  const char* board;
  bool top_pair_or_better;
  bool drawing;
};

constexpr HoldingCase kHoldings[] = {
    {"Ah Kd", "Kh 7c 2d", true, false},         // top pair
    {"Qs Qd", "Jh 7c 2d", true, false},         // overpair
    {"9s 9d", "Jh 7c 2d", false, false},        // a pair below the top card
    {"7s 6s", "Kh 7c 2d", false, false},        // middle pair
    {"7s 2s", "Kh 7c 2d", true, false},         // two pair with both cards
    {"Ks 3d", "Kh Kc 2d", true, false},         // trips over the board's pair
    {"Ad 3d", "Kh Kc 2d", false, false},        // only the board's pair
    {"6h 5h", "4c 3d 2s Kh", true, true},       // a straight, still open to a higher one
    {"Ah 2c", "9h 8h 7h 6h 5h", false, false},  // the board's straight flush plays
    {"Ah 2c", "Kh Qh Jh Th 3h", true, false},   // the royal flush beats the board's flush
    {"Ah 5h", "Kh 7h 2d", false, true},         // four to the flush
    {"9c 8d", "Ts 7h 2d", false, true},         // open at both ends
    {"9c 8d", "Ts 7h 2d 3c 4c", false, false},  // nothing left to come
    {"Ac Kd", "Qs Jh 2d", false, false},        // ace to jack is open at one end only
    {"5c 4d", "Ks Kh Kd Kc", false, false},     // the board's four of a kind
};

TEST(MadeHand, TopPairOrBetterAndDraws) {
  for (const HoldingCase& c : kHoldings) {
    SCOPED_TRACE(std::string(c.hole) + " on " + c.board);
    std::vector<Card> hole = *ParseCards(c.hole), board = *ParseCards(c.board);
    EXPECT_EQ(TopPairOrBetter(hole, board), c.top_pair_or_better);
    EXPECT_EQ(Drawing(hole, board), c.drawing);
  }
}

}  // namespace
}  // namespace engine
