/*
 * Covers starting the program again in a new window through a launcher named "wt", from the helper
 * functions up to a real child process. LaunchFullscreenOn finds the launcher on the search path,
 * builds its arguments and passes on an environment with a marker, which keeps the child from
 * relaunching in turn. It reaches the system through a Platform of replaceable functions and
 * conventions, so the tests can record starts or imitate Windows. The last fixture uses the host's
 * own process functions, with a script in the launcher's place.
 */
#include "app/relaunch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/support.h"
#include "support/temp_dir.h"

namespace app {
namespace {

using Env = std::vector<std::string>;

// The whole name up to "=" has to match, so neither the longer POKER_FULLSCREENX nor the shorter
// POKER hits. The first match wins even when it is empty: the result is "" and not "1". An empty
// value and a missing one are different answers.
TEST(LookupEnvTest, ReadsTheFirstEntryOfThatName) {
  const Env env = {"POKER_FULLSCREENX=2", "A", "POKER_FULLSCREEN=", "POKER_FULLSCREEN=1"};
  EXPECT_EQ(std::optional<std::string_view>(""), LookupEnv(env, "POKER_FULLSCREEN"));
  EXPECT_EQ(std::nullopt, LookupEnv(env, "POKER"));
  EXPECT_EQ(std::nullopt, LookupEnv(env, "A"));  // an entry without "=" has no value
}

// Inherited markers are removed rather than left in front of the new one, because LookupEnv reads
// the first entry: a leftover "POKER_FULLSCREEN=" would hide the "1" at the end. An entry of that
// name without "=" has no value and stays.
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

// Each argument remains an element of its own, so spaces and the empty string survive without
// quoting, and "--" or "-bogus" are passed on without being looked at.
TEST(ChildArgumentsTest, LauncherOptionsOwnPathThenTheArgumentsUnchanged) {
  EXPECT_EQ((std::vector<std::string>{"-w", "new", "-F", "/opt/p o/poker"}),
            ChildArguments("/opt/p o/poker", {}));
  const std::vector<std::string> args = {"-addr", "h:1", "rest", "--", "-bogus", "", "ä b"};
  std::vector<std::string> want = {"-w", "new", "-F", "/x/poker"};
  want.insert(want.end(), args.begin(), args.end());
  EXPECT_EQ(want, ChildArguments("/x/poker", args));
}

// Each semicolon gets one backslash and existing backslashes are not doubled, so x\;y becomes
// x\\;y. The program's own path is treated the same way.
TEST(ChildArgumentsTest, SemicolonsAreEscapedForTheLauncher) {
  // The launcher would start a second command after each bare ";".
  const std::vector<std::string> args = {"-name", "a;b", "x\\;y", ";"};
  EXPECT_EQ((std::vector<std::string>{"-w", "new", "-F", "C:\\p\\;q\\poker.exe", "-name", "a\\;b",
                                      "x\\\\;y", "\\;"}),
            ChildArguments("C:\\p;q\\poker.exe", args));
}

// Directories with and without an executable "wt", and the working directory.
class FindInPathTest : public testing::Test {
 protected:
  // The directories differ in one respect each, so a refusal has one cause. "cwd" holds a wt as
  // good as the one in "good"; when it is passed over, the place is the reason.
  void SetUp() override {
    for (const char* d : {"empty", "plain", "notexec", "isdir", "good", "other", "cwd"}) {
      std::filesystem::create_directory(tmp_ / d);
    }
    test_support::WriteFile(tmp_ / "plain/README", "x");
    test_support::WriteFile(tmp_ / "notexec/wt", "#!/bin/sh\n");
    // A directory's search permission is the same mode bit as a file's execute permission, so a
    // look at the bit alone would take this directory for a program.
    std::filesystem::create_directory(tmp_ / "isdir/wt");
    ::chmod((tmp_ / "isdir/wt").c_str(), 0755);
    test_support::WriteFile(tmp_ / "good/wt", "#!/bin/sh\n", true);
    test_support::WriteFile(tmp_ / "other/wt", "#!/bin/sh\n", true);
    test_support::WriteFile(tmp_ / "cwd/wt", "#!/bin/sh\n", true);
    // A second name for the same directory, which a comparison of path strings would miss.
    std::filesystem::create_directory_symlink(tmp_ / "cwd", tmp_ / "link-to-cwd");
  }

  std::string Dir(const char* name) const { return tmp_ / name; }

  test_support::TempDir tmp_;
};

// Entries are tried from left to right, and unusable ones do not end the search:
// "notexec:good:other" gives good/wt. A closing slash is not doubled in the result.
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
    EXPECT_EQ(c.found, FindInPath(HostPlatform(), "wt", c.path, cwd));
  }
}

