/*
 * Runs the server's end of a TLS session through OpenSSL on a descriptor the caller owns. Accept
 * builds the session; Handshake, Read and Write then make a single OpenSSL call apiece and hand
 * any result but success to outcome, which turns it into a step the caller can wait on or give up
 * on. They share OpenSSL's per-thread error queue, so it is emptied before the call and again
 * after a failure is read from it.
 */
#include "server/tls_socket.h"

#include <openssl/err.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include "client/tls.h"

namespace server {

namespace {

// OpenSSL takes lengths as int; a larger size is cut to INT_MAX, and the caller learns from bytes
// how much was really handled.
int clampedSize(size_t size) { return static_cast<int>(std::min<size_t>(size, INT_MAX)); }

}  // namespace

base::Result<std::unique_ptr<TlsSocket>> TlsSocket::Accept(SSL_CTX* ctx, int fd) {
  SSL* ssl = SSL_new(ctx);
  // The client's socket BIO: a peer that has gone never raises SIGPIPE.
  BIO* bio = ssl != nullptr ? client::NewSocketBio(fd) : nullptr;
  // True if either allocation failed; SSL_free accepts null, so one branch serves both.
  if (bio == nullptr) {
    SSL_free(ssl);
    ERR_clear_error();
    return base::Error(base::ErrorCode::kTls, "kein Speicher für eine TLS-Sitzung");
  }
  // The session now owns the BIO, so freeing the session frees it too.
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
  // Taken first, since the OpenSSL calls below may change errno.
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
        // A reset or broken pipe counts as the peer leaving; ETIMEDOUT, say, gives kFailed with
        // the system's text.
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
        // An end of the stream without the TLS goodbye is an ordinary departure here, not an
        // error.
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
