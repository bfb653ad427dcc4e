#include "server/run.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <asio/signal_set.hpp>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "poker_version.h"
#include "server/data_lock.h"
#include "server/dev_cert.h"
#include "server/history.h"
#include "server/history_pruner.h"
#include "server/options.h"
#include "server/store.h"
#include "server/tls_server.h"

namespace server {
namespace {

// The connections share the work of two threads; the table runs on one strand.
constexpr int kIoThreads = 2;

// As many descriptors as the hard limit allows: each connection needs one.
void raiseDescriptorLimit() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
    lim.rlim_cur = lim.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &lim);
  }
}

// mkdir -p with mode 0700 for what it creates.
bool makeDirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

HubSettings hubSettings(const ServerOptions& o) {
  HubSettings h;
  h.table.seats = static_cast<int>(o.seats);
  h.table.small_blind = o.smallBlind;
  h.table.big_blind = o.bigBlind;
  h.table.min_buy_in = o.minBuyIn;
  h.table.max_buy_in = o.maxBuyIn;
  h.table.action_timeout_sec = o.timeoutSec;
  h.bots = static_cast<int>(o.bots);
  h.botDelay = o.botDelay;
  h.pause = o.pause;
  h.seed = o.seed;
  return h;
}

DbCheck dbCheck(const ServerOptions& o) { return o.checkDb ? DbCheck::kFull : DbCheck::kQuick; }

// Answers a command line that starts no server (help, a complaint, the
// version) with its exit status; nothing when the server is to run.
std::optional<int> answerAlone(const ParsedServerArgs& parsed, std::ostream& out,
                               std::ostream& err) {
  if (parsed.outcome == ParsedServerArgs::Outcome::kHelp) {
    out << ServerUsage();
    return 0;
  }
  if (parsed.outcome == ParsedServerArgs::Outcome::kError) {
    err << "poker-server: " << parsed.complaint << "\n" << ServerUsage();
    return 2;
  }
  if (parsed.options.version) {
    out << "poker-server " << POKER_VERSION << "\n";
    return 0;
  }
  return std::nullopt;
}

// SIGINT and SIGTERM are ours from construction on: during start-up they end
// it between two steps, once the server runs they stop it.
class Signals {
 public:
  explicit Signals(asio::io_context& io) : io_(io), set_(io, SIGINT, SIGTERM) {
    set_.async_wait([this](const asio::error_code& ec, int sig) {
      if (ec) return;
      caught_ = sig;
      if (running_ == nullptr) return;
      asio::post(running_->executor(), [&io = io_, server = running_, sig] {
        server->Log(std::string("Signal ") + (sig == SIGINT ? "SIGINT" : "SIGTERM") +
                    ": der Server hält an");
        server->Stop();
        io.stop();
      });
    });
  }
  Signals(const Signals&) = delete;
  Signals& operator=(const Signals&) = delete;

  // Whether a signal has ended the start-up; says so when it has. Only while
  // nothing else waits in the io_context: the signal's handler is all poll()
  // may run.
  bool Interrupted(std::ostream& out) {
    io_.poll();
    io_.restart();
    if (caught_ != 0) out << "poker-server: beim Start angehalten\n";
    return caught_ != 0;
  }
  // From here on a signal stops this server at once.
  void Running(TlsServer& server) { running_ = &server; }

 private:
  asio::io_context& io_;
  asio::signal_set set_;
  int caught_ = 0;
  TlsServer* running_ = nullptr;
};

// The data directory, made when missing; nothing (after saying why) when it
// cannot be.
std::optional<std::string> dataDir(const ServerOptions& o, std::ostream& err) {
  const std::string data =
      o.data.empty() ? DefaultDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")) : o.data;
  if (!makeDirs(data)) {
    err << "poker-server: kann das Datenverzeichnis " << data
        << " nicht anlegen: " << std::strerror(errno) << "\n";
    return std::nullopt;
  }
  return data;
}

// -history: prints the last hands. Only reads, so also while a server runs on
// the same data.
int printHistory(const std::string& data, const ServerOptions& o, std::ostream& out,
                 std::ostream& err) {
  auto store = Store::Open(data + "/poker.db", dbCheck(o));
  if (!store) {
    err << "poker-server: " << store.error().text() << "\n";
    return 1;
  }
  auto hands = (*store)->LastHands(*o.history);
  if (!hands) {
    err << "poker-server: " << hands.error().text() << "\n";
    return 1;
  }
  out << FormatHistory(*hands);
  return 0;
}

