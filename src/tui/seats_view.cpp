/*
 * Stacks the seat screen from top to bottom: account line, table picture or waiting hint, then the
 * shared foot.
 */
#include "tui/seats_view.h"

#include "tui/look.h"
#include "tui/screen_parts.h"
#include "tui/table_picture.h"

namespace tui {

std::string seatsScreen(const SeatsScreen& in) {
  std::string out = accountLine("Angemeldet als ", in.name, in.balance) + "\n";
  if (in.state != nullptr) {
    // The cursor serves as both the anchor and the highlighted seat.
    out += tableView(*in.state, in.cursor, false, in.cursor) + "\n";
  } else {
    out += faintStyle.Render(" " + std::string(kNoTableData)) + "\n";
  }
  // An open amount entry replaces the key help.
  const std::string footer =
      in.amountMode
          ? " " + std::string(in.amountLine)
          : faintStyle.Render(" ←/→ Platz wählen · Enter hinsetzen · n Nachschub · q beenden");
  out += screenFoot(footer, in.notice);
  return out;
}

}  // namespace tui
