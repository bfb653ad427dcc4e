// The connection's reader and writer threads, its single end, and sending.
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include "client/conn.h"
#include "client/line_reader.h"

namespace client {

Conn::Conn(std::unique_ptr<Stream> stream, ConnLimits limits)
    : conn_(std::move(stream)), limits_(limits) {}

// The stream is released here, once neither the reader nor the writer can
// still be inside it: each holds a reference until it has stopped.
Conn::~Conn() = default;

std::shared_ptr<Conn> Conn::Wrap(std::unique_ptr<Stream> stream, ConnLimits limits) {
  std::shared_ptr<Conn> conn(new Conn(std::move(stream), limits));
  try {
    std::thread([conn] { conn->writeLoop(); }).detach();
    std::thread([conn] { conn->readLoop(); }).detach();
  } catch (const std::system_error& e) {
    conn->fail(base::Error(base::ErrorCode::kIo,
                           std::string("cannot start the connection's threads: ") + e.what()));
    conn->inbox_.Close();
  }
  return conn;
}

void Conn::readLoop() {
  LineReader lines(*conn_);
  protocol::Decoder decoder;  // keeps its parser and buffers from line to line
  std::optional<base::Error> end;
  for (;;) {
    auto next = lines.Next();
    if (!next) {
      end = next.error();
      break;
    }
    if (!next->has_value()) {
      end = base::Error(base::ErrorCode::kEof, std::string(kEofText));
      break;
    }
    protocol::Decoded decoded = decoder.Decode(**next);
    if (!decoded.Msg) {
      end = decoded.Msg.error();
      break;
    }
    if (std::holds_alternative<protocol::Ping>(*decoded.Msg)) {
      // Queued, never waited for; a failure has already ended the connection.
      if (!Send(0, 0, protocol::Pong{})) break;
      continue;
    }
    if (!inbox_.Put(Incoming{std::move(decoded.Env), std::move(*decoded.Msg)}, done_)) break;
  }
  if (end) {
    // Answers queued before the end still go out, as far as the peer takes them.
    awaitOutbox();
    fail(std::move(*end));
  }
  inbox_.Close();
}

void Conn::writeLoop() {
  std::unique_lock lock(omu_);
  for (;;) {
    outboxChanged_.wait(lock, [&] { return !outbox_.empty() || Done(); });
    if (Done()) break;
    const std::string line = std::move(outbox_.front());
    outbox_.pop_front();
    lock.unlock();
    base::Status written = conn_->Write(line, limits_.writeStall);
    lock.lock();
    outboxBytes_ -= line.size();
    outboxChanged_.notify_all();
    if (!written) {
      lock.unlock();
      fail(written.error());
      lock.lock();
      break;
    }
  }
  outbox_.clear();
  outboxBytes_ = 0;
  outboxChanged_.notify_all();
}

void Conn::awaitOutbox() {
  std::unique_lock lock(omu_);
  outboxChanged_.wait_for(lock, limits_.writeStall, [&] { return outboxBytes_ == 0 || Done(); });
}

void Conn::fail(base::Error error) {
  std::call_once(once_, [&] {
    {
      std::lock_guard lock(mu_);
      err_ = std::move(error);
    }
    done_.store(true, std::memory_order_release);
    inbox_.Notify();
    // Taking the lock orders this wake-up after the writer's look at the end.
    { std::lock_guard lock(omu_); }
    outboxChanged_.notify_all();
    conn_->Shutdown();
  });
}

void Conn::Close() { fail(base::Error(base::ErrorCode::kClosed, std::string(kClosedText))); }

std::optional<base::Error> Conn::Err() const {
  std::lock_guard lock(mu_);
  return err_;
}

base::Status Conn::Send(uint64_t seq, int64_t hand, const protocol::Message& message) {
  if (Done()) return *Err();
  std::string line = protocol::EncodeLine(seq, hand, message);
  {
    std::lock_guard lock(omu_);
    if (Done()) return *Err();
    // A line alone always fits, however long.
    if (outboxBytes_ == 0 || outboxBytes_ + line.size() <= limits_.outboxBytes) {
      outboxBytes_ += line.size();
      outbox_.push_back(std::move(line));
      outboxChanged_.notify_all();
      return {};
    }
  }
  fail(base::Error(base::ErrorCode::kIo, std::string(kOutboxFullText)));
  return *Err();
}

}  // namespace client
