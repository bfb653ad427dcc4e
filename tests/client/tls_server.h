// A TLS server on loopback for the connection tests, with self-signed
// certificates made on the spot.
#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace client_test {

struct Certificate {
  std::shared_ptr<EVP_PKEY> key;
  std::shared_ptr<X509> cert;
  std::string pem;  // the certificate alone
};

// A self-signed certificate for the given DNS names and IP addresses.
Certificate MakeCertificate(const std::vector<std::string>& dns, const std::vector<std::string>& ips);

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
  explicit TlsServer(const Certificate& cert);  // listens on 127.0.0.1, any port
  ~TlsServer();
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  std::string Addr() const;  // "127.0.0.1:<port>"
  int ListenFd() const { return listen_fd_; }

  // Waits for a connection and runs the handshake; nothing when none came
  // in time or the handshake failed.
  std::unique_ptr<TlsPeer> Accept(std::chrono::milliseconds wait = std::chrono::seconds(20));

 private:
  int listen_fd_ = -1;
  int port_ = 0;
  SSL_CTX* ctx_ = nullptr;
};

// A loopback listener that never accepts.
class SilentListener {
 public:
  enum Kind {
    kNeverSpeaks,   // the TCP connect succeeds, then nothing comes
    kNeverAnswers,  // its queue is full, so a connect gets no answer at all
  };
  explicit SilentListener(Kind kind);
  ~SilentListener();
  std::string Addr() const;

 private:
  int fd_ = -1;
  int filler_ = -1;
  int port_ = 0;
};

}  // namespace client_test
