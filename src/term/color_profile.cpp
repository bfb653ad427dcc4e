// Colour profiles and the nearest-colour searches behind colour degradation.
#include "term/color_profile.h"

#include <array>
#include <cstdlib>

namespace term {
namespace {

// Indexed by palette number, the eight normal colours first and their bright forms from 8 on.
// PaletteRgb and NearestBasic rely on this order.
constexpr std::array<Rgb, 16> kBasic{{
    {0x00, 0x00, 0x00},
    {0xcd, 0x00, 0x00},
    {0x00, 0xcd, 0x00},
    {0xcd, 0xcd, 0x00},
    {0x00, 0x00, 0xee},
    {0xcd, 0x00, 0xcd},
    {0x00, 0xcd, 0xcd},
    {0xe5, 0xe5, 0xe5},
    {0x7f, 0x7f, 0x7f},
    {0xff, 0x00, 0x00},
    {0x00, 0xff, 0x00},
    {0xff, 0xff, 0x00},
    {0x5c, 0x5c, 0xff},
    {0xff, 0x00, 0xff},
    {0x00, 0xff, 0xff},
    {0xff, 0xff, 0xff},
}};

// The steps are uneven, 95 to the first level and then 40 each, which is why CubeStep treats the
// low values apart.
constexpr std::array<uint8_t, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

// A cheap perceptual distance ("redmean"): red and blue weigh by how red the
// pair is, green counts most.
int Distance(Rgb a, Rgb b) {
  // A squared distance, good only for comparing. From black, full red is 162308 away, full blue
  // 194820 and full green 260100.
  const int rmean = (a.r + b.r) / 2;
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return (((512 + rmean) * dr * dr) >> 8) + 4 * dg * dg + (((767 - rmean) * db * db) >> 8);
}

// Rounds to the nearest cube level by the midpoints 48, 115, 155, 195 and 235: 100 gives step 1
// (95), 130 gives (130 - 35) / 40 = 2 (135).
int CubeStep(int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; }

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

ColorProfile DetectColorProfile(const ColorEnv& env) {
  // The order decides: NO_COLOR beats everything, and COLORTERM "truecolor" beats a TERM of
  // "xterm-256color".
  if (!env.noColor.empty() || env.term == "dumb") return ColorProfile::kNone;
  if (env.colorTerm == "truecolor" || env.colorTerm == "24bit" || EndsWith(env.term, "-direct")) {
    return ColorProfile::kTrueColor;
  }
  if (env.term.find("256color") != std::string_view::npos) return ColorProfile::kAnsi256;
  if (env.term.empty()) return env.withoutTerm;
  return ColorProfile::kAnsi16;
}

ColorProfile DetectColorProfile(ColorProfile withoutTerm) {
  // An unset variable reads as an empty one, as a string_view must not be built from null.
  const auto get = [](const char* name) -> std::string_view {
    const char* v = std::getenv(name);
    return v ? std::string_view(v) : std::string_view();
  };
  return DetectColorProfile(ColorEnv{get("NO_COLOR"), get("COLORTERM"), get("TERM"), withoutTerm});
}

Rgb PaletteRgb(uint8_t index) {
  if (index < 16) return kBasic[index];
  if (index >= 232) {
    // The grey ramp runs from 8 at 232 to 238 at 255.
    const auto v = static_cast<uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  // Undoes 16 + 36r + 6g + b: 208 gives 192, steps 5, 2 and 0, and so the colour 255, 135, 0.
  const int i = index - 16;
  return {kCubeLevels[i / 36], kCubeLevels[(i / 6) % 6], kCubeLevels[i % 6]};
}

uint8_t NearestBasic(Rgb c) {
  uint8_t best = 0;
  int bestDistance = Distance(c, kBasic[0]);
  for (size_t i = 1; i < kBasic.size(); ++i) {
    const int d = Distance(c, kBasic[i]);
    // Strictly less, so on a tie the lower index wins.
    if (d < bestDistance) {
      best = static_cast<uint8_t>(i);
      bestDistance = d;
    }
  }
  return best;
}

uint8_t BasicOfPalette(uint8_t index) {
  // Built once, on the first call, so that later calls are a lookup instead of a search.
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
      t[i] = i < 16 ? static_cast<uint8_t>(i) : NearestBasic(PaletteRgb(static_cast<uint8_t>(i)));
    }
    return t;
  }();
  return table[index];
}

// Needs no search: it compares one candidate from the cube with one from the grey ramp. Entries 0
// to 15 are never returned.
uint8_t NearestPalette(Rgb c) {
  const int qr = CubeStep(c.r), qg = CubeStep(c.g), qb = CubeStep(c.b);
  const Rgb cube{kCubeLevels[qr], kCubeLevels[qg], kCubeLevels[qb]};
  const auto cubeIndex = static_cast<uint8_t>(16 + 36 * qr + 6 * qg + qb);
  if (cube == c) return cubeIndex;
  const int average = (c.r + c.g + c.b) / 3;
  // Rounds to the nearest of the 24 greys and clamps at both ends. For 128, 128, 128 the step is
  // 12, an exact grey, so entry 244 beats the cube's 135.
  const int greyStep = average > 238 ? 23 : average < 3 ? 0 : (average - 3) / 10;
  const auto greyLevel = static_cast<uint8_t>(8 + 10 * greyStep);
  const Rgb grey{greyLevel, greyLevel, greyLevel};
  return Distance(c, grey) < Distance(c, cube) ? static_cast<uint8_t>(232 + greyStep) : cubeIndex;
}

}  // namespace term
