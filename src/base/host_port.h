// Addresses as command lines write them: "host:port", the port after the last
// colon, an IPv6 literal in brackets ("[::1]:4242"). The host may be empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace base {

// Why a text is not "host:port".
enum class HostPortFault {
  kMissingPort,     // no colon, or none right after "]"
  kTooManyColons,   // a colon in the host outside brackets, or after the port's colon
  kMissingBracket,  // "[" without "]"
  kStrayOpen,       // "[" anywhere but at the start
  kStrayClose,      // "]" anywhere but right before the port's colon
};

// The parts of an address, views into the text split; or the fault.
struct HostPort {
  std::string_view host;  // without brackets
  std::string_view port;  // as written, perhaps empty
  std::optional<HostPortFault> fault;
};

HostPort SplitHostPort(std::string_view address);

// A port written as up to five decimal digits from 0 to 65535; nothing
// otherwise.
std::optional<uint16_t> PortNumber(std::string_view port);

}  // namespace base
