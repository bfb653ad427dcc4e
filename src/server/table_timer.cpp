#include "server/table_timer.h"

namespace server {

TimerPlan PlanTimer(const TimerInput& in) {
  const engine::Table& table = *in.table;
  const TableTimer running = in.running;
  if (!engine::HandLive(table)) {
    if (!in.writable) {
      // No hand is dealt that could not be stored; writing is tried again.
      if (running == TableTimer::kStoreRetry) return {running, std::nullopt};
      return {TableTimer::kStoreRetry, in.delays.storeRetry};
    }
    if (!engine::CanStartHand(table)) return {TableTimer::kNone, std::nullopt};
    if (running == TableTimer::kNextHand) return {running, std::nullopt};
    // The pause lies between two hands; the first of a new game starts at once.
    return {TableTimer::kNextHand, in.afterHand ? in.delays.pause : std::chrono::milliseconds(0)};
  }
  const int seat = engine::ToAct(table);
  if (seat < 0) return {running, std::nullopt};
  // The turn goes on, clock and all, while others act out of turn (a player
  // standing up folds): it has passed only when this seat has acted since.
  if ((running == TableTimer::kTurn || running == TableTimer::kBot) &&
      in.clock->Runs(engine::HandNumber(table), seat, engine::HandActions(table))) {
    return {running, std::nullopt};
  }
  if (in.botToAct) return {TableTimer::kBot, in.delays.bot};
  return {TableTimer::kTurn, in.delays.turn};
}

}  // namespace server
