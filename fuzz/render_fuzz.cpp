// Renders a sequence of frames and plays the bytes on a small terminal
// model; after every frame the model must show exactly what the frame's grid
// holds, cell by cell, text and pen. So the diff (skipped cells, cursor moves,
// erasing, pen changes, wide characters half overwritten) can never leave
// a stale or wrong cell on screen.
//
// Frames are built from a small alphabet of text pieces and SGR sequences in
// which every code point is a cluster of its own, so the model need not
// segment text; the layout of arbitrary bytes is the view fuzzer's job.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "term/grid.h"
#include "term/pen.h"
#include "term/renderer.h"
#include "term/text.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::vector<std::string>& frames, int row, int col) {
  std::fprintf(stderr, "property broken: %s at row %d, column %d\n", what, row, col);
  for (const std::string& f : frames) {
    std::fprintf(stderr, "frame:");
    for (unsigned char c : f) std::fprintf(stderr, c >= 0x20 && c < 0x7f ? " %c" : " %02x", c);
    std::fprintf(stderr, "\n");
  }
  std::abort();
}

struct ModelCell {
  std::string text;  // empty: a blank
  term::Pen pen;
  int width = 1;  // 2: wide, 0: continuation, -1: half of a wide character overwritten
};

// The terminal: the alternate screen, absolute and relative cursor moves,
// erasing, SGR, and printing with a pending wrap at the right margin.
class Model {
 public:
  Model(int width, int height, term::ColorProfile profile)
      : width_(width),
        height_(height),
        profile_(profile),
        cells_(static_cast<size_t>(width * height)) {}

  // Plays bytes; returns an error text for anything the renderer must not send.
  const char* Play(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1b) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') return "an escape other than CSI";
        size_t j = i + 2;
        while (j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x3F) ++j;
        if (j == bytes.size()) return "a CSI without its final byte";
        if (const char* err = Csi(bytes.substr(i + 2, j - i - 2), bytes[j])) return err;
        i = j + 1;
      } else if (c == '\r') {
        col_ = 0;
        ++i;
      } else if (c == '\b') {
        col_ = std::max(0, std::min(col_, width_ - 1) - 1);
        ++i;
      } else if (c < 0x20 || c == 0x7f) {
        return "another control byte";
      } else {
        const base::Rune r = base::DecodeRune(bytes.substr(i));
        if (!r.valid) return "bytes that are not UTF-8";
        if (const char* err = Print(bytes.substr(i, r.size))) return err;
        i += r.size;
      }
    }
    return nullptr;
  }

  const ModelCell& At(int row, int col) const {
    return cells_[static_cast<size_t>(row * width_ + col)];
  }

 private:
  ModelCell& Mut(int row, int col) { return cells_[static_cast<size_t>(row * width_ + col)]; }

  int Param(std::string_view params, size_t index, int fallback) const {
    size_t start = 0;
    for (size_t n = 0; n < index; ++n) {
      start = params.find(';', start);
      if (start == std::string_view::npos) return fallback;
      ++start;
    }
    int v = 0;
    bool any = false;
    for (size_t k = start; k < params.size() && params[k] != ';'; ++k) {
      v = v * 10 + (params[k] - '0');
      any = true;
    }
    return any && v > 0 ? v : fallback;
  }

  void Erase(int row, int from, int to) {
    term::Pen blank;
    SetColorWord(blank, ColorWord(pen_) & term::kBackgroundBytes);
    for (int x = from; x < to; ++x) Mut(row, x) = ModelCell{std::string(), blank, 1};
    if (from > 0 && Mut(row, from - 1).width == 2) Mut(row, from - 1).width = -1;
    if (to < width_ && Mut(row, to).width == 0) Mut(row, to).width = -1;
  }

  const char* Csi(std::string_view params, char final) {
    if (!params.empty() && params[0] == '?') {
      if (params == "?1049" && final == 'h') {
        for (int r = 0; r < height_; ++r) Erase(r, 0, width_);
        return nullptr;
      }
      if (params == "?2026" && (final == 'h' || final == 'l')) return nullptr;
      return "a private mode the renderer has no business with";
    }
    const int n = Param(params, 0, 1);
    const int col = std::min(col_, width_ - 1);  // a pending wrap is the last column
    switch (final) {
      case 'A':
        row_ = std::max(0, row_ - n);
        col_ = col;
        return nullptr;
      case 'B':
        row_ = std::min(height_ - 1, row_ + n);
        col_ = col;
        return nullptr;
      case 'C':
        col_ = std::min(width_ - 1, col + n);
        return nullptr;
      case 'D':
        col_ = std::max(0, col - n);
        return nullptr;
      case 'G':
        col_ = std::min(width_, n) - 1;
        return nullptr;
      case 'H':
        row_ = std::min(height_, n) - 1;
        col_ = std::min(width_, Param(params, 1, 1)) - 1;
        return nullptr;
      case 'J':
        if (params != "2" && !params.empty()) return "an erase in display other than all or below";
        if (params.empty()) {
          Erase(row_, col, width_);
          for (int r = row_ + 1; r < height_; ++r) Erase(r, 0, width_);
        } else {
          for (int r = 0; r < height_; ++r) Erase(r, 0, width_);
        }
        return nullptr;
      case 'K':
        if (!params.empty()) return "an erase in line other than to its end";
        Erase(row_, col, width_);
        return nullptr;
      case 'X':
        Erase(row_, col, std::min(width_, col + n));
        return nullptr;
      case 'm':
        term::ApplySgr(params, profile_, pen_);
        return nullptr;
      default:
        return "a CSI the model does not know";
    }
  }

  const char* Print(std::string_view cluster) {
    const int w = term::ClusterWidth(cluster);
    if (col_ + w > width_) return "text written past the right margin (the terminal would wrap it)";
    ModelCell& cell = Mut(row_, col_);
    if (cell.width == 0 && col_ > 0) Mut(row_, col_ - 1).width = -1;
    const int end = col_ + w;
    if (end < width_ && Mut(row_, end).width == 0) Mut(row_, end).width = -1;
    if (cluster == " ") {
      cell = ModelCell{std::string(), term::BlankPen(pen_), 1};
    } else {
      cell = ModelCell{std::string(cluster), pen_, w};
      if (w == 2) Mut(row_, col_ + 1) = ModelCell{std::string(), pen_, 0};
    }
    col_ = end;  // at width_: the wrap is pending
    return nullptr;
  }

  int width_;
  int height_;
  term::ColorProfile profile_;
  std::vector<ModelCell> cells_;
  int row_ = 0;
  int col_ = 0;
  term::Pen pen_;
};

