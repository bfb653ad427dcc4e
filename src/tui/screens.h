// The drawing operations of the model: each reads the model's fields and
// hands them to the drawing functions of the picture and the screens. Those
// that draw the table need a snapshot and give the empty text without one.
#pragma once

#include <cstdint>
#include <string>

#include "tui/model.h"

namespace tui {

std::string tableView(const Model& m, int64_t anchor, bool mine, int64_t highlight);
std::string seatSmall(const Model& m, int64_t seat, bool highlight);
std::string seatMine(const Model& m);
std::string felt(const Model& m);

// The table screen's footer: two lines, one while the amount entry is open.
std::string footer(const Model& m);

// The last count narration lines on one line; empty for an empty log.
std::string logLine(const Model& m, int count);

}  // namespace tui
