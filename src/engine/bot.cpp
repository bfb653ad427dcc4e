// How the bots play: the equity of their hand against the players still in it (Monte-Carlo,
// or a quick estimate), less a share for every bet or raise they face in the round, decides.
// Enough for value: bet or raise about a share of the pot (all-in when short; now and then
// only check or call a very strong hand). Otherwise call when the equity beats the pot odds by
// the style's margin, larger out of position and with a short stack; now and then bluff.
#include "engine/bot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/equity.h"
#include "engine/eval.h"

namespace engine {

std::string_view BotStyleWord(BotStyle style) {
  switch (style) {
    case BotStyle::kTight:
      return "tight";
    case BotStyle::kLoose:
      return "loose";
    case BotStyle::kAggressive:
      return "aggressive";
    case BotStyle::kCaller:
      return "caller";
    case BotStyle::kRandom:
      return "random";
  }
  return "";
}

std::optional<BotStyle> ParseBotStyle(std::string_view word) {
  for (BotStyle style : {BotStyle::kTight, BotStyle::kLoose, BotStyle::kAggressive,
                         BotStyle::kCaller, BotStyle::kRandom}) {
    if (BotStyleWord(style) == word) return style;
  }
  return std::nullopt;
}

namespace {

struct Style {
  double call_margin;  // equity needed above the pot odds to call
  double value_raise;  // equity from which the bot bets or raises for value
  double bluff;        // chance to bet or raise without the equity for it
  double slow_play;    // chance to only check or call a very strong hand
  double size;         // bet size as a share of the pot
  double respect;      // equity taken off for each bet or raise faced in this round
};

Style StyleOf(BotStyle style) {
  switch (style) {
    case BotStyle::kTight:
      return {0.04, 0.68, 0.03, 0.15, 0.75, 0.08};
    case BotStyle::kLoose:
      return {-0.01, 0.7, 0.05, 0.15, 0.65, 0.1};
    case BotStyle::kAggressive:
      return {0.01, 0.66, 0.07, 0.1, 0.8, 0.1};
    default:
      return {0, 1, 0, 0, 0.5, 0};
  }
}

protocol::Action Make(std::string kind, std::int64_t amount = 0) {
  protocol::Action action;
  action.Kind = std::move(kind);
  action.Amount = amount;
  return action;
}

struct Situation {
  std::int64_t stack = 0, bet = 0, to_call = 0, pot = 0, current_bet = 0, min_raise = 0;
  bool may_raise = true;
  int opponents = 0;
  int aggression = 0;  // bets and raises of others in this round
  bool in_position = false;
};

Situation Read(const protocol::StateView& view, std::span<const HandAction> actions) {
  Situation s;
  std::span<const protocol::SeatView> seats = protocol::Items(view.Seats);
  const protocol::SeatView& me = seats[static_cast<size_t>(view.You)];
  s.stack = me.Stack;
  s.bet = me.Bet;
  s.current_bet = view.CurrentBet;
  s.min_raise = view.MinRaise;
  s.to_call = std::max<std::int64_t>(0, view.CurrentBet - me.Bet);
  s.pot = view.Pot;
  for (const protocol::SeatView& seat : seats) {
    s.pot += seat.Bet;
    if (seat.Seat != view.You && seat.InHand && !seat.Folded) ++s.opponents;
  }
  // After acting in this round the bot may raise again only facing a full raise.
  Street street = Street::kPreflop;
  for (Street word : {Street::kFlop, Street::kTurn, Street::kRiver}) {
    if (StreetWord(word) == view.Street) street = word;
  }
  for (const HandAction& a : actions) {
    if (a.seat == view.You && a.street == street && a.kind != "small_blind" &&
        a.kind != "big_blind") {
      s.may_raise = view.CurrentBet - a.to >= view.MinRaise;
    }
    if (a.seat != view.You && a.street == street && (a.kind == "bet" || a.kind == "raise")) {
      ++s.aggression;
    }
  }
  // In position: every other seat still able to act comes before the bot after the flop
  // (the order starts left of the button and ends with it).
  int n = static_cast<int>(seats.size());
  auto order = [&](std::int64_t seat) { return (seat - view.Button - 1 + 2 * n) % n; };
  s.in_position = true;
  for (const protocol::SeatView& other : seats) {
    if (other.Seat != view.You && other.InHand && !other.Folded && !other.AllIn &&
        order(other.Seat) > order(view.You)) {
      s.in_position = false;
    }
  }
  return s;
}

double Chance(Rng& rng) { return Uniform(rng, 1000000) / 1e6; }

// Bet or raise to about `share` of the pot, at least the minimum, at most all-in.
protocol::Action Aggress(const Situation& s, double share) {
  std::int64_t all = s.stack + s.bet;
  if (all <= s.current_bet) return Make("call");  // all it has does not even cover the bet
  if (s.current_bet == 0) {
    std::int64_t amount =
        std::max<std::int64_t>(s.min_raise, static_cast<std::int64_t>(share * s.pot));
    return Make("bet", std::min(amount, all));
  }
  std::int64_t raise_by =
      std::max<std::int64_t>(s.min_raise, static_cast<std::int64_t>(share * (s.pot + s.to_call)));
  return Make("raise", std::min(s.current_bet + raise_by, all));
}

protocol::Action Passive(const Situation& s) { return Make(s.to_call > 0 ? "call" : "check"); }

protocol::Action RandomMove(const Situation& s, Rng& rng) {
  std::uint32_t pick = Uniform(rng, 3);
  if (pick == 0) return s.to_call > 0 ? Make("fold") : Make("check");
  if (pick == 1 || !s.may_raise || s.stack <= s.to_call) return Passive(s);
  std::int64_t low = s.current_bet + s.min_raise;
  std::int64_t all = s.stack + s.bet;
  std::int64_t amount =
      low >= all
          ? all
          : low +
                Uniform(rng,
                        static_cast<std::uint32_t>(std::min<std::int64_t>(all - low, 1 << 30)) + 1);
  return Make(s.current_bet == 0 ? "bet" : "raise", amount);
}

}  // namespace

protocol::Action BotDecide(const BotSettings& settings, const protocol::TableInfo& table,
                           const protocol::StateView& view, std::span<const HandAction> actions,
                           Rng& rng) {
  std::span<const protocol::SeatView> seats = protocol::Items(view.Seats);
  if (view.You < 0 || view.You >= static_cast<std::int64_t>(seats.size())) return Make("fold");
  Situation s = Read(view, actions);
  if (settings.style == BotStyle::kCaller) return Passive(s);
  if (settings.style == BotStyle::kRandom) return RandomMove(s, rng);

  std::vector<Card> hole, board;
  for (const std::string& text : protocol::Items(seats[static_cast<size_t>(view.You)].Cards)) {
    if (std::optional<Card> card = ParseCard(text)) hole.push_back(*card);
  }
  for (const std::string& text : protocol::Items(view.Board)) {
    if (std::optional<Card> card = ParseCard(text)) board.push_back(*card);
  }
  if (hole.size() != 2) return Passive(s);
  double equity = settings.monte_carlo && settings.samples > 0
                      ? MonteCarloEquity(hole, board, s.opponents, settings.samples, rng)
                      : QuickEquity(hole, board, s.opponents);

  Style style = StyleOf(settings.style);
  // Bets and raises make the others' hands stronger than random ones.
  equity = std::max(0.0, equity - style.respect * s.aggression);
  double margin = style.call_margin;
  if (!s.in_position) margin += 0.03;
  std::int64_t big_blind = std::max<std::int64_t>(1, table.BigBlind);
  bool short_stack = s.stack < 15 * big_blind;
  if (short_stack) margin += 0.03;
  // Several opponents share the pot: the equity to bet for value falls with their number.
  double value = style.value_raise / std::sqrt(std::max(1, s.opponents));
  double pot_odds = s.to_call > 0 ? double(s.to_call) / double(s.pot + s.to_call) : 0;

  if (equity >= value && s.may_raise) {
    if (equity > 0.85 && Chance(rng) < style.slow_play) return Passive(s);
    if (short_stack) return Aggress(s, 100);  // all-in
    return Aggress(s, style.size * (0.75 + 0.5 * Chance(rng)));
  }
  if (s.to_call == 0) {
    if (s.may_raise && Chance(rng) < style.bluff) return Aggress(s, style.size * 0.6);
    return Make("check");
  }
  if (equity >= pot_odds + margin) return Make("call");
  if (s.may_raise && Chance(rng) < style.bluff / 3) return Aggress(s, style.size);
  return Make("fold");
}

std::span<const std::string_view> BotNames() {
  static constexpr std::array<std::string_view, 12> kNames = {
      "Anton",  "Berta", "Cäsar", "Dora",  "Emil",   "Frieda",
      "Gustav", "Hilde", "Jakob", "Käthe", "Ludwig", "Martha"};
  return kNames;
}

}  // namespace engine
