// Frame diffing and encoding. Each changed stretch of a row is reached with
// the shortest cursor move that does the job (absolute, relative, carriage
// return, backspaces), short unchanged gaps are written over rather than
// jumped, and a row that ends in blanks is cleared with EL.
#include "term/renderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace term {
namespace {

constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";
constexpr std::string_view kAltEnter = "\x1b[?1049h";
constexpr std::string_view kAltLeave = "\x1b[?1049l";

size_t Digits(int v) {
  size_t digits = 1;
  for (; v >= 10; v /= 10) ++digits;
  return digits;
}

// The size of CSI n final, the count left out when it is 1.
size_t CsiSize(int n) { return 3 + (n == 1 ? 0 : Digits(n)); }

// The shortest way from column `from` (-1: unknown) to column `to` on the
// same row: relative (CUF, backspaces, CUB), carriage return, or CHA. Sizes
// are worked out first; only the chosen one is written.
class Horizontal {
 public:
  Horizontal(int from, int to) : from_(from), to_(to) {
    const size_t cha = CsiSize(to + 1);
    const size_t cr = 1 + (to > 0 ? CsiSize(to) : 0);
    kind_ = cr < cha ? kReturn : kAbsolute;
    size_ = std::min(cr, cha);
    if (from >= 0) {
      const int d = to - from;
      const size_t rel = d > 0     ? CsiSize(d)
                         : d == 0  ? 0
                         : -d <= 4 ? static_cast<size_t>(-d)
                                   : CsiSize(-d);
      if (rel <= size_) {
        kind_ = kRelative;
        size_ = rel;
      }
    }
  }

  size_t size() const { return size_; }

  void AppendTo(ShortText& out) const {
    switch (kind_) {
      case kAbsolute:
        out.Csi(to_ + 1, 'G');
        return;
      case kReturn:
        out.Char('\r');
        if (to_ > 0) out.Csi(to_, 'C');
        return;
      case kRelative: {
        const int d = to_ - from_;
        if (d > 0) {
          out.Csi(d, 'C');
        } else if (-d <= 4) {
          for (int i = 0; i < -d; ++i) out.Char('\b');
        } else {
          out.Csi(-d, 'D');
        }
        return;
      }
    }
  }

 private:
  enum Kind { kRelative, kReturn, kAbsolute };
  int from_;
  int to_;
  Kind kind_;
  size_t size_;
};

bool IsPlainBlank(const Cell& c) { return c.size == 0 && c.width == 1 && c.pen == Pen{}; }

// Whether a cell can be written with the terminal's pen as it is (none: not
// known; blankPen: what a blank shows of it).
bool Fits(const Cell& c, const Pen* pen, const Pen& blankPen) {
  return pen != nullptr && c.pen == (c.size == 0 ? blankPen : *pen);
}

// Whether the unchanged cells [from, to) are better written over than
// jumped: no longer than the move (CUF, the shortest way forward on a row)
// and no SGR change. A cluster of unsure width is never written in passing.
bool Rewritable(const Cell* cells, int from, int to, const Pen* pen, const Pen& blankPen) {
  if (pen == nullptr) return false;
  const int gap = to - from;
  const size_t move = gap == 1 ? 3 : gap < 10 ? 4 : gap < 100 ? 5 : 6;
  size_t rewrite = 0;
  for (int x = from; x < to; ++x) {
    const Cell& c = cells[x];
    if (c.width == 0) continue;
    if (!Fits(c, pen, blankPen) || (c.flags & Cell::kUnsure)) return false;
    rewrite += std::max<size_t>(c.size, 1);
    if (rewrite > move) return false;
  }
  return true;
}

// The SGR sequence that sets `to` after a reset.
ShortText FullSgr(const Pen& to) {
  ShortText full;
  full.Add("\x1b[0");
  if (!(to == Pen{})) full.Char(';');
  AppendPenParams(full, to);
  full.Char('m');
  return full;
}

ShortText BuildSgr(const Pen* from, const Pen& to) {
  ShortText none;
  if (from != nullptr && *from == to) return none;
  if (to == Pen{}) {
    none.Add("\x1b[m");
    return none;
  }
  if (from == nullptr) return FullSgr(to);

  // The change relative to the current pen. Without anything to switch off
  // it is the shorter form; otherwise a reset may be shorter.
  ShortText diff;
  diff.Add("\x1b[");
  bool first = true;
  const auto sep = [&] {
    if (!first) diff.Char(';');
    first = false;
  };
  const auto off = static_cast<uint8_t>(from->attrs & ~to.attrs);
  auto on = static_cast<uint8_t>(to.attrs & ~from->attrs);
  if (off & (kBold | kFaint)) on |= to.attrs & (kBold | kFaint);  // 22 ends both
  bool sent22 = false;
  for (const AttrCode& a : kAttrCodes) {
    if (!(off & a.bit)) continue;
    if (a.bit & (kBold | kFaint)) {
      if (sent22) continue;
      sent22 = true;
    }
    sep();
    diff.Int(a.off);
  }
  for (const AttrCode& a : kAttrCodes) {
    if (on & a.bit) {
      sep();
      diff.Int(a.on);
    }
  }
  bool toDefault = false;
  if (!(from->fg == to.fg)) {
    sep();
    AppendColorParams(diff, to.fg, false);
    toDefault = to.fg == CellColor{};
  }
  if (!(from->bg == to.bg)) {
    sep();
    AppendColorParams(diff, to.bg, true);
    toDefault = toDefault || to.bg == CellColor{};
  }
  diff.Char('m');
  if (off == 0 && !toDefault) return diff;
  const ShortText full = FullSgr(to);
  return diff.size() < full.size() ? diff : full;
}

}  // namespace

