// A finished hand as readable text, as it is kept in the history and printed
// by -history.
#pragma once

#include <string>
#include <vector>

#include "engine/table.h"
#include "server/store.h"

namespace server {

// Several lines, each ending with a newline: seats with stacks and hole cards,
// the actions street by street, the board, showdown, pots and winners.
std::string FormatHand(const engine::HandRecord& hand);

// The stored hands, oldest first, each headed by its time (UTC); a hand whose
// record cannot be read says so in its place.
std::string FormatHistory(const std::vector<HandRow>& hands);

}  // namespace server
