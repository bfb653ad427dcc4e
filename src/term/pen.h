// The graphic state of a cell (colours and attributes) and what SGR
// sequences do to it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "term/color_profile.h"

namespace term {

struct CellColor {
  enum Kind : uint8_t { kDefault, kPalette, kRgb };
  Kind kind = kDefault;
  uint8_t v0 = 0, v1 = 0, v2 = 0;  // kPalette: v0 is the index; kRgb: red, green, blue

  static CellColor Palette(uint8_t index) { return {kPalette, index, 0, 0}; }
  static CellColor Rgb(uint8_t r, uint8_t g, uint8_t b) { return {kRgb, r, g, b}; }
  // Compared as bytes: one load and compare instead of four.
  friend bool operator==(const CellColor& a, const CellColor& b) { return std::memcmp(&a, &b, sizeof(CellColor)) == 0; }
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

// The graphic state a cell is drawn with.
struct Pen {
  CellColor fg, bg;
  uint8_t attrs = 0;
  friend bool operator==(const Pen& a, const Pen& b) { return std::memcmp(&a, &b, sizeof(Pen)) == 0; }
};
static_assert(sizeof(Pen) == 9);

// What one SGR sequence does to any pen: a reset first, then attributes
// switched off and on, then colours set. Independent of the pen it meets, so
// it can be worked out once per distinct sequence.
struct SgrEffect {
  bool reset = false;
  uint8_t off = 0;
  uint8_t on = 0;
  bool setFg = false;
  bool setBg = false;
  CellColor fg, bg;

  void Apply(Pen& pen) const {
    if (reset) pen = Pen{};
    pen.attrs = static_cast<uint8_t>((pen.attrs & ~off) | on);
    if (setFg) pen.fg = fg;
    if (setBg) pen.bg = bg;
  }
};

// The effect of the parameters of one SGR sequence ("ESC [ params m"):
// attributes 1–9 and their resets 21–29, colours 30–37/90–97, 40–47/100–107,
// 38/48 with ";5;n" or ";2;r;g;b" (also with colons), 39, 49, and 0 or an
// empty text for a reset. Colours are brought down to what profile shows.
// Parameters that mean nothing here (58, the underline colour, among them)
// are skipped.
SgrEffect ParseSgr(std::string_view params, ColorProfile profile);

inline void ApplySgr(std::string_view params, ColorProfile profile, Pen& pen) { ParseSgr(params, profile).Apply(pen); }

// The effects of recently seen SGR sequences: a view uses a handful of
// styles over and over.
class SgrCache {
 public:
  const SgrEffect& Lookup(std::string_view params, ColorProfile profile);

 private:
  static constexpr size_t kSlots = 128;
  static constexpr size_t kKeyWords = 3;
  // SGR parameter bytes are never zero, so zero padding keeps keys apart.
  static constexpr size_t kMaxKey = 8 * kKeyWords;
  struct Slot {
    uint64_t key[kKeyWords] = {};
    bool used = false;
    ColorProfile profile = ColorProfile::kTrueColor;
    SgrEffect effect;
  };
  Slot slots_[kSlots];
  SgrEffect uncached_;
};

}  // namespace term
