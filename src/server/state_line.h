// A "state" line put together from a record encoded once: the server sends
// the same snapshot to many connections, each with its own sequence number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace server {

// Byte for byte what protocol::EncodeLine(seq, hand, snapshot) writes, given
// protocol::EncodeRecord(snapshot) as record.
inline std::string StateLine(uint64_t seq, int64_t hand, std::string_view record) {
  std::string out;
  out.reserve(record.size() + 48);
  out += R"({"t":"state")";
  if (seq != 0) out += ",\"seq\":" + std::to_string(seq);
  if (hand != 0) out += ",\"hand\":" + std::to_string(hand);
  out += ",\"d\":";
  out += record;
  out += "}\n";
  return out;
}

}  // namespace server
