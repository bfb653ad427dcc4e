#include <algorithm>
#include <chrono>

#include "client/conn.h"
#include "client/tcp.h"
#include "client/tls.h"

namespace client {

namespace {

// Name resolution and the TCP connect together take at most this long.
constexpr auto kConnectTimeout = std::chrono::seconds(10);

}  // namespace

base::Result<std::shared_ptr<Conn>> Dial(Deadline deadline, std::string_view addr,
                                         const TlsSettings& tls) {
  auto target = SplitHostPort(addr);
  if (!target) return target.error();
  // The context comes first: settings that cannot work fail without a socket.
  auto ctx = NewTlsContext(tls);
  if (!ctx) return ctx.error();

  const Deadline connect_by =
      std::min(deadline, std::chrono::steady_clock::now() + kConnectTimeout);
  auto fd = ConnectTcp(*target, addr, connect_by);
  if (!fd) return fd.error();

  auto stream = TlsHandshake(ctx->get(), std::move(*fd), tls, deadline);
  if (!stream) return stream.error();
  return Conn::Wrap(std::move(*stream));
}

}  // namespace client
