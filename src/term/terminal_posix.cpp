// The POSIX terminal: termios raw mode, poll on the input, a resize pipe fed
// by SIGWINCH and a wake pipe fed by other threads.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "term/posix_signals.h"
#include "term/terminal.h"
#include "term/terminal_setup.h"

namespace term {
namespace {

using base::Error;
using base::ErrorCode;

constexpr std::string_view kEnterAlt = "\x1b[?1049h";

Error SystemError(ErrorCode code, std::string_view what, int err) {
  return Error(code, "terminal: " + std::string(what) + ": " + std::strerror(err));
}

// Ends only because the pipes are nonblocking: once empty, read fails with EAGAIN instead of
// waiting.
void Drain(int fd) {
  char buf[64];
  while (read(fd, buf, sizeof(buf)) > 0) {
  }
}

base::Status MakePipe(int fds[2]) {
  // Nonblocking also keeps a writer from hanging on a full pipe; close-on-exec keeps the pipe out
  // of programs started from here.
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    return SystemError(ErrorCode::kTerminal, "pipe", errno);
  return {};
}

// Owns both ends of the wake pipe. Threads share it through a shared_ptr, so a late Wake after the
// terminal is gone still writes to an open pipe, not to a closed or reused descriptor.
class PipeWaker : public Waker {
 public:
  explicit PipeWaker(const int fds[2]) : read_(fds[0]), write_(fds[1]) {}
  ~PipeWaker() override {
    close(read_);
    close(write_);
  }
  PipeWaker(const PipeWaker&) = delete;
  PipeWaker& operator=(const PipeWaker&) = delete;

  void Wake() override {
    const char byte = 1;
    const ssize_t ignored = write(write_, &byte, 1);  // a full pipe wakes the loop already
    (void)ignored;
  }
  int readFd() const { return read_; }

