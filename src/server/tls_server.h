// The server on the network: a TLS listener (standalone Asio) whose
// connections are split into lines and handed to the hub. The hub, the
// accepting and the table's timer run on one strand. The connections are
// dealt out to lanes, a strand each, so that the io_context may be run by
// as many threads: each connection is one group of coroutines on its lane
// (reading, writing what the socket could not take at once, and a watchdog
// for its deadlines), and what the hub sends during one turn reaches each
// lane as one handler that writes it straight to the sockets.
#pragma once

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "server/door.h"
#include "server/hub.h"
#include "server/password.h"

namespace server {

struct NetSettings {
  // From a connection's arrival to the end of its handshake, and to its
  // login or registration (time the server spends checking it not counted).
  // While those not logged in fill more than half their pool, the time for
  // those that have not sent a login yet shrinks towards the second of each
  // pair; every sweepEvery the door closes those whose time is up.
  std::chrono::milliseconds handshakeTimeout{10000};
  std::chrono::milliseconds handshakeUnderPressure{2000};
  std::chrono::milliseconds loginTimeout{30000};
  std::chrono::milliseconds loginUnderPressure{5000};
  std::chrono::milliseconds sweepEvery{250};
  std::chrono::milliseconds pingEvery{15000};
  std::chrono::milliseconds pongTimeout{45000};
  // Lines a connection may fall behind by, snapshots not counted: a newer
  // one replaces one it has not got yet. A connection further behind is closed.
  size_t maxQueuedLines = 512;
  double floodBurst = 200;     // lines a connection may send at once
  double floodPerSecond = 50;  // and then per second
  size_t hashWorkers = 2;      // password hashes at once
  size_t hashWaiting = 256;    // further ones queued
  size_t hashWaitingPerAddress = 8;
  // Connections held at once; the total is lowered further to what the
  // process's descriptor limit leaves room for. Those not logged in yet
  // share a pool of their own (at most half the total), in which a newcomer
  // takes the place of the oldest that has not got far; the logged-in have
  // the rest but for a quarter of the pool, kept for those being closed. A
  // connection that has sent nothing costs little, so the pool is large: the
  // larger it is, the longer a crowd of them takes to force anybody out.
  size_t maxConnections = 8192;
  size_t maxPerAddress = 64;
  size_t maxUnauthenticated = 2048;
  size_t maxUnauthenticatedPerAddress = 8;
  // How long accepting pauses when the process has run out of descriptors.
  std::chrono::milliseconds acceptPause{250};
  // Strands the connections are dealt out to: as many as threads run the
  // io_context, so that their writes run side by side.
  size_t lanes = 1;
  // Where log lines go; null: standard error with the time in front.
  std::function<void(std::string_view)> log;
};

// What a passphrase-protected key file is opened with: asked for at most once.
using PassphraseSource = std::function<std::string()>;

// The TLS settings: TLS 1.2 with AEAD cipher suites only, or TLS 1.3, with
// the given certificate chain and key.
base::Result<std::shared_ptr<asio::ssl::context>> MakeTlsContext(const std::string& certFile,
                                                                 const std::string& keyFile,
                                                                 PassphraseSource passphrase = {});

class TlsServer final : public Host {
 public:
  using Executor = asio::strand<asio::io_context::executor_type>;

  TlsServer(asio::io_context& io, std::shared_ptr<asio::ssl::context> tls, Store& store,
            HubSettings hub, NetSettings net);
  ~TlsServer() override;

  // Binds and listens at "host:port" ("[::1]:port" for IPv6); port 0 picks one.
  base::Status Listen(const std::string& hostPort);
  asio::ip::tcp::endpoint LocalEndpoint() const;
  // Starts the hub (chips from an earlier run back to their owners, bots
  // seated) and accepting. Before the io_context runs, or on executor().
  base::Status Start();
  // Voids the hand in progress, gives every chip back, closes every
  // connection and stops accepting. On executor().
  void Stop();

  // The strand of the hub: whatever touches hub() runs here.
  Executor executor() const { return hubStrand_; }
  Hub& hub() { return hub_; }
  size_t sessions() const { return sessions_.size(); }  // on executor()
  size_t connectionCap() const { return maxConnections_; }

  // Host, called by the hub on executor()
  void Send(ConnId conn, std::string line) override;
  void SendShared(ConnId conn, const SharedLines& lines) override;
  void Close(ConnId conn) override;
  void SetTableTimer(std::chrono::milliseconds delay) override;
  void CancelTableTimer() override;
  bool OffThread(const std::string& lane, std::function<std::string()> work,
                 std::function<void(std::string)> done) override;
  void Ponged(ConnId conn) override;
  void LoginPending(ConnId conn, bool pending) override;
  void Authenticated(ConnId conn, bool seated) override;
  void Log(std::string_view line) override;

 private:
  class Session;
  friend class Session;
  // What one hub turn hands a connection: lines, or the end after them.
  struct Delivery {
    std::shared_ptr<Session> to;
    SharedLines lines;
    bool close = false;
  };
  struct Lane {
    explicit Lane(asio::io_context& io);
    Executor strand;
    std::vector<Delivery> pending;  // on the hub's strand
  };
  asio::awaitable<void> acceptLoop();
  std::string refusalText(DoorRefusal why, const std::string& address) const;
  // Closes a connection the door has taken off its books.
  void makeRoom(ConnId id);
  // While the pool is under pressure, closes those whose time is up.
  void watchPressure();
  void sweep();
  // From a session's strand:
  void knocked(ConnId id);
  void opened(ConnId id, const Peer& peer);
  void lineIn(ConnId id, std::string_view line);
  void ended(ConnId id);
  // On the hub's strand:
  void handOver(ConnId conn, SharedLines lines, bool close);
  void flushLanes();

  asio::io_context& io_;
  std::shared_ptr<asio::ssl::context> tls_;
  NetSettings net_;
  Executor hubStrand_;
  std::vector<Lane> lanes_;
  bool flushPosted_ = false;
  Hub hub_;
  asio::ip::tcp::acceptor acceptor_;
  asio::steady_timer tableTimer_;
  asio::steady_timer sweepTimer_;
  uint64_t timerGeneration_ = 0;
  std::unordered_map<ConnId, std::shared_ptr<Session>> sessions_;
  size_t maxConnections_ = 0;
  Door door_;
  bool sweeping_ = false;
  size_t madeRoom_ = 0;         // closed by the door since the pressure began
  bool ponged_ = false;         // the line the hub is reading was a ping's answer
  size_t refusedSinceLog_ = 0;  // refusals not logged one by one
  bool refusing_ = false;
  bool outOfDescriptors_ = false;
  ConnId nextId_ = 1;
  bool stopped_ = false;
  std::mutex logMu_;
  std::unique_ptr<HashPool> hashes_;  // last: its threads finish before the rest goes
};

}  // namespace server
