// The screen as a grid of cells: what a view string shows on a terminal of a
// given size. Each cell holds one grapheme cluster and the graphic state
// (pen) it is drawn with; a wide character takes two cells, the second one
// marked as its continuation.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "term/color_profile.h"
#include "term/pen.h"
#include "term/sgr_cache.h"

namespace term {

// A cell is 16 bytes without padding, so that cells compare as bytes.
// Clusters of up to four bytes (nearly all of them) are kept in the cell
// itself; longer ones in the grid's text.
struct Cell {
  static constexpr uint8_t kInline = 4;

  uint32_t data = 0;  // the cluster's bytes (size <= kInline), else its offset in the grid's text
  uint8_t size = 0;   // bytes of the cluster; 0: a blank
  uint8_t width = 1;  // cells taken: 1 or 2; 0 for the second cell of a wide character
  Pen pen;
  uint8_t flags = 0;

  // Flags: the cluster is one whose cells terminals disagree on (see
  // NextCluster); the renderer places the next cell explicitly after it.
  static constexpr uint8_t kUnsure = 1;
};
static_assert(sizeof(Cell) == 16);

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

  // The cluster of a cell (a view into the cell or the grid): " " for a
  // blank, empty for a continuation.
  std::string_view Text(const Cell& c) const {
    if (c.size == 0) return c.width == 0 ? std::string_view() : std::string_view(" ");
    if (c.size <= Cell::kInline)
      return std::string_view(reinterpret_cast<const char*>(&c.data), c.size);
    return std::string_view(text_).substr(c.data, c.size);
  }

  // The view the grid was parsed from.
  std::string_view view() const { return view_; }

  // Whether a row was taken over unchanged from the previous grid given to ParseView.
  bool SameRow(int row) const { return rows_[static_cast<size_t>(row)].same; }

  // The grid's cells as plain text rows (for tests and debugging).
  std::string Dump() const;

  friend void ParseView(std::string_view view, ColorProfile profile, Grid& grid,
                        const Grid* previous);

 private:
  struct RowInfo {
    uint32_t begin = 0;  // the row's bytes in view_
    uint32_t size = 0;
    Pen pen;     // at the row's start
    Pen endPen;  // at its end
    bool usedText = false;
    bool same = false;
  };

  Cell* MutableRow(int row) { return cells_.data() + static_cast<size_t>(row) * width_; }

  int width_ = 0;
  int height_ = 0;
  int lines_ = 0;
  ColorProfile profile_ = ColorProfile::kTrueColor;
  std::unique_ptr<SgrCache> sgr_;  // made on first use; a grid moves cheaply
  std::vector<Cell> cells_;
  std::vector<RowInfo> rows_;
  std::string text_;  // clusters longer than a cell holds, reused from frame to frame
  std::string view_;  // a copy of the view, for telling unchanged rows next time
};

// Whether two cells look the same on screen (each read in its own grid).
inline bool SameCell(const Grid& ga, const Cell& a, const Grid& gb, const Cell& b) {
  if (a.size <= Cell::kInline) return std::memcmp(&a, &b, sizeof(Cell)) == 0;
  return a.size == b.size && a.width == b.width && a.pen == b.pen && ga.Text(a) == gb.Text(b);
}

// Lays a view string out on the grid (which keeps its size): "\n" starts a
// new row, SGR sequences set the pen, other escape sequences and control
// characters are dropped (none reaches across a row's end), a tab moves to
// the next multiple of eight. What lies beyond the grid's width or height is
// cut off; a wide character that does not fit into the last column leaves a
// blank there. Bytes that are not UTF-8 show as U+FFFD.
//
// Rows whose bytes and starting pen are the same as in `previous` (a grid of
// the same width parsed before) are copied from it instead of parsed again.
void ParseView(std::string_view view, ColorProfile profile, Grid& grid,
               const Grid* previous = nullptr);

}  // namespace term
