// The emergency restore of the terminal on POSIX systems: handlers for the
// signals that end a process and for crashes, and a terminate handler, all of
// which put the terminal back (modes, screen, cursor, input settings) before
// the process goes on to end. Also the resize notification (SIGWINCH), and
// suspending: SIGTSTP puts the terminal back and stops the process; SIGCONT
// tells the event loop to set the terminal up again.
//
// Signal handlers cannot be handed anything, so what they need lives in one
// static area (posix_signals.cpp): Arm fills it before any handler is
// installed, and it stays unchanged until Disarm, apart from three atomics
// (which screen is shown; whether a frame is being written, by which thread,
// or the terminal was restored; whether that restore is complete). One
// terminal session at a time.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

#include "base/result.h"

namespace term::posix {

struct RestorePlan {
  int input = -1;
  int output = -1;
  termios saved{};            // the input settings to go back to
  std::string_view mainText;  // bytes that restore the modes while the main screen is shown
  std::string_view altText;   // the same while the alternate screen is shown
  int resizeFd = -1;          // SIGWINCH and SIGCONT write a byte here (a non-blocking pipe)
};

// The bytes of the resize pipe: the window size may have changed; the
// process was continued after a stop and the terminal needs setting up again.
inline constexpr char kResizedByte = 1;
inline constexpr char kContinuedByte = 2;

// Fills the static area and installs the handlers. Fails when a session is
// armed already or the texts do not fit.
base::Status Arm(const RestorePlan& plan);

// Removes the handlers again; the previous ones come back.
void Disarm();

void SetAltScreen(bool on);

// True for the first caller only (a handler or the normal way out): that
// caller restores the terminal and then calls RestoreDone. From the claim on
// no frame is written any more. Waits (briefly) for a frame write in another
// thread to end.
bool ClaimRestore();
void RestoreDone();

// What the handlers do: claims the restore, writes the restore text and
// resets the input settings; when another thread has claimed it, waits
// (briefly) for that restore to end. Async-signal-safe.
void RestoreFromHandler();

// Held while a frame is written: the signals that end the process wait in
// this thread, and a restore in another thread waits (briefly) for the write
// to end. Once the terminal was restored, writing is not allowed.
class WriteGuard {
 public:
  WriteGuard();
  ~WriteGuard();
  WriteGuard(const WriteGuard&) = delete;
  WriteGuard& operator=(const WriteGuard&) = delete;

  bool allowed() const { return allowed_; }

 private:
  sigset_t old_;
  pid_t tid_ = 0;
  bool allowed_ = false;
};

// The signal mask for background threads: the signals the terminal handles
// are blocked there, so that they reach the event loop's thread.
void BlockTerminalSignals(sigset_t* old);
void RestoreSignalMask(const sigset_t& old);

}  // namespace term::posix
