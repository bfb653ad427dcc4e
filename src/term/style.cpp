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

std::string RenderBox(const Style& s, std::string_view text) {
  const Pen st = TextPen(s);
  const int padL = std::max(s.padding.left, 0);
  const int padR = std::max(s.padding.right, 0);
  const int padT = std::max(s.padding.top, 0);
  const int padB = std::max(s.padding.bottom, 0);

  const int area = s.width > 0 ? std::max(1, s.width - padL - padR) : 0;
  const std::string body = area > 0 ? Wrap(text, area) : std::string(text);
  std::vector<std::string> lines = SplitStyledLines(body);

  int textW = area;
  std::vector<int> widths;
  widths.reserve(lines.size());
  for (const std::string& l : lines) {
    widths.push_back(Width(l));
    textW = std::max(textW, widths.back());
  }
  const int inner = std::max(textW + padL + padR, s.width);
  textW = inner - padL - padR;

  // With a background the padding and fill carry it; without one they are
  // plain blanks and only the text is painted.
  const bool paintAll = !(st.bg == CellColor{});
  std::vector<std::string> rows;
  rows.reserve(lines.size() + static_cast<size_t>(padT + padB + s.minHeight));
  const std::string blank = paintAll ? Paint(Spaces(inner), st) : Spaces(inner);
  for (int i = 0; i < padT; ++i) rows.push_back(blank);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int spare = textW - widths[i];
    int left = 0;
    if (s.align == Align::kCenter)
      left = spare / 2;
    else if (s.align == Align::kEnd)
      left = spare;
    const int right = spare - left;
    if (paintAll) {
      rows.push_back(Paint(Spaces(padL + left) + lines[i] + Spaces(right + padR), st));
    } else {
      rows.push_back(Spaces(padL + left) + Paint(lines[i], st) + Spaces(right + padR));
    }
  }
  for (int i = 0; i < padB; ++i) rows.push_back(blank);
  while (static_cast<int>(rows.size()) < s.minHeight) rows.push_back(blank);

  if (s.border == kNoBorder) {
    std::string out;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (i) out += '\n';
      out += rows[i];
    }
    return out;
  }

  Pen bs;
  bs.fg = StyleColor(s.borderFg);
  const BorderSet& b = s.border;
  const std::string left = Paint(b.left, bs);
  const std::string right = Paint(b.right, bs);
  std::string out =
      Paint(std::string(b.topLeft) + Repeat(b.top, inner) + std::string(b.topRight), bs);
  for (const std::string& r : rows) {
    out += '\n';
    out += left;
    out += r;
    out += right;
  }
  out += '\n';
  out +=
      Paint(std::string(b.bottomLeft) + Repeat(b.bottom, inner) + std::string(b.bottomRight), bs);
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
