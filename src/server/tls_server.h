// The server on the network: a TLS listener (standalone Asio) whose
// connections are split into lines and handed to the hub, all on the one
// thread that runs the io_context. Each connection has a bounded outgoing
// queue, a flood limit, a login deadline and a ping that must be answered.
#pragma once

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/result.h"
#include "server/hub.h"
#include "server/password.h"

namespace server {

struct NetSettings {
  std::chrono::milliseconds loginTimeout{30000};
  std::chrono::milliseconds pingEvery{15000};
  std::chrono::milliseconds pongTimeout{45000};
  size_t maxQueuedLines = 512;  // a connection further behind is closed
  double floodBurst = 200;      // lines a connection may send at once
  double floodPerSecond = 50;   // and then per second
  size_t hashWorkers = 2;       // password hashes at once
  size_t hashWaiting = 256;     // further ones queued
  // Where log lines go; null: standard error with the time in front.
  std::function<void(std::string_view)> log;
};

// The TLS settings: TLS 1.2 or later with the given certificate chain and key.
base::Result<std::shared_ptr<asio::ssl::context>> MakeTlsContext(const std::string& certFile,
                                                                 const std::string& keyFile);

class TlsServer final : public Host {
 public:
  TlsServer(asio::io_context& io, std::shared_ptr<asio::ssl::context> tls, Store& store,
            HubSettings hub, NetSettings net);
  ~TlsServer() override;

  // Binds and listens at "host:port" ("[::1]:port" for IPv6); port 0 picks one.
  base::Status Listen(const std::string& hostPort);
  asio::ip::tcp::endpoint LocalEndpoint() const;
  // Starts the hub (chips from an earlier run back to their owners, bots
  // seated) and accepting. Call on the io_context's thread or before it runs.
  base::Status Start();
  // Voids the hand in progress, gives every chip back, closes every
  // connection and stops accepting. On the io_context's thread.
  void Stop();

  Hub& hub() { return hub_; }
  size_t sessions() const { return sessions_.size(); }

  // Host
  void Send(ConnId conn, std::string line) override;
  void Close(ConnId conn) override;
  void SetTableTimer(std::chrono::milliseconds delay) override;
  void CancelTableTimer() override;
  bool OffThread(std::function<std::string()> work, std::function<void(std::string)> done) override;
  void Ponged(ConnId conn) override;
  void Log(std::string_view line) override;

 private:
  class Session;
  friend class Session;
  void accept();
  void ended(ConnId id);

  asio::io_context& io_;
  std::shared_ptr<asio::ssl::context> tls_;
  NetSettings net_;
  Hub hub_;
  asio::ip::tcp::acceptor acceptor_;
  asio::steady_timer tableTimer_;
  uint64_t timerGeneration_ = 0;
  std::unordered_map<ConnId, std::shared_ptr<Session>> sessions_;
  ConnId nextId_ = 1;
  bool stopped_ = false;
  std::unique_ptr<HashPool> hashes_;  // last: its threads finish before the rest goes
};

}  // namespace server
