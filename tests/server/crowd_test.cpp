// Silent connections by the thousand against the real program, which may
// hold 1,024 descriptors: a player still gets in or is turned away at once,
// and the server neither spins nor grows.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "client/unique_fd.h"
#include "server/child.h"
#include "server/wire_client.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// The sanitizers' shadow memory grows with every allocation the server makes.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr long kMemoryScale = 4;
#else
constexpr long kMemoryScale = 1;
#endif
using Clock = std::chrono::steady_clock;
using server_test::Child;

// CPU seconds the process has used.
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

// Resident memory in KiB.
long residentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

TEST(Crowd, ElevenHundredSilentConnectionsLeaveRoomForAPlayer) {
  // This process holds more descriptors than the server may.
  rlimit lim{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &lim), 0);
  if (lim.rlim_max < 1400) GTEST_SKIP() << "needs 1,400 descriptors, may have " << lim.rlim_max;
  lim.rlim_cur = lim.rlim_max;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lim), 0);

  test_support::TempDir dir;
  Child server({"/bin/sh", "-c", "ulimit -n 1024 && exec \"$0\" \"$@\"", POKER_SERVER_BINARY,
                "-data", dir.path(), "-listen", "127.0.0.1:0"});
  ASSERT_TRUE(server.WaitForOutput("Zertifikat für Clients", 30s)) << server.output();
  const std::string& out = server.output();
  const size_t at = out.find("127.0.0.1:");
  ASSERT_NE(at, std::string::npos) << out;
  const auto port = static_cast<uint16_t>(std::stoi(out.substr(at + 10)));
  const std::string ca = dir / "cert.pem";
  const long rssBefore = residentKiB(server.pid());

  // Plain TCP that never sends a TLS hello: 100 from one address, and
  // 1,000 from as many others.
  std::vector<client::UniqueFd> silent;
  for (uint32_t i = 0; i < 1100; ++i) {
    const std::string from =
        i < 100 ? "127.0.10.1" : "127.1." + std::to_string(i / 256) + "." + std::to_string(i % 256);
    client::UniqueFd fd = server_test::ConnectSilently(port, from);
    ASSERT_GE(fd.get(), 0) << i;
    silent.push_back(std::move(fd));
  }
  std::this_thread::sleep_for(500ms);

  // No spinning: the server idles while they wait.
  const double cpu0 = cpuSeconds(server.pid());
  std::this_thread::sleep_for(2s);
  const double cpu = cpuSeconds(server.pid()) - cpu0;
  EXPECT_LT(cpu, 0.3) << "CPU seconds in 2 s with silent connections";
  // A silent connection costs little.
  const long grown = residentKiB(server.pid()) - rssBefore;
  EXPECT_LT(grown, kMemoryScale * 20 * 1024) << "KiB grown";

  // A player gets in, or is told no at once rather than left hanging.
  const auto t0 = Clock::now();
  auto player = server_test::WireClient::Connect(port, ca, 0, "127.0.0.2");
  const auto took = Clock::now() - t0;
  if (player) {
    ASSERT_TRUE((*player)->Send(protocol::Register{"Spielerin", "geheim123"}));
    auto w = (*player)->Expect<protocol::Welcome>(20s);
    EXPECT_TRUE(w) << w.error().text();
  } else {
    EXPECT_LT(took, 2s) << "refused, but only after " << player.error().text();
  }
  // Once they have gone, everybody gets in again.
  silent.clear();
  std::this_thread::sleep_for(300ms);
  auto later = server_test::RegisterAs(port, ca, "Spaeter");
  EXPECT_TRUE(later) << later.error().text();
}

}  // namespace
