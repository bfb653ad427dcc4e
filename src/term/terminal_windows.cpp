// The Windows console: key records read with ReadConsoleInputW and turned
// into the bytes the key decoder reads (console_input.h), output as UTF-8
// with virtual-terminal processing, an event that other threads set to wake
// the loop, and a console control handler that turns ctrl+c into the ctrl+c
// key and restores the console when the window is closed.
//
// Standard output need not be the console: written to a pipe (a terminal
// that talks through pipes), the bytes reach it unchanged, and the window
// size comes from the console's own screen buffer (CONOUT$).
//
// The handlers cannot be handed anything, so what they need lives in one
// static area; one terminal session at a time.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>

#include "term/console_input.h"
#include "term/terminal.h"
#include "term/terminal_setup.h"

namespace term {
namespace {

using base::Error;
using base::ErrorCode;

static_assert(record::kKey == KEY_EVENT && record::kMouse == MOUSE_EVENT &&
              record::kWindowBufferSize == WINDOW_BUFFER_SIZE_EVENT &&
              record::kMenu == MENU_EVENT && record::kFocus == FOCUS_EVENT);

// A restore in another thread waits at most this long for a frame write to end.
constexpr auto kWriterWait = std::chrono::milliseconds(100);

Error SystemError(ErrorCode code, std::string_view what, DWORD err) {
  return Error(code, "terminal: " + std::string(what) + ": " +
                         std::system_category().message(static_cast<int>(err)));
}

// What the console looked like before, and what the handlers need.
struct Area {
  std::atomic<bool> armed{false};
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  HANDLE wake = nullptr;  // set by Wake and by the ctrl+c handler
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  bool outputIsConsole = false;
  UINT inputCodePage = 0;
  UINT outputCodePage = 0;
  std::atomic<bool> alt{false};
  std::atomic<bool> restored{false};
  std::timed_mutex writing;        // held around each write of a frame and the restore
  std::atomic<int> interrupts{0};  // ctrl+c presses not yet delivered as keys
  LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
  std::terminate_handler previousTerminate = nullptr;
};

Area g_area;

bool WriteAll(HANDLE out, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 20));
    if (!WriteFile(out, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Puts the console back once; the first caller does it, later ones return.
// Waits briefly for a frame write in another thread to end.
bool RestoreConsole() {
  if (!g_area.armed.load() || g_area.restored.exchange(true)) return true;
  const bool locked = g_area.writing.try_lock_for(kWriterWait);
  bool ok = WriteAll(g_area.output, g_area.alt.load() ? kRestoreAltText : kRestoreMainText);
  ok = SetConsoleMode(g_area.input, g_area.inputMode) != 0 && ok;
  if (g_area.outputIsConsole) SetConsoleMode(g_area.output, g_area.outputMode);
  SetConsoleCP(g_area.inputCodePage);
  SetConsoleOutputCP(g_area.outputCodePage);
  if (locked) g_area.writing.unlock();
  return ok;
}

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // The loop gets ctrl+c as a key, as from a terminal in raw mode.
      g_area.interrupts.fetch_add(1);
      SetEvent(g_area.wake);
      return TRUE;
    default:
      // The window is closing or the session ends: the process goes next.
      RestoreConsole();
      return FALSE;
  }
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* info) {
  RestoreConsole();
  return g_area.previousFilter != nullptr ? g_area.previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

void OnTerminate() {
  RestoreConsole();
  if (g_area.previousTerminate != nullptr) g_area.previousTerminate();
  std::abort();
}

class EventWaker : public Waker {
 public:
  explicit EventWaker(HANDLE event) : event_(event) {}
  ~EventWaker() override { CloseHandle(event_); }
  EventWaker(const EventWaker&) = delete;
  EventWaker& operator=(const EventWaker&) = delete;

  void Wake() override { SetEvent(event_); }
  HANDLE handle() const { return event_; }

 private:
  HANDLE event_;
};

class ConsoleTerminal : public Terminal {
 public:
  ConsoleTerminal(HANDLE sizeSource, std::shared_ptr<EventWaker> waker)
      : sizeSource_(sizeSource), waker_(std::move(waker)) {}

  ~ConsoleTerminal() override {
    const base::Status ignored = Restore();
    (void)ignored;
    if (sizeSource_ != g_area.output && sizeSource_ != INVALID_HANDLE_VALUE)
      CloseHandle(sizeSource_);
  }
  ConsoleTerminal(const ConsoleTerminal&) = delete;
  ConsoleTerminal& operator=(const ConsoleTerminal&) = delete;

  WindowSize Size() override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(sizeSource_, &info)) {
      const int width = info.srWindow.Right - info.srWindow.Left + 1;
      const int height = info.srWindow.Bottom - info.srWindow.Top + 1;
      if (width > 0 && height > 0) return WindowSize{width, height};
    }
    return kFallbackSize;
  }

