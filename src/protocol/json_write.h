// The JSON writing conventions of the wire protocol for single values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace protocol {

// s in double quotes: \" \\ \b \f \n \r \t; other controls below space as
// \u00xx; < > & as \u003c \u003e \u0026; U+2028 and U+2029 escaped; every byte
// that is not valid UTF-8 as \ufffd; everything else as it is.
void AppendJsonString(std::string& out, std::string_view s);

// Plain decimal, no fraction, no exponent.
void AppendJsonInt(std::string& out, int64_t v);
void AppendJsonUint(std::string& out, uint64_t v);

}  // namespace protocol