void AppendSgr(const Pen* from, const Pen& to, std::string& out) {
  out += BuildSgr(from, to).view();
}

Renderer::Renderer(ColorProfile profile) : profile_(profile) {}

void Renderer::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  screen_.valid = false;
  savedInline_.valid = false;
}

void Renderer::Invalidate() {
  screen_.valid = false;
  penKnown_ = false;
}

void Renderer::Render(std::string_view view, std::string& out) {
  const bool switching = wantAlt_ != alt_;
  if (!switching && screen_.valid && view == screen_.shown.view()) return;

  const size_t start = out.size();
  if (synchronized_) out += kSyncBegin;
  const size_t body = out.size();

  if (switching) SwitchScreen(out);
  if (next_.width() != width_ || next_.height() != height_) next_.Reset(width_, height_);
  // After a clear the frame is compared with blank rows, not with the grid.
  const bool cleared = !screen_.valid;
  if (cleared) {
    Repaint(out);
    if (blankRow_.size() != static_cast<size_t>(width_))
      blankRow_.assign(static_cast<size_t>(width_), Cell{});
  }
  ParseView(view, profile_, next_, cleared ? nullptr : &screen_.shown);

  const int rows = cleared ? next_.lines() : std::max(next_.lines(), screen_.shown.lines());
  for (int r = 0; r < rows; ++r) DrawRow(r, cleared, out);
  if (!alt_ && next_.lines() > 0) ReachRow(next_.lines() - 1, out);
  std::swap(screen_.shown, next_);

  if (out.size() == body) {
    out.resize(start);
    return;
  }
  if (synchronized_) out += kSyncEnd;
}

void Renderer::Finish(std::string& out) {
  if (alt_ || screen_.drawn == 0 || screen_.row < 0) return;
  const int last = std::max(screen_.shown.lines(), 1) - 1;
  if (screen_.row != last) MoveTo(last, screen_.col < 0 ? 0 : screen_.col, out);
  out += "\r\n";
  screen_.row = last + 1;
  screen_.col = 0;
  screen_.drawn = std::max(screen_.drawn, last + 2);
}

void Renderer::SwitchScreen(std::string& out) {
  if (wantAlt_) {
    out += kAltEnter;  // saves the cursor; the alternate screen starts cleared
    savedInline_ = std::move(screen_);
    screen_ = Screen{};
  } else {
    out += kAltLeave;  // restores the main screen and the cursor saved on entering
    screen_ = std::move(savedInline_);
    savedInline_ = Screen{};
    penKnown_ = false;
  }
  alt_ = wantAlt_;
}

