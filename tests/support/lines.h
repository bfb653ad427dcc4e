// Lines of the wire protocol in tests: split out of bytes that come in
// pieces, and made from messages as the server sends them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "protocol/codec.h"
#include "protocol/messages.h"

namespace test_support {

// Takes the first whole line off the front of buf and returns it without its
// line break; nothing while buf holds no line break.
inline std::optional<std::string> TakeLine(std::string& buf) {
  const size_t nl = buf.find('\n');
  if (nl == std::string::npos) return std::nullopt;
  std::string line = buf.substr(0, nl);
  buf.erase(0, nl + 1);
  return line;
}

// A message as the server stamps and sends it, without the line break (as
// the connection's reader hands lines over, and as test peers send lines).
inline std::string ServerLine(uint64_t seq, int64_t hand, const protocol::Message& message) {
  std::string line = protocol::EncodeLine(seq, hand, message);
  line.pop_back();
  return line;
}

}  // namespace test_support
