// Real clients in tmux against the real server: two players register, sit
// down and play a hand to its end while a third watches; what their screens
// say agrees with the server's history.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support/tmux.h"
#include "server/child.h"
#include "server/wire_client.h"
#include "support/loopback.h"
#include "support/run.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using e2e::ShellQuote;
using e2e::Tmux;

constexpr auto kWait = 15s;

std::string chips(int64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back('.');
    out.push_back(digits[i]);
  }
  return out;
}

class PlayE2e : public testing::Test {
 protected:
  void SetUp() override {
    auto port = test_support::UnusedPort();
    ASSERT_TRUE(port);
    addr_ = "127.0.0.1:" + std::to_string(*port);
    // A long pause keeps the finished hand on the screens while the test reads them.
    server_ = std::make_unique<server_test::Child>(
        std::vector<std::string>{POKER_SERVER_BINARY, "-data", dir_.path(), "-listen", addr_,
                                 "-pause", "60s", "-seed", "11"});
    ASSERT_TRUE(server_->WaitForOutput("lauscht an", kWait));
    port_ = *port;
  }

  std::unique_ptr<Tmux> client(const std::string& name) {
    const std::string command =
        ShellQuote(POKER_BINARY) + " -addr " + addr_ + " -nofullscreen -name " + name;
    auto t = Tmux::Start(command, Tmux::Options{100, 30, {"SSL_CERT_FILE=" + dir_ / "cert.pem"}});
    EXPECT_TRUE(t) << t.error().text();
    if (!t) return nullptr;
    std::unique_ptr<Tmux> tmux = std::move(*t);
    EXPECT_TRUE(tmux->WaitForText("Anmelden", kWait)) << tmux->Capture();
    // Register: ctrl+r, the preset name, Tab to the password.
    EXPECT_TRUE(tmux->SendKeys({"C-r", "Tab"}));
    EXPECT_TRUE(tmux->SendText("geheim123"));
    EXPECT_TRUE(tmux->SendKeys({"Enter"}));
    EXPECT_TRUE(tmux->WaitForText("Angemeldet als " + name, kWait)) << tmux->Capture();
    return tmux;
  }

  test_support::TempDir dir_;
  std::string addr_;
  uint16_t port_ = 0;
  std::unique_ptr<server_test::Child> server_;
};

TEST_F(PlayE2e, TwoPlayersPlayAHandWhileAThirdWatchesAndTheScreensAgreeWithTheHistory) {
  auto anna = client("Anna");
  auto bernd = client("Bernd");
  auto carla = client("Carla");
  ASSERT_TRUE(anna && bernd && carla);
  // Anna sits on seat 0 with the preset buy-in, Bernd on seat 1.
  ASSERT_TRUE(anna->SendKeys({"Enter"}));
  ASSERT_TRUE(anna->WaitForText("Einkauf", kWait)) << anna->Capture();
  ASSERT_TRUE(anna->SendKeys({"Enter"}));
  ASSERT_TRUE(anna->WaitForText("Anna · Guthaben 8.000", kWait)) << anna->Capture();
  ASSERT_TRUE(bernd->SendKeys({"Right", "Enter"}));
  ASSERT_TRUE(bernd->WaitForText("Einkauf", kWait)) << bernd->Capture();
  ASSERT_TRUE(bernd->SendKeys({"Enter"}));
  ASSERT_TRUE(bernd->WaitForText("Bernd · Guthaben 8.000", kWait)) << bernd->Capture();

  // Whoever is to act checks or calls until the hand is over.
  bool over = false;
  const auto giveUp = std::chrono::steady_clock::now() + 60s;
  while (!over && std::chrono::steady_clock::now() < giveUp) {
    for (Tmux* t : {anna.get(), bernd.get()}) {
      const std::string screen = t->Capture();
      if (screen.find("Hand 1 · Ende") != std::string::npos) over = true;
      if (!over && screen.find("Du bist am Zug") != std::string::npos) {
        ASSERT_TRUE(t->SendKeys({"c"}));
        std::this_thread::sleep_for(300ms);
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(over) << anna->Capture() << bernd->Capture();

  // The server's account of the hand.
  const test_support::RunResult history =
      test_support::Run({POKER_SERVER_BINARY, "-data", dir_.path(), "-history", "1"});
  ASSERT_EQ(history.status, 0) << history.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(history.out, m,
                                std::regex("Gewinner: (\\w+) \\(Platz \\d\\) \\+([0-9.]+)")))
      << history.out;
  const std::string narration = m[1].str() + " gewinnt " + m[2].str();
  // A connection of our own reads the stacks as the server has them now.
  auto watcher = server_test::RegisterAs(port_, dir_ / "cert.pem", "Prüfer");
  ASSERT_TRUE(watcher) << watcher.error().text();
  const auto seats = protocol::Items(watcher->state.Seats);
  ASSERT_GE(seats.size(), 2u);
  EXPECT_EQ(seats[0].Stack + seats[1].Stack, 4000);
  // The players' narration names the winner; everybody's picture shows the stacks.
  for (Tmux* t : {anna.get(), bernd.get()}) {
    EXPECT_TRUE(t->WaitForText(narration, kWait)) << narration << "\n" << t->Capture();
  }
  for (Tmux* t : {anna.get(), bernd.get(), carla.get()}) {
    const std::string screen = t->Capture();
    EXPECT_NE(screen.find(chips(seats[0].Stack)), std::string::npos) << screen;
    EXPECT_NE(screen.find(chips(seats[1].Stack)), std::string::npos) << screen;
  }
}

}  // namespace
