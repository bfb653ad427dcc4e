/*
 * Loads a certificate and its key into an OpenSSL server context and pairs that with a loopback
 * listener.
 */
#include "support/tls_listener.h"

#include <utility>

namespace test_support {

base::Result<TlsListener> TlsListener::Open(const Certificate& cert, int backlog) {
  client::InitTls();
  client::SslCtxPtr ctx(SSL_CTX_new(TLS_server_method()));
  // With the certificate loaded first, loading the key also checks that they match. The context
  // holds its own references to both.
  if (!ctx || SSL_CTX_use_certificate(ctx.get(), cert.cert.get()) != 1 ||
      SSL_CTX_use_PrivateKey(ctx.get(), cert.key.get()) != 1) {
    return base::Error(base::ErrorCode::kTls, "server context: " + client::TakeSslErrors());
  }
  auto listener = LoopbackListener::Open(backlog);
  if (!listener) return listener.error();
  return TlsListener(std::move(*listener), std::move(ctx));
}

}  // namespace test_support
