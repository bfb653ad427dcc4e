// The process facilities the full-screen relaunch needs. Each platform has
// its own implementation file (process_posix.cpp here); the relaunch itself
// is written once, against these functions (see Platform in relaunch.h).
#pragma once

#include <optional>
#include <span>
#include <string>

namespace app::process {

// Windows Terminal's launcher exists only on Windows.
inline constexpr bool kHasFullscreenLauncher = false;

// Separates the directories of the executable search path.
inline constexpr char kPathListSeparator = ':';

// The full path of the running program's executable.
std::optional<std::string> OwnExecutable();

// Whether path names a regular file that this process may execute.
bool IsExecutableFile(const std::string& path);

// Whether both paths name the same existing directory (after links).
bool SameDirectory(const std::string& a, const std::string& b);

// Starts program with argv (argv[0] included) and exactly the environment
// env ("NAME=value" entries), in a session of its own, with its standard
// streams on the null device and no other open file inherited. Does not wait
// for it. True when the program was started.
bool StartDetached(const std::string& program, std::span<const std::string> argv,
                   std::span<const std::string> env);

}  // namespace app::process
