// Exact escape output of plain (unboxed) rendering and of nested styles.
#include <gtest/gtest.h>

#include <string>

#include "term/grid.h"
#include "term/style.h"
#include "term/text.h"

namespace term {
namespace {

const Style kBold = Style{}.Bold();
const Style kRed = Style{}.Foreground("196");

TEST(Render, EmitsOpeningSequenceAndResetPerLine) {
  struct Case {
    const char* name;
    Style style;
    const char* text;
    const char* want;
  };
  const Case kCases[] = {
      {"bold", kBold, "abc", "\x1b[1mabc\x1b[0m"},
      {"faint", Style{}.Faint(), "abc", "\x1b[2mabc\x1b[0m"},
      {"basic colours", Style{}.Foreground("1").Background("12"), "x", "\x1b[31;104mx\x1b[0m"},
      {"everything", Style{}.Bold().Faint().Foreground("#102030").Background("300"), "x",
       "\x1b[1;2;38;2;16;32;48;48;2;0;1;44mx\x1b[0m"},
      {"each line closed", kRed, "a\nb", "\x1b[38;5;196ma\x1b[0m\n\x1b[38;5;196mb\x1b[0m"},
      {"empty lines stay empty", kRed, "a\n\nb",
       "\x1b[38;5;196ma\x1b[0m\n\n\x1b[38;5;196mb\x1b[0m"},
      {"no style, no escapes", Style{}, "a\nb", "a\nb"},
      {"not a colour", Style{}.Foreground("nope"), "abc", "abc"},
      {"empty text", kBold, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.style.Render(c.text), c.want);
  }
}

TEST(Render, NestedStylesCompose) {
  // A bold rendering of a red card keeps it red and makes it bold.
  EXPECT_EQ(kBold.Render(kRed.Render("A♥")), "\x1b[1;38;5;196mA♥\x1b[0m");
  // Text after an inner span returns to the outer style.
  EXPECT_EQ(kBold.Render("x" + kRed.Render("A") + "y"),
            "\x1b[1mx\x1b[0;1;38;5;196mA\x1b[0;1my\x1b[0m");
  // The inner colour wins inside the span, the outer one resumes after it.
  EXPECT_EQ(Style{}.Foreground("2").Render(kRed.Render("r") + "g"),
            "\x1b[38;5;196mr\x1b[0;32mg\x1b[0m");
  // An inner span that only switches its colour off also hands back.
  EXPECT_EQ(Style{}.Foreground("2").Bold().Render("\x1b[34ma\x1b[39mb"),
            "\x1b[1;34ma\x1b[0;1;32mb\x1b[0m");
}

TEST(Render, InnerSpanAcrossLinesIsClosedAndReopened) {
  EXPECT_EQ(kBold.Render("\x1b[31mab\ncd\x1b[0m e"),
            "\x1b[1;31mab\x1b[0m\n\x1b[1;31mcd\x1b[0;1m e\x1b[0m");
  EXPECT_EQ(SplitStyledLines("\x1b[31mab\ncd\x1b[0m\nef"),
            (std::vector<std::string>{"\x1b[31mab\x1b[0m", "\x1b[31mcd\x1b[0m", "ef"}));
}

TEST(Render, KeepsOtherEscapesAndIgnoresUnknownParameters) {
  // A hyperlink passes through; an SGR parameter we do not track is dropped
  // without disturbing the rest of the sequence.
  EXPECT_EQ(kBold.Render("\x1b]8;;http://x\x07l\x1b]8;;\x07"),
            "\x1b]8;;http://x\x07\x1b[1ml\x1b]8;;\x07\x1b[0m");
  EXPECT_EQ(Style{}.Render("\x1b[53;4mu\x1b[24mv"), "\x1b[4mu\x1b[0mv");
  // Palette parameters with a zero are colours, not resets.
  EXPECT_EQ(kBold.Render("\x1b[38;5;0mk"), "\x1b[1;30mk\x1b[0m");
  // A cut-off extended colour does not crash and sets nothing.
  EXPECT_EQ(Style{}.Render("\x1b[38;5mk"), "k");
}

// Rewriting styled text never changes what a cell looks like: the text layer
// and the grid read SGR sequences alike, the odd ones included.
TEST(Render, ComposedTextLooksLikeTheTextOnTheGrid) {
  const char* const kCases[] = {
      "\x1b[21mdouble\x1b[24m underline",
      "\x1b[6mrapid\x1b[25m blink",
      "\x1b[38:5:196mcolon\x1b[0m \x1b[48:2::1:2:3mforms",
      "\x1b[38;5;300;1mbad palette index, then bold",
      "\x1b[4:3mcurly\x1b[4:0m none",
      "\x1b[1;2mx\x1b[22my",
      "\x1b[58;5;1;3munderline colour skipped",
      "\x1b[31mab\ncd\x1b[0m e",
      "\x1b[7;41m \x1b[27m \x1b[0;9m ",
  };
  const auto cells = [](std::string_view view) {
    Grid g;
    g.Reset(40, 2);
    ParseView(view, ColorProfile::kTrueColor, g);
    std::string out;
    for (int r = 0; r < g.height(); ++r) {
      for (int c = 0; c < g.width(); ++c) {
        const Cell& cell = g.At(r, c);
        out += g.Text(cell);
        out += static_cast<char>(cell.pen.attrs);
        out += std::to_string(ColorWord(cell.pen));
      }
    }
    return out;
  };
  for (const char* text : kCases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(cells(Style{}.Render(text)), cells(text));
    std::string joined;
    for (const std::string& line : SplitStyledLines(text)) joined += line + "\n";
    joined.pop_back();
    EXPECT_EQ(cells(joined), cells(text));
  }
}

TEST(StyleCombine, SetPropertiesOfTheRightWin) {
  const Style a = Style{}.Foreground("1").Bold().Width(10).Border(kNormalBorder);
  const Style b = Style{}.Foreground("2").Faint().Pad({0, 1, 0, 1}).AlignH(Align::kCenter);
  const Style c = a | b;
  EXPECT_EQ(c.fg, "2");
  EXPECT_TRUE(c.bold);
  EXPECT_TRUE(c.faint);
  EXPECT_EQ(c.width, 10);
  EXPECT_EQ(c.border, kNormalBorder);
  EXPECT_EQ(c.padding, (Padding{0, 1, 0, 1}));
  EXPECT_EQ(c.align, Align::kCenter);
  EXPECT_EQ(a | Style{}, a);
}

}  // namespace
}  // namespace term
