// Temporary directories, whole-file reads and writes, and running a program
// with a given argument list and environment, for the launcher's tests.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace apptest {

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content, bool executable = false);

// Waits until path exists (it is renamed into place once complete), for at
// most `limit`; its content, or nothing.
std::optional<std::string> AwaitFile(const std::string& path,
                                     std::chrono::seconds limit = std::chrono::seconds(30));

// Splits at NUL bytes; a trailing NUL ends the last item.
std::vector<std::string> SplitNul(const std::string& s);

struct RunResult {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs program with args after argv[0] and exactly env, in cwd (if given),
// standard input from /dev/null, and waits for it.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env, const std::string& cwd = "");

}  // namespace apptest
