// The built program in tmux, ended with ctrl+c while something still runs in
// the background: a connection's reader waiting for the server, or a dial
// waiting for a TLS answer that never comes. The process must end at once,
// with status 0 and the terminal restored.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e_support/tmux.h"
#include "peer/script_peer.h"
#include "support/loopback.h"

namespace {

using namespace std::chrono_literals;
using e2e::ShellQuote;
using e2e::Tmux;

// Well below the 10 seconds after which a blocked dial gives up on its own.
constexpr auto kPrompt = 5s;

class EndingTest : public testing::Test {
 protected:
  // Runs poker on addr, reports its exit status and shows the terminal
  // settings, then keeps the window.
  void Start(const std::string& addr) {
    const std::string command = ShellQuote(POKER_BINARY) +
                                " -nofullscreen -insecure -name Max -addr " + ShellQuote(addr) +
                                "; echo EXIT=$?; stty -a; exec sleep 600";
    auto started = Tmux::Start(command);
    ASSERT_TRUE(started.ok()) << started.error().text();
    tmux_ = std::move(*started);
  }

  // From the splash to the login form, then a submit with a password.
  void SubmitLogin() {
    ASSERT_TRUE(tmux_->WaitForText("Enter zum Fortfahren")) << tmux_->Capture();
    ASSERT_TRUE(tmux_->SendKeys({"Enter"}).ok());
    ASSERT_TRUE(tmux_->WaitForText("Passwort")) << tmux_->Capture();
    ASSERT_TRUE(tmux_->SendKeys({"Tab"}).ok());
    ASSERT_TRUE(tmux_->SendText("geheim").ok());
    ASSERT_TRUE(tmux_->SendKeys({"Enter"}).ok());
  }

  void QuitAndExpectPromptCleanEnd() {
    ASSERT_TRUE(tmux_->SendKeys({"C-c"}).ok());
    ASSERT_TRUE(tmux_->WaitForText("EXIT=0", kPrompt)) << tmux_->Capture();
    const base::Status restored = e2e::TerminalRestored(*tmux_);
    EXPECT_TRUE(restored.ok()) << restored.error().text();
    // The warning was written before the UI took the screen, so it stays.
    EXPECT_NE(
        std::string::npos,
        tmux_->Capture().find("WARNUNG: -insecure – das Serverzertifikat wird nicht geprüft."))
        << tmux_->Capture();
  }

  std::unique_ptr<Tmux> tmux_;
};

TEST_F(EndingTest, WhileTheConnectionsReaderWaits) {
  auto peer = test_peer::ScriptPeer::Listen();
  ASSERT_TRUE(peer.ok()) << peer.error().text();
  Start((*peer)->Addr());
  SubmitLogin();
  ASSERT_TRUE((*peer)->Accept(10s).ok()) << tmux_->Capture();
  auto login = (*peer)->ExpectOfType("login", 10s);
  ASSERT_TRUE(login.ok()) << login.error().text();
  // The peer stays silent and keeps the connection open.
  QuitAndExpectPromptCleanEnd();
}

TEST_F(EndingTest, WhileADialWaits) {
  auto listener = test_support::SilentListener::Open(test_support::SilentListener::kNeverSpeaks);
  ASSERT_TRUE(listener.ok()) << listener.error().text();
  Start(listener->Addr());
  SubmitLogin();
  ASSERT_TRUE(tmux_->WaitForText("Verbinde")) << tmux_->Capture();
  QuitAndExpectPromptCleanEnd();
}

}  // namespace
