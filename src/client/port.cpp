#include "client/port.h"

#include <array>
#include <optional>
#include <string>

#include "client/socket_ops.h"

namespace client {

namespace {

// The services a name lookup finds even on a system without a services file.
struct Service {
  std::string_view name;
  uint16_t port;
};
constexpr std::array<Service, 14> kWellKnown = {{
    {"ftp", 21},
    {"ftps", 990},
    {"gopher", 70},
    {"http", 80},
    {"https", 443},
    {"imap2", 143},
    {"imap3", 220},
    {"imaps", 993},
    {"pop3", 110},
    {"pop3s", 995},
    {"smtp", 25},
    {"submissions", 465},
    {"ssh", 22},
    {"telnet", 23},
}};

// Longer service names are refused without a lookup.
constexpr size_t kMaxServiceName = 32;

constexpr int64_t kBig = int64_t{1} << 30;  // stands for every number from here on

// A decimal text with an optional sign, or nothing when it holds anything
// else. Reading stops once the number is far outside the port range, so the
// rest of a long number is not looked at.
std::optional<int64_t> Decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    if (n >= kBig) break;
    n = n * 10 + (c - '0');
  }
  return negative ? -n : n;
}

std::optional<uint16_t> ServicePort(std::string_view name) {
  if (name.size() > kMaxServiceName) return std::nullopt;
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (const std::optional<uint16_t> listed = SystemServicePort(lower)) return listed;
  for (const Service& s : kWellKnown) {
    if (s.name == lower) return s.port;
  }
  return std::nullopt;
}

}  // namespace

base::Result<uint16_t> LookupPort(std::string_view port) {
  if (const std::optional<int64_t> number = Decimal(port)) {
    if (*number < 0 || *number > 65535) {
      return base::Error(base::ErrorCode::kInvalidArgument,
                         "address " + std::string(port) + ": invalid port");
    }
    return static_cast<uint16_t>(*number);
  }
  if (const std::optional<uint16_t> service = ServicePort(port)) return *service;
  return base::Error(base::ErrorCode::kResolve,
                     "lookup tcp/" + std::string(port) + ": unknown port");
}

}  // namespace client
