/*
 * The server side of TLS tests, built on OpenSSL. The server accepts a TCP connection, completes
 * the handshake and hands back a peer that owns both session and socket. The peer reads and writes
 * blockingly and can end the connection with a TLS close, a bare TCP close or a reset.
 */
#include "client/tls_server.h"

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

#include "client/tls.h"
#include "support/lines.h"

namespace client_test {

void TrustOnly(const Certificate& cert) {
  // Together with the process id this gives each call its own file, also when several test
  // processes share the directory.
  static std::atomic<int> counter{0};
  const std::string path = ::testing::TempDir() + "poker-trust-" + std::to_string(::getpid()) +
                           "-" + std::to_string(counter++) + ".pem";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // variable names it.
  std::ofstream(path) << cert.pem;
  ::setenv("SSL_CERT_FILE", path.c_str(), 1);
}

TlsPeer::~TlsPeer() {
  SSL_free(ssl_);
  if (fd_ >= 0) ::close(fd_);
}

bool TlsPeer::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    size_t n = 0;
    if (SSL_write_ex(ssl_, bytes.data(), bytes.size(), &n) != 1) return false;
    bytes.remove_prefix(n);
  }
  return true;
}

std::optional<std::string> TlsPeer::ReadLine() {
  for (;;) {
    if (auto line = test_support::TakeLine(buf_)) return line;
    char chunk[4096];
    size_t n = 0;
    if (SSL_read_ex(ssl_, chunk, sizeof chunk, &n) != 1) {
      // OpenSSL keeps errors in a queue per thread; leftovers could be mistaken for the failure of
      // a later call.
      ERR_clear_error();
      return std::nullopt;
    }
    buf_.append(chunk, n);
  }
}

std::string TlsPeer::ServerName() const {
  const char* name = SSL_get_servername(ssl_, TLSEXT_NAMETYPE_host_name);
  return name != nullptr ? name : "";
}

void TlsPeer::CloseNotify() {
  // Sends the close_notify alert without waiting for the other side's.
  SSL_shutdown(ssl_);
  CloseTcp();
}

void TlsPeer::CloseTcp() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TlsPeer::Reset() {
  // Lingering for zero seconds makes close drop the connection with a reset instead of an orderly
  // end.
  linger l{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  CloseTcp();
}

TlsServer::TlsServer(const Certificate& cert) {
  auto listener = test_support::TlsListener::Open(cert);
  if (!listener) {
    // Without a listener the object stays usable: Addr gives "", ListenFd -1 and Accept null.
    ADD_FAILURE() << listener.error().text();
    return;
  }
  listener_.emplace(std::move(*listener));
}

std::string TlsServer::Addr() const { return listener_ ? listener_->Addr() : ""; }

int TlsServer::ListenFd() const { return listener_ ? listener_->socket().fd() : -1; }

std::unique_ptr<TlsPeer> TlsServer::Accept(std::chrono::milliseconds wait) {
  if (!listener_) return nullptr;
  auto accepted = listener_->Accept(wait);
  if (!accepted) return nullptr;
  const int fd = accepted->release();
  // A test that goes wrong must not hang here.
  timeval limit{20, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  SSL* ssl = listener_->NewSession().release();
  BIO* bio = client::NewSocketBio(fd);  // no SIGPIPE on this side either
  // The session takes over the BIO; passing the same one for both directions hands over a single
  // reference.
  SSL_set_bio(ssl, bio, bio);
  // Created before the handshake so that its destructor frees the session and closes the socket if
  // that fails.
  auto peer = std::make_unique<TlsPeer>(fd, ssl);
  if (SSL_accept(ssl) != 1) {
    ERR_clear_error();
    return nullptr;
  }
  return peer;
}

}  // namespace client_test
