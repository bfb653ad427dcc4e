// The longest line of the wire protocol either side reads.
#pragma once

#include <cstddef>

namespace protocol {

// Bytes before the newline, a carriage return right before it included. A
// longer line ends the connection: the client's reader and the server's
// splitter both hold to this.
inline constexpr size_t kMaxLineBytes = 65535;

}  // namespace protocol
