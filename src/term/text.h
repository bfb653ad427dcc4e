// Measuring and shaping styled text: widths in terminal cells with escape
// sequences not counted, grapheme clusters as units.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The pieces EscapeLength and the key decoder read escape sequences with.
//
// A control sequence whose parameters start at s[from] (after "ESC ["):
// parameter bytes 0x30–0x3F, intermediate bytes 0x20–0x2F, a final byte.
struct CsiScan {
  size_t paramsEnd = 0;  // end of the parameter bytes
  size_t end = 0;        // end of the intermediates: the final byte's place, or s.size()
};
CsiScan ScanCsi(std::string_view s, size_t from);
inline bool IsCsiFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// A string sequence (OSC, DCS, APC, PM, SOS) whose body starts at s[from]:
// it ends after BEL or ST ("ESC \\"), and before an ESC that starts anything
// else (or, with lineBreakEnds, before a line break).
struct StringScan {
  enum End : uint8_t { kEnded, kRunsOn, kMaybeEnded } state = kRunsOn;
  // kEnded: the bytes it takes; kRunsOn: no end in s; kMaybeEnded: s ends
  // in an ESC that may begin the terminator.
  size_t end = 0;
};
StringScan ScanString(std::string_view s, size_t from, bool lineBreakEnds);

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

// One grapheme cluster at the start of a text, as every part of the terminal
// layer walks text: measuring, wrapping, the grid and the key decoder.
struct Cluster {
  size_t size = 0;  // bytes
  int width = 0;    // cells: 0, 1 or 2
  // Terminals disagree on the cells it takes: more than one code point, or a
  // first code point that has no width of its own. The renderer places the
  // cell after such a cluster explicitly.
  bool unsure = false;
};

// The cluster at the start of s (not empty). Clusters follow Unicode's rules
// with two changes that keep what terminals draw in step with what is
// measured: a prepended mark (U+0600 and the like) is a cluster of its own
// and takes a cell, and a pair of regional indicators (a flag) is two cells
// wide. A control byte or ESC is a cluster of one byte and no cell; a byte
// that is not UTF-8 is one of one byte and one cell (drawn as U+FFFD). A
// cluster that starts with a mark takes a cell; one of only invisible format
// characters (a lone joiner) takes none.
Cluster NextCluster(std::string_view s);

// One line of styled text cut to at most width cells: when it is wider, the
// clusters that would reach past width less the tail's cells are left out
// and the tail takes their place; escape sequences all stay, so styles stay
// balanced.
std::string Truncate(std::string_view styled, int width, std::string_view tail);

// Whether s[i] starts a box drawing or block element character (U+2500 to
// U+259F: E2 94 80 to E2 96 9F), of which frames and pictures are made: one
// cell wide, and no rules join them to what follows but for extending
// characters such as combining marks (all of them 0x80 or more). The walkers
// take these and ASCII without looking them up.
inline bool BoxOrBlockAt(std::string_view s, size_t i) {
  if (i + 3 > s.size() || static_cast<unsigned char>(s[i]) != 0xE2) return false;
  const auto b1 = static_cast<unsigned char>(s[i + 1]);
  const auto b2 = static_cast<unsigned char>(s[i + 2]);
  return (b1 == 0x94 || b1 == 0x95 || (b1 == 0x96 && b2 < 0xA0)) && (b2 & 0xC0) == 0x80;
}

// Grapheme clusters of plain UTF-8 text, as NextCluster cuts them.
std::vector<std::string_view> Graphemes(std::string_view text);

// Cell width of one grapheme cluster (0, 1 or 2).
int ClusterWidth(std::string_view cluster);

// What the terminal is sent for a cluster, so that it draws it in the cell
// the cluster is measured to take: a trailing joiner, which would pull the
// next character into this cell, is left out, and a cluster that starts
// with a mark gets a blank to sit on, so that it does not join the cell
// before it. Either the cluster itself or a text in `room`.
std::string_view DrawnCluster(std::string_view cluster, std::string& room);

}  // namespace term