void Renderer::Repaint(std::string& out) {
  if (alt_) {
    SetPen(Pen{}, out);  // the clear fills with the current background
    out += "\x1b[H\x1b[2J";
    screen_.row = 0;
    screen_.col = 0;
  } else {
    if (screen_.drawn == 0 || screen_.row < 0) {
      out += '\r';
      screen_.row = 0;
      screen_.col = 0;
      screen_.drawn = 1;
    } else {
      MoveTo(0, 0, out);
    }
    SetPen(Pen{}, out);
    out += "\x1b[J";
  }
  screen_.valid = true;
}

void Renderer::DrawRow(int r, bool cleared, std::string& out) {
  const Grid& prev = screen_.shown;
  const Grid& next = next_;
  if (!cleared && next.SameRow(r)) return;
  const Cell* a = cleared ? blankRow_.data() : prev.Row(r);
  const Cell* b = next.Row(r);
  const int w = width_;
  forceFrom_ = w;
  const auto same = [&](int x) { return x < forceFrom_ && SameCell(prev, a[x], next, b[x]); };

  int x = 0;
  while (x < w && same(x)) ++x;
  if (x == w) return;
  int last = w - 1;
  while (same(last)) --last;
  // A terminal may draw a cluster of unsure width over the cells after it:
  // once one is written, so is the rest of the row.
  for (int k = x; k <= last; ++k) {
    if ((b[k].flags & Cell::kUnsure) && !same(k)) {
      forceFrom_ = k;
      last = w - 1;
      break;
    }
  }
  int blankFrom = w;  // from here on the new row is plain blank
  while (blankFrom > x && IsPlainBlank(b[blankFrom - 1])) --blankFrom;

  if (!alt_) ReachRow(r, out);
  MoveTo(r, x, out);
  while (true) {
    if (x >= blankFrom) {
      // The rest is blank: clear it with EL when that is shorter than spaces.
      const bool penClear = penKnown_ && pen_ == Pen{};
      const int eraseCost = 3 + (penClear ? 0 : 3);
      if (last - x + 1 > eraseCost) {
        SetPen(Pen{}, out);
        out += "\x1b[K";
        return;
      }
    }
    // Changed cells from x on, and the unchanged gaps between them that are
    // cheaper to write over than to jump (up to the blank end, where EL may
    // take over).
    const int limit = x < blankFrom ? blankFrom : last + 1;
    x = WriteCells(a, b, x, limit, out);
    if (x > last) return;
    if (x == limit) continue;  // at the blank end
    int y = x;
    while (same(y)) ++y;
    MoveTo(r, y, out);
    x = y;
  }
}

int Renderer::WriteUnsure(const Cell& c, int x, std::string& out) {
  // Whatever width the terminal gives it, the cells it is measured to take
  // are blank first and the next cell is reached explicitly.
  ShortText erase;
  erase.Csi(c.width, 'X');
  out += erase.view();
  out += next_.Text(c);
  x += c.width;
  if (x < width_) {
    ShortText move;
    move.Csi(x + 1, 'G');
    out += move.view();
  }
  return x;
}

