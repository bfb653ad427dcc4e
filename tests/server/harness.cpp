/*
 * Brings up a whole server for a test and takes it down again. The constructor goes from
 * certificate to store, TLS context, server and port, and starts the threads last; a step that
 * fails ends the process. After that the test's thread reaches the server's state through run,
 * which posts to the server's executor, and the destructor stops the server the same way before it
 * joins the threads.
 */
#include "server/harness.h"

#include <pthread.h>

#include <cstdlib>
#include <iostream>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "server/names.h"
#include "server/password.h"
#include "server/tls_server.h"

namespace server_test {

namespace {

[[noreturn]] void fatal(const std::string& what) {
  std::cerr << "test server: " << what << "\n";
  std::abort();
}

}  // namespace

// The 2 is a hint to asio about concurrency; how many threads run the loop is up to ioThreads.
struct Harness::Loop {
  asio::io_context io{2};
};

server::TlsServer& Harness::server() { return *server_; }
server::Hub& Harness::hub() { return server_->hub(); }
size_t Harness::Sessions() {
  return OnLoop([this] { return server_->sessions(); });
}
// Queued even when called on the server's own thread, so waiting there for the result, as OnLoop
// does, would hold up the very task it waits for.
void Harness::run(std::function<void()> f) { asio::post(server_->executor(), std::move(f)); }

Harness::Harness(HarnessOptions options) : loop_(std::make_unique<Loop>()) {
  auto cert = server::EnsureDevCertificate(dir_.path());
  if (!cert) fatal(cert.error().text());
  cert_ = *cert;
  if (options.prepare) options.prepare(dir_ / "poker.db");
  auto store = server::Store::Open(dir_ / "poker.db");
  if (!store) fatal(store.error().text());
  store_ = std::move(*store);
  auto tls = server::MakeTlsContext(cert_.cert, cert_.key);
  if (!tls) fatal(tls.error().text());

  server::HubSettings hub;
  hub.table.seats = options.seats;
  hub.table.small_blind = 10;
  hub.table.big_blind = 20;
  hub.table.min_buy_in = 400;
  hub.table.max_buy_in = 2000;
  hub.table.action_timeout_sec = options.timeoutSec;
  hub.bots = options.bots;
  hub.botDelay = options.botDelay;
  hub.pause = options.pause;
  hub.seed = 7;
  hub.hashCost = options.hashCost;
  hub.botMonteCarlo = options.botMonteCarlo;
  server::NetSettings net;
  net.handshakeTimeout = options.net.handshakeTimeout;
  net.handshakeUnderPressure = options.net.handshakeUnderPressure;
  net.loginTimeout = options.net.loginTimeout;
  net.loginUnderPressure = options.net.loginUnderPressure;
  net.pingEvery = options.net.pingEvery;
  net.pongTimeout = options.net.pongTimeout;
  net.maxQueuedLines = options.net.maxQueuedLines;
  net.maxConnections = options.net.maxConnections;
  net.maxPerAddress = options.net.maxPerAddress;
  net.maxUnauthenticated = options.net.maxUnauthenticated;
  net.maxUnauthenticatedPerAddress = options.net.maxUnauthenticatedPerAddress;
  net.hashWorkers = options.net.hashWorkers;
  net.lanes = static_cast<size_t>(options.ioThreads);
  // POKER_TEST_LOG=1 shows the server's log on standard error.
  if (std::getenv("POKER_TEST_LOG") == nullptr) net.log = [](std::string_view) {};
  server_ = std::make_unique<server::TlsServer>(loop_->io, *tls, *store_, hub, net);
  // Port 0 lets the system pick a free one, so test processes can run side by side; the number is
  // known once Listen has returned.
  if (auto st = server_->Listen("127.0.0.1:0"); !st) fatal(st.error().text());
  port_ = server_->LocalEndpoint().port();
  if (auto st = server_->Start(); !st) fatal(st.error().text());
  // Two threads, as the program runs it: connections on either, the hub on its strand.
  for (int i = 0; i < options.ioThreads; ++i) {
    threads_.emplace_back([this] {
      ::pthread_setname_np(::pthread_self(), "poker-io");
      // Keeps run() from returning when nothing is pending, which is why the destructor has to
      // call stop().
      auto guard = asio::make_work_guard(loop_->io);
      loop_->io.run();
    });
  }
}

Harness::~Harness() {
  asio::post(server_->executor(), [this] {
    server_->Stop();
    loop_->io.stop();
  });
  for (std::thread& t : threads_) t.join();
  // The threads are gone by now; the server goes first, as it was built on the store and the
  // io_context.
  server_.reset();
  store_.reset();
  loop_.reset();
}

// The store makes the account, and a second connection then sets the balance by the row's id.
void LowAccount(const std::string& db, const std::string& name, int64_t balance) {
  auto store = server::Store::Open(db);
  ASSERT_TRUE(store);
  auto row = (*store)->CreateAccount(
      name, server::NameKey(name), *server::HashPassword("geheim123", server::LowestCost()), false);
  ASSERT_TRUE(row);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
  const std::string sql = "UPDATE accounts SET balance = " + std::to_string(balance) +
                          " WHERE id = " + std::to_string(row->id);
  // EXPECT rather than ASSERT, which would return here and leave the connection open.
  EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
}

}  // namespace server_test
