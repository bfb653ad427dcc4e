// How many colours the terminal shows, and how colours are brought down to
// what it shows.
#pragma once

#include <cstdint>
#include <string_view>

namespace term {

enum class ColorProfile : uint8_t {
  kNone,       // no colour at all (bold, faint and the other attributes stay)
  kAnsi16,     // the 16 basic colours
  kAnsi256,    // the 256-colour palette
  kTrueColor,  // 24-bit colour
};

// The environment variables the profile is read from.
struct ColorEnv {
  std::string_view noColor;    // NO_COLOR
  std::string_view colorTerm;  // COLORTERM
  std::string_view term;       // TERM
  // What the terminal offers when TERM is not set (a console sets none).
  ColorProfile withoutTerm = ColorProfile::kAnsi16;
};

// NO_COLOR with any non-empty value (no-color.org) or TERM=dumb: none;
// COLORTERM "truecolor" or "24bit" (or a TERM ending in "-direct"): 24-bit;
// a TERM containing "256color": 256; no TERM: withoutTerm; anything else: 16.
ColorProfile DetectColorProfile(const ColorEnv& env);

// The same, from this process's environment.
ColorProfile DetectColorProfile(ColorProfile withoutTerm = ColorProfile::kAnsi16);

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colour of a palette entry as xterm shows it by default.
Rgb PaletteRgb(uint8_t index);

// The nearest of the 16 basic colours to a palette entry (0–15 stay as they are).
uint8_t BasicOfPalette(uint8_t index);

// The nearest of the 16 basic colours to a 24-bit colour.
uint8_t NearestBasic(Rgb c);

// The nearest entry of the 6×6×6 cube or the grey ramp (16–255) to a 24-bit colour.
uint8_t NearestPalette(Rgb c);

}  // namespace term
