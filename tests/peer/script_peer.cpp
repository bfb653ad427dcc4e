#include "peer/script_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <utility>

#include "protocol/codec.h"

namespace test_peer {
namespace {

using Clock = std::chrono::steady_clock;
using base::Error;
using base::ErrorCode;

Error tlsError(std::string_view what) {
  std::string text(what);
  if (unsigned long e = ERR_get_error(); e != 0) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    text += ": ";
    text += buf;
  }
  ERR_clear_error();
  return Error(ErrorCode::kTls, text);
}

// Waits until fd is ready for events or the deadline passes.
bool waitFd(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left < 0) return false;
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, static_cast<int>(left) + 1);
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

// A key and a self-signed certificate for 127.0.0.1, valid for a day.
bool selfSigned(SSL_CTX* ctx) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* x = X509_new();
  bool ok = key != nullptr && x != nullptr;
  if (ok) {
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("scripted peer"), -1, -1, 0);
    X509_set_issuer_name(x, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, x, x, nullptr, nullptr, 0);
    if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1")) {
      X509_add_ext(x, ext, -1);
      X509_EXTENSION_free(ext);
    }
    ok = X509_sign(x, key, EVP_sha256()) > 0 && SSL_CTX_use_certificate(ctx, x) == 1 &&
         SSL_CTX_use_PrivateKey(ctx, key) == 1;
  }
  X509_free(x);
  EVP_PKEY_free(key);
  return ok;
}

}  // namespace

struct ScriptPeer::Tls {
  SSL_CTX* ctx = nullptr;
  SSL* ssl = nullptr;
  int fd = -1;

  void drop() {
    if (ssl != nullptr) SSL_free(ssl);
    if (fd >= 0) ::close(fd);
    ssl = nullptr;
    fd = -1;
  }
  ~Tls() {
    drop();
    if (ctx != nullptr) SSL_CTX_free(ctx);
  }
};

Step ExpectLine(std::string line) { return {Step::Kind::kExpectLine, std::move(line)}; }
Step ExpectType(std::string type) { return {Step::Kind::kExpectType, std::move(type)}; }
Step Send(std::string line) { return {Step::Kind::kSend, std::move(line)}; }
Step Close() { return {Step::Kind::kClose, {}}; }

