// Driving a program in tmux for end-to-end tests: each Tmux runs its own tmux
// server (a socket of its own), with one window of a fixed size, so tests can
// run side by side and never touch the user's tmux.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace e2e {

struct CommandResult {
  int status = -1;  // the exit status; -1 when the command did not exit normally
  std::string out;  // standard output and standard error
};

// Runs a program (looked up in PATH) with the given arguments, no shell in between.
CommandResult RunCommand(const std::vector<std::string>& argv);

// A word for /bin/sh: in single quotes, with single quotes inside escaped.
std::string ShellQuote(std::string_view s);

// A fresh directory under the system's temporary directory, removed with its
// contents at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

class Tmux {
 public:
  struct Options {
    int width = 100;
    int height = 30;
    std::vector<std::string> env;  // "NAME=value" for the window's environment
  };

  // Starts a server with one window that runs `command` with /bin/sh. The
  // window stays after the command ends, so its last screen can be read.
  static base::Result<std::unique_ptr<Tmux>> Start(const std::string& command, const Options& options);
  static base::Result<std::unique_ptr<Tmux>> Start(const std::string& command) { return Start(command, Options{}); }

  ~Tmux();  // ends the server and everything running in it
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Keys by tmux's names: "q", "Enter", "C-c", "Up", "Escape", ...
  base::Status SendKeys(const std::vector<std::string>& keys) const;
  // Text typed as it is.
  base::Status SendText(std::string_view text) const;

  // The visible screen as plain text, one line per row.
  std::string Capture() const;
  // A tmux format evaluated for the window's pane: "#{alternate_on}",
  // "#{cursor_flag}", "#{pane_pid}", ...
  std::string Format(std::string_view format) const;

  // Polls until pred holds or the time is up.
  static bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout);
  bool WaitForText(std::string_view text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool WaitForFormat(std::string_view format, std::string_view value,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  const std::string& socket() const { return socket_; }

 private:
  explicit Tmux(std::string socket) : socket_(std::move(socket)) {}
  CommandResult Call(std::vector<std::string> args) const;

  std::string socket_;
};

}  // namespace e2e
