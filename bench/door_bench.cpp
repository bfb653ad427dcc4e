// The door under siege, against the real program: 200 loopback addresses
// keep 8 silent TCP connections each (no TLS hello) and open each again as
// soon as the server closes it, while honest players log in from other
// addresses once a second and a seated player drops their connection every
// 3 s and comes back. Figures: the share of honest logins welcomed within
// 2 s, their median and 95th percentile beside an unloaded login's, the
// share of returns to the seat, how many connections a second the attack
// opened, and the server's CPU (its password checks included) and memory.
//
// POKER_SERVER names the program to measure (default: the one built here);
// DOOR_SECONDS how long the siege lasts (default 30), DOOR_ADDRESSES and
// DOOR_PER_ADDRESS its size (200 and 8), DOOR_LOGIN_EVERY_MS the honest
// logins' pace (1000).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/child.h"
#include "server/wire_client.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using server_test::WireClient;

int envInt(const char* name, int otherwise) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::atoi(v) : otherwise;
}

// Resident memory in MiB.
double residentMiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
  }
  return 0;
}

// CPU seconds the process has used (clock ticks).
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string skip;
  for (int i = 3; i < 14; ++i) fields >> skip;
  double user = 0;
  double system = 0;
  fields >> user >> system;
  return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// A silent connection from `from`, begun without waiting for it to be taken.
int openSilently(uint32_t from, uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(from);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Keeps addresses × perAddress silent connections open, each opened again
// once the server has closed it, until stop. The connections opened.
size_t siege(uint16_t port, int addresses, int perAddress, const std::atomic<bool>& stop) {
  const int ep = ::epoll_create1(EPOLL_CLOEXEC);
  std::vector<uint32_t> from;
  std::vector<int> fds;
  auto open = [&](size_t i) {
    fds[i] = openSilently(from[i], port);
    epoll_event e{};
    e.events = EPOLLIN | EPOLLRDHUP;
    e.data.u64 = i;
    if (fds[i] >= 0) ::epoll_ctl(ep, EPOLL_CTL_ADD, fds[i], &e);
  };
  for (int a = 0; a < addresses; ++a) {
    for (int i = 0; i < perAddress; ++i) from.push_back(0x7f010000 + static_cast<uint32_t>(a) + 1);
  }
  fds.resize(from.size(), -1);
  for (size_t i = 0; i < fds.size(); ++i) open(i);
  size_t opened = fds.size();
  std::vector<epoll_event> ready(256);
  while (!stop) {
    const int n = ::epoll_wait(ep, ready.data(), static_cast<int>(ready.size()), 20);
    for (int k = 0; k < n; ++k) {
      const auto i = static_cast<size_t>(ready[static_cast<size_t>(k)].data.u64);
      if (fds[i] >= 0) ::close(fds[i]);  // closing takes it out of the epoll set
      open(i);
      ++opened;
    }
    // Those that could not be opened (no port, no descriptor) are tried again.
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i] < 0) open(i);
    }
  }
  for (int fd : fds) {
    if (fd >= 0) ::close(fd);
  }
  ::close(ep);
  return opened;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

std::string loopback(int b, int c, int d) {
  return "127." + std::to_string(b) + "." + std::to_string(c) + "." + std::to_string(d);
}

// Milliseconds from connecting until the handshake is done, and until the
// welcome (for a seated player, and the snapshot showing the seat);
// negative when it never came.
struct Timing {
  double handshake = -1;
  double login = -1;
};
Timing logIn(uint16_t port, const std::string& ca, const std::string& from, const std::string& name,
             std::unique_ptr<WireClient>* keep = nullptr, int64_t seat = -1) {
  Timing t;
  const auto t0 = Clock::now();
  auto since = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); };
  auto c = WireClient::Connect(port, ca, 0, from);
  if (!c) return t;
  t.handshake = since();
  if (!(*c)->Send(protocol::Login{name, "geheim123"}) || !(*c)->Expect<protocol::Welcome>(10s)) {
    return t;
  }
  if (seat >= 0) {
    auto s = (*c)->Expect<protocol::StateView>();
    if (!s || s->You != seat) return t;
  }
  t.login = since();
  if (keep != nullptr) *keep = std::move(*c);
  return t;
}

