/*
 * Builds the full text of the table screen from a TableScreen filled by the caller. tableScreen
 * stacks the account line, the picture, the latest narration and the foot, and stops early with a
 * short message when there is no snapshot. tableFooter picks between the amount entry, the key
 * list for the player's turn and a waiting status, in that order.
 */
#include "tui/table_view.h"

#include <algorithm>
#include <cstdio>

#include "term/text.h"
#include "tui/look.h"
#include "tui/safe_text.h"
#include "tui/saturate.h"
#include "tui/screen_parts.h"
#include "tui/table_picture.h"

namespace tui {
namespace {

constexpr int kScreenWidth = 97;

std::string statusText(const TableScreen& in) {
  // The caller must have checked that state is not null.
  const auto& state = *in.state;
  if (state.Street == "waiting") return "Warte auf Spieler …";
  if (state.Street == "complete") return "Nächste Hand beginnt gleich …";
  // The two street words are tested first, so a negative ToAct means dealing only on a live
  // street.
  if (state.ToAct < 0) return "Karten werden ausgeteilt …";
  return "Warte auf " + safeText(in.toActName) + " …";
}

std::string turnFooter(const protocol::StateView& state, int64_t remaining) {
  std::string clock = turnClock(remaining);
  // A clock such as "[ 25s ]" takes 7 cells, so the left part is padded to 90 and the clock ends
  // at cell 97.
  std::string first =
      padRight(" " + accentStyle.Render("Du bist am Zug"), kScreenWidth - term::Width(clock)) +
      clock;
  const protocol::SeatView* own = seatAt(state, state.You);
  // A current bet of 50 with 20 in shows "(C)all 30". With 50 in it shows "(C)heck" beside
  // "(R)aise", since a bet is open. These tests mirror those for the keys in Model::updateTable
  // and must stay in step.
  int64_t toCall = satSub(state.CurrentBet, own != nullptr ? own->Bet : 0);
  std::string second = " (F)old   ";
  second += toCall > 0 ? "(C)all " + formatChips(toCall) : std::string("(C)heck");
  second += state.CurrentBet != 0 ? "   (R)aise" : "   (B)et";
  second += "   (A)ll-In   (L) Aufstehen   (Q) Beenden";
  return first + "\n" + second;
}

}  // namespace

std::string turnClock(int64_t seconds) {
  char buf[32];
  // The two-digit field keeps the clock's width steady from 0 to 99.
  std::snprintf(buf, sizeof buf, "[ %2llds ]", static_cast<long long>(seconds));
  return boldStyle.Render(buf);
}

std::string tableFooter(const TableScreen& in) {
  if (in.amountMode) return " " + std::string(in.amountLine);
  if (in.myTurn && in.state != nullptr) return turnFooter(*in.state, in.remaining);
  std::string status = in.state != nullptr ? statusText(in) : std::string(kNoTableData);
  return " " + faintStyle.Render(status) + "\n " + faintStyle.Render("(L) Aufstehen   (Q) Beenden");
}

std::string logLine(std::span<const std::string> log, int count) {
  // A count of 0 or less must leave here: cast to size_t, a negative one would become huge and
  // take the whole log.
  if (log.empty() || count <= 0) return {};
  size_t take = std::min(log.size(), static_cast<size_t>(count));
  auto last = log.last(take);
  std::string out = faintStyle.Render(" · ");
  for (size_t i = 0; i < last.size(); ++i) {
    if (i > 0) out += faintStyle.Render("   · ");
    out += last[i];
  }
  return out;
}

std::string tableScreen(const TableScreen& in) {
  if (in.state == nullptr) return faintStyle.Render("\n " + std::string(kNoTableData) + "\n");
  const auto& state = *in.state;
  std::string out = accountLine("", in.name, in.balance) + "\n";
  // You is both anchor and own box, as seatMine requires; the seat to act gets the highlight.
  out += tableView(state, state.You, true, state.ToAct) + "\n";
  if (!in.log.empty()) out += logLine(in.log, 4) + "\n";
  out += screenFoot(tableFooter(in), in.notice);
  return out;
}

}  // namespace tui
