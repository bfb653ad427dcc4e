// The practice server on loopback, with its clients in this process: how many
// lines a second it sends to 200 watching connections while bots play, and
// how long it takes from a player's action until the next snapshot has
// reached every connection (median and 99th percentile of the last arrival,
// taken from the kernel's receive time stamps, so that how soon this
// process gets round to reading a connection does not count)
// at 10, 200 and 500 watchers, beside a yardstick measured in the same run:
// a minimal TLS server that writes one line of the same size to every
// connection per action. CPU per action counts the server's threads only.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/dev_cert.h"
#include "server/harness.h"
#include "server/tls_server.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;
using server_test::Harness;
using server_test::HarnessOptions;
using server_test::LoggedIn;

constexpr int kWatchers = 200;

// Registers n watchers on a thread of its own while this one reads what the
// others receive meanwhile, so that nobody falls behind during the sign-up.
std::vector<LoggedIn> addWatchers(Harness& h, int n, const std::string& prefix) {
  std::mutex mu;
  std::vector<LoggedIn> fresh;
  std::atomic<bool> done{false};
  std::thread registrar([&] {
    for (int i = 0; i < n; ++i) {
      auto in = h.Register(prefix + std::to_string(i));
      if (!in) continue;
      std::lock_guard lock(mu);
      fresh.push_back(std::move(*in));
    }
    done = true;
  });
  std::vector<LoggedIn> out;
  out.reserve(static_cast<size_t>(n));
  while (!done) {
    {
      std::lock_guard lock(mu);
      for (LoggedIn& in : fresh) out.push_back(std::move(in));
      fresh.clear();
    }
    for (LoggedIn& w : out) w.client->Drain([](std::string_view) {});
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  registrar.join();
  for (LoggedIn& in : fresh) out.push_back(std::move(in));
  return out;
}

// Asks the kernel to stamp what arrives on fd with its time of arrival.
void stampArrivals(int fd) {
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
}

int64_t realNs() {
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// When the oldest bytes waiting on fd arrived (CLOCK_REALTIME, ns), without
// taking them; -1 when nothing waits. One write of the server is one
// segment on loopback, so these are the bytes of one write.
int64_t arrivalNs(int fd) {
  char byte = 0;
  iovec iov{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  if (::recvmsg(fd, &msg, MSG_PEEK | MSG_DONTWAIT) <= 0) return -1;
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
      timespec ts{};
      std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
      return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    }
  }
  return -1;
}

// Milliseconds from t0 (CLOCK_REALTIME, ns) until the first write that
// arrived on fd after t0, once seen: kept in firstNs until the write is read.
void noteArrival(int fd, int64_t t0, int64_t& firstNs) {
  if (firstNs >= 0) return;
  const int64_t ns = arrivalNs(fd);
  if (ns >= t0) firstNs = ns;
}

// Waits up to `ms` for any of the connections to have something to read.
void pollAll(const std::vector<LoggedIn*>& all, int ms) {
  std::vector<pollfd> fds;
  for (LoggedIn* c : all) fds.push_back({c->client->fd(), POLLIN, 0});
  ::poll(fds.data(), fds.size(), ms);
}

bool starts(std::string_view line, std::string_view type) {
  return line.size() > type.size() + 7 && line.substr(6, type.size()) == type &&
         line[6 + type.size()] == '"';
}

void BM_LinesToWatchersDuringBotPlay(benchmark::State& state) {
  HarnessOptions o;
  o.bots = 5;
  Harness h(o);
  std::vector<LoggedIn> watchers = addWatchers(h, kWatchers, "Gast");
  std::vector<LoggedIn*> all;
  for (LoggedIn& w : watchers) all.push_back(&w);
  for (auto _ : state) {
    size_t lines = 0;
    size_t ended = 0;
    const auto t0 = Clock::now();
    const int64_t hand0 = h.OnLoop([&] { return engine::HandNumber(h.hub().table()); });
    while (Clock::now() - t0 < std::chrono::seconds(3)) {
      pollAll(all, 10);
      for (LoggedIn* w : all) {
        if (!w->client->Drain([&](std::string_view) { ++lines; })) ++ended;
      }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const int64_t hands = h.OnLoop([&] { return engine::HandNumber(h.hub().table()); }) - hand0;
    state.SetIterationTime(seconds);
    state.counters["lines_per_s"] = static_cast<double>(lines) / seconds;
    state.counters["hands_per_s"] = static_cast<double>(hands) / seconds;
    state.counters["watchers"] = static_cast<double>(all.size());
    state.counters["closed"] = static_cast<double>(all.size() - h.Sessions());
  }
}
BENCHMARK(BM_LinesToWatchersDuringBotPlay)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

struct Player {
  LoggedIn in;
  protocol::Envelope env;
  std::optional<protocol::StateView> last;
};

// CPU seconds so far of this process's threads with the given name (the
// scheduler's nanosecond count, not the clock ticks of stat).
double threadCpu(const std::string& name) {
  double total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string n;
    std::getline(comm, n);
    if (n != name) continue;
    std::ifstream schedstat(task.path() / "schedstat");
    double ns = 0;
    schedstat >> ns;
    total += ns / 1e9;
  }
  return total;
}

// The yardstick: a minimal TLS server with the same certificate on one
// thread ("yardstick"). A line "N" from any connection makes it write one
// line of N bytes to every connection, one write each.
class Yardstick {
 public:
  Yardstick(const std::string& cert, const std::string& key)
      : tls_(*server::MakeTlsContext(cert, key)),
        acceptor_(io_, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {
    accept();
    thread_ = std::thread([this] {
      ::pthread_setname_np(::pthread_self(), "yardstick");
      io_.run();
    });
  }
  ~Yardstick() {
    asio::post(io_, [this] { io_.stop(); });
    thread_.join();
  }
  uint16_t port() const { return acceptor_.local_endpoint().port(); }

 private:
  struct Conn {
    explicit Conn(asio::ip::tcp::socket s, asio::ssl::context& tls) : stream(std::move(s), tls) {}
    asio::ssl::stream<asio::ip::tcp::socket> stream;
    std::array<char, 256> buf{};
    std::string in;
    std::string out;
    std::string pending;
    bool writing = false;
  };

  void accept() {
    acceptor_.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
      if (ec) return;
      socket.set_option(asio::ip::tcp::no_delay(true));
      auto c = std::make_shared<Conn>(std::move(socket), *tls_);
      c->stream.async_handshake(asio::ssl::stream_base::server,
                                [this, c](const asio::error_code& e) {
                                  if (e) return;
                                  conns_.push_back(c);
                                  read(c);
                                });
      accept();
    });
  }

  void read(const std::shared_ptr<Conn>& c) {
    c->stream.async_read_some(
        asio::buffer(c->buf), [this, c](const asio::error_code& ec, size_t n) {
          if (ec) return;
          c->in.append(c->buf.data(), n);
          for (size_t nl = c->in.find('\n'); nl != std::string::npos; nl = c->in.find('\n')) {
            const size_t bytes = std::stoul(c->in.substr(0, nl));
            c->in.erase(0, nl + 1);
            const std::string line = std::string(bytes - 1, 'x') + "\n";
            for (const auto& to : conns_) write(to, line);
          }
          read(c);
        });
  }

  void write(const std::shared_ptr<Conn>& c, const std::string& line) {
    if (c->writing) {
      c->pending += line;
      return;
    }
    c->writing = true;
    c->out = line;
    asio::async_write(c->stream, asio::buffer(c->out),
                      [this, c](const asio::error_code& ec, size_t) {
                        c->writing = false;
                        if (ec || c->pending.empty()) return;
                        std::string next = std::move(c->pending);
                        c->pending.clear();
                        write(c, next);
                      });
  }

  asio::io_context io_{1};
  std::shared_ptr<asio::ssl::context> tls_;
  asio::ip::tcp::acceptor acceptor_;
  std::vector<std::shared_ptr<Conn>> conns_;
  std::thread thread_;
};

