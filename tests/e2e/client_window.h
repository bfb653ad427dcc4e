// The built client in a tmux window against a scripted TLS peer, for tests
// that try it from outside: start, keys, what the screen shows, the login,
// and the way out.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "e2e_support/tmux.h"
#include "peer/script_peer.h"

namespace e2e {

// A loaded machine can be slow; nothing waits this long when it works.
inline constexpr std::chrono::seconds kWait{10};

class ClientWindow : public ::testing::Test {
 protected:
  // Runs the client under a shell that reports its exit status and then shows
  // the terminal settings; the window stays open after.
  void Start(int width = 100, int height = 30) {
    auto peer = test_peer::ScriptPeer::Listen();
    ASSERT_TRUE(peer.ok()) << peer.error().text();
    peer_ = std::move(peer.value());
    const std::string client =
        ShellQuote(POKER_BINARY) + " -addr " + peer_->Addr() + " -insecure -nofullscreen";
    auto started = Tmux::Start(client + "; echo EXIT=$?; stty -a; exec sleep 600",
                               Tmux::Options{width, height, {}});
    ASSERT_TRUE(started.ok()) << started.error().text();
    tmux_ = std::move(started.value());
  }

  void See(std::string_view text) {
    ASSERT_TRUE(tmux_->WaitForText(text, kWait)) << "waiting for " << text << "\n"
                                                 << tmux_->Capture();
  }
  void Keys(std::vector<std::string> keys) { ASSERT_TRUE(tmux_->SendKeys(keys).ok()); }
  void Type(std::string_view text) { ASSERT_TRUE(tmux_->SendText(text).ok()); }
  void PeerGets(std::string_view want) {
    auto st = peer_->Expect(want, kWait);
    ASSERT_TRUE(st.ok()) << st.error().text() << "\n" << tmux_->Capture();
  }
  void PeerSends(std::string_view line) { ASSERT_TRUE(peer_->Send(line).ok()); }

  // From the splash (or the login form, if the splash has already timed
  // out: Escape does nothing there) to a login the peer has read.
  void LogIn() {
    ASSERT_TRUE(Tmux::WaitFor(
        [&] {
          const std::string s = tmux_->Capture();
          return s.find("Enter zum Fortfahren") != std::string::npos ||
                 s.find("Ctrl+C beendet") != std::string::npos;
        },
        kWait))
        << tmux_->Capture();
    Keys({"Escape"});
    See("Tab wechselt das Feld");
    Type("maria");
    Keys({"Tab"});
    Type("geheim");
    Keys({"Enter"});
    ASSERT_TRUE(peer_->Accept(kWait).ok());
    PeerGets(R"({"t":"login","d":{"name":"maria","password":"geheim"}})");
  }

  // The program ended with status 0 and left the terminal as it was.
  void ExpectExitedAndRestored() {
    See("EXIT=0");
    const base::Status restored = TerminalRestored(*tmux_, kWait);
    EXPECT_TRUE(restored.ok()) << restored.error().text();
  }

  std::unique_ptr<test_peer::ScriptPeer> peer_;
  std::unique_ptr<Tmux> tmux_;
};

}  // namespace e2e
