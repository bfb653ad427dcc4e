// The server's side of a TLS session on a connected non-blocking socket,
// driven by whoever waits on the socket: each call does what it can without
// blocking and says what it waits for when it cannot go on.
#pragma once

#include <openssl/ssl.h>

#include <cstddef>
#include <memory>
#include <string>

#include "base/result.h"

namespace server {

struct TlsStep {
  enum class Kind {
    kDone,       // bytes read or written (a handshake step: the session is up)
    kWantRead,   // call again once the socket is readable
    kWantWrite,  // call again once the socket is writable
    kClosed,     // the peer has gone, with or without saying goodbye
    kFailed,     // error says why
  };
  Kind kind = Kind::kDone;
  size_t bytes = 0;
  std::string error;
};

class TlsSocket {
 public:
  // A session on fd, which stays the caller's to close.
  static base::Result<std::unique_ptr<TlsSocket>> Accept(SSL_CTX* ctx, int fd);

  TlsStep Handshake();
  TlsStep Read(char* buf, size_t size);
  // Writes up to size bytes, at least one whole record unless it must wait.
  // After kWantWrite the next call must pass the same bytes again (from
  // wherever they are kept by then) and at least as many.
  TlsStep Write(const char* data, size_t size);
  // The socket is about to be closed: whatever happens to this session
  // afterwards reaches no descriptor (its number may belong to another
  // connection by then).
  void Detach();

 private:
  struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
  };
  explicit TlsSocket(SSL* ssl) : ssl_(ssl) {}
  TlsStep outcome(int ret);

  std::unique_ptr<SSL, SslFree> ssl_;
};

}  // namespace server
