// The form of the embedded logo picture.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "term/text.h"
#include "tui/splash.h"

namespace tui {
namespace {

// Pins the raw picture text row by row, 46 emblem rows, three empty ones and six word-mark rows of
// 97 bytes, then checks that logoParts and halfBlocks turn the same picture into the row counts on
// which the splash layouts are built.
TEST(LogoResource, HasTheFormTheSplashRelies) {
  const std::string_view text = logoResource();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(text.substr(text.size() - 2), "\n\n");
  for (char c : text) {
    ASSERT_TRUE(c == '\n' || kDensityRamp.find(c) != std::string_view::npos) << static_cast<int>(c);
  }
  std::vector<std::string_view> lines = term::SplitLines(text.substr(0, text.size() - 1));
  // Fatal, because lines[49] is read after the loop.
  ASSERT_EQ(lines.size(), 55u);
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const std::string_view l = lines[i];
    EXPECT_FALSE(!l.empty() && l.back() == ' ') << "trailing blank";
    if (i < 46) {
      EXPECT_GE(l.size(), 48u);
      EXPECT_LE(l.size(), 82u);
      EXPECT_GE(l.find_first_not_of(' '), 15u);
      EXPECT_FALSE(l.starts_with(kWordMarkMarker));
    } else if (i < 49) {
      EXPECT_EQ(l, "");
    } else {
      EXPECT_EQ(l.size(), 97u);
    }
  }
  EXPECT_TRUE(lines[49].starts_with(kWordMarkMarker));
  // Together with the prefix check above, this fixes the marker at exactly eight bytes.
  EXPECT_EQ(lines[49].substr(0, 8), kWordMarkMarker);

  const LogoParts parts = logoParts();
  EXPECT_EQ(parts.emblem.size(), 46u);
  EXPECT_EQ(parts.wordMark.size(), 6u);
  EXPECT_EQ(halfBlocks(parts.emblem).size(), 23u);
  EXPECT_EQ(halfBlocks(parts.wordMark).size(), 3u);
}

}  // namespace
}  // namespace tui
