// Styled text rewritten line by line over the one pen model.
#include "term/text_sgr.h"

#include "term/text.h"

namespace term {
namespace {

// inner's attributes over outer's; inner's colours win where set.
Pen Under(const Pen& outer, const Pen& inner) {
  Pen p = outer;
  p.attrs |= inner.attrs;
  if (!(inner.fg == CellColor{})) p.fg = inner.fg;
  if (!(inner.bg == CellColor{})) p.bg = inner.bg;
  return p;
}

// The parameter text of an SGR sequence ("ESC [ params m"), or nothing when
// esc is some other escape.
bool SgrParams(std::string_view esc, std::string_view* params) {
  if (esc.size() < 3 || esc[0] != '\x1b' || esc[1] != '[' || esc.back() != 'm') return false;
  const std::string_view p = esc.substr(2, esc.size() - 3);
  // Private forms ("ESC [ > 4 ; 2 m") and intermediates are not SGR.
  for (char c : p) {
    if (!((c >= '0' && c <= '9') || c == ';' || c == ':')) return false;
  }
  *params = p;
  return true;
}

// Appends what changes the look of the next cell from `shown` (what this
// line has set so far) to `want`: a reset and the parameters of `want`.
void AppendChange(const Pen& shown, const Pen& want, std::string& out) {
  ShortText sgr;
  if (want == Pen{}) {
    sgr.Add("\x1b[0m");
  } else {
    sgr.Add(shown == Pen{} ? "\x1b[" : "\x1b[0;");
    AppendPenParams(sgr, want);
    sgr.Char('m');
  }
  out += sgr.view();
}

}  // namespace

bool ApplySgrEscape(std::string_view esc, Pen& pen) {
  std::string_view params;
  if (!SgrParams(esc, &params)) return false;
  ApplySgr(params, ColorProfile::kTrueColor, pen);
  return true;
}

std::string ComposeStyled(std::string_view text, const Pen& outer) {
  std::string out;
  out.reserve(text.size() + 16);
  Pen inner;         // what the text itself has set so far
  Pen want = outer;  // what the next visible cell should carry
  Pen shown;         // what has been written on this line
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\x1b') {
      const size_t n = EscapeLength(text.substr(i));
      const std::string_view esc = text.substr(i, n);
      if (ApplySgrEscape(esc, inner)) {
        want = Under(outer, inner);
      } else {
        out += esc;
      }
      i += n;
      continue;
    }
    if (c == '\n') {
      if (!(shown == Pen{})) out += "\x1b[0m";
      shown = Pen{};
      out += '\n';
      ++i;
      continue;
    }
    if (!(want == shown)) {
      AppendChange(shown, want, out);
      shown = want;
    }
    // Copy the run up to the next escape or line end in one go.
    size_t j = i + 1;
    while (j < text.size() && text[j] != '\x1b' && text[j] != '\n') ++j;
    out.append(text.substr(i, j - i));
    i = j;
  }
  if (!(shown == Pen{})) out += "\x1b[0m";
  return out;
}

}  // namespace term
