// Key presses as the runtime delivers them.
#pragma once

#include <cstdint>
#include <string>

namespace term {

// Modifier bits of a key press.
enum Mod : uint8_t {
  kModNone = 0,
  kModShift = 1 << 0,
  kModAlt = 1 << 1,
  kModCtrl = 1 << 2,
};

struct KeyPress {
  std::string text;  // what the key types; empty for keys that type nothing and for chords
  uint8_t mods = kModNone;
  std::string name;  // keystroke name: "a", "enter", "esc", "ctrl+c", "alt+x", "shift+tab",
                     // "space", "f5", ...

  // The key string handlers match on: the text, or the keystroke name when
  // the text is empty or a single blank.
  std::string String() const { return text.empty() || text == " " ? name : text; }

  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

struct WindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

}  // namespace term
