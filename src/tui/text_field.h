// A single-line input edited only at its end: used for the login name, the
// password and typed chip amounts.
#pragma once

#include <string>

#include "term/key.h"

namespace tui {

struct textField {
  std::string value;    // what has been typed (UTF-8)
  bool masked = false;  // drawn as one "•" per code point
  bool digits = false;  // takes only 0 to 9

  // Applies one key press. True when the field took the key (also when a
  // digits-only field swallowed it without appending anything).
  bool handle(const term::KeyPress& key);

  // The field as drawn: the value (or its mask) followed by the cursor "▏".
  std::string view() const;

  // The same in at most `cells` terminal cells: when the text is longer, its
  // end stays in view, the cursor included, and "…" stands for what is cut off
  // in front.
  std::string view(int cells) const;

  friend bool operator==(const textField&, const textField&) = default;
};

}  // namespace tui
