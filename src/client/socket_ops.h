// The socket calls whose spelling differs between systems, small enough that
// the dialer and the TLS stream above them are written once
// (socket_ops_posix.cpp, socket_ops_windows.cpp; the connect steps in
// tcp_posix.cpp, tcp_windows.cpp). Error texts are worded as on POSIX
// systems everywhere, so that a player reads the same message on each.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "client/unique_fd.h"

namespace client {

// The time left until `until` as a wait's time-out in milliseconds: rounded
// up, 0 once it has passed.
inline int MsUntil(std::chrono::steady_clock::time_point until) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
          .count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

// --- errors

// The error code the last socket call on this thread left (errno, or
// WSAGetLastError), and clearing it before a call whose failure is read so.
int LastSocketErrorCode();
void ClearSocketError();

// The text of a socket error code.
std::string SocketErrorText(int code);

// The text of the last error of a socket call on this thread.
inline std::string LastSocketError() { return SocketErrorText(LastSocketErrorCode()); }

// --- waiting

// Waits until the socket is readable (or writable with forWrite), the waker
// (see NewWaker; -1 for none) is woken, or timeoutMs milliseconds passed (-1:
// no limit). True when something is ready, false on time-out; an error text
// "poll: <reason>".
base::Result<bool> WaitSocket(int fd, bool forWrite, int timeoutMs, int waker = -1);

// A waker: something WaitSocket watches beside a socket, readable from Wake
// until DrainWaker. Error texts "<call>: <reason>".
base::Result<UniqueFd> NewWaker();
void Wake(int waker);
void DrainWaker(int waker);

// Shuts both directions of a connected socket down, which ends every wait on
// it at once.
void ShutdownSocket(int fd);

// --- connecting

// One address of a host, as the system's name lookup gives it.
struct SocketAddress {
  int family = 0;
  int type = 0;
  int protocol = 0;
  alignas(8) std::array<unsigned char, 128> bytes{};  // the sockaddr
  size_t size = 0;
};

// The addresses of a getaddrinfo list, in its order.
template <class AddrInfo>
std::vector<SocketAddress> CopyAddresses(const AddrInfo* list) {
  std::vector<SocketAddress> out;
  for (const AddrInfo* ai = list; ai != nullptr; ai = ai->ai_next) {
    SocketAddress a;
    a.family = ai->ai_family;
    a.type = ai->ai_socktype;
    a.protocol = ai->ai_protocol;
    a.size = std::min<size_t>(ai->ai_addrlen, a.bytes.size());
    std::copy_n(reinterpret_cast<const unsigned char*>(ai->ai_addr), a.size, a.bytes.data());
    out.push_back(a);
  }
  return out;
}

// The TCP addresses of host (empty: the local host) in the lookup's order;
// the reason when the lookup fails. Blocks as long as the lookup takes.
base::Result<std::vector<SocketAddress>> LookupTcp(const std::string& host, uint16_t port);

// A non-blocking socket for the address that child processes do not inherit.
// Error text "socket: <reason>".
base::Result<UniqueFd> OpenSocket(const SocketAddress& address);

// Starts connecting: true when connected at once, false when under way (see
// AwaitConnect). Error text "connect: <reason>".
base::Result<bool> StartConnect(int fd, const SocketAddress& address);

// Waits at most timeoutMs milliseconds for the connect under way on fd to end.
// Nothing when it is connected; the error otherwise ("connect: <reason>"),
// with the code kTimeout when the time ran out.
base::Status AwaitConnect(int fd, int timeoutMs);

// --- names

// The port of a TCP service in the system's services list (name in lower case).
std::optional<uint16_t> SystemServicePort(const std::string& name);

}  // namespace client
