/*
 * Turns a bot's settings and its seat's view of the table into one move. BotDecide condenses the
 * view into a Spot and passes it to the move function for the style, which builds its answer from
 * the small helpers here. Amounts go through RaiseTo to be fitted to the legal range, and chance
 * is drawn from the caller's Rng.
 */
#include "engine/bot.h"

#include <algorithm>
#include <array>

#include "engine/bot_moves.h"
#include "engine/spot.h"

namespace engine {

std::string_view BotStyleWord(BotStyle style) {
  switch (style) {
    case BotStyle::kTight:
      return "tight";
    case BotStyle::kLoose:
      return "loose";
    case BotStyle::kAggressive:
      return "aggressive";
    case BotStyle::kEquity:
      return "equity";
    case BotStyle::kCaller:
      return "caller";
    case BotStyle::kRandom:
      return "random";
    case BotStyle::kManiac:
      return "maniac";
    case BotStyle::kBettor:
      return "bettor";
    case BotStyle::kStation:
      return "station";
    case BotStyle::kTag:
      return "tag";
  }
  return "";
}

// Compares against BotStyleWord, so each word is spelled in one place. The match is exact,
// including case, and a new style must join this list or its word will not parse.
std::optional<BotStyle> ParseBotStyle(std::string_view word) {
  for (BotStyle style : {BotStyle::kTight, BotStyle::kLoose, BotStyle::kAggressive,
                         BotStyle::kEquity, BotStyle::kCaller, BotStyle::kRandom, BotStyle::kManiac,
                         BotStyle::kBettor, BotStyle::kStation, BotStyle::kTag}) {
    if (BotStyleWord(style) == word) return style;
  }
  return std::nullopt;
}

namespace bots {

BotMove Make(ActionKind kind, std::int64_t amount) { return BotMove{kind, amount}; }

BotMove Passive(const Spot& spot) {
  return Make(spot.to_call > 0 ? ActionKind::kCall : ActionKind::kCheck);
}

BotMove RaiseTo(const Spot& spot, std::int64_t to) {
  if (!spot.may_raise || spot.max_raise_to <= spot.current_bet) return Passive(spot);
  // With a minimum of 40 and an all-in of 500, a wish for 25 becomes 40 and one for 900 becomes
  // 500.
  to = std::clamp(to, spot.min_raise_to, spot.max_raise_to);
  return Make(spot.current_bet == 0 ? ActionKind::kBet : ActionKind::kRaise, to);
}

// Steps of one millionth, at most 0.999999, so a test Chance(rng) < p never succeeds for p = 0 and
// always does for p = 1.
double Chance(Rng& rng) { return Uniform(rng, 1000000) / 1e6; }

int Samples(const BotSettings& settings) {
  // At least one sample is taken even if the setting is zero or negative. In quick mode 2000
  // becomes 150, while 100 stays 100.
  int samples = std::max(1, settings.samples);
  return settings.monte_carlo ? samples : std::min(samples, kQuickSamples);
}

namespace {

BotMove RandomMove(const Spot& s, Rng& rng) {
  std::uint32_t pick = Uniform(rng, 3);
  // When there is nothing to call, this pick and the next both end in a check.
  if (pick == 0) return Make(s.to_call > 0 ? ActionKind::kFold : ActionKind::kCheck);
  if (pick == 1 || !s.may_raise) return Passive(s);
  std::int64_t low = s.min_raise_to, all = s.max_raise_to;
  // The + 1 makes all-in reachable: from 40 to 100 the draw is Uniform(rng, 61), giving 0 to 60.
  // The cap at 1 << 30 keeps the span within 32 bits for huge stacks.
  std::int64_t amount =
      low >= all
          ? all
          : low +
                Uniform(rng,
                        static_cast<std::uint32_t>(std::min<std::int64_t>(all - low, 1 << 30)) + 1);
  return RaiseTo(s, amount);
}

}  // namespace
}  // namespace bots

BotMove BotDecide(const BotSettings& settings, const TableView& view,
                  std::span<const HandAction> actions, const LegalMoves& legal, Rng& rng,
                  std::span<const PlayerCounts> counts) {
  std::optional<Spot> spot = ReadSpot(view, actions, legal, counts);
  if (!spot) return bots::Make(ActionKind::kFold);
  // Styles with a case here return at once; tight, loose, aggressive and equity go on to the code
  // below.
  switch (settings.style) {
    case BotStyle::kCaller:
      return bots::Passive(*spot);
    case BotStyle::kRandom:
      return bots::RandomMove(*spot, rng);
    case BotStyle::kManiac:
      return bots::ManiacMove(*spot);
    case BotStyle::kBettor:
      return bots::BettorMove(*spot);
    case BotStyle::kStation:
      return bots::StationMove(*spot);
    case BotStyle::kTag:
      return bots::TagMove(*spot);
    default:
      break;
  }
  // Calling what nobody can match only gets it back: never a fold.
  if (spot->to_call > 0 && spot->price == 0) return bots::Passive(*spot);
  if (settings.style == BotStyle::kEquity) return bots::EquityMove(settings, *spot, rng);
  return spot->street == Street::kPreflop ? bots::PreflopMove(settings, *spot, rng)
                                          : bots::PostflopMove(settings, *spot, rng);
}

std::span<const std::string_view> BotNames() {
  // Static storage keeps the returned span valid after the call.
  static constexpr std::array<std::string_view, 12> kNames = {
      "Anton",  "Berta", "Cäsar", "Dora",  "Emil",   "Frieda",
      "Gustav", "Hilde", "Jakob", "Käthe", "Ludwig", "Martha"};
  return kNames;
}

}  // namespace engine
