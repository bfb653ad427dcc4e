// Splitting "host:port" the way addresses are written on command lines:
// the port after the last colon, IPv6 literals in brackets.
#include <string>

#include "client/conn.h"

namespace client {

namespace {

base::Result<HostPort> Fail(std::string_view addr, std::string_view reason) {
  return base::Error(base::ErrorCode::kInvalidArgument,
                     "address " + std::string(addr) + ": " + std::string(reason));
}

}  // namespace

base::Result<HostPort> SplitHostPort(std::string_view addr) {
  constexpr std::string_view kMissingPort = "missing port in address";
  constexpr std::string_view kTooManyColons = "too many colons in address";

  const size_t last = addr.rfind(':');
  if (last == std::string_view::npos) return Fail(addr, kMissingPort);

  std::string_view host;
  size_t open_end = 0;   // "[" may not appear from here on
  size_t close_end = 0;  // "]" may not appear from here on
  if (!addr.empty() && addr[0] == '[') {
    const size_t close = addr.find(']');
    if (close == std::string_view::npos) return Fail(addr, "missing ']' in address");
    if (close + 1 == addr.size()) return Fail(addr, kMissingPort);
    if (close + 1 != last) {
      if (addr[close + 1] == ':') return Fail(addr, kTooManyColons);
      return Fail(addr, kMissingPort);
    }
    host = addr.substr(1, close - 1);
    open_end = 1;
    close_end = close + 1;
  } else {
    host = addr.substr(0, last);
    if (host.find(':') != std::string_view::npos) return Fail(addr, kTooManyColons);
  }
  if (addr.find('[', open_end) != std::string_view::npos)
    return Fail(addr, "unexpected '[' in address");
  if (addr.find(']', close_end) != std::string_view::npos)
    return Fail(addr, "unexpected ']' in address");
  return HostPort{std::string(host), std::string(addr.substr(last + 1))};
}

}  // namespace client
