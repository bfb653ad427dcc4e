// The far end of a test connection: blocking reads and writes on a socket.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace client_test {

class Peer {
 public:
  explicit Peer(int fd) : fd_(fd) {}
  ~Peer() { Close(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  int fd() const { return fd_; }

  // Writes all of bytes; false when the connection broke.
  bool Write(std::string_view bytes);

  // The next line without its newline; nothing at the end of the input.
  std::optional<std::string> ReadLine();

  // Everything up to the end of the input.
  std::string ReadToEnd();

  void Close();

 private:
  int fd_;
  std::string buf_;
};

}  // namespace client_test
