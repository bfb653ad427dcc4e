// Repairs of a received line for what the JSON parser refuses but the reading
// conventions accept. The parser refuses every line that needs one of them, so
// they run only after it has refused a line, and the line is parsed again.
#pragma once

#include <string>
#include <string_view>

namespace protocol {

// `line` with, inside every string, each byte that is not valid UTF-8 replaced
// by U+FFFD and each \uD800-\uDFFF escape that is not part of a high-low pair
// replaced by \uFFFD. Bytes outside strings stay as they are.
void MendTexts(std::string_view line, std::string& out);

// Overwrites, in place and with the same length, every well-formed number
// outside strings that no 64-bit integer or double can hold (such as
// 99999999999999999999 or 1e999) with 0.5 padded by blanks. No field takes a
// fractional number, so such a value still fails where a field reads it and
// is skipped where nothing does. Returns whether anything was replaced.
bool ReplaceHugeNumbers(std::string& text);

}  // namespace protocol
