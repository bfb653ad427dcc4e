#include "engine/void_hand.h"

#include "engine/flow.h"

namespace engine {

std::vector<VoidRefund> VoidHand(Table& table) {
  std::vector<VoidRefund> refunds;
  const bool live = HandLive(table);
  if (!live && !table.record.complete) return refunds;
  for (const HandSeat& dealt : table.record.seats) {
    SeatState& s = table.seats[static_cast<size_t>(dealt.seat)];
    if (s.occupied && s.name == dealt.name) {
      s.stack = dealt.stack;
    } else {
      // Stood up during the hand: what they took then was their stack, the
      // rest of their start is what they had put in.
      refunds.push_back(VoidRefund{dealt.seat, s.put_in});
      table.chips_out += s.put_in;
      s.left = false;
    }
    s.bet = 0;
    s.put_in = 0;
  }
  table.pot = 0;
  table.record.complete = false;
  table.street = Street::kComplete;  // not live, so that the clearing below applies
  ClearFinishedHand(table);
  flow::CheckChips(table);
  return refunds;
}

}  // namespace engine
