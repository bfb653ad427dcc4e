// Parsing a view string into the cell grid. Runs once per frame over the whole
// view, so the common case (ASCII text, short SGR sequences) takes a fast path
// and nothing is allocated per cell: clusters go into one text buffer that
// keeps its capacity from frame to frame.
#include "term/grid.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/utf8.h"
#include "term/text.h"

namespace term {
namespace {

constexpr unsigned char kEsc = 0x1b;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr size_t kMaxClusterBytes = 255;  // a cell's size field
// A blank with the default pen. Filled in from a constant: a temporary
// Cell{} makes the compiler store its fields anew for every cell it fills.
constexpr Cell kBlank{};

// Skips the escape sequence at v[i] (an ESC); an SGR sequence is applied to pen.
size_t SkipEscape(std::string_view v, size_t i, ColorProfile profile, SgrCache& sgr, Pen& pen) {
  if (i + 1 >= v.size() || v[i + 1] != '[') return i + EscapeLength(v.substr(i));
  const CsiScan csi = ScanCsi(v, i + 2);
  if (csi.end >= v.size()) return v.size();
  if (!IsCsiFinal(static_cast<unsigned char>(v[csi.end]))) return csi.end;
  const std::string_view params = v.substr(i + 2, csi.paramsEnd - i - 2);
  const bool isPrivate = !params.empty() && params[0] >= '<';
  if (v[csi.end] == 'm' && csi.paramsEnd == csi.end && !isPrivate)
    sgr.Lookup(params, profile).Apply(pen);
  return csi.end + 1;
}

bool IsPrintableAscii(char c) { return c >= 0x20 && c < 0x7F; }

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

// Fills one row's cells from left to right. Cells are written whole (no
// partial stores), then their cluster bytes.
class RowWriter {
 public:
  RowWriter(Cell* cells, int width, Pen pen, std::string& text)
      : cells_(cells), width_(width), text_(text) {
    SetPen(pen);
  }

  const Pen& pen() const { return plain_[0].pen; }
  bool usedText() const { return usedText_; }

  void SetPen(const Pen& pen) {
    plain_[0] = Cell{0, 1, 1, pen, 0};
    plain_[1] = Cell{0, 0, 1, BlankPen(pen), 0};
  }

  // The run of printable ASCII and box drawing at v[i], each character a
  // cluster of its own and one cell wide; returns where the run ends (i when
  // there is none). A byte of 0x80 or more after it may extend its last
  // character (a combining mark does): that one is left to Put.
  size_t Run(std::string_view v, size_t i) {
    // Locals, not members, in the loop: the compiler need not reload them
    // after every store into a cell.
    Cell* const cells = cells_;
    const int width = width_;
    int col = col_;
    const size_t n = v.size();
    size_t j = i;
    size_t last = i;  // where the last character of the run starts
    int lastCol = col;
    while (j < n) {
      const auto b = static_cast<unsigned char>(v[j]);
      const size_t size = IsPrintableAscii(v[j]) ? 1 : BoxOrBlockAt(v, j) ? 3 : 0;
      if (size == 0) break;
      if (col < width) {
        Cell* cell = cells + col;
        const bool space = b == ' ';
        *cell = plain_[space];
        if (size == 1) {
          const char first = space ? '\0' : v[j];
          std::memcpy(&cell->data, &first, 1);
        } else {
          cell->size = 3;
          std::memcpy(&cell->data, &v[j], 3);
        }
      }
      last = j;
      lastCol = col;
      ++col;
      j += size;
    }
    if (j < n && static_cast<unsigned char>(v[j]) >= 0x80 && j > i) {
      j = last;
      col = lastCol;
    }
    col_ = col;
    return j;
  }

  // A blank with the current pen.
  void Blank() {
    if (col_ < width_) cells_[col_] = plain_[1];
    ++col_;
  }

  // Blanks up to the next multiple of eight.
  void Tab() {
    const int stop = (col_ / 8 + 1) * 8;
    while (col_ < stop && col_ < width_) Blank();
    col_ = std::max(col_, stop);
  }

