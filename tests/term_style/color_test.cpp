// Colour texts of styles, as the SGR parameters the styled text gets.
#include <gtest/gtest.h>

#include <string>

#include "term/style.h"

namespace term {
namespace {

// Checks which colour texts a Style accepts and which SGR parameters they become, by rendering a
// single "x" and comparing the whole output. Accepted texts are tried as foreground and as
// background, with the expected string built here from the parameters; rejected ones must leave
// the "x" bare.
std::string InSgr(const char* params) { return std::string("\x1b[") + params + "mx\x1b[0m"; }

TEST(StyleColor, TextsThatAreColours) {
  struct Case {
    const char* color;
    const char* fg;
    const char* bg;
  };
  // Numbers above 255 are read as a 24-bit value: 256 is 0x000100, hence 0;1;0. Three hex digits
  // are each doubled: #1a2 becomes 11 aa 22, hence 17;170;34.
  const Case kCases[] = {
      {"0", "30", "40"},
      {"7", "37", "47"},
      {"8", "90", "100"},
      {"15", "97", "107"},
      {"16", "38;5;16", "48;5;16"},
      {"196", "38;5;196", "48;5;196"},
      {"255", "38;5;255", "48;5;255"},
      {"007", "37", "47"},
      {"256", "38;2;0;1;0", "48;2;0;1;0"},
      {"16777215", "38;2;255;255;255", "48;2;255;255;255"},
      {"16777216", "38;2;0;0;0", "48;2;0;0;0"},  // only the low three bytes
      {"99999999999999999999999", "38;2;127;255;255", "48;2;127;255;255"},  // no overflow
      {"#fff", "38;2;255;255;255", "48;2;255;255;255"},
      {"#0a0B0c", "38;2;10;11;12", "48;2;10;11;12"},
      {"#1a2", "38;2;17;170;34", "48;2;17;170;34"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.color);
    EXPECT_EQ(Style{}.Foreground(c.color).Render("x"), InSgr(c.fg));
    EXPECT_EQ(Style{}.Background(c.color).Render("x"), InSgr(c.bg));
  }
}

TEST(StyleColor, EverythingElseIsNoColour) {
  for (const char* text : {"", "red", "-1", "+5", " 5", "5 ", "#", "#ff", "#abcd", "#fffffff",
                           "#ggg", "1e3", "0x10"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Style{}.Foreground(text).Background(text).Render("x"), "x");
  }
}

}  // namespace
}  // namespace term
