// The colour profile from the environment, and the nearest-colour searches.
#include "term/color_profile.h"

#include <gtest/gtest.h>

namespace term {
namespace {

TEST(DetectColorProfile, Table) {
  struct Case {
    ColorEnv env;
    ColorProfile want;
  };
  const Case cases[] = {
      {{"", "", "xterm"}, ColorProfile::kAnsi16},
      {{"", "", "xterm-256color"}, ColorProfile::kAnsi256},
      {{"", "", "tmux-256color"}, ColorProfile::kAnsi256},
      {{"", "truecolor", "xterm-256color"}, ColorProfile::kTrueColor},
      {{"", "24bit", "screen"}, ColorProfile::kTrueColor},
      {{"", "", "xterm-direct"}, ColorProfile::kTrueColor},
      {{"", "", ""}, ColorProfile::kAnsi16},
      {{"", "truecolor", "dumb"}, ColorProfile::kNone},
      {{"1", "truecolor", "xterm-256color"}, ColorProfile::kNone},
      {{"0", "", "xterm"}, ColorProfile::kNone},  // any non-empty value counts
      {{"", "yes", "xterm"}, ColorProfile::kAnsi16},
      // a console names no TERM: its own colours count, but the variables still win
      {{"", "", "", ColorProfile::kAnsi256}, ColorProfile::kAnsi256},
      {{"", "truecolor", "", ColorProfile::kAnsi256}, ColorProfile::kTrueColor},
      {{"1", "", "", ColorProfile::kAnsi256}, ColorProfile::kNone},
      {{"", "", "xterm", ColorProfile::kAnsi256}, ColorProfile::kAnsi16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.env.noColor) + "|" + std::string(c.env.colorTerm) + "|" +
                 std::string(c.env.term));
    EXPECT_EQ(DetectColorProfile(c.env), c.want);
  }
}

TEST(NearestColour, PaletteAndBasicColours) {
  EXPECT_EQ(NearestPalette({255, 0, 0}), 196);
  EXPECT_EQ(NearestPalette({0, 0, 0}), 16);
  EXPECT_EQ(NearestPalette({128, 128, 128}), 244);  // the grey ramp beats the cube
  EXPECT_EQ(NearestPalette({95, 135, 175}), 67);    // exactly a cube colour
  EXPECT_EQ(BasicOfPalette(196), 9);
  EXPECT_EQ(BasicOfPalette(7), 7);  // the basic colours stay
  EXPECT_EQ(BasicOfPalette(231), 15);
  EXPECT_EQ(BasicOfPalette(236), 0);  // a dark grey is black
  EXPECT_EQ(NearestBasic({0xcd, 0x10, 0x10}), 1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(NearestBasic(PaletteRgb(static_cast<uint8_t>(i))), i);
}

}  // namespace
}  // namespace term
