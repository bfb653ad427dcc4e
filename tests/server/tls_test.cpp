// The server's TLS: which cipher suites TLS 1.2 gets, and how long a peer
// may take to shake hands.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "client/unique_fd.h"
#include "server/harness.h"

namespace server_test {
namespace {

using namespace std::chrono_literals;

client::UniqueFd tcpTo(uint16_t port) {
  client::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return {};
  timeval tv{10, 0};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  return fd;
}

// A TLS 1.2 handshake offering only `ciphers`; whether it succeeded.
bool handshakeWith(uint16_t port, const std::string& caFile, const char* ciphers) {
  client::UniqueFd fd = tcpTo(port);
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(SSL_CTX_new(TLS_client_method()),
                                                        SSL_CTX_free);
  SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
  SSL_CTX_set_max_proto_version(ctx.get(), TLS1_2_VERSION);
  SSL_CTX_load_verify_locations(ctx.get(), caFile.c_str(), nullptr);
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
  if (SSL_CTX_set_cipher_list(ctx.get(), ciphers) != 1) return false;
  std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(ctx.get()), SSL_free);
  SSL_set_fd(ssl.get(), fd.get());
  const bool ok = SSL_connect(ssl.get()) == 1;
  ERR_clear_error();
  return ok;
}

TEST(Tls, TlsTwelveOffersAuthenticatedEncryptionOnly) {
  Harness h;
  struct Case {
    const char* ciphers;
    bool accepted;
  };
  const Case kCases[] = {
      {"ECDHE-ECDSA-AES128-GCM-SHA256", true}, {"ECDHE-ECDSA-AES256-GCM-SHA384", true},
      {"ECDHE-ECDSA-CHACHA20-POLY1305", true}, {"ECDHE-ECDSA-AES128-SHA", false},
      {"ECDHE-ECDSA-AES256-SHA384", false},    {"ECDHE-ECDSA-AES128-SHA256", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.ciphers);
    EXPECT_EQ(handshakeWith(h.port(), h.caFile(), c.ciphers), c.accepted);
  }
}

// Whether the server ends the connection within the wait; the socket's own
// time-out bounds every read.
bool closedByServer(int fd, std::chrono::milliseconds wait) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
  char buf[256];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) return true;  // end or reset
  }
}

TEST(Tls, APeerThatDoesNotFinishTheHandshakeInTimeIsClosed) {
  HarnessOptions o;
  o.net.handshakeTimeout = 300ms;  // the login deadline stays at 30 s
  Harness h(o);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case kCases[] = {
      {"silent", ""},
      {"half a hello", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    client::UniqueFd fd = tcpTo(h.port());
    ASSERT_TRUE(fd.get() >= 0);
    if (!c.bytes.empty()) {
      ASSERT_EQ(::write(fd.get(), c.bytes.data(), c.bytes.size()), 11);
    }
    EXPECT_TRUE(closedByServer(fd.get(), 5s));
  }
  // Somebody quick is let in all the same.
  EXPECT_TRUE(h.Register("Flott"));
}

}  // namespace
}  // namespace server_test
