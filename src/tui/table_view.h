// The table screen as text: header, table picture, narration, rule, footer
// and notice.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "protocol/messages.h"

namespace tui {

struct TableScreen {
  std::string_view name{};  // the account name as the server sent it
  int64_t balance = 0;
  const protocol::StateView* state = nullptr;  // the latest snapshot, or none
  std::span<const std::string> log{};          // narration, oldest first, ready to show
  bool myTurn = false;
  int64_t remaining = 0;  // whole seconds left on the turn clock
  bool amountMode = false;
  std::string_view amountLine{};  // the amount entry's line while it is open
  std::string_view toActName{};   // the seat to act's name as sent, or "Platz N"
  std::string_view notice{};      // the notice line, ready to show, or empty
};

std::string tableScreen(const TableScreen& in);

// Two lines (one while the amount entry is open), no final line break. The
// own seat is read at You; when You is not in the seat list during the turn,
// the own bet counts as 0.
std::string tableFooter(const TableScreen& in);

// The last count narration lines on one line; empty for an empty log.
std::string logLine(std::span<const std::string> log, int count);

// The turn clock, "[ %2ds ]" in bold.
std::string turnClock(int64_t seconds);

}  // namespace tui
