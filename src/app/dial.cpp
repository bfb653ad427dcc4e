/*
 * Binds address, TLS settings and connector into one closure that owns them, so it can be called
 * repeatedly.
 */
#include "app/dial.h"

#include <utility>

namespace app {

tui::DialFunc MakeDial(std::string addr, client::TlsSettings tls, Connector connect) {
  return [addr = std::move(addr), tls = std::move(tls), connect = std::move(connect)]() {
    const client::Deadline deadline = std::chrono::steady_clock::now() + kDialTimeout;
    ConnResult r = connect(deadline, addr, tls);
    // The result types differ, so error and value are each rewrapped, the Conn pointer becoming a
    // Link pointer.
    if (!r) return base::Result<std::shared_ptr<client::Link>>(r.error());
    return base::Result<std::shared_ptr<client::Link>>(std::move(r).value());
  };
}

}  // namespace app
