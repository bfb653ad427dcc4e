// The connection's reader thread, its single end, and sending.
#include <system_error>
#include <thread>
#include <utility>
#include <variant>

#include "client/conn.h"
#include "client/line_reader.h"

namespace client {

namespace {

// Lets the line encoder write straight onto the stream.
class StreamWriter final : public protocol::Writer {
 public:
  explicit StreamWriter(Stream& stream) : stream_(stream) {}
  base::Status Write(std::string_view bytes) override { return stream_.Write(bytes); }

 private:
  Stream& stream_;
};

}  // namespace

Conn::Conn(std::unique_ptr<Stream> stream) : conn_(std::move(stream)) {}

// The stream is released here, once neither the reader nor a sender can still
// be inside it: the reader holds a reference until it has stopped.
Conn::~Conn() = default;

std::shared_ptr<Conn> Conn::Wrap(std::unique_ptr<Stream> stream) {
  std::shared_ptr<Conn> conn(new Conn(std::move(stream)));
  try {
    std::thread([conn] { conn->readLoop(); }).detach();
  } catch (const std::system_error& e) {
    conn->fail(base::Error(base::ErrorCode::kIo,
                           std::string("cannot start the connection's reader: ") + e.what()));
    conn->inbox_.Close();
  }
  return conn;
}

void Conn::readLoop() {
  LineReader lines(*conn_);
  protocol::Decoder decoder;  // keeps its parser and buffers from line to line
  for (;;) {
    auto next = lines.Next();
    if (!next) {
      fail(next.error());
      break;
    }
    if (!next->has_value()) {
      fail(base::Error(base::ErrorCode::kEof, std::string(kEofText)));
      break;
    }
    protocol::Decoded decoded = decoder.Decode(**next);
    if (!decoded.Msg) {
      fail(decoded.Msg.error());
      break;
    }
    if (std::holds_alternative<protocol::Ping>(*decoded.Msg)) {
      // A failed answer has already ended the connection.
      if (!Send(0, 0, protocol::Pong{})) break;
      continue;
    }
    if (!inbox_.Put(Incoming{std::move(decoded.Env), std::move(*decoded.Msg)}, done_)) break;
  }
  inbox_.Close();
}

void Conn::fail(base::Error error) {
  std::call_once(once_, [&] {
    {
      std::lock_guard lock(mu_);
      err_ = std::move(error);
    }
    done_.store(true, std::memory_order_release);
    inbox_.Notify();
    conn_->Shutdown();
  });
}

void Conn::Close() { fail(base::Error(base::ErrorCode::kClosed, std::string(kClosedText))); }

std::optional<base::Error> Conn::Err() const {
  std::lock_guard lock(mu_);
  return err_;
}

base::Status Conn::Send(uint64_t seq, int64_t hand, const protocol::Message& message) {
  if (done_.load(std::memory_order_acquire)) return *Err();
  std::lock_guard lock(wmu_);
  StreamWriter writer(*conn_);
  base::Status status = protocol::Encode(writer, seq, hand, message);
  if (!status) fail(status.error());
  return status;
}

}  // namespace client
