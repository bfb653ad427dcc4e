// Console input records turned into the bytes a terminal would send, so that
// the one key decoder (keys.h) serves the Windows console too: text as UTF-8,
// control keys as C0 bytes, the others as xterm's escape sequences with its
// modifier parameter; a changed window size becomes a resize. Plain data in and out, so that it is
// testable anywhere.
#pragma once

#include <cstdint>
#include <string>

namespace term {

// The virtual-key codes and control-key states the translation looks at (the
// values Windows uses).
namespace vk {
inline constexpr uint16_t kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kEscape = 0x1B;
inline constexpr uint16_t kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24;
inline constexpr uint16_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
inline constexpr uint16_t kInsert = 0x2D, kDelete = 0x2E, kF1 = 0x70, kF12 = 0x7B;
}  // namespace vk

namespace keystate {
inline constexpr uint32_t kRightAlt = 0x01, kLeftAlt = 0x02, kRightCtrl = 0x04, kLeftCtrl = 0x08;
inline constexpr uint32_t kShift = 0x10;
}  // namespace keystate

// The kinds of input record (the values Windows uses).
namespace record {
inline constexpr uint16_t kKey = 0x0001, kMouse = 0x0002, kWindowBufferSize = 0x0004;
inline constexpr uint16_t kMenu = 0x0008, kFocus = 0x0010;
}  // namespace record

// One KEY_EVENT record.
struct ConsoleKey {
  bool down = true;
  uint16_t repeat = 1;
  uint16_t virtualKey = 0;
  char16_t unit = 0;   // the UTF-16 code unit the key types, 0 for none
  uint32_t state = 0;  // keystate bits
};

// One input record: its kind, and for a key record the key.
struct ConsoleRecord {
  uint16_t kind = record::kKey;
  ConsoleKey key;
};

class ConsoleInput {
 public:
  // Appends the bytes of one record to out (see Key). True when the record
  // reports a changed window size, which the loop takes as a resize; mouse,
  // menu and focus records give nothing.
  bool Record(const ConsoleRecord& record, std::string& out);

  // Appends the bytes of one key record to out. Releases, lone modifier keys
  // and keys without a meaning here add nothing; a high surrogate waits for
  // the low one in the next record.
  void Key(const ConsoleKey& key, std::string& out);

 private:
  char16_t high_ = 0;
};

}  // namespace term
