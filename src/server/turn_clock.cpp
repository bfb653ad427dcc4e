/*
 * Remembers for whom the turn runs and how many actions came before it, and looks for the seat's
 * own move among the later ones.
 */
#include "server/turn_clock.h"

#include <algorithm>

namespace server {

bool TurnClock::Runs(int64_t hand, int seat, std::span<const engine::HandAction> actions) const {
  // An action list shorter than at the start cannot continue this turn; checking that also keeps
  // the iterator below in range.
  if (hand != hand_ || seat != seat_ || actions_ > actions.size()) return false;
  return std::none_of(actions.begin() + static_cast<std::ptrdiff_t>(actions_), actions.end(),
                      [seat](const engine::HandAction& a) { return a.seat == seat; });
}

void TurnClock::Start(int64_t hand, int seat, size_t actions) {
  hand_ = hand;
  seat_ = seat;
  actions_ = actions;
}

}  // namespace server