TEST_F(FindInPathTest, EmptyEntriesAndDotMeanTheProcessWorkingDirectory) {
  // Run from inside "cwd": "", "." and relative spellings of it must not count.
  const std::string old = std::filesystem::current_path().string();
  // The working directory belongs to the whole process, so it is put back at the end for the tests
  // that follow. The checks in between use EXPECT, which carries on after a failure and so still
  // reaches that line.
  ASSERT_EQ(0, ::chdir(Dir("cwd").c_str()));
  for (const char* path : {"", ":", ".", "./", "..//cwd", "::.:"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(std::nullopt, FindInPath(HostPlatform(), "wt", path, "."));
  }
  // Relative entries are not refused as such: one that leads to another directory counts, and the
  // result stays relative.
  EXPECT_EQ(std::optional<std::string>("../good/wt"),
            FindInPath(HostPlatform(), "wt", ".:../good", "."));
  ASSERT_EQ(0, ::chdir(old.c_str()));
}

// A platform with a launcher at /bin/wt whose starts are recorded.
class InjectedPlatformTest : public testing::Test {
 protected:
  // The functions read self and startAnswer through this when they are called, so a test can
  // change both after construction. Arguments and environment are copied because the spans only
  // view the caller's data.
  InjectedPlatformTest() {
    platform.hasLauncher = true;
    platform.ownExecutable = [this] { return self; };
    platform.isExecutableFile = [](const std::string& path) { return path == "/bin/wt"; };
    platform.sameDirectory = [](const std::string& a, const std::string& b) { return a == b; };
    platform.startDetached = [this](const std::string& program, std::span<const std::string> argv,
                                    std::span<const std::string> env) {
      started.push_back({program, Env(argv.begin(), argv.end()), Env(env.begin(), env.end())});
      return startAnswer;
    };
  }

  struct Start {
    std::string program;
    Env argv;
    Env env;
  };

  Platform platform;
  std::optional<std::string> self = "/opt/poker/poker";
  bool startAnswer = true;
  std::vector<Start> started;
};

// The launcher is found in the second entry of the search path. The program is the full path
// found, while the first argument is the bare name "wt". An empty inherited marker does not
// prevent the start; it is replaced by the one at the end.
TEST_F(InjectedPlatformTest, StartsTheLauncherWithTheOwnPathAndTheArguments) {
  const Env args = {"-addr", "kaputt", "rest"};
  const Env env = {"POKER_FULLSCREEN=", "PATH=/usr/bin:/bin", "HOME=/h"};
  EXPECT_TRUE(LaunchFullscreenOn(platform, args, env));
  ASSERT_EQ(1u, started.size());
  EXPECT_EQ("/bin/wt", started[0].program);
  EXPECT_EQ((Env{"wt", "-w", "new", "-F", "/opt/poker/poker", "-addr", "kaputt", "rest"}),
            started[0].argv);
  EXPECT_EQ((Env{"PATH=/usr/bin:/bin", "HOME=/h", "POKER_FULLSCREEN=1"}), started[0].env);
}

// Each row breaks one condition and meets the others. The count of starts separates a refusal
// beforehand (0) from a start that was tried and failed (1). The marker's value is not read as a
// truth value: "nein" stops the relaunch too.
TEST_F(InjectedPlatformTest, EveryReasonNotToRelaunch) {
  const struct {
    const char* name;
    bool hasLauncher;
    Env env;
    std::optional<std::string> self;
    bool startAnswer;
    size_t starts;
  } kCases[] = {
      {"no launcher on this platform", false, {"PATH=/bin"}, "/p", true, 0},
      {"marked", true, {"PATH=/bin", "POKER_FULLSCREEN=nein"}, "/p", true, 0},
      {"no search path", true, {}, "/p", true, 0},
      {"no launcher on the search path", true, {"PATH=/usr/bin"}, "/p", true, 0},
      {"own path unknown", true, {"PATH=/bin"}, std::nullopt, true, 0},
      {"the start fails", true, {"PATH=/bin"}, "/p", false, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    started.clear();
    platform.hasLauncher = c.hasLauncher;
    self = c.self;
    startAnswer = c.startAnswer;
    EXPECT_FALSE(LaunchFullscreenOn(platform, {}, c.env));
    EXPECT_EQ(c.starts, started.size());
  }
}

// Windows' conventions: "Path" is the search path, environment names match in
// any letter case, the launcher is found as "wt.exe".
TEST_F(InjectedPlatformTest, WindowsSpellings) {
  // Only the conventions are swapped, so the Windows rules can be tested on another system. The
  // suffixes complete the bare name: wt.com does not exist here, wt.exe does.
  platform.pathListSeparator = ';';
  platform.envNamesIgnoreCase = true;
  platform.executableSuffixes = {".com", ".exe"};
  platform.isExecutableFile = [](const std::string& path) { return path == "C:\\tools\\wt.exe"; };
  const struct {
    const char* name;
    Env env;
    std::optional<Env> childEnv;  // none: no start
  } kCases[] = {
      {"Path",
       {"Path=C:\\x;C:\\tools", "A=1"},
       Env{"Path=C:\\x;C:\\tools", "A=1", "POKER_FULLSCREEN=1"}},
      {"path, with a closing backslash",
       {"path=C:\\tools\\"},
       Env{"path=C:\\tools\\", "POKER_FULLSCREEN=1"}},
      {"marker in small letters", {"Path=C:\\tools", "poker_fullscreen=1"}, std::nullopt},
      {"empty marker in other letters goes",
       {"Poker_FullScreen=", "PATH=C:\\tools"},
       Env{"PATH=C:\\tools", "POKER_FULLSCREEN=1"}},
      {"no wt.exe there", {"Path=C:\\x"}, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    started.clear();
    // The expected environment doubles as the expected answer: a row without one must return false
    // and start nothing.
    EXPECT_EQ(c.childEnv.has_value(), LaunchFullscreenOn(platform, Env{"-addr", "h:1"}, c.env));
    if (!c.childEnv) {
      EXPECT_TRUE(started.empty());
      continue;
    }
    ASSERT_EQ(1u, started.size());
    EXPECT_EQ("C:\\tools\\wt.exe", started[0].program);
    EXPECT_EQ((Env{"wt", "-w", "new", "-F", "/opt/poker/poker", "-addr", "h:1"}), started[0].argv);
    EXPECT_EQ(*c.childEnv, started[0].env);
  }
}

// A fake "wt" in bin/ that would write its arguments, environment, standard
// streams and session to record.*, renaming each file into place once complete.
class HostRelaunchTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(tmp_ / "bin");
    test_support::WriteFile(tmp_ / "bin/wt", apptest::RecordingWtScript(tmp_.path()), true);
  }

  // The first hit on the search path wins, so the fake's directory stands before the system's,
  // where another wt may be installed.
  std::string PathWithWt() const { return "PATH=" + (tmp_ / "bin") + ":/usr/bin:/bin"; }
  std::string Record(const char* kind) const { return tmp_ / (std::string("record.") + kind); }

  test_support::TempDir tmp_;
};

// Any "wt" here is an unrelated program: it must never be started.
TEST_F(HostRelaunchTest, NeverOnThisSystem) {
  // An executable wt is on the path and no marker is set, so the platform's flag is what decides
  // here.
  EXPECT_FALSE(HostPlatform().hasLauncher);
  EXPECT_FALSE(LaunchFullscreen(Env{"-addr", "h:1"}, Env{PathWithWt()}));
  EXPECT_FALSE(std::filesystem::exists(Record("args")));
}

// The relaunch over this system's process functions, as a system with the
// launcher would run it: the child's arguments and environment, its standard
// streams on the null device and a session of its own.
TEST_F(HostRelaunchTest, ChildOfTheProcessFunctions) {
  // Only the flag changes, and only in this local copy; lookup and start remain the system's own.
  Platform platform = HostPlatform();
  platform.hasLauncher = true;
  // On Linux this link names the running binary, here the test program, whose path the launcher
  // should be given.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const Env args = {"-addr", "kaputt", "rest", "-bogus", "--", "ä b", ""};
  // The marker stands before and after the other entries; both copies have to go, and the rest
  // keeps its order.
  const Env env = {"POKER_FULLSCREEN=", PathWithWt(), "KEEP=a b", "POKER_FULLSCREEN="};
  ASSERT_TRUE(LaunchFullscreenOn(platform, args, env));

  // The child runs detached, so its record may appear after the call has returned and has to be
  // waited for.
  const std::optional<std::string> recordedArgs = apptest::AwaitFile(Record("args"));
  ASSERT_TRUE(recordedArgs.has_value()) << "the fake wt did not run";
  Env want = {"-w", "new", "-F", self};
  want.insert(want.end(), args.begin(), args.end());
  // The record is split at NUL bytes, which no argument can contain, so "ä b" and the empty last
  // argument come back intact. It begins at "-w", without the launcher's own name.
  EXPECT_EQ(want, apptest::SplitNul(*recordedArgs));

  const std::optional<std::string> recordedEnv = apptest::AwaitFile(Record("env"));
  ASSERT_TRUE(recordedEnv.has_value());
  EXPECT_EQ((Env{PathWithWt(), "KEEP=a b", "POKER_FULLSCREEN=1"}), apptest::SplitNul(*recordedEnv));

  const std::optional<std::string> proc = apptest::AwaitFile(Record("proc"));
  ASSERT_TRUE(proc.has_value());
  std::istringstream lines(*proc);
  std::string in, out, err, pid, stat;
  std::getline(lines, in);
  std::getline(lines, out);
  std::getline(lines, err);
  std::getline(lines, pid);
  std::getline(lines, stat);
  EXPECT_EQ("/dev/null", in);
  EXPECT_EQ("/dev/null", out);
  EXPECT_EQ("/dev/null", err);
  // The command name stands in parentheses and may itself contain spaces or ")", so splitting
  // starts after the last ")". The 2 skips that character and the space: "42 (wt) S 1 42 42"
  // leaves "S 1 42 42".
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));  // state ppid pgrp session ...
  std::string state, ppid, pgrp, session;
  fields >> state >> ppid >> pgrp >> session;
  // A session carries the process id of the process that created it, so equal numbers mean the
  // child leads its own session, apart from the parent's terminal.
  EXPECT_EQ(pid, session);
}

}  // namespace
}  // namespace app
