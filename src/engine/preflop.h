// Starting hands: the 169 classes (pairs, suited and offsuit rank pairs), their equity against
// one to nine random hands, and their rank among all 1,326 starting hands.
//
// The equities come from a table this project makes with its own simulation
// (scripts/preflop-table.sh runs `poker-sim -preflop-table` and writes preflop_table.inc).
#pragma once

#include <array>
#include <string>

#include "engine/card.h"

namespace engine {

inline constexpr int kHandClasses = 169;
inline constexpr int kMaxOpponents = 9;

// The class of two hole cards: high rank * 13 + low rank for a pair or suited cards, low rank
// * 13 + high rank for offsuit ones.
int HandClass(Card a, Card b);

// "AA", "AKs", "72o".
std::string HandClassText(int hand_class);

// How many of the 1,326 starting hands fall in the class: 6 (pair), 4 (suited), 12 (offsuit).
int CombosOf(int hand_class);

// Two cards of the class (clubs and diamonds; both clubs when suited).
std::array<Card, 2> ClassExample(int hand_class);

// The share of the pot the class wins on average against `opponents` (1..9) random hands.
double PreflopEquity(int hand_class, int opponents);

// The share of all starting hands that do better against `opponents` (1..9) random hands than
// this class, counting half of its own: near 0 for aces, near 1 for the worst hands.
double PreflopRank(int hand_class, int opponents);

// Equity of every class against 1..9 random hands from `samples` deals each (the table's
// source; seconds of work).
std::array<std::array<float, kMaxOpponents>, kHandClasses> SimulatePreflopTable(int samples,
                                                                                std::uint64_t seed);

}  // namespace engine
