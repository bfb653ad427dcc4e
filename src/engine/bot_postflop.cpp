// After the flop. The equity against the opponents' ranges decides value bets and raises;
// facing a bet, the bot also defends about the share of its own range that the price demands
// (a pot-sized bet about half, a half-pot bet about two thirds), choosing the hands by their
// strength within that range and by the bettor's strong hands they block, more against a
// player who bets more than a typical one and less against one who bets less. Bet and raise
// sizes come from the board and the street alone, the same for value and for bluffs;
// continuation bets, bluffs and raises with draws or weak hands come at the style's rates,
// more often against players who fold much. One pair or two pair does not re-raise a line of
// bet and raise unless the equity against the ranges that took that line is overwhelming.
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

size_t ComboIndex(const Combo& hole) {
  Card low = std::min(hole[0], hole[1]), high = std::max(hole[0], hole[1]);
  return static_cast<size_t>(high * (high - 1) / 2 + low);
}

// What the bot knows of its hand here.
struct Reading {
  double equity = 0;  // against the opponents' ranges
  int opponents = 0;
  double scale = 1;  // thresholds t heads-up become t^scale against more players
  double wet = 0;
  double standing = 0;  // the share of its own range (as others see it) that is weaker
  double blocked = 0;   // the share of the aggressor's strong hands its cards hold, above a
                        // random pair of cards' share
  double folds = 1;     // how much more than a typical player the opponents fold to bets
};

// The share of the aggressor's strong hands (the best third of the range) that hold one of
// the bot's cards, less what any two cards would hold.
double Blocked(const Spot& s, const Weights& range, std::span<const float> strength,
               std::span<const int> order) {
  double total = 0;
  for (int i : order) total += range[static_cast<size_t>(i)];
  double below = 0, strong = 0, held = 0;
  std::uint64_t mine = std::uint64_t{1} << s.hole[0] | std::uint64_t{1} << s.hole[1];
  std::span<const Combo> combos = AllCombos();
  for (int i : order) {
    double w = range[static_cast<size_t>(i)];
    below += w;
    if (total <= 0 || below / total < 2.0 / 3 || strength[static_cast<size_t>(i)] <= 0) continue;
    const Combo& c = combos[static_cast<size_t>(i)];
    strong += w;
    if ((std::uint64_t{1} << c[0] | std::uint64_t{1} << c[1]) & mine) held += w;
  }
  constexpr double kAnyTwo = 2.0 * 49 / 1176;  // hands of the rest that hold one of two cards
  return strong > 0 ? held / strong - kAnyTwo : 0;
}

Reading Read(const BotSettings& settings, const Spot& s, Rng& rng) {
  Reading r;
  std::vector<int> seats = s.opponents;
  seats.push_back(s.me);
  std::vector<Weights> ranges = RangesOf(s, seats);
  Weights own = ranges.back();
  ranges.pop_back();
  r.equity = RangeEquity(s.hole, s.board, ranges, Samples(settings), rng);
  r.opponents = static_cast<int>(s.opponents.size());
  r.scale = std::pow(r.opponents, 0.75);
  r.wet = Wetness(s.board);
  std::vector<float> strength = BoardStrengths(s.board);
  std::vector<int> order = StrengthOrder(strength);
  size_t me = ComboIndex(s.hole);
  double total = 0, below = 0;
  for (int i : order) {
    auto k = static_cast<size_t>(i);
    if (strength[k] <= 0) continue;  // holds a card of the board
    total += own[k];
    if (strength[k] < strength[me]) below += own[k];
  }
  r.standing = total > 0 ? below / total : 0.5;
  auto aggressor = std::find(s.opponents.begin(), s.opponents.end(), s.street_aggressor);
  if (aggressor != s.opponents.end()) {
    r.blocked =
        Blocked(s, ranges[static_cast<size_t>(aggressor - s.opponents.begin())], strength, order);
  }
  r.folds = 10;
  for (int o : s.opponents) r.folds = std::min(r.folds, TendenciesOf(s, o).fold);
  return r;
}

// A bet or raise as a share of the pot: the same for every hand in a spot, larger on boards
// with draws and on later streets.
double BetShare(const Spot& s, double wet) {
  double later = s.street == Street::kRiver ? 0.1 : s.street == Street::kTurn ? 0.05 : 0.0;
  return 0.5 + 0.2 * wet + later;
}

BotMove Bet(const Spot& s, double wet) {
  return RaiseTo(s, static_cast<std::int64_t>(BetShare(s, wet) * double(s.pot)));
}

// The total a raise goes to: a share of the pot after the call, all-in from half the stack.
std::int64_t RaiseTotal(const Spot& s, double wet) {
  double share = BetShare(s, wet) + 0.2;
  auto to = s.current_bet + static_cast<std::int64_t>(share * double(s.pot + s.to_call));
  return to * 2 >= s.max_raise_to ? s.max_raise_to : to;
}

BotMove Raise(const Spot& s, double wet) { return RaiseTo(s, RaiseTotal(s, wet)); }

