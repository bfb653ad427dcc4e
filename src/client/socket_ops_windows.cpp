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

constexpr Text kLookupTexts[] = {
    {WSAHOST_NOT_FOUND, "Name or service not known"},
    {WSATRY_AGAIN, "Temporary failure in name resolution"},
    {WSANO_RECOVERY, "Non-recoverable failure in name resolution"},
    {WSANO_DATA, "No address associated with hostname"},
    {WSA_NOT_ENOUGH_MEMORY, "Memory allocation failure"},
    {WSAEAFNOSUPPORT, "ai_family not supported"},
};

std::string Find(const Text* begin, const Text* end, int code) {
  for (const Text* t = begin; t != end; ++t) {
    if (t->code == code) return t->text;
  }
  return std::system_category().message(code);
}

}  // namespace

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

base::Result<bool> WaitSocket(int fd, bool forWrite, int timeoutMs) {
  WSAPOLLFD p{static_cast<SOCKET>(fd), static_cast<SHORT>(forWrite ? POLLOUT : POLLIN), 0};
  const int n = ::WSAPoll(&p, 1, timeoutMs);
  if (n == SOCKET_ERROR) return base::Error(base::ErrorCode::kIo, "poll: " + LastSocketError());
  return n > 0;
}

std::optional<uint16_t> SystemServicePort(const std::string& name) {
  StartWinsock();
  const servent* found = ::getservbyname(name.c_str(), "tcp");  // per thread on Windows
  if (found == nullptr) return std::nullopt;
  return ntohs(static_cast<uint16_t>(found->s_port));
}

std::string LastSocketError() { return SocketErrorText(WSAGetLastError()); }

}  // namespace client
