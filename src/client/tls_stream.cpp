// A stream over an established TLS session.
//
// One SSL object may be used by one thread at a time, yet the reader and a
// sender run side by side, and under TLS 1.3 a read may have to write and a
// write to read. So the socket is non-blocking, `mu_` is held only around each
// call into OpenSSL (never while waiting), and waiting happens in poll()
// outside the lock. A sender therefore never waits for the reader, even while
// the reader sits on a full inbox. The reader also watches `kick_`, a waker
// that a sender sets when its call left decrypted data behind that the socket
// alone would not announce. Shutdown shuts the socket down, which wakes every
// poll at once; the socket and the session are released in the destructor.
#include <openssl/err.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "client/socket_ops.h"
#include "client/tls.h"

namespace client {

namespace {

// A sender that needs incoming data polls no longer than this before it asks
// the session again, in case the reader took that data off the socket.
constexpr int kWriterRecheckMs = 50;

// The longest single wait of a writer (poll takes an int of milliseconds).
constexpr std::chrono::steady_clock::duration kMaxWait = std::chrono::hours(24);

base::Error ioError(std::string_view what, int sys) {
  return base::Error(base::ErrorCode::kIo, std::string(what) + ": " + SocketErrorText(sys));
}

base::Error closedError(std::string_view what) {
  return base::Error(base::ErrorCode::kIo, std::string(what) + ": connection closed");
}

// The outcome of one call into the session, taken while holding the lock.
struct CallResult {
  int code = SSL_ERROR_NONE;
  int sys = 0;
  std::string reasons;
};

class TlsStream final : public Stream {
 public:
  TlsStream(UniqueFd fd, UniqueFd kick, SslPtr ssl)
      : fd_(std::move(fd)), kick_(std::move(kick)), ssl_(std::move(ssl)) {}

  base::Result<size_t> Read(std::span<char> buf) override {
    for (;;) {
      if (shut_.load()) return closedError("read");
      drainKick();
      size_t got = 0;
      const CallResult r =
          call([&] { return SSL_read_ex(ssl_.get(), buf.data(), buf.size(), &got); });
      if (shut_.load()) return closedError("read");
      switch (r.code) {
        case SSL_ERROR_NONE:
          return got;
        case SSL_ERROR_ZERO_RETURN:
          return size_t{0};
        case SSL_ERROR_WANT_READ:
          if (auto s = wait(false, true, -1); !s) return s.error();
          continue;
        case SSL_ERROR_WANT_WRITE:
          if (auto s = wait(true, true, -1); !s) return s.error();
          continue;
        default:
          return failure("read", r);
      }
    }
  }

  base::Status Write(std::string_view bytes, std::chrono::milliseconds stall) override {
    using std::chrono::steady_clock;
    auto stallAt = steady_clock::now() + stall;
    while (!bytes.empty()) {
      if (shut_.load()) return closedError("write");
      const auto now = steady_clock::now();
      if (now >= stallAt) return WriteStalled();
      const int left = static_cast<int>(
          std::chrono::ceil<std::chrono::milliseconds>(std::min(stallAt - now, kMaxWait)).count());
      size_t put = 0;
      const CallResult r =
          call([&] { return SSL_write_ex(ssl_.get(), bytes.data(), bytes.size(), &put); },
               /*kick_if_pending=*/true);
      if (shut_.load()) return closedError("write");
      switch (r.code) {
        case SSL_ERROR_NONE:
          bytes.remove_prefix(put);
          stallAt = steady_clock::now() + stall;
          continue;
        case SSL_ERROR_WANT_WRITE:
          if (auto s = wait(true, false, left); !s) return s.error();
          continue;
        case SSL_ERROR_WANT_READ:
          kick();
          if (auto s = wait(false, false, std::min(left, kWriterRecheckMs)); !s) return s.error();
          continue;
        default:
          return failure("write", r);
      }
    }
    return {};
  }

  void Shutdown() override {
    if (shut_.exchange(true)) return;
    {
      // Say goodbye if the socket takes it at once; never wait for it.
      std::lock_guard lock(mu_);
      ERR_clear_error();
      if (SSL_is_init_finished(ssl_.get())) SSL_shutdown(ssl_.get());
      ERR_clear_error();
    }
    ShutdownSocket(fd_.get());
    kick();
  }

 private:
  // One call into the session under the lock. A sender's call may have read
  // records off the socket; `kick_if_pending` then tells the reader.
  template <class F>
  CallResult call(F&& f, bool kick_if_pending = false) {
    std::lock_guard lock(mu_);
    ERR_clear_error();
    ClearSocketError();
    const int rc = f();
    CallResult r;
    r.sys = LastSocketErrorCode();
    if (rc != 1) {
      r.code = SSL_get_error(ssl_.get(), rc);
      if (r.code == SSL_ERROR_SSL || r.code == SSL_ERROR_SYSCALL) r.reasons = TakeSslErrors();
    }
    if (kick_if_pending && SSL_pending(ssl_.get()) > 0) kick();
    return r;
  }

  base::Error failure(std::string_view what, const CallResult& r) const {
    if (r.code == SSL_ERROR_SYSCALL && r.reasons.empty()) {
      if (r.sys != 0) return ioError(what, r.sys);
      return base::Error(base::ErrorCode::kIo,
                         std::string(what) + ": connection ended unexpectedly");
    }
    return base::Error(base::ErrorCode::kTls,
                       "tls: " + std::string(what) + ": " +
                           (r.reasons.empty() ? "error " + std::to_string(r.code) : r.reasons));
  }

  // Waits until the socket is ready for writing (or reading), the stream is
  // shut down, the reader is kicked (`with_kick`) or `timeout_ms` passed (-1:
  // no limit).
  base::Status wait(bool for_write, bool with_kick, int timeout_ms) {
    const base::Result<bool> ready =
        WaitSocket(fd_.get(), for_write, timeout_ms, with_kick ? kick_.get() : -1);
    if (!ready) return ready.error();
    return {};
  }

  void kick() { Wake(kick_.get()); }

  void drainKick() { DrainWaker(kick_.get()); }

  UniqueFd fd_;
  UniqueFd kick_;
  SslPtr ssl_;  // released before the sockets close
  std::mutex mu_;
  std::atomic<bool> shut_{false};
};

}  // namespace

base::Result<std::unique_ptr<Stream>> NewTlsStream(UniqueFd fd, SslPtr ssl) {
  auto kick = NewWaker();
  if (!kick) return kick.error();
  return std::unique_ptr<Stream>(
      std::make_unique<TlsStream>(std::move(fd), std::move(*kick), std::move(ssl)));
}

}  // namespace client
