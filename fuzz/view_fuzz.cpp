// Lays arbitrary view text out on a cell grid and renders it. Views carry
// names and texts from the server, so the layout must hold for any bytes.
// Beyond not crashing:
//  - every cell shows valid UTF-8 with no control character, and a wide
//    character is followed by its continuation cell, inside the row;
//  - a grid laid out with the help of an earlier grid (which reuses the rows
//    that did not change) equals one laid out from scratch;
//  - rendering a view the terminal already shows writes nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "check.h"
#include "term/grid.h"
#include "term/renderer.h"

namespace {

using fuzz::Check;
using fuzz::HasControl;

void CheckCells(const term::Grid& g, std::string_view view) {
  for (int row = 0; row < g.height(); ++row) {
    for (int col = 0; col < g.width(); ++col) {
      const term::Cell& c = g.At(row, col);
      const std::string_view text = g.Text(c);
      Check(base::IsValidUtf8(text), "a cell that is not UTF-8", view);
      Check(!HasControl(text), "a cell with a control character", view);
      if (c.width == 2) {
        Check(col + 1 < g.width() && g.At(row, col + 1).width == 0,
              "a wide cell without its continuation", view);
      } else if (c.width == 0) {
        Check(col > 0 && g.At(row, col - 1).width == 2, "a continuation without its wide cell",
              view);
      } else {
        Check(c.width == 1, "a cell of another width", view);
        Check(!text.empty(), "a narrow cell without text", view);
      }
    }
  }
}

bool SameGrid(const term::Grid& a, const term::Grid& b) {
  if (a.width() != b.width() || a.height() != b.height() || a.lines() != b.lines()) return false;
  for (int row = 0; row < a.height(); ++row) {
    for (int col = 0; col < a.width(); ++col) {
      if (!term::SameCell(a, a.At(row, col), b, b.At(row, col))) return false;
    }
  }
  return true;
}

// The view laid out on a fresh grid, with rows taken over from `previous`.
term::Grid LaidOut(std::string_view view, term::ColorProfile profile, int width, int height,
                   const term::Grid* previous = nullptr) {
  term::Grid grid;
  grid.Reset(width, height);
  term::ParseView(view, profile, grid, previous);
  return grid;
}

// The view with its line number k (counting from 0) replaced by `with`.
std::string ReplaceLine(std::string_view view, size_t k, std::string_view with) {
  size_t begin = 0;
  for (size_t n = 0; n < k; ++n) {
    const size_t nl = view.find('\n', begin);
    if (nl == std::string_view::npos) return std::string(view);
    begin = nl + 1;
  }
  const size_t end = std::min(view.find('\n', begin), view.size());
  return std::string(view.substr(0, begin)) + std::string(with) + std::string(view.substr(end));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int width = 1 + data[0] % 120;
  const int height = 1 + data[1] % 40;
  const auto profile = static_cast<term::ColorProfile>(data[2] % 4);
  const size_t changed = data[3] % 16;
  const std::string_view view(reinterpret_cast<const char*>(data) + 4, size - 4);

  const term::Grid fresh = LaidOut(view, profile, width, height);
  CheckCells(fresh, view);

  // The view again, then with one line changed, each time from the grid before.
  Check(SameGrid(LaidOut(view, profile, width, height, &fresh), fresh),
        "the same view laid out again differs", view);
  for (std::string_view with :
       {std::string_view("x"), std::string_view("\x1b[1;31m\xE4\xB8\x80"), std::string_view()}) {
    const std::string other = ReplaceLine(view, changed, with);
    Check(SameGrid(LaidOut(other, profile, width, height, &fresh),
                   LaidOut(other, profile, width, height)),
          "a grid laid out from an earlier one differs from a fresh one", other);
  }

  term::Renderer renderer(profile);
  renderer.Resize(width, height);
  renderer.SetAltScreen(true);
  std::string out;
  renderer.Render(view, out);
  out.clear();
  renderer.Render(view, out);
  Check(out.empty(), "a view the terminal shows already writes something", view);
  renderer.Render(ReplaceLine(view, changed, "x"), out);
  return 0;
}
