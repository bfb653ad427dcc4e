// The screen as a grid of cells: what a view string shows on a terminal of a
// given size. Each cell holds one grapheme cluster and the graphic state
// (pen) it is drawn with; a wide character takes two cells, the second one
// marked as its continuation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "term/color_profile.h"

namespace term {

struct CellColor {
  enum Kind : uint8_t { kDefault, kPalette, kRgb };
  Kind kind = kDefault;
  uint8_t v0 = 0, v1 = 0, v2 = 0;  // kPalette: v0 is the index; kRgb: red, green, blue

  static CellColor Palette(uint8_t index) { return {kPalette, index, 0, 0}; }
  static CellColor Rgb(uint8_t r, uint8_t g, uint8_t b) { return {kRgb, r, g, b}; }
  friend bool operator==(const CellColor&, const CellColor&) = default;
};

enum CellAttr : uint8_t {
  kBold = 1 << 0,
  kFaint = 1 << 1,
  kItalic = 1 << 2,
  kUnderline = 1 << 3,
  kBlink = 1 << 4,
  kReverse = 1 << 5,
  kConceal = 1 << 6,
  kStrike = 1 << 7,
};

// The graphic state a cell is drawn with.
struct Pen {
  CellColor fg, bg;
  uint8_t attrs = 0;
  friend bool operator==(const Pen&, const Pen&) = default;
};

// Applies the parameters of one SGR sequence ("ESC [ params m") to pen:
// attributes 1–9 and their resets 21–29, colours 30–37/90–97, 40–47/100–107,
// 38/48 with ";5;n" or ";2;r;g;b" (also with colons), 39, 49, and 0 or an
// empty text for a reset. Colours are brought down to what profile shows.
// Parameters that mean nothing here are skipped.
void ApplySgr(std::string_view params, ColorProfile profile, Pen& pen);

struct Cell {
  uint32_t offset = 0;  // of the cluster in the grid's text
  uint8_t size = 0;     // bytes of the cluster; 0: a blank
  uint8_t width = 1;    // cells taken: 1 or 2; 0 for the second cell of a wide character
  Pen pen;
};

class Grid {
 public:
  // A grid of width × height blank cells.
  void Reset(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  // Rows the last parsed view reached (at most the height).
  int lines() const { return lines_; }

  const Cell* Row(int row) const { return cells_.data() + static_cast<size_t>(row) * width_; }
  const Cell& At(int row, int col) const { return Row(row)[col]; }

  // The cluster of a cell: " " for a blank, empty for a continuation.
  std::string_view Text(const Cell& c) const {
    if (c.size == 0) return c.width == 0 ? std::string_view() : std::string_view(" ");
    return std::string_view(text_).substr(c.offset, c.size);
  }

  // The grid's cells as plain text rows (for tests and debugging).
  std::string Dump() const;

  friend void ParseView(std::string_view view, ColorProfile profile, Grid& grid);

 private:
  Cell* MutableRow(int row) { return cells_.data() + static_cast<size_t>(row) * width_; }

  int width_ = 0;
  int height_ = 0;
  int lines_ = 0;
  std::vector<Cell> cells_;
  std::string text_;  // the clusters of all cells, reused from frame to frame
};

// Whether two cells look the same on screen (each read in its own grid).
inline bool SameCell(const Grid& ga, const Cell& a, const Grid& gb, const Cell& b) {
  if (a.size != b.size || a.width != b.width || !(a.pen == b.pen)) return false;
  return a.size == 0 || ga.Text(a) == gb.Text(b);
}

// Lays a view string out on the grid (which keeps its size): "\n" starts a
// new row, SGR sequences set the pen, other escape sequences and control
// characters are dropped, a tab moves to the next multiple of eight. What
// lies beyond the grid's width or height is cut off; a wide character that
// does not fit into the last column leaves a blank there. Bytes that are not
// UTF-8 show as U+FFFD.
void ParseView(std::string_view view, ColorProfile profile, Grid& grid);

}  // namespace term
