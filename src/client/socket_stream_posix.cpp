// A stream over a connected, blocking socket.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <string>
#include <system_error>

#include "client/stream.h"

namespace client {

namespace {

base::Error ioError(std::string_view what, int err) {
  return base::Error(base::ErrorCode::kIo,
                     std::string(what) + ": " + std::generic_category().message(err));
}

base::Error shutError(std::string_view what) {
  return base::Error(base::ErrorCode::kIo, std::string(what) + ": connection closed");
}

class SocketStreamImpl final : public Stream {
 public:
  explicit SocketStreamImpl(int fd) : fd_(fd) {}
  ~SocketStreamImpl() override { ::close(fd_); }

  base::Result<size_t> Read(std::span<char> buf) override {
    for (;;) {
      if (shut_.load()) return shutError("read");
      const ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
      // A read that Shutdown woke sees the end of input: report it as closed.
      if (shut_.load()) return shutError("read");
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) return ioError("read", errno);
    }
  }

  // Sends without blocking and waits for room in poll, so that a peer that
  // stops reading is noticed after `stall`.
  base::Status Write(std::string_view bytes, std::chrono::milliseconds stall) override {
    const int timeout = static_cast<int>(std::min<int64_t>(stall.count(), INT_MAX));
    while (!bytes.empty()) {
      if (shut_.load()) return shutError("write");
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n >= 0) {
        bytes.remove_prefix(static_cast<size_t>(n));
        continue;
      }
      if (errno == EINTR) continue;
      if (shut_.load()) return shutError("write");
      if (errno != EAGAIN && errno != EWOULDBLOCK) return ioError("write", errno);
      pollfd p{fd_, POLLOUT, 0};
      const int ready = ::poll(&p, 1, timeout);
      if (ready == 0) return WriteStalled();
      if (ready < 0 && errno != EINTR) return ioError("poll", errno);
    }
    return {};
  }

  void Shutdown() override {
    shut_.store(true);
    ::shutdown(fd_, SHUT_RDWR);
  }

 private:
  const int fd_;
  std::atomic<bool> shut_{false};
};

}  // namespace

std::unique_ptr<Stream> SocketStream(int fd) { return std::make_unique<SocketStreamImpl>(fd); }

}  // namespace client
