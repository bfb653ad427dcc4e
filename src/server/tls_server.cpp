#include "server/tls_server.h"

#include <sys/resource.h>

#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <atomic>
#include <iostream>
#include <optional>
#include <vector>

#include "base/host_port.h"
#include "server/line_splitter.h"
#include "server/options.h"
#include "server/tls_socket.h"
#include "server/token_bucket.h"
#include "server/wire/door_wire.h"

namespace server {

namespace {

using Clock = std::chrono::steady_clock;
using Tcp = asio::ip::tcp;
using namespace asio::experimental::awaitable_operators;
constexpr auto kTuple = asio::experimental::as_tuple(asio::use_awaitable);

// An IPv4 peer on a socket that listens for both is counted as the IPv4 address it is.
Peer peerOf(const asio::ip::tcp::endpoint& remote) {
  asio::ip::address a = remote.address();
  if (a.is_v6() && a.to_v6().is_v4_mapped()) {
    a = asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
  }
  return {a.to_string(), remote.port()};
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

DoorLimits doorLimits(const NetSettings& net, size_t connections) {
  DoorLimits d;
  d.pool = std::min(net.maxUnauthenticated, connections / 2);
  d.loggedIn = connections - d.pool - d.pool / 4;
  d.perAddress = net.maxPerAddress;
  d.poolPerAddress = net.maxUnauthenticatedPerAddress;
  d.handshake = net.handshakeTimeout;
  d.handshakeUnderPressure = std::min(net.handshakeUnderPressure, net.handshakeTimeout);
  d.login = net.loginTimeout;
  d.loginUnderPressure = std::min(net.loginUnderPressure, net.loginTimeout);
  return d;
}

const SharedLines kPingLine = ShareLine(protocol::EncodeLine(0, 0, protocol::Ping{}));

}  // namespace

// One connection, on its lane's strand: it waits for the peer's first bytes
// before it takes on the buffers of a TLS session, shakes hands within the
// deadline, and then reads, writes and watches its deadlines until one of
// the three ends it. Lines handed over by the lane go straight onto the
// socket; only what the socket cannot take at once waits for the writer.
class TlsServer::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(TlsServer& server, ConnId id, size_t lane, Tcp::socket socket, Peer peer)
      : server_(server),
        id_(id),
        lane_(lane),
        peer_(std::move(peer)),
        strand_(socket.get_executor()),
        socket_(std::move(socket)),
        wake_(strand_),
        watch_(strand_),
        bucket_(server.net_.floodBurst, server.net_.floodPerSecond, Clock::now()),
        accepted_(Clock::now()),
        loginBy_(accepted_ + server.net_.loginTimeout),
        lastPong_(Clock::now().time_since_epoch().count()) {}

  void Start() { asio::co_spawn(strand_, run(shared_from_this()), asio::detached); }

  // On the strand: sends lines, or queues them behind what the socket has
  // not taken yet. A snapshot waiting there is dropped for a newer one; a
  // connection whose events alone fall too far behind is closed.
  void Deliver(const SharedLines& lines) {
    if (ended_ || closing_ || !tls_) return;
    if (!out_.empty()) {
      const bool snapshot = lines.snapshotAt != std::string::npos;
      const size_t behind = queuedEvents_ + outEvents_ + lines.count - (snapshot ? 1 : 0);
      if (behind > server_.net_.maxQueuedLines) {
        end("liest nicht mit (" + std::to_string(behind) + " Zeilen im Rückstand)");
        return;
      }
      if (snapshot && queuedSnapshot_) {
        Queued& stale = queue_[*queuedSnapshot_];
        stale.bytes = stale.lines.snapshotAt;
      }
      queue_.push_back({lines, lines.text->size()});
      queuedEvents_ += lines.count - (snapshot ? 1 : 0);
      if (snapshot) queuedSnapshot_ = queue_.size() - 1;
      return;
    }
    const std::string& text = *lines.text;
    size_t sent = 0;
    while (sent < text.size()) {
      const TlsStep step = tls_->Write(text.data() + sent, text.size() - sent);
      if (step.kind == TlsStep::Kind::kDone) {
        sent += step.bytes;
        continue;
      }
      if (step.kind != TlsStep::Kind::kWantWrite) return failed(step);
      // The socket is full: the rest waits, and the write is repeated from our copy.
      out_.assign(text, sent);
      sent_ = 0;
      outEvents_ = lines.count - (lines.snapshotAt != std::string::npos ? 1 : 0);
      retry_ = out_.size();
      wakeWriter();
      return;
    }
  }

