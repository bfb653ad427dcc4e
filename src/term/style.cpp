// Rendering a text in a style: colours and attributes, and for boxes the
// wrap, padding, alignment, minimum height and frame.
#include "term/style.h"

#include <algorithm>
#include <vector>

#include "term/style_color.h"
#include "term/text.h"
#include "term/text_sgr.h"

namespace term {
namespace {

// The pen of a style's text.
Pen TextPen(const Style& s) {
  Pen pen;
  pen.attrs = static_cast<uint8_t>((s.bold ? kBold : 0) | (s.faint ? kFaint : 0));
  pen.fg = StyleColor(s.fg);
  pen.bg = StyleColor(s.bg);
  return pen;
}

std::string Spaces(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), ' '); }

// The glyph repeated over `cells` cells (a glyph is one cell wide, or
// counted by its width when it is not).
std::string Repeat(std::string_view glyph, int cells) {
  const int w = std::max(1, Width(glyph));
  std::string out;
  out.reserve(glyph.size() * static_cast<size_t>(std::max(cells, 0)));
  for (int filled = 0; filled + w <= cells; filled += w) out += glyph;
  return out;
}

// The text with the style's colours and attributes, nothing else.
std::string Paint(std::string_view text, const Pen& pen) {
  if (pen == Pen{} && text.find('\x1b') == std::string_view::npos) return std::string(text);
  return ComposeStyled(text, pen);
}

bool IsBox(const Style& s) {
  return s.width > 0 || s.minHeight > 0 || !(s.border == kNoBorder) || !(s.padding == Padding{});
}

// The text area of a box: its lines, each with its width in cells, and the
// cells inside the border (padding included).
struct BoxText {
  std::vector<std::string> lines;
  std::vector<int> widths;
  int inner = 0;
};

// The text wrapped to the box's width (when it has one) and measured; a line
// wider than the area widens the box.
BoxText MeasureBox(const Style& s, const Padding& pad, std::string_view text) {
  const int area = s.width > 0 ? std::max(1, s.width - pad.left - pad.right) : 0;
  BoxText box;
  box.lines = SplitStyledLines(area > 0 ? Wrap(text, area) : std::string(text));
  int textW = area;
  box.widths.reserve(box.lines.size());
  for (const std::string& l : box.lines) {
    box.widths.push_back(Width(l));
    textW = std::max(textW, box.widths.back());
  }
  box.inner = std::max(textW + pad.left + pad.right, s.width);
  return box;
}

// The rows inside the border: padding, the aligned lines, and blank rows up
// to the minimum height. With a background the padding and fill carry it;
// without one they are plain blanks and only the text is painted.
std::vector<std::string> BoxRows(const Style& s, const Padding& pad, const BoxText& box) {
  const Pen pen = TextPen(s);
  const bool paintAll = !(pen.bg == CellColor{});
  const int textW = box.inner - pad.left - pad.right;
  std::vector<std::string> rows;
  rows.reserve(box.lines.size() + static_cast<size_t>(pad.top + pad.bottom + s.minHeight));
  const std::string blank = paintAll ? Paint(Spaces(box.inner), pen) : Spaces(box.inner);
  rows.insert(rows.end(), static_cast<size_t>(pad.top), blank);
  for (size_t i = 0; i < box.lines.size(); ++i) {
    const int spare = textW - box.widths[i];
    const int left = s.align == Align::kCenter ? spare / 2 : s.align == Align::kEnd ? spare : 0;
    const int right = spare - left;
    const std::string& line = box.lines[i];
    if (paintAll) {
      rows.push_back(Paint(Spaces(pad.left + left) + line + Spaces(right + pad.right), pen));
    } else {
      rows.push_back(Spaces(pad.left + left) + Paint(line, pen) + Spaces(right + pad.right));
    }
  }
  rows.insert(rows.end(), static_cast<size_t>(pad.bottom), blank);
  while (static_cast<int>(rows.size()) < s.minHeight) rows.push_back(blank);
  return rows;
}

// The rows in the style's border, `inner` cells wide.
std::string Frame(const Style& s, const std::vector<std::string>& rows, int inner) {
  Pen pen;
  pen.fg = StyleColor(s.borderFg);
  const BorderSet& b = s.border;
  const std::string left = Paint(b.left, pen);
  const std::string right = Paint(b.right, pen);
  std::string out =
      Paint(std::string(b.topLeft) + Repeat(b.top, inner) + std::string(b.topRight), pen);
  for (const std::string& r : rows) {
    out += '\n';
    out += left;
    out += r;
    out += right;
  }
  out += '\n';
  out +=
      Paint(std::string(b.bottomLeft) + Repeat(b.bottom, inner) + std::string(b.bottomRight), pen);
  return out;
}

std::string RenderBox(const Style& s, std::string_view text) {
  const Padding pad{std::max(s.padding.top, 0), std::max(s.padding.right, 0),
                    std::max(s.padding.bottom, 0), std::max(s.padding.left, 0)};
  const BoxText box = MeasureBox(s, pad, text);
  const std::vector<std::string> rows = BoxRows(s, pad, box);
  if (!(s.border == kNoBorder)) return Frame(s, rows, box.inner);
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i) out += '\n';
    out += rows[i];
  }
  return out;
}

}  // namespace

std::string Style::Render(std::string_view text) const {
  if (IsBox(*this)) return RenderBox(*this, text);
  return Paint(text, TextPen(*this));
}

Style operator|(Style a, const Style& b) {
  if (!b.fg.empty()) a.fg = b.fg;
  if (!b.bg.empty()) a.bg = b.bg;
  if (b.bold) a.bold = true;
  if (b.faint) a.faint = true;
  if (!(b.border == kNoBorder)) a.border = b.border;
  if (!b.borderFg.empty()) a.borderFg = b.borderFg;
  if (b.width != 0) a.width = b.width;
  if (b.minHeight != 0) a.minHeight = b.minHeight;
  if (!(b.padding == Padding{})) a.padding = b.padding;
  if (b.align != Align::kStart) a.align = b.align;
  return a;
}

}  // namespace term
