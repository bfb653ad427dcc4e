/*
 * Builds lines shared by several screens as plain strings. The account name is made safe here
 * before styling, whereas footer and notice are inserted as given, so callers must pass them ready
 * to show.
 */
#include "tui/screen_parts.h"

#include "tui/look.h"
#include "tui/safe_text.h"
#include "tui/table_picture.h"

namespace tui {

std::string accountLine(std::string_view prefix, std::string_view name, int64_t balance) {
  std::string out = " ";
  out += prefix;
  out += boldStyle.Render(safeText(name));
  out += " · Guthaben ";
  out += formatChips(balance);
  return out;
}

std::string ruleLine() {
  std::string rule;
  // "─" takes three bytes in UTF-8, so the byte count is three times the cell count.
  rule.reserve(kPictureWidth * 3);
  for (int i = 0; i < kPictureWidth; ++i) rule += "─";
  return " " + faintStyle.Render(rule);
}

std::string noticeRow(std::string_view indent, std::string_view notice) {
  if (notice.empty()) return {};
  std::string out(indent);
  out += notice;
  out += '\n';
  return out;
}

std::string screenFoot(std::string_view footer, std::string_view notice) {
  std::string out = ruleLine();
  out += '\n';
  out += footer;
  out += '\n';
  out += noticeRow(" ", notice);
  return out;
}

}  // namespace tui
