// Signal and terminate handlers that restore the terminal. Everything a
// handler touches is in `g_area`; handlers call only async-signal-safe
// functions (write, tcsetattr, sigaction, raise, poll, gettid).
#include "term/posix_signals.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iterator>

#include "term/terminal_setup.h"

namespace term::posix {
namespace {

// Signals that end the process by default: restored, then raised again with
// the default action.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Crashes: restored, then handed to whatever handled them before.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kStops = std::size(kStopSignals);
constexpr size_t kCrashes = std::size(kCrashSignals);
// Then SIGTSTP, SIGCONT and SIGWINCH, last.
constexpr size_t kSuspendSlot = kStops + kCrashes;
constexpr size_t kContinueSlot = kSuspendSlot + 1;
constexpr size_t kResizeSlot = kContinueSlot + 1;
constexpr size_t kHandled = kResizeSlot + 1;

// The signal of each slot.
constexpr std::array<int, kHandled> kSlotSignals = [] {
  std::array<int, kHandled> slots{};
  for (size_t i = 0; i < kStops; ++i) slots[i] = kStopSignals[i];
  for (size_t i = 0; i < kCrashes; ++i) slots[kStops + i] = kCrashSignals[i];
  slots[kSuspendSlot] = SIGTSTP;
  slots[kContinueSlot] = SIGCONT;
  slots[kResizeSlot] = SIGWINCH;
  return slots;
}();

constexpr size_t kMaxRestoreText = 128;
constexpr size_t kAltStackSize = 64 * 1024;

// A handler in another thread waits at most this long for a frame write to end.
constexpr int kWriterWaitMs = 100;

struct Area {
  std::atomic<bool> armed{false};  // a session holds the area
  std::atomic<bool> live{false};   // the fields below are filled in: handlers may read them

  // Set by Arm, read by the handlers.
  int input = -1;
  int output = -1;
  termios saved{};
  char text[2][kMaxRestoreText]{};  // [0] main screen, [1] alternate screen
  size_t textSize[2]{};
  int resizeFd = -1;
  struct sigaction previous[kHandled] {};
  bool installed[kHandled]{};
  std::terminate_handler previousTerminate = nullptr;
  stack_t previousStack{};
  bool stackInstalled = false;
  alignas(16) char altStack[kAltStackSize];  // so that a stack overflow still restores

  // Changed while armed.
  std::atomic<int> alt{0};
  // 0: idle; a thread id: that thread is writing a frame; kRestored: the
  // terminal was restored (or is being restored), nothing more is written.
  std::atomic<pid_t> state{0};
  std::atomic<bool> restoreDone{false};
};

constexpr pid_t kRestored = -1;
constexpr pid_t kSuspending = -2;  // a suspend is putting the terminal back for a while

Area g_area;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<pid_t>::is_always_lock_free);

// Takes the restore for the calling thread: true for the first caller. A
// frame write in another thread is waited for (briefly); one in this thread
// (a crash inside it) is not.
bool Claim() {
  const pid_t self = gettid();
  for (int waited = 0;; ++waited) {
    pid_t seen = 0;
    if (g_area.state.compare_exchange_strong(seen, kRestored)) return true;
    if (seen == kRestored) return false;
    if (seen == self || waited >= kWriterWaitMs)
      return g_area.state.exchange(kRestored) != kRestored;
    poll(nullptr, 0, 1);
  }
}

// For a caller that lost the claim: the winner may still be writing.
void AwaitRestore() {
  for (int waited = 0; waited < kWriterWaitMs && !g_area.restoreDone.load(); ++waited)
    poll(nullptr, 0, 1);
}

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t k = write(fd, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd pfd{fd, POLLOUT, 0};
        if (poll(&pfd, 1, kWriterWaitMs) > 0) continue;
      }
      return;
    }
    p += k;
    n -= static_cast<size_t>(k);
  }
}

void SetDefault(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
}

void OnStop(int sig) {
  const int savedErrno = errno;
  RestoreFromHandler();
  SetDefault(sig);
  raise(sig);  // pending until this handler returns, then the default action ends the process
  errno = savedErrno;
}

