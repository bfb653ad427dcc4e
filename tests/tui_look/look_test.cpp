// Named styles, suit symbols, chip amounts and padding.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "term/text.h"
#include "tui/look.h"

namespace tui {
namespace {

// Compares the text helpers and the named styles with complete expected strings, so a changed
// separator, colour code or blank shows up at once. The text styles are checked by the exact
// escapes around an "x". The box styles go through Measure, which removes the escapes, so that
// size and borders are tested apart from colour.
TEST(FormatChips, GroupsOfThreeFromTheRight) {
  struct Case {
    int64_t amount;
    const char* want;
  };
  // The smallest value has no positive counterpart in 64 bits, so it cannot simply be negated
  // before grouping. The pair -999 and -1000 shows that the sign does not count as a digit.
  const Case kCases[] = {
      {0, "0"},
      {7, "7"},
      {100, "100"},
      {999, "999"},
      {1000, "1.000"},
      {20000, "20.000"},
      {100000, "100.000"},
      {1000000, "1.000.000"},
      {1234567, "1.234.567"},
      {-999, "-999"},
      {-1000, "-1.000"},
      {-1500, "-1.500"},
      {std::numeric_limits<int64_t>::max(), "9.223.372.036.854.775.807"},
      {std::numeric_limits<int64_t>::min(), "-9.223.372.036.854.775.808"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.amount);
    EXPECT_EQ(formatChips(c.amount), c.want);
  }
}

TEST(PadRight, PadsVisibleCellsAndNeverCuts) {
  struct Case {
    const char* name;
    std::string text;
    int width;
    std::string want;
  };
  // In the two-line case the widest line has 6 cells, so 8 - 6 = 2 blanks go after "ab", which
  // ends at 4 cells and not at 8.
  const Case kCases[] = {
      {"short", "abc", 5, "abc  "},
      {"wider than the width", "abcdefg", 5, "abcdefg"},
      {"exact", "abcde", 5, "abcde"},
      {"styled counts only visible cells", boldStyle.Render("abc"), 5,
       boldStyle.Render("abc") + "  "},
      {"two lines: the wider one counts, spaces after the last", "abcdef\nab", 8, "abcdef\nab  "},
      {"wide characters", "♥漢", 5, "♥漢  "},
      {"negative width", "ab", -3, "ab"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(padRight(c.text, c.width), c.want);
  }
}

TEST(SuitSymbol, OnlyTheFourLowerCaseLetters) {
  EXPECT_EQ(suitSymbol('c'), "♣");
  EXPECT_EQ(suitSymbol('d'), "♦");
  EXPECT_EQ(suitSymbol('h'), "♥");
  EXPECT_EQ(suitSymbol('s'), "♠");
  for (char c : {'H', 'S', 'x', '?', '\0'}) {
    SCOPED_TRACE(static_cast<int>(c));
    EXPECT_FALSE(suitSymbol(c).has_value());
  }
}

TEST(Styles, TextStylesCarryTheirColourOrWeight) {
  struct Case {
    const char* name;
    const term::Style& style;
    const char* want;
  };
  const Case kCases[] = {
      {"bright", brightStyle, "\x1b[97mx\x1b[0m"},
      {"red suit", redSuitStyle, "\x1b[38;5;196mx\x1b[0m"},
      {"black suit", blackSuitStyle, "\x1b[38;5;255mx\x1b[0m"},
      {"faint", faintStyle, "\x1b[2mx\x1b[0m"},
      {"bold", boldStyle, "\x1b[1mx\x1b[0m"},
      {"accent", accentStyle, "\x1b[38;5;214mx\x1b[0m"},
      {"green", greenStyle, "\x1b[38;5;82mx\x1b[0m"},
      {"alert", alertStyle, "\x1b[38;5;203mx\x1b[0m"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.style.Render("x"), c.want);
  }
}

// The size of a rendered box and the plain text of its lines.
struct Box {
  int width = 0;
  std::vector<std::string> lines;
};

Box Measure(const term::Style& style, const std::string& text) {
  Box b;
  b.width = term::Width(style.Render(text));
  const std::string plain = term::Strip(style.Render(text));
  // Copied into strings, because the views point into plain, which ends with this function.
  for (std::string_view l : term::SplitLines(plain)) b.lines.emplace_back(l);
  return b;
}

TEST(Styles, BoxSizes) {
  struct Case {
    const char* name;
    const term::Style& style;
    std::string text;
    int width;
    size_t height;
  };
  // A seat box has at least three text rows between its borders, which gives 5 lines. A fourth
  // text line makes it grow to 6.
  const Case kCases[] = {
      {"seat, one line", seatBoxStyle, "Anna", 16, 5},
      {"seat, three lines", seatBoxStyle, "a\nb\nc", 16, 5},
      {"seat, four lines", seatBoxStyle, "a\nb\nc\nd", 16, 6},
      {"seat, 14 cells with a blank", seatBoxStyle, "abcdef ghijkl", 16, 5},
      {"mine, one line", mineBoxStyle, "x", 32, 5},
      {"mine, 28 cells", mineBoxStyle, std::string(21, 'a') + " 12.500", 32, 5},
      {"felt, one line", feltBoxStyle, "abc", 30, 7},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Box b = Measure(c.style, c.text);
    EXPECT_EQ(b.width, c.width);
    EXPECT_EQ(b.lines.size(), c.height);
  }
}

TEST(Styles, BoxContents) {
  // Of the 14 cells between the borders one on each side stays blank, so 12 are left for text.
  // These 13 cells therefore break at the blank.
  const Box seat = Measure(seatBoxStyle, "abcdef ghijkl");
  EXPECT_EQ(seat.lines[0], "╭──────────────╮");
  EXPECT_EQ(seat.lines[1], "│ abcdef       │");
  EXPECT_EQ(seat.lines[2], "│ ghijkl       │");
  EXPECT_EQ(seat.lines[4], "╰──────────────╯");

  // 21 + 7 = 28 cells fill the row exactly: 28 + 2 blanks + 2 borders = 32, without a wrap.
  const std::string full = std::string(21, 'a') + " 12.500";
  const Box mine = Measure(mineBoxStyle, full);
  // A corner character takes three bytes in UTF-8.
  EXPECT_EQ(mine.lines[0].substr(0, 3), "┏");
  EXPECT_EQ(mine.lines[1], "┃ " + full + " ┃");
  EXPECT_EQ(mine.lines[4].substr(0, 3), "┗");

  const Box felt = Measure(feltBoxStyle, "abc");
  // 30 - 2 borders - 3 letters leaves 25 blanks, and the odd one goes to the right.
  EXPECT_EQ(felt.lines[1], "│" + std::string(12, ' ') + "abc" + std::string(13, ' ') + "│");
}

}  // namespace
}  // namespace tui
