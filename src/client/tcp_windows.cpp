// The connect's outcome is read from select's write and except sets: WSAPoll
// does not report a failed connect on Windows before 10 version 2004.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "client/socket_ops.h"
#include "client/winsock_util.h"

namespace client {

namespace {

base::Error connectError(std::string_view what, int code) {
  return base::Error(base::ErrorCode::kConnect, std::string(what) + ": " + SocketErrorText(code));
}

}  // namespace

base::Result<std::vector<SocketAddress>> LookupTcp(const std::string& host, uint16_t port) {
  // getaddrinfo needs Winsock started, and a lookup may be the first use of it.
  StartWinsock();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* res = nullptr;
  const std::string service = std::to_string(port);
  const int rc = getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &res);
  if (rc != 0) return base::Error(base::ErrorCode::kResolve, LookupErrorText(rc));
  std::vector<SocketAddress> found = CopyAddresses(res);
  freeaddrinfo(res);
  return found;
}

base::Result<UniqueFd> OpenSocket(const SocketAddress& address) {
  StartWinsock();
  const SOCKET s = ::WSASocketW(address.family, address.type, address.protocol, nullptr, 0,
                                WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return connectError("socket", WSAGetLastError());
  UniqueFd fd(static_cast<int>(s));
  // WSASocketW has no flag for non-blocking mode, so it takes this second call. It has to come
  // before StartConnect, whose connect would otherwise block.
  u_long nonBlocking = 1;
  if (::ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
    return connectError("socket", WSAGetLastError());
  }
  return fd;
}

base::Result<bool> StartConnect(int fd, const SocketAddress& address) {
  const auto* to = reinterpret_cast<const sockaddr*>(address.bytes.data());
  if (::connect(static_cast<SOCKET>(fd), to, static_cast<int>(address.size)) == 0) return true;
  // Read at once, since a later Winsock call may replace it.
  const int err = WSAGetLastError();
  // WSAEWOULDBLOCK is the normal answer of a non-blocking connect and means under way, as
  // EINPROGRESS does on POSIX systems.
  if (err != WSAEWOULDBLOCK) return connectError("connect", err);
  return false;
}

// A finished connect shows up in the writable set and a failed one in the failed set, so either
// ends the wait before the time-out. SO_ERROR is then asked for the reason.
base::Status AwaitConnect(int fd, int timeoutMs) {
  const SOCKET s = static_cast<SOCKET>(fd);
  fd_set writable;
  fd_set failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(s, &writable);
  FD_SET(s, &failed);
  // timeval takes seconds and microseconds: 2500 ms becomes 2 and 500000.
  timeval tv{static_cast<long>(timeoutMs / 1000), static_cast<long>((timeoutMs % 1000) * 1000)};
  // Windows ignores select's first argument, so 0 does.
  const int n = ::select(0, nullptr, &writable, &failed, &tv);
  if (n == SOCKET_ERROR) return connectError("select", WSAGetLastError());
  if (n == 0) return base::Error(base::ErrorCode::kTimeout, "i/o timeout");
  int soError = 0;
  int len = sizeof soError;
  if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len) != 0) {
    soError = WSAGetLastError();
  }
  if (soError != 0) return connectError("connect", soError);
  // The failed set counts even when SO_ERROR holds 0; with no reason to give, the connect is
  // reported as refused.
  if (FD_ISSET(s, &failed)) return connectError("connect", WSAECONNREFUSED);
  return {};
}

}  // namespace client
