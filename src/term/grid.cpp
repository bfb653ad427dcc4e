// Parsing a view string into the cell grid. Runs once per frame over the whole
// view, so the common case (ASCII text, short SGR sequences) takes a fast path
// and nothing is allocated per cell: clusters go into one text buffer that
// keeps its capacity from frame to frame.
#include "term/grid.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "base/utf8.h"
#include "term/text.h"

namespace term {
namespace {

constexpr unsigned char kEsc = 0x1b;
constexpr unsigned char kBel = 0x07;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr size_t kMaxClusterBytes = 255;  // a cell's size field

CellColor Degrade(CellColor c, ColorProfile profile) {
  switch (profile) {
    case ColorProfile::kNone:
      return {};
    case ColorProfile::kAnsi16:
      if (c.kind == CellColor::kPalette && c.v0 >= 16) return CellColor::Palette(BasicOfPalette(c.v0));
      if (c.kind == CellColor::kRgb) return CellColor::Palette(NearestBasic({c.v0, c.v1, c.v2}));
      return c;
    case ColorProfile::kAnsi256:
      if (c.kind == CellColor::kRgb) return CellColor::Palette(NearestPalette({c.v0, c.v1, c.v2}));
      return c;
    case ColorProfile::kTrueColor:
      return c;
  }
  return c;
}

// What a blank shows of its pen: the background, and the foreground only
// where underline, strike-through or reverse video draw with it.
Pen BlankPen(const Pen& p) {
  Pen b;
  b.bg = p.bg;
  b.attrs = p.attrs & (kUnderline | kReverse | kStrike);
  if (b.attrs != 0) b.fg = p.fg;
  return b;
}

// One SGR parameter with its colon-separated sub-parameters; -1: left out.
struct SgrField {
  std::array<int, 6> sub;
  int count = 0;
};

// Reads the parameters of an SGR sequence one at a time.
class SgrReader {
 public:
  explicit SgrReader(std::string_view params) : s_(params) {}

  bool Next(SgrField& f) {
    if (done_) return false;
    f.count = 0;
    while (true) {
      int value = -1;
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
        value = std::min((value < 0 ? 0 : value) * 10 + (s_[i_] - '0'), 100000);
        ++i_;
      }
      if (f.count < static_cast<int>(f.sub.size())) f.sub[static_cast<size_t>(f.count++)] = value;
      if (i_ < s_.size() && s_[i_] == ':') {
        ++i_;
        continue;
      }
      break;
    }
    if (i_ >= s_.size()) {
      done_ = true;
    } else {
      ++i_;  // ';' (any other byte ends the parameter the same way)
    }
    return true;
  }

  // The next parameter's first value; -1 when there is none.
  int NextValue() {
    SgrField f;
    return Next(f) ? f.sub[0] : -1;
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
  bool done_ = false;
};

bool InByte(int v) { return v >= 0 && v <= 255; }

// The colour of "38"/"48" (in f) with what follows it: 5;n or 2;r;g;b after
// semicolons (read from the reader), or the same after colons within f
// (2 may carry a colour space first: 38:2::r:g:b). False for a malformed colour.
bool ExtendedColor(const SgrField& f, SgrReader& reader, CellColor& out) {
  std::array<int, 4> v{-1, -1, -1, -1};  // the mode, then up to three values
  int have = 0;
  if (f.count > 1) {
    for (int s = 1; s < f.count && have < 4; ++s) v[static_cast<size_t>(have++)] = f.sub[static_cast<size_t>(s)];
    if (v[0] == 2 && f.count == 6) {
      v = {2, f.sub[3], f.sub[4], f.sub[5]};
      have = 4;
    }
  } else {
    v[0] = reader.NextValue();
    have = 1;
    const int want = v[0] == 5 ? 1 : v[0] == 2 ? 3 : 0;
    for (int s = 0; s < want; ++s) v[static_cast<size_t>(have++)] = reader.NextValue();
  }
  if (v[0] == 5 && have >= 2 && InByte(v[1])) {
    out = CellColor::Palette(static_cast<uint8_t>(v[1]));
    return true;
  }
  if (v[0] == 2 && have >= 4 && InByte(v[1]) && InByte(v[2]) && InByte(v[3])) {
    out = CellColor::Rgb(static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]), static_cast<uint8_t>(v[3]));
    return true;
  }
  return false;
}

// Skips the escape sequence at v[i] (an ESC); an SGR sequence is applied to pen.
size_t SkipEscape(std::string_view v, size_t i, ColorProfile profile, Pen& pen) {
  const size_t n = v.size();
  if (i + 1 >= n) return n;
  const char b = v[i + 1];
  if (b == '[') {
    size_t j = i + 2;
    while (j < n && v[j] >= 0x30 && v[j] <= 0x3F) ++j;
    const size_t paramsEnd = j;
    while (j < n && v[j] >= 0x20 && v[j] <= 0x2F) ++j;
    if (j >= n) return n;
    const auto f = static_cast<unsigned char>(v[j]);
    if (f < 0x40 || f > 0x7E) return j;
    const std::string_view params = v.substr(i + 2, paramsEnd - (i + 2));
    const bool isPrivate = !params.empty() && params[0] >= '<';
    if (f == 'm' && paramsEnd == j && !isPrivate) ApplySgr(params, profile, pen);
    return j + 1;
  }
  if (b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X') {
    for (size_t j = i + 2; j < n; ++j) {
      if (static_cast<unsigned char>(v[j]) == kBel) return j + 1;
      if (static_cast<unsigned char>(v[j]) == kEsc && j + 1 < n && v[j + 1] == '\\') return j + 2;
    }
    return n;
  }
  return i + 2;
}

