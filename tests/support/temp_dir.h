// Temporary directories, and whole files read and written.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the scope.
class TempDir {
 public:
  // Ends the test program with a message when no directory can be made:
  // without it, paths below it would name places under the root.
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The canonical path (no links in it), so that tests can compare it with
  // paths a program reports.
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// The whole content; empty when the file cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content, bool executable = false);

}  // namespace test_support
