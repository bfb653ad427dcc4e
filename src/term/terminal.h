// The platform seam of the runtime: everything it needs from the operating
// system's terminal. The POSIX backend lives in terminal_posix.cpp; a console
// backend for another system implements the same interface.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "base/result.h"
#include "term/color_profile.h"
#include "term/key.h"

namespace term {

// Wakes the event loop from another thread. Safe to call at any time, also
// after the loop has ended (it then does nothing useful, but no harm).
class Waker {
 public:
  virtual ~Waker() = default;
  virtual void Wake() = 0;
};

class Terminal {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  struct Ready {
    bool input = false;    // Read will not block
    bool resized = false;  // the window size may have changed
    bool woken = false;    // a Waker was called
    bool resumed = false;  // the process was continued after a stop: call Resume
  };

  virtual ~Terminal() = default;

  // The window size in cells.
  virtual WindowSize Size() = 0;

  // Blocks until there is input, a resize or a wake-up, or until `until`
  // (none: no limit). Returns early, with nothing ready, when interrupted.
  virtual base::Result<Ready> Wait(std::optional<TimePoint> until) = 0;

  // Reads what input there is; only after Wait reported input. 0 bytes: an
  // interrupted read. The end of input is an error.
  virtual base::Result<size_t> Read(std::span<char> buffer) = 0;

  // Writes all of bytes, with the signals that end the program held off so
  // that a restore never lands inside an escape sequence.
  virtual base::Status Write(std::string_view bytes) = 0;

  virtual std::shared_ptr<Waker> waker() = 0;

  // Sets the terminal up again after the process was stopped and continued:
  // raw input, the cursor hidden, auto-wrap off and the alternate screen if it
  // was shown. The screen's content is the caller's to repaint.
  virtual base::Status Resume() = 0;

  // Stops the process as the terminal's suspend key does outside raw mode;
  // returns once it has been continued (at once where stopping is ignored).
  virtual void Suspend() = 0;

  // Tells the emergency restore whether the alternate screen is shown.
  virtual void SetAltScreen(bool on) = 0;

  // Runs job on a detached thread that does not take the terminal's signals.
  virtual base::Status Spawn(std::function<void()> job) = 0;

  // Whether the terminal answers queries (device attributes, modes) on the
  // input. Where the answers could reach the input as typed keys, none are sent.
  virtual bool AnswersQueries() const { return true; }

  // The colours to assume when the environment does not name the terminal.
  virtual ColorProfile ColorsWithoutTerm() const { return ColorProfile::kAnsi16; }

  // Puts the terminal back as it was (modes, screen, cursor, input settings)
  // and stops handling signals. Later calls do nothing.
  virtual base::Status Restore() = 0;
};

// Opens the terminal on the given descriptors: raw input, cursor hidden,
// auto-wrap off, signal handlers that restore it on every way out. Fails
// with a kTerminal error when input is not a terminal or another terminal
// session is running in this process.
base::Result<std::unique_ptr<Terminal>> OpenTerminal(int input, int output);

}  // namespace term
