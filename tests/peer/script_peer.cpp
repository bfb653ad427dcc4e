/*
 * Plays the server side of a TLS connection from a script, on the calling thread. Listen makes the
 * certificate and opens the port, and Accept must then succeed before lines can be exchanged. The
 * socket does not block: each TLS call that cannot proceed names the direction it needs, and
 * waitFd polls for it until a deadline. Incoming bytes collect in buf_, from which NextLine cuts
 * lines and records them in received_; the Expect methods and Play build on that.
 */
#include "peer/script_peer.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <utility>

#include "protocol/codec.h"
#include "support/certificate.h"
#include "support/lines.h"
#include "support/tls_listener.h"

namespace test_peer {
namespace {

using Clock = std::chrono::steady_clock;
using base::Error;
using base::ErrorCode;

// Reports the oldest entry of OpenSSL's error queue and clears the rest, because a leftover entry
// could make a later SSL_get_error misjudge its call.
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
    // Worked out anew on each pass, so a poll interrupted by a signal does not start the full wait
    // again.
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left < 0) return false;
    pollfd p{fd, events, 0};
    // The cast cuts off fractions of a millisecond; the added 1 keeps poll from returning at once
    // while 0.4 ms, say, are left.
    int r = ::poll(&p, 1, static_cast<int>(left) + 1);
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

struct ScriptPeer::Tls {
  test_support::TlsListener listener;
  SSL* ssl = nullptr;
  int fd = -1;

  // SSL_set_fd does not hand the socket over to the SSL object, so it is closed separately, after
  // the session that uses it. Resetting both fields lets Close, Accept and the destructor each
  // call this without freeing twice.
  void drop() {
    if (ssl != nullptr) SSL_free(ssl);
    if (fd >= 0) ::close(fd);
    ssl = nullptr;
    fd = -1;
  }
  ~Tls() { drop(); }
};

// These four only build data; nothing is sent or awaited until ScriptPeer::Play reaches the step.
Step ExpectLine(std::string line) { return {Step::Kind::kExpectLine, std::move(line)}; }
Step ExpectType(std::string type) { return {Step::Kind::kExpectType, std::move(type)}; }
Step Send(std::string line) { return {Step::Kind::kSend, std::move(line)}; }
Step Close() { return {Step::Kind::kClose, {}}; }

base::Result<std::unique_ptr<ScriptPeer>> ScriptPeer::Listen() {
  // A client that goes away must not kill the test with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  auto cert = test_support::MakeCertificate({}, {"127.0.0.1"});
  if (!cert) return cert.error();
  auto listener = test_support::TlsListener::Open(*cert, 4);
  if (!listener) return listener.error();
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<ScriptPeer> p(new ScriptPeer());
  p->tls_.reset(new Tls{std::move(*listener)});
  return p;
}

// Defined here because destroying tls_ needs the complete Tls type, which the header only
// declares.
ScriptPeer::~ScriptPeer() = default;

uint16_t ScriptPeer::Port() const { return tls_->listener.socket().port(); }

std::string ScriptPeer::Addr() const { return tls_->listener.Addr(); }

base::Status ScriptPeer::Accept(milliseconds wait) {
  // One deadline covers both phases: with a wait of 1000 ms and a client that connects after 700,
  // the handshake has about 300 left.
  const auto deadline = Clock::now() + wait;
  tls_->drop();
  // Bytes left from the previous client must not run into the new one's first line. received_ is
  // kept across clients.
  buf_.clear();
  auto accepted = tls_->listener.Accept(wait, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (!accepted) return accepted.error();
  const int fd = accepted->release();
  // Stored before the handshake, so that drop() also closes the socket of a client whose handshake
  // fails.
  tls_->fd = fd;
  tls_->ssl = tls_->listener.NewSession().release();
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

// Returns after one successful read, which may bring part of a line or several lines; callers
// therefore look in buf_ again and loop. When the result is false, timedOut separates a silent
// client from an ended connection.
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
    // The buffer comes first: lines that arrived together are handed out one by one without
    // touching the socket.
    if (auto line = test_support::TakeLine(buf_)) {
      received_.push_back(*line);
      return *line;
    }
    bool timedOut = false;
    if (!fill(deadline, &timedOut)) {
      if (timedOut) return Error(ErrorCode::kTimeout, "no line from the client");
      return Error(ErrorCode::kEof, "the client ended the connection");
    }
  }
}

// The line is used up and recorded even when it differs, so a second call looks at the one after
// it.
base::Status ScriptPeer::Expect(std::string_view want, milliseconds wait) {
  auto line = NextLine(wait);
  if (!line) return line.error().Wrap("waiting for " + std::string(want));
  if (line.value() != want) {
    return Error(ErrorCode::kInvalidArgument,
                 "got " + line.value() + " instead of " + std::string(want));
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
  // A line that already ends in a break gets no second one; an empty text sends a bare line break.
  if (bytes.empty() || bytes.back() != '\n') bytes += '\n';
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  size_t done = 0;
  while (done < bytes.size()) {
    // done moves only on success, so a retry passes the same bytes and length again, as OpenSSL
    // requires after a write that had to wait.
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
  // Sends close_notify without waiting for the client's reply, so the client sees an orderly end
  // and not a cut connection.
  if (tls_->ssl != nullptr) SSL_shutdown(tls_->ssl);
  tls_->drop();
}

base::Status ScriptPeer::WaitForEnd(milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  for (;;) {
    while (auto line = test_support::TakeLine(buf_)) received_.push_back(*line);
    bool timedOut = false;
    if (!fill(deadline, &timedOut)) {
      if (timedOut) return Error(ErrorCode::kTimeout, "the client kept the connection open");
      // A broken connection counts as an end just like an orderly one. Lines that came before it
      // are already in received_.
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
        // Inside the class these names mean the member functions, not the step builders above.
        // Send keeps its own limit of five seconds instead of wait.
        st = Send(step.text);
        break;
      case Step::Kind::kClose:
        Close();
        break;
    }
    // The first failing step ends the script, and the steps after it are not run.
    if (!st) return st;
  }
  return {};
}

}  // namespace test_peer
