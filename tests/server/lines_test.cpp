/*
 * Feeds chosen pieces to the splitter and compares the lines it hands back, empties a token bucket
 * at given instants, and holds a line built from an encoded record against the codec's own. Time
 * is passed in as a value, so nothing waits.
 */
#include "server/line_splitter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "server/token_bucket.h"

namespace server {
namespace {

std::vector<std::string> feedAll(LineSplitter& s, const std::vector<std::string>& pieces,
                                 bool* ok) {
  std::vector<std::string> lines;
  *ok = true;
  for (const std::string& p : pieces) {
    // The view is copied into a string at once. After a refusal the remaining pieces are not fed,
    // but lines already collected are still returned.
    if (!s.Feed(p, [&](std::string_view l) { lines.emplace_back(l); })) {
      *ok = false;
      break;
    }
  }
  return lines;
}

TEST(LineSplitter, LinesAcrossPiecesWithCarriageReturnsAndEmptyLines) {
  LineSplitter s;
  bool ok = false;
  // The last "\r" comes one piece before its "\n" and is still dropped; "rest" has no newline, so
  // it is not reported.
  auto lines = feedAll(s, {"ab", "c\r\nde\n\n", "f", "g\r", "\nrest"}, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(lines, (std::vector<std::string>{"abc", "de", "", "fg"}));
}

TEST(LineSplitter, TheLimitCountsBytesBeforeTheNewline) {
  struct Case {
    size_t length;
    bool split;  // fed in two pieces
    bool ok;
  };
  const Case kCases[] = {
      {10, false, true}, {10, true, true}, {11, false, false}, {11, true, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.length << (c.split ? " split" : ""));
    LineSplitter s(10);
    const std::string line = std::string(c.length, 'x') + "\n";
    bool ok = false;
    std::vector<std::string> pieces = {line};
    // With 11 bytes the pieces hold 4 and 7 before the newline: each is under 10, so only a count
    // kept across pieces refuses them.
    if (c.split) pieces = {line.substr(0, 4), line.substr(4)};
    auto lines = feedAll(s, pieces, &ok);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(lines.size(), c.ok ? 1u : 0u);
  }
}

TEST(TokenBucket, ABurstThenTheRefillRate) {
  using Clock = TokenBucket::Clock;
  const Clock::time_point t0 = Clock::now();
  TokenBucket b(200, 50, t0);
  int taken = 0;
  while (b.Take(t0)) ++taken;
  EXPECT_EQ(taken, 200);
  // 10 ms at 50 a second is half a token, too little to take. The refused call must not lose it,
  // or the next count would be 49.
  EXPECT_FALSE(b.Take(t0 + std::chrono::milliseconds(10)));
  int later = 0;
  while (b.Take(t0 + std::chrono::seconds(1))) ++later;
  EXPECT_EQ(later, 50);
  EXPECT_TRUE(b.Take(t0 + std::chrono::hours(1)));
}

}  // namespace
}  // namespace server

#include "protocol/codec.h"
#include "server/state_line.h"
#include "support/ten_seats.h"

namespace server {
namespace {

TEST(StateLine, IsWhatEncodeLineWrites) {
  const protocol::StateView s = test_support::TenSeatState();
  const std::string record = protocol::EncodeRecord(s);
  const std::pair<uint64_t, int64_t> kStamps[] = {
      {0, 0}, {1, 0}, {0, 7}, {18446744073709551615u, -5}, {901234, 48213}};
  for (auto [seq, hand] : kStamps) {
    SCOPED_TRACE(seq);
    EXPECT_EQ(StateLine(seq, hand, record), protocol::EncodeLine(seq, hand, s));
  }
}

}  // namespace
}  // namespace server
