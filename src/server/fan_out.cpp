/*
 * Encodes the events first, numbered 0, into one text, then copies that text for each view
 * somebody has and appends a snapshot numbered seq, made for that seat.
 */
#include "server/fan_out.h"

#include "protocol/codec.h"
#include "server/state_line.h"
#include "server/wire/state_wire.h"
#include "server/wire/table_wire.h"

namespace server {

ViewLines FanOut(const engine::Table& table, const engine::Events& events, uint64_t seq,
                 std::span<const int> viewers) {
  const int64_t hand = engine::HandNumber(table);
  std::string told;
  for (const engine::Event& e : events) told += protocol::EncodeLine(0, hand, ToMessage(e));
  ViewLines out(table.seats.size() + 1);
  for (const int viewer : viewers) {
    if (viewer < -1 || viewer + 1 >= static_cast<int>(out.size())) continue;
    SharedLines& lines = out[static_cast<size_t>(viewer + 1)];
    if (lines.text) continue;
    std::string text = told;
    text += StateLine(seq, hand, protocol::EncodeRecord(ToStateView(engine::View(table, viewer))));
    // Two events make three lines, the snapshot being the last; told.size() is where its text
    // begins.
    lines = {std::make_shared<const std::string>(std::move(text)), events.size() + 1, told.size()};
  }
  return out;
}

}  // namespace server