  // On the strand: ends the connection once everything queued is written.
  void CloseAfterFlush() {
    if (ended_ || closing_) return;
    closing_ = true;
    if (out_.empty()) end("");
  }

  // From the hub's strand: ends the connection now.
  void Shutdown() {
    asio::post(strand_, [self = shared_from_this()] { self->end(""); });
  }

  // From the hub's strand: the login deadline stands still while a login or
  // registration waits for the server, and goes on where it stopped after.
  void PauseLogin(bool pause) {
    asio::post(strand_, [self = shared_from_this(), pause] {
      if (pause == self->loginPaused_ || self->ended_) return;
      const Clock::time_point now = Clock::now();
      if (pause) {
        self->loginPausedAt_ = now;
      } else {
        self->loginBy_ += now - self->loginPausedAt_;
      }
      self->loginPaused_ = pause;
      self->watch_.cancel();  // the watchdog works out its next wake again
    });
  }

  size_t lane() const { return lane_; }
  void Ponged() { lastPong_ = Clock::now().time_since_epoch().count(); }
  void MarkAuthenticated() { authenticated_ = true; }
  bool authenticated() const { return authenticated_; }
  bool open() const { return open_; }

 private:
  asio::awaitable<void> run(std::shared_ptr<Session> self) {
    co_await (handshake() || deadline(accepted_ + server_.net_.handshakeTimeout,
                                      "kein TLS-Handshake in der Frist"));
    if (!ended_) {
      open_ = true;
      server_.opened(id_, peer_);
      co_await (reader() || writer() || watchdog());
    }
    queue_.clear();
    tls_.reset();
    server_.ended(id_);
    (void)self;
  }

  // Waits until the socket is ready for `what`; false once the connection has ended.
  asio::awaitable<bool> ready(Tcp::socket::wait_type what) {
    (void)co_await socket_.async_wait(what, kTuple);
    co_return !ended_;
  }

  asio::awaitable<void> handshake() {
    // A socket that says nothing costs no TLS buffers.
    if (!co_await ready(Tcp::socket::wait_read)) co_return;
    server_.knocked(id_);
    asio::error_code ec;
    socket_.non_blocking(true, ec);
    auto tls = TlsSocket::Accept(server_.tls_->native_handle(), socket_.native_handle());
    if (ec || !tls) {
      end(ec ? ec.message() : tls.error().text());
      co_return;
    }
    tls_ = std::move(*tls);
    for (;;) {
      const TlsStep step = tls_->Handshake();
      if (step.kind == TlsStep::Kind::kDone) co_return;
      if (step.kind == TlsStep::Kind::kWantRead || step.kind == TlsStep::Kind::kWantWrite) {
        const bool read = step.kind == TlsStep::Kind::kWantRead;
        if (!co_await ready(read ? Tcp::socket::wait_read : Tcp::socket::wait_write)) co_return;
        continue;
      }
      // A peer that only looks whether the port is open (a script's probe)
      // closes before it says anything.
      end(step.kind == TlsStep::Kind::kClosed ? "ohne TLS-Handshake beendet"
                                              : "TLS: " + step.error);
      co_return;
    }
  }

  // Ends the connection at `when` unless it has ended before.
  asio::awaitable<void> deadline(Clock::time_point when, std::string reason) {
    watch_.expires_at(when);
    co_await watch_.async_wait(kTuple);
    if (!ended_ && Clock::now() >= when) end(reason);
  }

  // Reads whatever the session has, then waits for the socket.
  asio::awaitable<void> reader() {
    std::vector<char> buf(4096);
    for (;;) {
      const TlsStep step = tls_->Read(buf.data(), buf.size());
      if (step.kind == TlsStep::Kind::kWantRead || step.kind == TlsStep::Kind::kWantWrite) {
        const bool read = step.kind == TlsStep::Kind::kWantRead;
        if (!co_await ready(read ? Tcp::socket::wait_read : Tcp::socket::wait_write)) co_return;
        continue;
      }
      if (step.kind != TlsStep::Kind::kDone) {
        failed(step);
        co_return;
      }
      if (closing_) continue;  // what comes after the goodbye is not read
      const bool fits =
          splitter_.Feed(std::string_view(buf.data(), step.bytes), [this](std::string_view line) {
            if (ended_) return;
            if (!bucket_.Take(Clock::now())) {
              return end("zu viele Zeilen");
            }
            server_.lineIn(id_, line);
          });
      if (!fits) end("Zeile länger als 64 KiB");
      if (ended_) co_return;
    }
  }

