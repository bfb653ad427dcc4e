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

  friend bool operator==(const textField&, const textField&) = default;
};

}  // namespace tui
