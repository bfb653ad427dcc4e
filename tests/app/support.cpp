/*
 * Helpers for tests that start a program and then look at what it left behind. One builds the text
 * of a shell script that records how it was called, one polls for a file to appear, and one splits
 * NUL-separated text into items.
 */
#include "app/support.h"

#include <filesystem>
#include <thread>

#include "support/temp_dir.h"

namespace apptest {

std::optional<std::string> AwaitFile(const std::string& path, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // A limit of zero returns nothing without looking for the file even once.
  while (std::chrono::steady_clock::now() < end) {
    if (std::filesystem::exists(path)) return test_support::ReadFile(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

std::vector<std::string> SplitNul(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < s.size()) {
    size_t end = s.find('\0', start);
    if (end == std::string::npos) end = s.size();
    out.push_back(s.substr(start, end - start));
    // Steps over the NUL, so "a\0\0b" gives "a", "", "b", while "a\0" gives just "a" and empty
    // input no items.
    start = end + 1;
  }
  return out;
}

std::string RecordingWtScript(const std::string& dir) {
  return "#!/bin/sh\n"
         "r='" +
         dir +
         "/record'\n"
         "fds=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
         "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$r.args.tmp\"\n"
         "cat /proc/$$/environ > \"$r.env.tmp\"\n"
         "{ echo \"$fds\"; echo $$; cat /proc/$$/stat; } > \"$r.proc.tmp\"\n"
         "mv \"$r.args.tmp\" \"$r.args\"; mv \"$r.env.tmp\" \"$r.env\"; "
         "mv \"$r.proc.tmp\" \"$r.proc\"\n";
}

}  // namespace apptest
