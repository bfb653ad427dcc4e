// Measuring, splitting, wrapping and padding styled text.
#include "term/text.h"

#include <algorithm>
#include <cstdint>

#include <utf8proc.h>

#include "base/utf8.h"

#include "term/text_sgr.h"

namespace term {
namespace {

bool IsPrintableAscii(unsigned char c) { return c >= 0x20 && c != 0x7F; }

// A unit of a line for wrapping: an escape, a blank or a grapheme cluster.
struct Item {
  size_t begin = 0;
  size_t size = 0;
  int width = 0;
  enum Kind : uint8_t { kEscape, kBlank, kCluster } kind = kCluster;
};

std::vector<Item> Items(std::string_view line) {
  std::vector<Item> items;
  items.reserve(line.size());
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '\x1b') {
      const size_t n = EscapeLength(line.substr(i));
      items.push_back({i, n, 0, Item::kEscape});
      i += n;
      continue;
    }
    size_t j = i;
    bool ascii = true;
    while (j < line.size() && line[j] != '\x1b') {
      if (static_cast<unsigned char>(line[j]) >= 0x80) ascii = false;
      ++j;
    }
    const std::string_view run = line.substr(i, j - i);
    if (ascii) {
      for (size_t k = 0; k < run.size(); ++k) {
        const auto c = static_cast<unsigned char>(run[k]);
        items.push_back(
            {i + k, 1, IsPrintableAscii(c) ? 1 : 0, c == ' ' ? Item::kBlank : Item::kCluster});
      }
    } else {
      for (std::string_view cl : Graphemes(run)) {
        const size_t at = i + static_cast<size_t>(cl.data() - run.data());
        items.push_back(
            {at, cl.size(), ClusterWidth(cl), cl == " " ? Item::kBlank : Item::kCluster});
      }
    }
    i = j;
  }
  return items;
}

// Greedy word wrap of one line (no "\n" in it) into out, lines separated by
// "\n". Blanks at a break are dropped, escapes among them kept.
void WrapLine(std::string_view line, int width, std::string& out) {
  const std::vector<Item> items = Items(line);
  std::string cur;  // the line being filled
  int curW = 0;
  bool curHasText = false;
  std::string blanks;  // blanks (and escapes among them) waiting for the next word
  int blanksW = 0;

  auto escapesOf = [](std::string_view s) {
    std::string e;
    for (size_t i = 0; i < s.size();) {
      if (s[i] == '\x1b') {
        const size_t n = EscapeLength(s.substr(i));
        e.append(s.substr(i, n));
        i += n;
      } else {
        ++i;
      }
    }
    return e;
  };
  auto breakLine = [&] {
    out += cur;
    out += '\n';
    cur.clear();
    curW = 0;
    curHasText = false;
  };

  size_t k = 0;
  while (k < items.size()) {
    const Item& it = items[k];
    if (it.kind != Item::kCluster) {
      blanks.append(line.substr(it.begin, it.size));
      blanksW += it.width;
      ++k;
      continue;
    }
    // A word: clusters and escapes up to the next blank.
    size_t end = k;
    int wordW = 0;
    while (end < items.size() && items[end].kind != Item::kBlank) wordW += items[end++].width;
    const std::string_view word =
        line.substr(it.begin, items[end - 1].begin + items[end - 1].size - it.begin);

    if (curW + blanksW + wordW <= width) {
      cur += blanks;
      cur += word;
      curW += blanksW + wordW;
    } else if (wordW <= width) {
      if (curHasText) {
        cur += escapesOf(blanks);
        breakLine();
      } else {
        cur += escapesOf(blanks);
      }
      cur += word;
      curW = wordW;
    } else {
      // Longer than a whole line: start it on a line of its own and break it
      // between clusters.
      cur += escapesOf(blanks);
      if (curHasText) breakLine();
      for (size_t m = k; m < end; ++m) {
        const Item& c = items[m];
        if (c.width > 0 && curW + c.width > width && curW > 0) breakLine();
        cur.append(line.substr(c.begin, c.size));
        curW += c.width;
      }
    }
    curHasText = true;
    blanks.clear();
    blanksW = 0;
    k = end;
  }
  // Blanks at the end stay when they fit.
  if (curW + blanksW <= width)
    cur += blanks;
  else
    cur += escapesOf(blanks);
  out += cur;
}

// Whether some line ends with SGR attributes still set (which then have to
// be closed there and opened again on the next line).
bool LeavesLinesOpen(std::string_view text) {
  size_t i = text.find('\x1b');
  if (i == std::string_view::npos) return false;
  SgrState st;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      if (!st.Empty()) return true;
      ++i;
    } else if (c == '\x1b') {
      const size_t n = EscapeLength(text.substr(i));
      std::string_view params;
      if (SgrParams(text.substr(i, n), &params)) st.Apply(params);
      i += n;
    } else {
      ++i;
    }
  }
  return !st.Empty();
}

}  // namespace