// Nobody has bet: value, continuation bets and bluffs, all at one size.
BotMove Unopened(const StyleNumbers& style, const Spot& s, const Reading& r, Rng& rng) {
  bool river = s.street == Street::kRiver;
  int n = r.opponents;
  if (r.equity >= std::pow(style.value, r.scale)) {
    if (r.equity > 0.92 && r.wet < 0.3 && !river && Chance(rng) < 0.2) {
      return Make(ActionKind::kCheck);
    }
    return Bet(s, r.wet);
  }
  double folds = std::clamp(r.folds, 0.2, 2.0);
  bool my_flop = s.street == Street::kFlop && s.preflop_aggressor == s.me && n <= 2;
  if (my_flop && Chance(rng) < style.cbet * (1 - 0.4 * r.wet) / n * folds) return Bet(s, r.wet);
  // Bluffs: fewer on wet boards and into several players; semi-bluffs with some equity
  // before the river, hands with nothing on it.
  bool draw = !river && (r.equity >= 0.3 || Drawing(s.hole, s.board));
  bool nothing = river && r.equity < 0.2;
  if (draw || nothing) {
    double rate = style.bluff * (1 - 0.5 * r.wet) / n * (draw ? 1.5 : 1.0) * folds;
    if (Chance(rng) < rate) return Bet(s, r.wet);
  }
  return Make(ActionKind::kCheck);
}

// The line of the round's first bet.
BetLine AggressorLine(const Spot& s) {
  for (const SeenAction& a : s.history) {
    if (a.street == s.street && a.kind == ActionKind::kBet) return LineOf(s, a);
  }
  return BetLine::kLead;
}

// Those who still answer the last bet or raise with the bot (the bot among them), or 0 when
// someone has called it already: then it is no longer a bluff's success alone that the bot's
// fold decides.
int Defenders(const Spot& s) {
  std::vector<int> answered;
  for (auto it = s.history.rbegin(); it != s.history.rend() && it->street == s.street; ++it) {
    if (it->kind == ActionKind::kBet || it->kind == ActionKind::kRaise) break;
    if (it->kind == ActionKind::kCall) return 0;
    answered.push_back(it->seat);
  }
  int defenders = 1;
  for (int o : s.opponents) {
    bool done = std::find(answered.begin(), answered.end(), o) != answered.end();
    defenders += o != s.street_aggressor && !done;
  }
  return defenders;
}

// Whether the hand is among those of its range that defend against the bet: the price asks a
// share of the range that keeps the bettor's bluffs from paying (shared by those still to
// answer), more against a player who bets or raises more than a typical one.
bool Defends(const StyleNumbers& style, const Spot& s, const Reading& r) {
  int defenders = Defenders(s);
  if (defenders == 0) return false;
  double before = double(s.pot - s.to_call);  // roughly the pot the bet went into
  double must = before / std::max(1.0, before + double(s.price));
  double share = 1 - std::pow(1 - must, 1.0 / defenders);
  const Tendencies& t = TendenciesOf(s, s.street_aggressor);
  double often = s.raises >= 2 ? t.raise : BetFactor(t, AggressorLine(s), s.street);
  // On the river a call sees all its equity: every style defends nearly the full share there.
  double defend = s.street == Street::kRiver ? (1 + style.defend) / 2 : style.defend;
  share *= defend * std::clamp(std::sqrt(often), 0.5, 1.25) * (s.raises >= 2 ? 0.6 : 1.0);
  share = std::min(share, 0.8);  // the weakest hands beat not even a bluff
  return r.standing + r.blocked >= 1 - share;
}

BotMove Facing(const StyleNumbers& style, const Spot& s, const Reading& r, Rng& rng) {
  bool river = s.street == Street::kRiver;
  // What no opponent can match goes back, and is no part of the price nor of the pot.
  double pot = double(s.pot - (s.to_call - s.price));
  double odds = double(s.price) / (pot + double(s.price));
  // Re-raising a bet and a raise with one pair or two pair commits the stack against a range
  // that beats it; only the ranges' verdict can overrule that.
  bool modest = MadeCategory(s.hole, s.board) <= Category::kTwoPair;
  bool no_reraise = s.raises >= 2 && modest && r.equity < 0.8;
  double raise = std::pow(style.raise + 0.05 * (s.raises - 1), r.scale);
  if (r.equity >= raise && !no_reraise && s.may_raise) return Raise(s, r.wet);
  // Raises without the goods, heads-up against a first bet: draws before the river, and now
  // and then the weakest hands of the range; the more often the bettor folds beyond what the
  // raise needs to work, the more often.
  if (s.raises == 1 && s.may_raise && r.opponents == 1) {
    double folds = std::clamp(kTypicalFold * TendenciesOf(s, s.street_aggressor).fold, 0.0, 0.95);
    double risk = double(RaiseTotal(s, r.wet) - s.bet);
    double works = risk / (risk + double(s.pot));  // how often it must win the pot at once
    double extra = std::clamp(2 * (folds - works), 0.0, 0.8);
    bool draw = !river && Drawing(s.hole, s.board);
    if (draw && Chance(rng) < style.semi + extra) return Raise(s, r.wet);
    if (r.standing < 0.4 && Chance(rng) < style.raise_bluff + extra) return Raise(s, r.wet);
  }
  // Before the river a call has to stand more bets to see its equity, out of position more.
  double later = s.street == Street::kFlop ? 0.09 : s.street == Street::kTurn ? 0.04 : 0.0;
  double need = odds + style.call_extra + (river ? 0.0 : later + (s.in_position ? 0.0 : 0.02));
  // Most of the stack on one pair or two pair after more than a bet: the range must agree.
  if (modest && s.raises >= 2 && s.to_call * 2 >= s.stack) need += 0.1;
  if (r.equity >= need || Defends(style, s, r)) return Make(ActionKind::kCall);
  return Make(ActionKind::kFold);
}

}  // namespace

BotMove PostflopMove(const BotSettings& settings, const Spot& s, Rng& rng) {
  StyleNumbers style = NumbersOf(settings.style);
  if (s.opponents.empty()) return Passive(s);
  Reading r = Read(settings, s, rng);
  return s.to_call == 0 ? Unopened(style, s, r, rng) : Facing(style, s, r, rng);
}

}  // namespace engine::bots
