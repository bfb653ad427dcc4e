// The built program in tmux, ended with ctrl+c while something still runs in
// the background: a connection's reader waiting for the server, or a dial
// waiting for a TLS answer that never comes. The process must end at once,
// with status 0 and the terminal restored.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e_support/tmux.h"
#include "peer/script_peer.h"

namespace {

using namespace std::chrono_literals;
using e2e::ShellQuote;
using e2e::Tmux;

// Well below the 10 seconds after which a blocked dial gives up on its own.
constexpr auto kPrompt = 5s;

// A loopback TCP listener that never accepts: connections complete in the
// backlog, and the TLS handshake then waits for an answer that never comes.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      return;
    }
    addr_ = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  }
  ~SilentListener() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  const std::string& addr() const { return addr_; }

 private:
  int fd_ = -1;
  std::string addr_;
};

class EndingTest : public testing::Test {
 protected:
  // Runs poker on addr, reports its exit status, then keeps the window.
  void Start(const std::string& addr) {
    const std::string command = ShellQuote(POKER_BINARY) + " -nofullscreen -insecure -name Max -addr " +
                                ShellQuote(addr) + "; echo EXIT=$?; exec sleep 600";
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
    EXPECT_EQ("0", tmux_->Format("#{alternate_on}"));
    EXPECT_EQ("1", tmux_->Format("#{cursor_flag}"));
    // The warning was written before the UI took the screen, so it stays.
    EXPECT_NE(std::string::npos, tmux_->Capture().find("WARNUNG: -insecure – das Serverzertifikat wird nicht geprüft."))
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
  SilentListener listener;
  ASSERT_FALSE(listener.addr().empty());
  Start(listener.addr());
  SubmitLogin();
  ASSERT_TRUE(tmux_->WaitForText("Verbinde")) << tmux_->Capture();
  QuitAndExpectPromptCleanEnd();
}

}  // namespace
