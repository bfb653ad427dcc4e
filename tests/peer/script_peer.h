// A scripted game server for tests: listens with TLS on a loopback port (a
// self-signed certificate made on the spot), takes one client, and plays a
// script against it: wait for the client's next line (exactly, or by its
// message type), send lines, close. Everything runs on the calling thread and
// every wait has a time limit, so a test never hangs on a silent client.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace test_peer {

using std::chrono::milliseconds;

// One step of a script.
struct Step {
  enum class Kind { kExpectLine, kExpectType, kSend, kClose };
  Kind kind;
  std::string text;  // the line, the message type, or nothing
};
Step ExpectLine(std::string line);  // the client's next line is exactly this
Step ExpectType(std::string type);  // the client's next line is a message of this type
Step Send(std::string line);        // a line to the client (the line break is added)
Step Close();                       // close_notify, then the socket

class ScriptPeer {
 public:
  // Listens on 127.0.0.1 on a port the system picks.
  static base::Result<std::unique_ptr<ScriptPeer>> Listen();
  ~ScriptPeer();
  ScriptPeer(const ScriptPeer&) = delete;
  ScriptPeer& operator=(const ScriptPeer&) = delete;

  uint16_t Port() const;
  std::string Addr() const;  // "127.0.0.1:<port>"

  // Takes the next client and runs the TLS handshake. A new client replaces
  // the current one.
  base::Status Accept(milliseconds wait);

  // The client's next line, without its line break.
  base::Result<std::string> NextLine(milliseconds wait);
  base::Status Expect(std::string_view line, milliseconds wait);
  base::Result<std::string> ExpectOfType(std::string_view type, milliseconds wait);

  base::Status Send(std::string_view line);
  void Close();

  // Waits until the client ends the connection (its next read finds the end).
  base::Status WaitForEnd(milliseconds wait);

  // Runs the steps in order; each wait has the given limit.
  base::Status Play(std::span<const Step> script, milliseconds wait);

  // Every line the client has sent, in order.
  const std::vector<std::string>& Received() const { return received_; }

 private:
  ScriptPeer() = default;
  // Reads what is there into buf_; false at the end of the stream or on an
  // error, or when nothing came before the deadline (timedOut set).
  bool fill(std::chrono::steady_clock::time_point deadline, bool* timedOut);

  struct Tls;
  std::unique_ptr<Tls> tls_;
  std::string buf_;
  std::vector<std::string> received_;
};

}  // namespace test_peer
