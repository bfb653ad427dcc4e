#include "app/relaunch.h"

#include "app/process.h"

namespace app {

namespace {

// The "NAME" of a "NAME=value" entry matches name.
bool NameIs(std::string_view entry, std::string_view name) {
  return entry.size() > name.size() && entry.substr(0, name.size()) == name &&
         entry[name.size()] == '=';
}

}  // namespace

std::optional<std::string_view> LookupEnv(std::span<const std::string> env, std::string_view name) {
  for (const std::string& entry : env) {
    if (NameIs(entry, name)) return std::string_view(entry).substr(name.size() + 1);
  }
  return std::nullopt;
}

std::vector<std::string> ChildEnvironment(std::span<const std::string> env) {
  std::vector<std::string> out;
  out.reserve(env.size() + 1);
  for (const std::string& entry : env) {
    if (!NameIs(entry, kFullscreenVar)) out.push_back(entry);
  }
  out.push_back(std::string(kFullscreenVar) + "=1");
  return out;
}

std::vector<std::string> ChildArguments(std::string_view self, std::span<const std::string> args) {
  std::vector<std::string> out = {"-w", "new", "-F", std::string(self)};
  out.insert(out.end(), args.begin(), args.end());
  return out;
}

Platform HostPlatform() {
  return Platform{.hasLauncher = process::kHasFullscreenLauncher,
                  .pathListSeparator = process::kPathListSeparator,
                  .ownExecutable = process::OwnExecutable,
                  .isExecutableFile = process::IsExecutableFile,
                  .sameDirectory = process::SameDirectory,
                  .startDetached = process::StartDetached};
}

std::optional<std::string> FindInPath(const Platform& platform, std::string_view name,
                                      std::string_view pathList, const std::string& cwd) {
  size_t start = 0;
  while (start <= pathList.size()) {
    size_t end = pathList.find(platform.pathListSeparator, start);
    if (end == std::string_view::npos) end = pathList.size();
    const std::string dir(pathList.substr(start, end - start));
    start = end + 1;
    if (dir.empty() || dir == "." || platform.sameDirectory(dir, cwd)) continue;
    std::string candidate = dir;
    if (candidate.back() != '/') candidate.push_back('/');
    candidate += name;
    if (platform.isExecutableFile(candidate)) return candidate;
  }
  return std::nullopt;
}

bool LaunchFullscreenOn(const Platform& platform, std::span<const std::string> args,
                        std::span<const std::string> env) {
  if (!platform.hasLauncher) return false;
  const std::optional<std::string_view> marker = LookupEnv(env, kFullscreenVar);
  if (marker && !marker->empty()) return false;

  const std::optional<std::string_view> path = LookupEnv(env, "PATH");
  if (!path) return false;
  const std::optional<std::string> launcher = FindInPath(platform, kLauncherName, *path, ".");
  if (!launcher) return false;

  const std::optional<std::string> self = platform.ownExecutable();
  if (!self) return false;

  std::vector<std::string> argv = ChildArguments(*self, args);
  argv.insert(argv.begin(), std::string(kLauncherName));
  return platform.startDetached(*launcher, argv, ChildEnvironment(env));
}

bool LaunchFullscreen(std::span<const std::string> args, std::span<const std::string> env) {
  return LaunchFullscreenOn(HostPlatform(), args, env);
}

}  // namespace app
