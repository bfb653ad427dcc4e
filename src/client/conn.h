// One live connection to the game server: a reader thread that splits the
// stream into lines, decodes them, answers "ping" by itself and queues the
// rest in a bounded inbox; a writer thread that writes the lines queued by
// Send from a bounded outbox, so that no sender ever waits on the network;
// and one end, recorded with its first error.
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
#include "client/link.h"
#include "client/stream.h"
#include "protocol/codec.h"
#include "protocol/messages.h"

namespace client {

inline constexpr size_t kInboxCapacity = 256;
// Bytes of lines that may wait to be written; a Send past this ends the connection.
inline constexpr size_t kOutboxCapacity = 65536;
// A peer that takes no byte for this long ends the connection.
inline constexpr std::chrono::milliseconds kWriteStall{10000};

// Error texts fixed by the protocol.
inline constexpr std::string_view kEofText = "EOF";
inline constexpr std::string_view kClosedText = "verbindung ist beendet";
inline constexpr std::string_view kOutboxFullText = "send buffer full";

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

// Limits of the way out; tests shorten them.
struct ConnLimits {
  size_t outboxBytes = kOutboxCapacity;
  std::chrono::milliseconds writeStall = kWriteStall;
};

class Conn final : public Link, public std::enable_shared_from_this<Conn> {
 public:
  // Makes a connection around a connected stream and starts its reader and
  // its writer.
  static std::shared_ptr<Conn> Wrap(std::unique_ptr<Stream> stream, ConnLimits limits = {});

  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;
  ~Conn() override;

  // The receiving side of the inbox.
  Inbox& Messages() { return inbox_; }
  std::optional<Incoming> Take() override { return inbox_.Take(); }

  // Queues one line for the writer and returns at once; never waits on the
  // network. The recorded error after the end. A line that does not fit into
  // the outbox ends the connection with "send buffer full"; a failed write
  // ends it later with the write's error, which the end of the inbox reports.
  base::Status Send(uint64_t seq, int64_t hand, const protocol::Message& message) override;

  // The first error that ended the connection; nothing while it is open.
  std::optional<base::Error> Err() const override;

  // Ends the connection with "verbindung ist beendet" unless it has ended already.
  void Close() override;

  bool Done() const { return done_.load(std::memory_order_acquire); }

 private:
  Conn(std::unique_ptr<Stream> stream, ConnLimits limits);
  void fail(base::Error error);
  void readLoop();
  void writeLoop();
  // Waits (at most the write stall) until the writer has written every queued
  // line, or the connection has ended.
  void awaitOutbox();

  std::unique_ptr<Stream> conn_;
  const ConnLimits limits_;
  Inbox inbox_{kInboxCapacity};
  std::atomic<bool> done_{false};
  std::mutex omu_;  // guards the outbox; never held while writing
  std::condition_variable outboxChanged_;
  std::deque<std::string> outbox_;
  size_t outboxBytes_ = 0;  // of the lines queued and the one being written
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
