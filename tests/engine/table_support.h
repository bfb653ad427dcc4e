// Helpers for driving a table in tests: decks arranged from hole cards and a board, a short
// text for every event, and scripted steps.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/table.h"

namespace engine::testing {

// A deck that deals these hole cards (in dealing order: the first seat left of the button
// first) and then this board; the other cards follow in card order.
Deck DeckFor(const std::vector<std::string>& holes, std::string_view board);

// The moves and refusal codes by the words the tables of cases use; an unknown word fails the
// test.
ActionKind KindNamed(std::string_view word);
std::string_view KindName(ActionKind kind);
RefusalCode CodeNamed(std::string_view word);

// Plays "<seat> <kind> [amount]".
Outcome Play(Table& table, std::string_view step);

// Events as one line, streets and categories named as the wire names them: "#1 btn0, 1 raise
// 40, flop Ah Kd 2c, show 1 Ein Paar, won 1:80".
std::string Describe(const Events& events);

// A table with 10/20 blinds and buy-ins from 1 to 100,000; seat i gets stacks[i] (0: empty).
Table TableWith(const std::vector<std::int64_t>& stacks, std::int64_t small_blind = 10,
                std::int64_t big_blind = 20);

// The stacks of all seats.
std::vector<std::int64_t> Stacks(const Table& table);

}  // namespace engine::testing
