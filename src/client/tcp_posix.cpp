#include "client/tcp.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "client/port.h"
#include "client/socket_ops.h"

namespace client {

namespace {

using Clock = std::chrono::steady_clock;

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
  int sys = 0;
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
      const int sys = errno;
      {
        std::lock_guard lock(lookup->mu);
        lookup->rc = rc;
        lookup->sys = sys;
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
    std::string reason = lookup->rc == EAI_SYSTEM ? std::generic_category().message(lookup->sys)
                                                  : gai_strerror(lookup->rc);
    return base::Error(base::ErrorCode::kResolve,
                       prefix(addr) + "lookup " + target.host + ": " + reason);
  }
  return lookup;
}

// One connect attempt; the error of this address otherwise.
base::Result<UniqueFd> connectOne(const addrinfo& ai, std::string_view addr,
                                  Clock::time_point until) {
  UniqueFd fd(
      ::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol));
  if (!fd) {
    return base::Error(base::ErrorCode::kConnect,
                       prefix(addr) + "socket: " + std::generic_category().message(errno));
  }
  int rc;
  do {
    rc = ::connect(fd.get(), ai.ai_addr, ai.ai_addrlen);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return fd;
  if (errno != EINPROGRESS) {
    return base::Error(base::ErrorCode::kConnect,
                       prefix(addr) + "connect: " + std::generic_category().message(errno));
  }
  for (;;) {
    pollfd p{fd.get(), POLLOUT, 0};
    const int n = ::poll(&p, 1, MsUntil(until));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      return base::Error(base::ErrorCode::kConnect,
                         prefix(addr) + "poll: " + std::generic_category().message(errno));
    }
    if (n == 0) return timeoutError(addr);
    break;
  }
  int err = 0;
  socklen_t len = sizeof err;
  if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  if (err != 0) {
    return base::Error(base::ErrorCode::kConnect,
                       prefix(addr) + "connect: " + std::generic_category().message(err));
  }
  return fd;
}

}  // namespace

base::Result<UniqueFd> ConnectTcp(const HostPort& target, std::string_view addr,
                                  Deadline deadline) {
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
