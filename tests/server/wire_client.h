// A test client for the server: TLS on loopback with the server's
// certificate as the only trust anchor, raw lines in and out, and every wait
// bounded. Pings are answered on the way unless the test wants to see them.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "client/tls.h"
#include "client/unique_fd.h"
#include "protocol/codec.h"
#include "protocol/messages.h"

namespace server_test {

using std::chrono::milliseconds;
inline constexpr milliseconds kWait{5000};

struct Received {
  protocol::Envelope env;
  protocol::Message msg;
  std::string line;
};

class WireClient {
 public:
  // Connects to 127.0.0.1:port and checks the certificate in caFile for 127.0.0.1.
  // receiveBuffer > 0 sets the socket's receive buffer before connecting;
  // from, when given, is the loopback address to connect from (127.0.0.2 ...).
  static base::Result<std::unique_ptr<WireClient>> Connect(uint16_t port, const std::string& caFile,
                                                           int receiveBuffer = 0,
                                                           const std::string& from = "");

  base::Status SendRaw(std::string_view bytes);
  base::Status Send(const protocol::Message& msg, uint64_t seq = 0, int64_t hand = 0);

  // The next line, without its newline; pings are answered and skipped
  // unless answerPings is off.
  base::Result<std::string> NextLine(milliseconds wait = kWait);
  base::Result<Received> Next(milliseconds wait = kWait);

  // The next message, which must be a T.
  template <class T>
  base::Result<T> Expect(milliseconds wait = kWait) {
    auto r = Next(wait);
    if (!r) return r.error();
    if (auto* m = std::get_if<T>(&r->msg)) return *m;
    return base::Error(base::ErrorCode::kType,
                       "expected " + std::string(T::kType) + ", got: " + r->line);
  }

  // Skips messages until one of type T arrives for which pred holds.
  template <class T, class Pred>
  base::Result<std::pair<protocol::Envelope, T>> WaitFor(Pred&& pred, milliseconds wait = kWait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        return base::Error(base::ErrorCode::kTimeout, "no " + std::string(T::kType) + " in time");
      }
      auto r = Next(left);
      if (!r) return r.error();
      if (auto* m = std::get_if<T>(&r->msg); m != nullptr && pred(*m)) {
        return std::make_pair(r->env, *m);
      }
    }
  }
  template <class T>
  base::Result<std::pair<protocol::Envelope, T>> WaitFor(milliseconds wait = kWait) {
    return WaitFor<T>([](const T&) { return true; }, wait);
  }

  // Whether the server ends the connection within the wait (lines before
  // the end are read and dropped).
  bool EndsWithin(milliseconds wait);

  // Takes whatever has arrived, without waiting, and hands each whole line to
  // onLine (pings are answered first). False once the connection has ended.
  template <class F>
  bool Drain(F&& onLine) {
    const bool open = readAvailable();
    while (auto line = takeLine()) onLine(std::string_view(*line));
    return open;
  }

  void set_answerPings(bool on) { answerPings_ = on; }
  int fd() const { return fd_.get(); }
  ~WireClient();

 private:
  WireClient() = default;
  bool readAvailable();
  std::optional<std::string> takeLine();  // the next line that is not a ping
  // Reads more bytes into buf_; false on end, error or time-out.
  base::Status fill(std::chrono::steady_clock::time_point until);

  client::UniqueFd fd_;
  client::SslCtxPtr ctx_;
  client::SslPtr ssl_;
  std::string buf_;
  bool answerPings_ = true;
};

// Plain TCP to 127.0.0.1:port from the loopback address `from` that never
// sends a byte (no TLS hello); invalid when it could not be made.
client::UniqueFd ConnectSilently(uint16_t port, const std::string& from);
// Whether the other end of a silent connection closes it within the wait.
bool ClosedWithin(int fd, milliseconds wait);

// Register or log in and read the welcome and the first snapshot.
struct LoggedIn {
  std::unique_ptr<WireClient> client;
  protocol::Welcome welcome;
  protocol::Envelope stateEnv;
  protocol::StateView state;
};
base::Result<LoggedIn> RegisterAs(uint16_t port, const std::string& caFile, const std::string& name,
                                  const std::string& password = "geheim123",
                                  bool registering = true, int receiveBuffer = 0);

}  // namespace server_test
