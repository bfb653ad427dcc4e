/*
 * Checks that ChipsText puts dots between groups of three digits and the minus in front. The
 * smallest int64_t is included because its negation does not fit the type.
 */
#include "server/chips_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(ChipsText, GroupsOfThreeAndTheSign) {
  struct Case {
    int64_t n;
    const char* want;
  };
  const Case kCases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1.000"},
      {-1500, "-1.500"},
      {1234567, "1.234.567"},
      {std::numeric_limits<int64_t>::max(), "9.223.372.036.854.775.807"},
      {std::numeric_limits<int64_t>::min(), "-9.223.372.036.854.775.808"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(server::ChipsText(c.n), c.want);
  }
}

}  // namespace
