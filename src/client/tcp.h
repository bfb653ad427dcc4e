// Name resolution and TCP connect, bounded in time.
#pragma once

#include <string_view>

#include "base/result.h"
#include "client/conn.h"
#include "client/unique_fd.h"

namespace client {

// Resolves the host and connects to the first address that answers, all
// before `deadline`. The socket is returned non-blocking. `addr` only serves
// the error texts.
base::Result<UniqueFd> ConnectTcp(const HostPort& target, std::string_view addr, Deadline deadline);

}  // namespace client
