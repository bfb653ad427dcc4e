// Measuring, splitting, wrapping and padding styled text.
#include "term/text.h"

#include <algorithm>
#include <cstdint>
#include <span>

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
    const Cluster c = NextCluster(line.substr(i));
    items.push_back(
        {i, c.size, c.width, line[i] == ' ' && c.size == 1 ? Item::kBlank : Item::kCluster});
    i += c.size;
  }
  return items;
}

// The escape sequences of s, without what lies between them.
std::string EscapesOf(std::string_view s) {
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
}

// Fills lines of at most `width` cells word by word into out, lines
// separated by "\n". Blanks at a break are dropped, escapes among them kept.
class LineFiller {
 public:
  LineFiller(std::string_view line, int width, std::string& out)
      : line_(line), width_(width), out_(out) {}

  // A blank, or an escape between words: held until the next word shows
  // whether the line breaks there.
  void Hold(const Item& it) {
    blanks_.append(line_.substr(it.begin, it.size));
    blanksW_ += it.width;
  }

  // A word: the clusters and escapes of words[0] up to the next blank.
  void Word(std::span<const Item> word) {
    const size_t begin = word.front().begin;
    const std::string_view text = line_.substr(begin, word.back().begin + word.back().size - begin);
    int wordW = 0;
    for (const Item& it : word) wordW += it.width;

    if (curW_ + blanksW_ + wordW <= width_) {
      cur_ += blanks_;
      cur_ += text;
      curW_ += blanksW_ + wordW;
    } else if (wordW <= width_) {
      cur_ += EscapesOf(blanks_);
      if (curHasText_) Break();
      cur_ += text;
      curW_ = wordW;
    } else {
      cur_ += EscapesOf(blanks_);
      if (curHasText_) Break();
      Split(word);
    }
    curHasText_ = true;
    blanks_.clear();
    blanksW_ = 0;
  }

  // The end of the line: blanks at the end stay when they fit.
  void Finish() {
    cur_ += curW_ + blanksW_ <= width_ ? blanks_ : EscapesOf(blanks_);
    out_ += cur_;
  }

 private:
  void Break() {
    out_ += cur_;
    out_ += '\n';
    cur_.clear();
    curW_ = 0;
    curHasText_ = false;
  }

  // A word longer than a whole line, from the start of a line: broken
  // between clusters.
  void Split(std::span<const Item> word) {
    for (const Item& c : word) {
      if (c.width > 0 && curW_ + c.width > width_ && curW_ > 0) Break();
      cur_.append(line_.substr(c.begin, c.size));
      curW_ += c.width;
    }
  }

  std::string_view line_;
  int width_;
  std::string& out_;
  std::string cur_;  // the line being filled
  int curW_ = 0;
  bool curHasText_ = false;
  std::string blanks_;  // blanks (and escapes among them) waiting for the next word
  int blanksW_ = 0;
};

// Greedy word wrap of one line (no "\n" in it) into out.
void WrapLine(std::string_view line, int width, std::string& out) {
  const std::vector<Item> items = Items(line);
  LineFiller filler(line, width, out);
  size_t k = 0;
  while (k < items.size()) {
    if (items[k].kind != Item::kCluster) {
      filler.Hold(items[k++]);
      continue;
    }
    size_t end = k;
    while (end < items.size() && items[end].kind != Item::kBlank) ++end;
    filler.Word(std::span(items).subspan(k, end - k));
    k = end;
  }
  filler.Finish();
}

// Whether some line ends with SGR attributes still set (which then have to
// be closed there and opened again on the next line).
bool LeavesLinesOpen(std::string_view text) {
  size_t i = text.find('\x1b');
  if (i == std::string_view::npos) return false;
  // Rendered text closes every line with a reset: then nothing is open.
  bool closed = true;
  for (size_t from = 0; closed && from <= text.size();) {
    const size_t nl = std::min(text.find('\n', from), text.size());
    const std::string_view line = text.substr(from, nl - from);
    const size_t esc = line.rfind('\x1b');
    if (esc != std::string_view::npos) {
      const std::string_view last = line.substr(esc, EscapeLength(line.substr(esc)));
      closed = last == "\x1b[0m" || last == "\x1b[m";
    }
    from = nl + 1;
  }
  if (closed) return false;
  Pen pen;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      if (!(pen == Pen{})) return true;
      ++i;
    } else if (c == '\x1b') {
      const size_t n = EscapeLength(text.substr(i));
      ApplySgrEscape(text.substr(i, n), pen);
      i += n;
    } else {
      ++i;
    }
  }
  return !(pen == Pen{});
}

}  // namespace