struct Figures {
  double p50 = 0;
  double p99 = 0;
  double cpuMsPerAction = 0;
  double bytesPerAction = 0;  // what one watcher receives per action
};

Figures figuresOf(std::vector<double> samples, double cpuSeconds, int actions, double bytes) {
  std::sort(samples.begin(), samples.end());
  Figures f;
  if (samples.empty()) return f;
  f.p50 = samples[samples.size() / 2];
  f.p99 = samples[samples.size() * 99 / 100];
  f.cpuMsPerAction = cpuSeconds * 1000 / actions;
  f.bytesPerAction = bytes;
  return f;
}

constexpr int kActions = 100;

// Two players check and call while `watchers` connections watch: from the
// moment an action is sent until its snapshot has reached every connection.
Figures measureServer(int watchers, int ioThreads) {
  HarnessOptions o;
  o.ioThreads = ioThreads;
  Harness h(o);
  auto a = h.Register("Anna");
  auto b = h.Register("Bernd");
  if (!a || !b) return {};
  std::vector<Player> players(2);
  players[0].in = std::move(*a);
  players[1].in = std::move(*b);
  (void)players[0].in.client->Send(protocol::Sit{0, 2000});
  (void)players[1].in.client->Send(protocol::Sit{1, 2000});
  std::vector<LoggedIn> crowd = addWatchers(h, watchers, "Gast");
  std::vector<LoggedIn*> all;
  for (LoggedIn& w : crowd) all.push_back(&w);
  for (Player& p : players) all.push_back(&p.in);
  std::vector<pollfd> fds;
  for (LoggedIn* c : all) {
    stampArrivals(c->client->fd());
    fds.push_back({c->client->fd(), POLLIN, 0});
  }
  double watcherBytes = 0;
  std::vector<int64_t> firstNs(all.size(), -1);

  auto drainAll = [&](std::vector<char>* acted, std::vector<double>* arrival, int64_t t0) {
    for (size_t i = 0; i < all.size(); ++i) {
      Player* p = i >= crowd.size() ? &players[i - crowd.size()] : nullptr;
      // While an action is measured, only what poll found ready is read.
      if (acted != nullptr && fds[i].revents == 0) continue;
      if (acted != nullptr) noteArrival(all[i]->client->fd(), t0, firstNs[i]);
      all[i]->client->Drain([&](std::string_view line) {
        if (i == 0 && acted != nullptr) watcherBytes += static_cast<double>(line.size() + 1);
        if (acted != nullptr && starts(line, "playerActed")) (*acted)[i] = 1;
        if (starts(line, "state")) {
          if (acted != nullptr && (*acted)[i] && (*arrival)[i] < 0) {
            const int64_t at = firstNs[i] >= 0 ? firstNs[i] : realNs();
            (*arrival)[i] = static_cast<double>(at - t0) / 1e6;
          }
          if (p != nullptr) {
            protocol::Decoded d = protocol::Decode(line);
            if (d.Msg) {
              p->env = d.Env;
              p->last = std::get<protocol::StateView>(*d.Msg);
            }
          }
        }
      });
    }
  };

  std::vector<double> samples;
  const double cpu0 = threadCpu("poker-io");
  for (int action = 0; action < kActions; ++action) {
    Player* actor = nullptr;
    const auto giveUp = Clock::now() + std::chrono::seconds(5);
    while (actor == nullptr && Clock::now() < giveUp) {
      pollAll(all, 5);
      drainAll(nullptr, nullptr, 0);
      for (Player& p : players) {
        const auto& s = p.last;
        if (s && s->Street != "waiting" && s->Street != "complete" && s->ToAct == s->You) {
          actor = &p;
        }
      }
    }
    if (actor == nullptr) break;
    const protocol::StateView& s = *actor->last;
    const int64_t ownBet = protocol::Items(s.Seats)[static_cast<size_t>(s.You)].Bet;
    const protocol::Action move{s.CurrentBet > ownBet ? "call" : "check", 0};
    actor->last.reset();
    std::vector<char> acted(all.size(), 0);
    std::vector<double> arrival(all.size(), -1);
    std::fill(firstNs.begin(), firstNs.end(), -1);
    const auto start = Clock::now();
    const int64_t t0 = realNs();
    (void)actor->in.client->Send(move, actor->env.Seq, actor->env.Hand);
    while (std::any_of(arrival.begin(), arrival.end(), [](double v) { return v < 0; }) &&
           Clock::now() - start < std::chrono::seconds(5)) {
      ::poll(fds.data(), fds.size(), 5);
      drainAll(&acted, &arrival, t0);
    }
    // The time until the last connection has it.
    samples.push_back(*std::max_element(arrival.begin(), arrival.end()));
  }
  const double cpu = threadCpu("poker-io") - cpu0;
  return figuresOf(samples, cpu, kActions, watcherBytes / kActions);
}

