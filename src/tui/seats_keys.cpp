// Keys of the seat selection screen: moving the cursor, buying in, refill, quit.
#include <algorithm>

#include "tui/look.h"
#include "tui/model.h"
#include "tui/screen_parts.h"
#include "tui/table_picture.h"

namespace tui {

namespace {

// The cursor moved by one seat around a table of n seats, wrapping at both
// ends. A cursor left outside the table (the table has since shrunk) is first
// brought back into it. No seats: the cursor stays.
int64_t stepSeat(int64_t cursor, int64_t n, bool forward) {
  if (n <= 0) return cursor;
  int64_t c = cursor % n;
  if (c < 0) c += n;
  if (forward) return c == n - 1 ? 0 : c + 1;
  return c == 0 ? n - 1 : c - 1;
}

}  // namespace

std::pair<Model, Cmd> Model::updateSeats(const term::KeyPress& key) const {
  if (amountMode) return updateAmount(key);
  Model m = *this;
  const std::string k = key.String();
  const protocol::TableInfo& table = m.welcome.Table;
  if (k == "left" || k == "h") {
    m.cursor = stepSeat(m.cursor, table.Seats, false);
  } else if (k == "right" || k == "l") {
    m.cursor = stepSeat(m.cursor, table.Seats, true);
  } else if (k == "enter") {
    const protocol::SeatView* seat = m.state ? seatAt(*m.state, m.cursor) : nullptr;
    if (seat == nullptr) {
      // No snapshot yet, or one that does not list the seat under the cursor.
      m.setNotice(std::string(kNoTableData), false);
    } else if (seat->Occupied) {
      m.setNotice("Platz " + std::to_string(m.cursor) + " ist belegt", true);
    } else if (m.balance < table.MinBuyIn) {
      m.setNotice("Guthaben " + formatChips(m.balance) + " reicht nicht für den Mindesteinkauf " +
                      formatChips(table.MinBuyIn) + " – n für Nachschub",
                  true);
    } else {
      m.openAmount(kBuyIn, std::min(m.balance, table.MaxBuyIn));
    }
  } else if (k == "n") {
    m.send(protocol::Refill{});
  } else if (k == "q") {
    return {m, Cmd::Quit()};
  }
  return {m, {}};
}

}  // namespace tui