  // A cluster of `width` cells (none: nothing is drawn). A wide character
  // that does not fit into the last column leaves a blank there.
  void Put(std::string_view cluster, int width, bool unsure) {
    if (width <= 0 || col_ >= width_) {
      col_ += width > 0 ? 1 : 0;  // clipped: only that it is past the edge matters
      return;
    }
    if (width == 2 && col_ + 1 >= width_) {
      cells_[col_] = plain_[1];
      col_ += 2;
      return;
    }
    cluster = FitCluster(cluster);
    Cell c{0, static_cast<uint8_t>(cluster.size()), static_cast<uint8_t>(width), pen(),
           static_cast<uint8_t>(unsure ? Cell::kUnsure : 0)};
    if (cluster.size() <= Cell::kInline) {
      std::memcpy(&c.data, cluster.data(), cluster.size());
    } else {
      c.data = static_cast<uint32_t>(text_.size());
      text_.append(cluster);
      usedText_ = true;
    }
    cells_[col_] = c;
    if (width == 2) cells_[col_ + 1] = Cell{0, 0, 0, pen(), 0};
    col_ += width;
  }

  // Blanks with the default pen from where the row's bytes ended.
  void Finish() {
    if (col_ < width_) std::fill(cells_ + col_, cells_ + width_, kBlank);
  }

 private:
  Cell* cells_;
  int width_;
  std::string& text_;
  int col_ = 0;
  // The cells of a one-byte character and of a blank with the current pen,
  // indexed by whether the byte is a blank.
  Cell plain_[2];
  bool usedText_ = false;
};

// The cluster that starts v (no ASCII run, control or escape) into the row;
// returns its size. `drawn` is room for a cluster drawn otherwise than it is
// written.
size_t PutCluster(std::string_view v, RowWriter& row, std::string& drawn) {
  const Cluster k = NextCluster(v);
  const std::string_view cluster = v.substr(0, k.size);
  if (k.size == 1 && static_cast<unsigned char>(v[0]) >= 0x80) {
    row.Put(kReplacement, 1, false);  // not UTF-8
  } else if (cluster == " ") {
    row.Blank();
  } else if (k.width > 0) {
    row.Put(k.unsure ? DrawnCluster(cluster, drawn) : cluster, k.width, k.unsure);
  }
  return k.size;
}

// Lays one row's bytes (without its "\n") into cells; returns the pen at its
// end and whether a cluster went to the grid's text.
struct RowParse {
  Pen pen;
  bool usedText = false;
};

RowParse ParseRow(std::string_view v, ColorProfile profile, SgrCache& sgr, Pen pen, Cell* cells,
                  int W, std::string& text) {
  RowWriter row(cells, W, pen, text);
  std::string drawn;
  size_t i = 0;
  while (i < v.size()) {
    const auto c = static_cast<unsigned char>(v[i]);
    if (c == kEsc) {
      i = SkipEscape(v, i, profile, sgr, pen);
      row.SetPen(pen);
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      if (c == '\t') row.Tab();
      ++i;
      continue;
    }
    const size_t end = row.Run(v, i);
    i = end > i ? end : i + PutCluster(v.substr(i), row, drawn);
  }
  row.Finish();
  return {row.pen(), row.usedText()};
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
  if (!g.sgr_) g.sgr_ = std::make_unique<SgrCache>();
  if (previous != nullptr && (previous->width_ != W || previous->profile_ != profile))
    previous = nullptr;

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
    if (previous != nullptr && row < previous->lines_)
      before = &previous->rows_[static_cast<size_t>(row)];
    if (before != nullptr && !before->usedText && before->pen == pen && before->size == info.size &&
        std::memcmp(previous->view_.data() + before->begin, bytes.data(), bytes.size()) == 0) {
      std::memcpy(g.MutableRow(row), previous->Row(row), static_cast<size_t>(W) * sizeof(Cell));
      pen = before->endPen;
      info.usedText = false;
      info.same = true;
    } else {
      const RowParse parsed = ParseRow(bytes, profile, *g.sgr_, pen, g.MutableRow(row), W, g.text_);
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
    std::fill(g.MutableRow(r), g.MutableRow(r) + W, kBlank);
    g.rows_[static_cast<size_t>(r)] = Grid::RowInfo{};
  }
}

}  // namespace term
