// Bots: each decides from what a seated player knows (its view of the table with its own
// cards, the actions of this hand so far) and answers with a move for Act. Before the flop,
// equities against random hands come from the starting-hand table; everything else is sampled.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/rng.h"
#include "engine/table.h"
#include "engine/tendencies.h"
#include "engine/view.h"

namespace engine {

enum class BotStyle : int {
  kTight,       // few hands, raised; folds to strength
  kLoose,       // many hands, limps and calls a lot
  kAggressive,  // a fair number of hands, bets and raises far more than it calls
  kEquity,      // the baseline: equity against random hands decides
  kCaller,      // test opponent: checks or calls everything
  kRandom,      // test opponent: a random legal move
  // Opponents that measure how well the styles hold up against what a regular would try.
  kManiac,   // bets or raises the pot at every chance
  kBettor,   // c-bets every flop, bets half the pot when checked to, folds without top pair
  kStation,  // plays many hands, calls down with any pair or draw, never bets
  kTag,      // raises the best 15 % first in, bets and calls with top pair or better
};

// The style's word ("tight", "loose", "aggressive", "equity", "caller", "random", "maniac",
// "bettor", "station", "tag") and back.
std::string_view BotStyleWord(BotStyle style);
std::optional<BotStyle> ParseBotStyle(std::string_view word);

struct BotSettings {
  BotStyle style = BotStyle::kTight;
  int samples = 2000;       // Monte-Carlo samples for an equity estimate
  bool monte_carlo = true;  // false: quick, at most kQuickSamples samples
};

inline constexpr int kQuickSamples = 150;

// A bot's move, as Act takes it: fold, check, call, bet or raise; for bet and raise the total
// this round's bet is to reach, else 0.
struct BotMove {
  ActionKind kind = ActionKind::kFold;
  std::int64_t amount = 0;
  friend bool operator==(const BotMove&, const BotMove&) = default;
};

// The move of the view's viewer (it must be the seat to act, and `legal` what the rules allow
// it): always one that Legal allows, and never a fold when calling risks nothing. counts: what
// the table has seen of each seat's player while they sat (indexed by seat; empty: nothing).
BotMove BotDecide(const BotSettings& settings, const TableView& view,
                  std::span<const HandAction> actions, const LegalMoves& legal, Rng& rng,
                  std::span<const PlayerCounts> counts = {});

// German names for bots, at least ten.
std::span<const std::string_view> BotNames();

}  // namespace engine
