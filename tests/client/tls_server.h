// The server's end of the TLS connection tests: a listener on loopback under
// a self-signed certificate, and blocking reads and writes on what it accepts.
#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/certificate.h"
#include "support/tls_listener.h"

namespace client_test {

using test_support::Certificate;

// Writes `pem` to a new file in the test's temporary folder and points
// SSL_CERT_FILE at it. Call before any thread starts.
void TrustOnly(const Certificate& cert);

// The server's side of one TLS connection (blocking).
class TlsPeer {
 public:
  TlsPeer(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
  ~TlsPeer();
  TlsPeer(const TlsPeer&) = delete;
  TlsPeer& operator=(const TlsPeer&) = delete;

  bool Write(std::string_view bytes);
  std::optional<std::string> ReadLine();  // nothing at the end or on an error
  std::string ServerName() const;         // the SNI the client sent; empty if none

  void CloseNotify();  // close_notify, then the socket
  void CloseTcp();     // the socket alone, at a record boundary
  void Reset();        // abort: the peer gets a TCP reset

 private:
  int fd_;
  SSL* ssl_;
  std::string buf_;
};

class TlsServer {
 public:
  explicit TlsServer(const Certificate& cert);  // on 127.0.0.1, any port; a failure fails the test

  std::string Addr() const;  // "127.0.0.1:<port>"
  int ListenFd() const;

  // Waits for a connection and runs the handshake; nothing when none came
  // in time or the handshake failed.
  std::unique_ptr<TlsPeer> Accept(std::chrono::milliseconds wait = std::chrono::seconds(20));

 private:
  std::optional<test_support::TlsListener> listener_;
};

}  // namespace client_test
