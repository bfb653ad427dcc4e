// Styles: plain values that say how a text looks (colours, bold, faint) and,
// for boxes, how it is framed and laid out. Render turns a text into a text
// with SGR escape sequences; each line is closed on its own so that lines can
// be joined and framed freely.
#pragma once

#include <string>
#include <string_view>

namespace term {

// Thirteen glyphs: the first eight frame a box, the five junctions belong to
// the set but no box draws them.
struct BorderSet {
  std::string_view top, bottom, left, right;
  std::string_view topLeft, topRight, bottomLeft, bottomRight;
  std::string_view middleLeft, middleRight, middle, middleTop, middleBottom;
  friend bool operator==(const BorderSet&, const BorderSet&) = default;
};

inline constexpr BorderSet kNoBorder{};
inline constexpr BorderSet kNormalBorder{"─", "─", "│", "│", "┌", "┐", "└",
                                         "┘", "├", "┤", "┼", "┬", "┴"};
inline constexpr BorderSet kRoundedBorder{"─", "─", "│", "│", "╭", "╮", "╰",
                                          "╯", "├", "┤", "┼", "┬", "┴"};
inline constexpr BorderSet kHeavyBorder{"━", "━", "┃", "┃", "┏", "┓", "┗",
                                        "┛", "┣", "┫", "╋", "┳", "┻"};

enum class Align { kStart, kCenter, kEnd };  // left/top, centre, right/bottom

struct Padding {
  int top = 0, right = 0, bottom = 0, left = 0;
  friend bool operator==(const Padding&, const Padding&) = default;
};

// A colour is a short text: "0".."255" palette numbers ("0".."15" the basic
// colours), a number from 256 up (24-bit from its low three bytes), "#rgb" or
// "#rrggbb" (24-bit). Any other text, the empty text included, is no colour.
struct Style {
  std::string fg;
  std::string bg;
  bool bold = false;
  bool faint = false;

  BorderSet border = kNoBorder;  // a box is drawn when the border is not kNoBorder
  std::string borderFg;

  int width = 0;      // cells inside the border, padding included; 0: as wide as the text
  int minHeight = 0;  // lines inside the border, padding included
  Padding padding;
  Align align = Align::kStart;

  Style Foreground(std::string color) const {
    Style s = *this;
    s.fg = std::move(color);
    return s;
  }
  Style Background(std::string color) const {
    Style s = *this;
    s.bg = std::move(color);
    return s;
  }
  Style Bold(bool on = true) const {
    Style s = *this;
    s.bold = on;
    return s;
  }
  Style Faint(bool on = true) const {
    Style s = *this;
    s.faint = on;
    return s;
  }
  Style Border(const BorderSet& set) const {
    Style s = *this;
    s.border = set;
    return s;
  }
  Style BorderForeground(std::string color) const {
    Style s = *this;
    s.borderFg = std::move(color);
    return s;
  }
  Style Width(int w) const {
    Style s = *this;
    s.width = w;
    return s;
  }
  Style MinHeight(int h) const {
    Style s = *this;
    s.minHeight = h;
    return s;
  }
  Style Pad(Padding p) const {
    Style s = *this;
    s.padding = p;
    return s;
  }
  Style AlignH(Align a) const {
    Style s = *this;
    s.align = a;
    return s;
  }

  // The text in this style. Text that already holds styled spans keeps them,
  // and the outer attributes resume after each inner span ends. With a width
  // or a border, the text is wrapped to the text area, padded, aligned, filled
  // to the minimum height and framed.
  std::string Render(std::string_view text) const;

  friend bool operator==(const Style&, const Style&) = default;
};

// Combines two styles: every property that b sets (a non-empty colour, a true
// flag, a border, a non-zero size, padding, a non-start alignment) wins over a.
Style operator|(Style a, const Style& b);

}  // namespace term
