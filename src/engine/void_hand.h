// Calling off a hand: every chip goes back to where it was when the hand
// began, as if it had never been dealt. The server does this when it cannot
// store a hand's result, so that nothing it could not record counts.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/table.h"

namespace engine {

// What a player who stood up during the void hand had put into it and now
// takes with them.
struct VoidRefund {
  int seat = 0;
  std::int64_t chips = 0;
};

// For the hand in progress, or the one that has just ended: the stacks of
// those still seated are back to their size at the start, the chips of those
// who stood up meanwhile leave the table (listed in the result), and the
// table waits for the next hand with nothing in the pot. The hand's number
// stays used. Nothing happens (an empty result) when there is no such hand.
std::vector<VoidRefund> VoidHand(Table& table);

}  // namespace engine
