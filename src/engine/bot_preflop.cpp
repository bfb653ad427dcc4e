// Before the flop. First in, the hand's rank among all starting hands against the players
// still to act decides: a position late in the round opens more hands, and more against
// players behind who defend less than a typical player. Facing a raise, the equity against
// the ranges of those who put chips in voluntarily, and the price, decide.
#include <algorithm>
#include <cmath>

#include "engine/bot_moves.h"
#include "engine/bot_style.h"
#include "engine/equity.h"
#include "engine/preflop.h"
#include "engine/ranges.h"

namespace engine::bots {
namespace {

bool Voluntary(ActionKind k) {
  return k == ActionKind::kCall || k == ActionKind::kBet || k == ActionKind::kRaise;
}

// How much wider to open against the players still to act: more against those who seldom
// call or re-raise, less against those who do it often.
double Steal(const Spot& s) {
  double defend = 0;
  int behind = 0;
  for (int o : s.opponents) {
    bool limped = std::any_of(s.history.begin(), s.history.end(), [&](const SeenAction& a) {
      return a.seat == o && a.kind == ActionKind::kCall;
    });
    if (limped) continue;
    const Tendencies& t = TendenciesOf(s, o);
    defend += (t.call + t.open) / 2;
    ++behind;
  }
  return behind == 0 ? 1.0 : std::clamp(1 / std::sqrt(defend / behind), 0.8, 1.6);
}

BotMove FirstIn(const StyleNumbers& style, const Spot& s, int hand_class, Rng& rng) {
  int limpers = 0;
  for (const SeenAction& a : s.history) limpers += a.kind == ActionKind::kCall;
  int behind = std::max(1, s.to_act_after);
  double rank = PreflopRank(hand_class, behind + limpers);
  std::int64_t bb = s.big_blind;
  if (s.to_call == 0) {  // the big blind, limped to: raise the best hands
    double share = OpenShare(behind) * style.open * 0.45;
    if (rank < share) return RaiseTo(s, s.current_bet + (3 + limpers) * bb);
    return Make(ActionKind::kCheck);
  }
  double share = OpenShare(s.to_act_after) * style.open * (limpers > 0 ? 0.75 : 1.0) * Steal(s);
  if (rank < share) {
    bool small_blind = s.to_act_after == 1 && s.bet > 0;
    std::int64_t to = small_blind ? 3 * bb : bb * 5 / 2 + limpers * bb;
    if (Chance(rng) < 0.5) to += bb / 2;
    return RaiseTo(s, to);
  }
  if (rank < share + style.limp * (0.5 + 0.5 * OpenShare(s.to_act_after)))
    return Make(ActionKind::kCall);
  return Make(ActionKind::kFold);
}

}  // namespace

BotMove PreflopMove(const BotSettings& settings, const Spot& s, Rng& rng) {
  StyleNumbers style = NumbersOf(settings.style);
  int hand_class = HandClass(s.hole[0], s.hole[1]);
  if (s.preflop_raises == 0) return FirstIn(style, s, hand_class, rng);

  // Facing a raise: equity against those who chose to play.
  std::vector<Weights> all = OpponentRanges(s);
  std::vector<Weights> active;
  for (size_t o = 0; o < s.opponents.size(); ++o) {
    bool played = false;
    for (const SeenAction& a : s.history)
      played = played || (a.seat == s.opponents[o] && Voluntary(a.kind));
    if (played) active.push_back(all[o]);
  }
  int n = static_cast<int>(active.size());
  double equity = RangeEquity(s.hole, {}, active, Samples(settings), rng);
  // What no opponent can match goes back, and is no part of the price nor of the pot.
  double price = double(s.price) / double(s.pot - s.to_call + 2 * s.price);
  double scale = std::pow(std::max(1, n), 0.75);
  int level = std::min(s.preflop_raises, 3);
  double reraise = std::pow(style.reraise + 0.03 * (level - 1), scale);
  std::int64_t all_in = s.max_raise_to;
  bool deep_enough = s.stack > 6 * s.to_call;

  if (equity >= reraise && s.may_raise) {
    std::int64_t to =
        level == 1 ? s.current_bet * (s.in_position ? 3 : 4) : s.current_bet * 23 / 10;
    for (const SeenAction& a : s.history) to += a.kind == ActionKind::kCall ? s.current_bet : 0;
    if (to * 10 >= all_in * 4 || level >= 3) to = all_in;
    return RaiseTo(s, to);
  }
  double need = price + style.call_margin + (s.in_position ? 0.0 : 0.03) + 0.02 * s.to_act_after;
  // A small pair calls a small price for the chance of a set.
  bool pair = Rank(s.hole[0]) == Rank(s.hole[1]);
  if (pair && level == 1 && deep_enough && s.to_call * 15 <= s.stack) need = std::min(need, price);
  if (equity >= need) return Make(ActionKind::kCall);
  if (level == 1 && s.may_raise && equity >= need - 0.08 && Chance(rng) < style.reraise_bluff) {
    return RaiseTo(s, s.current_bet * (s.in_position ? 3 : 4));
  }
  return Make(ActionKind::kFold);
}

}  // namespace engine::bots
