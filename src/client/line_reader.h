// Splits a byte stream into lines. The buffer starts at 4,096 bytes and
// doubles as long lines need, up to one byte more than the longest line
// (protocol::kMaxLineBytes before its newline by default).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "client/stream.h"
#include "protocol/line_limit.h"

namespace client {

class LineReader {
 public:
  static constexpr size_t kInitialBytes = 4096;

  explicit LineReader(Stream& stream, size_t max_line = protocol::kMaxLineBytes);

  // The next line without its "\n" and without one "\r" right before it. The
  // view stays valid until the next call. Nothing when the input ended
  // cleanly (a last line without newline is delivered first, unless empty);
  // an error for a read error or a line that does not fit (kLineTooLong).
  base::Result<std::optional<std::string_view>> Next();

  size_t Capacity() const { return buf_.size(); }

 private:
  Stream& stream_;
  const size_t max_bytes_;  // the buffer's limit: the longest line and its newline
  std::vector<char> buf_;
  size_t start_ = 0;    // first byte not yet handed out
  size_t end_ = 0;      // one past the last byte read
  size_t scanned_ = 0;  // bytes from start_ already known to hold no newline
  bool eof_ = false;
};

}  // namespace client
