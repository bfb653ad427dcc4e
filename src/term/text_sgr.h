// Rewriting styled text so that every line is self-contained and an outer
// style lies under inner spans.
#pragma once

#include <string>
#include <string_view>

#include "term/pen.h"

namespace term {

// Styled text with `outer` under it: the outer attributes hold wherever the
// text sets nothing else and resume after each inner span; every line is
// closed with a reset where something is open and opens again what carries
// over. SGR sequences are rewritten to the minimum; other escapes are kept.
// Lines without visible text get no sequences. Colours are kept as they are
// (no profile brings them down here).
std::string ComposeStyled(std::string_view text, const Pen& outer);

// Applies the SGR sequence esc to pen; false (and pen unchanged) when esc
// is some other escape.
bool ApplySgrEscape(std::string_view esc, Pen& pen);

}  // namespace term
