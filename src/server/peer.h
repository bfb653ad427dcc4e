// Where a connection comes from, as the listener took it: the address and
// the port apart, never joined and split again.
#pragma once

#include <cstdint>
#include <string>

namespace server {

struct Peer {
  std::string address;  // "192.0.2.7", "2001:db8::7"; an IPv4 peer on an IPv6 socket as IPv4
  uint16_t port = 0;
};

// "192.0.2.7:5678", "[2001:db8::7]:5678": for the log.
inline std::string PeerText(const Peer& peer) {
  const bool v6 = peer.address.find(':') != std::string::npos;
  return (v6 ? "[" + peer.address + "]" : peer.address) + ":" + std::to_string(peer.port);
}

}  // namespace server