size_t EscapeLength(std::string_view s) {
  if (s.size() < 2) return s.size();
  const auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char kind = at(1);
  if (kind == '[') {
    size_t i = 2;
    while (i < s.size() && at(i) >= 0x30 && at(i) <= 0x3F) ++i;  // parameters
    while (i < s.size() && at(i) >= 0x20 && at(i) <= 0x2F) ++i;  // intermediates
    if (i < s.size() && at(i) >= 0x40 && at(i) <= 0x7E) ++i;     // final byte
    return i;
  }
  if (kind == ']' || kind == 'P' || kind == '_' || kind == '^' || kind == 'X') {
    for (size_t i = 2; i < s.size(); ++i) {
      if (at(i) == 0x07) return i + 1;
      if (at(i) == 0x1B) return (i + 1 < s.size() && s[i + 1] == '\\') ? i + 2 : i;
      if (at(i) == '\n') return i;
    }
    return s.size();
  }
  size_t i = 1;
  while (i < s.size() && at(i) >= 0x20 && at(i) <= 0x2F) ++i;
  if (i < s.size() && at(i) >= 0x30 && at(i) <= 0x7E) ++i;
  return i;
}

int Width(std::string_view s) {
  // One pass over the text. ASCII after ASCII always starts a new cluster,
  // so plain text costs a byte test per byte; clusters that begin with a
  // non-ASCII code point are measured by ClusterWidth when they end. The
  // break test runs with the same state as Graphemes: after an ASCII code
  // point that state equals a fresh start.
  int best = 0;
  int line = 0;
  int32_t prev = -1;  // the last code point of this line, -1 at a fresh start
  bool prevAscii = true;
  utf8proc_int32_t state = 0;
  size_t open = std::string_view::npos;  // start of an open non-ASCII cluster
  const size_t n = s.size();
  auto closeOpen = [&](size_t end) {
    if (open != std::string_view::npos) {
      line += ClusterWidth(s.substr(open, end - open));
      open = std::string_view::npos;
    }
  };
  size_t i = 0;
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == 0x1B) {
      if (i + 1 < n && s[i + 1] == '[') {
        // CSI inline: the common case of SGR sequences.
        size_t j = i + 2;
        while (j < n && static_cast<unsigned char>(s[j]) - 0x30u <= 0x0Fu) ++j;
        while (j < n && static_cast<unsigned char>(s[j]) - 0x20u <= 0x0Fu) ++j;
        if (j < n && static_cast<unsigned char>(s[j]) - 0x40u <= 0x3Eu) ++j;
        i = j;
      } else {
        i += EscapeLength(s.substr(i));
      }
      continue;
    }
    if (c == '\n') {
      closeOpen(i);
      best = std::max(best, line);
      line = 0;
      prev = -1;
      prevAscii = true;
      state = 0;
      ++i;
      continue;
    }
    if (c < 0x80) {
      if (prev >= 0 && !prevAscii) {
        if (!utf8proc_grapheme_break_stateful(prev, c, &state)) {
          // Joins the cluster before it (after a prepended mark).
          prev = c;
          prevAscii = true;
          state = 0;
          ++i;
          continue;
        }
        closeOpen(i);
      }
      line += IsPrintableAscii(c) ? 1 : 0;
      prev = c;
      prevAscii = true;
      state = 0;
      ++i;
      continue;
    }
    const base::Rune r = base::DecodeRune(s.substr(i));
    if (!r.valid) {
      closeOpen(i);
      line += 1;  // drawn as U+FFFD
      prev = -1;
      prevAscii = true;
      state = 0;
      ++i;
      continue;
    }
    const auto cp = static_cast<int32_t>(r.cp);
    bool brk = true;
    if (prev >= 0) {
      if (prevAscii) state = 0;
      brk = utf8proc_grapheme_break_stateful(prev, cp, &state);
    }
    if (brk) {
      closeOpen(i);
      open = i;
    }
    prev = cp;
    prevAscii = false;
    i += r.size;
  }
  closeOpen(n);
  return std::max(best, line);
}

int Height(std::string_view text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

std::string Strip(std::string_view styled) {
  std::string out;
  out.reserve(styled.size());
  size_t i = 0;
  while (i < styled.size()) {
    const size_t esc = styled.find('\x1b', i);
    if (esc == std::string_view::npos) {
      out.append(styled.substr(i));
      break;
    }
    out.append(styled.substr(i, esc - i));
    i = esc + EscapeLength(styled.substr(esc));
  }
  return out;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
}

std::vector<std::string> SplitStyledLines(std::string_view styled) {
  std::vector<std::string> out;
  if (!LeavesLinesOpen(styled)) {
    for (std::string_view l : SplitLines(styled)) out.emplace_back(l);
    return out;
  }
  const std::string composed = ComposeStyled(styled, SgrState{});
  for (std::string_view l : SplitLines(composed)) out.emplace_back(l);
  return out;
}

std::string Wrap(std::string_view styled, int width) {
  if (width <= 0) return std::string(styled);
  std::string out;
  out.reserve(styled.size() + 16);
  bool first = true;
  for (std::string_view line : SplitLines(styled)) {
    if (!first) out += '\n';
    first = false;
    if (Width(line) <= width)
      out += line;
    else
      WrapLine(line, width, out);
  }
  if (out.find('\x1b') == std::string::npos) return out;
  return ComposeStyled(out, SgrState{});
}

std::string PadRight(std::string_view styled, int width) {
  std::string out(styled);
  const int w = Width(styled);
  if (w < width) out.append(static_cast<size_t>(width - w), ' ');
  return out;
}

}  // namespace term
