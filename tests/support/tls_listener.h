// A loopback listener whose connections are served with TLS under a given
// certificate. How the handshake is run (blocking or with a deadline) is the
// caller's affair: it gets the accepted socket and a new session for it.
#pragma once

#include <chrono>
#include <string>

#include "base/result.h"
#include "client/tls.h"
#include "client/unique_fd.h"
#include "support/certificate.h"
#include "support/loopback.h"

namespace test_support {

class TlsListener {
 public:
  static base::Result<TlsListener> Open(const Certificate& cert, int backlog = 16);

  const LoopbackListener& socket() const { return listener_; }
  std::string Addr() const { return listener_.Addr(); }

  base::Result<client::UniqueFd> Accept(std::chrono::milliseconds wait,
                                        int flags = SOCK_CLOEXEC) const {
    return listener_.Accept(wait, flags);
  }
  // A server session under the certificate, not yet tied to a socket.
  client::SslPtr NewSession() const { return client::SslPtr(SSL_new(ctx_.get())); }

 private:
  TlsListener(LoopbackListener listener, client::SslCtxPtr ctx)
      : listener_(std::move(listener)), ctx_(std::move(ctx)) {}

  LoopbackListener listener_;
  client::SslCtxPtr ctx_;
};

}  // namespace test_support
