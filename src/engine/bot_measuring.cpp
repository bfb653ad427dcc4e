// The measuring opponents: each plays one fixed line that a regular would try against the
// bots, so that poker-sim can tell how much of it they give away.
#include <algorithm>

#include "engine/bot_moves.h"
#include "engine/made_hand.h"
#include "engine/preflop.h"

namespace engine::bots {
namespace {

// The hand's rank among all starting hands against the others dealt in.
double StartingRank(const Spot& s) {
  return PreflopRank(HandClass(s.hole[0], s.hole[1]), std::clamp(s.dealt - 1, 1, kMaxOpponents));
}

BotMove Fold(const Spot& s) { return Make(s.to_call > 0 ? ActionKind::kFold : ActionKind::kCheck); }

BotMove ShareOfPot(const Spot& s, double share) {
  auto by = static_cast<std::int64_t>(share * double(s.pot + s.to_call));
  return RaiseTo(s, s.current_bet + by);
}

// Raises the best `open` share first in; against a raise re-raises a quarter of that and calls
// with more, against more raises only the very best go on.
BotMove RegularPreflop(const Spot& s, double open) {
  double rank = StartingRank(s);
  if (s.preflop_raises == 0) {
    if (rank >= open) return Fold(s);
    int limpers = 0;
    for (const SeenAction& a : s.history) limpers += a.kind == ActionKind::kCall;
    return RaiseTo(s, (3 + limpers) * s.big_blind);
  }
  bool first_raise = s.preflop_raises == 1;
  if (rank < open * (first_raise ? 0.25 : 0.12)) return RaiseTo(s, 3 * s.current_bet);
  if (rank < open * (first_raise ? 0.6 : 0.3)) return Passive(s);
  return Fold(s);
}

bool CheckedTo(const Spot& s) {
  return std::any_of(s.history.begin(), s.history.end(), [&](const SeenAction& a) {
    return a.street == s.street && a.seat != s.me && a.kind == ActionKind::kCheck;
  });
}

}  // namespace

BotMove ManiacMove(const Spot& s) {
  if (!s.may_raise) return Passive(s);
  return s.current_bet == 0 ? RaiseTo(s, s.pot) : ShareOfPot(s, 1.0);
}

BotMove BettorMove(const Spot& s) {
  if (s.street == Street::kPreflop) return RegularPreflop(s, 0.3);
  if (s.to_call > 0) return TopPairOrBetter(s.hole, s.board) ? Passive(s) : Fold(s);
  bool cbet = s.street == Street::kFlop && s.preflop_aggressor == s.me;
  if (cbet || CheckedTo(s)) return RaiseTo(s, s.pot / 2);
  return Make(ActionKind::kCheck);
}

BotMove StationMove(const Spot& s) {
  if (s.street == Street::kPreflop) {
    double rank = StartingRank(s);
    return rank < (s.preflop_raises >= 2 ? 0.3 : 0.6) ? Passive(s) : Fold(s);
  }
  if (s.to_call == 0) return Make(ActionKind::kCheck);
  // Any pair of its own, any draw, anything from a straight up.
  bool pair = Rank(s.hole[0]) == Rank(s.hole[1]);
  for (Card c : s.board) pair = pair || Rank(c) == Rank(s.hole[0]) || Rank(c) == Rank(s.hole[1]);
  bool more = MadeCategory(s.hole, s.board) >= Category::kStraight;
  return pair || more || Drawing(s.hole, s.board) ? Passive(s) : Fold(s);
}

BotMove TagMove(const Spot& s) {
  if (s.street == Street::kPreflop) return RegularPreflop(s, 0.15);
  bool top = TopPairOrBetter(s.hole, s.board);
  bool strong = top && MadeCategory(s.hole, s.board) >= Category::kTwoPair;
  if (s.to_call == 0) return top ? RaiseTo(s, s.pot * 2 / 3) : Make(ActionKind::kCheck);
  if (s.raises >= 2) return strong ? Passive(s) : Fold(s);
  if (strong) return ShareOfPot(s, 0.75);
  double price = double(s.to_call) / double(s.pot + s.to_call);
  if (top || (Drawing(s.hole, s.board) && price <= 0.25)) return Passive(s);
  return Fold(s);
}

}  // namespace engine::bots
