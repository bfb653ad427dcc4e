/*
 * Runs lines of text through the decoder and checks what comes out: the record, the kind and
 * wording of the error, and the envelope. Tables pair a line with its expected result, and a loop
 * decodes and compares them row by row. Where a single Decoder serves a whole table, anything it
 * kept from one line would show up in the rows after it; the other tests go through the free
 * Decode function.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "golden.h"
#include "protocol/codec.h"
#include "samples.h"
#include "support/ten_seats.h"

namespace protocol {
namespace {

using base::ErrorCode;

TEST(Decode, GoldenLines) {
  Decoder decoder;  // one decoder for all lines, as a reader uses it
  for (const GoldenLine& g : GoldenLines()) {
    SCOPED_TRACE(g.name);
    const Decoded d = decoder.Decode(g.line);
    ASSERT_TRUE(d.Msg.ok()) << d.Msg.error().text();
    EXPECT_EQ(*d.Msg, g.message);
    EXPECT_EQ(d.Env.T, Type(g.message));
    EXPECT_EQ(d.Env.Seq, g.seq);
    EXPECT_EQ(d.Env.Hand, g.hand);
    EXPECT_EQ(Decode(g.line).Msg.ok(), true);  // the free function agrees
  }
}

// These helpers build records that differ from the default in one member, for lines that set just
// that member. What a line leaves out must then equal the empty text, 0 or absent list of a
// default record.
Welcome WelcomeWith(TableInfo table) { return Welcome{"", 0, table}; }
Error ErrorWithMessage(std::string message) { return Error{"", std::move(message)}; }
// An absent list and an empty one are different values: nullopt is expected after a null, an empty
// vector after [], and the two do not compare equal.
Street StreetWithBoard(std::optional<std::vector<std::string>> board) {
  return Street{"", std::move(board)};
}
StateView StateWithPot(int64_t pot) {
  StateView s;
  s.Pot = pot;
  return s;
}

// One row of the edge-case table. A row with a record expects success and its code is not looked
// at; a row with nullopt expects failure with that code. The code comes last so that rows for
// successful reads can leave it out.
struct Case {
  const char* name;
  std::string_view line;
  std::optional<Message> want;      // the record when the read succeeds
  ErrorCode code = ErrorCode::kOk;  // otherwise the kind of error
};

// Also settles which rule wins when several apply. An unknown type is reported ahead of a d of the
// wrong kind. Numbers in skipped members have no range, so 1e999 fails as a pot but passes as an
// extra member, whereas malformed JSON there, such as 01 or nul, still fails the line. Bad bytes
// are mended inside texts, one U+FFFD for each, and are a syntax error outside them.
TEST(Decode, EdgeCases) {
  // The envelope, "d" and the list: 10,000 levels, the most a line may have.
  const std::string deepest =
      R"({"t":"ping","d":{"extra":)" + std::string(9998, '[') + std::string(9998, ']') + "}}";
  // One more list than above: 2 objects and 9,999 lists make 10,001 levels, which must fail. Both
  // strings are named variables because Case::line is only a view; a concatenation written
  // straight into the row would be destroyed before the loop reads it.
  const std::string tooDeep =
      R"({"t":"ping","d":{"extra":)" + std::string(9999, '[') + std::string(9999, ']') + "}}";
  // Members are applied in the order they come, onto the same record. With a table given twice,
  // seats 9 and bigBlind 10 followed by seats 6 leave {6, 0, 10, 0, 0, 0}. A null inside the
  // record leaves a number as it was (5, then null, stays 5) but clears a list, and a null for d
  // itself resets the whole record. Because seq is unsigned, even -0 is refused there, while hand
  // and pot accept it. Pot must be written as an integer: 1e2 fails although it equals 100.
  const Case kCases[] = {
      // Keys without regard to letter case; underscores and dashes count.
      {"capital T and D", R"({"T":"account","D":{"BALANCE":5}})", Account{5}},
      {"mixed case in a nested record",
       R"({"t":"welcome","d":{"Table":{"SmallBlind":5,"BIGBLIND":10,"actiontimeoutsec":30}}})",
       WelcomeWith({0, 5, 10, 0, 0, 30})},
      {"small_blind matches nothing",
       R"({"t":"welcome","d":{"table":{"small_blind":5,"small-blind":6}}})", Welcome{}},
      {"the kelvin sign is no k", "{\"t\":\"action\",\"d\":{\"\u212Aind\":\"fold\"}}", Action{}},
      // Duplicates are read in turn.
      {"the last duplicate wins", R"({"t":"account","d":{"balance":1,"Balance":2}})", Account{2}},
      {"a duplicate nested record is read over the first",
       R"({"t":"welcome","d":{"table":{"seats":9,"bigBlind":10},"table":{"seats":6}}})",
       WelcomeWith({6, 0, 10, 0, 0, 0})},
      {"a duplicate list replaces the first",
       R"({"t":"street","d":{"board":["Ah","Kd"],"board":["2c"]}})", StreetWithBoard({{"2c"}})},
      {"a duplicate type: the last wins", R"({"t":"ping","t":"account","d":{"balance":3}})",
       Account{3}},
      {"a duplicate d: the last wins", R"({"t":"account","d":{"balance":1},"d":{"balance":2}})",
       Account{2}},
      {"a later null d empties the record", R"({"t":"account","d":{"balance":1},"d":null})",
       Account{}},
      // null.
      {"null leaves an integer", R"({"t":"account","d":{"balance":5,"balance":null}})", Account{5}},
      {"null leaves a text", R"({"t":"error","d":{"message":"x","message":null}})",
       ErrorWithMessage("x")},
      {"null leaves a nested record", R"({"t":"welcome","d":{"table":{"seats":6},"table":null}})",
       WelcomeWith({6, 0, 0, 0, 0, 0})},
      {"null makes a list absent", R"({"t":"street","d":{"board":["Ah"],"board":null}})",
       StreetWithBoard(std::nullopt)},
      {"an empty list is present", R"({"t":"street","d":{"board":[]}})",
       StreetWithBoard(std::vector<std::string>{})},
      {"a null entry is the zero value",
       R"({"t":"handEnded","d":{"winners":[null,{"seat":2,"amount":5}]}})",
       HandEnded{{{Winner{}, Winner{2, 5}}}}},
      {"a null text entry is empty", R"({"t":"street","d":{"board":[null,"Ah"]}})",
       StreetWithBoard({{"", "Ah"}})},
      {"null envelope members", R"({"t":"ping","t":null,"seq":null,"hand":null})", Ping{}},
      {"null as the whole line has no type", "null", std::nullopt, ErrorCode::kUnknownType},
      // Integers.
      {"seq -1", R"({"t":"state","seq":-1,"d":{}})", std::nullopt, ErrorCode::kType},
      {"seq -0", R"({"t":"ping","seq":-0})", std::nullopt, ErrorCode::kType},
      {"seq -0 before d", R"({"t":"account","seq": -0 ,"d":{"balance":1}})", std::nullopt,
       ErrorCode::kType},
      {"seq 0", R"({"t":"ping","seq":0,"seq":null})", Ping{}},
      {"hand -0", R"({"t":"ping","hand":-0})", Ping{}},
      {"the largest seq", R"({"t":"ping","seq":18446744073709551615})", Ping{}},
      {"seq beyond 64 bits", R"({"t":"ping","seq":18446744073709551616})", std::nullopt,
       ErrorCode::kType},
      {"pot 1.5", R"({"t":"state","d":{"pot":1.5}})", std::nullopt, ErrorCode::kType},
      {"pot 100.0", R"({"t":"state","d":{"pot":100.0}})", std::nullopt, ErrorCode::kType},
      {"pot 1e2", R"({"t":"state","d":{"pot":1e2}})", std::nullopt, ErrorCode::kType},
      {"pot as text", R"({"t":"state","d":{"pot":"100"}})", std::nullopt, ErrorCode::kType},
      {"pot at the lower end", R"({"t":"state","d":{"pot":-9223372036854775808}})",
       StateWithPot(INT64_MIN)},
      {"pot -0", R"({"t":"state","d":{"pot":-0}})", StateWithPot(0)},
      {"pot above int64", R"({"t":"state","d":{"pot":9223372036854775808}})", std::nullopt,
       ErrorCode::kType},
      {"pot below int64", R"({"t":"state","d":{"pot":-9223372036854775809}})", std::nullopt,
       ErrorCode::kType},
      {"pot beyond double", R"({"t":"state","d":{"pot":1e999}})", std::nullopt, ErrorCode::kType},
      {"hand as text", R"({"t":"ping","hand":"3"})", std::nullopt, ErrorCode::kType},
      // Wrong kinds.
      {"type as a number", R"({"t":5})", std::nullopt, ErrorCode::kType},
      {"a number for a boolean", R"({"t":"state","d":{"seats":[{"occupied":1}]}})", std::nullopt,
       ErrorCode::kType},
      {"an object for a list", R"({"t":"state","d":{"seats":{}}})", std::nullopt, ErrorCode::kType},
      {"a list for a nested record", R"({"t":"welcome","d":{"table":[]}})", std::nullopt,
       ErrorCode::kType},
      {"a text for a list", R"({"t":"street","d":{"board":"Ah"}})", std::nullopt, ErrorCode::kType},
      {"a number in a text list", R"({"t":"street","d":{"board":["Ah",1]}})", std::nullopt,
       ErrorCode::kType},
      {"a number for a text", R"({"t":"error","d":{"code":1}})", std::nullopt, ErrorCode::kType},
      {"a list as the whole line", R"([{"t":"ping"}])", std::nullopt, ErrorCode::kType},
      // Unknown members are skipped whatever they hold.
      {"extra list", R"({"t":"account","d":{"extra":[1,2],"balance":4}})", Account{4}},
      {"extra everything",
       R"({"t":"account","x":{"y":[true,null,"s",-1.5e3]},"d":{"extra":{"a":[{}]},"balance":4}})",
       Account{4}},
      {"extra numbers beyond every range",
       R"({"t":"account","d":{"a":99999999999999999999,"b":-1e400,"c":[1e999],"balance":4}})",
       Account{4}},
      {"nesting of 10,000 levels", deepest, Ping{}},
      {"nesting of 10,001 levels", tooDeep, std::nullopt, ErrorCode::kSyntax},
      // Types.
      {"unknown type", R"({"t":"abc","d":{}})", std::nullopt, ErrorCode::kUnknownType},
      {"state in other letter case", R"({"t":"State","d":{}})", std::nullopt,
       ErrorCode::kUnknownType},
      {"no type", R"({"d":{}})", std::nullopt, ErrorCode::kUnknownType},
      {"empty type", R"({"t":""})", std::nullopt, ErrorCode::kUnknownType},
      {"unknown type wins over a bad d", R"({"t":"abc","d":[1]})", std::nullopt,
       ErrorCode::kUnknownType},
      {"a type the client only sends", R"({"t":"login","d":{"name":"x"}})", Login{"x", ""}},
      // The record's object.
      {"no d", R"({"t":"account"})", Account{}},
      {"null d", R"({"t":"account","d":null})", Account{}},
      {"d a list", R"({"t":"account","d":[1]})", std::nullopt, ErrorCode::kType},
      {"d a text", R"({"t":"account","d":"{}"})", std::nullopt, ErrorCode::kType},
      {"d a number", R"({"t":"ping","d":0})", std::nullopt, ErrorCode::kType},
      {"negative seat of the player", R"({"t":"state","d":{"you":-1}})",
       [] {
         // The seat is signed, unlike seq, so -1 must be read as it stands. The lambda builds the
         // record in place, as just this member departs from the default.
         StateView s;
         s.You = -1;
         return s;
       }()},
      // Syntax.
      {"whitespace between tokens",
       " \t{ \"t\" : \"account\" ,\r\n\"d\" : { \"balance\" : 7 } } \t", Account{7}},
      {"trailing garbage", R"({"t":"ping"} x)", std::nullopt, ErrorCode::kSyntax},
      {"a second object", R"({"t":"ping"}{"t":"ping"})", std::nullopt, ErrorCode::kSyntax},
      {"empty line", "", std::nullopt, ErrorCode::kSyntax},
      {"blank line", "  ", std::nullopt, ErrorCode::kSyntax},
      {"cut off", R"({"t":"ping")", std::nullopt, ErrorCode::kSyntax},
      {"a bare word", R"({"t":"ping","d":{"x":nul}})", std::nullopt, ErrorCode::kSyntax},
      {"a leading zero", R"({"t":"ping","d":{"x":01}})", std::nullopt, ErrorCode::kSyntax},
      {"a raw newline in a text", "{\"t\":\"error\",\"d\":{\"code\":\"a\nb\"}}", std::nullopt,
       ErrorCode::kSyntax},
      {"a bad escape", R"({"t":"error","d":{"code":"\x"}})", std::nullopt, ErrorCode::kSyntax},
      {"a bad byte outside texts", "{\"t\":\"ping\"}\xff", std::nullopt, ErrorCode::kSyntax},
      {"a bad byte between members", "{\"t\":\"ping\",\xff\"d\":{}}", std::nullopt,
       ErrorCode::kSyntax},
      {"a bad byte and trailing garbage", "{\"t\":\"error\",\"d\":{\"code\":\"\xff\"}}x",
       std::nullopt, ErrorCode::kSyntax},
      // Texts that are not valid UTF-8, and surrogate escapes.
      {"bad bytes in a text, one U+FFFD each",
       "{\"t\":\"error\",\"d\":{\"message\":\"a\xff"
       "b\xe2\x82\"}}",
       ErrorWithMessage("a\uFFFDb\uFFFD\uFFFD")},
      {"a bad byte in a key", "{\"t\":\"account\",\"d\":{\"bal\xff\":1,\"balance\":2}}",
       Account{2}},
      {"a bad byte in the type", "{\"t\":\"pin\xe7\"}", std::nullopt, ErrorCode::kUnknownType},
      {"a lone high surrogate", R"({"t":"error","d":{"message":"x\ud800y"}})",
       ErrorWithMessage("x\uFFFDy")},
      {"a lone low surrogate", R"({"t":"error","d":{"message":"\uDC00"}})",
       ErrorWithMessage("\uFFFD")},
      {"a high surrogate before a letter", R"({"t":"error","d":{"message":"\ud800\u0041"}})",
       ErrorWithMessage("\uFFFDA")},
      {"two high surrogates before a low one",
       R"({"t":"error","d":{"message":"\ud83d\ud83d\ude00"}})", ErrorWithMessage("\uFFFD😀")},
      {"a pair stays", R"({"t":"error","d":{"message":"\ud83d\ude00"}})", ErrorWithMessage("😀")},
      {"an escaped backslash before u", R"({"t":"error","d":{"message":"\\ud800"}})",
       ErrorWithMessage("\\ud800")},
      {"a surrogate at the end of the text", R"({"t":"error","d":{"message":"\ud800"}})",
       ErrorWithMessage("\uFFFD")},
      {"everything mended at once",
       "{\"t\":\"error\",\"d\":{\"code\":\"\\udfff\xc0\",\"x\":1e999,\"message\":\"\xf5\"}}",
       Error{"\uFFFD\uFFFD", "\uFFFD"}},
  };
  // Successful and failing rows share one decoder in turn, so a failure must leave nothing behind:
  // "pot as text" is refused, and the next row, the lowest int64, has to decode.
  Decoder decoder;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Decoded d = decoder.Decode(c.line);
    if (c.want) {
      ASSERT_TRUE(d.Msg.ok()) << d.Msg.error().text();
      EXPECT_EQ(*d.Msg, *c.want);
    } else {
      // The record is printed only when the assertion fails, which is exactly when there is one to
      // print.
      ASSERT_FALSE(d.Msg.ok()) << ::testing::PrintToString(*d.Msg);
      EXPECT_EQ(base::CodeName(d.Msg.error().code()), base::CodeName(c.code))
          << d.Msg.error().text();
      EXPECT_FALSE(d.Msg.error().text().empty());
    }
  }
}

TEST(Decode, ErrorTexts) {
  struct TextCase {
    std::string_view line;
    std::string_view text;
  };
  // A wrong value is reported with the path to it. Entries count from 0, so the second seat is
  // seats[1], and the path says stack though the line wrote Stack. An unknown type is quoted with
  // escapes: the expected raw string holds a backslash and an n where the type has a newline,
  // while the byte 0xff has become U+FFFD. A missing type reads like an empty one.
  const TextCase kCases[] = {
      {R"({"t":"abc"})", R"(unbekannter nachrichtentyp: "abc")"},
      {R"({"t":"State","d":{}})", R"(unbekannter nachrichtentyp: "State")"},
      {R"({"d":{}})", R"(unbekannter nachrichtentyp: "")"},
      {"{\"t\":\"a\\\"b\\n\xff\"}", R"(unbekannter nachrichtentyp: "a\"b\n�")"},
      {R"({"t":"state","d":{"pot":"100"}})", "d.pot: ganze Zahl (64 Bit) erwartet"},
      {R"({"t":"state","d":{"seats":[{},{"Stack":1.5}]}})",
       "d.seats[1].stack: ganze Zahl (64 Bit) erwartet"},
      {R"({"t":"state","seq":-1})", "seq: ganze Zahl ohne Vorzeichen (64 Bit) erwartet"},
      {R"({"t":"state","seq":-0})", "seq: ganze Zahl ohne Vorzeichen (64 Bit) erwartet"},
      {R"({"t":"ping","d":[]})", "d: Objekt erwartet"},
      {"", "kein gültiges JSON: leere Zeile"},
  };
  for (const TextCase& c : kCases) {
    SCOPED_TRACE(c.line);
    const Decoded d = Decode(c.line);
    ASSERT_FALSE(d.Msg.ok());
    EXPECT_EQ(d.Msg.error().text(), c.text);
  }
}

// The envelope is compared whether or not the line gave a record: after an unknown type or a bad
// record it still holds the type, seq, hand and the text of d.
TEST(Decode, KeepsTheEnvelopeAsFarAsItWasRead) {
  struct EnvCase {
    const char* name;
    std::string_view line;
    Envelope env;
  };
  const EnvCase kCases[] = {
      {"d as it came",
       R"({"t":"account","seq":9,"hand":-2,"d": { "balance" : 7 } })",
       {"account", 9, -2, R"({ "balance" : 7 })"}},
      {"d before the type",
       R"({"d":{"balance":1} ,"t":"account"})",
       {"account", 0, 0, R"({"balance":1})"}},
      {"d in the middle",
       R"({"t":"street","d":{"board":["A\"]}","K]"]},"seq":1})",
       {"street", 1, 0, R"({"board":["A\"]}","K]"]})"}},
      {"the last d", R"({"t":"account","d":{"balance":1},"d":  [2] })", {"account", 0, 0, "[2]"}},
      {"null d", R"({"t":"account","d":null})", {"account", 0, 0, "null"}},
      {"no d", R"({"t":"account"})", {"account", 0, 0, ""}},
      {"an unknown type", R"({"seq":4,"t":"abc","d":{"x":1}})", {"abc", 4, 0, R"({"x":1})"}},
      {"stopped at a bad member",
       R"({"t":"state","seq":5,"hand":"x","d":{}})",
       {"state", 5, 0, ""}},
      {"a bad record", R"({"t":"state","d":{"pot":"1"}})", {"state", 0, 0, R"({"pot":"1"})"}},
      {"mended",
       "{\"t\":\"error\",\"d\":{\"code\":\"\xff\\udc00\",\"x\":1e999}}",
       {"error", 0, 0, "{\"code\":\"\uFFFD\\uFFFD\",\"x\":1e999}"}},
      {"not JSON", R"({"t":"state",)", {}},
  };
  Decoder decoder;
  for (const EnvCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const Decoded d = decoder.Decode(c.line);
    EXPECT_EQ(d.Env.T, c.env.T);
    EXPECT_EQ(d.Env.Seq, c.env.Seq);
    EXPECT_EQ(d.Env.Hand, c.env.Hand);
    EXPECT_EQ(d.Env.D, c.env.D);
  }
}

TEST(Decode, ReadsAFullTenSeatState) {
  const StateView want = test_support::TenSeatState();
  const Decoded d = Decode(test_support::TenSeatStateLine());
  ASSERT_TRUE(d.Msg.ok()) << d.Msg.error().text();
  EXPECT_EQ(d.Env.Seq, 901234u);
  // A state names its hand twice, in the envelope and in the record, and the two must agree.
  EXPECT_EQ(d.Env.Hand, want.HandID);
  // get_if yields null for another record type, so the assertion below can stop the test; std::get
  // would throw instead.
  const auto* got = std::get_if<StateView>(&*d.Msg);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(*got, want);
  // Needed before the list is dereferenced. The two seats are then compared with literals, so
  // these checks do not rest on the shared fixture's record; one covers a list of cards, the other
  // a name with a non-ASCII letter.
  ASSERT_TRUE(got->Seats.has_value());
  EXPECT_EQ((*got->Seats)[4].Cards, (std::vector<std::string>{"Qs", "Qh"}));
  EXPECT_EQ((*got->Seats)[5].Name, "Zoë");
}

}  // namespace
}  // namespace protocol
