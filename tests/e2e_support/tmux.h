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
#include "support/run.h"

namespace e2e {

// A word for /bin/sh: in single quotes, with single quotes inside escaped.
std::string ShellQuote(std::string_view s);

class Tmux {
 public:
  struct Options {
    int width = 100;
    int height = 30;
    std::vector<std::string> env;  // "NAME=value" for the window's environment
  };

  // Starts a server with one window that runs `command` with /bin/sh. The
  // window stays after the command ends, so its last screen can be read.
  static base::Result<std::unique_ptr<Tmux>> Start(const std::string& command,
                                                   const Options& options);
  static base::Result<std::unique_ptr<Tmux>> Start(const std::string& command) {
    return Start(command, Options{});
  }

  ~Tmux();  // ends the server and everything running in it
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Keys by tmux's names: "q", "Enter", "C-c", "Up", "Escape", ...
  base::Status SendKeys(const std::vector<std::string>& keys) const;
  // Text typed as it is.
  base::Status SendText(std::string_view text) const;

  // The visible screen as plain text, one line per row.
  std::string Capture() const;
  // The same with the escape sequences of its styles.
  std::string CaptureStyled() const;
  // The window takes the new size, as when a user resizes the terminal.
  base::Status Resize(int width, int height) const;
  // A tmux format evaluated for the window's pane: "#{alternate_on}",
  // "#{cursor_flag}", "#{pane_pid}", ...
  std::string Format(std::string_view format) const;

  // Polls until pred holds or the time is up.
  static bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout);
  bool WaitForText(std::string_view text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool WaitForFormat(std::string_view format, std::string_view value,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

 private:
  explicit Tmux(std::string socket) : socket_(std::move(socket)) {}
  test_support::RunResult Call(std::vector<std::string> args) const;
  // A tmux command whose output does not matter: whether it worked.
  base::Status Command(std::vector<std::string> args) const;

  std::string socket_;
};

// Whether the window's program has given the shell its terminal back as it
// found it: the main screen, the cursor shown and auto-wrap on, and, as the
// "stty -a" that the window's command runs after the program shows them,
// echo, canonical input and signals on. The error names what is not so.
// Waits (up to `wait`) for the stty output first.
base::Status TerminalRestored(const Tmux& tmux,
                              std::chrono::milliseconds wait = std::chrono::seconds(10));

}  // namespace e2e
