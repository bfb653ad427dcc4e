#include "term/text_sgr.h"

#include <charconv>

#include "term/text.h"

namespace term {
namespace {

// Splits a parameter text at ';' one parameter at a time.
struct ParamReader {
  std::string_view rest;
  bool done = false;

  bool Next(std::string_view* out) {
    if (done) return false;
    const size_t semi = rest.find(';');
    if (semi == std::string_view::npos) {
      *out = rest;
      done = true;
    } else {
      *out = rest.substr(0, semi);
      rest.remove_prefix(semi + 1);
    }
    return true;
  }
};

int ToInt(std::string_view s) {
  int v = 0;
  if (s.empty()) return 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return -1;
  return v;
}

// "38;5;n" or "38;2;r;g;b" from the parameters after a 38 (or 48).
bool ExtendedColor(ParamReader& r, int lead, std::string* out) {
  std::string_view kind;
  if (!r.Next(&kind)) return false;
  const int k = ToInt(kind);
  const int count = k == 5 ? 1 : k == 2 ? 3 : -1;
  if (count < 0) return false;
  std::string s = std::to_string(lead) + ";" + std::to_string(k);
  for (int i = 0; i < count; ++i) {
    std::string_view v;
    if (!r.Next(&v)) return false;
    const int n = ToInt(v);
    if (n < 0 || n > 255) return false;
    s += ";" + std::to_string(n);
  }
  *out = std::move(s);
  return true;
}

void AppendParam(std::string& out, std::string_view p) {
  if (!out.empty()) out += ';';
  out += p;
}

}  // namespace

void SgrState::Apply(std::string_view params) {
  ParamReader r{params};
  std::string_view p;
  while (r.Next(&p)) {
    const size_t colon = p.find(':');
    if (colon != std::string_view::npos) {
      // Sub-parameter forms: "38:5:n", "48:2::r:g:b", "4:3".
      const int lead = ToInt(p.substr(0, colon));
      if (lead == 38)
        fg = std::string(p);
      else if (lead == 48)
        bg = std::string(p);
      else if (lead == 4) {
        if (p.substr(colon + 1) == "0")
          attrs &= ~(1u << 4);
        else
          attrs |= 1u << 4;
      }
      continue;
    }
    const int n = ToInt(p);
    if (n < 0) continue;
    if (n == 0) {
      *this = SgrState{};
    } else if (n >= 1 && n <= 9) {
      attrs |= static_cast<uint16_t>(1u << n);
    } else if (n == 22) {
      attrs &= static_cast<uint16_t>(~((1u << 1) | (1u << 2)));
    } else if (n == 25) {
      attrs &= static_cast<uint16_t>(~((1u << 5) | (1u << 6)));
    } else if (n >= 23 && n <= 29 && n != 26) {
      attrs &= static_cast<uint16_t>(~(1u << (n - 20)));
    } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
      fg = std::string(p);
    } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
      bg = std::string(p);
    } else if (n == 39) {
      fg.clear();
    } else if (n == 49) {
      bg.clear();
    } else if (n == 38 || n == 48) {
      std::string c;
      if (!ExtendedColor(r, n, &c)) return;  // the rest cannot be read reliably
      (n == 38 ? fg : bg) = std::move(c);
    }
  }
}

std::string SgrState::Params() const {
  std::string out;
  for (int n = 1; n <= 9; ++n) {
    if (attrs & (1u << n)) AppendParam(out, std::string(1, static_cast<char>('0' + n)));
  }
  if (!fg.empty()) AppendParam(out, fg);
  if (!bg.empty()) AppendParam(out, bg);
  return out;
}

SgrState SgrState::Under(const SgrState& inner) const {
  SgrState s = *this;
  s.attrs |= inner.attrs;
  if (!inner.fg.empty()) s.fg = inner.fg;
  if (!inner.bg.empty()) s.bg = inner.bg;
  return s;
}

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

std::string ComposeStyled(std::string_view text, const SgrState& outer) {
  std::string out;
  out.reserve(text.size() + 16);
  SgrState inner;         // what the text itself has set so far
  SgrState want = outer;  // what the next visible cell should carry
  SgrState shown;         // what has been written on this line
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\x1b') {
      const size_t n = EscapeLength(text.substr(i));
      const std::string_view esc = text.substr(i, n);
      std::string_view params;
      if (SgrParams(esc, &params)) {
        inner.Apply(params);
        want = outer.Under(inner);
      } else {
        out += esc;
      }
      i += n;
      continue;
    }
    if (c == '\n') {
      if (!shown.Empty()) out += "\x1b[0m";
      shown = SgrState{};
      out += '\n';
      ++i;
      continue;
    }
    if (!(want == shown)) {
      if (want.Empty()) {
        out += "\x1b[0m";
      } else {
        out += shown.Empty() ? "\x1b[" : "\x1b[0;";
        out += want.Params();
        out += 'm';
      }
      shown = want;
    }
    // Copy the run up to the next escape or line end in one go.
    size_t j = i + 1;
    while (j < text.size() && text[j] != '\x1b' && text[j] != '\n') ++j;
    out.append(text.substr(i, j - i));
    i = j;
  }
  if (!shown.Empty()) out += "\x1b[0m";
  return out;
}

}  // namespace term
