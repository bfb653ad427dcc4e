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
  double value;       // equity against the ranges to bet for value
  double raise;       // equity to raise a bet for value
  double call_extra;  // equity above the pot odds needed to call
  double cbet;        // chance of a continuation bet without value
  double bluff;       // chance of a bluff when checked to
};

inline StyleNumbers NumbersOf(BotStyle style) {
  switch (style) {
    case BotStyle::kLoose:
      return {1.0, 0.1, 0.0, 0.64, 0.03, 0.62, 0.78, -0.02, 0.45, 0.08};
    case BotStyle::kAggressive:
      return {1.15, 0.0, 0.07, 0.58, 0.2, 0.56, 0.7, 0.05, 0.8, 0.25};
    default:  // tight
      return {0.85, 0.0, 0.11, 0.62, 0.05, 0.6, 0.75, 0.02, 0.55, 0.08};
  }
}

}  // namespace engine::bots
