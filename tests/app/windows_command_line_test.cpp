// The command line a Windows program is started with: its split must give
// back exactly the arguments (the split itself is tested under Windows, in
// tests/windows).
#include "app/windows_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

TEST(JoinCommandLineTest, QuotesOnlyWhereTheSplitNeedsIt) {
  const struct {
    std::vector<std::string> args;
    std::string line;
  } kCases[] = {
      {{"wt", "-w", "new"}, "wt -w new"},
      {{"C:\\Program Files\\p.exe", "x"}, "\"C:\\Program Files\\p.exe\" x"},
      {{"a", ""}, "a \"\""},
      {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
      {{"C:\\dir\\"}, "C:\\dir\\"},              // no quotes: backslashes stay as they are
      {{"C:\\my dir\\"}, "\"C:\\my dir\\\\\""},  // before the closing quote they double
      {{"a\\\"b"}, "\"a\\\\\\\"b\""},            // a backslash before a quote doubles, plus one
      {{"tab\there"}, "\"tab\there\""},
      {{"ä;ö", "a\\;b"}, "ä;ö a\\;b"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.line, JoinCommandLine(c.args));
  }
}

}  // namespace
}  // namespace app
