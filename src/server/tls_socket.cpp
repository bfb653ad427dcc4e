#include "server/tls_socket.h"

#include <openssl/err.h>
#include <sys/socket.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

namespace server {

namespace {

// OpenSSL's socket BIO with its write replaced by a send that never raises
// SIGPIPE (a peer that has gone must not end the process).
int sendQuietly(BIO* bio, const char* data, int len) {
  int fd = -1;
  BIO_get_fd(bio, &fd);
  errno = 0;
  const ssize_t n = ::send(fd, data, static_cast<size_t>(len), MSG_NOSIGNAL);
  BIO_clear_retry_flags(bio);
  if (n <= 0 && BIO_sock_should_retry(static_cast<int>(n))) BIO_set_retry_write(bio);
  return static_cast<int>(n);
}

int putsQuietly(BIO* bio, const char* text) {
  return sendQuietly(bio, text, static_cast<int>(std::strlen(text)));
}

const BIO_METHOD* quietSocket() {
  static BIO_METHOD* const method = []() -> BIO_METHOD* {
    const BIO_METHOD* socket = BIO_s_socket();
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                 "server socket");
    if (m == nullptr) return nullptr;
    BIO_meth_set_write(m, sendQuietly);
    BIO_meth_set_puts(m, putsQuietly);
    BIO_meth_set_read(m, BIO_meth_get_read(socket));
    BIO_meth_set_ctrl(m, BIO_meth_get_ctrl(socket));
    BIO_meth_set_create(m, BIO_meth_get_create(socket));
    BIO_meth_set_destroy(m, BIO_meth_get_destroy(socket));
    return m;
  }();
  return method;
}

int clampedSize(size_t size) { return static_cast<int>(std::min<size_t>(size, INT_MAX)); }

}  // namespace

base::Result<std::unique_ptr<TlsSocket>> TlsSocket::Accept(SSL_CTX* ctx, int fd) {
  const BIO_METHOD* method = quietSocket();
  SSL* ssl = method != nullptr ? SSL_new(ctx) : nullptr;
  BIO* bio = ssl != nullptr ? BIO_new(method) : nullptr;
  if (bio == nullptr) {
    SSL_free(ssl);
    ERR_clear_error();
    return base::Error(base::ErrorCode::kTls, "kein Speicher für eine TLS-Sitzung");
  }
  BIO_set_fd(bio, fd, BIO_NOCLOSE);
  SSL_set_bio(ssl, bio, bio);
  // Writes return after each whole record, and a write that has to wait may
  // be repeated from a copy of its bytes.
  SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  SSL_set_accept_state(ssl);
  return std::unique_ptr<TlsSocket>(new TlsSocket(ssl));
}

TlsStep TlsSocket::Handshake() {
  ERR_clear_error();
  const int ret = SSL_do_handshake(ssl_.get());
  return ret == 1 ? TlsStep{} : outcome(ret);
}

TlsStep TlsSocket::Read(char* buf, size_t size) {
  ERR_clear_error();
  const int ret = SSL_read(ssl_.get(), buf, clampedSize(size));
  if (ret > 0) return {TlsStep::Kind::kDone, static_cast<size_t>(ret), {}};
  return outcome(ret);
}

TlsStep TlsSocket::Write(const char* data, size_t size) {
  ERR_clear_error();
  const int ret = SSL_write(ssl_.get(), data, clampedSize(size));
  if (ret > 0) return {TlsStep::Kind::kDone, static_cast<size_t>(ret), {}};
  return outcome(ret);
}

void TlsSocket::Detach() {
  // Both directions share the one BIO.
  BIO_set_fd(SSL_get_rbio(ssl_.get()), -1, BIO_NOCLOSE);
}

TlsStep TlsSocket::outcome(int ret) {
  const int saved = errno;
  TlsStep step;
  switch (SSL_get_error(ssl_.get(), ret)) {
    case SSL_ERROR_WANT_READ:
      step.kind = TlsStep::Kind::kWantRead;
      break;
    case SSL_ERROR_WANT_WRITE:
      step.kind = TlsStep::Kind::kWantWrite;
      break;
    case SSL_ERROR_ZERO_RETURN:
      step.kind = TlsStep::Kind::kClosed;
      break;
    case SSL_ERROR_SYSCALL:
      // Nothing queued: the peer closed without a goodbye, or reset.
      if (ERR_peek_error() == 0) {
        const bool gone = saved == 0 || saved == ECONNRESET || saved == EPIPE;
        step.kind = gone ? TlsStep::Kind::kClosed : TlsStep::Kind::kFailed;
        if (!gone) step.error = std::strerror(saved);
        break;
      }
      [[fallthrough]];
    default: {
      const unsigned long code = ERR_peek_error();
      if (ERR_GET_LIB(code) == ERR_LIB_SSL &&
          ERR_GET_REASON(code) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
        step.kind = TlsStep::Kind::kClosed;
      } else {
        step.kind = TlsStep::Kind::kFailed;
        const char* reason = ERR_reason_error_string(code);
        step.error = reason != nullptr ? reason : "Fehler " + std::to_string(code);
      }
      ERR_clear_error();
      break;
    }
  }
  return step;
}

}  // namespace server
