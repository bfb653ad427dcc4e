// The few socket calls whose spelling differs between systems, for the code
// that is the same on all of them (socket_ops_posix.cpp, socket_ops_windows.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"

namespace client {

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
