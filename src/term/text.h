// Measuring and shaping styled text: widths in terminal cells with escape
// sequences not counted, grapheme clusters as units.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace term {

// The width in cells of the widest line; escapes are not counted, each
// grapheme cluster counts with its cell width (wide characters two).
int Width(std::string_view styled);

// The number of lines (one more than the number of "\n").
int Height(std::string_view text);

// The text without escape sequences.
std::string Strip(std::string_view styled);

// The byte length of the escape sequence at the start of s (s[0] is ESC):
// CSI up to its final byte, OSC/DCS/APC/PM/SOS up to BEL or ST (an
// unterminated one ends before a line break), other ESC sequences up to their
// final byte. Malformed sequences end before the first byte that does not fit.
size_t EscapeLength(std::string_view s);

std::vector<std::string_view> SplitLines(std::string_view text);

// Every line made self-contained: the SGR state active at the end of a line is
// closed there and opened again at the start of the next line.
std::vector<std::string> SplitStyledLines(std::string_view styled);

// Word wrap to width cells: lines break at blanks; a word longer than width is
// broken. Styles carry over line breaks.
std::string Wrap(std::string_view styled, int width);

// The text followed by blanks up to width cells (measured on the widest line;
// the blanks go at the very end). Never cuts.
std::string PadRight(std::string_view styled, int width);

// Grapheme clusters of plain UTF-8 text (bad bytes are clusters of their own).
std::vector<std::string_view> Graphemes(std::string_view text);

// Cell width of one grapheme cluster (0, 1 or 2).
int ClusterWidth(std::string_view cluster);

}  // namespace term
