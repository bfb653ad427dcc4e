// The look of every screen in one place: the named colours and styles, the
// suit symbols, and the two text helpers all screens use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "term/style.h"

namespace tui {

inline constexpr std::string_view colorAccent = "214";  // orange
inline constexpr std::string_view colorGreen = "82";    // bright green
inline constexpr std::string_view colorRed = "196";     // red
inline constexpr std::string_view colorAlert = "203";   // light red

// Text styles.
extern const term::Style brightStyle;     // foreground "15"
extern const term::Style redSuitStyle;    // foreground colorRed
extern const term::Style blackSuitStyle;  // foreground "255"
extern const term::Style faintStyle;
extern const term::Style boldStyle;
extern const term::Style accentStyle;  // foreground colorAccent
extern const term::Style greenStyle;   // foreground colorGreen
extern const term::Style alertStyle;   // foreground colorAlert

// Box styles: light rounded 14×3, heavy 30×3, light rounded 28×5 centred;
// padding one blank left and right.
extern const term::Style seatBoxStyle;
extern const term::Style mineBoxStyle;
extern const term::Style feltBoxStyle;

// Suit letter to symbol: 'c' "♣", 'd' "♦", 'h' "♥", 's' "♠"; nothing else.
struct SuitSymbol {
  char letter;
  std::string_view symbol;
};
inline constexpr SuitSymbol suitSymbols[] = {{'c', "♣"}, {'d', "♦"}, {'h', "♥"}, {'s', "♠"}};
std::optional<std::string_view> suitSymbol(char letter);

// Chip amounts with "." between groups of three digits: 1234567 → "1.234.567".
std::string formatChips(int64_t amount);

// The text followed by blanks up to `width` cells (widest line; never cuts).
std::string padRight(std::string_view text, int width);

}  // namespace tui