constexpr std::string_view kPieces[] = {
    "a",
    "b",
    "x",
    " ",
    "  ",
    "\xE4\xB8\x80",
    "\xE2\x94\x80",
    "\xE2\x99\xA0",
    "\t",
    "\n",
    "\n",
    "\x1b[1m",
    "\x1b[2m",
    "\x1b[4m",
    "\x1b[7m",
    "\x1b[31m",
    "\x1b[44m",
    "\x1b[0m",
    "\x1b[m",
    "\x1b[22;39m",
    "\x1b[49m",
    "\x1b[38;2;10;20;30m",
    "\x1b[48;5;200m",
    "\x1b[91;102m",
    "\x1b[24;27m",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int width = 1 + data[0] % 40;
  const int height = 1 + data[1] % 12;
  const auto profile = static_cast<term::ColorProfile>(data[2] % 4);
  const bool synchronized = data[2] & 4;

  // Frames are separated by the byte 0xFF; the rest picks pieces.
  std::vector<std::string> frames(1);
  for (size_t i = 3; i < size; ++i) {
    if (data[i] == 0xFF) {
      frames.emplace_back();
    } else {
      frames.back() += kPieces[data[i] % std::size(kPieces)];
    }
  }

  term::Renderer renderer(profile);
  renderer.Resize(width, height);
  renderer.SetAltScreen(true);
  renderer.SetSynchronized(synchronized);
  Model screen(width, height, profile);
  for (const std::string& frame : frames) {
    std::string out;
    renderer.Render(frame, out);
    if (const char* err = screen.Play(out)) Fail(err, frames, -1, -1);

    term::Grid want;
    want.Reset(width, height);
    term::ParseView(frame, profile, want);
    for (int row = 0; row < height; ++row) {
      for (int col = 0; col < width; ++col) {
        const term::Cell& w = want.At(row, col);
        const ModelCell& got = screen.At(row, col);
        if (got.width == -1) Fail("half of a wide character left on screen", frames, row, col);
        if (got.width != w.width) Fail("a cell of another width", frames, row, col);
        if (w.width == 0) continue;
        if (got.text != (w.size == 0 ? std::string_view() : want.Text(w)))
          Fail("other text", frames, row, col);
        if (!(got.pen == w.pen)) Fail("another pen", frames, row, col);
      }
    }
  }
  return 0;
}
