// Continuing in a full-screen window of its own: when the Windows Terminal
// launcher "wt" is on the search path, the program starts itself again through
// it ("-w new -F <own path> <arguments>") with POKER_FULLSCREEN=1, and the
// parent ends. Any non-empty POKER_FULLSCREEN suppresses this.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

inline constexpr std::string_view kFullscreenVar = "POKER_FULLSCREEN";
inline constexpr std::string_view kLauncherName = "wt";

// The value of the first entry "name=..." of env (the one getenv reads).
std::optional<std::string_view> LookupEnv(std::span<const std::string> env, std::string_view name);

// The child's environment: env in its order without any POKER_FULLSCREEN
// entry, then "POKER_FULLSCREEN=1". (An inherited entry must go: the child
// reads the first one, so an empty inherited value would relaunch it again.)
std::vector<std::string> ChildEnvironment(std::span<const std::string> env);

// The launcher's arguments after its own name: "-w", "new", "-F", self, then
// args unchanged.
std::vector<std::string> ChildArguments(std::string_view self, std::span<const std::string> args);

// The first executable regular file `name` in the directories of pathList
// (separated as the platform does). Empty entries, "." and every directory
// that is cwd itself are passed over, so nothing in the working directory is
// ever started.
std::optional<std::string> FindInPath(std::string_view name, std::string_view pathList,
                                      const std::string& cwd);

// Tries the relaunch with the arguments after the program name and the
// process environment env. True when the child was started; false when
// POKER_FULLSCREEN is set, no launcher was found, the own path is unknown or
// the start failed.
bool LaunchFullscreen(std::span<const std::string> args, std::span<const std::string> env);

}  // namespace app
