// The SGR state of styled text, and the rewriting of styled text so that
// every line is self-contained and an outer style lies under inner spans.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace term {

// Graphic attributes as far as styled text uses them: the on/off attributes
// 1–9, a foreground and a background colour (as SGR parameters).
struct SgrState {
  uint16_t attrs = 0;  // bit n: attribute n (1 bold, 2 faint, 3 italic, 4 underline, ...)
  std::string fg;      // e.g. "31", "38;5;196", "38;2;1;2;3"; empty: default
  std::string bg;

  bool Empty() const { return attrs == 0 && fg.empty() && bg.empty(); }

  // Applies the parameters of one SGR sequence (the text between "ESC [" and
  // "m"); an empty text or a 0 resets. Unknown parameters are ignored.
  void Apply(std::string_view params);

  // The parameters that set this state from a reset: "1;38;5;196".
  std::string Params() const;

  // inner's attributes added to this one; inner's colours win where set.
  SgrState Under(const SgrState& inner) const;

  friend bool operator==(const SgrState&, const SgrState&) = default;
};

// Styled text with `outer` under it: the outer attributes hold wherever the
// text sets nothing else and resume after each inner span; every line is
// closed with a reset where something is open and opens again what carries
// over. SGR sequences are rewritten to the minimum; other escapes are kept.
// Lines without visible text get no sequences.
std::string ComposeStyled(std::string_view text, const SgrState& outer);

// The parameter text of an SGR sequence ("ESC [ params m"), or nothing when
// esc is some other escape.
bool SgrParams(std::string_view esc, std::string_view* params);

}  // namespace term
