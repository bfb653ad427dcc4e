// The numbers that make tight, loose and aggressive play differently.
#pragma once

#include "engine/bot.h"

namespace engine::bots {

struct StyleNumbers {
  // Before the flop.
  double open;           // factor on a typical player's share of hands raised first in
  double limp;           // share of hands beyond that only called first in
  double call_margin;    // equity above the price needed to call a raise
  double reraise;        // equity against the raiser's range from which it re-raises
  double reraise_bluff;  // chance to re-raise a hand just short of calling
  // After the flop (thresholds heads-up; more opponents lower them).
  double value;        // equity against the ranges to bet for value
  double raise;        // equity to raise a bet for value
  double call_extra;   // equity above the pot odds needed to call
  double cbet;         // chance of a continuation bet without value
  double bluff;        // chance of a bluff when checked to
  double semi;         // chance of raising a bet with a draw
  double raise_bluff;  // chance of raising a bet with a weak hand
  double defend;       // share of what the price demands it defends against a typical bettor
};

inline StyleNumbers NumbersOf(BotStyle style) {
  switch (style) {
    case BotStyle::kLoose:
      return {1.0, 0.1, 0.0, 0.64, 0.03, 0.62, 0.78, 0.0, 0.45, 0.08, 0.15, 0.03, 0.85};
    case BotStyle::kAggressive:
      return {1.15, 0.0, 0.07, 0.58, 0.2, 0.56, 0.7, 0.05, 0.8, 0.25, 0.4, 0.1, 0.9};
    default:  // tight
      return {0.85, 0.0, 0.11, 0.62, 0.05, 0.6, 0.75, 0.02, 0.55, 0.08, 0.2, 0.04, 0.8};
  }
}

}  // namespace engine::bots
