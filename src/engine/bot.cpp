#include "engine/bot.h"

#include <array>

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

protocol::Action BotDecide(const BotSettings&, const protocol::TableInfo&,
                           const protocol::StateView&, std::span<const HandAction>, Rng&) {
  protocol::Action action;
  action.Kind = "fold";
  return action;
}

std::span<const std::string_view> BotNames() {
  static constexpr std::array<std::string_view, 12> kNames = {
      "Anton",  "Berta", "Cäsar", "Dora",  "Emil",   "Frieda",
      "Gustav", "Hilde", "Jakob", "Käthe", "Ludwig", "Martha"};
  return kNames;
}

}  // namespace engine
