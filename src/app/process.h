// The process facilities the entry point and the full-screen relaunch need.
// Each platform has its own implementation file (process_posix.cpp here);
// the relaunch itself is written once, against these functions (see Platform in relaunch.h).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace app::process {

// How this system names and finds programs.
struct Conventions {
  bool hasFullscreenLauncher = false;  // Windows Terminal's launcher exists only on Windows
  char pathListSeparator = ':';        // between the directories of the search path
  bool envNamesIgnoreCase = false;     // "Path" is "PATH" (Windows)
  std::vector<std::string> executableSuffixes = {""};  // tried in turn after a program's name
};

Conventions SystemConventions();

// The arguments after the program name, and the environment ("NAME=value"
// entries in their order), both as UTF-8.
std::vector<std::string> Arguments(int argc, char** argv);
std::vector<std::string> Environment();

// What PrepareConsoleOutput changed, for RestoreConsoleOutput to undo.
struct ConsoleOutput {
  unsigned previousCodePage = 0;  // 0: nothing was changed
};

// Lets the console show the UTF-8 the program writes to its standard output
// and error outside the full-screen UI. On Windows that is the console's
// output code page, changed only when one of the two streams is a console;
// elsewhere the terminal reads UTF-8 already and nothing changes.
ConsoleOutput PrepareConsoleOutput();
void RestoreConsoleOutput(const ConsoleOutput& before);

// Ends the process at once with status, without exit-time handlers, after
// flushing the standard streams.
[[noreturn]] void Exit(int status);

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
