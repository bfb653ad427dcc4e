// Opens a connection, leaves its reader blocked in a read and returns from
// main, the way the program ends while connected.
//   exit_probe wrap          a socketpair whose other end stays open
//   exit_probe dial ADDR     TLS to ADDR, checked against the name "localhost"
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <string_view>

#include "client/conn.h"

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "wrap") {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return 3;
    auto conn = client::Conn::Wrap(client::SocketStream(fds[0]));
    return conn->Err() ? 4 : 0;
  }
  if (mode == "dial" && argc > 2) {
    client::TlsSettings tls;
    tls.serverName = "localhost";
    auto conn =
        client::Dial(std::chrono::steady_clock::now() + std::chrono::seconds(10), argv[2], tls);
    if (!conn) {
      std::fprintf(stderr, "%s\n", conn.error().text().c_str());
      return 4;
    }
    return 0;
  }
  std::fprintf(stderr, "usage: exit_probe wrap | dial ADDR\n");
  return 2;
}
