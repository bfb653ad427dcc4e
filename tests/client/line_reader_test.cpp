/*
 * Runs a line reader over a scripted stream, so that a test decides exactly where one read stops
 * and the next begins. A table of inputs covers line ends, lines spread over several reads, the
 * length limit and the ways a stream can finish; each case is read until the reader reports an end
 * or an error. Two further tests watch the reader's buffer size, once with many short lines and
 * once with the longest line allowed.
 */
#include "client/line_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace client {
namespace {

// Hands out the scripted chunks one Read at a time (a chunk larger than the
// caller's buffer is split), then the end, or an error if one is scripted.
class ChunkStream final : public Stream {
 public:
  ChunkStream(std::vector<std::string> chunks, bool fail_at_end)
      : chunks_(std::move(chunks)), fail_at_end_(fail_at_end) {}

  // Works through chunks_ in order, with next_ as the current chunk. Scripted chunks must not be
  // empty: one would be returned as 0 bytes, which is also how the end is told.
  base::Result<size_t> Read(std::span<char> buf) override {
    if (next_ == chunks_.size()) {
      if (fail_at_end_) return base::Error(base::ErrorCode::kIo, "read: connection reset by peer");
      return size_t{0};
    }
    std::string& chunk = chunks_[next_];
    const size_t n = std::min(buf.size(), chunk.size());
    std::memcpy(buf.data(), chunk.data(), n);
    // What did not fit stays at the front of the same chunk for the next call; next_ moves on only
    // when the chunk is used up.
    chunk.erase(0, n);
    if (chunk.empty()) ++next_;
    return n;
  }
  base::Status Write(std::string_view, std::chrono::milliseconds) override { return {}; }
  void Shutdown() override {}

 private:
  std::vector<std::string> chunks_;
  size_t next_ = 0;
  bool fail_at_end_;
};

struct Case {
  std::string name;
  std::vector<std::string> chunks;
  std::vector<std::string> lines;        // expected, in order
  std::optional<base::ErrorCode> error;  // how it ends; nothing: a clean end
  bool fail_at_end = false;
};

// One chunk per byte, so each read yields a single byte: "ab\n" becomes "a", "b", "\n".
std::vector<std::string> bytewise(const std::string& s) {
  std::vector<std::string> out;
  for (char c : s) out.emplace_back(1, c);
  return out;
}

std::vector<Case> cases() {
  // With its newline this makes 65,536 bytes, the most that fits. A CR counts towards that even
  // though it is removed from the line, so a line ended by CRLF can have 65,534 bytes at most.
  const std::string max(65535, 'x');
  const std::string over(65536, 'x');
  const std::string long_line(5000, 'y');
  return {
      {"plain lines", {"a\nbc\n"}, {"a", "bc"}, std::nullopt},
      {"CRLF", {"a\r\nbc\r\n"}, {"a", "bc"}, std::nullopt},
      {"only one CR removed", {"a\r\r\n"}, {"a\r"}, std::nullopt},
      {"CR inside a line stays", {"a\rb\n"}, {"a\rb"}, std::nullopt},
      {"empty lines are lines", {"a\n\n\r\nb\n"}, {"a", "", "", "b"}, std::nullopt},
      {"last line without newline", {"a\nlast"}, {"a", "last"}, std::nullopt},
      {"last line without newline loses its CR", {"a\nlast\r"}, {"a", "last"}, std::nullopt},
      {"no input", {}, {}, std::nullopt},
      {"lines across reads", {"ab", "c\nd", "e\n", "f"}, {"abc", "de", "f"}, std::nullopt},
      {"byte by byte past the first buffer",
       bytewise(long_line + "\nz\n"),
       {long_line, "z"},
       std::nullopt},
      {"65,535 bytes and newline fit", {max + "\n", "next\n"}, {max, "next"}, std::nullopt},
      {"65,535 bytes as the last line fit", {max}, {max}, std::nullopt},
      {"65,534 bytes and CRLF fit", {max.substr(1) + "\r\n"}, {max.substr(1)}, std::nullopt},
      {"65,535 bytes and CRLF are too long",
       {"ok\n" + max + "\r\n"},
       {"ok"},
       base::ErrorCode::kLineTooLong},
      {"65,536 bytes are too long", {"ok\n" + over + "\n"}, {"ok"}, base::ErrorCode::kLineTooLong},
      {"65,536 bytes are too long even at the end", {over}, {}, base::ErrorCode::kLineTooLong},
      {"read error after lines", {"a\nb\npartial"}, {"a", "b"}, base::ErrorCode::kIo, true},
  };
}

// An unfinished last line is delivered at a clean end but dropped on a read error: "a\nlast" gives
// "last", while "partial" before the error never appears.
TEST(LineReader, SplitsLinesAndEnds) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    ChunkStream stream(c.chunks, c.fail_at_end);
    LineReader reader(stream);
    std::vector<std::string> got;
    std::optional<base::Error> error;
    for (;;) {
      auto next = reader.Next();
      if (!next) {
        error = next.error();
        break;
      }
      // An empty optional is the end. An empty line is an optional holding "", so it does not stop
      // the loop.
      if (!*next) break;
      got.emplace_back(**next);
    }
    EXPECT_EQ(got, c.lines);
    EXPECT_EQ(error.has_value(), c.error.has_value());
    // The check above does not stop the test when just one side has an error, so both must be
    // present before they are read.
    if (error && c.error) {
      EXPECT_EQ(error->code(), *c.error) << error->text();
    }
  }
}

// Many short lines, far more than one buffer in total: the buffer is reused
// instead of growing.
TEST(LineReader, ShortLinesKeepTheSmallBuffer) {
  // 60,000 bytes of fixed text and newlines plus 38,890 digits make 98,890 bytes, more than even a
  // fully grown buffer of 65,536 could hold at once.
  std::string input;
  for (int i = 0; i < 10000; ++i) input += "line " + std::to_string(i) + "\n";
  ChunkStream stream({input}, false);
  LineReader reader(stream);
  int count = 0;
  // An error ends this loop just as the end does; the count afterwards shows whether lines are
  // missing.
  for (auto next = reader.Next(); next && *next; next = reader.Next()) {
    ASSERT_EQ(**next, "line " + std::to_string(count));
    ++count;
  }
  EXPECT_EQ(count, 10000);
  EXPECT_EQ(reader.Capacity(), LineReader::kInitialBytes);
}

TEST(LineReader, GrowsToTheLimitForALongLine) {
  ChunkStream stream({std::string(65535, 'x') + "\n"}, false);
  LineReader reader(stream);
  auto line = reader.Next();
  ASSERT_TRUE(line && *line);
  EXPECT_EQ((*line)->size(), 65535u);
  // The 65,535 bytes of the line and its newline.
  EXPECT_EQ(reader.Capacity(), 65536u);
}

}  // namespace
}  // namespace client
