// Width, stripping, escapes, wrap and padding of styled text.
#include <gtest/gtest.h>

#include "term/text.h"

namespace term {
namespace {

TEST(Width, CountsCellsOfTheWidestLine) {
  struct Case {
    const char* text;
    int width;
  };
  const Case kCases[] = {
      {"", 0},
      {"abc", 3},
      {"\x1b[1;38;5;196mabc\x1b[0m", 3},
      {"ab\ncdef\ng", 4},
      {"漢字", 4},                              // wide characters
      {"e\xCC\x81", 1},                         // letter + combining acute
      {"\xCC\x81", 1},                          // a lone mark still takes a cell
      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 2},  // thumbs up + skin tone: one cluster
      {"abcdef\n漢", 6},                        // ASCII line wider than the wide one
      {"ab\n漢字漢", 6},
      {"\x1b]8;;http://x\x07link\x1b]8;;\x07", 4},  // OSC ended by BEL
      {"\x1b]0;title\x1b\\ab", 2},                  // OSC ended by ST
      {"\x1b(Bab", 2},                              // charset selection
      {"a\tb\x7f", 2},                              // controls take no cell
      {"\x1b[31m漢\x1b[0m字", 4},
      {"\xff"
       "a",
       2},  // a bad byte shows as one cell
      {"\x1b[", 0},
      {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 2},  // a flag: two regional indicators
      {"\xD8\x80Q", 2},                         // a prepended mark takes a cell of its own
      {"\xE2\x80\x8DQ", 1},                     // a lone joiner takes none
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(Width(c.text), c.width);
  }
}

// Width walks the text once without building clusters; it must agree with
// measuring the clusters one by one.
TEST(Width, AgreesWithClusterByCluster) {
  const char* kTexts[] = {
      "e\xCC\x81x",  // combining mark, then ASCII
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",  // ZWJ family
      "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xA9",  // regional indicators
      "\xE2\x9D\xA4\xEF\xB8\x8F!",                         // heart with emoji presentation
      "#\xEF\xB8\x8F\xE2\x83\xA3",                         // keycap
      "\xD8\x80"
      "1a",                                    // prepended mark before a digit
      "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8",  // Hangul jamo syllable
      "a\r\xCC\x81"
      "b",                                // mark after a control
      "\xE2\x99\xA5\x1b[0m\xEF\xB8\x8F",  // escape inside a cluster
      "\xC3\x28\xCC\x81\xff\xCC\x81",     // bad bytes around marks
      "x\xE2\x80\x8B"
      "y",  // zero-width space
  };
  for (const char* text : kTexts) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    const std::string plain = Strip(text);
    int want = 0;
    for (std::string_view g : Graphemes(plain)) want += ClusterWidth(g);
    EXPECT_EQ(Width(text), want);
  }
}

TEST(EscapeLength, EndsWhereTheSequenceEnds) {
  struct Case {
    std::string text;
    size_t length;
  };
  const Case kCases[] = {
      {"\x1b[1;31mx", 7},
      {"\x1b[?25lx", 6},
      {"\x1b[", 2},  // cut off
      {"\x1b", 1},
      {"\x1b[12\xe2\x99\xa5", 4},  // ends before a byte that does not fit
      {"\x1b]0;t\x07x", 6},
      {"\x1b]0;t\x1b\\x", 7},
      {"\x1b]0;t\nx", 5},  // unterminated: never eats the line break
      {"\x1b(Bx", 3},
      {"\x1b"
       "7x",
       2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(EscapeLength(c.text), c.length);
  }
}

TEST(Strip, RemovesEscapesOnly) {
  EXPECT_EQ(Strip("\x1b[1ma\x1b[0m\nb\x1b]8;;u\x07"
                  "c"),
            "a\nbc");
  EXPECT_EQ(Height("a\nb\n"), 3);
  EXPECT_EQ(Height(""), 1);
}

TEST(Wrap, BreaksAtBlanksAndInsideLongWords) {
  struct Case {
    const char* text;
    int width;
    const char* want;
  };
  const Case kCases[] = {
      {"hello world", 5, "hello\nworld"},
      {"hello world", 11, "hello world"},
      {"a b c d", 3, "a b\nc d"},
      {"a  b", 1, "a\nb"},
      {"abcdefgh", 3, "abc\ndef\ngh"},
      {"ab cdefgh", 4, "ab\ncdef\ngh"},
      {"ab cdefgh ij", 4, "ab\ncdef\ngh\nij"},
      {"  indented text", 10, "  indented\ntext"},
      {"one\ntwo three", 5, "one\ntwo\nthree"},
      {"e\xCC\x81"
       "e\xCC\x81"
       "e\xCC\x81",
       2,
       "e\xCC\x81"
       "e\xCC\x81\ne\xCC\x81"},  // clusters stay whole
      {"漢字", 3, "漢\n字"},
      {"漢字", 1, "漢\n字"},  // a cluster wider than the line is placed, not lost
      {"abc   ", 4, "abc"},   // blanks at a break go
      {"abc", 0, "abc"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)) + " at " + std::to_string(c.width));
    EXPECT_EQ(Wrap(c.text, c.width), c.want);
  }
}

TEST(Wrap, CarriesStylesOverBreaks) {
  EXPECT_EQ(Wrap("\x1b[1mhello world\x1b[0m", 5), "\x1b[1mhello\x1b[0m\n\x1b[1mworld\x1b[0m");
  EXPECT_EQ(Wrap("\x1b[31mabcdef\x1b[0mgh", 4), "\x1b[31mabcd\x1b[0m\n\x1b[31mef\x1b[0mgh");
  // A colour switched on among the blanks of a break is not lost.
  EXPECT_EQ(Wrap("ab \x1b[31mcd\x1b[0m ef", 2), "ab\n\x1b[31mcd\x1b[0m\nef");
}

TEST(Truncate, CutsByCellsAndKeepsTheEscapes) {
  struct Case {
    const char* text;
    int width;
    const char* want;
  };
  const Case kCases[] = {
      {"abcdef", 6, "abcdef"},                                       // fits: unchanged
      {"abcdefg", 6, "abcde\xE2\x80\xA6"},                           // the tail takes the last cell
      {"\xE6\xBC\xA2\xE5\xAD\x97x", 4, "\xE6\xBC\xA2\xE2\x80\xA6"},  // no half of a wide one
      {"\x1b[1mabc\x1b[0mdef", 4, "\x1b[1mabc\x1b[0m\xE2\x80\xA6"},  // escapes after the cut stay
      {"e\xCC\x81"
       "bcd",
       3,
       "e\xCC\x81"
       "b\xE2\x80\xA6"},  // clusters whole
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(Truncate(c.text, c.width, "\xE2\x80\xA6"), c.want);
  }
}

TEST(PadRight, PadsTheLastLineToTheWidestVisibleWidth) {
  EXPECT_EQ(PadRight("abc", 5), "abc  ");
  EXPECT_EQ(PadRight("abcdefg", 5), "abcdefg");
  EXPECT_EQ(PadRight("\x1b[1mabc\x1b[0m", 5), "\x1b[1mabc\x1b[0m  ");
  EXPECT_EQ(PadRight("abcd\nab", 6), "abcd\nab  ");
  EXPECT_EQ(PadRight("漢", 3), "漢 ");
}

}  // namespace
}  // namespace term
