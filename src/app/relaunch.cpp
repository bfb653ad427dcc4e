/*
 * Starts the program again through the launcher when the system, the environment and the search
 * path allow it. LaunchFullscreen fills a Platform with the real system functions;
 * LaunchFullscreenOn makes the decision and reaches the system only through that Platform, so it
 * also runs on a substitute. It checks the marker variable, finds the launcher, then builds the
 * arguments and environment for the start. The marker put into the child's environment stops the
 * child from relaunching in turn.
 */
#include "app/relaunch.h"

#include "app/process.h"

namespace app {

namespace {

// Only a to z change, whatever the locale; the bytes of other UTF-8 characters pass through
// unchanged.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view b, bool ignoreCase) {
  if (!ignoreCase) return a == b;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// The "NAME" of a "NAME=value" entry matches name.
bool NameIs(std::string_view entry, std::string_view name, bool ignoreCase) {
  // The entry must be longer than the name, so that the character after the name exists.
  // "PATHEXT=x" is no match for "PATH": an "E" stands where "=" is needed.
  return entry.size() > name.size() && SameName(entry.substr(0, name.size()), name, ignoreCase) &&
         entry[name.size()] == '=';
}

std::string EscapeSemicolons(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == ';') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::optional<std::string_view> LookupEnv(std::span<const std::string> env, std::string_view name,
                                          bool ignoreCase) {
  for (const std::string& entry : env) {
    // The view points into the entry, so env must outlive it.
    if (NameIs(entry, name, ignoreCase)) return std::string_view(entry).substr(name.size() + 1);
  }
  return std::nullopt;
}

std::vector<std::string> ChildEnvironment(std::span<const std::string> env, bool ignoreCase) {
  std::vector<std::string> out;
  out.reserve(env.size() + 1);
  for (const std::string& entry : env) {
    if (!NameIs(entry, kFullscreenVar, ignoreCase)) out.push_back(entry);
  }
  out.push_back(std::string(kFullscreenVar) + "=1");
  return out;
}

std::vector<std::string> ChildArguments(std::string_view self, std::span<const std::string> args) {
  std::vector<std::string> out = {"-w", "new", "-F", EscapeSemicolons(self)};
  for (const std::string& arg : args) out.push_back(EscapeSemicolons(arg));
  return out;
}

Platform HostPlatform() {
  const process::Conventions system = process::SystemConventions();
  return Platform{.hasLauncher = system.hasFullscreenLauncher,
                  .pathListSeparator = system.pathListSeparator,
                  .envNamesIgnoreCase = system.envNamesIgnoreCase,
                  .executableSuffixes = system.executableSuffixes,
                  .ownExecutable = process::OwnExecutable,
                  .isExecutableFile = process::IsExecutableFile,
                  .sameDirectory = process::SameDirectory,
                  .startDetached = process::StartDetached};
}

std::optional<std::string> FindInPath(const Platform& platform, std::string_view name,
                                      std::string_view pathList, const std::string& cwd) {
  size_t start = 0;
  // With "/a:/b" and ':' the entries start at 0 and 3; the last one ends at 5 and sets start to 6,
  // which ends the loop. An empty list still gives one round, with an empty entry.
  while (start <= pathList.size()) {
    size_t end = pathList.find(platform.pathListSeparator, start);
    if (end == std::string_view::npos) end = pathList.size();
    const std::string dir(pathList.substr(start, end - start));
    // Moves on before the checks below, since their continue would otherwise repeat the same entry
    // forever.
    start = end + 1;
    if (dir.empty() || dir == "." || platform.sameDirectory(dir, cwd)) continue;
    std::string base = dir;
    if (base.back() != '/' && base.back() != '\\') {
      // A directory that already uses backslashes gets another one: "C:\bin" leads to "C:\bin\wt"
      // plus a suffix.
      base.push_back(base.find('\\') != std::string::npos ? '\\' : '/');  // Windows' own separator
    }
    base += name;
    // Every suffix is tried in this directory before the next one, so directory order outranks
    // suffix order.
    for (const std::string& suffix : platform.executableSuffixes) {
      std::string candidate = base + suffix;
      if (platform.isExecutableFile(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

bool LaunchFullscreenOn(const Platform& platform, std::span<const std::string> args,
                        std::span<const std::string> env) {
  if (!platform.hasLauncher) return false;
  const bool ignoreCase = platform.envNamesIgnoreCase;
  const std::optional<std::string_view> marker = LookupEnv(env, kFullscreenVar, ignoreCase);
  if (marker && !marker->empty()) return false;

  const std::optional<std::string_view> path = LookupEnv(env, "PATH", ignoreCase);
  if (!path) return false;
  const std::optional<std::string> launcher = FindInPath(platform, kLauncherName, *path, ".");
  if (!launcher) return false;

  const std::optional<std::string> self = platform.ownExecutable();
  if (!self) return false;

  std::vector<std::string> argv = ChildArguments(*self, args);
  // ChildArguments leaves out the launcher's own name, but startDetached expects it as argv[0].
  argv.insert(argv.begin(), std::string(kLauncherName));
  return platform.startDetached(*launcher, argv, ChildEnvironment(env, ignoreCase));
}

bool LaunchFullscreen(std::span<const std::string> args, std::span<const std::string> env) {
  return LaunchFullscreenOn(HostPlatform(), args, env);
}

}  // namespace app
