// The renderer: the exact bytes it writes for a change, and what it leaves out.
#include "term/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "term/text.h"

namespace term {
namespace {

// Escapes shown readably in failure messages.
std::string Visible(std::string_view s) {
  std::string out;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0x1b) {
      out += "\\e";
    } else if (c == '\b') {
      out += "\\b";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += ch;
    }
  }
  return out;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A renderer on a 10×3 alternate screen.
class RendererTest : public ::testing::Test {
 protected:
  RendererTest() {
    r_.Resize(10, 3);
    r_.SetAltScreen(true);
  }
  std::string Frame(std::string_view view) {
    std::string out;
    r_.Render(view, out);
    return out;
  }
  Renderer r_{ColorProfile::kTrueColor};
};

TEST_F(RendererTest, FirstFrameEntersTheAlternateScreenAndPaints) {
  EXPECT_EQ(Visible(Frame("hello\nworld")),
            Visible("\x1b[?1049h\x1b[m\x1b[H\x1b[2Jhello\x1b[2Hworld"));
}

TEST_F(RendererTest, OneChangedCellWritesOnlyThatCell) {
  struct Case {
    const char* label;
    const char* before;
    const char* after;
    const char* want;
  };
  const Case cases[] = {
      // The cursor rests after "world": four backspaces beat any CSI move.
      {"back along the row", "hello\nworld", "hello\nwOrld", "\b\b\b\bO"},
      // Two rows up and to the left margin: CUP home is the shortest.
      {"far away", "hello\nworld\nthere", "Hello\nworld\nthere", "\x1b[HH"},
      // The pen is red already from the last frame; only the colour changes.
      {"colour only",
       "ab\x1b[31m"
       "c\x1b[m",
       "ab\x1b[32m"
       "c\x1b[m",
       "\b\x1b[32m"
       "c"},
      // Writing the last column leaves the cursor position open: CHA to column 10.
      {"after the right margin", "abcdefghij", "abcdefghiJ", "\x1b[10GJ"},
      // Bold stays on: the SGR is not repeated.
      {"pen kept from the last frame", "\x1b[1mAB\x1b[m", "\x1b[1mAC\x1b[m", "\bC"},
      // Further right on the same row: CUF.
      {"forward on the row", "ab\ncd", "ab\ncd    X", "\x1b[4CX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Renderer r(ColorProfile::kTrueColor);
    r.Resize(10, 3);
    r.SetAltScreen(true);
    std::string out;
    r.Render(c.before, out);
    out.clear();
    r.Render(c.after, out);
    EXPECT_EQ(Visible(out), Visible(c.want));
  }
}

TEST_F(RendererTest, UnchangedViewWritesNothing) {
  Frame("\x1b[31mab\x1b[m\ncd");
  EXPECT_EQ(Frame("\x1b[31mab\x1b[m\ncd"), "");
  // Another text that shows the same.
  EXPECT_EQ(Frame("\x1b[31ma\x1b[31mb\x1b[0m\ncd   "), "");
}

TEST_F(RendererTest, ShortGapsAreWrittenOverLongOnesJumped) {
  Frame("abcdefghij");
  // The cursor rests at the right margin, column unknown: CR is the way
  // back. "bc" lies between two changes: rewriting it (2 bytes) beats a move.
  EXPECT_EQ(Visible(Frame("AbcDefghij")), Visible("\rAbcD"));
  // A gap of eight cells is jumped with CUF.
  EXPECT_EQ(Visible(Frame("abcDefghiJ")), Visible("\ra\x1b[8CJ"));
}

TEST_F(RendererTest, BlankEndOfRowIsErased) {
  Frame("abcdefghij\nx");
  EXPECT_EQ(Visible(Frame("ab\nx")), Visible("\x1b[1;3H\x1b[K"));
  // Fewer cells than the erase costs: blanks are written.
  EXPECT_EQ(Visible(Frame("a\nx")), Visible("\b "));
}

// The blank end begins with an unchanged gap that is cheaper to jump than to
// write over under the current pen, and is too short for an erase.
TEST_F(RendererTest, BlankEndBehindAGapIsReached) {
  Frame("\x1b[41mB\x1b[m  XY");
  EXPECT_EQ(Visible(Frame("\x1b[41mA\x1b[m")), Visible("\r\x1b[41mA\x1b[2C\x1b[m  "));
}

TEST_F(RendererTest, MinimalPenChanges) {
  Frame("x");
  // Bold red, then bold green: only the colour changes between the two.
  EXPECT_EQ(Visible(Frame("\x1b[1;31mab\x1b[32mcd")), Visible("\b\x1b[1;31mab\x1b[32mcd"));
  // Bold to faint needs 22; the colour stays.
  EXPECT_EQ(Visible(Frame("\x1b[2;32mab\x1b[32mcd")), Visible("\r\x1b[22;2mabcd"));
}

TEST(AppendSgr, ShortestChange) {
  const Pen bold{{}, {}, kBold};
  const Pen boldRed{CellColor::Palette(1), {}, kBold};
  const Pen faintRed{CellColor::Palette(1), {}, kFaint};
  const Pen underlined{{}, {}, kUnderline};
  const Pen rgbOnBlue{CellColor::Rgb(1, 2, 3), CellColor::Palette(4), 0};
  const Pen everything{CellColor::Rgb(255, 255, 255), CellColor::Rgb(255, 255, 255), 0xFF};
  struct Case {
    const char* label;
    const Pen* from;
    Pen to;
    const char* want;
  };
  const Case cases[] = {
      {"unknown pen: from a reset", nullptr, boldRed, "\x1b[0;1;31m"},
      {"to the default: plain reset", &boldRed, Pen{}, "\x1b[m"},
      {"same pen: nothing", &boldRed, boldRed, ""},
      {"add a colour", &bold, boldRed, "\x1b[31m"},
      {"bold to faint", &boldRed, faintRed, "\x1b[22;2m"},
      {"drop the colour", &boldRed, bold, "\x1b[39m"},
      {"everything differs: the reset is shorter", &underlined, rgbOnBlue, "\x1b[0;38;2;1;2;3;44m"},
      {"palette colours", &bold, Pen{CellColor::Palette(214), CellColor::Palette(9), kBold},
       "\x1b[38;5;214;101m"},
      {"the longest change", &rgbOnBlue, everything,
       "\x1b[1;2;3;4;5;7;8;9;38;2;255;255;255;48;2;255;255;255m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string out;
    AppendSgr(c.from, c.to, out);
    EXPECT_EQ(Visible(out), Visible(c.want));
  }
}

TEST_F(RendererTest, SynchronizedOutputWrapsWholeFrames) {
  r_.SetSynchronized(true);
  const std::string first = Frame("ab");
  EXPECT_EQ(first.rfind("\x1b[?2026h", 0), 0u);
  EXPECT_TRUE(EndsWith(first, "\x1b[?2026l"));
  EXPECT_EQ(Visible(Frame("aB")), Visible("\x1b[?2026h\bB\x1b[?2026l"));
  EXPECT_EQ(Frame("aB"), "") << "no empty wrappers";
}

TEST_F(RendererTest, ClippedNeverWrapped) {
  const std::string out = Frame("abcdefghijKLM\nn\no\np\nq");
  EXPECT_EQ(out.find('K'), std::string::npos);
  EXPECT_EQ(out.find('p'), std::string::npos);
  EXPECT_NE(out.find("abcdefghij"), std::string::npos);
  EXPECT_NE(out.find('o'), std::string::npos);
}

TEST_F(RendererTest, WideCharacters) {
  Frame(
      "a\xE6\xBC\xA2"
      "b");
  // The wide character gives way to two narrow ones: both cells are written.
  EXPECT_EQ(Visible(Frame("axyb")), Visible("\b\b\bxy"));
  // And back: one wide character covers both cells.
  EXPECT_EQ(Visible(Frame("a\xE6\xBC\xA2"
                          "b")),
            Visible("\b\b\xE6\xBC\xA2"));
  // One that does not fit into the last column is not drawn there.
  const std::string edge = Frame("abcdefghi\xE6\xBC\xA2");
  EXPECT_EQ(edge.find("\xE6\xBC\xA2"), std::string::npos);
}

// A terminal of one row that draws some clusters at other widths than the
// renderer measures them (as real terminals do with emoji sequences, flags
// and marks); it keeps the text of each cell and understands the cursor
// moves and erases the renderer sends.
class OtherWidthTerminal {
 public:
  OtherWidthTerminal(int width, std::map<std::string, int> widths)
      : cells_(static_cast<size_t>(width), " "), widths_(std::move(widths)) {}

  void Play(std::string_view bytes) {
    const int w = static_cast<int>(cells_.size());
    for (size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b') {
        const size_t n = EscapeLength(bytes.substr(i));
        const std::string_view seq = bytes.substr(i, n);
        i += n;
        if (seq.size() < 3 || seq[1] != '[' || seq[2] == '?') continue;
        const char final = seq.back();
        const std::string params(seq.substr(2, seq.size() - 3));
        const int p = params.empty() ? 1 : std::max(1, std::atoi(params.c_str()));
        if (final == 'G') col_ = std::min(p, w) - 1;
        if (final == 'H')
          col_ = params.find(';') == std::string::npos
                     ? 0
                     : std::atoi(params.c_str() + params.find(';') + 1) - 1;
        if (final == 'C') col_ = std::min(w - 1, col_ + p);
        if (final == 'D') col_ = std::max(0, col_ - p);
        if (final == 'X') Erase(col_, col_ + p);
        if (final == 'K') Erase(col_, w);
        if (final == 'J') Erase(0, w);
        continue;
      }
      if (bytes[i] == '\r') col_ = 0;
      if (bytes[i] == '\b') col_ = std::max(0, col_ - 1);
      if (static_cast<unsigned char>(bytes[i]) < 0x20) {
        ++i;
        continue;
      }
      const size_t n = Graphemes(bytes.substr(i)).front().size();
      const std::string cluster(bytes.substr(i, n));
      i += n;
      const auto other = widths_.find(cluster);
      const int drawn = other != widths_.end() ? other->second : ClusterWidth(cluster);
      if (drawn == 0) {
        if (col_ > 0) cells_[static_cast<size_t>(col_ - 1)] += cluster;  // joins the cell before
        continue;
      }
      for (int k = 0; k < drawn && col_ + k < w; ++k)
        cells_[static_cast<size_t>(col_ + k)] = k == 0 ? cluster : "";
      col_ = std::min(w, col_ + drawn);
    }
  }

  // The row, with "·" for each cell from `from` on for `count` cells.
  std::string Row(int from, int count) const {
    std::string out;
    for (int x = 0; x < static_cast<int>(cells_.size()); ++x)
      out += x >= from && x < from + count ? "·" : cells_[static_cast<size_t>(x)];
    return out;
  }

 private:
  void Erase(int from, int to) {
    for (int x = from; x < to && x < static_cast<int>(cells_.size()); ++x)
      cells_[static_cast<size_t>(x)] = " ";
  }

  std::vector<std::string> cells_;
  std::map<std::string, int> widths_;
  int col_ = 0;
};

// Whatever width the terminal gives a cluster, the cells after it land where
// the renderer has them, nothing is left over from an earlier frame, and no
// visible character goes missing.
TEST(Renderer, CellsAfterAClusterOfUnsureWidthLandWhereTheyBelong) {
  struct Case {
    const char* name;
    const char* cluster;  // as the terminal receives it
    int drawn;            // cells the terminal gives it
    int at, cells;        // the cells the renderer gives it
    const char* shown;    // the row, those cells as "·"
  };
  const Case kCases[] = {
      {"thumbs up, skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 4, 2, 2, "│ ··Q   │ ab"},
      {"flag", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 1, 2, 2, "│ ··Q   │ ab"},
      {"smiley as emoji", "\xE2\x98\xBA\xEF\xB8\x8F", 1, 2, 2, "│ ··Q   │ ab"},
      {"rainbow flag", "\xF0\x9F\x8F\xB3\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x8C\x88", 1, 2, 2,
       "│ ··Q   │ ab"},
      {"prepended mark", "\xD8\x80", 1, 2, 1, "│ ·Q    │ ab"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Renderer r(ColorProfile::kTrueColor);
    r.Resize(12, 1);
    r.SetAltScreen(true);
    OtherWidthTerminal term(12, {{c.cluster, c.drawn}});
    const auto show = [&](const std::string& view) {
      std::string out;
      r.Render(view, out);
      term.Play(out);
    };
    const std::string weird = std::string("│ ") + c.cluster + "Q" +
                              std::string(static_cast<size_t>(5 - c.cells), ' ') + "│ ab";
    show("│ xyQ   │ ab");
    show(weird);
    EXPECT_EQ(term.Row(c.at, c.cells), c.shown);
    // Only the cluster changes: the cells after it are written again.
    show("│ " + std::string("\xF0\x9F\x98\x80") + "Q   │ ab");
    show(weird);
    EXPECT_EQ(term.Row(c.at, c.cells), c.shown);
    // And back to plain text: every cell as the frame has it.
    show("│ xyQ   │ ab");
    EXPECT_EQ(term.Row(0, 0), "│ xyQ   │ ab");
  }
}

TEST(Renderer, ColoursComeDownToTheProfile) {
  struct Case {
    ColorProfile profile;
    const char* view;
    const char* want;  // how the frame ends
  };
  const Case cases[] = {
      {ColorProfile::kAnsi16, "\x1b[38;5;196mX", "\x1b[91mX"},
      {ColorProfile::kAnsi16, "\x1b[48;5;21mX", "\x1b[44mX"},
      {ColorProfile::kAnsi256, "\x1b[38;2;255;0;0mX", "\x1b[38;5;196mX"},
      {ColorProfile::kTrueColor, "\x1b[38;2;255;0;0mX", "\x1b[38;2;255;0;0mX"},
      {ColorProfile::kNone, "\x1b[1;31;44mX", "\x1b[1mX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    Renderer r(c.profile);
    r.Resize(4, 1);
    r.SetAltScreen(true);
    std::string out;
    r.Render(c.view, out);
    EXPECT_TRUE(EndsWith(out, c.want)) << Visible(out);
  }
}

TEST_F(RendererTest, ResizeRepaintsEverything) {
  Frame("hello\nworld");
  r_.Resize(12, 4);
  EXPECT_EQ(Visible(Frame("hello\nworld")), Visible("\x1b[H\x1b[2Jhello\x1b[2Hworld"));
  r_.Invalidate();  // the screen content is unknown: the pen is too
  EXPECT_EQ(Visible(Frame("hello\nworld")), Visible("\x1b[m\x1b[H\x1b[2Jhello\x1b[2Hworld"));
}

TEST(Renderer, InlineFramesUseRelativeMoves) {
  Renderer r(ColorProfile::kTrueColor);
  r.Resize(20, 5);
  std::vector<std::string> frames;
  for (const char* view : {"one\ntwo", "one\ntwO\nthree", "One"}) {
    std::string out;
    r.Render(view, out);
    frames.push_back(Visible(out));
  }
  std::string out;
  r.Finish(out);
  frames.push_back(Visible(out));
  const std::vector<std::string> want = {
      Visible("\r\x1b[m\x1b[Jone\r\ntwo"), Visible("\bO\r\nthree"),
      Visible("\x1b[2A\rO\x1b[B\b   \x1b[B\r\x1b[K"),
      Visible("\x1b[2A\r\n"),  // below the one line left
  };
  EXPECT_EQ(frames, want);
}

TEST(Renderer, LeavingTheAlternateScreenReturnsToTheInlineFrame) {
  Renderer r(ColorProfile::kTrueColor);
  r.Resize(10, 3);
  std::string out;
  r.Render("inline", out);
  r.SetAltScreen(true);
  out.clear();
  r.Render("full", out);
  EXPECT_EQ(out.rfind("\x1b[?1049h", 0), 0u);
  r.SetAltScreen(false);
  out.clear();
  r.Render("inline", out);
  // The main screen still shows the inline frame, and the cursor is where it
  // was: only the pen is unknown, and nothing needs drawing.
  EXPECT_EQ(Visible(out), Visible("\x1b[?1049l"));
}

}  // namespace
}  // namespace term
