// TLS over a connected TCP socket with OpenSSL.
#pragma once

#include <openssl/ssl.h>

#include <memory>
#include <string>

#include "base/result.h"
#include "client/conn.h"
#include "client/stream.h"
#include "client/unique_fd.h"

namespace client {

// Initialises OpenSSL without its exit-time cleanup, which assumes that every
// thread has stopped: the process may end while a reader is still blocked.
// Safe to call often; everything in this library that uses OpenSSL calls it
// first, and a program that uses OpenSSL itself should call it before that.
void InitTls();

struct SslCtxFree {
  void operator()(SSL_CTX* ctx) const { SSL_CTX_free(ctx); }
};
using SslCtxPtr = std::unique_ptr<SSL_CTX, SslCtxFree>;

struct SslFree {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};
using SslPtr = std::unique_ptr<SSL, SslFree>;

// The client context for `settings`. Refuses to check a certificate against
// no name at all.
base::Result<SslCtxPtr> NewTlsContext(const TlsSettings& settings);

// Runs the client handshake on a connected non-blocking socket before
// `deadline`. On failure the socket is closed.
base::Result<std::unique_ptr<Stream>> TlsHandshake(SSL_CTX* ctx, UniqueFd fd,
                                                   const TlsSettings& settings, Deadline deadline);

// A socket BIO whose writes never raise SIGPIPE (send with MSG_NOSIGNAL).
BIO* NewSocketBio(int fd);

// The stream over an established TLS session on a non-blocking socket.
base::Result<std::unique_ptr<Stream>> NewTlsStream(UniqueFd fd, SslPtr ssl);

// The reasons OpenSSL queued on this thread, joined, and the queue emptied.
std::string TakeSslErrors();

}  // namespace client