// What the server takes from its data directory before it listens.
struct Opened {
  DataLock lock;
  std::unique_ptr<Store> store;
  CertFiles files;
  std::shared_ptr<asio::ssl::context> tls;
};

// The certificate and key given, or the development certificate (made on
// first start).
base::Result<CertFiles> certificate(const std::string& data, const ServerOptions& o) {
  if (!o.cert.empty()) return CertFiles{o.cert, o.key};
  return EnsureDevCertificate(data);
}

base::Result<Opened> openData(const std::string& data, const ServerOptions& o) {
  auto lock = DataLock::Take(data);
  if (!lock) return lock.error();
  auto store = Store::Open(data + "/poker.db", dbCheck(o));
  if (!store) return store.error();
  auto files = certificate(data, o);
  if (!files) return files.error();
  auto tls = MakeTlsContext(files->cert, files->key);
  if (!tls) return tls.error();
  return Opened{std::move(*lock), std::move(*store), std::move(*files), std::move(*tls)};
}

// Where the server listens, and how a client on this machine trusts it.
void announce(const asio::ip::tcp::endpoint& ep, const std::string& cert, std::ostream& out) {
  const std::string host =
      ep.address().is_v6() ? "[" + ep.address().to_string() + "]" : ep.address().to_string();
  out << "poker-server lauscht an " << host << ":" << ep.port() << "\n"
      << "Zertifikat für Clients: " << cert << "\n"
      << "  (z. B. SSL_CERT_FILE=" << cert << " poker -addr " << host << ":" << ep.port() << ")\n";
  out.flush();
}

// Runs the io_context on every I/O thread until the server stops.
void runThreads(asio::io_context& io) {
  std::vector<std::thread> threads;
  for (int i = 1; i < kIoThreads; ++i) threads.emplace_back([&io] { io.run(); });
  io.run();
  for (std::thread& t : threads) t.join();
}

// Deletes hands beyond -keep-hands in the background, through a connection
// of its own; nothing when the history is kept whole, or when the database
// cannot be opened a second time (the server goes on; the log says why).
std::unique_ptr<HistoryPruner> startPruner(const std::string& data, const ServerOptions& o,
                                           TlsServer& server) {
  if (o.keepHands == 0) return nullptr;
  auto log = [&server](std::string_view line) {
    asio::post(server.executor(), [&server, text = std::string(line)] { server.Log(text); });
  };
  auto store = Store::Open(data + "/poker.db");
  if (!store) {
    log("Verlauf wird nicht gekürzt: " + store.error().text());
    return nullptr;
  }
  PruneSettings settings;
  settings.keep = o.keepHands;
  return std::make_unique<HistoryPruner>(std::move(*store), settings, log);
}

// Listens, starts the table and serves until a signal stops the server.
int serve(asio::io_context& io, Signals& signals, Opened& opened, const std::string& data,
          const ServerOptions& o, std::ostream& out, std::ostream& err) {
  NetSettings net;
  net.lanes = kIoThreads;
  TlsServer server(io, opened.tls, *opened.store, hubSettings(o), net);
  if (auto st = server.Listen(o.listen); !st) {
    err << "poker-server: " << st.error().text() << "\n";
    return 1;
  }
  if (signals.Interrupted(out)) return 0;
  signals.Running(server);
  if (auto st = server.Start(); !st) {
    err << "poker-server: " << st.error().text() << "\n";
    return 1;
  }
  announce(server.LocalEndpoint(), opened.files.cert, out);
  const std::unique_ptr<HistoryPruner> pruner = startPruner(data, o, server);
  runThreads(io);
  return 0;
}

}  // namespace

int RunServer(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  const ParsedServerArgs parsed = ParseServerOptions(args);
  if (auto status = answerAlone(parsed, out, err)) return *status;
  const ServerOptions& o = parsed.options;
  asio::io_context io(kIoThreads);
  Signals signals(io);
  std::signal(SIGPIPE, SIG_IGN);

  const std::optional<std::string> data = dataDir(o, err);
  if (!data) return 1;
  if (o.history) return printHistory(*data, o, out, err);
  auto opened = openData(*data, o);
  if (!opened) {
    err << "poker-server: " << opened.error().text() << "\n";
    return 1;
  }
  if (signals.Interrupted(out)) return 0;
  raiseDescriptorLimit();
  return serve(io, signals, *opened, *data, o, out, err);
}

}  // namespace server
