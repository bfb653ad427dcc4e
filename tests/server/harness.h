// The server in this process, on a loopback port of its own, with its data in
// a temporary directory and its io_context on two threads of its own. Passwords
// are hashed at the lowest cost so that tests with many accounts stay quick.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/dev_cert.h"
#include "server/hub.h"
#include "server/password.h"
#include "server/store.h"
#include "server/wire_client.h"
#include "support/temp_dir.h"

namespace server {
class TlsServer;
}  // namespace server

namespace server_test {

// The network settings of the server under test: as the program's, without its log.
struct NetOptions {
  std::chrono::milliseconds handshakeTimeout{10000};
  std::chrono::milliseconds handshakeUnderPressure{2000};
  std::chrono::milliseconds loginTimeout{30000};
  std::chrono::milliseconds loginUnderPressure{5000};
  std::chrono::milliseconds pingEvery{15000};
  std::chrono::milliseconds pongTimeout{45000};
  size_t maxQueuedLines = 512;
  size_t maxConnections = 8192;
  // Every test client comes from loopback: room for a crowd from one address.
  size_t maxPerAddress = 1024;
  size_t maxUnauthenticated = 2048;
  size_t maxUnauthenticatedPerAddress = 8;
  size_t hashWorkers = 2;
};

struct HarnessOptions {
  int bots = 0;
  int seats = 6;
  int64_t timeoutSec = 30;
  std::chrono::milliseconds botDelay{0};
  std::chrono::milliseconds pause{0};
  NetOptions net;
  // What a password hash costs; the program's own cost where timing matters.
  server::HashCost hashCost = server::LowestCost();
  bool botMonteCarlo = false;
  int ioThreads = 2;  // threads running the server's io_context, named "poker-io"
  // Runs on the database file before the server opens it.
  std::function<void(const std::string& db)> prepare;
};

class Harness {
 public:
  explicit Harness(HarnessOptions options = {});
  ~Harness();

  uint16_t port() const { return port_; }
  const std::string& caFile() const { return cert_.cert; }

  base::Result<std::unique_ptr<WireClient>> Connect(const std::string& from = "") {
    return WireClient::Connect(port_, cert_.cert, 0, from);
  }
  base::Result<LoggedIn> Register(const std::string& name) {
    return RegisterAs(port_, cert_.cert, name);
  }

  // Runs f on the server's thread and returns its result.
  template <class F>
  auto OnLoop(F f) -> decltype(f()) {
    std::packaged_task<decltype(f())()> task(std::move(f));
    auto result = task.get_future();
    run([&task] { task(); });
    return result.get();
  }

  // The sum of all balances, chips at the table and chips issued, read on the server's thread.
  server::ChipTotals Totals() {
    return OnLoop([this] { return store_->Totals().value(); });
  }
  // Chips in the engine's table right now (stacks and the live hand).
  int64_t ChipsOnTable() {
    return OnLoop([this] { return engine::ChipsOnTable(hub().table()); });
  }

  server::Store& store() { return *store_; }
  server::TlsServer& server();
  server::Hub& hub();  // only on the server's thread (OnLoop)
  // Connections the server holds right now.
  size_t Sessions();

 private:
  // Runs f on the server's thread (and returns at once).
  void run(std::function<void()> f);

  struct Loop;
  test_support::TempDir dir_;
  server::CertFiles cert_;
  std::unique_ptr<Loop> loop_;
  std::unique_ptr<server::Store> store_;
  std::unique_ptr<server::TlsServer> server_;
  uint16_t port_ = 0;
  std::vector<std::thread> threads_;
};

// Creates an account whose balance has run low, written straight into the
// database at `db` before the server starts.
void LowAccount(const std::string& db, const std::string& name, int64_t balance);

}  // namespace server_test