  base::Result<Ready> Wait(std::optional<TimePoint> until) override {
    Ready ready;
    if (!pending_.empty()) {
      ready.input = true;
      return ready;
    }
    const DWORD timeout =
        until ? static_cast<DWORD>(std::min<int64_t>(MillisecondsUntil(*until), INFINITE - 1))
              : INFINITE;
    HANDLE handles[2] = {g_area.input, waker_->handle()};
    const DWORD which = WaitForMultipleObjects(2, handles, FALSE, timeout);
    if (which == WAIT_FAILED) return SystemError(ErrorCode::kTerminal, "waiting", GetLastError());
    if (which == WAIT_OBJECT_0 + 1) {
      // The wake event also carries ctrl+c: both are looked at below.
      ready.woken = true;
    }
    for (int n = g_area.interrupts.exchange(0); n > 0; --n) pending_.push_back('\x03');
    if (auto st = TakeRecords(ready); !st) return st.error();
    ready.input = !pending_.empty();
    return ready;
  }

  base::Result<size_t> Read(std::span<char> buffer) override {
    const size_t n = std::min(buffer.size(), pending_.size());
    pending_.copy(buffer.data(), n);
    pending_.erase(0, n);
    return n;
  }

  base::Status Write(std::string_view bytes) override {
    std::lock_guard lock(g_area.writing);
    if (g_area.restored.load()) return Error(ErrorCode::kTerminal, "terminal: already restored");
    if (!WriteAll(g_area.output, bytes)) {
      return SystemError(ErrorCode::kIo, "writing output", GetLastError());
    }
    return {};
  }

  std::shared_ptr<Waker> waker() override { return waker_; }

  void Suspend() override {}  // a console program is not stopped

  base::Status Resume() override { return {}; }

  void SetAltScreen(bool on) override { g_area.alt.store(on); }

  base::Status Spawn(std::function<void()> job) override { return StartThread(std::move(job)); }

  bool AnswersQueries() const override { return false; }

  // A console, or a terminal reached through it, shows at least the
  // 256-colour palette.
  ColorProfile ColorsWithoutTerm() const override { return ColorProfile::kAnsi256; }

  base::Status Restore() override {
    if (done_) return {};
    done_ = true;
    const bool ok = RestoreConsole();
    SetConsoleCtrlHandler(OnControl, FALSE);
    SetUnhandledExceptionFilter(g_area.previousFilter);
    std::set_terminate(g_area.previousTerminate);
    g_area.armed.store(false);
    if (!ok) return SystemError(ErrorCode::kTerminal, "restoring the console", GetLastError());
    return {};
  }

