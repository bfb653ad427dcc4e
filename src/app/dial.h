// The dial function the model calls whenever it needs a connection: a fresh
// 10-second deadline per call over the fixed address and TLS settings.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "client/conn.h"
#include "tui/model.h"

namespace app {

inline constexpr std::chrono::seconds kDialTimeout{10};

using ConnResult = base::Result<std::shared_ptr<client::Conn>>;

// What opens a connection: client::Dial in the program, a fake in tests.
using Connector =
    std::function<ConnResult(client::Deadline, std::string_view, const client::TlsSettings&)>;

// Each call starts a deadline of kDialTimeout from that moment, hands it to
// connect with addr and tls, and returns connect's answer unchanged.
tui::DialFunc MakeDial(std::string addr, client::TlsSettings tls, Connector connect);

}  // namespace app
