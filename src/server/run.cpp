#include "server/run.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <asio/signal_set.hpp>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "poker_version.h"
#include "server/data_lock.h"
#include "server/dev_cert.h"
#include "server/history.h"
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

}  // namespace

int RunServer(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  const ParsedServerArgs parsed = ParseServerOptions(args);
  if (parsed.outcome == ParsedServerArgs::Outcome::kHelp) {
    out << ServerUsage();
    return 0;
  }
  if (parsed.outcome == ParsedServerArgs::Outcome::kError) {
    err << "poker-server: " << parsed.complaint << "\n" << ServerUsage();
    return 2;
  }
  const ServerOptions& o = parsed.options;
  if (o.version) {
    out << "poker-server " << POKER_VERSION << "\n";
    return 0;
  }
  // SIGINT and SIGTERM are ours from here on: during start-up they end it
  // between two steps, afterwards they stop the server.
  asio::io_context io(kIoThreads);
  asio::signal_set signals(io, SIGINT, SIGTERM);
  int caught = 0;
  TlsServer* running = nullptr;
  signals.async_wait([&](const asio::error_code& ec, int sig) {
    if (ec) return;
    caught = sig;
    if (running == nullptr) return;
    asio::post(running->executor(), [&io, server = running, sig] {
      server->Log(std::string("Signal ") + (sig == SIGINT ? "SIGINT" : "SIGTERM") +
                  ": der Server hält an");
      server->Stop();
      io.stop();
    });
  });
  std::signal(SIGPIPE, SIG_IGN);
  // Only while nothing else waits in io: the signal's handler is all poll() may run.
  const auto interrupted = [&] {
    io.poll();
    io.restart();
    if (caught != 0) out << "poker-server: beim Start angehalten\n";
    return caught != 0;
  };

  const std::string data =
      o.data.empty() ? DefaultDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")) : o.data;
  if (!makeDirs(data)) {
    err << "poker-server: kann das Datenverzeichnis " << data
        << " nicht anlegen: " << std::strerror(errno) << "\n";
    return 1;
  }
  if (o.history) {
    // Only reads: also while a server runs on the same data.
    auto store = Store::Open(data + "/poker.db");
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
  auto lock = DataLock::Take(data);
  if (!lock) {
    err << "poker-server: " << lock.error().text() << "\n";
    return 1;
  }
  auto store = Store::Open(data + "/poker.db");
  if (!store) {
    err << "poker-server: " << store.error().text() << "\n";
    return 1;
  }
  CertFiles files{o.cert, o.key};
  if (files.cert.empty()) {
    auto dev = EnsureDevCertificate(data);
    if (!dev) {
      err << "poker-server: " << dev.error().text() << "\n";
      return 1;
    }
    files = *dev;
  }
  auto tls = MakeTlsContext(files.cert, files.key);
  if (!tls) {
    err << "poker-server: " << tls.error().text() << "\n";
    return 1;
  }
  if (interrupted()) return 0;
  raiseDescriptorLimit();

  NetSettings net;
  net.lanes = kIoThreads;
  TlsServer server(io, *tls, **store, hubSettings(o), net);
  if (auto st = server.Listen(o.listen); !st) {
    err << "poker-server: " << st.error().text() << "\n";
    return 1;
  }
  if (interrupted()) return 0;
  // A signal from here on is handled once the server runs: it stops at once.
  running = &server;
  if (auto st = server.Start(); !st) {
    err << "poker-server: " << st.error().text() << "\n";
    return 1;
  }
  const asio::ip::tcp::endpoint ep = server.LocalEndpoint();
  const std::string host =
      ep.address().is_v6() ? "[" + ep.address().to_string() + "]" : ep.address().to_string();
  out << "poker-server lauscht an " << host << ":" << ep.port() << "\n"
      << "Zertifikat für Clients: " << files.cert << "\n"
      << "  (z. B. SSL_CERT_FILE=" << files.cert << " poker -addr " << host << ":" << ep.port()
      << ")\n";
  out.flush();

  std::vector<std::thread> threads;
  for (int i = 1; i < kIoThreads; ++i) threads.emplace_back([&io] { io.run(); });
  io.run();
  for (std::thread& t : threads) t.join();
  return 0;
}

}  // namespace server
