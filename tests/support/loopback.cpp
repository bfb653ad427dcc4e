/*
 * Opens IPv4 stream sockets on the loopback address and waits for connections with a deadline.
 * Listeners and UnusedPort alike start from bound(); a listener then calls listen, while
 * UnusedPort keeps only the number. SilentListener is a LoopbackListener with a chosen backlog
 * and, for one kind, a connection of its own. Failed system calls come back as kIo errors with the
 * errno text, and an Accept that runs out of time as kTimeout.
 */
#include "support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace test_support {
namespace {

using base::Error;
using base::ErrorCode;

sockaddr_in loopback(uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(port);
  return sa;
}

// Reads errno, so it has to be called directly after the failing call. In a return statement it
// runs before the local sockets are closed, which could change errno.
Error failed(const char* what) {
  return Error(ErrorCode::kIo, std::string(what) + ": " + std::strerror(errno));
}

// A socket bound to 127.0.0.1 on a port the system picks, and that port.
base::Result<std::pair<client::UniqueFd, uint16_t>> bound() {
  client::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd) return failed("socket");
  // Port 0 lets the kernel choose; getsockname then overwrites sa with the address that was really
  // bound.
  sockaddr_in sa = loopback(0);
  socklen_t len = sizeof sa;
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&sa), len) != 0)
    return failed("bind to 127.0.0.1");
  if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&sa), &len) != 0)
    return failed("getsockname");
  return std::pair{std::move(fd), ntohs(sa.sin_port)};
}

}  // namespace

base::Result<LoopbackListener> LoopbackListener::Open(int backlog) {
  auto b = bound();
  if (!b) return b.error();
  if (::listen(b->first.get(), backlog) != 0) return failed("listen on 127.0.0.1");
  return LoopbackListener(std::move(b->first), b->second);
}

std::string LoopbackListener::Addr() const { return "127.0.0.1:" + std::to_string(port_); }

base::Result<client::UniqueFd> LoopbackListener::Accept(std::chrono::milliseconds wait,
                                                        int flags) const {
  // The end is fixed once, so a signal does not lengthen the wait: with 500 ms and an interruption
  // after 200 ms, the next poll gets about 300.
  const auto giveUp = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        giveUp - std::chrono::steady_clock::now());
    pollfd p{fd_.get(), POLLIN, 0};
    // Held at zero or above because a negative timeout makes poll wait without end. Zero still
    // finds a connection that is already pending.
    const int ready = ::poll(&p, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return failed("poll");
    if (ready == 0) return Error(ErrorCode::kTimeout, "no connection came");
    client::UniqueFd fd(::accept4(fd_.get(), nullptr, nullptr, flags));
    if (!fd) return failed("accept");
    return fd;
  }
}

base::Result<SilentListener> SilentListener::Open(Kind kind) {
  auto listener = LoopbackListener::Open(kind == kNeverSpeaks ? 16 : 0);
  if (!listener) return listener.error();
  client::UniqueFd filler;
  if (kind == kNeverAnswers) {
    // A queue of one, taken by a connection of our own: later SYNs are dropped.
    filler.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in sa = loopback(listener->port());
    if (!filler ||
        ::connect(filler.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
      return failed("connect to fill the queue");
    }
  }
  // For kNeverSpeaks the filler is still empty here: the backlog of 16 lets the kernel complete
  // connects although nobody accepts them.
  return SilentListener(std::move(*listener), std::move(filler));
}

base::Result<uint16_t> UnusedPort() {
  auto b = bound();
  if (!b) return b.error();
  return b->second;  // the socket closes here and gives the port back
}

}  // namespace test_support