base::Result<std::unique_ptr<ScriptPeer>> ScriptPeer::Listen() {
  // A client that goes away must not kill the test with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  std::unique_ptr<ScriptPeer> p(new ScriptPeer());
  p->tls_ = std::make_unique<Tls>();
  p->tls_->ctx = SSL_CTX_new(TLS_server_method());
  if (p->tls_->ctx == nullptr || !selfSigned(p->tls_->ctx)) return tlsError("tls setup");

  p->listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  if (p->listenFd_ < 0 || ::bind(p->listenFd_, reinterpret_cast<sockaddr*>(&sa), len) != 0 ||
      ::listen(p->listenFd_, 4) != 0 ||
      ::getsockname(p->listenFd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    return Error(ErrorCode::kIo, "cannot listen on 127.0.0.1");
  }
  p->port_ = ntohs(sa.sin_port);
  return p;
}

ScriptPeer::~ScriptPeer() {
  tls_.reset();
  if (listenFd_ >= 0) ::close(listenFd_);
}

std::string ScriptPeer::Addr() const { return "127.0.0.1:" + std::to_string(port_); }

base::Status ScriptPeer::Accept(milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  tls_->drop();
  buf_.clear();
  if (!waitFd(listenFd_, POLLIN, deadline)) return Error(ErrorCode::kTimeout, "no client came");
  int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return Error(ErrorCode::kIo, "accept failed");
  tls_->fd = fd;
  tls_->ssl = SSL_new(tls_->ctx);
  SSL_set_fd(tls_->ssl, fd);
  for (;;) {
    int r = SSL_accept(tls_->ssl);
    if (r == 1) return {};
    int err = SSL_get_error(tls_->ssl, r);
    short ev = err == SSL_ERROR_WANT_READ ? POLLIN : err == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
    if (ev == 0) return tlsError("handshake failed");
    if (!waitFd(fd, ev, deadline)) return Error(ErrorCode::kTimeout, "handshake timed out");
  }
}

bool ScriptPeer::fill(Clock::time_point deadline, bool* timedOut) {
  *timedOut = false;
  if (tls_->ssl == nullptr) return false;
  char tmp[4096];
  for (;;) {
    int r = SSL_read(tls_->ssl, tmp, sizeof tmp);
    if (r > 0) {
      buf_.append(tmp, static_cast<size_t>(r));
      return true;
    }
    int err = SSL_get_error(tls_->ssl, r);
    short ev = err == SSL_ERROR_WANT_READ ? POLLIN : err == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
    if (ev == 0) {
      ERR_clear_error();
      return false;  // the end of the stream, or the connection broke
    }
    if (!waitFd(tls_->fd, ev, deadline)) {
      *timedOut = true;
      return false;
    }
  }
}

base::Result<std::string> ScriptPeer::NextLine(milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  for (;;) {
    if (size_t nl = buf_.find('\n'); nl != std::string::npos) {
      std::string line = buf_.substr(0, nl);
      buf_.erase(0, nl + 1);
      received_.push_back(line);
      return line;
    }
    bool timedOut = false;
    if (!fill(deadline, &timedOut)) {
      if (timedOut) return Error(ErrorCode::kTimeout, "no line from the client");
      return Error(ErrorCode::kEof, "the client ended the connection");
    }
  }
}

base::Status ScriptPeer::Expect(std::string_view want, milliseconds wait) {
  auto line = NextLine(wait);
  if (!line) return line.error().Wrap("waiting for " + std::string(want));
  if (line.value() != want) {
    return Error(ErrorCode::kInvalidArgument, "got " + line.value() + " instead of " + std::string(want));
  }
  return {};
}

base::Result<std::string> ScriptPeer::ExpectOfType(std::string_view type, milliseconds wait) {
  auto line = NextLine(wait);
  if (!line) return line.error().Wrap("waiting for a " + std::string(type) + " message");
  if (protocol::Decode(line.value()).Env.T != type) {
    return Error(ErrorCode::kInvalidArgument,
                 "got " + line.value() + " instead of a " + std::string(type) + " message");
  }
  return line;
}

base::Status ScriptPeer::Send(std::string_view line) {
  if (tls_->ssl == nullptr) return Error(ErrorCode::kClosed, "no client");
  std::string bytes(line);
  if (bytes.empty() || bytes.back() != '\n') bytes += '\n';
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  size_t done = 0;
  while (done < bytes.size()) {
    int r = SSL_write(tls_->ssl, bytes.data() + done, static_cast<int>(bytes.size() - done));
    if (r > 0) {
      done += static_cast<size_t>(r);
      continue;
    }
    int err = SSL_get_error(tls_->ssl, r);
    short ev = err == SSL_ERROR_WANT_READ ? POLLIN : err == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
    if (ev == 0) return tlsError("write failed");
    if (!waitFd(tls_->fd, ev, deadline)) return Error(ErrorCode::kTimeout, "write timed out");
  }
  return {};
}

void ScriptPeer::Close() {
  if (tls_->ssl != nullptr) SSL_shutdown(tls_->ssl);
  tls_->drop();
}

base::Status ScriptPeer::WaitForEnd(milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  for (;;) {
    for (size_t nl = buf_.find('\n'); nl != std::string::npos; nl = buf_.find('\n')) {
      received_.push_back(buf_.substr(0, nl));
      buf_.erase(0, nl + 1);
    }
    bool timedOut = false;
    if (!fill(deadline, &timedOut)) {
      if (timedOut) return Error(ErrorCode::kTimeout, "the client kept the connection open");
      return {};
    }
  }
}

base::Status ScriptPeer::Play(std::span<const Step> script, milliseconds wait) {
  for (const Step& step : script) {
    base::Status st;
    switch (step.kind) {
      case Step::Kind::kExpectLine:
        st = Expect(step.text, wait);
        break;
      case Step::Kind::kExpectType:
        if (auto r = ExpectOfType(step.text, wait); !r) st = r.error();
        break;
      case Step::Kind::kSend:
        st = Send(step.text);
        break;
      case Step::Kind::kClose:
        Close();
        break;
    }
    if (!st) return st;
  }
  return {};
}

}  // namespace test_peer
