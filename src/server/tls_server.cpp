#include "server/tls_server.h"

#include <sys/resource.h>

#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <atomic>
#include <iostream>
#include <optional>
#include <vector>

#include "server/line_splitter.h"
#include "server/token_bucket.h"

namespace server {

namespace {

using Clock = std::chrono::steady_clock;
using Tcp = asio::ip::tcp;
using namespace asio::experimental::awaitable_operators;
constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);

std::string hostText(const asio::ip::address& a) {
  return a.is_v6() ? "[" + a.to_string() + "]" : a.to_string();
}

std::string timestamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// Room the descriptor limit leaves for connections: the database, the log,
// the listener and the resolver need a few of their own.
size_t descriptorRoom() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  constexpr rlim_t kReserve = 32;
  return lim.rlim_cur > 2 * kReserve ? lim.rlim_cur - kReserve : lim.rlim_cur / 2;
}

const SharedLines kPingLine = ShareLine(protocol::EncodeLine(0, 0, protocol::Ping{}));

}  // namespace

// One connection, on a strand of its own: it waits for the peer's first
// bytes before it takes on the buffers of a TLS stream, shakes hands within
// the deadline, and then reads, writes and watches its deadlines until one
// of the three ends it.
class TlsServer::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(TlsServer& server, ConnId id, Tcp::socket socket, std::string peer)
      : server_(server),
        id_(id),
        peer_(std::move(peer)),
        strand_(socket.get_executor()),
        socket_(std::move(socket)),
        wake_(strand_),
        watch_(strand_),
        bucket_(server.net_.floodBurst, server.net_.floodPerSecond, Clock::now()),
        accepted_(Clock::now()),
        lastPong_(Clock::now().time_since_epoch().count()) {}

  void Start() { asio::co_spawn(strand_, run(shared_from_this()), asio::detached); }

  // From the hub's strand: queues lines; the writer sends what has piled up
  // in one go once the hub's turn is over.
  void Queue(const SharedLines& lines) {
    std::lock_guard lock(mu_);
    if (finished_ || closing_) return;
    if (queuedLines_ + inFlight_ >= server_.net_.maxQueuedLines) {
      if (!behind_) {
        behind_ = true;
        asio::post(strand_, [self = shared_from_this(), n = queuedLines_ + inFlight_] {
          self->end("liest nicht mit (" + std::to_string(n) + " Zeilen im Rückstand)");
        });
      }
      return;
    }
    queue_.push_back(lines);
    queuedLines_ += lines.count;
    wakeWriter();
  }

  // From the hub's strand: ends the connection once everything queued is written.
  void CloseAfterFlush() {
    std::lock_guard lock(mu_);
    closing_ = true;
    wakeWriter();
  }

  // From the hub's strand: ends the connection now.
  void Shutdown() {
    asio::post(strand_, [self = shared_from_this()] { self->end(""); });
  }

  void Ponged() { lastPong_ = Clock::now().time_since_epoch().count(); }
  void MarkAuthenticated() { authenticated_ = true; }
  bool authenticated() const { return authenticated_; }
  bool open() const { return open_; }
  const std::string& address() const { return address_; }
  void set_address(std::string a) { address_ = std::move(a); }

 private:
  Tcp::socket& socket() { return stream_ ? stream_->next_layer() : socket_; }

  // With mu_ held.
  void wakeWriter() {
    if (wakePosted_) return;
    wakePosted_ = true;
    asio::post(strand_, [self = shared_from_this()] { self->wake_.cancel(); });
  }

  asio::awaitable<void> run(std::shared_ptr<Session> self) {
    co_await (handshake() || deadline(accepted_ + server_.net_.handshakeTimeout,
                                      "kein TLS-Handshake in der Frist"));
    if (!ended_) {
      open_ = true;
      server_.opened(id_, peer_);
      co_await (reader() || writer() || watchdog());
    }
    {
      std::lock_guard lock(mu_);
      finished_ = true;
      queue_.clear();
      queuedLines_ = 0;
    }
    stream_.reset();
    server_.ended(id_);
    (void)self;
  }

  asio::awaitable<void> handshake() {
    // A socket that says nothing costs no TLS buffers.
    (void)co_await socket_.async_wait(Tcp::socket::wait_read, kTuple);
    if (ended_) co_return;
    stream_.emplace(std::move(socket_), *server_.tls_);
    auto [ec] = co_await stream_->async_handshake(asio::ssl::stream_base::server, kTuple);
    if (ended_) co_return;
    // A peer that only looks whether the port is open (a script's probe)
    // closes before it says anything.
    if (ec == asio::ssl::error::stream_truncated || ec == asio::error::eof) {
      end("ohne TLS-Handshake beendet");
    } else if (ec) {
      end("TLS: " + ec.message());
    }
  }

  // Ends the connection at `when` unless it has ended before.
  asio::awaitable<void> deadline(Clock::time_point when, std::string reason) {
    watch_.expires_at(when);
    co_await watch_.async_wait(kTuple);
    if (!ended_ && Clock::now() >= when) end(reason);
  }

  asio::awaitable<void> reader() {
    std::vector<char> buf(4096);
    for (;;) {
      auto [ec, n] = co_await stream_->async_read_some(asio::buffer(buf), kTuple);
      if (ended_) co_return;
      if (ec) {
        const bool quiet = ec == asio::error::eof || ec == asio::ssl::error::stream_truncated;
        end(quiet ? "" : ec.message());
        co_return;
      }
      if (closingNow()) continue;  // what comes after the goodbye is not read
      const bool fits =
          splitter_.Feed(std::string_view(buf.data(), n), [this](std::string_view line) {
            if (ended_) return;
            if (!bucket_.Take(Clock::now())) return end("zu viele Zeilen");
            server_.lineIn(id_, line);
          });
      if (!fits) end("Zeile länger als 64 KiB");
      if (ended_) co_return;
    }
  }

  bool closingNow() {
    std::lock_guard lock(mu_);
    return closing_;
  }

  // A lone buffer (the usual: one change's lines) goes out as it is; several
  // that piled up are joined into one write.
  asio::awaitable<void> writer() {
    std::vector<SharedLines> batch;
    std::string joined;
    for (;;) {
      bool close = false;
      {
        std::lock_guard lock(mu_);
        if (queue_.empty()) {
          wakePosted_ = false;
          close = closing_;
        } else {
          batch.swap(queue_);
          inFlight_ = queuedLines_;
          queuedLines_ = 0;
        }
      }
      if (ended_) co_return;
      if (close) {
        end("");
        co_return;
      }
      if (batch.empty()) {
        wake_.expires_at(Clock::time_point::max());
        co_await wake_.async_wait(kTuple);
        continue;
      }
      asio::const_buffer out = asio::buffer(*batch.front().text);
      if (batch.size() > 1) {
        joined.clear();
        for (const SharedLines& lines : batch) joined += *lines.text;
        out = asio::buffer(joined);
      }
      auto [ec, written] = co_await asio::async_write(*stream_, out, kTuple);
      (void)written;
      batch.clear();
      {
        std::lock_guard lock(mu_);
        inFlight_ = 0;
      }
      if (ended_) co_return;
      if (ec) {
        end(ec.message());
        co_return;
      }
      // A large burst's buffer is not kept for a connection that idles afterwards.
      if (joined.capacity() > 64 * 1024) std::string().swap(joined);
      if (batch.capacity() > 64) std::vector<SharedLines>().swap(batch);
    }
  }

  asio::awaitable<void> watchdog() {
    const NetSettings& net = server_.net_;
    const Clock::time_point loginBy = accepted_ + net.loginTimeout;
    Clock::time_point nextPing = Clock::now() + net.pingEvery;
    for (;;) {
      Clock::time_point next = nextPing;
      if (!authenticated_) next = std::min(next, loginBy);
      watch_.expires_at(next);
      co_await watch_.async_wait(kTuple);
      if (ended_) co_return;
      const Clock::time_point now = Clock::now();
      if (!authenticated_ && now >= loginBy) {
        end("nicht angemeldet");
        co_return;
      }
      if (now >= nextPing) {
        const Clock::time_point pong{Clock::duration(lastPong_.load())};
        if (now - pong > net.pongTimeout) {
          end("keine Antwort auf ping");
          co_return;
        }
        Queue(kPingLine);
        nextPing = now + net.pingEvery;
      }
    }
  }

  // Ends the connection now, on the strand; reason (if any) goes to the log.
  // Closing the socket and the timers finishes whichever coroutine still waits.
  void end(const std::string& reason) {
    if (ended_) return;
    ended_ = true;
    if (!reason.empty()) server_.Log("Verbindung " + peer_ + " geschlossen: " + reason);
    asio::error_code ignored;
    socket().shutdown(Tcp::socket::shutdown_both, ignored);
    socket().close(ignored);
    wake_.cancel();
    watch_.cancel();
  }

  TlsServer& server_;
  const ConnId id_;
  const std::string peer_;
  std::string address_;           // set once at accept, read on the hub's strand
  asio::any_io_executor strand_;  // the socket's: a strand of its own
  Tcp::socket socket_;            // until the first bytes arrive, then inside stream_
  std::optional<asio::ssl::stream<Tcp::socket>> stream_;
  asio::steady_timer wake_;   // the writer waits on it for lines
  asio::steady_timer watch_;  // deadlines: the handshake's, then login and ping
  LineSplitter splitter_;
  TokenBucket bucket_;
  const Clock::time_point accepted_;
  std::atomic<Clock::rep> lastPong_;
  std::atomic<bool> authenticated_{false};
  std::atomic<bool> open_{false};
  bool ended_ = false;  // on the strand only

  std::mutex mu_;  // what the hub's strand hands over
  std::vector<SharedLines> queue_;
  size_t queuedLines_ = 0;  // in queue_
  size_t inFlight_ = 0;     // lines being written
  bool wakePosted_ = false;
  bool closing_ = false;
  bool behind_ = false;
  bool finished_ = false;
};

