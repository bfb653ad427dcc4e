// Bots: each decides from what a seated player knows (its own snapshot with its own cards,
// the actions of this hand so far, the table's blinds) and answers with the message a
// client would send. Before the flop, equities against random hands come from the
// starting-hand table; everything else is sampled.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "engine/rng.h"
#include "engine/table.h"
#include "protocol/messages.h"

namespace engine {

enum class BotStyle : int {
  kTight,       // few hands, raised; folds to strength
  kLoose,       // many hands, limps and calls a lot
  kAggressive,  // a fair number of hands, bets and raises far more than it calls
  kEquity,      // the baseline: equity against random hands decides
  kCaller,      // test opponent: checks or calls everything
  kRandom,      // test opponent: a random legal move
};

// The style's word ("tight", "loose", "aggressive", "equity", "caller", "random") and back.
std::string_view BotStyleWord(BotStyle style);
std::optional<BotStyle> ParseBotStyle(std::string_view word);

struct BotSettings {
  BotStyle style = BotStyle::kTight;
  int samples = 2000;       // Monte-Carlo samples for an equity estimate
  bool monte_carlo = true;  // false: quick, at most kQuickSamples samples
};

inline constexpr int kQuickSamples = 150;

// The move of the seat view.You in view (it must be the seat to act, and `legal` what the
// rules allow it): kind and amount exactly as a client sends them (bet/raise: the total this
// round's bet is to reach).
protocol::Action BotDecide(const BotSettings& settings, const protocol::TableInfo& table,
                           const protocol::StateView& view, std::span<const HandAction> actions,
                           const LegalMoves& legal, Rng& rng);

// German names for bots, at least ten.
std::span<const std::string_view> BotNames();

}  // namespace engine
