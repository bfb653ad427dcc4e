// Joining and placing blocks of styled text.
#include "term/layout.h"

#include <algorithm>
#include <vector>

#include "term/text.h"

namespace term {
namespace {

// Cuts each text into lines, measures them and pads them with spaces so that the pieces line up
// when put back together. A line's width in cells is kept beside its text, because padding is
// counted in cells and not in bytes. The joins measure all blocks before they build output, since
// the common height or width must be known first. One rule, in Lead, shares out the spare room for
// both axes.
struct Block {
  std::vector<std::string> lines;
  std::vector<int> widths;
  int width = 0;
};

Block ToBlock(std::string_view text) {
  Block b;
  b.lines = SplitStyledLines(text);
  b.widths.reserve(b.lines.size());
  for (const std::string& l : b.lines) {
    b.widths.push_back(Width(l));
    b.width = std::max(b.width, b.widths.back());
  }
  return b;
}

void AppendSpaces(std::string& out, int n) {
  // A negative n would turn into a huge size_t in the cast, so it adds nothing, just as zero does.
  if (n > 0) out.append(static_cast<size_t>(n), ' ');
}

// Cells before the content when `spare` cells are shared out by `align`
// (an odd spare cell goes after).
int Lead(Align align, int spare) {
  if (spare <= 0) return 0;
  switch (align) {
    case Align::kStart:
      return 0;
    case Align::kCenter:
      // Rounds down: 5 spare cells give 2 before the content, and the caller puts the other 3
      // after it.
      return spare / 2;
    case Align::kEnd:
      return spare;
  }
  return 0;
}

std::string AlignLine(const std::string& line, int lineWidth, int width, Align align) {
  const int spare = width - lineWidth;
  if (spare <= 0) return line;
  const int lead = Lead(align, spare);
  std::string out;
  out.reserve(line.size() + static_cast<size_t>(spare));
  AppendSpaces(out, lead);
  out += line;
  AppendSpaces(out, spare - lead);
  return out;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The break goes between lines only, so the result gains no newline at its end.
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace

std::string JoinHorizontal(Align valign, std::span<const std::string> blocks) {
  if (blocks.empty()) return {};
  std::vector<Block> bs;
  bs.reserve(blocks.size());
  size_t height = 0;
  for (const std::string& b : blocks) {
    bs.push_back(ToBlock(b));
    height = std::max(height, bs.back().lines.size());
  }
  std::vector<std::string> out(height);
  for (const Block& b : bs) {
    // height is the largest line count, so the difference is never negative. With height 5 and a
    // block of 2 lines, kEnd gives top 3 and the block fills rows 3 and 4.
    const size_t top = static_cast<size_t>(Lead(valign, static_cast<int>(height - b.lines.size())));
    for (size_t row = 0; row < height; ++row) {
      if (row >= top && row - top < b.lines.size()) {
        const size_t i = row - top;
        out[row] += b.lines[i];
        AppendSpaces(out[row], b.width - b.widths[i]);
      } else {
        // Rows above and below the block still take its full width; otherwise the next block would
        // start too far left there.
        AppendSpaces(out[row], b.width);
      }
    }
  }
  return JoinLines(out);
}

std::string JoinVertical(Align halign, std::span<const std::string> blocks) {
  if (blocks.empty()) return {};
  std::vector<Block> bs;
  bs.reserve(blocks.size());
  int width = 0;
  for (const std::string& b : blocks) {
    bs.push_back(ToBlock(b));
    width = std::max(width, bs.back().width);
  }
  std::vector<std::string> out;
  for (const Block& b : bs) {
    for (size_t i = 0; i < b.lines.size(); ++i)
      out.push_back(AlignLine(b.lines[i], b.widths[i], width, halign));
  }
  return JoinLines(out);
}

std::string PlaceHorizontal(int width, Align halign, std::string_view block) {
  if (Width(block) >= width) return std::string(block);  // too wide to move
  const Block b = ToBlock(block);
  std::vector<std::string> out;
  out.reserve(b.lines.size());
  for (size_t i = 0; i < b.lines.size(); ++i)
    out.push_back(AlignLine(b.lines[i], b.widths[i], width, halign));
  return JoinLines(out);
}

std::string PlaceVertical(int height, Align valign, std::string_view block) {
  const int h = Height(block);
  if (h >= height) return std::string(block);
  const int spare = height - h;
  const int top = Lead(valign, spare);
  const std::string blank(static_cast<size_t>(Width(block)), ' ');
  std::string out;
  out.reserve((blank.size() + 1) * static_cast<size_t>(spare) + block.size());
  for (int i = 0; i < top; ++i) {
    out += blank;
    out += '\n';
  }
  out += block;
  // Here the newline comes before each blank line, as it must first end the block's last line.
  for (int i = 0; i < spare - top; ++i) {
    out += '\n';
    out += blank;
  }
  return out;
}

std::string Place(int width, int height, Align halign, Align valign, std::string_view block) {
  // Widening comes first, so PlaceVertical measures its blank lines from the widened block.
  return PlaceVertical(height, valign, PlaceHorizontal(width, halign, block));
}

}  // namespace term
