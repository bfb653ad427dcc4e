// Boxes: wrap to the text area, padding, alignment, minimum height, frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/style.h"
#include "term/text.h"

namespace term {
namespace {

// The three box shapes the client draws.
const Style kSeat = Style{}.Border(kRoundedBorder).Width(14).MinHeight(3).Pad({0, 1, 0, 1});
// Width counts the text and side padding but not the border: 30 leaves 28 cells of text, and the
// drawn row is 32 cells.
const Style kMine = Style{}.Border(kHeavyBorder).Width(30).MinHeight(3).Pad({0, 1, 0, 1});
// Takes over kSeat's border and padding and changes only size and alignment; kSeat itself stays as
// it is. The text area is 28 - 2 = 26 cells.
const Style kFelt = kSeat.Width(28).MinHeight(5).AlignH(Align::kCenter);

std::vector<std::string> Lines(const std::string& rendered) {
  const std::string plain = Strip(rendered);
  std::vector<std::string> out;
  // SplitLines returns views into plain, which dies with this function, so each line is copied.
  for (std::string_view l : SplitLines(plain)) out.emplace_back(l);
  return out;
}

using L = std::vector<std::string>;

// MinHeight counts rows inside the frame: one line of text is filled up to three rows, and the
// border makes five.
TEST(Box, OneShortLineInASeatBox) {
  EXPECT_EQ(Lines(kSeat.Render("Platz 1")), (L{
                                                "╭──────────────╮",
                                                "│ Platz 1      │",
                                                "│              │",
                                                "│              │",
                                                "╰──────────────╯",
                                            }));
}

// "abc" leaves 26 - 3 = 23 spare cells, split 11 left and 12 right. One cell of padding on each
// side makes that the 12 and 13 blanks expected below.
TEST(Box, FeltCentresWithTheOddCellOnTheRight) {
  const L lines = Lines(kFelt.Render("abc"));
  // Fatal on purpose: the checks below index up to lines[5].
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(
      lines[0], "╭" + [] {
        std::string s;
        // The line character takes several bytes in UTF-8, so the fill constructor of std::string,
        // which repeats a single char, cannot build this row.
        for (int i = 0; i < 28; ++i) s += "─";
        return s;
      }() + "╮");
  EXPECT_EQ(lines[1], "│" + std::string(12, ' ') + "abc" + std::string(13, ' ') + "│");
  for (int i = 2; i <= 5; ++i)
    EXPECT_EQ(lines[static_cast<size_t>(i)], "│" + std::string(28, ' ') + "│");
}

TEST(Box, EndAlignmentPutsTheSpacesOnTheLeft) {
  // The text area is 12 cells, so "ab" gets 10 blanks before it, plus the left padding cell: 11 in
  // all. The right padding stays.
  const L lines = Lines(kSeat.AlignH(Align::kEnd).Render("ab"));
  EXPECT_EQ(lines[1], "│           ab │");
}

TEST(Box, SizesFollowTheText) {
  struct Case {
    const char* name;
    Style style;
    std::string text;
    int width;
    int height;
  };
  // Expected sizes include the frame: Width + 2, and the larger of MinHeight and the line count, +
  // 2. Four lines in a seat box thus give 6. The 28-cell text (13 + 2 + 13) exactly fills kMine's
  // area, so it must not wrap.
  const Case kCases[] = {
      {"empty text", kSeat, "", 16, 5},
      {"three lines", kSeat, "a\nb\nc", 16, 5},
      {"four lines grow the box", kSeat, "a\nb\nc\nd", 16, 6},
      {"14 cells with a blank wrap", kSeat, "abcdef ghijklm", 16, 5},
      {"28 cells stay one line", kMine, std::string(13, 'x') + "  " + std::string(13, 'y'), 32, 5},
      {"felt, one line", kFelt, "abc", 30, 7},
      {"styled text counts visible cells", kSeat, Style{}.Bold().Foreground("196").Render("A♥ 9♠"),
       16, 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string box = c.style.Render(c.text);
    EXPECT_EQ(Height(box), c.height);
    // Each line is measured, not just the widest, so a single row with wrong filling fails too.
    for (std::string_view line : SplitLines(box)) EXPECT_EQ(Width(line), c.width) << Strip(line);
  }
}

TEST(Box, WrapsAtBlanksAndBreaksLongWords) {
  // 14 cells do not fit into 12, so the line breaks at the blank, and that blank is dropped rather
  // than carried to the next row.
  EXPECT_EQ(Lines(kSeat.Render("abcdef ghijklm")), (L{
                                                       "╭──────────────╮",
                                                       "│ abcdef       │",
                                                       "│ ghijklm      │",
                                                       "│              │",
                                                       "╰──────────────╯",
                                                   }));
  // With no blank to break at, 17 letters are cut after the 12th, leaving 5 for the next row.
  EXPECT_EQ(Lines(kSeat.Render("abcdefghijklmnopq")), (L{
                                                          "╭──────────────╮",
                                                          "│ abcdefghijkl │",
                                                          "│ mnopq        │",
                                                          "│              │",
                                                          "╰──────────────╯",
                                                      }));
  // Wide characters are broken by cells: six of them fill the 12 cells.
  EXPECT_EQ(Lines(kSeat.Render("漢字漢字漢字漢")), (L{
                                                       "╭──────────────╮",
                                                       "│ 漢字漢字漢字 │",
                                                       "│ 漢           │",
                                                       "│              │",
                                                       "╰──────────────╯",
                                                   }));
}

// The area is one cell but the character needs two. The frame grows along with the text, so top
// and bottom stay in line with the sides.
TEST(Box, ACellWiderThanTheAreaWidensTheBoxInsteadOfCutting) {
  const Style narrow = Style{}.Border(kNormalBorder).Width(1);
  EXPECT_EQ(Lines(narrow.Render("漢")), (L{"┌──┐", "│漢│", "└──┘"}));
}

TEST(Box, BorderColourFramesAllFourSides) {
  const Style s = Style{}.Border(kNormalBorder).BorderForeground("82");
  // Top and bottom are one coloured span each. The side bars are closed before and after the text,
  // so the border colour never reaches it.
  EXPECT_EQ(s.Render("x"),
            "\x1b[38;5;82m┌─┐\x1b[0m\n"
            "\x1b[38;5;82m│\x1b[0mx\x1b[38;5;82m│\x1b[0m\n"
            "\x1b[38;5;82m└─┘\x1b[0m");
}

TEST(Box, TextStyleInsideTheFrameAndBackgroundOnThePadding) {
  // Bold covers the text alone: the fill cell and the right padding cell follow the reset.
  EXPECT_EQ(Style{}.Bold().Width(4).Pad({0, 1, 0, 0}).Render("ab"), "\x1b[1mab\x1b[0m  ");
  // A background does cover the padding: the blank row on top and the blanks on both sides of "ab"
  // lie inside the span.
  EXPECT_EQ(Style{}.Background("4").Width(4).Pad({1, 0, 0, 1}).Render("ab"),
            "\x1b[44m    \x1b[0m\n\x1b[44m ab \x1b[0m");
}

TEST(Box, InnerSpansKeepTheirStyleAndLinesStayClosed) {
  const std::string card = Style{}.Foreground("196").Render("A♥");
  const std::string box = kSeat.Render("x " + card + " y");
  const std::vector<std::string_view> lines = SplitLines(box);
  // Escapes take no room: "x A♥ y" counts as 6 cells, so 6 fill cells and one of padding follow.
  // SplitLines is used here instead of Lines, which would strip the escapes under test.
  EXPECT_EQ(lines[1], "│ x \x1b[38;5;196mA♥\x1b[0m y       │");
  // A span that runs over a wrap is closed at the break and reopened.
  const std::string wrapped = kSeat.Render("\x1b[1mabcdef ghijklm\x1b[0m");
  EXPECT_EQ(SplitLines(wrapped)[1], "│ \x1b[1mabcdef\x1b[0m       │");
  EXPECT_EQ(SplitLines(wrapped)[2], "│ \x1b[1mghijklm\x1b[0m      │");
}

TEST(Box, PaddingWithoutWidthOrBorder) {
  // Without a Width the longest line sets the area: 4 cells, plus 1 on the left and 2 on the
  // right, make every row 7 wide, the blank ones included.
  EXPECT_EQ(Style{}.Pad({1, 2, 1, 1}).Render("ab\nabcd"), "       \n ab    \n abcd  \n       ");
  // The row added for MinHeight is filled to the width of the text.
  EXPECT_EQ(Style{}.MinHeight(2).Render("ab"), "ab\n  ");
}

}  // namespace
}  // namespace term
