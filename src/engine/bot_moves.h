// What the bots share: making a move within what the rules allow, and the two ways of playing
// a hand (the baseline's and the styles').
#pragma once

#include "engine/bot.h"
#include "engine/spot.h"

namespace engine::bots {

protocol::Action Make(std::string kind, std::int64_t amount = 0);

// Check when free, else call.
protocol::Action Passive(const Spot& spot);

// A bet or raise to `to` (kept within the minimum and all-in); a call or check when the
// rules allow no raise or the stack does not cover more than the bet.
protocol::Action RaiseTo(const Spot& spot, std::int64_t to);

// A number in [0, 1).
double Chance(Rng& rng);

int Samples(const BotSettings& settings);

// The baseline: equity against random hands less a share for each bet faced.
protocol::Action EquityMove(const BotSettings& settings, const Spot& spot, Rng& rng);

// The styles tight, loose and aggressive: ranges, positions, sizes.
protocol::Action PreflopMove(const BotSettings& settings, const Spot& spot, Rng& rng);
protocol::Action PostflopMove(const BotSettings& settings, const Spot& spot, Rng& rng);

}  // namespace engine::bots
