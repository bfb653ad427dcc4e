// TCP listeners on 127.0.0.1, each on a port the system picks.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "base/result.h"
#include "client/unique_fd.h"

namespace test_support {

class LoopbackListener {
 public:
  // A backlog of 0 leaves room for a single pending connection.
  static base::Result<LoopbackListener> Open(int backlog = 16);

  int fd() const { return fd_.get(); }
  uint16_t port() const { return port_; }
  std::string Addr() const;  // "127.0.0.1:<port>"

  // Waits up to `wait` for a connection and takes it with accept4's `flags`.
  base::Result<client::UniqueFd> Accept(std::chrono::milliseconds wait,
                                        int flags = SOCK_CLOEXEC) const;

 private:
  LoopbackListener(client::UniqueFd fd, uint16_t port) : fd_(std::move(fd)), port_(port) {}

  client::UniqueFd fd_;
  uint16_t port_ = 0;
};

// A listener that never accepts.
class SilentListener {
 public:
  enum Kind {
    kNeverSpeaks,   // the TCP connect succeeds, then nothing comes
    kNeverAnswers,  // its queue is full, so a connect gets no answer at all
  };
  static base::Result<SilentListener> Open(Kind kind);

  std::string Addr() const { return listener_.Addr(); }

 private:
  SilentListener(LoopbackListener listener, client::UniqueFd filler)
      : listener_(std::move(listener)), filler_(std::move(filler)) {}

  LoopbackListener listener_;
  client::UniqueFd filler_;  // the connection that fills the queue
};

// A loopback port that nobody listens on: bound for a moment, then released.
base::Result<uint16_t> UnusedPort();

}  // namespace test_support
