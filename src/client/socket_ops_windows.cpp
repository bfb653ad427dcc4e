// Winsock. Error texts are the ones the same failures have on the other
// systems, so that a player reads the same message everywhere.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <system_error>

#include "client/socket_ops.h"
#include "client/winsock_util.h"

namespace client {

namespace {

struct Text {
  int code;
  const char* text;
};

constexpr Text kSocketTexts[] = {
    {WSAECONNREFUSED, "Connection refused"},
    {WSAECONNRESET, "Connection reset by peer"},
    {WSAECONNABORTED, "Software caused connection abort"},
    {WSAETIMEDOUT, "Connection timed out"},
    {WSAENETUNREACH, "Network is unreachable"},
    {WSAEHOSTUNREACH, "No route to host"},
    {WSAENETDOWN, "Network is down"},
    {WSAENETRESET, "Network dropped connection on reset"},
    {WSAEADDRNOTAVAIL, "Cannot assign requested address"},
    {WSAEAFNOSUPPORT, "Address family not supported by protocol"},
    {WSAENOTCONN, "Transport endpoint is not connected"},
    {WSAESHUTDOWN, "Cannot send after transport endpoint shutdown"},
    {WSAEACCES, "Permission denied"},
    {WSAEMFILE, "Too many open files"},
    {WSAENOBUFS, "No buffer space available"},
    {WSAEINVAL, "Invalid argument"},
};

// Kept apart from the socket table because a code can need other words after a lookup:
// WSAEAFNOSUPPORT is in both.
constexpr Text kLookupTexts[] = {
    {WSAHOST_NOT_FOUND, "Name or service not known"},
    {WSATRY_AGAIN, "Temporary failure in name resolution"},
    {WSANO_RECOVERY, "Non-recoverable failure in name resolution"},
    {WSANO_DATA, "No address associated with hostname"},
    {WSA_NOT_ENOUGH_MEMORY, "Memory allocation failure"},
    {WSAEAFNOSUPPORT, "ai_family not supported"},
};

// Searches one table from front to back. A code that is not in it gets Windows' own message
// instead of a POSIX wording.
std::string Find(const Text* begin, const Text* end, int code) {
  for (const Text* t = begin; t != end; ++t) {
    if (t->code == code) return t->text;
  }
  return std::system_category().message(code);
}

}  // namespace

// The static's initialiser runs once even when several threads arrive together, so each function
// that may be the first to need Winsock can call this. A failed start is neither reported here nor
// tried again; the socket calls after it fail with their own error.
void StartWinsock() {
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)started;
}

std::string SocketErrorText(int code) {
  return Find(std::begin(kSocketTexts), std::end(kSocketTexts), code);
}

std::string LookupErrorText(int code) {
  return Find(std::begin(kLookupTexts), std::end(kLookupTexts), code);
}

void CloseSocket(int fd) { ::closesocket(static_cast<SOCKET>(fd)); }

int LastSocketErrorCode() { return WSAGetLastError(); }

void ClearSocketError() { WSASetLastError(0); }

base::Result<bool> WaitSocket(int fd, bool forWrite, int timeoutMs, int waker) {
  // Without a waker the second entry holds a cast -1, and the count of 1 passed below keeps
  // WSAPoll from looking at it.
  WSAPOLLFD p[2] = {{static_cast<SOCKET>(fd), static_cast<SHORT>(forWrite ? POLLOUT : POLLIN), 0},
                    {static_cast<SOCKET>(waker), POLLIN, 0}};
  const int n = ::WSAPoll(p, waker >= 0 ? 2 : 1, timeoutMs);
  if (n == SOCKET_ERROR) return base::Error(base::ErrorCode::kIo, "poll: " + LastSocketError());
  return n > 0;
}

// WSAPoll waits on sockets only: the waker is a non-blocking UDP socket on
// the loopback address, connected to itself, that Wake sends a datagram to.
base::Result<UniqueFd> NewWaker() {
  StartWinsock();
  const SOCKET s = ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0,
                                WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return base::Error(base::ErrorCode::kIo, "socket: " + LastSocketError());
  UniqueFd fd(static_cast<int>(s));
  sockaddr_in self{};
  self.sin_family = AF_INET;
  self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof self;
  u_long nonBlocking = 1;
  // The order matters: bind with port 0 lets the system choose a port, getsockname writes that
  // port into self, and only then can connect aim the socket at its own address. Once connected,
  // send needs no address and datagrams from other senders are not delivered. Non-blocking mode is
  // what lets DrainWaker's loop end.
  if (::bind(s, reinterpret_cast<sockaddr*>(&self), len) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&self), &len) != 0 ||
      ::connect(s, reinterpret_cast<sockaddr*>(&self), len) != 0 ||
      ::ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
    return base::Error(base::ErrorCode::kIo, "kick socket: " + LastSocketError());
  }
  return fd;
}

void Wake(int waker) {
  const char one = 1;
  ::send(static_cast<SOCKET>(waker), &one, 1, 0);
}

// Each Wake queues one datagram and the socket stays readable while one is left, so all are taken:
// after three wakes recv returns 1 three times, then fails because nothing is waiting.
void DrainWaker(int waker) {
  char buf[64];
  while (::recv(static_cast<SOCKET>(waker), buf, sizeof buf, 0) > 0) {
  }
}

void ShutdownSocket(int fd) { ::shutdown(static_cast<SOCKET>(fd), SD_BOTH); }

std::optional<uint16_t> SystemServicePort(const std::string& name) {
  StartWinsock();
  const servent* found = ::getservbyname(name.c_str(), "tcp");  // per thread on Windows
  if (found == nullptr) return std::nullopt;
  // Only the port, turned from network byte order, leaves the function; the entry itself stays in
  // Winsock's own memory and is not to be freed.
  return ntohs(static_cast<uint16_t>(found->s_port));
}

}  // namespace client
