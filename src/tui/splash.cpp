// The splash screen: the logo at full size or in half blocks, whichever fits
// the window, with the hint below, centred in the window.
#include "tui/splash.h"

#include <algorithm>

#include "term/layout.h"
#include "term/text.h"
#include "tui/look.h"

namespace tui {
namespace {

// A carriage return counts as blank, so an empty line with a CRLF ending is still recognised as a
// separator.
bool IsBlank(std::string_view line) {
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

// Measures bytes, which equal screen cells only because the pictures are ASCII.
size_t Longest(std::span<const std::string_view> lines) {
  size_t w = 0;
  for (std::string_view l : lines) w = std::max(w, l.size());
  return w;
}

// Rounds up, since an odd last picture line still needs a screen line: 7 lines become 4.
int HalfOf(size_t n) { return static_cast<int>((n + 1) / 2); }

// One cell of the half-block picture: the upper row's grey in the top half,
// the lower row's in the bottom half.
void AppendHalfCell(std::string& out, char top, char bottom) {
  // An empty grey means the half stays unpainted. With both halves set, the upper grey is the
  // foreground of "▀" and the lower one the background: '@' over '.' gives 255 on 240. With only
  // one set, its grey is the foreground of "▀" or "▄" and the background is left alone.
  const std::string_view t = shadeColor(top);
  const std::string_view b = shadeColor(bottom);
  if (t.empty() && b.empty()) {
    out += ' ';
    return;
  }
  out += "\x1b[38;5;";
  out += t.empty() ? b : t;
  if (!t.empty() && !b.empty()) {
    out += ";48;5;";
    out += b;
  }
  out += 'm';
  out += t.empty() ? "▄" : "▀";
  // Resetting after every painted cell keeps its colours from running into a following blank.
  out += "\x1b[0m";
}

}  // namespace

LogoParts logoParts(std::string_view resource) {
  while (!resource.empty() && resource.back() == '\n') resource.remove_suffix(1);
  const std::vector<std::string_view> lines = term::SplitLines(resource);
  // Starting at the end means that without a marker line the word-mark range is empty and the
  // emblem takes everything.
  size_t mark = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with(kWordMarkMarker)) {
      mark = i;
      break;
    }
  }
  size_t emblemEnd = mark;
  while (emblemEnd > 0 && IsBlank(lines[emblemEnd - 1])) --emblemEnd;
  LogoParts parts;
  // The parts hold views, so the resource text must outlive them.
  parts.emblem.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(emblemEnd));
  parts.wordMark.assign(lines.begin() + static_cast<std::ptrdiff_t>(mark), lines.end());
  return parts;
}

LogoParts logoParts() { return logoParts(logoResource()); }

std::string_view shadeColor(char c) {
  static constexpr std::string_view kGreys[] = {"",    "240", "241", "243", "245",
                                                "247", "249", "251", "253", "255"};
  // The position in the ramp is used directly as the index into the greys, so both must have the
  // same length.
  static_assert(std::size(kGreys) == kDensityRamp.size());
  const size_t p = kDensityRamp.find(c);
  if (p == std::string_view::npos) return {};
  return kGreys[p];  // 240 + floor(15 * (p - 1) / 8) for p = 1..9
}

std::vector<std::string> halfBlocks(std::span<const std::string_view> lines) {
  const size_t width = Longest(lines);
  const auto at = [](std::string_view line, size_t col) {
    return col < line.size() ? line[col] : ' ';
  };
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(HalfOf(lines.size())));
  for (size_t row = 0; row < lines.size(); row += 2) {
    const std::string_view upper = lines[row];
    // With an odd number of lines the last one has no partner; an empty view stands in, which at
    // reads as spaces.
    const std::string_view lower = row + 1 < lines.size() ? lines[row + 1] : std::string_view{};
    std::string line;
    // Only a starting size: a cell with two greys takes 27 bytes, so a dense line can grow beyond
    // it.
    line.reserve(width * 16);
    for (size_t col = 0; col < width; ++col) AppendHalfCell(line, at(upper, col), at(lower, col));
    out.push_back(std::move(line));
  }
  return out;
}

std::vector<std::string> styled(std::span<const std::string_view> lines, const term::Style& style) {
  const size_t width = Longest(lines);
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (std::string_view l : lines) {
    std::string padded(l);
    // Equal lengths keep the picture's columns aligned when the block is centred later.
    padded.resize(width, ' ');
    out.push_back(style.Render(padded));
  }
  return out;
}

std::string centered(std::string_view text, int width) {
  // Measured before styling, in cells rather than bytes.
  const int w = term::Width(text);
  const std::string shown = faintStyle.Render(text);
  if (w >= width) return shown;
  // For a width of 10 and a text of 7 cells, 1 blank goes left and 2 go right.
  const int left = (width - w) / 2;
  return std::string(static_cast<size_t>(left), ' ') + shown +
         std::string(static_cast<size_t>(width - w - left), ' ');
}

// Picks the largest version of the logo that the height allows, adds the hint and centres the
// whole block in the window. Only the height decides; the width is used just for placing.
std::string splashView(int width, int height, std::string_view hint) {
  const LogoParts parts = logoParts();
  const size_t e = parts.emblem.size();
  const size_t m = parts.wordMark.size();
  const int halfE = HalfOf(e);
  const int halfM = HalfOf(m);

  std::vector<std::string> lines;
  auto append = [&lines](std::vector<std::string> more) {
    for (std::string& l : more) lines.push_back(std::move(l));
  };
  // The 3 extra lines are the gap between the pictures, the gap above the hint and the hint
  // itself. With an emblem of 20 lines and a word-mark of 6, full size needs 29 lines, a halved
  // emblem 19 and both halved 15; below that only the word-mark is drawn.
  if (height >= static_cast<int>(e + m) + 3) {
    append(styled(parts.emblem, brightStyle));
    lines.emplace_back();
    append(styled(parts.wordMark, brightStyle));
  } else if (height >= halfE + static_cast<int>(m) + 3) {
    append(halfBlocks(parts.emblem));
    lines.emplace_back();
    append(styled(parts.wordMark, brightStyle));
  } else if (height < halfE + halfM + 2) {
    // This test has to come before the last branch, which relies on there being room for both
    // halved pictures, the blank line and the hint.
    append(styled(parts.wordMark, brightStyle));
  } else {
    append(halfBlocks(parts.emblem));
    append(halfBlocks(parts.wordMark));
  }
  lines.emplace_back();
  // The hint is centred over the wider of the two pictures, so it lines up with the logo and not
  // just with the window.
  const size_t d = std::max(Longest(parts.emblem), Longest(parts.wordMark));
  lines.push_back(centered(hint, static_cast<int>(d)));

  std::string block;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) block += '\n';
    block += lines[i];
  }
  return term::Place(width, height, term::Align::kCenter, term::Align::kCenter, block);
}

}  // namespace tui