  void wakeWriter() {
    if (writerIdle_) wake_.cancel();
  }

  // Writes what the socket could not take at once, as it frees up; several
  // buffers that piled up meanwhile go out joined.
  asio::awaitable<void> writer() {
    for (;;) {
      if (out_.empty()) {
        writerIdle_ = true;
        wake_.expires_at(Clock::time_point::max());
        co_await wake_.async_wait(kTuple);
        writerIdle_ = false;
        if (ended_) co_return;
        continue;
      }
      if (!co_await ready(Tcp::socket::wait_write)) co_return;
      while (!out_.empty()) {
        const TlsStep step = tls_->Write(out_.data() + sent_, retry_);
        if (step.kind == TlsStep::Kind::kWantWrite) break;
        if (step.kind != TlsStep::Kind::kDone) {
          failed(step);
          co_return;
        }
        sent_ += step.bytes;
        retry_ = out_.size() - sent_;
        if (retry_ == 0) nextOut();
      }
      if (out_.empty() && closing_) {
        end("");
        co_return;
      }
    }
  }

  // out_ is written: the queued buffers take its place.
  void nextOut() {
    out_.clear();
    sent_ = 0;
    outEvents_ = queuedEvents_;
    for (const Queued& q : queue_) out_.append(*q.lines.text, 0, q.bytes);
    queue_.clear();
    queuedEvents_ = 0;
    queuedSnapshot_.reset();
    retry_ = out_.size();
    // A large burst's buffers are not kept for a connection that idles afterwards.
    if (out_.empty() && out_.capacity() > 64 * 1024) std::string().swap(out_);
    if (queue_.capacity() > 64) std::vector<Queued>().swap(queue_);
  }

  asio::awaitable<void> watchdog() {
    const NetSettings& net = server_.net_;
    Clock::time_point nextPing = Clock::now() + net.pingEvery;
    for (;;) {
      const bool loginDue = !authenticated_ && !loginPaused_;
      watch_.expires_at(loginDue ? std::min(nextPing, loginBy_) : nextPing);
      co_await watch_.async_wait(kTuple);
      if (ended_) co_return;
      const Clock::time_point now = Clock::now();
      if (!authenticated_ && !loginPaused_ && now >= loginBy_) {
        end("nicht angemeldet");
        co_return;
      }
      if (now >= nextPing) {
        const Clock::time_point pong{Clock::duration(lastPong_.load())};
        if (now - pong > net.pongTimeout) {
          end("keine Antwort auf ping");
          co_return;
        }
        Deliver(kPingLine);
        if (ended_) co_return;
        nextPing = now + net.pingEvery;
      }
    }
  }

  // The session reported an end: the peer's goodbye is not worth a log line.
  void failed(const TlsStep& step) {
    end(step.kind == TlsStep::Kind::kClosed ? "" : "TLS: " + step.error);
  }