void OnCrash(int sig, siginfo_t* info, void*) {
  const int savedErrno = errno;
  RestoreFromHandler();
  for (size_t i = 0; i < kCrashes; ++i) {
    if (kCrashSignals[i] != sig) continue;
    const struct sigaction& prev = g_area.previous[kStops + i];
    if (prev.sa_handler == SIG_IGN) {
      SetDefault(sig);
    } else {
      sigaction(sig, &prev, nullptr);
    }
  }
  // A signal that was sent (kill, raise, abort) is sent again; a real fault
  // happens again when the faulting instruction runs after the return.
  if (info == nullptr || info->si_code <= 0 || sig == SIGABRT) raise(sig);
  errno = savedErrno;
}

void Notify(char byte) {
  const ssize_t ignored = write(g_area.resizeFd, &byte, 1);  // a full pipe has news enough
  (void)ignored;
}

void OnResize(int) {
  if (!g_area.live.load(std::memory_order_acquire)) return;
  const int savedErrno = errno;
  Notify(kResizedByte);
  errno = savedErrno;
}

void OnSuspend(int);

struct sigaction SuspendAction() {
  struct sigaction action {};
  action.sa_handler = OnSuspend;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int sig : kStopSignals) sigaddset(&action.sa_mask, sig);
  sigaddset(&action.sa_mask, SIGCONT);
  sigaddset(&action.sa_mask, SIGWINCH);
  return action;
}

// Puts the terminal back as it was (unless the program is on its way out),
// stops the process as the default action would, and once it is continued
// (or the stop was dropped) takes the signal again and tells the event loop
// to set the terminal up again.
void OnSuspend(int sig) {
  const int savedErrno = errno;
  bool claimed = false;
  for (int waited = 0; g_area.live.load(std::memory_order_acquire); ++waited) {
    pid_t seen = 0;
    if (g_area.state.compare_exchange_strong(seen, kSuspending)) {
      claimed = true;
      break;
    }
    if (seen == kRestored || waited >= kWriterWaitMs) break;
    poll(nullptr, 0, 1);  // a frame is being written in another thread
  }
  if (claimed) {
    const int which = g_area.alt.load() != 0 ? 1 : 0;
    WriteAll(g_area.output, g_area.text[which], g_area.textSize[which]);
    tcsetattr(g_area.input, TCSANOW, &g_area.saved);
  }
  SetDefault(sig);
  raise(sig);  // pending while this handler blocks it
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);  // stops here until SIGCONT
  const struct sigaction again = SuspendAction();
  sigaction(sig, &again, nullptr);
  if (claimed) {
    g_area.state.store(0);
    // In an orphaned process group the kernel drops the stop and no SIGCONT
    // follows: the terminal, given back above, is set up again all the same.
    Notify(kContinuedByte);
  }
  errno = savedErrno;
}

void OnContinue(int) {
  if (!g_area.live.load(std::memory_order_acquire)) return;
  const int savedErrno = errno;
  Notify(kContinuedByte);
  errno = savedErrno;
}

void OnTerminate() {
  RestoreFromHandler();
  if (g_area.previousTerminate != nullptr) g_area.previousTerminate();
  std::abort();
}

sigset_t TerminalSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : kStopSignals) sigaddset(&set, sig);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGWINCH);
  return set;
}

void Install(size_t slot, const struct sigaction& action) {
  if (sigaction(kSlotSignals[slot], &action, &g_area.previous[slot]) == 0)
    g_area.installed[slot] = true;
}

