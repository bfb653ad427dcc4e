// The few socket calls whose spelling differs between systems, for the code
// that is the same on all of them (socket_ops_posix.cpp, socket_ops_windows.cpp).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"

namespace client {

// The time left until `until` as a wait's time-out in milliseconds: rounded
// up, 0 once it has passed.
inline int MsUntil(std::chrono::steady_clock::time_point until) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
          .count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

// Closes a socket.
void CloseSocket(int fd);

// Waits until the socket is readable (or writable with forWrite), at most
// timeoutMs milliseconds (-1: no limit). True when ready, false on time-out.
base::Result<bool> WaitSocket(int fd, bool forWrite, int timeoutMs);

// The port of a TCP service in the system's services list (name in lower case).
std::optional<uint16_t> SystemServicePort(const std::string& name);

// The text of the last error of a socket call on this thread.
std::string LastSocketError();

}  // namespace client
