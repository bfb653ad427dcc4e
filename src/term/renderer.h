// The renderer turns each view into the bytes that bring the terminal from
// the last frame to this one: it lays the view out on a cell grid, compares
// it with the grid on screen and writes only the cells that changed, with
// the shortest cursor moves and SGR changes it finds. It knows the terminal's
// cursor and pen between frames, so it never resets what is already right.
//
// On the alternate screen it addresses rows absolutely. Outside it the frame
// is drawn inline, from the line the cursor was on, with relative moves only.
//
// Pure: it only produces bytes; the caller writes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "term/color_profile.h"
#include "term/grid.h"
#include "term/memo_table.h"

namespace term {

class Renderer {
 public:
  explicit Renderer(ColorProfile profile = ColorProfile::kTrueColor);

  // The window size; a new size repaints everything with the next frame.
  void Resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  // Whether frames are wrapped in synchronized output (DEC mode 2026).
  void SetSynchronized(bool on) { synchronized_ = on; }
  bool synchronized() const { return synchronized_; }

  // Whether frames go to the alternate screen; a change takes effect with the
  // next frame, which enters or leaves it.
  void SetAltScreen(bool on) { wantAlt_ = on; }
  bool altScreen() const { return alt_; }

  // Forgets what the screen shows: the next frame repaints everything.
  void Invalidate();

  // Appends to out the bytes for the next frame; nothing when the view shows
  // the same as the last frame.
  void Render(std::string_view view, std::string& out);

  // Appends what ends drawing: inline, the cursor goes to the start of the
  // line below the frame.
  void Finish(std::string& out);

 private:
  struct Screen {
    Grid shown;          // what the terminal shows
    bool valid = false;  // false: unknown; the next frame repaints
    int row = -1;        // cursor row (inline: from the first row of the frame); -1 unknown
    int col = -1;        // cursor column; -1 unknown
    int drawn = 0;       // inline: lines that exist from the first row of the frame down
  };

  void SwitchScreen(std::string& out);
  void Repaint(std::string& out);
  void DrawRow(int row, bool cleared, std::string& out);
  // Writes the changed cells from `from` on, and unchanged ones between them
  // where that is cheaper than moving; stops at `to` or before a gap worth a
  // cursor move. Returns where it stopped.
  int WriteCells(const Cell* prev, const Cell* cells, int from, int to, std::string& out);
  // Writes a cluster of unsure width at column x; returns the column after it.
  int WriteUnsure(const Cell& c, int x, std::string& out);
  void MoveTo(int row, int col, std::string& out);
  void ReachRow(int row, std::string& out);
  void SetPen(const Pen& pen, std::string& out);

  // The SGR bytes of one pen change, with room for the longest (54 bytes:
  // every attribute and two 24-bit colours).
  struct SgrBytes {
    static constexpr size_t kRoom = 64;
    uint8_t size = 0;
    char bytes[kRoom] = {};
  };
  // The change to `pen`, which the terminal does not have; from then on it has.
  const SgrBytes& ChangePen(const Pen& pen);

  ColorProfile profile_;
  int width_ = 0;
  int height_ = 0;
  bool synchronized_ = false;
  bool wantAlt_ = false;
  bool alt_ = false;

  Screen screen_;       // the screen being drawn on
  Screen savedInline_;  // the main screen's state while the alternate one is shown
  Grid next_;
  std::vector<Cell> blankRow_;  // what a row shows right after a clear
  int forceFrom_ = 0;           // the row being drawn is written whole from this column on
  Pen pen_;                     // the terminal's current SGR state
  bool penKnown_ = false;

  // Pen changes repeat from row to row: each one is worked out once.
  struct PenChange {
    Pen from, to;
    friend bool operator==(const PenChange&, const PenChange&) = default;
  };
  MemoTable<PenChange, SgrBytes, 256> penChanges_;
  SgrBytes firstPen_;  // the change from a pen not known
};

// The SGR sequence that changes the terminal's pen from `from` (none: not
// known) to `to`, as short as it can be; empty when nothing changes.
void AppendSgr(const Pen* from, const Pen& to, std::string& out);

}  // namespace term
