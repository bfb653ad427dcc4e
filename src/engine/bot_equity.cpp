// The baseline bot: the equity of its hand against the players still in it, as if they held
// random hands, less a share for every bet or raise it faces in the round, decides. Enough for
// value: bet or raise about three quarters of the pot (all-in when short; now and then only
// check or call a very strong hand). Otherwise call when the equity beats the pot odds by a
// margin, larger out of position and with a short stack; now and then bluff.
#include <algorithm>
#include <cmath>

#include "engine/bot_moves.h"
#include "engine/equity.h"
#include "engine/preflop.h"

namespace engine::bots {
namespace {

constexpr double kCallMargin = 0.04;  // equity needed above the pot odds to call
constexpr double kValue = 0.68;       // equity from which it bets or raises for value
constexpr double kBluff = 0.03;       // chance to bet or raise without the equity for it
constexpr double kSlowPlay = 0.15;    // chance to only check or call a very strong hand
constexpr double kSize = 0.75;        // bet size as a share of the pot
constexpr double kRespect = 0.08;     // equity taken off for each bet or raise faced

// Bet or raise by about `share` of the pot, at least the minimum, at most all-in.
BotMove Aggress(const Spot& s, double share) {
  if (s.current_bet == 0) return RaiseTo(s, static_cast<std::int64_t>(share * double(s.pot)));
  auto by = static_cast<std::int64_t>(share * double(s.pot + s.to_call));
  return RaiseTo(s, s.current_bet + by);
}

}  // namespace

BotMove EquityMove(const BotSettings& settings, const Spot& s, Rng& rng) {
  int opponents = static_cast<int>(s.opponents.size());
  double equity = s.board.empty()
                      ? PreflopEquity(HandClass(s.hole[0], s.hole[1]), opponents)
                      : MonteCarloEquity(s.hole, s.board, opponents, Samples(settings), rng);
  if (opponents == 0) equity = 1;
  int faced = 0;
  for (const SeenAction& a : s.history) {
    faced += a.street == s.street && a.seat != s.me &&
             (a.kind == ActionKind::kBet || a.kind == ActionKind::kRaise);
  }
  // Bets and raises make the others' hands stronger than random ones.
  equity = std::max(0.0, equity - kRespect * faced);
  double margin = kCallMargin;
  if (!s.in_position) margin += 0.03;
  bool short_stack = s.stack < 15 * s.big_blind;
  if (short_stack) margin += 0.03;
  // Several opponents share the pot: the equity to bet for value falls with their number.
  double value = kValue / std::sqrt(std::max(1, opponents));
  double pot_odds = s.to_call > 0 ? double(s.to_call) / double(s.pot + s.to_call) : 0;

  if (equity >= value && s.may_raise) {
    if (equity > 0.85 && Chance(rng) < kSlowPlay) return Passive(s);
    if (short_stack) return RaiseTo(s, s.max_raise_to);
    return Aggress(s, kSize * (0.75 + 0.5 * Chance(rng)));
  }
  if (s.to_call == 0) {
    if (s.may_raise && Chance(rng) < kBluff) return Aggress(s, kSize * 0.6);
    return Make(ActionKind::kCheck);
  }
  if (equity >= pot_odds + margin) return Make(ActionKind::kCall);
  if (s.may_raise && Chance(rng) < kBluff / 3) return Aggress(s, kSize);
  return Make(ActionKind::kFold);
}

}  // namespace engine::bots
