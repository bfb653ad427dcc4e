/*
 * Turns a style's colour text into a cell colour: hex texts go to a helper, digits are folded into
 * a running number. Malformed text yields the default-constructed colour, not an error.
 */
#include "term/style_color.h"

#include <cstdint>

namespace term {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The caller must pass 3 or 6 characters, since d holds six.
CellColor HexColor(std::string_view hex) {
  int d[6];
  for (size_t i = 0; i < hex.size(); ++i) {
    d[i] = HexDigit(hex[i]);
    if (d[i] < 0) return {};
  }
  if (hex.size() == 3) {
    // Times 17 doubles a digit: 'f' gives 15 * 17 = 255, as "ff" would.
    return CellColor::Rgb(static_cast<uint8_t>(d[0] * 17), static_cast<uint8_t>(d[1] * 17),
                          static_cast<uint8_t>(d[2] * 17));
  }
  return CellColor::Rgb(static_cast<uint8_t>(d[0] * 16 + d[1]),
                        static_cast<uint8_t>(d[2] * 16 + d[3]),
                        static_cast<uint8_t>(d[4] * 16 + d[5]));
}

}  // namespace

CellColor StyleColor(std::string_view color) {
  if (color.empty()) return {};
  if (color[0] == '#') {
    const std::string_view hex = color.substr(1);
    if (hex.size() != 3 && hex.size() != 6) return {};
    return HexColor(hex);
  }
  // A decimal number of any length: only its low three bytes matter, so keep
  // it modulo 2^24 and remember whether it ever reached 256.
  uint32_t low = 0;
  bool large = false;
  for (char c : color) {
    if (c < '0' || c > '9') return {};
    // low stays below 2^24 between rounds, so this cannot overflow 32 bits. "300" is 0x00012C and
    // gives Rgb(0, 1, 44); "007" stays palette entry 7.
    low = (low * 10 + static_cast<uint32_t>(c - '0'));
    if (low >= 256) large = true;
    low &= 0xFFFFFFu;
  }
  if (large) {
    return CellColor::Rgb(static_cast<uint8_t>(low >> 16), static_cast<uint8_t>(low >> 8),
                          static_cast<uint8_t>(low));
  }
  return CellColor::Palette(static_cast<uint8_t>(low));
}

}  // namespace term
