// Joining blocks and placing them in an area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/layout.h"
#include "term/text.h"

namespace term {
namespace {

using Blocks = std::vector<std::string>;

// Each block is first padded to its own widest line, then shorter blocks get blank rows. When
// centred, "x" beside four rows has three to spare: one goes above, two below. An empty block adds
// no columns.
TEST(JoinHorizontal, FillsShorterBlocksAwayFromTheAlignedEdge) {
  struct Case {
    const char* name;
    Align align;
    Blocks blocks;
    const char* want;
  };
  const Case kCases[] = {
      {"top", Align::kStart, {"a\nb\nc", "xx"}, "axx\nb  \nc  "},
      {"bottom", Align::kEnd, {"a\nb\nc", "xx"}, "a  \nb  \ncxx"},
      {"centre, odd spare below", Align::kCenter, {"a\nb\nc\nd", "x"}, "a \nbx\nc \nd "},
      {"lines padded to their block", Align::kStart, {"ab\nc", "x\ny"}, "abx\nc y"},
      {"three blocks", Align::kStart, {"a", "漢", "b"}, "a漢b"},
      {"empty block", Align::kStart, {"", "a\nb"}, "a\nb"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JoinHorizontal(c.align, c.blocks), c.want);
  }
  EXPECT_EQ(JoinHorizontal(Align::kStart, Blocks{}), "");
}

TEST(JoinHorizontal, StyledBlocksStayClosedPerLine) {
  // The red span runs over a line break, so it is closed and reopened around it. The blank below
  // "x" lies outside both spans.
  const Blocks blocks = {"\x1b[31ma\nb\x1b[0m", "\x1b[1mx\x1b[0m"};
  EXPECT_EQ(JoinHorizontal(Align::kStart, blocks),
            "\x1b[31ma\x1b[0m\x1b[1mx\x1b[0m\n\x1b[31mb\x1b[0m ");
}

TEST(JoinVertical, PadsNarrowerLinesByAlignment) {
  struct Case {
    Align align;
    const char* want;
  };
  // The widest line has 4 cells. Centred, "a" has 3 to spare, 1 left and 2 right; "bc" gets 1 on
  // each side.
  const Case kCases[] = {
      {Align::kStart, "abcd\na   \nbc  "},
      {Align::kCenter, "abcd\n a  \n bc "},
      {Align::kEnd, "abcd\n   a\n  bc"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.align));
    EXPECT_EQ(JoinVertical(c.align, Blocks{"abcd", "a\nbc"}), c.want);
  }
}

TEST(Place, CentresEachLineAndTheBlock) {
  // Five spare columns split 2 and 3: as in the joins, the odd one goes to the far side.
  EXPECT_EQ(Place(7, 3, Align::kCenter, Align::kCenter, "ab"), "       \n  ab   \n       ");
  // Lines are centred one by one, not as a block: "ab" gets 2 blanks on each side, "abcd" 1.
  EXPECT_EQ(Place(6, 2, Align::kCenter, Align::kStart, "ab\nabcd"), "  ab  \n abcd ");
  EXPECT_EQ(Place(4, 3, Align::kEnd, Align::kEnd, "a"), "    \n    \n   a");
  // Blank rows are as wide as the block, here one cell.
  EXPECT_EQ(PlaceVertical(4, Align::kCenter, "a"), " \na\n \n ");
  EXPECT_EQ(PlaceHorizontal(5, Align::kCenter, "\x1b[1mab\x1b[0m"), " \x1b[1mab\x1b[0m  ");
}

TEST(Place, NeverCutsAndDoesNotMoveWhatDoesNotFit) {
  // "ab" alone would fit the 2 columns, yet it is neither moved nor padded to the width of "abcd".
  EXPECT_EQ(PlaceHorizontal(2, Align::kCenter, "abcd\nab"), "abcd\nab");
  // The block as a whole decides: its narrow lines stay where they are too.
  EXPECT_EQ(Place(2, 1, Align::kCenter, Align::kCenter, "abc\nd\ne"), "abc\nd\ne");
  // Wider than the area but shorter: only the vertical axis moves.
  EXPECT_EQ(Place(2, 3, Align::kCenter, Align::kCenter, "abc"), "   \nabc\n   ");
}

}  // namespace
}  // namespace term
