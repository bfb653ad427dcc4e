// "host:port" as the dialer takes it, with the dialer's error texts.
#include <string>

#include "base/host_port.h"
#include "client/conn.h"

namespace client {

namespace {

// The switch has no default, so a compiler that checks enum switches can point out an unhandled
// fault; the last return serves values outside the listed ones.
std::string_view Reason(base::HostPortFault fault) {
  switch (fault) {
    case base::HostPortFault::kMissingPort:
      return "missing port in address";
    case base::HostPortFault::kTooManyColons:
      return "too many colons in address";
    case base::HostPortFault::kMissingBracket:
      return "missing ']' in address";
    case base::HostPortFault::kStrayOpen:
      return "unexpected '[' in address";
    case base::HostPortFault::kStrayClose:
      return "unexpected ']' in address";
  }
  return "invalid address";
}

}  // namespace

// base::SplitHostPort does the parsing; this adds the address as given to the error text and
// copies host and port into strings, so the result does not depend on addr's lifetime.
base::Result<HostPort> SplitHostPort(std::string_view addr) {
  const base::HostPort split = base::SplitHostPort(addr);
  if (split.fault) {
    return base::Error(base::ErrorCode::kInvalidArgument,
                       "address " + std::string(addr) + ": " + std::string(Reason(*split.fault)));
  }
  return HostPort{std::string(split.host), std::string(split.port)};
}

}  // namespace client