TlsServer::TlsServer(asio::io_context& io, std::shared_ptr<asio::ssl::context> tls, Store& store,
                     HubSettings hub, NetSettings net)
    : io_(io),
      tls_(std::move(tls)),
      net_(std::move(net)),
      hubStrand_(asio::make_strand(io)),
      hub_(*this, store, std::move(hub)),
      acceptor_(hubStrand_),
      tableTimer_(hubStrand_),
      maxConnections_(std::min(net_.maxConnections, descriptorRoom())),
      hashes_(std::make_unique<HashPool>(net_.hashWorkers, net_.hashWaiting,
                                         net_.hashWaitingPerAddress)) {}

TlsServer::~TlsServer() { hashes_.reset(); }

base::Status TlsServer::Listen(const std::string& hostPort) {
  const size_t colon = hostPort.rfind(':');
  if (colon == std::string::npos) {
    return base::Error(base::ErrorCode::kInvalidArgument,
                       "Adresse " + hostPort + " ohne Port (host:port)");
  }
  std::string host = hostPort.substr(0, colon);
  const std::string port = hostPort.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  asio::error_code ec;
  Tcp::resolver resolver(io_);
  auto results = resolver.resolve(host, port, Tcp::resolver::passive, ec);
  if (ec || results.empty()) {
    return base::Error(base::ErrorCode::kResolve,
                       "Adresse " + hostPort + ": " + (ec ? ec.message() : "nicht gefunden"));
  }
  const Tcp::endpoint ep = results.begin()->endpoint();
  acceptor_.open(ep.protocol(), ec);
  if (!ec) acceptor_.set_option(Tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor_.bind(ep, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    return base::Error(base::ErrorCode::kConnect,
                       "kann nicht an " + hostPort + " lauschen: " + ec.message());
  }
  return {};
}

asio::ip::tcp::endpoint TlsServer::LocalEndpoint() const {
  asio::error_code ec;
  return acceptor_.local_endpoint(ec);
}

base::Status TlsServer::Start() {
  if (auto st = hub_.Start(); !st) return st;
  asio::co_spawn(hubStrand_, acceptLoop(), asio::detached);
  return {};
}

void TlsServer::Stop() {
  if (stopped_) return;
  stopped_ = true;
  asio::error_code ignored;
  acceptor_.close(ignored);
  tableTimer_.cancel();
  hub_.Stop();
  for (auto& [id, s] : sessions_) s->Shutdown();
}

std::optional<std::string> TlsServer::overCap(const std::string& address) const {
  PerAddress mine;
  if (auto it = perAddress_.find(address); it != perAddress_.end()) mine = it->second;
  if (sessions_.size() >= maxConnections_) {
    return "schon " + std::to_string(sessions_.size()) + " Verbindungen";
  }
  if (mine.all >= net_.maxPerAddress) {
    return "schon " + std::to_string(mine.all) + " Verbindungen von dort";
  }
  if (unauthenticated_ >= net_.maxUnauthenticated) {
    return "schon " + std::to_string(unauthenticated_) + " Verbindungen ohne Anmeldung";
  }
  if (mine.unauthenticated >= net_.maxUnauthenticatedPerAddress) {
    return "schon " + std::to_string(mine.unauthenticated) +
           " Verbindungen ohne Anmeldung von dort";
  }
  return std::nullopt;
}

asio::awaitable<void> TlsServer::acceptLoop() {
  asio::steady_timer pause(hubStrand_);
  for (;;) {
    auto [ec, socket] = co_await acceptor_.async_accept(asio::make_strand(io_), kTuple);
    if (stopped_ || ec == asio::error::operation_aborted) co_return;
    if (ec == asio::error::no_descriptors || ec.value() == ENFILE ||
        ec == asio::error::no_buffer_space || ec == asio::error::no_memory) {
      // The waiting connection stays in the backlog until a descriptor is free again.
      if (!outOfDescriptors_) {
        Log("Annehmen pausiert: " + ec.message() + " (" + std::to_string(sessions_.size()) +
            " Verbindungen)");
        outOfDescriptors_ = true;
      }
      pause.expires_after(net_.acceptPause);
      co_await pause.async_wait(kTuple);
      continue;
    }
    if (ec) continue;  // the peer gave up before we took it
    if (outOfDescriptors_) {
      outOfDescriptors_ = false;
      Log("Annehmen geht weiter");
    }
    asio::error_code peerEc;
    const Tcp::endpoint remote = socket.remote_endpoint(peerEc);
    if (peerEc) continue;
    const std::string address = hostText(remote.address());
    const std::string peer = address + ":" + std::to_string(remote.port());
    if (auto why = overCap(address)) {
      // Refused at once: the peer sees its connection end instead of a
      // handshake that never comes. Logged once per run of refusals.
      if (!refusing_) Log("Verbindung von " + peer + " abgewiesen: " + *why);
      refusing_ = true;
      ++refusedSinceLog_;
      asio::error_code ignored;
      socket.close(ignored);
      continue;
    }
    if (refusing_) {
      Log(std::to_string(refusedSinceLog_) + " Verbindungen abgewiesen, wieder Platz");
      refusing_ = false;
      refusedSinceLog_ = 0;
    }
    asio::error_code ignored;
    socket.set_option(Tcp::no_delay(true), ignored);
    // A small kernel buffer, so that a connection that does not read falls
    // behind in our queue (and is closed) rather than in the kernel's.
    socket.set_option(asio::socket_base::send_buffer_size(64 * 1024), ignored);
    const ConnId id = nextId_++;
    auto session = std::make_shared<Session>(*this, id, std::move(socket), peer);
    session->set_address(address);
    PerAddress& mine = perAddress_[address];
    ++mine.all;
    ++mine.unauthenticated;
    ++unauthenticated_;
    sessions_.emplace(id, session);
    session->Start();
  }
}

void TlsServer::opened(ConnId id, const std::string& peer) {
  asio::post(hubStrand_, [this, id, peer] {
    if (!stopped_) hub_.OnOpen(id, peer);
  });
}

void TlsServer::lineIn(ConnId id, std::string_view line) {
  asio::post(hubStrand_, [this, id, line = std::string(line)] {
    if (!stopped_) hub_.OnLine(id, line);
  });
}

void TlsServer::ended(ConnId id) {
  asio::post(hubStrand_, [this, id] {
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return;
    const std::shared_ptr<Session> s = it->second;
    sessions_.erase(it);
    auto a = perAddress_.find(s->address());
    if (a != perAddress_.end()) {
      --a->second.all;
      if (!s->authenticated()) --a->second.unauthenticated;
      if (a->second.all == 0) perAddress_.erase(a);
    }
    if (!s->authenticated()) --unauthenticated_;
    if (s->open() && !stopped_) hub_.OnClose(id);
  });
}

void TlsServer::Send(ConnId conn, std::string line) {
  auto it = sessions_.find(conn);
  if (it != sessions_.end()) it->second->Queue(ShareLine(std::move(line)));
}

void TlsServer::SendShared(ConnId conn, const SharedLines& lines) {
  auto it = sessions_.find(conn);
  if (it != sessions_.end()) it->second->Queue(lines);
}

void TlsServer::Close(ConnId conn) {
  auto it = sessions_.find(conn);
  if (it != sessions_.end()) it->second->CloseAfterFlush();
}

void TlsServer::SetTableTimer(std::chrono::milliseconds delay) {
  const uint64_t generation = ++timerGeneration_;
  tableTimer_.expires_after(delay);
  tableTimer_.async_wait([this, generation](const asio::error_code& ec) {
    if (ec || generation != timerGeneration_ || stopped_) return;
    hub_.OnTableTimer();
  });
}

void TlsServer::CancelTableTimer() {
  ++timerGeneration_;
  tableTimer_.cancel();
}

bool TlsServer::OffThread(const std::string& lane, std::function<std::string()> work,
                          std::function<void(std::string)> done) {
  return hashes_->Submit(lane, [this, work = std::move(work), done = std::move(done)]() mutable {
    std::string result = work();
    asio::post(hubStrand_, [done = std::move(done), result = std::move(result)]() mutable {
      done(std::move(result));
    });
  });
}

void TlsServer::Ponged(ConnId conn) {
  auto it = sessions_.find(conn);
  if (it != sessions_.end()) it->second->Ponged();
}

void TlsServer::Authenticated(ConnId conn) {
  auto it = sessions_.find(conn);
  if (it == sessions_.end() || it->second->authenticated()) return;
  it->second->MarkAuthenticated();
  --unauthenticated_;
  auto a = perAddress_.find(it->second->address());
  if (a != perAddress_.end()) --a->second.unauthenticated;
}

void TlsServer::Log(std::string_view line) {
  std::lock_guard lock(logMu_);
  if (net_.log) return net_.log(line);
  std::cerr << timestamp() << " " << line << "\n";
}

}  // namespace server