int Renderer::WriteCells(const Cell* prev, const Cell* cells, int from, int to, std::string& out) {
  const Grid& shown = screen_.shown;
  const auto same = [&](int x) {
    return x < forceFrom_ && SameCell(shown, prev[x], next_, cells[x]);
  };
  Pen blankPen = BlankPen(pen_);
  static constexpr char kBlank[Cell::kInline] = {' '};
  // Text and pen changes go through a buffer on the stack.
  char buf[512];
  size_t len = 0;
  const auto flush = [&] {
    out.append(buf, len);
    len = 0;
  };
  int x = from;
  int writeTo = from;  // cells before this are written without looking again
  while (x < to) {
    if (x >= writeTo && same(x)) {
      // An unchanged gap: written over when that is no longer than the move
      // and needs no SGR.
      int y = x;
      while (y < to && same(y)) ++y;
      if (y == to || !Rewritable(cells, x, y, penKnown_ ? &pen_ : nullptr, blankPen)) break;
      writeTo = y;
    }
    const Cell& c = cells[x];
    if (c.width == 0) {  // a wide character's second half, written with the first
      ++x;
      continue;
    }
    if (len > sizeof(buf) - SgrBytes::kRoom - Cell::kInline) flush();
    if (!Fits(c, penKnown_ ? &pen_ : nullptr, blankPen)) {
      const SgrBytes& change = ChangePen(c.pen);
      std::memcpy(buf + len, change.bytes, sizeof(change.bytes));  // only change.size bytes count
      len += change.size;
      blankPen = BlankPen(pen_);
    }
    if (c.flags & Cell::kUnsure) {
      flush();
      x = WriteUnsure(c, x, out);
    } else if (c.size <= Cell::kInline) {
      // A blank is a space; other cells hold their bytes (only c.size of them count).
      std::memcpy(buf + len, c.size == 0 ? kBlank : reinterpret_cast<const char*>(&c.data),
                  Cell::kInline);
      len += std::max<size_t>(c.size, 1);
      x += c.width;
    } else {
      flush();
      out += next_.Text(c);
      x += c.width;
    }
  }
  flush();
  // At the right margin: where the cursor rests is the terminal's business.
  if (x > from) screen_.col = x >= width_ ? -1 : x;
  return x;
}

void Renderer::MoveTo(int row, int col, std::string& out) {
  if (screen_.row == row && screen_.col == col) return;
  // Relative moves where the cursor's row is known, unless CUP (on the
  // alternate screen, with the parameters that are 1 left out) is shorter.
  ShortText move;
  bool relative = screen_.row >= 0;
  const int dy = row - screen_.row;
  const Horizontal horizontal(screen_.col, col);
  if (relative && alt_) {
    const size_t cup =
        3 + (row > 0 || col > 0 ? Digits(row + 1) : 0) + (col > 0 ? 1 + Digits(col + 1) : 0);
    relative = (dy == 0 ? 0 : CsiSize(std::abs(dy))) + horizontal.size() < cup;
  }
  if (relative) {
    if (dy < 0) move.Csi(-dy, 'A');
    if (dy > 0) move.Csi(dy, 'B');
    horizontal.AppendTo(move);
  } else if (alt_) {
    move.Add("\x1b[");
    if (row > 0 || col > 0) move.Int(row + 1);
    if (col > 0) {
      move.Char(';');
      move.Int(col + 1);
    }
    move.Char('H');
  }
  out += move.view();
  screen_.row = row;
  screen_.col = col;
}

void Renderer::ReachRow(int row, std::string& out) {
  if (row < screen_.drawn) return;
  // New lines below the frame: line feeds scroll the screen where needed.
  MoveTo(screen_.drawn - 1, screen_.col < 0 ? 0 : screen_.col, out);
  for (int r = screen_.drawn; r <= row; ++r) out += "\r\n";
  screen_.row = row;
  screen_.col = 0;
  screen_.drawn = row + 1;
}

void Renderer::SetPen(const Pen& pen, std::string& out) {
  if (penKnown_ && pen_ == pen) return;
  const SgrBytes& change = ChangePen(pen);
  out.append(change.bytes, change.size);
}

const Renderer::SgrBytes& Renderer::ChangePen(const Pen& pen) {
  const auto make = [](const Pen* from, const Pen& to) {
    const ShortText seq = BuildSgr(from, to);
    SgrBytes sgr;
    sgr.size = static_cast<uint8_t>(std::min(seq.size(), sizeof(sgr.bytes)));
    std::memcpy(sgr.bytes, seq.view().data(), sgr.size);
    return sgr;
  };
  const SgrBytes* change = &firstPen_;
  if (!penKnown_) {
    firstPen_ = make(nullptr, pen);
  } else {
    uint64_t a = 0;
    uint64_t b = 0;
    std::memcpy(&a, &pen_, 8);
    std::memcpy(&b, &pen, 8);
    const uint64_t mixed =
        (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full) ^ (pen_.attrs << 8 | pen.attrs);
    change = &penChanges_.Get(PenChange{pen_, pen}, mixed * 0x9E3779B97F4A7C15ull,
                              [&] { return make(&pen_, pen); });
  }
  pen_ = pen;
  penKnown_ = true;
  return *change;
}

}  // namespace term
