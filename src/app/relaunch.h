// Continuing in a full-screen window of its own: on Windows, when the Windows
// Terminal launcher "wt" is on the search path, the program starts itself
// again through it ("-w new -F <own path> <arguments>") with
// POKER_FULLSCREEN=1, and the parent ends. Any non-empty POKER_FULLSCREEN
// suppresses this. Other systems have no such launcher (a program called "wt"
// there is something else), so the program never relaunches on them.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

inline constexpr std::string_view kFullscreenVar = "POKER_FULLSCREEN";
inline constexpr std::string_view kLauncherName = "wt";

// The value of the first entry "name=..." of env (the one getenv reads);
// with ignoreCase, "Path=..." is an entry of "PATH", as on Windows.
std::optional<std::string_view> LookupEnv(std::span<const std::string> env, std::string_view name,
                                          bool ignoreCase = false);

// The child's environment: env in its order without any POKER_FULLSCREEN
// entry (in any letter case with ignoreCase), then "POKER_FULLSCREEN=1". (An
// inherited entry must go: the child reads the first one, so an empty
// inherited value would relaunch it again.)
std::vector<std::string> ChildEnvironment(std::span<const std::string> env,
                                          bool ignoreCase = false);

// The launcher's arguments after its own name: "-w", "new", "-F", self, then
// args. The launcher splits its command line into several at every ";", so
// each ";" in self and args goes over as "\;", which it turns back into ";".
std::vector<std::string> ChildArguments(std::string_view self, std::span<const std::string> args);

// What the relaunch needs from the system it runs on.
struct Platform {
  bool hasLauncher = false;  // Windows Terminal's launcher can exist here
  char pathListSeparator = ':';
  bool envNamesIgnoreCase = false;
  std::vector<std::string> executableSuffixes = {""};  // tried in turn after a program's name
  std::function<std::optional<std::string>()> ownExecutable;
  std::function<bool(const std::string& path)> isExecutableFile;
  std::function<bool(const std::string& a, const std::string& b)> sameDirectory;
  // Starts program with argv and exactly env, detached; true when it started.
  std::function<bool(const std::string& program, std::span<const std::string> argv,
                     std::span<const std::string> env)>
      startDetached;
};

// The system the program runs on.
Platform HostPlatform();

// The first executable regular file `name` (with one of the platform's
// executable suffixes) in the directories of pathList.
// Empty entries, "." and every directory that is cwd itself are passed over,
// so nothing in the working directory is ever started.
std::optional<std::string> FindInPath(const Platform& platform, std::string_view name,
                                      std::string_view pathList, const std::string& cwd);

// Tries the relaunch with the arguments after the program name and the
// process environment env. True when the child was started; false when the
// platform has no launcher, POKER_FULLSCREEN is set, no launcher was found,
// the own path is unknown or the start failed.
bool LaunchFullscreenOn(const Platform& platform, std::span<const std::string> args,
                        std::span<const std::string> env);

// The same on HostPlatform().
bool LaunchFullscreen(std::span<const std::string> args, std::span<const std::string> env);

}  // namespace app
