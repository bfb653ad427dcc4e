// Lines that the connection tests exchange, written out as they go over the
// wire, so that a test also catches a change in what goes out.
#pragma once

#include <string>
#include <string_view>

namespace client_test {

inline constexpr std::string_view kPong = R"({"t":"pong","d":{}})";  // without its line break
inline constexpr std::string_view kPing = "{\"t\":\"ping\",\"d\":{}}\n";

// An "account" line with its line break.
inline std::string account(int balance) {
  return R"({"t":"account","d":{"balance":)" + std::to_string(balance) + "}}\n";
}

}  // namespace client_test