  // Ends the connection now, on the strand; reason (if any) goes to the log.
  // Closing the socket and the timers finishes whichever coroutine still waits.
  void end(const std::string& reason) {
    if (ended_) return;
    ended_ = true;
    if (!reason.empty()) server_.Log("Verbindung " + PeerText(peer_) + " geschlossen: " + reason);
    if (tls_) tls_->Detach();
    asio::error_code ignored;
    socket_.shutdown(Tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    wake_.cancel();
    watch_.cancel();
  }

  TlsServer& server_;
  const ConnId id_;
  const size_t lane_;
  const Peer peer_;
  asio::any_io_executor strand_;  // the socket's: its lane's strand
  Tcp::socket socket_;
  std::unique_ptr<TlsSocket> tls_;  // from the peer's first bytes on
  asio::steady_timer wake_;         // the writer waits on it for what the socket did not take
  asio::steady_timer watch_;        // deadlines: the handshake's, then login and ping
  LineSplitter splitter_;
  TokenBucket bucket_;
  const Clock::time_point accepted_;
  Clock::time_point loginBy_;  // on the strand, as the next two
  bool loginPaused_ = false;
  Clock::time_point loginPausedAt_;
  std::atomic<Clock::rep> lastPong_;
  std::atomic<bool> authenticated_{false};
  std::atomic<bool> open_{false};

  // On the strand only.
  bool ended_ = false;
  bool closing_ = false;  // ends once everything is written
  bool writerIdle_ = false;
  std::string out_;       // what the socket has not taken yet
  size_t sent_ = 0;       // of out_
  size_t retry_ = 0;      // bytes the next write of out_ passes: a write that waited repeats itself
  size_t outEvents_ = 0;  // lines in out_, a snapshot at its end not counted
  // Behind out_: lines, each written up to `bytes` (short of a snapshot that
  // a newer one has made needless).
  struct Queued {
    SharedLines lines;
    size_t bytes = 0;
  };
  std::vector<Queued> queue_;
  size_t queuedEvents_ = 0;               // lines in queue_ other than snapshots
  std::optional<size_t> queuedSnapshot_;  // the entry with the one snapshot still to go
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
      sweepTimer_(hubStrand_),
      maxConnections_(std::min(net_.maxConnections, descriptorRoom())),
      door_(doorLimits(net_, maxConnections_)),
      hashes_(std::make_unique<HashPool>(net_.hashWorkers, net_.hashWaiting,
                                         net_.hashWaitingPerAddress)) {
  for (size_t i = 0; i < std::max<size_t>(net_.lanes, 1); ++i) lanes_.emplace_back(io);
}

TlsServer::~TlsServer() { hashes_.reset(); }

TlsServer::Lane::Lane(asio::io_context& io) : strand(asio::make_strand(io)) {}

base::Status TlsServer::Listen(const std::string& hostPort) {
  const base::HostPort split = base::SplitHostPort(hostPort);
  if (split.fault) {
    return base::Error(base::ErrorCode::kInvalidArgument,
                       "Adresse " + hostPort + ": " + std::string(ListenFaultText(*split.fault)));
  }
  const std::string host(split.host);
  const std::string port(split.port);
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
  sweepTimer_.cancel();
  hub_.Stop();
  flushLanes();  // what the hub said last goes out before the connections end
  for (auto& [id, s] : sessions_) s->Shutdown();
}

std::string TlsServer::refusalText(DoorRefusal why, const std::string& address) const {
  switch (why) {
    case DoorRefusal::kAddressFull:
      return "schon " + std::to_string(net_.maxPerAddress) + " Verbindungen von " + address;
    case DoorRefusal::kAddressPoolFull:
      return "schon " + std::to_string(net_.maxUnauthenticatedPerAddress) +
             " Verbindungen ohne Anmeldung von " + address;
    case DoorRefusal::kPoolFull:
      return "schon " + std::to_string(door_.pooled()) + " Anmeldungen in Arbeit";
  }
  return {};
}

asio::awaitable<void> TlsServer::acceptLoop() {
  asio::steady_timer pause(hubStrand_);
  for (;;) {
    const size_t lane = nextId_ % lanes_.size();
    auto [ec, socket] = co_await acceptor_.async_accept(lanes_[lane].strand, kTuple);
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
    Peer peer = peerOf(remote);
    const ConnId id = nextId_;
    std::optional<std::string> refused;
    if (sessions_.size() >= maxConnections_) {
      // Those closed to make room still hold their descriptors for a moment.
      refused = "schon " + std::to_string(sessions_.size()) + " Verbindungen";
    } else {
      const Door::Admission admission = door_.Arrive(id, peer.address, Clock::now());
      if (admission.refusal) refused = refusalText(*admission.refusal, peer.address);
      if (admission.closed) makeRoom(*admission.closed);
    }
    if (refused) {
      // Refused at once: the peer sees its connection end instead of a
      // handshake that never comes. Logged once per run of refusals.
      if (!refusing_) Log("Verbindung von " + PeerText(peer) + " abgewiesen: " + *refused);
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
    ++nextId_;
    auto session = std::make_shared<Session>(*this, id, lane, std::move(socket), std::move(peer));
    sessions_.emplace(id, session);
    session->Start();
    watchPressure();
  }
}

void TlsServer::makeRoom(ConnId id) {
  auto it = sessions_.find(id);
  if (it != sessions_.end()) it->second->Shutdown();
  ++madeRoom_;
}

void TlsServer::watchPressure() {
  if (sweeping_ || door_.Pressure() <= 0) return;
  sweeping_ = true;
  Log("Viele Verbindungen ohne Anmeldung (" + std::to_string(door_.pooled()) +
      "): kürzere Fristen; ist kein Platz mehr, weichen die ältesten stillen");
  sweep();
}

void TlsServer::sweep() {
  sweepTimer_.expires_after(net_.sweepEvery);
  sweepTimer_.async_wait([this](const asio::error_code& ec) {
    if (ec || stopped_) return;
    for (const ConnId id : door_.Overdue(Clock::now())) makeRoom(id);
    if (door_.Pressure() > 0) return sweep();
    sweeping_ = false;
    Log("Wieder ruhig (" + std::to_string(madeRoom_) +
        " Verbindungen ohne Anmeldung vorzeitig geschlossen)");
    madeRoom_ = 0;
  });
}

void TlsServer::knocked(ConnId id) {
  asio::post(hubStrand_, [this, id] { door_.Reached(id, DoorStage::kHandshake); });
}

void TlsServer::opened(ConnId id, const Peer& peer) {
  asio::post(hubStrand_, [this, id, peer] {
    door_.Reached(id, DoorStage::kOpen);
    if (!stopped_) hub_.OnOpen(id, peer);
  });
}

void TlsServer::lineIn(ConnId id, std::string_view line) {
  asio::post(hubStrand_, [this, id, line = std::string(line)] {
    if (stopped_) return;
    ponged_ = false;
    hub_.OnLine(id, line);
    // Answering pings is no sign of life from a person.
    if (!ponged_) door_.Heard(id, Clock::now());
  });
}

void TlsServer::ended(ConnId id) {
  asio::post(hubStrand_, [this, id] {
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return;
    const std::shared_ptr<Session> s = it->second;
    sessions_.erase(it);
    door_.Leave(id);
    if (s->open() && !stopped_) hub_.OnClose(id);
  });
}

void TlsServer::Send(ConnId conn, std::string line) {
  handOver(conn, ShareLine(std::move(line)), false);
}

void TlsServer::SendShared(ConnId conn, const SharedLines& lines) { handOver(conn, lines, false); }

void TlsServer::Close(ConnId conn) {
  door_.Leave(conn);  // on its way out: it makes room already
  handOver(conn, {}, true);
}

void TlsServer::handOver(ConnId conn, SharedLines lines, bool close) {
  auto it = sessions_.find(conn);
  if (it == sessions_.end()) return;
  lanes_[it->second->lane()].pending.push_back({it->second, std::move(lines), close});
  if (flushPosted_) return;
  // Once the hub's turn is over, each lane gets what the turn said in one go.
  flushPosted_ = true;
  asio::post(hubStrand_, [this] { flushLanes(); });
}

void TlsServer::flushLanes() {
  flushPosted_ = false;
  for (Lane& lane : lanes_) {
    if (lane.pending.empty()) continue;
    asio::post(lane.strand, [batch = std::move(lane.pending)] {
      for (const Delivery& d : batch) {
        if (d.close) {
          d.to->CloseAfterFlush();
        } else {
          d.to->Deliver(d.lines);
        }
      }
    });
    lane.pending.clear();
  }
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
  ponged_ = true;
  auto it = sessions_.find(conn);
  if (it != sessions_.end()) it->second->Ponged();
}

void TlsServer::LoginPending(ConnId conn, bool pending) {
  auto it = sessions_.find(conn);
  if (it == sessions_.end() || it->second->authenticated()) return;
  door_.Reached(conn, pending ? DoorStage::kLoggingIn : DoorStage::kOpen);
  it->second->PauseLogin(pending);
}

void TlsServer::Authenticated(ConnId conn, bool seated) {
  auto it = sessions_.find(conn);
  if (it == sessions_.end() || it->second->authenticated()) return;
  it->second->MarkAuthenticated();
  const Door::LoginRoom room =
      door_.LogIn(conn, seated, Clock::now(), [this](ConnId other) { return hub_.Seated(other); });
  if (room.closed) {
    Log("Platz für einen Spieler am Tisch: Zuschauer-Verbindung geschlossen");
    Send(*room.closed, protocol::EncodeLine(0, 0, RoomForPlayerError()));
    Close(*room.closed);
  }
  if (!room.fits) {
    Log("Anmeldung abgewiesen: schon " + std::to_string(door_.loggedIn()) +
        " Verbindungen angemeldet");
    Send(conn, protocol::EncodeLine(0, 0, ServerFullError()));
    Close(conn);
  }
}

void TlsServer::Log(std::string_view line) {
  std::lock_guard lock(logMu_);
  if (net_.log) return net_.log(line);
  std::cerr << timestamp() << " " << line << "\n";
}

}  // namespace server