void BM_LoginsDuringASiegeOfSilentConnections(benchmark::State& state) {
  rlimit lim{};
  ::getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = lim.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &lim);
  const int addresses = envInt("DOOR_ADDRESSES", 200);
  const int perAddress = envInt("DOOR_PER_ADDRESS", 8);
  const auto seconds = std::chrono::seconds(envInt("DOOR_SECONDS", 30));
  const auto loginEvery = std::chrono::milliseconds(envInt("DOOR_LOGIN_EVERY_MS", 1000));
  if (lim.rlim_cur < static_cast<rlim_t>(addresses * perAddress + 200)) {
    return state.SkipWithError("too few descriptors for the siege");
  }
  const char* program = std::getenv("POKER_SERVER");
  for (auto _ : state) {
    test_support::TempDir dir;
    server_test::Child server({program != nullptr ? program : POKER_SERVER_BINARY, "-data",
                               dir.path(), "-listen", "127.0.0.1:0"});
    if (!server.WaitForOutput("Zertifikat für Clients", 60s)) {
      return state.SkipWithError("the server did not start");
    }
    const std::string& out = server.output();
    const size_t at = out.find("127.0.0.1:");
    const auto port = static_cast<uint16_t>(std::stoi(out.substr(at + 10)));
    const std::string ca = dir / "cert.pem";

    // The honest accounts and the seated player, made before the siege.
    constexpr int kHonest = 20;
    for (int i = 0; i < kHonest; ++i) {
      if (!server_test::RegisterAs(port, ca, "Ehrlich" + std::to_string(i))) {
        return state.SkipWithError("registering failed");
      }
    }
    auto seated = server_test::RegisterAs(port, ca, "Sitzend");
    if (!seated) return state.SkipWithError("registering failed");
    int64_t seatNo = 0;
    const auto seats = protocol::Items(seated->state.Seats);
    while (seatNo < static_cast<int64_t>(seats.size()) &&
           seats[static_cast<size_t>(seatNo)].Occupied) {
      ++seatNo;
    }
    if (!seated->client->Send(protocol::Sit{seatNo, 1000}) ||
        !seated->client->WaitFor<protocol::Account>()) {
      return state.SkipWithError("sitting down failed");
    }
    std::unique_ptr<WireClient> seat = std::move(seated->client);
    std::vector<Timing> unloaded;
    for (int i = 0; i < 3; ++i)
      unloaded.push_back(logIn(port, ca, loopback(2, 255, 1), "Ehrlich0"));

    std::atomic<bool> stop{false};
    size_t opened = 0;
    const double cpu0 = cpuSeconds(server.pid());
    std::thread attack([&] { opened = siege(port, addresses, perAddress, stop); });
    std::this_thread::sleep_for(2s);  // the pool fills

    std::vector<Timing> honest;
    std::vector<Timing> back;
    std::mutex mu;
    const auto t0 = Clock::now();
    std::thread player([&] {
      int round = 0;
      while (Clock::now() - t0 < seconds) {
        std::this_thread::sleep_for(3s);
        seat.reset();  // the connection drops
        std::this_thread::sleep_for(100ms);
        const Timing t =
            logIn(port, ca, loopback(3, 0, 1 + round++ % 200), "Sitzend", &seat, seatNo);
        std::lock_guard lock(mu);
        back.push_back(t);
      }
    });
    int n = 0;
    std::vector<std::thread> loggingIn;
    while (Clock::now() - t0 < seconds) {
      const int i = n++;
      loggingIn.emplace_back([&, i] {
        const Timing t = logIn(port, ca, loopback(2, i / 200, 1 + i % 200),
                               "Ehrlich" + std::to_string(i % kHonest));
        std::lock_guard lock(mu);
        honest.push_back(t);
      });
      std::this_thread::sleep_for(loginEvery);
    }
    for (std::thread& t : loggingIn) t.join();
    player.join();
    const double rss = residentMiB(server.pid());
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count() + 2;
    stop = true;
    attack.join();
    const double cpu = cpuSeconds(server.pid()) - cpu0;

    // The times of one kind, a failure slower than any success.
    auto times = [](const std::vector<Timing>& v, double Timing::*kind) {
      std::vector<double> out;
      for (const Timing& t : v) out.push_back(t.*kind < 0 ? 1e9 : t.*kind);
      return out;
    };
    auto share = [](const std::vector<double>& v, double limit) {
      const auto n = std::count_if(v.begin(), v.end(), [&](double ms) { return ms <= limit; });
      return v.empty() ? 0 : static_cast<double>(n) / static_cast<double>(v.size());
    };
    const std::vector<double> logins = times(honest, &Timing::login);
    const std::vector<double> shakes = times(honest, &Timing::handshake);
    const std::vector<double> returns = times(back, &Timing::login);
    state.SetIterationTime(elapsed);
    state.counters["logins"] = static_cast<double>(honest.size());
    state.counters["within_2s"] = share(logins, 2000);
    state.counters["login_unloaded_ms"] = percentile(times(unloaded, &Timing::login), 0.5);
    state.counters["login_p50_ms"] = percentile(logins, 0.5);
    state.counters["login_p95_ms"] = percentile(logins, 0.95);
    state.counters["handshake_p50_ms"] = percentile(shakes, 0.5);
    state.counters["handshake_p95_ms"] = percentile(shakes, 0.95);
    state.counters["seat_returns"] = static_cast<double>(back.size());
    state.counters["seat_back"] = share(returns, 1e8);
    state.counters["seat_p50_ms"] = percentile(returns, 0.5);
    state.counters["attack_per_s"] = static_cast<double>(opened) / elapsed;
    state.counters["server_cpu"] = cpu / elapsed;
    state.counters["server_rss_mib"] = rss;
  }
}
BENCHMARK(BM_LoginsDuringASiegeOfSilentConnections)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