// The longest prefix of a cluster that fits into a cell and ends on a code point.
std::string_view FitCluster(std::string_view cluster) {
  if (cluster.size() <= kMaxClusterBytes) return cluster;
  size_t end = 0;
  while (true) {
    const size_t step = base::DecodeRune(cluster.substr(end)).size;
    if (end + step > kMaxClusterBytes) break;
    end += step;
  }
  return cluster.substr(0, end);
}

}  // namespace

void ApplySgr(std::string_view params, ColorProfile profile, Pen& pen) {
  SgrReader reader(params);
  SgrField f;
  while (reader.Next(f)) {
    const int code = f.sub[0] < 0 ? 0 : f.sub[0];
    switch (code) {
      case 0: pen = Pen{}; break;
      case 1: pen.attrs |= kBold; break;
      case 2: pen.attrs |= kFaint; break;
      case 3: pen.attrs |= kItalic; break;
      case 4:
        // 4:0 is "no underline"; 4:1..4:5 are underline styles.
        if (f.count > 1 && f.sub[1] == 0) {
          pen.attrs &= static_cast<uint8_t>(~kUnderline);
        } else {
          pen.attrs |= kUnderline;
        }
        break;
      case 5:
      case 6: pen.attrs |= kBlink; break;
      case 7: pen.attrs |= kReverse; break;
      case 8: pen.attrs |= kConceal; break;
      case 9: pen.attrs |= kStrike; break;
      case 21: pen.attrs |= kUnderline; break;  // double underline
      case 22: pen.attrs &= static_cast<uint8_t>(~(kBold | kFaint)); break;
      case 23: pen.attrs &= static_cast<uint8_t>(~kItalic); break;
      case 24: pen.attrs &= static_cast<uint8_t>(~kUnderline); break;
      case 25: pen.attrs &= static_cast<uint8_t>(~kBlink); break;
      case 27: pen.attrs &= static_cast<uint8_t>(~kReverse); break;
      case 28: pen.attrs &= static_cast<uint8_t>(~kConceal); break;
      case 29: pen.attrs &= static_cast<uint8_t>(~kStrike); break;
      case 38:
      case 48: {
        CellColor c;
        if (ExtendedColor(f, reader, c)) (code == 38 ? pen.fg : pen.bg) = Degrade(c, profile);
        break;
      }
      case 58: {
        CellColor ignored;  // underline colour: not drawn here, but its parameters are skipped
        ExtendedColor(f, reader, ignored);
        break;
      }
      case 39: pen.fg = {}; break;
      case 49: pen.bg = {}; break;
      default:
        if (code >= 30 && code <= 37) pen.fg = Degrade(CellColor::Palette(static_cast<uint8_t>(code - 30)), profile);
        else if (code >= 40 && code <= 47) pen.bg = Degrade(CellColor::Palette(static_cast<uint8_t>(code - 40)), profile);
        else if (code >= 90 && code <= 97) pen.fg = Degrade(CellColor::Palette(static_cast<uint8_t>(code - 82)), profile);
        else if (code >= 100 && code <= 107) pen.bg = Degrade(CellColor::Palette(static_cast<uint8_t>(code - 92)), profile);
        break;
    }
  }
}

void Grid::Reset(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  lines_ = 0;
  cells_.assign(static_cast<size_t>(width_) * height_, Cell{});
  rows_.assign(static_cast<size_t>(height_), RowInfo{});
  text_.clear();
  view_.clear();
}

std::string Grid::Dump() const {
  std::string out;
  for (int r = 0; r < height_; ++r) {
    if (r > 0) out += '\n';
    std::string line;
    for (int c = 0; c < width_; ++c) line += Text(At(r, c));
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
  }
  return out;
}

