// Steps of a hand shared by the seating and the betting code (not part of the interface).
#pragma once

#include "engine/table.h"

namespace engine::flow {

// Folds the seat's live hand (announced like a move) and carries the hand on.
void Fold(Table& table, int seat, bool timed_out, Events& events);

// Debug builds stop when chips were created or lost.
void CheckChips(const Table& table);

}  // namespace engine::flow
