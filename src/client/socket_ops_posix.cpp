/*
 * Handles closing, waiting, waking and service lookup on POSIX systems, with errno as the source
 * of error codes. WaitSocket puts the socket and the waker in one poll, so Wake can end a wait
 * that no traffic would. The waker then stays readable, and later waits on it return at once until
 * DrainWaker runs.
 */
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "client/socket_ops.h"

namespace client {

void CloseSocket(int fd) { ::close(fd); }

int LastSocketErrorCode() { return errno; }

void ClearSocketError() { errno = 0; }

std::string SocketErrorText(int code) { return std::generic_category().message(code); }

base::Result<bool> WaitSocket(int fd, bool forWrite, int timeoutMs, int waker) {
  pollfd p[2] = {{fd, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0}, {waker, POLLIN, 0}};
  for (;;) {
    const int n = ::poll(p, waker >= 0 ? 2 : 1, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return base::Error(base::ErrorCode::kIo, "poll: " + LastSocketError());
    // True may mean the waker alone, or an error or hang-up on the socket, so it does not promise
    // that data can move.
    return n > 0;
  }
}

// An eventfd: a counter that is readable while above zero.
base::Result<UniqueFd> NewWaker() {
  UniqueFd waker(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!waker) return base::Error(base::ErrorCode::kIo, "eventfd: " + LastSocketError());
  return waker;
}

void Wake(int waker) {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(waker, &one, sizeof one);
}

void DrainWaker(int waker) {
  uint64_t count = 0;
  // One read takes the whole count back to zero: after three wakes it gets 3.
  [[maybe_unused]] const ssize_t n = ::read(waker, &count, sizeof count);
}

void ShutdownSocket(int fd) { ::shutdown(fd, SHUT_RDWR); }

std::optional<uint16_t> SystemServicePort(const std::string& name) {
  servent entry{};
  servent* found = nullptr;
  std::array<char, 4096> buf{};
  if (::getservbyname_r(name.c_str(), "tcp", &entry, buf.data(), buf.size(), &found) == 0 &&
      found != nullptr) {
    // s_port is in network byte order: without ntohs, 443 would read as 47873 on a little-endian
    // machine.
    return ntohs(static_cast<uint16_t>(found->s_port));
  }
  return std::nullopt;
}

}  // namespace client
