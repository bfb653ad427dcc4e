// Texts from the server made fit for the screen.
#pragma once

#include <string>
#include <string_view>

namespace tui {

// The text with every control character (C0, DEL, C1) and every byte that is
// not valid UTF-8 replaced by U+FFFD; everything else stays as it is. Each
// text from the server goes through this once, where it enters a view or a
// narration line: a line break in a name would make its box taller, and an
// ESC would start an escape sequence inside the view.
std::string safeText(std::string_view text);

}  // namespace tui
