#include "tui/seats_view.h"

#include "tui/look.h"
#include "tui/table_picture.h"

namespace tui {

std::string ruleLine() {
  std::string rule;
  rule.reserve(kPictureWidth * 3);
  for (int i = 0; i < kPictureWidth; ++i) rule += "─";
  return " " + faintStyle.Render(rule);
}

std::string seatsScreen(const SeatsScreen& in) {
  std::string out = " Angemeldet als " + boldStyle.Render(in.name) + " · Guthaben " +
                    formatChips(in.balance) + "\n";
  if (in.state != nullptr) {
    out += tableView(*in.state, in.cursor, false, in.cursor) + "\n";
  } else {
    out += faintStyle.Render(" Warte auf Tischdaten …") + "\n";
  }
  out += ruleLine() + "\n";
  if (in.amountMode) {
    out += " ";
    out += in.amountLine;
    out += "\n";
  } else {
    out += faintStyle.Render(" ←/→ Platz wählen · Enter hinsetzen · n Nachschub · q beenden") + "\n";
  }
  if (!in.notice.empty()) {
    out += " ";
    out += in.notice;
    out += "\n";
  }
  return out;
}

}  // namespace tui
