// Small UTF-8 helpers with the convention used everywhere in this program:
// every byte that does not start a valid sequence counts as one bad byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

inline constexpr char32_t kReplacement = 0xFFFD;

struct Rune {
  char32_t cp;  // the code point, or kReplacement for a bad byte
  size_t size;  // bytes taken: 1 to 4; 1 for a bad byte; 0 only for empty input
  bool valid;   // false for a bad byte
};

// Decodes the sequence at the start of s. Overlong forms, surrogates, code
// points above U+10FFFF and cut-off sequences are bad bytes.
Rune DecodeRune(std::string_view s);

void AppendRune(std::string& out, char32_t cp);

bool IsValidUtf8(std::string_view s);

// Number of code points (a bad byte counts as one).
size_t CountRunes(std::string_view s);

// The byte length of s without its last code point (a bad byte counts as one).
size_t DropLastRune(std::string_view s);

}  // namespace base