CsiScan ScanCsi(std::string_view s, size_t from) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  size_t i = from;
  while (i < s.size() && at(i) >= 0x30 && at(i) <= 0x3F) ++i;
  const size_t paramsEnd = i;
  while (i < s.size() && at(i) >= 0x20 && at(i) <= 0x2F) ++i;
  return {paramsEnd, i};
}

StringScan ScanString(std::string_view s, size_t from, bool lineBreakEnds) {
  for (size_t i = from; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == 0x07) return {StringScan::kEnded, i + 1};
    if (c == '\n' && lineBreakEnds) return {StringScan::kEnded, i};
    if (c != 0x1B) continue;
    if (i + 1 == s.size()) return {StringScan::kMaybeEnded, i};
    return {StringScan::kEnded, s[i + 1] == '\\' ? i + 2 : i};
  }
  return {StringScan::kRunsOn, s.size()};
}

size_t EscapeLength(std::string_view s) {
  if (s.size() < 2) return s.size();
  const auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char kind = at(1);
  if (kind == '[') {
    const CsiScan csi = ScanCsi(s, 2);
    return csi.end < s.size() && IsCsiFinal(at(csi.end)) ? csi.end + 1 : csi.end;
  }
  if (kind == ']' || kind == 'P' || kind == '_' || kind == '^' || kind == 'X') {
    return ScanString(s, 2, true).end;
  }
  size_t i = 1;
  while (i < s.size() && at(i) >= 0x20 && at(i) <= 0x2F) ++i;
  if (i < s.size() && at(i) >= 0x30 && at(i) <= 0x7E) ++i;
  return i;
}

int Width(std::string_view s) {
  // Printable ASCII followed by ASCII is a cluster of one cell, so plain
  // text costs a byte test per byte; everything else goes cluster by cluster.
  int best = 0;
  int line = 0;
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == 0x1B) {
      i += EscapeLength(s.substr(i));
      continue;
    }
    if (c == '\n') {
      best = std::max(best, line);
      line = 0;
      ++i;
      continue;
    }
    if (c < 0x80 && (i + 1 == n || static_cast<unsigned char>(s[i + 1]) < 0x80)) {
      line += IsPrintableAscii(c) ? 1 : 0;
      ++i;
      continue;
    }
    if (c == 0xE2 && BoxOrBlockAt(s, i) &&
        (i + 3 == n || static_cast<unsigned char>(s[i + 3]) < 0x80 || BoxOrBlockAt(s, i + 3))) {
      ++line;  // a frame's glyph, as NextCluster has it
      i += 3;
      continue;
    }
    const Cluster k = NextCluster(s.substr(i));
    line += k.width;
    i += k.size;
  }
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
  const std::string composed = ComposeStyled(styled, Pen{});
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
  return ComposeStyled(out, Pen{});
}

std::string Truncate(std::string_view styled, int width, std::string_view tail) {
  if (Width(styled) <= width) return std::string(styled);
  const int room = width - Width(tail);
  std::string out;
  out.reserve(styled.size() + tail.size());
  int used = 0;
  bool cut = false;
  for (size_t i = 0; i < styled.size();) {
    if (styled[i] == '\x1b') {
      const size_t n = EscapeLength(styled.substr(i));
      out.append(styled.substr(i, n));
      i += n;
      continue;
    }
    const Cluster c = NextCluster(styled.substr(i));
    if (!cut && used + c.width > room) {
      cut = true;
      out.append(tail);
    }
    if (!cut) {
      out.append(styled.substr(i, c.size));
      used += c.width;
    }
    i += c.size;
  }
  return out;
}

std::string PadRight(std::string_view styled, int width) {
  std::string out(styled);
  const int w = Width(styled);
  if (w < width) out.append(static_cast<size_t>(width - w), ' ');
  return out;
}

}  // namespace term
