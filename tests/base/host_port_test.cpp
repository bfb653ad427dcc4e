/*
 * Table tests for two separate steps: cutting an address into host and port text, and reading port
 * text as a number. The split judges only colons and brackets, so a port such as "http" passes it
 * and is refused by the number step.
 */
#include "base/host_port.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

using Fault = HostPortFault;

// Brackets let a host contain colons and are not part of the result: "[::1]:4242" gives "::1" and
// "4242". Without them the same text has too many colons.
TEST(SplitHostPortTest, HostAndPortOrWhyNot) {
  const struct {
    std::string address;
    std::optional<Fault> fault;
    std::string host = {};
    std::string port = {};
  } kCases[] = {
      {"localhost:4242", std::nullopt, "localhost", "4242"},
      {"127.0.0.1:0", std::nullopt, "127.0.0.1", "0"},
      {"[::1]:4242", std::nullopt, "::1", "4242"},
      {"[fe80::1%eth0]:1", std::nullopt, "fe80::1%eth0", "1"},
      {"[::]:http", std::nullopt, "::", "http"},  // the port is split, not read
      {":4242", std::nullopt, "", "4242"},        // an empty host is the caller's to judge
      {"[]:1", std::nullopt, "", "1"},
      {"host:", std::nullopt, "host", ""},
      {"", Fault::kMissingPort},
      {"localhost", Fault::kMissingPort},
      {"[::1]", Fault::kMissingPort},
      {"[::1]x:80", Fault::kMissingPort},
      {"::1:4242", Fault::kTooManyColons},  // IPv6 without brackets
      {"[::1]:80:90", Fault::kTooManyColons},
      {"[::1:80", Fault::kMissingBracket},
      {"a[b:80", Fault::kStrayOpen},
      {"[a[b]:80", Fault::kStrayOpen},
      {"a]b:80", Fault::kStrayClose},
      {"[ab]:8]0", Fault::kStrayClose},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.address);
    const HostPort got = SplitHostPort(c.address);
    EXPECT_EQ(c.fault, got.fault);
    // On a fault only its kind is checked; host and port are left open.
    if (c.fault) continue;
    EXPECT_EQ(c.host, got.host);
    EXPECT_EQ(c.port, got.port);
  }
}

// Length counts as well as value: "00080" is 80, but the six digits of "000000" are refused
// although they amount to 0. Signs and spaces are refused too.
TEST(PortNumberTest, DecimalDigitsFromZeroTo65535) {
  const struct {
    std::string port;
    std::optional<uint16_t> want;
  } kCases[] = {
      {"0", 0},       {"4242", 4242}, {"65535", 65535}, {"00080", 80}, {"65536", {}}, {"99999", {}},
      {"000000", {}}, {"", {}},       {"+80", {}},      {"-1", {}},    {"80 ", {}},   {"http", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.port);
    EXPECT_EQ(c.want, PortNumber(c.port));
  }
}

}  // namespace
}  // namespace base
