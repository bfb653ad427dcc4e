/*
 * Bridges the model and the drawing functions, which know only snapshots and plain values. Texts
 * that have to be computed are first stored in a TableTexts, and the TableScreen built from it
 * merely refers to them.
 */
#include "tui/screens.h"

#include "tui/table_picture.h"

namespace tui {

TableTexts tableTexts(const Model& m) {
  TableTexts t;
  if (m.amountMode) t.amountLine = m.amountLine();
  // Filled only while someone else is to act; on the own turn or without a snapshot it stays
  // empty.
  if (m.state && !m.myTurn) t.toActName = m.seatName(m.state->ToAct);
  t.notice = m.noticeLine();
  return t;
}

TableScreen tableScreenOf(const Model& m, const TableTexts& texts) {
  return TableScreen{
      .name = m.welcome.Name,
      .balance = m.balance,
      .state = m.state.get(),
      .log = m.log,
      .myTurn = m.myTurn,
      .remaining = m.myTurn ? m.remaining() : 0,
      .amountMode = m.amountMode,
      .amountLine = texts.amountLine,
      .toActName = texts.toActName,
      .notice = texts.notice,
  };
}

std::string tableView(const Model& m, int64_t anchor, bool mine, int64_t highlight) {
  // Passing *m.state selects the overload that takes a snapshot, so this does not call itself.
  return m.state ? tableView(*m.state, anchor, mine, highlight) : std::string();
}

std::string seatSmall(const Model& m, int64_t seat, bool highlight) {
  return m.state ? seatSmall(*m.state, seat, highlight) : std::string();
}

std::string seatMine(const Model& m) { return m.state ? seatMine(*m.state) : std::string(); }

std::string felt(const Model& m) { return m.state ? felt(*m.state) : std::string(); }

std::string footer(const Model& m) {
  // Kept in a named local because the TableScreen points into it until tableFooter returns.
  const TableTexts texts = tableTexts(m);
  return tableFooter(tableScreenOf(m, texts));
}

std::string logLine(const Model& m, int count) { return logLine(m.log, count); }

}  // namespace tui
