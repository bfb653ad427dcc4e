// What the terminal back ends share: the bytes that set the terminal up and
// put it back, and the steps of opening and running one that do not depend
// on the operating system.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "base/result.h"
#include "term/terminal.h"

namespace term {

// Cursor hidden, auto-wrap off: the renderer places every cell itself.
inline constexpr std::string_view kSetupText = "\x1b[?25l\x1b[?7l";
// Ends a synchronized update that may be open, resets the pen, then shows
// the cursor and turns auto-wrap back on; the second text leaves the
// alternate screen first.
inline constexpr std::string_view kRestoreMainText = "\x1b[?2026l\x1b[m\x1b[?7h\x1b[?25h";
inline constexpr std::string_view kRestoreAltText = "\x1b[?2026l\x1b[m\x1b[?1049l\x1b[?7h\x1b[?25h";

// The size assumed when the system does not tell.
inline constexpr WindowSize kFallbackSize{80, 24};

// The error for an input that is not a terminal (`kind`: what this system
// calls one).
base::Error NotATerminal(int input, std::string_view kind);

// The error for a second session in one process.
base::Error SessionRunning();

// The milliseconds from now until `until`, rounded up; 0 once it has passed.
int64_t MillisecondsUntil(Terminal::TimePoint until);

// Runs job on a detached thread.
base::Status StartThread(std::function<void()> job);

// The last step of opening a terminal: after its input modes were set
// (`modes`: how that went), the set-up bytes. On failure the terminal is
// put back and the error returned.
base::Result<std::unique_ptr<Terminal>> FinishOpening(std::unique_ptr<Terminal> terminal,
                                                      base::Status modes);

}  // namespace term
