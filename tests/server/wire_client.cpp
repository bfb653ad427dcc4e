/*
 * A TLS client that behaves like a blocking one on top of a non-blocking socket: when an SSL call
 * wants more I/O, await polls for it up to a deadline fixed when the operation began. Received
 * plaintext gathers in buf_, put there by fill, which waits, or readAvailable, which does not, and
 * takeLine cuts lines off its front and answers pings on the way. NextLine loops over takeLine and
 * fill, Next decodes the result, and RegisterAs chains connecting, sending and reading up to the
 * first state. ConnectSilently and ClosedWithin use plain TCP and share nothing with the class.
 */
#include "server/wire_client.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/x509_vfy.h>
#include <poll.h>
#include <sys/socket.h>

#include "support/lines.h"

namespace server_test {
namespace {

using Clock = std::chrono::steady_clock;

base::Error tlsError(const std::string& what) {
  return base::Error(base::ErrorCode::kTls, what + ": " + client::TakeSslErrors());
}

// Clamped at 0 because poll takes a negative time-out as "wait forever"; a deadline already past
// becomes a single check without waiting.
int msLeft(Clock::time_point until) {
  const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// Waits for the socket to be ready for what SSL wants; false on time-out.
bool await(int fd, SSL* ssl, int rc, Clock::time_point until) {
  // SSL_get_error judges the SSL call just made, using this thread's error queue, so no other
  // OpenSSL work may come between that call and await.
  const int err = SSL_get_error(ssl, rc);
  if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) return false;
  // The direction comes from SSL, not from the caller: a read may need the socket writable and a
  // write may need it readable.
  pollfd p{fd, static_cast<short>(err == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
  return ::poll(&p, 1, msLeft(until)) > 0;
}

}  // namespace

base::Result<std::unique_ptr<WireClient>> WireClient::Connect(uint16_t port,
                                                              const std::string& caFile,
                                                              int receiveBuffer,
                                                              const std::string& from) {
  client::InitTls();
  std::unique_ptr<WireClient> c(new WireClient());
  c->fd_ = client::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // Has to precede connect, since the TCP window scale is settled in the opening packets.
  if (receiveBuffer > 0) {
    ::setsockopt(c->fd_.get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  }
  if (!from.empty()) {
    // The port stays 0, so the kernel picks a free one on the given address.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (::inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
        ::bind(c->fd_.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      return base::Error(base::ErrorCode::kConnect, "cannot connect from " + from);
    }
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(c->fd_.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    return base::Error(base::ErrorCode::kConnect, "connect failed");
  }
  // Non-blocking only after connect, which would otherwise fail with EINPROGRESS. The SSL calls
  // below need it, or they would block past their deadlines instead of asking to wait.
  const int one = 1;
  ::setsockopt(c->fd_.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::fcntl(c->fd_.get(), F_SETFL, ::fcntl(c->fd_.get(), F_GETFL) | O_NONBLOCK);
  c->ctx_.reset(SSL_CTX_new(TLS_client_method()));
  if (!c->ctx_ || SSL_CTX_load_verify_locations(c->ctx_.get(), caFile.c_str(), nullptr) != 1) {
    return tlsError("trust " + caFile);
  }
  SSL_CTX_set_verify(c->ctx_.get(), SSL_VERIFY_PEER, nullptr);
  c->ssl_.reset(SSL_new(c->ctx_.get()));
  // SSL_VERIFY_PEER alone checks only the chain; this also makes the handshake fail unless the
  // certificate names this address.
  X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(c->ssl_.get()), "127.0.0.1");
  BIO* bio = client::NewSocketBio(c->fd_.get());  // no SIGPIPE when the server has gone
  SSL_set_bio(c->ssl_.get(), bio, bio);
  const auto until = Clock::now() + kWait;
  for (;;) {
    const int rc = SSL_connect(c->ssl_.get());
    if (rc == 1) break;
    if (!await(c->fd_.get(), c->ssl_.get(), rc, until)) return tlsError("handshake");
  }
  return c;
}

WireClient::~WireClient() = default;

base::Status WireClient::SendRaw(std::string_view bytes) {
  const auto until = Clock::now() + kWait;
  while (!bytes.empty()) {
    // After a wait the loop repeats the call with the same bytes, as OpenSSL demands for an
    // unfinished write; bytes shrinks only on success.
    const int rc = SSL_write(ssl_.get(), bytes.data(), static_cast<int>(bytes.size()));
    if (rc > 0) {
      bytes.remove_prefix(static_cast<size_t>(rc));
      continue;
    }
    if (!await(fd_.get(), ssl_.get(), rc, until)) return tlsError("write");
  }
  return {};
}

base::Status WireClient::Send(const protocol::Message& msg, uint64_t seq, int64_t hand) {
  return SendRaw(protocol::EncodeLine(seq, hand, msg));
}

// Returns after one successful read, which may hold part of a line or several. The deadline counts
// only once SSL_read has nothing to give, so data already there is delivered even when time is up.
base::Status WireClient::fill(Clock::time_point until) {
  char chunk[16384];
  for (;;) {
    const int rc = SSL_read(ssl_.get(), chunk, sizeof chunk);
    if (rc > 0) {
      buf_.append(chunk, static_cast<size_t>(rc));
      return {};
    }
    const int err = SSL_get_error(ssl_.get(), rc);
    if (err == SSL_ERROR_ZERO_RETURN) return base::Error(base::ErrorCode::kEof, "EOF");
    if (err != SSL_ERROR_WANT_READ && err != SSL_ERROR_WANT_WRITE) {
      // Entries left in the queue could make a later SSL_get_error on this thread report a failure
      // that is not its own.
      ERR_clear_error();
      return base::Error(base::ErrorCode::kEof, "connection ended");
    }
    if (!await(fd_.get(), ssl_.get(), rc, until)) {
      return base::Error(base::ErrorCode::kTimeout, "nothing to read in time");
    }
  }
}

std::optional<std::string> WireClient::takeLine() {
  while (auto line = test_support::TakeLine(buf_)) {
    // Only this exact text counts as a ping; one with a further field, such as a sequence number,
    // would be returned like any other line.
    if (answerPings_ && *line == R"({"t":"ping","d":{}})") {
      (void)Send(protocol::Pong{});
      continue;
    }
    return line;
  }
  return std::nullopt;
}

// Reads until SSL wants I/O. Bytes that came before an end stay in buf_, so Drain still hands out
// their lines when this returns false.
bool WireClient::readAvailable() {
  char chunk[16384];
  for (;;) {
    const int rc = SSL_read(ssl_.get(), chunk, sizeof chunk);
    if (rc > 0) {
      buf_.append(chunk, static_cast<size_t>(rc));
      continue;
    }
    const int err = SSL_get_error(ssl_.get(), rc);
    if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) return true;
    ERR_clear_error();
    return false;
  }
}

base::Result<std::string> WireClient::NextLine(milliseconds wait) {
  // Fixed once, so pings answered along the way do not extend the wait.
  const auto until = Clock::now() + wait;
  for (;;) {
    if (auto line = takeLine()) return *line;
    if (auto st = fill(until); !st) return st.error();
  }
}

base::Result<Received> WireClient::Next(milliseconds wait) {
  auto line = NextLine(wait);
  if (!line) return line.error();
  protocol::Decoded d = protocol::Decode(*line);
  if (!d.Msg) return base::Error(d.Msg.error().code(), d.Msg.error().text() + ": " + *line);
  return Received{d.Env, std::move(*d.Msg), *line};
}

bool WireClient::EndsWithin(milliseconds wait) {
  const auto until = Clock::now() + wait;
  for (;;) {
    // Drops what arrived without looking at it, so pings go unanswered here and buf_ stays
    // bounded. A time-out gives false, a reset counts as an end.
    buf_.clear();
    auto st = fill(until);
    if (!st) return st.error().code() == base::ErrorCode::kEof;
  }
}

client::UniqueFd ConnectSilently(uint16_t port, const std::string& from) {
  client::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in local{};
  local.sin_family = AF_INET;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
      ::bind(fd.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd.get(), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    return {};
  }
  return fd;
}

bool ClosedWithin(int fd, milliseconds wait) {
  const auto until = Clock::now() + wait;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, msLeft(until)) <= 0) return false;
    char buf[256];
    // MSG_DONTWAIT keeps a false wake-up from blocking beyond the deadline; EAGAIN and EINTR just
    // poll again, while other errors, such as a reset, count as closed.
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return true;
  }
}

base::Result<LoggedIn> RegisterAs(uint16_t port, const std::string& caFile, const std::string& name,
                                  const std::string& password, bool registering,
                                  int receiveBuffer) {
  auto c = WireClient::Connect(port, caFile, receiveBuffer);
  if (!c) return c.error();
  LoggedIn in;
  in.client = std::move(*c);
  base::Status sent = registering ? in.client->Send(protocol::Register{name, password})
                                  : in.client->Send(protocol::Login{name, password});
  if (!sent) return sent.error();
  auto w = in.client->Expect<protocol::Welcome>(std::chrono::seconds(20));
  if (!w) return w.error();
  in.welcome = *w;
  // The state must be the very next line apart from answered pings; any other message is an error,
  // not skipped.
  auto s = in.client->Next();
  if (!s) return s.error();
  auto* state = std::get_if<protocol::StateView>(&s->msg);
  if (state == nullptr) {
    return base::Error(base::ErrorCode::kType, "no state right after welcome: " + s->line);
  }
  in.stateEnv = s->env;
  in.state = *state;
  return in;
}

}  // namespace server_test
