/*
 * Drives a terminal program by running the tmux command line once per request. Start creates a
 * private server with one session, and the later methods name that session as their target. Call
 * builds the command line for them; Command turns a failed exit into an error, while the capture
 * and format queries return just the output. The waits poll those queries, because the screen
 * changes in its own time. TerminalRestored combines pane flags with the text of stty to judge the
 * state a program left behind.
 */
#include "e2e_support/tmux.h"

#include <unistd.h>

#include <random>
#include <regex>
#include <thread>

namespace e2e {

std::string ShellQuote(std::string_view s) {
  std::string out = "'";
  for (const char c : s) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so this closes the word, adds an escaped
      // quote and opens it again: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

base::Result<std::unique_ptr<Tmux>> Tmux::Start(const std::string& command,
                                                const Options& options) {
  std::random_device random;
  // The process id and a random number keep servers apart, both between test processes and within
  // one.
  const std::string socket =
      "poker-e2e-" + std::to_string(getpid()) + "-" + std::to_string(random() % 1000000000u);
  // Owned before the first call, so the early error return below also runs the destructor and its
  // kill-server.
  std::unique_ptr<Tmux> tmux(new Tmux(socket));
  // One invocation, so that remain-on-exit holds before the command can end.
  std::vector<std::string> args = {"start-server",
                                   ";",
                                   "set-option",
                                   "-g",
                                   "remain-on-exit",
                                   "on",
                                   ";",
                                   "new-session",
                                   "-d",
                                   "-s",
                                   "e2e",
                                   "-x",
                                   std::to_string(options.width),
                                   "-y",
                                   std::to_string(options.height)};
  for (const std::string& e : options.env) {
    args.push_back("-e");
    args.push_back(e);
  }
  // Must come last: new-session reads its options, the -e pairs included, before the shell
  // command.
  args.push_back(command);
  const test_support::RunResult started = tmux->Call(args);
  if (started.status != 0) {
    return base::Error(base::ErrorCode::kInvalidArgument,
                       "tmux did not start: " + started.out + started.err);
  }
  return tmux;
}

Tmux::~Tmux() { Call({"kill-server"}); }

test_support::RunResult Tmux::Call(std::vector<std::string> args) const {
  // The empty configuration keeps a user's own tmux settings from changing keys or layout.
  std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  return test_support::Run(argv);
}

base::Status Tmux::Command(std::vector<std::string> args) const {
  // Copied before args is moved from, for the error text; args must not be empty.
  const std::string name = args.front();
  const test_support::RunResult r = Call(std::move(args));
  if (r.status != 0)
    return base::Error(base::ErrorCode::kIo, "tmux " + name + " failed: " + r.out + r.err);
  return {};
}

base::Status Tmux::SendKeys(const std::vector<std::string>& keys) const {
  std::vector<std::string> args = {"send-keys", "-t", "e2e"};
  args.insert(args.end(), keys.begin(), keys.end());
  return Command(std::move(args));
}

base::Status Tmux::SendText(std::string_view text) const {
  // With -l tmux looks up no key names, so "Enter" types five letters.
  return Command({"send-keys", "-t", "e2e", "-l", std::string(text)});
}

std::string Tmux::Capture() const { return Call({"capture-pane", "-p", "-t", "e2e"}).out; }

std::string Tmux::CaptureStyled() const {
  return Call({"capture-pane", "-p", "-e", "-t", "e2e"}).out;
}

base::Status Tmux::Resize(int width, int height) const {
  return Command(
      {"resize-window", "-t", "e2e", "-x", std::to_string(width), "-y", std::to_string(height)});
}

std::string Tmux::Format(std::string_view format) const {
  std::string out = Call({"display-message", "-p", "-t", "e2e", std::string(format)}).out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The predicate runs before the clock is checked, so even a zero timeout tests it once; the wait
// can overrun by one sleep and one test.
bool Tmux::WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool Tmux::WaitForText(std::string_view text, std::chrono::milliseconds timeout) const {
  // Rows are captured separately, so text that wraps onto a second row is not found.
  return WaitFor([&] { return Capture().find(text) != std::string::npos; }, timeout);
}

bool Tmux::WaitForFormat(std::string_view format, std::string_view value,
                         std::chrono::milliseconds timeout) const {
  return WaitFor([&] { return Format(format) == value; }, timeout);
}

base::Status TerminalRestored(const Tmux& tmux, std::chrono::milliseconds wait) {
  if (!tmux.WaitForText("speed ", wait)) {
    return base::Error(base::ErrorCode::kTimeout,
                       "no stty output on the screen:\n" + tmux.Capture());
  }
  std::string missing;
  // Collects every failed check instead of stopping at the first, giving for example "cursor
  // shown, echo".
  const auto want = [&](bool holds, std::string_view what) {
    if (!holds) missing += (missing.empty() ? "" : ", ") + std::string(what);
  };
  want(tmux.Format("#{alternate_on}") == "0", "main screen");
  want(tmux.Format("#{cursor_flag}") == "1", "cursor shown");
  want(tmux.Format("#{wrap_flag}") == "1", "auto-wrap");
  const std::string screen = tmux.Capture();
  // stty -a writes each setting as a word of its own, "-echo" when it is off.
  const auto has = [&](const std::string& word) {
    // Whole words only: "echo" matches neither "echoe" nor "-echo".
    return std::regex_search(screen, std::regex("(^|\\s)" + word + "(\\s|$)"));
  };
  for (const std::string flag : {"echo", "icanon", "isig"})
    want(has(flag) && !has("-" + flag), flag);
  if (missing.empty()) return {};
  return base::Error(base::ErrorCode::kTerminal, "not restored: " + missing + "\n" + screen);
}

}  // namespace e2e
