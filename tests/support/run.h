// Running a program to its end and collecting what it writes.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct RunOptions {
  // "NAME=value" entries: exactly these; nothing: this process's environment.
  std::optional<std::vector<std::string>> env = std::nullopt;
  std::string cwd = "";  // the working directory; empty: this process's
  // After this long the program is killed, so that a test never hangs on it.
  std::chrono::milliseconds limit = std::chrono::seconds(60);
};

struct RunResult {
  int status = -1;  // the exit status; -1 when it did not exit normally or did not start
  std::string out;
  std::string err;  // also why the program did not start
  bool timedOut = false;
};

// Runs argv[0] with the arguments after it, no shell in between, standard
// input from /dev/null, and waits for it. A name without a slash is looked
// up in PATH.
RunResult Run(const std::vector<std::string>& argv, const RunOptions& options = {});

}  // namespace test_support
