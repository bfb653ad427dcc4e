#include "app/relaunch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace app {
namespace {

using Env = std::vector<std::string>;

TEST(LookupEnvTest, ReadsTheFirstEntryOfThatName) {
  const Env env = {"POKER_FULLSCREENX=2", "A", "POKER_FULLSCREEN=", "POKER_FULLSCREEN=1"};
  EXPECT_EQ(std::optional<std::string_view>(""), LookupEnv(env, "POKER_FULLSCREEN"));
  EXPECT_EQ(std::nullopt, LookupEnv(env, "POKER"));
  EXPECT_EQ(std::nullopt, LookupEnv(env, "A"));  // an entry without "=" has no value
}

TEST(ChildEnvironmentTest, KeepsTheOrderAndSetsTheMarkerLastAndOnce) {
  const struct {
    const char* name;
    Env parent;
    Env child;
  } kCases[] = {
      {"empty", {}, {"POKER_FULLSCREEN=1"}},
      {"plain",
       {"PATH=/bin", "HOME=/h", "B=x=y"},
       {"PATH=/bin", "HOME=/h", "B=x=y", "POKER_FULLSCREEN=1"}},
      {"inherited empty marker",
       {"POKER_FULLSCREEN=", "PATH=/bin", "POKER_FULLSCREEN=0"},
       {"PATH=/bin", "POKER_FULLSCREEN=1"}},
      {"look-alike names stay",
       {"POKER_FULLSCREEN_X=1", "XPOKER_FULLSCREEN=1", "POKER_FULLSCREEN"},
       {"POKER_FULLSCREEN_X=1", "XPOKER_FULLSCREEN=1", "POKER_FULLSCREEN", "POKER_FULLSCREEN=1"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const Env child = ChildEnvironment(c.parent);
    EXPECT_EQ(c.child, child);
    EXPECT_EQ(std::optional<std::string_view>("1"), LookupEnv(child, kFullscreenVar));
  }
}

TEST(ChildArgumentsTest, LauncherOptionsOwnPathThenTheArgumentsUnchanged) {
  EXPECT_EQ((std::vector<std::string>{"-w", "new", "-F", "/opt/p o/poker"}),
            ChildArguments("/opt/p o/poker", {}));
  const std::vector<std::string> args = {"-addr", "h:1", "rest", "--", "-bogus", "", "ä b"};
  std::vector<std::string> want = {"-w", "new", "-F", "/x/poker"};
  want.insert(want.end(), args.begin(), args.end());
  EXPECT_EQ(want, ChildArguments("/x/poker", args));
}

// Directories with and without an executable "wt", and the working directory.
class FindInPathTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"empty", "plain", "notexec", "isdir", "good", "other", "cwd"}) {
      std::filesystem::create_directory(tmp_ / d);
    }
    test_support::WriteFile(tmp_ / "plain/README", "x");
    test_support::WriteFile(tmp_ / "notexec/wt", "#!/bin/sh\n");
    std::filesystem::create_directory(tmp_ / "isdir/wt");
    ::chmod((tmp_ / "isdir/wt").c_str(), 0755);
    test_support::WriteFile(tmp_ / "good/wt", "#!/bin/sh\n", true);
    test_support::WriteFile(tmp_ / "other/wt", "#!/bin/sh\n", true);
    test_support::WriteFile(tmp_ / "cwd/wt", "#!/bin/sh\n", true);
    std::filesystem::create_directory_symlink(tmp_ / "cwd", tmp_ / "link-to-cwd");
  }

  std::string Dir(const char* name) const { return tmp_ / name; }

  test_support::TempDir tmp_;
};

TEST_F(FindInPathTest, FirstExecutableRegularFileOutsideTheWorkingDirectory) {
  const std::string cwd = Dir("cwd");
  const struct {
    std::string path;
    std::optional<std::string> found;
  } kCases[] = {
      {"", std::nullopt},
      {Dir("empty") + ":" + Dir("plain"), std::nullopt},
      {Dir("notexec") + ":" + Dir("isdir"), std::nullopt},  // not executable, not a file
      {Dir("notexec") + ":" + Dir("good") + ":" + Dir("other"), Dir("good") + "/wt"},
      {Dir("good") + "/", Dir("good") + "/wt"},
      {Dir("empty") + "::" + Dir("other") + ":", Dir("other") + "/wt"},
      // the working directory never counts, however it is written
      {cwd, std::nullopt},
      {cwd + "/", std::nullopt},
      {Dir("link-to-cwd"), std::nullopt},
      {Dir("good") + "/../cwd", std::nullopt},
      {cwd + ":" + Dir("other"), Dir("other") + "/wt"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.found, FindInPath("wt", c.path, cwd));
  }
}

TEST_F(FindInPathTest, EmptyEntriesAndDotMeanTheProcessWorkingDirectory) {
  // Run from inside "cwd": "", "." and relative spellings of it must not count.
  const std::string old = std::filesystem::current_path().string();
  ASSERT_EQ(0, ::chdir(Dir("cwd").c_str()));
  for (const char* path : {"", ":", ".", "./", "..//cwd", "::.:"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(std::nullopt, FindInPath("wt", path, "."));
  }
  EXPECT_EQ(std::optional<std::string>("../good/wt"), FindInPath("wt", ".:../good", "."));
  ASSERT_EQ(0, ::chdir(old.c_str()));
}

}  // namespace
}  // namespace app
