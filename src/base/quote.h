// Quoting of a text for messages to the player or operator: the text in double
// quotes with backslash escapes, every printable character kept as it is.
#pragma once

#include <string>
#include <string_view>

namespace base {

// '"' and '\\' get a backslash; \a \b \f \n \r \t \v for those controls; \xHH
// for other control characters and for bytes that are not valid UTF-8; \uHHHH
// (\UHHHHHHHH above U+FFFF) for other non-printable characters. Printable are
// letters, marks, numbers, punctuation, symbols and the ASCII space.
std::string Quote(std::string_view s);

// Whether a code point counts as printable in the sense above.
bool IsPrintable(char32_t cp);

}  // namespace base
