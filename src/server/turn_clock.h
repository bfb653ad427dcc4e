// The clock of the seat to act. It starts when a seat's turn begins and runs
// on, unchanged, while others act out of turn (a player standing up folds);
// the turn is over only once that seat has acted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/table.h"

namespace server {

class TurnClock {
 public:
  // Whether the running turn is the seat's in this hand and the seat has not
  // acted since it began (actions: the hand's so far).
  bool Runs(int64_t hand, int seat, std::span<const engine::HandAction> actions) const;
  // A new turn for the seat, after the hand's first `actions` actions.
  void Start(int64_t hand, int seat, size_t actions);

 private:
  int64_t hand_ = -1;
  int seat_ = -1;
  size_t actions_ = 0;
};

}  // namespace server
