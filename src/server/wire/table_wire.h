// The table's records as the wire carries them: the words of moves and streets, the German
// names of hand categories, the events as messages and the refusals as errors with their
// German texts.
#pragma once

#include <optional>
#include <string_view>

#include "engine/eval.h"
#include "engine/events.h"
#include "protocol/messages.h"

namespace server {

// "fold", "check", "call", "bet", "raise", "small_blind", "big_blind".
std::string_view ActionWord(engine::ActionKind kind);

// "waiting", "preflop", "flop", "turn", "river", "complete".
std::string_view StreetWord(engine::Street street);

// The German name of a category: "Höchste Karte", "Ein Paar", … "Royal Flush".
std::string_view CategoryText(engine::Category category);

// The move a client's word names (one of the five moves), or nothing.
std::optional<engine::ActionKind> ParseMove(std::string_view word);

protocol::Message ToMessage(const engine::Event& event);

protocol::Error ToError(const engine::Refusal& refusal);

// The refusal of a move word the rules do not know.
protocol::Error UnknownAction(std::string_view word);

}  // namespace server
