#include "server/tls_server.h"

#include <openssl/ssl.h>

#include <deque>
#include <iostream>

#include "server/line_splitter.h"
#include "server/token_bucket.h"

namespace server {

namespace {

using Clock = std::chrono::steady_clock;
using Tcp = asio::ip::tcp;

std::string peerText(const Tcp::endpoint& ep) {
  const asio::ip::address a = ep.address();
  const std::string host = a.is_v6() ? "[" + a.to_string() + "]" : a.to_string();
  return host + ":" + std::to_string(ep.port());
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

const std::string kPingLine = protocol::EncodeLine(0, 0, protocol::Ping{});

}  // namespace

base::Result<std::shared_ptr<asio::ssl::context>> MakeTlsContext(const std::string& certFile,
                                                                 const std::string& keyFile) {
  auto ctx = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
  asio::error_code ec;
  ctx->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                       asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                       asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use,
                   ec);
  SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_2_VERSION);
  if (!ec) ctx->use_certificate_chain_file(certFile, ec);
  if (ec) {
    return base::Error(base::ErrorCode::kTls, "Zertifikat " + certFile + ": " + ec.message());
  }
  ctx->use_private_key_file(keyFile, asio::ssl::context::pem, ec);
  if (ec) return base::Error(base::ErrorCode::kTls, "Schlüssel " + keyFile + ": " + ec.message());
  if (SSL_CTX_check_private_key(ctx->native_handle()) != 1) {
    return base::Error(base::ErrorCode::kTls, "Schlüssel passt nicht zum Zertifikat");
  }
  return ctx;
}

// One connection: handshake, reading lines, writing the queue, its timers.
class TlsServer::Session : public std::enable_shared_from_this<Session> {
 public:
  Session(TlsServer& server, ConnId id, Tcp::socket socket)
      : server_(server),
        id_(id),
        stream_(std::move(socket), *server.tls_),
        loginTimer_(server.io_),
        pingTimer_(server.io_),
        bucket_(server.net_.floodBurst, server.net_.floodPerSecond, Clock::now()),
        lastPong_(Clock::now()) {}

  void Begin() {
    asio::error_code ec;
    const Tcp::endpoint remote = stream_.lowest_layer().remote_endpoint(ec);
    peer_ = ec ? "?" : peerText(remote);
    auto self = shared_from_this();
    loginTimer_.expires_after(server_.net_.loginTimeout);
    loginTimer_.async_wait([self](const asio::error_code& e) {
      if (!e && !self->server_.hub_.LoggedIn(self->id_)) self->End("nicht angemeldet");
    });
    stream_.async_handshake(asio::ssl::stream_base::server, [self](const asio::error_code& e) {
      if (self->ended_) return;
      // A peer that only looks whether the port is open (a script's probe) closes
      // before it says anything.
      if (e == asio::ssl::error::stream_truncated || e == asio::error::eof) {
        return self->End("ohne TLS-Handshake beendet");
      }
      if (e) return self->End("TLS: " + e.message());
      self->open_ = true;
      self->server_.hub_.OnOpen(self->id_, self->peer_);
      self->ping();
      self->read();
    });
  }

  void Queue(std::string line) {
    if (ended_ || closing_) return;
    if (queue_.size() + inFlight_ >= server_.net_.maxQueuedLines) {
      return End("liest nicht mit (" + std::to_string(queue_.size() + inFlight_) +
                 " Zeilen im Rückstand)");
    }
    queue_.push_back(std::move(line));
    if (!writing_) write();
  }

  // Ends the connection once everything queued is written.
  void CloseAfterFlush() {
    if (ended_) return;
    closing_ = true;
    if (!writing_) End("");
  }

  void Ponged() { lastPong_ = Clock::now(); }

  // Ends the connection now. reason (if any) goes to the log.
  void End(const std::string& reason) {
    if (ended_) return;
    ended_ = true;
    if (!reason.empty()) server_.Log("Verbindung " + peer_ + " geschlossen: " + reason);
    loginTimer_.cancel();
    pingTimer_.cancel();
    asio::error_code ignored;
    stream_.lowest_layer().shutdown(Tcp::socket::shutdown_both, ignored);
    stream_.lowest_layer().close(ignored);
    server_.ended(id_);
  }

  bool Open() const { return open_; }

 private:
  void read() {
    auto self = shared_from_this();
    stream_.async_read_some(asio::buffer(buf_), [self](const asio::error_code& e, size_t n) {
      if (self->ended_ || self->closing_) return;
      if (e) return self->End(e == asio::error::eof ? "" : e.message());
      const bool fits =
          self->splitter_.Feed(std::string_view(self->buf_.data(), n), [&](std::string_view line) {
            if (self->ended_ || self->closing_) return;
            if (!self->bucket_.Take(Clock::now())) return self->End("zu viele Zeilen");
            self->server_.hub_.OnLine(self->id_, line);
          });
      if (!fits) return self->End("Zeile länger als 64 KiB");
      if (!self->ended_ && !self->closing_) self->read();
    });
  }

