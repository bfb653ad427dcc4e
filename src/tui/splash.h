// The splash screen: the logo (an emblem above a word-mark, both ASCII
// pictures drawn with a density ramp) centred in the window, a hint below.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "term/style.h"

namespace tui {

// The logo picture, embedded at build time from logo.txt.
std::string_view logoResource();

// The first eight characters of the word-mark's first line; they tell the
// word-mark from the emblem above it.
inline constexpr std::string_view kWordMarkMarker = "@@@@@@@@";

// The density ramp, from empty to densest.
inline constexpr std::string_view kDensityRamp = " .:-=+*#%@";

// The two pictures of a logo text, as lines (views into that text).
struct LogoParts {
  std::vector<std::string_view> emblem;
  std::vector<std::string_view> wordMark;
};

// Splits a logo text: the word-mark runs from the first line that begins with
// the marker to the end; the emblem is everything before it, less the blank
// lines that separate the two. Without a marker line all of it is the emblem.
LogoParts logoParts(std::string_view resource);
LogoParts logoParts();  // of logoResource()

// The grey ("240".."255") for a ramp character; empty for the space and for
// characters outside the ramp.
std::string_view shadeColor(char c);

// Two picture lines per screen line, drawn with "▀"/"▄" in the greys of the
// characters; every line is as wide as the longest picture line.
std::vector<std::string> halfBlocks(std::span<const std::string_view> lines);

// The lines padded to the longest one and rendered in the style.
std::vector<std::string> styled(std::span<const std::string_view> lines, const term::Style& style);

// The text in the faint style, centred in width cells (odd spare cell on the
// right); the text alone when it does not fit.
std::string centered(std::string_view text, int width);

// The whole splash screen for a window of width × height cells.
std::string splashView(int width, int height, std::string_view hint);

}  // namespace tui
