/*
 * Checks the exact text the writer produces, from single strings and bare records up to whole
 * lines, and how Encode hands a line to a Writer. RecordingWriter stands at the end of that path:
 * it keeps the bytes of each call and can be told to fail, so the tests see both how many calls
 * were made and which error comes back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden.h"
#include "protocol/codec.h"
#include "protocol/json_write.h"
#include "support/ten_seats.h"

namespace protocol {
namespace {

TEST(Encode, GoldenLines) {
  for (const GoldenLine& g : GoldenLines()) {
    SCOPED_TRACE(g.name);
    EXPECT_EQ(EncodeLine(g.seq, g.hand, g.message), std::string(g.line) + "\n");
  }
}

// Whether an empty member is dropped depends on the member: a seat's empty name and cards vanish,
// while an absent board or winners list is written as null, and the seat's zeros and false values
// stay.
TEST(Encode, LeavesOutOnlyTheMembersMarkedSo) {
  SeatView empty;
  empty.Cards.emplace();  // present but empty: left out like an absent list
  StateView state;
  state.Seats = {{empty}};
  EXPECT_EQ(EncodeRecord(state),
            R"({"hand":0,"street":"","board":null,"pot":0,"currentBet":0,"minRaise":0,"toAct":0,)"
            R"("button":0,"you":0,"seats":[{"seat":0,"occupied":false,"stack":0,"bet":0,)"
            R"("inHand":false,"folded":false,"allIn":false,"away":false}]})");
  EXPECT_EQ(EncodeRecord(Street{}), R"({"street":"","board":null})");
  EXPECT_EQ(EncodeRecord(Street{"flop", std::vector<std::string>{}}),
            R"({"street":"flop","board":[]})");
  EXPECT_EQ(EncodeRecord(HandEnded{}), R"({"winners":null})");
  EXPECT_EQ(EncodeRecord(Welcome{}),
            R"({"name":"","balance":0,"table":{"seats":0,"smallBlind":0,"bigBlind":0,)"
            R"("minBuyIn":0,"maxBuyIn":0,"actionTimeoutSec":0}})");
  // An amount of 0 would be left out, but a negative one must appear.
  EXPECT_EQ(EncodeRecord(Action{"bet", -5}), R"({"kind":"bet","amount":-5})");
  EXPECT_EQ(EncodeRecord(Ping{}), "{}");
}

TEST(Encode, ExtremeNumbers) {
  EXPECT_EQ(EncodeLine(UINT64_MAX, INT64_MIN, Account{INT64_MAX}),
            R"({"t":"account","seq":18446744073709551615,"hand":-9223372036854775808,)"
            R"("d":{"balance":9223372036854775807}})"
            "\n");
}

TEST(Encode, TextEscapes) {
  struct Case {
    std::string_view name;
    std::string_view in;
    std::string_view out;  // without the quotes
  };
  const Case kCases[] = {
      {"empty", "", ""},
      {"umlauts, symbols and emoji stay", "Jörg ♠ 😀 ~\x7f", "Jörg ♠ 😀 ~\x7f"},
      {"quote and backslash", R"(a"b\c)", R"(a\"b\\c)"},
      {"short escapes", "\b\f\n\r\t", R"(\b\f\n\r\t)"},
      {"other controls as lower-case hex", std::string_view("\0\x01\x1b\x1f", 4),
       R"(\u0000\u0001\u001b\u001f)"},
      {"html characters", "<a href=x&y>", R"(\u003ca href=x\u0026y\u003e)"},
      {"line and paragraph separators", "a\u2028b\u2029c", R"(a\u2028b\u2029c)"},
      {"neighbours of the separators stay", "\u2027\u202a", "\u2027\u202a"},
      {"a bad byte",
       "a\xff"
       "b",
       R"(a\ufffdb)"},
      {"a cut-off sequence is one per byte", "\xe2\x82", R"(\ufffd\ufffd)"},
      {"overlong form", "\xc0\xaf", R"(\ufffd\ufffd)"},
      {"encoded surrogate", "\xed\xa0\x80", R"(\ufffd\ufffd\ufffd)"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", R"(\ufffd\ufffd\ufffd\ufffd)"},
      {"bad byte before a valid rune", "\x80\xc3\xa4", R"(\ufffdä)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string out;
    AppendJsonString(out, c.in);
    // At least two bytes are needed before front, back and the substr that strips the quotes may
    // be used.
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out.front(), '"');
    EXPECT_EQ(out.back(), '"');
    EXPECT_EQ(std::string_view(out).substr(1, out.size() - 2), c.out);
  }
}

class RecordingWriter : public Writer {
 public:
  // The call is recorded before it fails, so a refused write still counts in writes.
  base::Status Write(std::string_view bytes) override {
    writes.emplace_back(bytes);
    if (fail) return base::Error(base::ErrorCode::kIo, "kaputt");
    return {};
  }
  std::vector<std::string> writes;
  bool fail = false;
};

TEST(Encode, WritesEachLineWithOneCall) {
  RecordingWriter w;
  ASSERT_TRUE(Encode(w, 12, 3, Action{"fold", 0}).ok());
  ASSERT_TRUE(Encode(w, 0, 0, test_support::TenSeatState()).ok());
  ASSERT_EQ(w.writes.size(), 2u);
  EXPECT_EQ(w.writes[0], "{\"t\":\"action\",\"seq\":12,\"hand\":3,\"d\":{\"kind\":\"fold\"}}\n");
  EXPECT_EQ(w.writes[1], EncodeLine(0, 0, test_support::TenSeatState()));
  // find gives the first newline, so equality with the last position proves there is no other.
  EXPECT_EQ(w.writes[1].find('\n'), w.writes[1].size() - 1);
}

TEST(Encode, ReturnsTheWritersError) {
  RecordingWriter w;
  w.fail = true;
  const base::Status s = Encode(w, 0, 0, Pong{});
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), base::Error(base::ErrorCode::kIo, "kaputt"));
  // One recorded call means Encode passed the error on without trying again.
  EXPECT_EQ(w.writes.size(), 1u);
}

}  // namespace
}  // namespace protocol
