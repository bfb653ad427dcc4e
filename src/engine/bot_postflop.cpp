// After the flop: the equity against the opponents' narrowed ranges decides value bets and
// raises (sized by the board: larger when draws are about), calls by the pot odds, and
// continuation bets and bluffs at a rate that falls with wetter boards and larger sizes.
// One pair or two pair does not re-raise a line of bet and raise unless the equity against
// the ranges that took that line is overwhelming.
#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/bot_moves.h"
#include "engine/bot_style.h"
#include "engine/equity.h"
#include "engine/made_hand.h"
#include "engine/ranges.h"

namespace engine::bots {
namespace {

// 0 for a dry board, up to 1 when flushes and straights are possible or drawing.
double Wetness(std::span<const Card> board) {
  std::array<int, 4> suits{};
  unsigned ranks = 0;
  for (Card c : board) {
    ++suits[static_cast<size_t>(Suit(c))];
    ranks |= 1u << Rank(c);
  }
  int most = *std::max_element(suits.begin(), suits.end());
  double wet = most >= 3 ? 0.6 : most == 2 && board.size() < 5 ? 0.35 : 0.0;
  unsigned wheel = ranks << 1 | (ranks >> 12 & 1);  // the ace also below the deuce
  int best = 0;
  for (int low = 0; low <= 9; ++low) {
    best = std::max(best, std::popcount(wheel >> low & 0x1fu));
  }
  if (best >= 3) wet += best >= 4 ? 0.5 : 0.3;
  return std::min(1.0, wet);
}

}  // namespace

BotMove PostflopMove(const BotSettings& settings, const Spot& s, Rng& rng) {
  StyleNumbers style = NumbersOf(settings.style);
  if (s.opponents.empty()) return Passive(s);
  std::vector<Weights> ranges = OpponentRanges(s);
  double equity = RangeEquity(s.hole, s.board, ranges, Samples(settings), rng);
  int n = static_cast<int>(s.opponents.size());
  double scale = std::pow(n, 0.75);  // thresholds t heads-up become t^scale against n players
  double wet = Wetness(s.board);
  bool river = s.street == Street::kRiver;
  std::int64_t pot = s.pot;

  if (s.to_call == 0) {
    if (equity >= std::pow(style.value, scale)) {
      if (equity > 0.92 && wet < 0.3 && !river && Chance(rng) < 0.2)
        return Make(ActionKind::kCheck);
      double share = 0.5 + 0.45 * wet + 0.15 * Chance(rng);
      return RaiseTo(s, static_cast<std::int64_t>(share * double(pot)));
    }
    bool my_flop = s.street == Street::kFlop && s.preflop_aggressor == s.me && n <= 2;
    if (my_flop && Chance(rng) < style.cbet * (1 - 0.4 * wet) / n) {
      double share = 0.33 + 0.25 * wet;
      return RaiseTo(s, static_cast<std::int64_t>(share * double(pot)));
    }
    // Bluffs: fewer on wet boards and into several players; semi-bluffs with some equity
    // before the river, hands with nothing on it. A larger size needs to work less often,
    // so it is chosen less.
    double size = 0.5 + 0.25 * Chance(rng);
    bool draw = !river && equity >= 0.3;
    bool nothing = river && equity < 0.2;
    if (draw || nothing) {
      double rate = style.bluff * (1 - 0.5 * wet) * (0.6 / size) / n * (draw ? 1.5 : 1.0);
      if (Chance(rng) < rate) return RaiseTo(s, static_cast<std::int64_t>(size * double(pot)));
    }
    return Make(ActionKind::kCheck);
  }

  double odds = double(s.to_call) / double(pot + s.to_call);
  // Re-raising a bet and a raise with one pair or two pair commits the stack against a range
  // that beats it; only the ranges' verdict can overrule that.
  bool modest = MadeCategory(s.hole, s.board) <= Category::kTwoPair;
  bool no_reraise = s.raises >= 2 && modest && equity < 0.8;
  double raise = std::pow(style.raise + 0.05 * (s.raises - 1), scale);
  if (equity >= raise && !no_reraise && s.may_raise) {
    double share = 0.6 + 0.3 * wet;
    auto to = s.current_bet + static_cast<std::int64_t>(share * double(pot + s.to_call));
    if (to * 2 >= s.max_raise_to) to = s.max_raise_to;
    return RaiseTo(s, to);
  }
  double need = odds + style.call_extra;
  // Most of the stack on one pair or two pair after more than a bet: the range must agree.
  if (modest && s.raises >= 2 && s.to_call * 2 >= s.stack) need += 0.1;
  if (equity >= need) return Make(ActionKind::kCall);
  if (!river && s.raises == 1 && s.may_raise && equity >= 0.3 && Chance(rng) < style.bluff * 0.4) {
    auto to = s.current_bet + static_cast<std::int64_t>(0.7 * double(pot + s.to_call));
    return RaiseTo(s, to);
  }
  return Make(ActionKind::kFold);
}

}  // namespace engine::bots
