// The graphic state text is drawn with (colours and attributes): what SGR
// sequences do to it and the SGR parameters that set it. Styled text, the
// cell grid and the renderer all keep it in this one form.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "term/color_profile.h"
#include "term/short_text.h"

namespace term {

// A colour as a cell keeps it: the terminal's default, a palette entry or
// 24-bit RGB.
class CellColor {
 public:
  enum Kind : uint8_t { kDefault, kPalette, kRgb };

  constexpr CellColor() = default;
  static constexpr CellColor Palette(uint8_t index) { return CellColor(kPalette, index, 0, 0); }
  static constexpr CellColor Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return CellColor(kRgb, r, g, b);
  }

  Kind kind() const { return static_cast<Kind>(b_[0]); }
  // kPalette: v0 is the index; kRgb: red, green, blue.
  uint8_t v0() const { return b_[1]; }
  uint8_t v1() const { return b_[2]; }
  uint8_t v2() const { return b_[3]; }

  friend bool operator==(const CellColor& a, const CellColor& b) {
    return std::memcmp(a.b_, b.b_, sizeof(a.b_)) == 0;
  }

 private:
  constexpr CellColor(Kind kind, uint8_t v0, uint8_t v1, uint8_t v2) : b_{kind, v0, v1, v2} {}

  // Four bytes rather than four fields: the compiler moves and compares a
  // colour as one word then.
  uint8_t b_[4] = {};
};
static_assert(sizeof(CellColor) == 4);

enum CellAttr : uint8_t {
  kBold = 1 << 0,
  kFaint = 1 << 1,
  kItalic = 1 << 2,
  kUnderline = 1 << 3,
  kBlink = 1 << 4,
  kReverse = 1 << 5,
  kConceal = 1 << 6,
  kStrike = 1 << 7,
};

// Each attribute with the SGR parameters that switch it on and off (22 ends
// bold and faint alike), in the order they are written.
struct AttrCode {
  uint8_t bit;
  uint8_t on;
  uint8_t off;
};
inline constexpr AttrCode kAttrCodes[] = {
    {kBold, 1, 22},  {kFaint, 2, 22},   {kItalic, 3, 23},  {kUnderline, 4, 24},
    {kBlink, 5, 25}, {kReverse, 7, 27}, {kConceal, 8, 28}, {kStrike, 9, 29},
};

// The graphic state a cell is drawn with.
struct Pen {
  CellColor fg, bg;
  uint8_t attrs = 0;
  friend bool operator==(const Pen& a, const Pen& b) {
    return std::memcmp(&a, &b, sizeof(Pen)) == 0;
  }
};
static_assert(sizeof(Pen) == 9);
static_assert(offsetof(Pen, fg) == 0 && offsetof(Pen, bg) == 4 && offsetof(Pen, attrs) == 8);

// A pen's two colours as one word: their eight bytes as they lie in the pen.
// Hot code reads and writes them so, whole: the processor cannot hand a
// wide read the result of narrower writes still on their way to memory.
inline uint64_t ColorWord(const Pen& p) {
  uint64_t colors;
  std::memcpy(&colors, &p, sizeof(colors));
  return colors;
}
inline void SetColorWord(Pen& p, uint64_t colors) {
  std::memcpy(static_cast<void*>(&p), &colors, sizeof(colors));
}
// The bytes of each colour in the word.
inline constexpr uint64_t kForegroundBytes =
    std::bit_cast<uint64_t>(std::array<uint8_t, 8>{0xFF, 0xFF, 0xFF, 0xFF});
inline constexpr uint64_t kBackgroundBytes = ~kForegroundBytes;

// Attributes that show on a blank cell.
inline constexpr uint8_t kBlankAttrs = kUnderline | kReverse | kStrike;

// What a blank shows of a pen: the background, and the foreground only where
// underline, reverse video or strike-through draw with it. Blank cells carry
// this pen, so a blank drawn with pen p looks like one carrying BlankPen(p).
inline Pen BlankPen(const Pen& p) {
  Pen b;
  b.attrs = p.attrs & kBlankAttrs;
  SetColorWord(b, ColorWord(p) & (b.attrs != 0 ? ~uint64_t{0} : kBackgroundBytes));
  return b;
}

// What one SGR sequence does to any pen: attributes switched off and on (a
// reset switches all off), colours kept or set (as a colour word).
// Independent of the pen it meets, so it can be worked out once per distinct
// sequence.
struct SgrEffect {
  uint8_t off = 0;
  uint8_t on = 0;
  uint64_t keep = ~uint64_t{0};  // the colour bytes left as they are
  uint64_t set = 0;              // the colour bytes set (none of those kept)

  void Apply(Pen& pen) const {
    SetColorWord(pen, (ColorWord(pen) & keep) | set);
    pen.attrs = static_cast<uint8_t>((pen.attrs & ~off) | on);
  }
};

// The effect of the parameters of one SGR sequence ("ESC [ params m"):
// attributes 1–9 and their resets 21–29, colours 30–37/90–97, 40–47/100–107,
// 38/48 with ";5;n" or ";2;r;g;b" (also with colons), 39, 49, and 0 or an
// empty text for a reset. Colours are brought down to what profile shows.
// Parameters that mean nothing here (58, the underline colour, among them)
// are skipped.
SgrEffect ParseSgr(std::string_view params, ColorProfile profile);

inline void ApplySgr(std::string_view params, ColorProfile profile, Pen& pen) {
  ParseSgr(params, profile).Apply(pen);
}

// The SGR parameters of a colour: "31", "97", "38;5;196", "48;2;1;2;3", and
// "39" or "49" for the default.
void AppendColorParams(ShortText& out, const CellColor& c, bool background);

// The SGR parameters that set a pen after a reset, attributes first:
// "1;38;5;196". Nothing for the default pen.
void AppendPenParams(ShortText& out, const Pen& pen);

}  // namespace term
