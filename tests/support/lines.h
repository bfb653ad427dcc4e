// Lines out of bytes that come in pieces.
#pragma once

#include <optional>
#include <string>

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

}  // namespace test_support