// Whether whoever started us ignores the signal: it then stays ignored.
bool Ignored(int sig) {
  struct sigaction current {};
  sigaction(sig, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

struct sigaction PlainAction(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  return action;
}

void Fill(const RestorePlan& plan) {
  g_area.input = plan.input;
  g_area.output = plan.output;
  g_area.saved = plan.saved;
  std::memcpy(g_area.text[0], plan.mainText.data(), plan.mainText.size());
  g_area.textSize[0] = plan.mainText.size();
  std::memcpy(g_area.text[1], plan.altText.data(), plan.altText.size());
  g_area.textSize[1] = plan.altText.size();
  g_area.resizeFd = plan.resizeFd;
  g_area.alt.store(0);
  g_area.state.store(0);
  g_area.restoreDone.store(false);
  for (bool& b : g_area.installed) b = false;
}

// The crash handler runs on a stack of its own where the thread has none,
// so that a stack overflow in the event loop still restores the terminal.
void InstallAltStack() {
  g_area.stackInstalled = false;
  stack_t current{};
  if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
  stack_t ours{};
  ours.ss_sp = g_area.altStack;
  ours.ss_size = sizeof(g_area.altStack);
  if (sigaltstack(&ours, &g_area.previousStack) == 0) g_area.stackInstalled = true;
}

void InstallHandlers() {
  const sigset_t blocked = TerminalSignals();
  for (size_t i = 0; i < kStops; ++i) {
    if (Ignored(kStopSignals[i])) continue;
    struct sigaction action {};
    action.sa_handler = OnStop;
    action.sa_mask = blocked;
    Install(i, action);
  }
  for (size_t i = 0; i < kCrashes; ++i) {
    struct sigaction action {};
    action.sa_sigaction = OnCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    action.sa_mask = blocked;
    Install(kStops + i, action);
  }
  // Suspending is left alone where it is ignored (a process group without
  // job control).
  if (!Ignored(SIGTSTP)) Install(kSuspendSlot, SuspendAction());
  Install(kContinueSlot, PlainAction(OnContinue));
  Install(kResizeSlot, PlainAction(OnResize));
}

}  // namespace

base::Status Arm(const RestorePlan& plan) {
  if (plan.mainText.size() > kMaxRestoreText || plan.altText.size() > kMaxRestoreText) {
    return base::Error(base::ErrorCode::kInvalidArgument, "terminal: restore text too long");
  }
  if (g_area.armed.exchange(true)) {
    return SessionRunning();
  }
  Fill(plan);
  InstallAltStack();
  g_area.live.store(true, std::memory_order_release);  // published before any handler is installed
  InstallHandlers();
  g_area.previousTerminate = std::set_terminate(OnTerminate);
  return {};
}

void Disarm() {
  if (!g_area.armed.load()) return;
  std::set_terminate(g_area.previousTerminate);
  for (size_t i = 0; i < kHandled; ++i) {
    if (!g_area.installed[i]) continue;
    sigaction(kSlotSignals[i], &g_area.previous[i], nullptr);
    g_area.installed[i] = false;
  }
  if (g_area.stackInstalled) {
    sigaltstack(&g_area.previousStack, nullptr);
    g_area.stackInstalled = false;
  }
  g_area.live.store(false, std::memory_order_release);
  g_area.armed.store(false);
}

void SetAltScreen(bool on) { g_area.alt.store(on ? 1 : 0); }

bool ClaimRestore() { return g_area.live.load(std::memory_order_acquire) && Claim(); }

void RestoreDone() { g_area.restoreDone.store(true); }

void RestoreFromHandler() {
  if (!g_area.live.load(std::memory_order_acquire)) return;
  if (!Claim()) {
    AwaitRestore();
    return;
  }
  const int which = g_area.alt.load() != 0 ? 1 : 0;
  WriteAll(g_area.output, g_area.text[which], g_area.textSize[which]);
  tcsetattr(g_area.input, TCSAFLUSH, &g_area.saved);  // unread keys are not the shell's
  RestoreDone();
}

WriteGuard::WriteGuard() {
  const sigset_t set = TerminalSignals();
  pthread_sigmask(SIG_BLOCK, &set, &old_);
  tid_ = gettid();
  // A suspend in another thread puts the terminal back for a moment: wait.
  for (;;) {
    pid_t idle = 0;
    allowed_ = g_area.state.compare_exchange_strong(idle, tid_);
    if (allowed_ || idle != kSuspending) break;
    poll(nullptr, 0, 1);
  }
}

WriteGuard::~WriteGuard() {
  pid_t mine = tid_;
  if (allowed_) g_area.state.compare_exchange_strong(mine, 0);
  pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

void BlockTerminalSignals(sigset_t* old) {
  const sigset_t set = TerminalSignals();
  pthread_sigmask(SIG_BLOCK, &set, old);
}

void RestoreSignalMask(const sigset_t& old) { pthread_sigmask(SIG_SETMASK, &old, nullptr); }

}  // namespace term::posix
