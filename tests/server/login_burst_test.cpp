// A flood of wrong logins from one address must not keep anybody else out.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "server/harness.h"

namespace server_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

TEST(LoginBurst, ACorrectLoginFromElsewhereStaysQuickDuringThreeHundredWrongOnes) {
  HarnessOptions o;
  o.hashCost = server::InteractiveCost();  // as the program hashes
  Harness h(o);
  ASSERT_TRUE(h.Register("Maria"));
  // One correct login on a new connection from `from`: milliseconds until welcome.
  auto login = [&](const std::string& from) -> double {
    const auto t0 = Clock::now();
    auto c = h.Connect(from);
    if (!c || !(*c)->Send(protocol::Login{"Maria", "geheim123"})) return 1e9;
    auto w = (*c)->Expect<protocol::Welcome>(30s);
    return w ? std::chrono::duration<double, std::milli>(Clock::now() - t0).count() : 1e9;
  };
  std::vector<double> unloaded;
  for (int i = 0; i < 3; ++i) unloaded.push_back(login("127.0.0.2"));

  std::atomic<bool> attacking{true};
  // 300 connections that each send one wrong password for the name and go,
  std::thread burst([&] {
    for (int i = 0; i < 300; ++i) {
      if (auto c = h.Connect("127.0.0.1")) (void)(*c)->Send(protocol::Login{"Maria", "falsch123"});
      std::this_thread::sleep_for(10ms);
    }
    attacking = false;
  });
  // and one that stays and guesses on as fast as it is answered.
  std::thread guesser([&] {
    auto c = h.Connect("127.0.0.1");
    while (c && attacking) {
      if (!(*c)->Send(protocol::Login{"Maria", "falsch123"}) || !(*c)->Expect<protocol::Error>()) {
        break;
      }
    }
  });
  std::vector<double> loaded;
  std::this_thread::sleep_for(300ms);
  for (int i = 3; attacking && i < 250; ++i) {
    loaded.push_back(login("127.0.0." + std::to_string(i)));
    std::this_thread::sleep_for(200ms);
  }
  burst.join();
  guesser.join();
  ASSERT_GE(loaded.size(), 3u);
  // Locked out, a login answered "busy" or waited for the 30 s deadline. Served, it waits at
  // most for the one check of the attacker's that runs: about twice the unloaded time on an
  // idle machine, more while other tests share the cores, so the bound here only tells the two
  // apart; the figures are printed for the record.
  const double slowest = *std::max_element(loaded.begin(), loaded.end());
  std::printf("correct login: unloaded %.0f ms, during the burst median %.0f ms, slowest %.0f ms\n",
              median(unloaded), median(loaded), slowest);
  EXPECT_LT(slowest, 1e9) << "a login failed";
  EXPECT_LE(slowest, 5000) << "a login waited behind the burst";
}

}  // namespace
}  // namespace server_test
