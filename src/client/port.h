// The port of a "host:port" address: a decimal number from 0 to 65535 or the
// name of a TCP service, read as Go's dialer reads it.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.h"

namespace client {

// The port number. A decimal text (an optional sign, then digits) must lie in
// 0..65535: otherwise "address <port>: invalid port". Any other text is looked
// up as a TCP service name, without regard to letter case: an unknown one
// gives "lookup tcp/<port>: unknown port". Nothing is connected.
base::Result<uint16_t> LookupPort(std::string_view port);

}  // namespace client