 private:
  int read_;
  int write_;
};

// Raw input as cfmakeraw sets it, but with output processing left as it was,
// so that anything else printing to the terminal still gets its line ends.
termios RawMode(termios t) {
  t.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // Without ISIG and ICANON, ctrl+c arrives as byte 3 rather than as a signal, and keys arrive
  // without waiting for a line end.
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  // A read returns as soon as one byte is there, with no timer.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// Owns the resize pipe, but only borrows the input and output descriptors and never closes them.
class PosixTerminal : public Terminal {
 public:
  PosixTerminal(int input, int output, const termios& saved, const int resize[2],
                std::shared_ptr<PipeWaker> waker)
      : in_(input),
        out_(output),
        saved_(saved),
        resizeRead_(resize[0]),
        resizeWrite_(resize[1]),
        waker_(std::move(waker)) {}

  ~PosixTerminal() override {
    // Must come before the closes: Restore disarms the signal handling, which was given the write
    // end of the resize pipe.
    const base::Status ignored = Restore();
    (void)ignored;
    close(resizeRead_);
    close(resizeWrite_);
  }
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  WindowSize Size() override {
    // Output first, then input, which still knows the size when output is redirected. A reported
    // size of 0 counts as unknown.
    for (const int fd : {out_, in_}) {
      winsize ws{};
      if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        return WindowSize{ws.ws_col, ws.ws_row};
      }
    }
    return kFallbackSize;
  }

  base::Result<Ready> Wait(std::optional<TimePoint> until) override {
    // poll takes an int, so a distant deadline is capped at INT_MAX milliseconds; the caller then
    // sees an early return with nothing ready. -1 means no limit.
    const int timeout =
        until ? static_cast<int>(std::min<int64_t>(MillisecondsUntil(*until), INT_MAX)) : -1;
    pollfd fds[3] = {{in_, POLLIN, 0}, {resizeRead_, POLLIN, 0}, {waker_->readFd(), POLLIN, 0}};
    if (poll(fds, 3, timeout) < 0) {
      if (errno == EINTR) return Ready{};
      return SystemError(ErrorCode::kTerminal, "poll", errno);
    }
    if (fds[0].revents & POLLNVAL) return Error(ErrorCode::kTerminal, "terminal: input closed");
    Ready ready;
    // A hang-up or error counts as input so that Read is called and reports it.
    ready.input = (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    if (fds[1].revents & POLLIN) {
      char buf[64];
      ssize_t n;
      // Empties the pipe, so several signals merge into one report; each byte is checked because a
      // continue may sit among resizes.
      while ((n = read(resizeRead_, buf, sizeof(buf))) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
          if (buf[i] == posix::kContinuedByte) ready.resumed = true;
        }
      }
      ready.resized = true;  // a stopped process may have missed a resize too
    }
    if (fds[2].revents & POLLIN) {
      // Left undrained, the byte would make each later poll return at once.
      Drain(waker_->readFd());
      ready.woken = true;
    }
    return ready;
  }

  // The buffer must not be empty: a zero-length read returns 0, which is taken for the end of
  // input here.
  base::Result<size_t> Read(std::span<char> buffer) override {
    const ssize_t n = read(in_, buffer.data(), buffer.size());
    if (n > 0) return static_cast<size_t>(n);
    if (n == 0) return Error(ErrorCode::kEof, "terminal: input closed");
    if (errno == EINTR || errno == EAGAIN) return size_t{0};
    return SystemError(ErrorCode::kIo, "reading input", errno);
  }

  base::Status Write(std::string_view bytes) override {
    // Lives until the function returns, so it covers the whole of WriteAll, including retries and
    // waits for room.
    posix::WriteGuard guard;
    if (!guard.allowed()) return Error(ErrorCode::kTerminal, "terminal: already restored");
    return WriteAll(bytes);
  }

  std::shared_ptr<Waker> waker() override { return waker_; }

  void Suspend() override { raise(SIGTSTP); }

  base::Status Resume() override {
    // Built from the saved settings, not the current ones, which the shell may have changed while
    // the process was stopped.
    const termios raw = RawMode(saved_);
    if (tcsetattr(in_, TCSANOW, &raw) != 0)
      return SystemError(ErrorCode::kTerminal, "switching the input to raw mode", errno);
    std::string setup(kSetupText);
    if (alt_) setup += kEnterAlt;
    return Write(setup);
  }

  void SetAltScreen(bool on) override {
    // Kept twice: here for Resume and Restore, and in posix for the emergency restore. No escape
    // sequence is written.
    alt_ = on;
    posix::SetAltScreen(on);
  }

  base::Status Spawn(std::function<void()> job) override {
    sigset_t old;
    // Blocked before the thread exists, as a thread inherits its creator's mask; blocking inside
    // the job would leave a gap.
    posix::BlockTerminalSignals(&old);  // the new thread starts with this mask
    base::Status status = StartThread(std::move(job));
    posix::RestoreSignalMask(old);
    return status;
  }

  base::Status Restore() override {
    if (restored_) return {};
    // Set before the work, so the destructor's call after an explicit Restore returns at once,
    // even if that one failed.
    restored_ = true;
    base::Status status;
    // The signals wait while the terminal is put back, and until their
    // handlers are gone.
    sigset_t old;
    posix::BlockTerminalSignals(&old);
    // Without the claim the terminal is left alone, but the handlers are still removed below.
    if (posix::ClaimRestore()) {
      status = WriteAll(altScreen() ? kRestoreAltText : kRestoreMainText);
      // Keys typed but not read are dropped, so that the shell does not get them.
      if (tcsetattr(in_, TCSAFLUSH, &saved_) != 0 && status.ok()) {
        status = SystemError(ErrorCode::kTerminal, "restoring the input settings", errno);
      }
      posix::RestoreDone();
    }
    posix::Disarm();
    posix::RestoreSignalMask(old);
    return status;
  }

 private:
  bool altScreen() const { return alt_; }

  base::Status WriteAll(std::string_view bytes) {
    // write may take only part of the bytes, so the rest is tried again.
    while (!bytes.empty()) {
      const ssize_t n = write(out_, bytes.data(), bytes.size());
      if (n >= 0) {
        bytes.remove_prefix(static_cast<size_t>(n));
        continue;
      }
      if (errno == EINTR) continue;
      // The output may be in nonblocking mode: wait without limit until it takes more, rather than
      // lose the tail of a frame.
      if (errno == EAGAIN) {
        pollfd pfd{out_, POLLOUT, 0};
        poll(&pfd, 1, -1);
        continue;
      }
      return SystemError(ErrorCode::kIo, "writing output", errno);
    }
    return {};
  }

  int in_;
  int out_;
  // The input settings from before raw mode: the base for Resume and what Restore puts back.
  termios saved_;
  int resizeRead_;
  int resizeWrite_;
  std::shared_ptr<PipeWaker> waker_;
  bool alt_ = false;
  bool restored_ = false;
};

}  // namespace

base::Result<std::unique_ptr<Terminal>> OpenTerminal(int input, int output) {
  if (!isatty(input)) return NotATerminal(input, "terminal");
  termios saved{};
  if (tcgetattr(input, &saved) != 0)
    return SystemError(ErrorCode::kTerminal, "reading the input settings", errno);

  int wake[2];
  if (auto st = MakePipe(wake); !st) return st.error();
  // From here the waker closes the wake pipe on every early return.
  auto waker = std::make_shared<PipeWaker>(wake);
  int resize[2];
  if (auto st = MakePipe(resize); !st) return st.error();

  posix::RestorePlan plan;
  plan.input = input;
  plan.output = output;
  plan.saved = saved;
  plan.mainText = kRestoreMainText;
  plan.altText = kRestoreAltText;
  plan.resizeFd = resize[1];
  // Armed before raw mode is switched on, so a signal in between already finds the handlers in
  // place.
  if (auto st = posix::Arm(plan); !st) {
    // No PosixTerminal owns the resize pipe yet, so it is closed by hand.
    close(resize[0]);
    close(resize[1]);
    return st.error();
  }
  auto terminal = std::make_unique<PosixTerminal>(input, output, saved, resize, std::move(waker));
  base::Status modes;
  const termios raw = RawMode(saved);
  // Not returned directly: the handlers are armed by now, so FinishOpening has to undo them
  // through Restore.
  if (tcsetattr(input, TCSANOW, &raw) != 0)
    modes = SystemError(ErrorCode::kTerminal, "switching the input to raw mode", errno);
  return FinishOpening(std::move(terminal), std::move(modes));
}

}  // namespace term