 private:
  // Reads the records that are there without blocking: keys become bytes,
  // a changed buffer size a resize.
  base::Status TakeRecords(Ready& ready) {
    for (;;) {
      DWORD count = 0;
      if (!GetNumberOfConsoleInputEvents(g_area.input, &count)) {
        return SystemError(ErrorCode::kTerminal, "reading input", GetLastError());
      }
      if (count == 0) return {};
      INPUT_RECORD records[64];
      DWORD got = 0;
      if (!ReadConsoleInputW(g_area.input, records, std::min<DWORD>(count, 64), &got)) {
        return SystemError(ErrorCode::kIo, "reading input", GetLastError());
      }
      for (DWORD i = 0; i < got; ++i) {
        const INPUT_RECORD& r = records[i];
        ConsoleRecord record{.kind = r.EventType, .key = {}};
        if (r.EventType == KEY_EVENT) {
          const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
          record.key = ConsoleKey{.down = k.bKeyDown != 0,
                                  .repeat = k.wRepeatCount,
                                  .virtualKey = k.wVirtualKeyCode,
                                  .unit = static_cast<char16_t>(k.uChar.UnicodeChar),
                                  .state = k.dwControlKeyState};
        }
        if (keys_.Record(record, pending_)) ready.resized = true;
      }
    }
  }

  HANDLE sizeSource_;
  std::shared_ptr<EventWaker> waker_;
  ConsoleInput keys_;
  std::string pending_;  // bytes translated but not yet read
  bool done_ = false;
};

// Takes the static area for a session on these handles and notes what the
// console looks like now.
void Claim(HANDLE in, DWORD inMode, HANDLE out) {
  DWORD outMode = 0;
  g_area.input = in;
  g_area.output = out;
  g_area.inputMode = inMode;
  g_area.outputIsConsole = GetConsoleMode(out, &outMode) != 0;
  g_area.outputMode = outMode;
  g_area.inputCodePage = GetConsoleCP();
  g_area.outputCodePage = GetConsoleOutputCP();
  g_area.alt.store(false);
  g_area.restored.store(false);
  g_area.interrupts.store(0);
}

// The size comes from the console's screen buffer, also when standard
// output goes elsewhere.
HANDLE SizeSource() {
  if (g_area.outputIsConsole) return g_area.output;
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// UTF-8 both ways; keys as records, window size changes reported, no
// ctrl+c processing by the console, no line editing or echo, and no mouse
// selection; virtual-terminal output. Then the handlers that restore it.
base::Status SetModes() {
  SetConsoleCP(CP_UTF8);
  SetConsoleOutputCP(CP_UTF8);
  if (!SetConsoleMode(g_area.input, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS))
    return SystemError(ErrorCode::kTerminal, "switching the input to raw mode", GetLastError());
  if (g_area.outputIsConsole &&
      !SetConsoleMode(g_area.output, ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                                         DISABLE_NEWLINE_AUTO_RETURN)) {
    return SystemError(ErrorCode::kTerminal, "turning on virtual-terminal output", GetLastError());
  }
  SetConsoleCtrlHandler(OnControl, TRUE);
  g_area.previousFilter = SetUnhandledExceptionFilter(OnCrash);
  g_area.previousTerminate = std::set_terminate(OnTerminate);
  return {};
}

}  // namespace

base::Result<std::unique_ptr<Terminal>> OpenTerminal(int input, int output) {
  HANDLE in = GetStdHandle(input == 0 ? STD_INPUT_HANDLE : STD_ERROR_HANDLE);
  HANDLE out = GetStdHandle(output == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD inMode = 0;
  if (in == INVALID_HANDLE_VALUE || in == nullptr || !GetConsoleMode(in, &inMode))
    return NotATerminal(input, "console");
  if (g_area.armed.exchange(true)) return SessionRunning();
  Claim(in, inMode, out);

  HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (wake == nullptr) {
    g_area.armed.store(false);
    return SystemError(ErrorCode::kTerminal, "creating an event", GetLastError());
  }
  g_area.wake = wake;
  auto terminal =
      std::make_unique<ConsoleTerminal>(SizeSource(), std::make_shared<EventWaker>(wake));
  base::Status modes = SetModes();
  return FinishOpening(std::move(terminal), std::move(modes));
}

}  // namespace term
