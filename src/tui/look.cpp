// The named styles, the suit table lookup and the two text helpers.
#include "tui/look.h"

#include "term/text.h"

namespace tui {

// The named styles are fixed at start-up and hold colours as text, so each string_view constant
// from the header is first turned into a std::string.
const term::Style brightStyle = term::Style{}.Foreground("15");
const term::Style redSuitStyle = term::Style{}.Foreground(std::string(colorRed));
const term::Style blackSuitStyle = term::Style{}.Foreground("255");
const term::Style faintStyle = term::Style{}.Faint();
const term::Style boldStyle = term::Style{}.Bold();
const term::Style accentStyle = term::Style{}.Foreground(std::string(colorAccent));
const term::Style greenStyle = term::Style{}.Foreground(std::string(colorGreen));
const term::Style alertStyle = term::Style{}.Foreground(std::string(colorAlert));

const term::Style seatBoxStyle =
    term::Style{}.Border(term::kRoundedBorder).Width(14).MinHeight(3).Pad({0, 1, 0, 1});
const term::Style mineBoxStyle =
    term::Style{}.Border(term::kHeavyBorder).Width(30).MinHeight(3).Pad({0, 1, 0, 1});
const term::Style feltBoxStyle = term::Style{}
                                     .Border(term::kRoundedBorder)
                                     .Width(28)
                                     .MinHeight(5)
                                     .Pad({0, 1, 0, 1})
                                     .AlignH(term::Align::kCenter);

// The letter must match exactly: 'h' gives "♥", while 'H' or a digit gives nothing. The returned
// view points at a string literal of the table, so it stays valid for the whole run.
std::optional<std::string_view> suitSymbol(char letter) {
  for (const SuitSymbol& s : suitSymbols) {
    if (s.letter == letter) return s.symbol;
  }
  return std::nullopt;
}

std::string formatChips(int64_t amount) {
  // The magnitude as unsigned, so that the most negative amount has one too.
  const uint64_t magnitude =
      amount < 0 ? uint64_t{0} - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  const std::string digits = std::to_string(magnitude);
  std::string out;
  // Room for the digits, at most one dot per three digits, and a sign, so the loop needs no
  // reallocation.
  out.reserve(digits.size() + digits.size() / 3 + 1);
  if (amount < 0) out += '-';
  for (size_t i = 0; i < digits.size(); ++i) {
    // A dot goes in wherever the digits still to come form whole groups of three: the 7 digits of
    // 1234567 get one before index 1 and one before index 4. Without i > 0, 123456 would start
    // with a dot.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

std::string padRight(std::string_view text, int width) { return term::PadRight(text, width); }

}  // namespace tui