// The same crowd against the yardstick, each action a line of `bytes` to everybody.
Figures measureYardstick(int connections, size_t bytes, const std::string& cert,
                         const std::string& key) {
  Yardstick y(cert, key);
  std::vector<std::unique_ptr<server_test::WireClient>> clients;
  for (int i = 0; i < connections; ++i) {
    auto c = server_test::WireClient::Connect(y.port(), cert);
    if (!c) return {};
    clients.push_back(std::move(*c));
  }
  std::vector<pollfd> fds;
  for (auto& c : clients) {
    fds.push_back({c->fd(), POLLIN, 0});
    stampArrivals(c->fd());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // every handshake done
  std::vector<double> samples;
  const double cpu0 = threadCpu("yardstick");
  for (int action = 0; action < kActions; ++action) {
    std::vector<double> arrival(clients.size(), -1);
    std::vector<int64_t> firstNs(clients.size(), -1);
    const auto start = Clock::now();
    const int64_t t0 = realNs();
    (void)clients[static_cast<size_t>(action) % clients.size()]->SendRaw(std::to_string(bytes) +
                                                                         "\n");
    while (std::any_of(arrival.begin(), arrival.end(), [](double v) { return v < 0; }) &&
           Clock::now() - start < std::chrono::seconds(5)) {
      ::poll(fds.data(), fds.size(), 5);
      for (size_t i = 0; i < clients.size(); ++i) {
        if (fds[i].revents == 0) continue;
        noteArrival(clients[i]->fd(), t0, firstNs[i]);
        clients[i]->Drain([&](std::string_view) {
          if (arrival[i] < 0) {
            const int64_t at = firstNs[i] >= 0 ? firstNs[i] : realNs();
            arrival[i] = static_cast<double>(at - t0) / 1e6;
          }
        });
      }
    }
    samples.push_back(*std::max_element(arrival.begin(), arrival.end()));
  }
  const double cpu = threadCpu("yardstick") - cpu0;
  return figuresOf(samples, cpu, kActions, static_cast<double>(bytes));
}

// Arguments: watchers, the server's I/O threads.
void BM_ActionToSnapshotOnEveryConnection(benchmark::State& state) {
  const int watchers = static_cast<int>(state.range(0));
  const int ioThreads = static_cast<int>(state.range(1));
  test_support::TempDir dir;
  auto cert = server::EnsureDevCertificate(dir.path());
  if (!cert) return state.SkipWithError("certificate");
  for (auto _ : state) {
    const Figures server = measureServer(watchers, ioThreads);
    if (server.p50 <= 0) return state.SkipWithError("no samples from the server");
    const auto bytes = static_cast<size_t>(server.bytesPerAction);
    const Figures yard = measureYardstick(watchers + 2, bytes, cert->cert, cert->key);
    if (yard.p50 <= 0) return state.SkipWithError("no samples from the yardstick");
    state.counters["p50_ms"] = server.p50;
    state.counters["p99_ms"] = server.p99;
    state.counters["cpu_ms_per_action"] = server.cpuMsPerAction;
    state.counters["yard_p50_ms"] = yard.p50;
    state.counters["yard_p99_ms"] = yard.p99;
    state.counters["yard_cpu_ms_per_action"] = yard.cpuMsPerAction;
    state.counters["p50_ratio"] = server.p50 / yard.p50;
    state.counters["p99_ratio"] = server.p99 / yard.p99;
    state.counters["cpu_ratio"] = server.cpuMsPerAction / yard.cpuMsPerAction;
    state.counters["bytes_per_action"] = server.bytesPerAction;
  }
}
BENCHMARK(BM_ActionToSnapshotOnEveryConnection)
    ->ArgsProduct({{10, 200, 500}, {1, 2}})
    ->ArgNames({"watchers", "io_threads"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
