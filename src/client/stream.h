// A connected byte stream: the seam between the connection logic and the
// transport (TLS over TCP in the program, plain sockets in tests).
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "base/result.h"

namespace client {

class Stream {
 public:
  virtual ~Stream() = default;

  // Reads at least one byte into buf and returns the count; 0 means the peer
  // ended the stream cleanly. Blocks until data, the end, an error or
  // Shutdown. Only one thread reads at a time.
  virtual base::Result<size_t> Read(std::span<char> buf) = 0;

  // Writes all of bytes or fails; fails with a kTimeout error when the peer
  // takes no byte for `stall`. Only one thread writes at a time, but a write
  // may run at the same time as a read. Never raises SIGPIPE.
  virtual base::Status Write(std::string_view bytes, std::chrono::milliseconds stall) = 0;

  // Makes every blocked and every later Read and Write return with an error,
  // promptly. Idempotent and safe from any thread. Frees nothing: the
  // destructor releases the socket once no thread can be using it.
  virtual void Shutdown() = 0;
};

// The error of a write that the peer stopped taking.
base::Error WriteStalled();

// A stream over a connected socket (TCP, Unix or one end of a socketpair);
// takes ownership of fd.
std::unique_ptr<Stream> SocketStream(int fd);

}  // namespace client