namespace {

// Lays one row's bytes (without its "\n") into cells; returns the pen at its
// end and whether a cluster went to the grid's text.
struct RowParse {
  Pen pen;
  bool usedText = false;
};

RowParse ParseRow(std::string_view v, ColorProfile profile, Pen pen, Cell* cells, int W, std::string& text) {
  RowParse result;
  int col = 0;
  // Cells are written whole (no partial stores), then their cluster bytes.
  Cell blank{0, 0, 1, BlankPen(pen), 0};
  Cell narrow{0, 1, 1, pen, 0};
  const auto putBlank = [&] {
    if (col < W) cells[col] = blank;
    ++col;
  };
  const auto put = [&](std::string_view cluster, int width) {
    if (width <= 0 || col >= W) {
      col += width > 0 ? 1 : 0;  // clipped: only that it is past the edge matters
      return;
    }
    if (width == 2 && col + 1 >= W) {
      cells[col] = blank;
      col += 2;
      return;
    }
    cluster = FitCluster(cluster);
    Cell c{0, static_cast<uint8_t>(cluster.size()), static_cast<uint8_t>(width), pen, 0};
    if (cluster.size() <= Cell::kInline) {
      std::memcpy(&c.data, cluster.data(), cluster.size());
    } else {
      c.data = static_cast<uint32_t>(text.size());
      text.append(cluster);
      result.usedText = true;
    }
    cells[col] = c;
    if (width == 2) cells[col + 1] = Cell{0, 0, 0, pen, 0};
    col += width;
  };

  const size_t n = v.size();
  size_t i = 0;
  while (i < n) {
    const auto c = static_cast<unsigned char>(v[i]);
    if (c >= 0x20 && c < 0x7F && (i + 1 == n || static_cast<unsigned char>(v[i + 1]) < 0x80)) {
      // ASCII followed by ASCII: a cluster of its own.
      if (c == ' ') {
        putBlank();
      } else if (col < W) {
        Cell& cell = cells[col];
        cell = narrow;
        std::memcpy(&cell.data, &v[i], 1);
        ++col;
      }
      ++i;
      continue;
    }
    if (c == kEsc) {
      i = SkipEscape(v, i, profile, pen);
      blank.pen = BlankPen(pen);
      narrow.pen = pen;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      if (c == '\t') {
        const int stop = (col / 8 + 1) * 8;
        while (col < stop && col < W) putBlank();
        col = std::max(col, stop);
      }
      ++i;
      continue;
    }
    // A cluster that may span several code points.
    const size_t start = i;
    const base::Rune first = base::DecodeRune(v.substr(i));
    if (!first.valid) {
      put(kReplacement, 1);
      ++i;
      continue;
    }
    i += first.size;
    if (first.cp >= 0x80 && first.cp <= 0x9F) continue;  // C1 control
    utf8proc_int32_t state = 0;
    auto prev = static_cast<utf8proc_int32_t>(first.cp);
    while (i < n) {
      const auto next = static_cast<unsigned char>(v[i]);
      if (next < 0x20 || next == 0x7F) break;
      const base::Rune r = base::DecodeRune(v.substr(i));
      if (!r.valid) break;
      const auto cp = static_cast<utf8proc_int32_t>(r.cp);
      if (utf8proc_grapheme_break_stateful(prev, cp, &state)) break;
      prev = cp;
      i += r.size;
    }
    const std::string_view cluster = v.substr(start, i - start);
    if (cluster == " ") {
      putBlank();
    } else {
      put(cluster, ClusterWidth(cluster));
    }
  }
  if (col < W) std::fill(cells + col, cells + W, Cell{});
  result.pen = pen;
  return result;
}

}  // namespace

void ParseView(std::string_view view, ColorProfile profile, Grid& g, const Grid* previous) {
  g.view_.assign(view);
  g.text_.clear();
  g.lines_ = 0;
  g.profile_ = profile;
  const int W = g.width_;
  const int H = g.height_;
  if (W <= 0 || H <= 0) return;
  if (previous != nullptr && (previous->width_ != W || previous->profile_ != profile)) previous = nullptr;

  const std::string_view v = g.view_;
  const size_t n = v.size();
  Pen pen;
  int row = 0;
  size_t i = 0;
  while (n > 0) {
    const size_t newline = v.find('\n', i);
    const size_t end = newline == std::string_view::npos ? n : newline;
    const std::string_view bytes = v.substr(i, end - i);
    Grid::RowInfo& info = g.rows_[static_cast<size_t>(row)];
    info.begin = static_cast<uint32_t>(i);
    info.size = static_cast<uint32_t>(bytes.size());
    info.pen = pen;
    info.same = false;

    // A row with the same bytes and the same pen at its start as in the
    // previous grid has the same cells.
    const Grid::RowInfo* before = nullptr;
    if (previous != nullptr && row < previous->lines_) before = &previous->rows_[static_cast<size_t>(row)];
    if (before != nullptr && !before->usedText && before->pen == pen && before->size == info.size &&
        std::memcmp(previous->view_.data() + before->begin, bytes.data(), bytes.size()) == 0) {
      std::memcpy(g.MutableRow(row), previous->Row(row), static_cast<size_t>(W) * sizeof(Cell));
      pen = before->endPen;
      info.usedText = false;
      info.same = true;
    } else {
      const RowParse parsed = ParseRow(bytes, profile, pen, g.MutableRow(row), W, g.text_);
      pen = parsed.pen;
      info.usedText = parsed.usedText;
    }
    info.endPen = pen;
    ++row;
    if (end == n || row == H) break;
    i = end + 1;
  }
  g.lines_ = row;
  for (int r = row; r < H; ++r) {
    std::fill(g.MutableRow(r), g.MutableRow(r) + W, Cell{});
    g.rows_[static_cast<size_t>(r)] = Grid::RowInfo{};
  }
}

}  // namespace term
