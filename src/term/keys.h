// Decoding the keyboard's byte stream into key presses.
//
// Terminals send keys as bytes: text as UTF-8, control keys as C0 bytes and
// everything else as escape sequences (CSI "ESC [", SS3 "ESC O"). A lone ESC
// byte is the Escape key only when nothing follows it for a short while, so
// the decoder keeps bytes that may begin a longer sequence until more arrive
// or a timeout passes. It never reads a clock itself: the caller hands in the
// time of each read, which keeps it a pure function of its input.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "term/key.h"

namespace term {

// A sequence too long to wait for whole is swallowed piece by piece as it
// arrives, until it ends or the terminal goes quiet: which kind is running.
enum class SequenceSkip : uint8_t { kNone, kCsiParameters, kCsiIntermediates, kSs3, kString };

// The terminal's answer to a mode query (DECRQM: "CSI ? mode ; value $ y").
// value: 0 mode unknown, 1 set, 2 reset, 3 permanently set, 4 permanently reset.
struct ModeReport {
  int mode = 0;
  int value = 0;
  friend bool operator==(const ModeReport&, const ModeReport&) = default;
};

// The terminal's answer to the primary device attributes query ("CSI ? ... c").
// Every terminal answers it, so it marks the end of the answers to earlier queries.
struct DeviceAttributes {
  friend bool operator==(const DeviceAttributes&, const DeviceAttributes&) = default;
};

using InputEvent = std::variant<KeyPress, ModeReport, DeviceAttributes>;

class KeyDecoder {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // How long a lone ESC waits for the rest of a sequence. The wait starts
  // again with every read that adds bytes.
  static constexpr std::chrono::milliseconds kEscTimeout{50};

  // Decodes bytes read at `now` and appends the events to out. An unfinished
  // escape sequence or UTF-8 character is kept for the next read.
  void Feed(std::string_view bytes, TimePoint now, std::vector<InputEvent>& out);

  // The moment at which kept bytes are to be settled; none when nothing is
  // kept and no long sequence is being swallowed.
  std::optional<TimePoint> Deadline() const;

  // Settles kept bytes once their deadline has passed: a lone ESC becomes
  // "esc", ESC with one more byte the alt chord of that byte, anything longer
  // is swallowed.
  void Expire(TimePoint now, std::vector<InputEvent>& out);

 private:
  void Decode(bool settle, std::vector<InputEvent>& out);

  std::string pending_;
  SequenceSkip skip_ = SequenceSkip::kNone;
  TimePoint lastRead_{};
};

}  // namespace term
