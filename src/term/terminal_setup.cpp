/*
 * Implements the steps shared by the terminal back ends: common errors, deadline arithmetic,
 * thread start and the end of opening. Failures come back as base errors, including a thread that
 * cannot be started.
 */
#include "term/terminal_setup.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

namespace term {

using base::Error;
using base::ErrorCode;

Error NotATerminal(int input, std::string_view kind) {
  return Error(ErrorCode::kTerminal, "terminal: the input (file descriptor " +
                                         std::to_string(input) + ") is not a " + std::string(kind));
}

Error SessionRunning() {
  return Error(ErrorCode::kTerminal,
               "terminal: another terminal session is running in this process");
}

int64_t MillisecondsUntil(Terminal::TimePoint until) {
  // Rounding up matters: with 0.3 ms left, 0 would make the wait return early and the loop spin
  // until the deadline.
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  return std::max<int64_t>(left.count(), 0);
}

base::Status StartThread(std::function<void()> job) {
  try {
    std::thread(std::move(job)).detach();
  } catch (const std::system_error& e) {
    return Error(ErrorCode::kTerminal, std::string("terminal: cannot start a thread: ") + e.what());
  }
  return {};
}

base::Result<std::unique_ptr<Terminal>> FinishOpening(std::unique_ptr<Terminal> terminal,
                                                      base::Status modes) {
  // Skipped when the modes failed; either failure then reaches the same Restore, whose own result
  // is dropped in favour of the first error.
  if (modes) modes = terminal->Write(kSetupText);
  if (!modes) {
    (void)terminal->Restore();
    return modes.error();
  }
  return terminal;
}

}  // namespace term
