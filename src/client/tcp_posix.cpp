/*
 * Carries out the connect steps that ConnectTcp runs for a host. LookupTcp gives the candidate
 * addresses; for each one tried, OpenSocket makes a socket, StartConnect begins, and AwaitConnect
 * follows only if the connect did not finish at once. The socket has to be non-blocking, or
 * StartConnect could hold the caller past its deadline. A time-out keeps its own code, by which
 * the caller tells it from a refused connect.
 */
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>

#include "client/socket_ops.h"

namespace client {

namespace {

base::Error connectError(std::string_view what, int code) {
  return base::Error(base::ErrorCode::kConnect, std::string(what) + ": " + SocketErrorText(code));
}

}  // namespace

base::Result<std::vector<SocketAddress>> LookupTcp(const std::string& host, uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The service is a decimal port already, so no services list is consulted.
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* res = nullptr;
  const std::string service = std::to_string(port);
  const int rc = getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &res);
  if (rc != 0) {
    // EAI_SYSTEM says only that the reason is in errno; gai_strerror words the other codes.
    return base::Error(base::ErrorCode::kResolve,
                       rc == EAI_SYSTEM ? SocketErrorText(errno) : gai_strerror(rc));
  }
  // The copies hold their own address bytes, so the list can be freed before returning.
  std::vector<SocketAddress> found = CopyAddresses(res);
  freeaddrinfo(res);
  return found;
}

base::Result<UniqueFd> OpenSocket(const SocketAddress& address) {
  UniqueFd fd(
      ::socket(address.family, address.type | SOCK_NONBLOCK | SOCK_CLOEXEC, address.protocol));
  if (!fd) return connectError("socket", errno);
  return fd;
}

base::Result<bool> StartConnect(int fd, const SocketAddress& address) {
  const auto* to = reinterpret_cast<const sockaddr*>(address.bytes.data());
  int rc;
  do {
    rc = ::connect(fd, to, static_cast<socklen_t>(address.size));
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return true;
  if (errno != EINPROGRESS) return connectError("connect", errno);
  return false;
}

base::Status AwaitConnect(int fd, int timeoutMs) {
  const base::Result<bool> ready = WaitSocket(fd, /*forWrite=*/true, timeoutMs);
  if (!ready) return ready.error();
  if (!*ready) return base::Error(base::ErrorCode::kTimeout, "i/o timeout");
  int err = 0;
  socklen_t len = sizeof err;
  // A failed connect makes the socket writable too, so SO_ERROR tells the outcome: 0 when
  // connected, ECONNREFUSED for a refusal.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  if (err != 0) return connectError("connect", err);
  return {};
}

}  // namespace client
