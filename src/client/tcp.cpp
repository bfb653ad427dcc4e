// Name resolution and TCP connect, bounded in time. The steps that differ
// between systems are in socket_ops.h.
#include "client/tcp.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "client/port.h"
#include "client/socket_ops.h"

namespace client {

namespace {

using Clock = std::chrono::steady_clock;
using Addresses = std::vector<SocketAddress>;

// Each address gets an equal share of the time left, but at least this much.
constexpr auto kMinAttempt = std::chrono::seconds(2);

std::string prefix(std::string_view addr) { return "dial tcp " + std::string(addr) + ": "; }

base::Error timeoutError(std::string_view addr) {
  return base::Error(base::ErrorCode::kTimeout, prefix(addr) + "i/o timeout");
}

// The system's name lookup cannot be interrupted, so it runs on a helper
// thread of its own; the waiter gives up at the deadline and the helper
// finishes alone.
struct Lookup {
  std::mutex mu;
  std::condition_variable cv;
  std::optional<base::Result<Addresses>> found;
};

base::Result<Addresses> resolve(const HostPort& target, uint16_t port, std::string_view addr,
                                Clock::time_point deadline) {
  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, host = target.host, port] {
      base::Result<Addresses> found = LookupTcp(host, port);
      {
        std::lock_guard lock(lookup->mu);
        lookup->found.emplace(std::move(found));
      }
      lookup->cv.notify_all();
    }).detach();
  } catch (const std::system_error& e) {
    return base::Error(base::ErrorCode::kResolve,
                       prefix(addr) + "cannot start the name lookup: " + e.what());
  }

  std::unique_lock lock(lookup->mu);
  if (!lookup->cv.wait_until(lock, deadline, [&] { return lookup->found.has_value(); })) {
    return timeoutError(addr);
  }
  if (!*lookup->found) {
    return base::Error(base::ErrorCode::kResolve, prefix(addr) + "lookup " + target.host + ": " +
                                                      lookup->found->error().text());
  }
  return **lookup->found;
}

// One connect attempt; the error of this address otherwise.
base::Result<UniqueFd> connectOne(const SocketAddress& address, std::string_view addr,
                                  Clock::time_point until) {
  const auto failed = [&](const base::Error& e) {
    if (e.code() == base::ErrorCode::kTimeout) return timeoutError(addr);
    return base::Error(base::ErrorCode::kConnect, prefix(addr) + e.text());
  };
  base::Result<UniqueFd> fd = OpenSocket(address);
  if (!fd) return failed(fd.error());
  const base::Result<bool> connected = StartConnect(fd->get(), address);
  if (!connected) return failed(connected.error());
  if (!*connected) {
    if (base::Status done = AwaitConnect(fd->get(), MsUntil(until)); !done) {
      return failed(done.error());
    }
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
  const base::Result<Addresses> addresses = resolve(target, *port, addr, deadline);
  if (!addresses) return addresses.error();

  std::optional<base::Error> last;
  size_t left = addresses->size();
  for (const SocketAddress& address : *addresses) {
    const auto now = Clock::now();
    if (now >= deadline) return timeoutError(addr);
    const auto share = std::max<Clock::duration>((deadline - now) / left--, kMinAttempt);
    auto fd = connectOne(address, addr, std::min(deadline, now + share));
    if (fd) return fd;
    last = fd.error();
  }
  if (last) return *last;
  return base::Error(base::ErrorCode::kResolve, prefix(addr) + "no addresses for " + target.host);
}

}  // namespace client
