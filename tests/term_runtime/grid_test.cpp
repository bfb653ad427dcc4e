// Laying view strings out on the cell grid: SGR parsing, clusters, widths,
// clipping.
#include "term/grid.h"

#include <gtest/gtest.h>

#include <string>

namespace term {
namespace {

// Takes the attributes first because many cases set nothing else, while Pen itself is built as
// foreground, background, attributes. A lone background is written with {} for the foreground:
// MakePen(0, {}, CellColor::Palette(4)).
Pen MakePen(uint8_t attrs, CellColor fg = {}, CellColor bg = {}) { return Pen{fg, bg, attrs}; }

// Turns a pen into text so that a failed comparison prints both pens readably. The prefix keeps
// the kinds of colour apart: Palette(1) gives "p1", Rgb(1, 2, 3) gives "#1,2,3" with decimal
// components, and the default colour gives "-". Two pens that differ in any attribute bit or
// colour must yield different strings, or the tests built on this would miss the difference.
std::string Show(const Pen& p) {
  const auto color = [](const CellColor& c) {
    switch (c.kind()) {
      case CellColor::kDefault:
        // The return type of the lambda is deduced, so this has to be a std::string like the other
        // returns; a bare literal would not compile beside them.
        return std::string("-");
      case CellColor::kPalette:
        return "p" + std::to_string(c.v0());
      case CellColor::kRgb:
        return "#" + std::to_string(c.v0()) + "," + std::to_string(c.v1()) + "," +
               std::to_string(c.v2());
    }
    return std::string("?");
  };
  return "attrs=" + std::to_string(p.attrs) + " fg=" + color(p.fg) + " bg=" + color(p.bg);
}

TEST(ApplySgr, Table) {
  // Carries both an attribute and a colour, so a case can show what is cleared and what stays: "0"
  // drops both, "39" drops only the red, and the cut-off "38;5" drops neither.
  const Pen boldRed = MakePen(kBold, CellColor::Palette(1));
  struct Case {
    const char* params;
    Pen start;
    Pen want;
  };
  // Several cases check how many parameters a colour uses up. In "1;38;5;214;48;2;0;0;0;4" the
  // foreground takes three and the background five, so the zeros are not resets and the last 4 is
  // underline. In "38;5;300;1" the bad index is still used up, and the 1 after it sets bold. With
  // colons, the RGB form is accepted with the empty field after the 2 and without it.
  const Case cases[] = {
      {"0", boldRed, Pen{}},
      {"", boldRed, Pen{}},
      {"1", Pen{}, MakePen(kBold)},
      {"2", Pen{}, MakePen(kFaint)},
      {"3;4;7;9", Pen{}, MakePen(kItalic | kUnderline | kReverse | kStrike)},
      {"22", MakePen(kBold | kFaint | kItalic), MakePen(kItalic)},
      {"23;24;27", MakePen(kItalic | kUnderline | kReverse | kBold), MakePen(kBold)},
      {"4:0", MakePen(kUnderline), Pen{}},
      {"4:3", Pen{}, MakePen(kUnderline)},
      {"31", Pen{}, MakePen(0, CellColor::Palette(1))},
      {"97", Pen{}, MakePen(0, CellColor::Palette(15))},
      {"44", Pen{}, MakePen(0, {}, CellColor::Palette(4))},
      {"100", Pen{}, MakePen(0, {}, CellColor::Palette(8))},
      {"39", boldRed, MakePen(kBold)},
      {"49", MakePen(0, {}, CellColor::Palette(3)), Pen{}},
      {"38;5;214", Pen{}, MakePen(0, CellColor::Palette(214))},
      {"48;5;17", Pen{}, MakePen(0, {}, CellColor::Palette(17))},
      {"38;2;1;2;3", Pen{}, MakePen(0, CellColor::Rgb(1, 2, 3))},
      {"38:2::1:2:3", Pen{}, MakePen(0, CellColor::Rgb(1, 2, 3))},
      {"38:2:1:2:3", Pen{}, MakePen(0, CellColor::Rgb(1, 2, 3))},
      {"48:5:99", Pen{}, MakePen(0, {}, CellColor::Palette(99))},
      {"1;38;5;214;48;2;0;0;0;4", Pen{},
       MakePen(kBold | kUnderline, CellColor::Palette(214), CellColor::Rgb(0, 0, 0))},
      {"38;5;300;1", Pen{}, MakePen(kBold)},  // a palette index out of range is no colour
      {"38;5", boldRed, boldRed},             // cut off
      {"38;2;1;2", boldRed, boldRed},
      {"58;5;1;1", Pen{}, MakePen(kBold)},  // underline colour: not drawn here, skipped
      {"1;;3", Pen{}, MakePen(kItalic)},    // an empty parameter resets
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    // ApplySgr changes the pen in place, so each case works on a copy of its start.
    Pen pen = c.start;
    ApplySgr(c.params, ColorProfile::kTrueColor, pen);
    EXPECT_EQ(Show(pen), Show(c.want));
  }
}

TEST(ApplySgr, ColoursComeDownToTheProfile) {
  struct Case {
    ColorProfile profile;
    const char* params;
    Pen want;
  };
  // Worked values for the 256-colour palette: 255,175,0 lies in the 6x6x6 cube at levels 5, 3 and
  // 0, so its index is 16 + 36*5 + 6*3 + 0 = 214. The grey 128 lies on the ramp that starts at 232
  // with level 8 and rises by 10, so it is 232 + 12 = 244. Under kNone colours vanish but their
  // arguments are still consumed: the 9s in the last case must not turn on strike.
  const Case cases[] = {
      {ColorProfile::kAnsi16, "38;5;196", MakePen(0, CellColor::Palette(9))},
      {ColorProfile::kAnsi16, "38;5;46", MakePen(0, CellColor::Palette(10))},
      {ColorProfile::kAnsi16, "48;5;16", MakePen(0, {}, CellColor::Palette(0))},
      {ColorProfile::kAnsi16, "38;5;244", MakePen(0, CellColor::Palette(8))},
      {ColorProfile::kAnsi16, "38;2;255;255;255", MakePen(0, CellColor::Palette(15))},
      {ColorProfile::kAnsi16, "38;5;5", MakePen(0, CellColor::Palette(5))},
      {ColorProfile::kAnsi256, "38;2;255;0;0", MakePen(0, CellColor::Palette(196))},
      {ColorProfile::kAnsi256, "38;2;128;128;128", MakePen(0, CellColor::Palette(244))},
      {ColorProfile::kAnsi256, "38;2;255;175;0", MakePen(0, CellColor::Palette(214))},
      {ColorProfile::kAnsi256, "38;5;214", MakePen(0, CellColor::Palette(214))},
      {ColorProfile::kTrueColor, "38;2;1;2;3", MakePen(0, CellColor::Rgb(1, 2, 3))},
      {ColorProfile::kNone, "1;31;44", MakePen(kBold)},
      {ColorProfile::kNone, "2;38;2;9;9;9;48;5;3", MakePen(kFaint)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    Pen pen;
    ApplySgr(c.params, c.profile, pen);
    EXPECT_EQ(Show(pen), Show(c.want));
  }
}

// Reset comes first because ParseView gets no size of its own and lays out into the grid as it
// stands. True colour keeps the profile from altering any pen, and with no previous grid passed
// there are no rows to take over.
Grid Parse(std::string_view view, int width, int height) {
  Grid g;
  g.Reset(width, height);
  ParseView(view, ColorProfile::kTrueColor, g);
  return g;
}

TEST(ParseView, Layout) {
  struct Case {
    const char* label;
    const char* view;
    int width, height;
    const char* want;  // Dump: rows without trailing blanks
    // Rows the view reached, counted within the height: three lines in a grid of height 2 give 2,
    // and "a\n" gives 2 because the newline opens a second row.
    int lines;
  };
  // Some literals are split because a hex escape runs on over every hex digit that follows:
  // "\xA2b" would be read as one escape. In the edge case "abc" leaves one column of four, so the
  // wide character is dropped whole rather than halved. In the tab case "b" lands in column 8,
  // after seven blanks.
  const Case cases[] = {
      {"rows", "ab\ncd", 5, 3, "ab\ncd\n", 2},
      {"clipped right and below", "abcdefg\n1234567\nzzz", 5, 2, "abcde\n12345", 2},
      {"wide characters take two cells",
       "a\xE6\xBC\xA2"
       "b",
       6, 1,
       "a\xE6\xBC\xA2"
       "b",
       1},
      {"wide character cut at the edge", "abc\xE6\xBC\xA2", 4, 1, "abc", 1},
      {"tab to the next multiple of eight", "a\tb", 12, 1, "a       b", 1},
      {"bad bytes show as U+FFFD",
       "a\xFF"
       "b",
       5, 1,
       "a\xEF\xBF\xBD"
       "b",
       1},
      {"other escapes and controls are dropped",
       "a\x1b[2Jb\x1b]0;title\x07"
       "c\rd\x01"
       "e",
       9, 1, "abcde", 1},
      {"trailing newline opens a line", "a\n", 3, 3, "a\n\n", 2},
      {"empty view", "", 3, 2, "\n", 0},
      {"escape cut off at the end", "ab\x1b[3", 4, 1, "ab", 1},
      {"charset selection is an escape of three bytes", "a\x1b(Bb", 4, 1, "ab", 1},
      // What the terminal is sent never pulls the next character into a cell
      // or joins the cell before: a joiner that joins nothing is left out, a
      // mark at the start of a row gets a blank to sit on.
      {"joiner at the end of a cluster", "Q\xE2\x80\x8D\xF0\x9F\x91\x8Dx", 5, 1,
       "Q\xF0\x9F\x91\x8Dx", 1},
      {"lone joiner", "\xE2\x80\x8DQ", 3, 1, "Q", 1},
      {"mark first", "\xCC\x81Q", 3, 1, " \xCC\x81Q", 1},
      {"prepended mark in a cell of its own", "\xD8\x80Q", 3, 1, "\xD8\x80Q", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Grid g = Parse(c.view, c.width, c.height);
    EXPECT_EQ(g.Dump(), c.want);
    // Dump writes out the grid's rows whether or not the view reached them, so the count needs its
    // own check: the empty view dumps two blank rows yet counts 0.
    EXPECT_EQ(g.lines(), c.lines);
  }
}

TEST(ParseView, ClustersAndWidths) {
  // At takes the row, then the column. The columns are the letter with its mark at 0, "x" at 1,
  // the wide character at 2 and 3, and "y" at 4.
  const Grid g = Parse("e\xCC\x81x\xE6\xBC\xA2y", 8, 1);
  EXPECT_EQ(g.Text(g.At(0, 0)), "e\xCC\x81");  // a letter and its combining mark share a cell
  EXPECT_EQ(g.Text(g.At(0, 1)), "x");
  EXPECT_EQ(g.At(0, 2).width, 2);
  EXPECT_EQ(g.At(0, 3).width, 0);  // the wide character's second cell
  EXPECT_EQ(g.Text(g.At(0, 4)), "y");
}

TEST(ParseView, BlanksKeepOnlyWhatShowsOnThem) {
  // Cells 0 to 3 are blanks, each under a different pen, and cell 4 is the "x". Bold and red are
  // still on when cell 1 is written, since "41" only adds a background.
  const Grid g = Parse("\x1b[1;31m \x1b[41m \x1b[0;4;32m \x1b[0;7;33m x", 6, 1);
  EXPECT_EQ(Show(g.At(0, 0).pen), Show(Pen{}));  // bold and a foreground do not show on a blank
  EXPECT_EQ(Show(g.At(0, 1).pen), Show(MakePen(0, {}, CellColor::Palette(1))));
  // An underline is drawn in the foreground colour, so here the foreground has to stay.
  EXPECT_EQ(Show(g.At(0, 2).pen), Show(MakePen(kUnderline, CellColor::Palette(2))));
  // Reverse paints the blank in the foreground colour, so again both are kept.
  EXPECT_EQ(Show(g.At(0, 3).pen), Show(MakePen(kReverse, CellColor::Palette(3))));
  EXPECT_EQ(Show(g.At(0, 4).pen), Show(MakePen(kReverse, CellColor::Palette(3))));
}

}  // namespace
}  // namespace term

namespace term {
namespace {

TEST(ParseView, RowsUnchangedSinceThePreviousGridAreTakenOver) {
  Grid before;
  before.Reset(6, 3);
  ParseView("\x1b[31mab\ncd\n\xE2\x94\x80x", ColorProfile::kTrueColor, before);

  Grid after;
  after.Reset(6, 3);
  // Only the text of row 0 differs. It leaves the same red pen behind, so row 1 starts under the
  // same conditions as before and can be taken over.
  ParseView("\x1b[31mAB\ncd\n\xE2\x94\x80x", ColorProfile::kTrueColor, after, &before);
  EXPECT_FALSE(after.SameRow(0));
  EXPECT_TRUE(after.SameRow(1));
  EXPECT_TRUE(after.SameRow(2));
  // A row that is taken over must also arrive with its contents, not just be marked as the same.
  EXPECT_EQ(after.Dump(), "AB\ncd\n\xE2\x94\x80x");
  EXPECT_EQ(after.At(1, 0).pen.fg, CellColor::Palette(1));  // the pen carried over from row 0

  // The same bytes under another pen are another row.
  Grid recoloured;
  recoloured.Reset(6, 3);
  // Row 1 has the same bytes as before but starts in green instead of red, so comparing the text
  // alone would wrongly keep the red cells.
  ParseView("\x1b[32mab\ncd\n\xE2\x94\x80x", ColorProfile::kTrueColor, recoloured, &before);
  EXPECT_FALSE(recoloured.SameRow(1));
  EXPECT_EQ(recoloured.At(1, 0).pen.fg, CellColor::Palette(2));
}

}  // namespace
}  // namespace term
