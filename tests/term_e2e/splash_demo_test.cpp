// The splash demo in tmux: it takes over the screen, draws the splash, and
// leaves the terminal as it found it when it ends by key or by signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>

#include "e2e_support/tmux.h"
#include "support/temp_dir.h"

namespace {

using e2e::ShellQuote;
using e2e::Tmux;

// Runs the demo under a shell that records the demo's pid, reports its exit
// status and then shows the terminal settings; the window stays open after.
class SplashDemoTest : public ::testing::Test {
 protected:
  void Start() {
    const std::string inner =
        "echo $$ > " + ShellQuote(pidFile_) + "; exec " + ShellQuote(SPLASH_DEMO);
    const std::string command =
        "sh -c " + ShellQuote(inner) + "; echo EXIT=$?; stty -a; exec sleep 600";
    auto started = Tmux::Start(command, Tmux::Options{100, 30, {}});
    ASSERT_TRUE(started.ok()) << started.error().text();
    tmux_ = std::move(*started);
  }

  // The demo owns the screen: alternate screen, cursor hidden, auto-wrap off.
  void ExpectRunning() {
    ASSERT_TRUE(tmux_->WaitForText("q zum Beenden")) << tmux_->Capture();
    EXPECT_EQ(tmux_->Format("#{alternate_on}"), "1");
    EXPECT_EQ(tmux_->Format("#{cursor_flag}"), "0");
    EXPECT_EQ(tmux_->Format("#{wrap_flag}"), "0");
    EXPECT_NE(tmux_->Capture().find("\xE2\x96\x80"), std::string::npos) << "the logo is drawn";
  }

  // Back to the shell as before.
  void ExpectRestored(const std::string& exitLine) {
    ASSERT_TRUE(tmux_->WaitForText(exitLine)) << tmux_->Capture();
    const base::Status restored = e2e::TerminalRestored(*tmux_);
    EXPECT_TRUE(restored.ok()) << restored.error().text();
  }

  pid_t DemoPid() const {
    std::ifstream in(pidFile_);
    pid_t pid = 0;
    in >> pid;
    return pid;
  }

  test_support::TempDir dir_;
  std::string pidFile_ = dir_ / "pid";
  std::unique_ptr<Tmux> tmux_;
};

TEST_F(SplashDemoTest, QuitKeysRestoreTheTerminal) {
  for (const char* key : {"q", "C-c"}) {
    SCOPED_TRACE(key);
    Start();
    ExpectRunning();
    ASSERT_TRUE(tmux_->SendKeys({key}).ok());
    ExpectRestored("EXIT=0");
  }
}

TEST_F(SplashDemoTest, SigtermRestoresTheTerminal) {
  Start();
  ExpectRunning();
  const pid_t pid = DemoPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ExpectRestored("EXIT=143");  // ended by the signal itself, after the restore
}

TEST_F(SplashDemoTest, FollowsTheWindowSize) {
  Start();
  ExpectRunning();
  ASSERT_TRUE(tmux_->Resize(120, 60).ok());
  // 60 lines have room for the full-size logo: its ramp characters appear.
  EXPECT_TRUE(Tmux::WaitFor([&] { return tmux_->Capture().find("@@@@@@@@") != std::string::npos; },
                            std::chrono::seconds(10)))
      << tmux_->Capture();
  ASSERT_TRUE(tmux_->SendKeys({"q"}).ok());
  ExpectRestored("EXIT=0");
}

}  // namespace
