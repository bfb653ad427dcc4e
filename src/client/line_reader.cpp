/*
 * Cuts a byte stream into lines using one buffer that is reused and grows up to a fixed limit. The
 * unread bytes lie between start_ and end_; Next searches them for a newline and reads more only
 * when there is none.
 */
#include "client/line_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace client {

namespace {

std::string_view dropCR(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

// The extra byte is for the newline: with max_line 10, ten bytes plus '\n' fit into 11. A '\r'
// counts towards the limit.
LineReader::LineReader(Stream& stream, size_t max_line)
    : stream_(stream), max_bytes_(max_line + 1), buf_(std::min(kInitialBytes, max_bytes_)) {}

// The returned view points into buf_, so use or copy it before the next call, which may move or
// overwrite those bytes.
base::Result<std::optional<std::string_view>> LineReader::Next() {
  for (;;) {
    const char* begin = buf_.data() + start_;
    const size_t have = end_ - start_;
    if (const void* nl = std::memchr(begin + scanned_, '\n', have - scanned_)) {
      const size_t len = static_cast<const char*>(nl) - begin;
      start_ += len + 1;
      scanned_ = 0;
      return std::optional<std::string_view>(dropCR(std::string_view(begin, len)));
    }
    // Remembers what was searched, relative to start_, so the next round looks only at new bytes.
    scanned_ = have;

    if (eof_) {
      if (have == 0) return std::optional<std::string_view>();
      start_ = end_;
      scanned_ = 0;
      return std::optional<std::string_view>(dropCR(std::string_view(begin, have)));
    }

    // Make room: move the unread rest to the front, then grow.
    if (start_ > 0) {
      std::memmove(buf_.data(), begin, have);
      start_ = 0;
      end_ = have;
    }
    if (end_ == buf_.size()) {
      if (buf_.size() >= max_bytes_) {
        return base::Error(base::ErrorCode::kLineTooLong, "line too long: more than " +
                                                              std::to_string(max_bytes_ - 1) +
                                                              " bytes without a line end");
      }
      buf_.resize(std::min(buf_.size() * 2, max_bytes_));
    }

    auto n = stream_.Read(std::span<char>(buf_.data() + end_, buf_.size() - end_));
    if (!n) return n.error();
    if (*n == 0) {
      eof_ = true;
    } else {
      end_ += *n;
    }
  }
}

}  // namespace client
