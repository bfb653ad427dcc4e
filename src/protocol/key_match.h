// Matching JSON member names to the keys of the field tables (fields.h):
// without regard to the case of ASCII letters, and nothing else folded.
#pragma once

#include <cstddef>
#include <string_view>

namespace protocol {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Whether a member name fills the field with this key: "smallblind" and
// "SMALLBLIND" match "smallBlind"; "small_blind" and the Kelvin sign for a
// "K" do not.
constexpr bool KeyMatches(std::string_view key, std::string_view name) {
  if (key.size() != name.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    if (AsciiLower(key[i]) != AsciiLower(name[i])) return false;
  }
  return true;
}

}  // namespace protocol
