/*
 * Splits an address into host and port views and, as a separate step, turns port text into a
 * number. SplitHostPort does not check the port's digits, so a caller that needs a number passes
 * the port on to PortNumber.
 */
#include "base/host_port.h"

namespace base {

namespace {

HostPort Fault(HostPortFault fault) { return HostPort{{}, {}, fault}; }

}  // namespace

HostPort SplitHostPort(std::string_view address) {
  const size_t last = address.rfind(':');
  if (last == std::string_view::npos) return Fault(HostPortFault::kMissingPort);

  std::string_view host;
  size_t openFrom = 0;   // "[" may not appear from here on
  size_t closeFrom = 0;  // "]" may not appear from here on
  // A colon was found, so the address has at least one character.
  if (address[0] == '[') {
    const size_t close = address.find(']');
    if (close == std::string_view::npos) return Fault(HostPortFault::kMissingBracket);
    if (close + 1 == address.size()) return Fault(HostPortFault::kMissingPort);
    // In "[::1]:4242" the bracket closes at 4 and the last colon is at 5, so they are adjacent as
    // required.
    if (close + 1 != last) {
      return Fault(address[close + 1] == ':' ? HostPortFault::kTooManyColons
                                             : HostPortFault::kMissingPort);
    }
    host = address.substr(1, close - 1);
    openFrom = 1;
    closeFrom = close + 1;
  } else {
    host = address.substr(0, last);
    if (host.find(':') != std::string_view::npos) return Fault(HostPortFault::kTooManyColons);
  }
  if (address.find('[', openFrom) != std::string_view::npos) {
    return Fault(HostPortFault::kStrayOpen);
  }
  if (address.find(']', closeFrom) != std::string_view::npos) {
    return Fault(HostPortFault::kStrayClose);
  }
  return HostPort{host, address.substr(last + 1), std::nullopt};
}

std::optional<uint16_t> PortNumber(std::string_view port) {
  // Five digits keep n at 99999 or less, far from overflow. Leading zeros count: "00080" gives 80,
  // "000080" nothing.
  if (port.empty() || port.size() > 5) return std::nullopt;
  uint32_t n = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint32_t>(c - '0');
  }
  if (n > 65535) return std::nullopt;
  return static_cast<uint16_t>(n);
}

}  // namespace base
