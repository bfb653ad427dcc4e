// The drawing operations of the model: each reads the model's fields and
// hands them to the drawing functions of the picture and the screens. Those
// that draw the table need a snapshot and give the empty text without one.
#pragma once

#include <cstdint>
#include <string>

#include "tui/model.h"
#include "tui/table_view.h"

namespace tui {

// The texts of the model that the table screen shows, made once per frame.
struct TableTexts {
  std::string amountLine;  // while the amount entry is open
  std::string toActName;   // while another seat is to act
  std::string notice;      // the notice line, or empty
};
TableTexts tableTexts(const Model& m);

// The table screen's inputs; they point into m and texts, which must outlive
// them.
TableScreen tableScreenOf(const Model& m, const TableTexts& texts);

std::string tableView(const Model& m, int64_t anchor, bool mine, int64_t highlight);
std::string seatSmall(const Model& m, int64_t seat, bool highlight);
std::string seatMine(const Model& m);
std::string felt(const Model& m);

// The table screen's footer: two lines, one while the amount entry is open.
std::string footer(const Model& m);

// The last count narration lines on one line; empty for an empty log.
std::string logLine(const Model& m, int count);

}  // namespace tui
