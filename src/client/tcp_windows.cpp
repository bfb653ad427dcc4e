// Name resolution and TCP connect with Winsock. The connect's outcome is
// read from select's write and except sets: WSAPoll does not report a
// failed connect on Windows before 10 version 2004.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "client/port.h"
#include "client/tcp.h"
#include "client/winsock_util.h"

namespace client {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Each address gets an equal share of the time left, but at least this much.
constexpr auto kMinAttempt = std::chrono::seconds(2);

std::string prefix(std::string_view addr) { return "dial tcp " + std::string(addr) + ": "; }

base::Error timeoutError(std::string_view addr) {
  return base::Error(base::ErrorCode::kTimeout, prefix(addr) + "i/o timeout");
}

// getaddrinfo cannot be interrupted, so it runs on a helper thread of its own;
// the waiter gives up at the deadline and the helper finishes alone. Whoever
// lets go of the lookup last frees its result.
struct Lookup {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  int rc = 0;
  addrinfo* res = nullptr;

  ~Lookup() {
    if (res != nullptr) freeaddrinfo(res);
  }
};

base::Result<std::shared_ptr<Lookup>> resolve(const HostPort& target, uint16_t portNumber,
                                              std::string_view addr, Clock::time_point deadline) {
  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, host = target.host, port = std::to_string(portNumber)] {
      addrinfo hints{};
      hints.ai_family = AF_UNSPEC;
      hints.ai_socktype = SOCK_STREAM;
      hints.ai_flags = AI_NUMERICSERV;
      addrinfo* res = nullptr;
      const int rc = getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &res);
      {
        std::lock_guard lock(lookup->mu);
        lookup->rc = rc;
        lookup->res = res;
        lookup->done = true;
      }
      lookup->cv.notify_all();
    }).detach();
  } catch (const std::system_error& e) {
    return base::Error(base::ErrorCode::kResolve,
                       prefix(addr) + "cannot start the name lookup: " + e.what());
  }

  std::unique_lock lock(lookup->mu);
  if (!lookup->cv.wait_until(lock, deadline, [&] { return lookup->done; })) {
    return timeoutError(addr);
  }
  if (lookup->rc != 0) {
    return base::Error(base::ErrorCode::kResolve,
                       prefix(addr) + "lookup " + target.host + ": " + LookupErrorText(lookup->rc));
  }
  return lookup;
}

base::Error connectError(std::string_view addr, std::string_view what, int code) {
  return base::Error(base::ErrorCode::kConnect,
                     prefix(addr) + std::string(what) + ": " + SocketErrorText(code));
}

// One connect attempt; the error of this address otherwise.
base::Result<UniqueFd> connectOne(const addrinfo& ai, std::string_view addr,
                                  Clock::time_point until) {
  const SOCKET s = ::WSASocketW(ai.ai_family, ai.ai_socktype, ai.ai_protocol, nullptr, 0,
                                WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return connectError(addr, "socket", WSAGetLastError());
  UniqueFd fd(static_cast<int>(s));
  u_long nonBlocking = 1;
  if (::ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
    return connectError(addr, "socket", WSAGetLastError());
  }
  if (::connect(s, ai.ai_addr, static_cast<int>(ai.ai_addrlen)) == 0) return fd;
  const int err = WSAGetLastError();
  if (err != WSAEWOULDBLOCK) return connectError(addr, "connect", err);

  fd_set writable;
  fd_set failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(s, &writable);
  FD_SET(s, &failed);
  const auto left =
      std::max<int64_t>(0, std::chrono::ceil<milliseconds>(until - Clock::now()).count());
  timeval tv{static_cast<long>(left / 1000), static_cast<long>((left % 1000) * 1000)};
  const int n = ::select(0, nullptr, &writable, &failed, &tv);
  if (n == SOCKET_ERROR) return connectError(addr, "select", WSAGetLastError());
  if (n == 0) return timeoutError(addr);
  int soError = 0;
  int len = sizeof soError;
  if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len) != 0) {
    soError = WSAGetLastError();
  }
  if (soError != 0) return connectError(addr, "connect", soError);
  if (FD_ISSET(s, &failed)) return connectError(addr, "connect", WSAECONNREFUSED);
  return fd;
}

}  // namespace

base::Result<UniqueFd> ConnectTcp(const HostPort& target, std::string_view addr,
                                  Deadline deadline) {
  StartWinsock();
  if (target.port.empty()) {
    return base::Error(base::ErrorCode::kInvalidArgument, prefix(addr) + "missing port");
  }
  // The port is checked before anything goes out, the way Go's dialer does it.
  const base::Result<uint16_t> port = LookupPort(target.port);
  if (!port) return base::Error(port.error().code(), "dial tcp: " + port.error().text());
  auto lookup = resolve(target, *port, addr, deadline);
  if (!lookup) return lookup.error();

  size_t count = 0;
  for (const addrinfo* ai = (*lookup)->res; ai != nullptr; ai = ai->ai_next) ++count;
  std::optional<base::Error> last;
  for (const addrinfo* ai = (*lookup)->res; ai != nullptr; ai = ai->ai_next, --count) {
    const auto now = Clock::now();
    if (now >= deadline) return timeoutError(addr);
    const auto share = std::max<Clock::duration>((deadline - now) / count, kMinAttempt);
    auto fd = connectOne(*ai, addr, std::min(deadline, now + share));
    if (fd) return fd;
    last = fd.error();
  }
  if (last) return *last;
  return base::Error(base::ErrorCode::kResolve, prefix(addr) + "no addresses for " + target.host);
}

}  // namespace client
