#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "client/socket_ops.h"

namespace client {

void CloseSocket(int fd) { ::close(fd); }

base::Result<bool> WaitSocket(int fd, bool forWrite, int timeoutMs) {
  for (;;) {
    pollfd p{fd, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    const int n = ::poll(&p, 1, timeoutMs);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return base::Error(base::ErrorCode::kIo, "poll: " + LastSocketError());
    return n > 0;
  }
}

std::optional<uint16_t> SystemServicePort(const std::string& name) {
  servent entry{};
  servent* found = nullptr;
  std::array<char, 4096> buf{};
  if (::getservbyname_r(name.c_str(), "tcp", &entry, buf.data(), buf.size(), &found) == 0 &&
      found != nullptr) {
    return ntohs(static_cast<uint16_t>(found->s_port));
  }
  return std::nullopt;
}

std::string LastSocketError() { return std::generic_category().message(errno); }

}  // namespace client
