// What the bots share: making a move within what the rules allow, and the two ways of playing
// a hand (the baseline's and the styles').
#pragma once

#include "engine/bot.h"
#include "engine/spot.h"

namespace engine::bots {

BotMove Make(ActionKind kind, std::int64_t amount = 0);

// Check when free, else call.
BotMove Passive(const Spot& spot);

// A bet or raise to `to` (kept within the minimum and all-in); a call or check when the
// rules allow no raise or the stack does not cover more than the bet.
BotMove RaiseTo(const Spot& spot, std::int64_t to);

// A number in [0, 1).
double Chance(Rng& rng);

int Samples(const BotSettings& settings);

// The baseline: equity against random hands less a share for each bet faced.
BotMove EquityMove(const BotSettings& settings, const Spot& spot, Rng& rng);

// The styles tight, loose and aggressive: ranges, positions, sizes.
BotMove PreflopMove(const BotSettings& settings, const Spot& spot, Rng& rng);
BotMove PostflopMove(const BotSettings& settings, const Spot& spot, Rng& rng);

// The measuring opponents: fixed lines without chance.
BotMove ManiacMove(const Spot& spot);
BotMove BettorMove(const Spot& spot);
BotMove StationMove(const Spot& spot);
BotMove TagMove(const Spot& spot);

}  // namespace engine::bots