  void write() {
    writing_ = true;
    out_.clear();
    for (const std::string& line : queue_) out_ += line;
    inFlight_ = queue_.size();
    queue_.clear();
    auto self = shared_from_this();
    asio::async_write(stream_, asio::buffer(out_), [self](const asio::error_code& e, size_t) {
      self->writing_ = false;
      self->inFlight_ = 0;
      if (self->ended_) return;
      if (e) return self->End(e.message());
      if (!self->queue_.empty()) return self->write();
      if (self->closing_) self->End("");
    });
  }

  void ping() {
    auto self = shared_from_this();
    pingTimer_.expires_after(server_.net_.pingEvery);
    pingTimer_.async_wait([self](const asio::error_code& e) {
      if (e || self->ended_) return;
      if (Clock::now() - self->lastPong_ > self->server_.net_.pongTimeout) {
        return self->End("keine Antwort auf ping");
      }
      self->Queue(kPingLine);
      self->ping();
    });
  }

  TlsServer& server_;
  ConnId id_;
  asio::ssl::stream<Tcp::socket> stream_;
  asio::steady_timer loginTimer_;
  asio::steady_timer pingTimer_;
  std::string peer_;
  std::array<char, 16384> buf_{};
  LineSplitter splitter_;
  TokenBucket bucket_;
  Clock::time_point lastPong_;
  std::deque<std::string> queue_;
  std::string out_;
  size_t inFlight_ = 0;
  bool writing_ = false;
  bool closing_ = false;
  bool ended_ = false;
  bool open_ = false;
};

TlsServer::TlsServer(asio::io_context& io, std::shared_ptr<asio::ssl::context> tls, Store& store,
                     HubSettings hub, NetSettings net)
    : io_(io),
      tls_(std::move(tls)),
      net_(std::move(net)),
      hub_(*this, store, std::move(hub)),
      acceptor_(io),
      tableTimer_(io),
      hashes_(std::make_unique<HashPool>(net_.hashWorkers, net_.hashWaiting)) {}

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
  accept();
  return {};
}

void TlsServer::Stop() {
  if (stopped_) return;
  stopped_ = true;
  asio::error_code ignored;
  acceptor_.close(ignored);
  tableTimer_.cancel();
  hub_.Stop();
  std::vector<std::shared_ptr<Session>> all;
  for (auto& [id, s] : sessions_) all.push_back(s);
  for (auto& s : all) s->End("");
}

void TlsServer::accept() {
  acceptor_.async_accept([this](const asio::error_code& ec, Tcp::socket socket) {
    if (stopped_) return;
    if (!ec) {
      asio::error_code ignored;
      socket.set_option(Tcp::no_delay(true), ignored);
      // A small kernel buffer, so that a connection that does not read falls
      // behind in our queue (and is closed) rather than in the kernel's.
      socket.set_option(asio::socket_base::send_buffer_size(64 * 1024), ignored);
      const ConnId id = nextId_++;
      auto session = std::make_shared<Session>(*this, id, std::move(socket));
      sessions_.emplace(id, session);
      session->Begin();
    }
    if (ec != asio::error::operation_aborted) accept();
  });
}

void TlsServer::ended(ConnId id) {
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  const bool open = it->second->Open();
  sessions_.erase(it);
  // Later, not now: the hub may be in the middle of sending to everybody.
  if (open) asio::post(io_, [this, id] { hub_.OnClose(id); });
}

void TlsServer::Send(ConnId conn, std::string line) {
  auto it = sessions_.find(conn);
  if (it == sessions_.end()) return;
  std::shared_ptr<Session> session = it->second;  // it may end meanwhile
  session->Queue(std::move(line));
}

void TlsServer::Close(ConnId conn) {
  auto it = sessions_.find(conn);
  if (it == sessions_.end()) return;
  std::shared_ptr<Session> session = it->second;  // it may end meanwhile
  session->CloseAfterFlush();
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

bool TlsServer::OffThread(std::function<std::string()> work,
                          std::function<void(std::string)> done) {
  return hashes_->Submit([this, work = std::move(work), done = std::move(done)]() mutable {
    std::string result = work();
    asio::post(io_, [done = std::move(done), result = std::move(result)]() mutable {
      done(std::move(result));
    });
  });
}

void TlsServer::Ponged(ConnId conn) {
  auto it = sessions_.find(conn);
  if (it == sessions_.end()) return;
  std::shared_ptr<Session> session = it->second;  // it may end meanwhile
  session->Ponged();
}

void TlsServer::Log(std::string_view line) {
  if (net_.log) return net_.log(line);
  std::cerr << timestamp() << " " << line << "\n";
}

}  // namespace server
