// One live connection to the game server: a reader thread that splits the
// stream into lines, decodes them, answers "ping" by itself and queues the
// rest in a bounded inbox; synchronous sends under a write lock; and one end,
// recorded with its first error.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "client/stream.h"
#include "protocol/codec.h"
#include "protocol/messages.h"

namespace client {

// One received message: the envelope as it came and the decoded record.
struct Incoming {
  protocol::Envelope Env;
  protocol::Message Msg;
};

inline constexpr size_t kInboxCapacity = 256;
inline constexpr size_t kMaxLineBytes = 65536;  // buffer limit: a line holds at most 65,535 bytes

// Error texts fixed by the protocol.
inline constexpr std::string_view kEofText = "EOF";
inline constexpr std::string_view kClosedText = "verbindung ist beendet";

// The bounded first-in-first-out queue between the reader and the model.
class Inbox {
 public:
  explicit Inbox(size_t capacity) : capacity_(capacity) {}

  // Waits for the next item; nothing once the inbox is closed and drained.
  std::optional<Incoming> Take();

  // Waits while full. Returns false, without queuing, when `stop` is or
  // becomes set while waiting, or when the inbox is closed.
  bool Put(Incoming item, const std::atomic<bool>& stop);

  void Close();
  void Notify();  // wakes a Put that waits, so it can look at `stop` again
  size_t Size() const;

 private:
  const size_t capacity_;
  mutable std::mutex mu_;
  std::condition_variable not_empty_;
  std::condition_variable not_full_;
  std::deque<Incoming> items_;
  bool closed_ = false;
};

class Conn : public std::enable_shared_from_this<Conn> {
 public:
  // Makes a connection around a connected stream and starts its reader.
  static std::shared_ptr<Conn> Wrap(std::unique_ptr<Stream> stream);

  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;
  ~Conn();

  // The receiving side of the inbox.
  Inbox& Messages() { return inbox_; }

  // Writes one line; the recorded error after the end.
  base::Status Send(uint64_t seq, int64_t hand, const protocol::Message& message);

  // The first error that ended the connection; nothing while it is open.
  std::optional<base::Error> Err() const;

  // Ends the connection with "verbindung ist beendet" unless it has ended already.
  void Close();

  bool Done() const { return done_.load(std::memory_order_acquire); }

 private:
  explicit Conn(std::unique_ptr<Stream> stream);
  void fail(base::Error error);
  void readLoop();

  std::unique_ptr<Stream> conn_;
  Inbox inbox_{kInboxCapacity};
  std::atomic<bool> done_{false};
  std::mutex wmu_;
  std::once_flag once_;
  mutable std::mutex mu_;
  std::optional<base::Error> err_;
};

// TLS settings, built once at start-up.
struct TlsSettings {
  std::string serverName;   // host part of the address: a name, an IP literal, or empty
  int minVersion = 0x0303;  // TLS 1.2
  bool verify = true;       // check the certificate chain and the server name
};

using Deadline = std::chrono::steady_clock::time_point;

// Opens TCP (at most 10 seconds for resolution and connect, and never past
// the deadline), runs the TLS handshake before the deadline and wraps the
// result. A failed handshake leaves no socket open.
base::Result<std::shared_ptr<Conn>> Dial(Deadline deadline, std::string_view addr,
                                         const TlsSettings& tls);

// Host and port of "host:port", "[v6]:port" (brackets removed). Errors carry
// the text "address <addr>: <reason>".
struct HostPort {
  std::string host;
  std::string port;
};
base::Result<HostPort> SplitHostPort(std::string_view addr);

}  // namespace client
