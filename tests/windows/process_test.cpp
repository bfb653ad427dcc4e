// The process facilities on Windows: what the system itself makes of the
// command line and the environment this program hands over.
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/process.h"
#include "app/relaunch.h"
#include "app/windows_command_line.h"

namespace app {
namespace {

// Converts in two passes, the first with no buffer just to get the length. Passing the size
// explicitly leaves the terminator out of n; for an empty string the call returns 0, so the result
// is empty too.
std::wstring Wide(const std::string& s) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

TEST(WindowsCommandLineTest, TheSystemsSplitGivesBackTheArguments) {
  const std::vector<std::string> args = {
      "wt",        "-w",         "new",          "C:\\Program Files\\poker\\poker.exe",
      "",          "say \"hi\"", "C:\\my dir\\", "a\\\\\"b",
      "tab\there", "ä;ö",        "a\\;b",        "\\\\server\\share\\"};
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(Wide(JoinCommandLine(args)).c_str(), &count);
  ASSERT_NE(nullptr, split);
  // Must stop the test on a mismatch, since the loop indexes args by count.
  ASSERT_EQ(static_cast<int>(args.size()), count);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(args[static_cast<size_t>(i)]);
    EXPECT_EQ(Wide(args[static_cast<size_t>(i)]), std::wstring(split[i]));
  }
  // The pointers and their strings share one block, so one call frees both.
  LocalFree(static_cast<HLOCAL>(split));
}

TEST(WindowsProcessTest, EnvironmentIsUtf8AndPathIsFoundInAnySpelling) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"POKER_TEST_TEXT", L"Grün ♠"));
  const std::vector<std::string> env = process::Environment();
  EXPECT_EQ(std::optional<std::string_view>("Grün ♠"), LookupEnv(env, "POKER_TEST_TEXT"));
  const process::Conventions system = process::SystemConventions();
  EXPECT_TRUE(system.hasFullscreenLauncher);
  // Windows usually spells it Path, so this needs the case-blind lookup.
  EXPECT_TRUE(LookupEnv(env, "PATH", system.envNamesIgnoreCase).has_value());
}

TEST(WindowsProcessTest, OwnExecutableIsThisProgram) {
  const std::optional<std::string> self = process::OwnExecutable();
  ASSERT_TRUE(self.has_value());
  EXPECT_NE(std::string::npos, self->find("windows_app_test.exe")) << *self;
  EXPECT_TRUE(process::IsExecutableFile(*self));
  // C:\a\x.exe is cut to C:\a, which exists but must still be refused.
  EXPECT_FALSE(process::IsExecutableFile(self->substr(0, self->rfind('\\'))));  // a folder
}

}  // namespace
}  // namespace app
