/*
 * Checks how text becomes a TCP port number, first through a table of spellings with the number or
 * the exact error text, then through a whole dial. The dial has to fail on the port itself, and a
 * real loopback listener shows that no connection was made.
 */
#include "client/port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "client/conn.h"
#include "support/loopback.h"

namespace client {
namespace {

// Numbers outside the range and text that is no number fail differently: "65536" is an invalid
// port, while "8o" is taken for a service name and is unknown. A sign is accepted as long as the
// value fits, so "-0" is 0.
TEST(LookupPortTest, NumbersInRangeAndServiceNames) {
  const struct {
    std::string port;
    std::optional<uint16_t> want;  // nothing: the error below
    std::string error;
  } kCases[] = {
      {"0", 0, ""},
      {"4242", 4242, ""},
      {"65535", 65535, ""},
      {"+80", 80, ""},
      {"-0", 0, ""},
      {"0004242", 4242, ""},
      {"http", 80, ""},
      {"HTTPS", 443, ""},
      {"65536", std::nullopt, "address 65536: invalid port"},
      {"70556", std::nullopt, "address 70556: invalid port"},
      {"-1", std::nullopt, "address -1: invalid port"},
      {"99999999999999999999999", std::nullopt, "address 99999999999999999999999: invalid port"},
      {"8o", std::nullopt, "lookup tcp/8o: unknown port"},
      {"80 ", std::nullopt, "lookup tcp/80 : unknown port"},
      {"kein-dienst", std::nullopt, "lookup tcp/kein-dienst: unknown port"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.port);
    const base::Result<uint16_t> got = LookupPort(c.port);
    if (c.want) {
      ASSERT_TRUE(got.ok()) << got.error().text();
      EXPECT_EQ(*c.want, *got);
    } else {
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(c.error, got.error().text());
    }
  }
}

// A port number that is too large must not be cut to 16 bits: the dial fails
// at once and the listener on the low 16 bits of that number sees nothing.
TEST(LookupPortTest, DialRefusesAPortOutOfRangeWithoutConnecting) {
  auto listener = test_support::LoopbackListener::Open();
  ASSERT_TRUE(listener.ok());
  // For a listener on port 40000 this is 105536, whose low 16 bits are 40000 again.
  const std::string port = std::to_string(listener->port() + 65536);
  TlsSettings tls;
  tls.serverName = "127.0.0.1";
  const auto conn =
      Dial(std::chrono::steady_clock::now() + std::chrono::seconds(5), "127.0.0.1:" + port, tls);
  ASSERT_FALSE(conn.ok());
  EXPECT_EQ("dial tcp: address " + port + ": invalid port", conn.error().text());
  // Nothing may arrive within the 100 ms; an accepted connection would mean the port had been cut.
  EXPECT_FALSE(listener->Accept(std::chrono::milliseconds(100)).ok());
}

}  // namespace
}  // namespace client
