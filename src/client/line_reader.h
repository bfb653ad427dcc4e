// Splits a byte stream into lines. The buffer starts at 4,096 bytes and
// doubles as long lines need, up to a limit (65,536 by default), so a line holds
// at most limit - 1 bytes before its newline.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "client/stream.h"

namespace client {

class LineReader {
 public:
  static constexpr size_t kInitialBytes = 4096;
  static constexpr size_t kDefaultMaxBytes = 65536;

  explicit LineReader(Stream& stream, size_t max_bytes = kDefaultMaxBytes);

  // The next line without its "\n" and without one "\r" right before it. The
  // view stays valid until the next call. Nothing when the input ended
  // cleanly (a last line without newline is delivered first, unless empty);
  // an error for a read error or a line that does not fit (kLineTooLong).
  base::Result<std::optional<std::string_view>> Next();

  size_t Capacity() const { return buf_.size(); }

 private:
  Stream& stream_;
  const size_t max_bytes_;
  std::vector<char> buf_;
  size_t start_ = 0;    // first byte not yet handed out
  size_t end_ = 0;      // one past the last byte read
  size_t scanned_ = 0;  // bytes from start_ already known to hold no newline
  bool eof_ = false;
};

}  // namespace client
