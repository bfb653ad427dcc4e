// The splash screen: greys, half blocks, the hint line and the layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "term/text.h"
#include "tui/look.h"
#include "tui/splash.h"

namespace tui {
namespace {

using Lines = std::vector<std::string_view>;
using Rendered = std::vector<std::string>;  // also expected lines that own their text

// Tests the splash screen from its smallest step up to the whole view. First come the pieces: the
// grey of one picture character, two picture rows folded into one line, padding, centring and the
// split of the picture into emblem and word-mark. The SplashView tests then draw complete screens
// through Draw, which keeps each row both styled and stripped and counts the blank rows around the
// content. The fixed row numbers in the later tests follow from those counts, so a change of
// layout moves them too.
TEST(ShadeColor, GreysAlongTheRamp) {
  struct Case {
    char c;
    const char* want;
  };
  const Case kCases[] = {
      {' ', ""},    {'.', "240"}, {':', "241"}, {'-', "243"}, {'=', "245"},
      {'+', "247"}, {'*', "249"}, {'#', "251"}, {'%', "253"}, {'@', "255"},
      {'a', ""},    {'\0', ""},   {'\n', ""},   {'~', ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.c));
    EXPECT_EQ(shadeColor(c.c), c.want);
  }
}

TEST(HalfBlocks, TwoPictureRowsPerLine) {
  struct Case {
    const char* name;
    Lines lines;
    Rendered want;
  };
  // In the first case column 0 has a shade only above, so it gets an upper block in 240. Column 1
  // has both, so the upper '@' becomes the foreground 255 and the lower ':' the background 241.
  // The 'x' has no shade and comes out like a blank.
  const Case kCases[] = {
      {"top only, then both",
       {".@", " :"},
       {"\x1b[38;5;240m▀\x1b[0m\x1b[38;5;255;48;5;241m▀\x1b[0m"}},
      {"single line", {"@"}, {"\x1b[38;5;255m▀\x1b[0m"}},
      {"blank", {" "}, {" "}},
      {"bottom only", {" ", "."}, {"\x1b[38;5;240m▄\x1b[0m"}},
      {"odd last line shows top halves",
       {"@", "@", "."},
       {"\x1b[38;5;255;48;5;255m▀\x1b[0m", "\x1b[38;5;240m▀\x1b[0m"}},
      {"short lines end in blanks",
       {"@@", "", "x"},
       {"\x1b[38;5;255m▀\x1b[0m\x1b[38;5;255m▀\x1b[0m", "  "}},
      {"nothing", {}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(halfBlocks(c.lines), c.want);
  }
}

TEST(Styled, PadsToTheLongestLineAndKeepsLeadingBlanks) {
  const Lines lines = {"  a", "abcd", ""};
  // The padding lies inside the escapes, so even the empty line becomes four styled blanks.
  EXPECT_EQ(styled(lines, brightStyle),
            (Rendered{"\x1b[97m  a \x1b[0m", "\x1b[97mabcd\x1b[0m", "\x1b[97m    \x1b[0m"}));
}

TEST(Centered, OddSpareCellGoesRight) {
  const std::string hint = "Enter zum Fortfahren";
  // The hint has 20 cells, and the 77 spare ones split into 38 and 39. The blanks stay outside the
  // faint style.
  EXPECT_EQ(centered(hint, 97),
            std::string(38, ' ') + faintStyle.Render(hint) + std::string(39, ' '));
  EXPECT_EQ(centered("ab", 6), "  " + faintStyle.Render("ab") + "  ");
  EXPECT_EQ(centered("abc", 3), faintStyle.Render("abc"));
  EXPECT_EQ(centered("abcd", 3), faintStyle.Render("abcd"));
}

TEST(LogoParts, SplitsAtTheMarkerLine) {
  const std::string marker(kWordMarkMarker);
  struct Case {
    const char* name;
    std::string resource;
    Rendered emblem;
    Rendered wordMark;
  };
  // The marker counts only at the start of a line. Blank lines at the end of either part are
  // dropped, while one between two emblem lines stays, since it belongs to the picture.
  const Case kCases[] = {
      {"blank lines between go",
       "  e1\n  e2\n\n \n" + marker + "w1\nw2\n\n",
       {"  e1", "  e2"},
       {marker + "w1", "w2"}},
      {"no marker: all emblem", "  e1\n\n  e2\n\n", {"  e1", "", "  e2"}, {}},
      {"marker only inside a line", "  e1 " + marker + "\n", {"  e1 " + marker}, {}},
      {"marker first", marker + "\nw2", {}, {marker, "w2"}},
      {"the first marker line starts the word-mark",
       "e\n" + marker + "1\n" + marker + "2",
       {"e"},
       {marker + "1", marker + "2"}},
      {"empty", "", {}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const LogoParts parts = logoParts(c.resource);
    EXPECT_EQ(Rendered(parts.emblem.begin(), parts.emblem.end()), c.emblem);
    EXPECT_EQ(Rendered(parts.wordMark.begin(), parts.wordMark.end()), c.wordMark);
  }
}

// The rows of a splash screen, with what they show once the escapes are gone.
struct Screen {
  std::vector<std::string> plain;
  std::vector<std::string> styled;
  int blankAbove = 0;
  int blankBelow = 0;
  // Rows from the first to the last that is not blank, including the blank rows between them.
  int content = 0;
};

// An empty string counts as blank too.
bool IsBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

Screen Draw(int width, int height) {
  Screen s;
  const std::string view = splashView(width, height, "Enter zum Fortfahren");
  for (std::string_view l : term::SplitLines(view)) {
    s.styled.emplace_back(l);
    s.plain.push_back(term::Strip(l));
  }
  // Searching from both ends leaves the blank rows inside the content uncounted. The counts hold
  // only if some row is not blank: otherwise both searches run over the whole screen and content
  // turns negative.
  const auto first = std::find_if_not(s.plain.begin(), s.plain.end(),
                                      [](const std::string& l) { return IsBlank(l); });
  const auto last = std::find_if_not(s.plain.rbegin(), s.plain.rend(),
                                     [](const std::string& l) { return IsBlank(l); });
  s.blankAbove = static_cast<int>(first - s.plain.begin());
  s.blankBelow = static_cast<int>(last - s.plain.rbegin());
  s.content = static_cast<int>(s.plain.size()) - s.blankAbove - s.blankBelow;
  return s;
}

TEST(SplashView, LayoutsByWindowHeight) {
  struct Case {
    int width, height;
    int content, above, below;
  };
  // The contents add up as emblem, word-mark, separating blank rows and hint: 23 + 3 + 1 + 1 = 28,
  // 23 + 1 + 6 + 1 + 1 = 32, 46 + 1 + 6 + 1 + 1 = 55 and 6 + 1 + 1 = 8. An odd spare row goes
  // below, as in 31 - 28 = 3, split into 1 and 2.
  const Case kCases[] = {
      {100, 30, 28, 1, 1},                       // everything in half blocks
      {100, 31, 28, 1, 2}, {100, 32, 32, 0, 0},  // half-block emblem, full word-mark
      {100, 40, 32, 4, 4}, {100, 54, 32, 11, 11}, {120, 60, 55, 2, 3},  // full size
      {100, 55, 55, 0, 0}, {100, 27, 8, 9, 10},                         // the word-mark alone
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const Screen s = Draw(c.width, c.height);
    // Fatal, because the rows below are indexed from the expected height.
    ASSERT_EQ(static_cast<int>(s.plain.size()), c.height);
    EXPECT_EQ(s.content, c.content);
    EXPECT_EQ(s.blankAbove, c.above);
    EXPECT_EQ(s.blankBelow, c.below);
    for (const std::string& l : s.styled) EXPECT_EQ(term::Width(l), c.width);
    // The hint is the last line, centred under the 97-column word-mark.
    const std::string& hint = s.plain[static_cast<size_t>(c.height - c.below - 1)];
    EXPECT_EQ(hint.find("Enter zum Fortfahren"), static_cast<size_t>((c.width - 97) / 2 + 38));
    EXPECT_TRUE(IsBlank(s.plain[static_cast<size_t>(c.height - c.below - 2)]));
  }
}

bool HasHalfBlocks(const std::string& s) {
  return s.find("▀") != std::string::npos || s.find("▄") != std::string::npos;
}

TEST(SplashView, SmallestWindowIsAllHalfBlocks) {
  const Screen s = Draw(100, 30);
  // One blank row is on top. The 23 emblem and 3 word-mark lines then follow each other without a
  // gap in rows 1 to 26.
  for (int row = 1; row <= 26; ++row)
    EXPECT_TRUE(HasHalfBlocks(s.plain[static_cast<size_t>(row)])) << row;
  EXPECT_TRUE(IsBlank(s.plain[27]));
}

TEST(SplashView, FullSizeWordMarkUnderHalfBlockEmblem) {
  const LogoParts parts = logoParts();
  const Screen s = Draw(100, 40);
  // Four blank rows above put the emblem in rows 4 to 26 and, after one blank row, the word-mark
  // in row 28.
  for (int row = 4; row < 4 + 23; ++row)
    EXPECT_TRUE(HasHalfBlocks(s.plain[static_cast<size_t>(row)])) << row;
  EXPECT_TRUE(IsBlank(s.plain[27]));
  for (size_t i = 0; i < parts.wordMark.size(); ++i) {
    // 97 columns in a window of 100 leave one blank on the left and two on the right.
    EXPECT_EQ(s.plain[28 + i], " " + std::string(parts.wordMark[i]) + "  ");
    EXPECT_NE(s.styled[28 + i].find("\x1b[97m"), std::string::npos);
  }
}

TEST(SplashView, FullSizeEmblemKeepsItsShape) {
  const LogoParts parts = logoParts();
  size_t w = 0;
  for (std::string_view l : parts.emblem) w = std::max(w, l.size());
  // The widest row sets one left margin for the whole emblem. Centring each row by its own length
  // would distort the picture.
  const size_t left = (120 - w) / 2;
  const Screen s = Draw(120, 60);
  for (size_t i = 0; i < parts.emblem.size(); ++i) {
    std::string want = std::string(left, ' ') + std::string(parts.emblem[i]);
    want.resize(120, ' ');
    // 60 - 55 = 5 spare rows put two blank ones above the emblem.
    EXPECT_EQ(s.plain[2 + i], want) << i;
  }
  EXPECT_TRUE(IsBlank(s.plain[2 + 46]));
}

}  // namespace
}  // namespace tui
