// What the fuzz targets share: stopping on a broken property with the input
// in hex, and telling control characters in text.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/utf8.h"

namespace fuzz {

inline void Check(bool ok, const char* what, std::string_view input) {
  if (ok) return;
  std::fprintf(stderr, "property broken: %s\ninput (%zu bytes):", what, input.size());
  for (unsigned char c : input) std::fprintf(stderr, " %02x", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

// Whether text holds a C0 or C1 control character or DEL.
inline bool HasControl(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const base::Rune r = base::DecodeRune(text.substr(i));
    if (r.cp < 0x20 || (r.cp >= 0x7f && r.cp <= 0x9f)) return true;
    i += r.size;
  }
  return false;
}

}  // namespace fuzz
