/*
 * Turns finished hands into per-player tallies and tallies into factors. Observe replays a hand
 * through ReplayActions, sorts each counted action into a situation and adds to a Tally both what
 * the player did and how often a typical player would have done it. Read later divides the two
 * through Factor, and BetFactor picks the factor for a betting line. The tallies only grow, so
 * each finished hand should be passed to Observe once.
 */
#include "engine/tendencies.h"

#include <algorithm>

#include "engine/ranges.h"
#include "engine/spot.h"

namespace engine {
namespace {

constexpr double kHandsToTrust = 50;

// done / typical, leaning towards 1 while few hands or few chances are seen.
double Factor(const Tally& t, int hands) {
  // No chance seen yet reads as typical, and the division below stays defined.
  if (t.typical <= 0) return 1;
  // Two discounts multiply: hands seen, full at 50, and chances seen. With 25 hands, typical 4 and
  // done 8, the weight is 0.5 * 4/5 = 0.4 and seen is 2, giving 1 + 0.4 * 1 = 1.4.
  double weight = std::min(1.0, hands / kHandsToTrust) * t.typical / (t.typical + 1);
  double seen = t.done / t.typical;
  return std::clamp(1 + weight * (seen - 1), 0.1, 10.0);
}

void Add(Tally& t, bool done, double typical) {
  t.done += done ? 1 : 0;
  t.typical += typical;
}

bool Aggressive(ActionKind k) { return k == ActionKind::kBet || k == ActionKind::kRaise; }

void CountPreflop(const SeenAction& a, PlayerCounts& c) {
  // False for a big blind nobody raised: it has nothing to call, so only its chance to raise is
  // counted.
  bool facing = a.bet_before > a.own_before;
  Add(c.raise_pre, Aggressive(a.kind), TypicalRaise(a));
  if (facing) Add(c.call_pre, a.kind == ActionKind::kCall, TypicalCall(a));
}

void CountLater(const SeenAction& a, BetLine line, PlayerCounts& c) {
  if (a.bet_before > a.own_before) {
    // A call adds to the typical side of both tallies without adding to done, which lowers both
    // factors.
    Add(c.fold, a.kind == ActionKind::kFold, kTypicalFold);
    Add(c.raise, a.kind == ActionKind::kRaise, kTypicalRaise);
    return;
  }
  if (a.bet_before > 0) return;  // its own bet, answered by a raise: nothing new
  bool bet = a.kind == ActionKind::kBet;
  // A check lands here too, as a chance to bet that was not taken.
  double typical = TypicalBet(line) / Crowd(a.players);
  // Maps the street to an index into checked_to; the clamp keeps it within the three entries.
  auto street = static_cast<size_t>(std::clamp(static_cast<int>(a.street) - 2, 0, 2));
  Tally& tally = line == BetLine::kCbet        ? c.cbet
                 : line == BetLine::kCheckedTo ? c.checked_to[street]
                                               : c.lead;
  Add(tally, bet, typical);
}

}  // namespace

double TypicalBet(BetLine line) {
  switch (line) {
    case BetLine::kCbet:
      return kTypicalCbet;
    case BetLine::kCheckedTo:
      return kTypicalCheckedTo;
    case BetLine::kLead:
      return kTypicalLead;
  }
  return kTypicalLead;
}

double BetFactor(const Tendencies& t, BetLine line, Street street) {
  switch (line) {
    case BetLine::kCbet:
      return t.cbet;
    case BetLine::kCheckedTo:
      return t.checked_to[static_cast<size_t>(std::clamp(static_cast<int>(street) - 2, 0, 2))];
    case BetLine::kLead:
      return t.lead;
  }
  return 1;
}

Tendencies Read(const PlayerCounts& counts) {
  Tendencies t;
  t.open = Factor(counts.raise_pre, counts.hands);
  t.call = Factor(counts.call_pre, counts.hands);
  t.cbet = Factor(counts.cbet, counts.hands);
  for (size_t i = 0; i < t.checked_to.size(); ++i) {
    t.checked_to[i] = Factor(counts.checked_to[i], counts.hands);
  }
  t.lead = Factor(counts.lead, counts.hands);
  t.fold = Factor(counts.fold, counts.hands);
  t.raise = Factor(counts.raise, counts.hands);
  return t;
}

void Observe(const HandRecord& hand, std::span<PlayerCounts> by_seat) {
  int seats = static_cast<int>(by_seat.size());
  // Sized to cover every seat dealt in, even beyond by_seat, so that the replay sees the whole
  // table.
  for (const HandSeat& s : hand.seats) seats = std::max(seats, s.seat + 1);
  std::vector<bool> dealt(static_cast<size_t>(seats), false);
  for (const HandSeat& s : hand.seats) {
    if (s.seat >= 0) dealt[static_cast<size_t>(s.seat)] = true;
  }
  std::vector<SeenAction> seen = ReplayActions(hand.actions, dealt, hand.button);
  // The replay skips what names no seat; the rest pairs up with the record's actions.
  std::vector<const HandAction*> actions;
  for (const HandAction& a : hand.actions) {
    // Must drop exactly the actions the replay drops, because seen[i] and actions[i] are read as a
    // pair below.
    if (a.seat >= 0 && a.seat < seats) actions.push_back(&a);
  }
  int raiser = -1;
  bool checked = false;  // in this round so far
  for (size_t i = 0; i < seen.size(); ++i) {
    const SeenAction& a = seen[i];
    if (i > 0 && seen[i - 1].street != a.street) checked = false;
    // Timed-out moves and seats beyond by_seat still update raiser and checked, since they shape
    // the situation of the others.
    if (a.street == Street::kPreflop && Aggressive(a.kind)) raiser = a.seat;
    bool counted = a.seat < static_cast<int>(by_seat.size()) && !actions[i]->timed_out &&
                   a.kind != ActionKind::kSmallBlind && a.kind != ActionKind::kBigBlind;
    if (counted) {
      PlayerCounts& c = by_seat[static_cast<size_t>(a.seat)];
      if (a.street == Street::kPreflop) {
        CountPreflop(a, c);
      } else {
        // This comes before the checked test, so the last preflop raiser's chance counts as a
        // c-bet even after a check.
        bool cbet = a.street == Street::kFlop && a.seat == raiser && a.raises_before == 0;
        CountLater(a, cbet ? BetLine::kCbet : checked ? BetLine::kCheckedTo : BetLine::kLead, c);
      }
    }
    // Updated after counting, so an action is judged only by the checks before it.
    checked = checked || a.kind == ActionKind::kCheck;
  }
  for (const HandSeat& s : hand.seats) {
    if (s.seat >= 0 && s.seat < static_cast<int>(by_seat.size())) {
      ++by_seat[static_cast<size_t>(s.seat)].hands;
    }
  }
}

}  // namespace engine
