// Splits the bytes of a connection into lines of at most a fixed length
// (protocol::kMaxLineBytes before the newline unless told otherwise).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "protocol/line_limit.h"

namespace server {

class LineSplitter {
 public:
  explicit LineSplitter(size_t maxLine = protocol::kMaxLineBytes) : max_(maxLine) {}

  // Adds bytes and calls onLine(std::string_view) for every whole line in them,
  // without its newline and one carriage return before it. Returns false, and
  // stops, when a line grows past the limit (the connection should end).
  template <class F>
  bool Feed(std::string_view bytes, F&& onLine) {
    while (!bytes.empty()) {
      const size_t nl = bytes.find('\n');
      const std::string_view piece = bytes.substr(0, nl);
      if (partial_.size() + piece.size() > max_) return false;
      if (nl == std::string_view::npos) {
        partial_.append(piece);
        return true;
      }
      std::string_view line = piece;
      if (!partial_.empty()) {
        partial_.append(piece);
        line = partial_;
      }
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      onLine(line);
      partial_.clear();
      bytes.remove_prefix(nl + 1);
    }
    return true;
  }

 private:
  size_t max_;
  std::string partial_;
};

}  // namespace server
