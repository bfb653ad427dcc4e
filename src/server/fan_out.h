// What a change at the table tells those who follow it. Everybody gets the
// change's events and then a snapshot; what the snapshot shows depends on
// the viewer's seat (their own cards), so there is one set of lines per seat
// that has a viewer and one for those who only watch, each encoded once.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/events.h"
#include "engine/table.h"
#include "server/shared_lines.h"

namespace server {

// The lines per view, indexed by the viewer's seat + 1 (0: watching).
using ViewLines = std::vector<SharedLines>;

// The events, then the snapshot numbered seq, for each seat among viewers
// (-1: watching); views nobody has are left empty.
ViewLines FanOut(const engine::Table& table, const engine::Events& events, uint64_t seq,
                 std::span<const int> viewers);

// The lines of viewer in what FanOut built for them.
inline const SharedLines& LinesFor(const ViewLines& lines, int viewer) {
  return lines[static_cast<size_t>(viewer + 1)];
}

}  // namespace server
