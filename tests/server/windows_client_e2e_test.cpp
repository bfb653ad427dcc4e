// The Windows client (poker.exe under wine) in tmux against the real server,
// beside the client built for this system: a hand played over TLS with the
// server's development certificate, the same screens and the same error
// texts on both, ctrl+c, and the relaunch through a recording "wt".
//
// Wine's console is no virtual terminal, so the client's standard output goes
// through a pipe to tmux, which then gets the bytes unchanged; the keys still
// arrive as console input. Runs only where scripts/test-windows.sh says where
// the Windows build and wine are (POKER_WINDOWS_BUILD, WINEPREFIX).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support/tmux.h"
#include "server/child.h"
#include "support/loopback.h"
#include "support/run.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using e2e::ShellQuote;
using e2e::Tmux;

// Wine starts slowly on a loaded machine.
constexpr auto kWait = 30s;

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? v : fallback;
}

// The lines of a screen with each name replaced by "NAME" and the blanks at
// the end of each line dropped.
std::string Neutral(std::string screen, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    for (size_t at = screen.find(name); at != std::string::npos; at = screen.find(name, at)) {
      screen.replace(at, name.size(), "NAME");
    }
  }
  return std::regex_replace(screen, std::regex(" +\n"), "\n");
}

// The line of the screen that holds `text`, or empty.
std::string LineWith(const std::string& screen, std::string_view text) {
  const size_t at = screen.find(text);
  if (at == std::string::npos) return {};
  const size_t begin = screen.rfind('\n', at) + 1;
  const size_t end = screen.find('\n', at);
  return std::regex_replace(screen.substr(begin, end - begin), std::regex("^ +| +$"), "");
}

class WindowsClientE2e : public testing::Test {
 protected:
  void SetUp() override {
    build_ = EnvOr("POKER_WINDOWS_BUILD", "");
    if (build_.empty()) GTEST_SKIP() << "no Windows build (scripts/test-windows.sh runs this)";
    exe_ = build_ + "/poker.exe";
    wine_ = EnvOr("POKER_WINE", "/usr/lib/wine/wine64");
    ASSERT_TRUE(std::filesystem::exists(exe_)) << exe_;
  }

  void StartServer() {
    auto port = test_support::UnusedPort();
    ASSERT_TRUE(port);
    addr_ = "127.0.0.1:" + std::to_string(*port);
    // A long pause keeps the finished hand on the screens while the test reads them.
    server_ = std::make_unique<server_test::Child>(
        std::vector<std::string>{POKER_SERVER_BINARY, "-data", dir_.path(), "-listen", addr_,
                                 "-pause", "60s", "-seed", "11"});
    ASSERT_TRUE(server_->WaitForOutput("lauscht an", kWait));
  }

  // The shell command that runs poker.exe with args under wine, its output
  // piped to the window, then reports the exit status. Wine leaves ctrl+c to
  // the terminal, which signals the whole window: the pipe's reader ignores
  // it and the shells only note it, so that the client alone acts on it.
  std::string WindowsCommand(const std::string& args, const std::string& env = "") const {
    return "trap 'true' INT; (trap 'true' INT; " + env + " " + ShellQuote(wine_) + " " +
           ShellQuote(exe_) + " " + args + "; echo EXIT=$?) | (trap '' INT; exec cat)";
  }

  std::string PosixCommand(const std::string& args) const {
    return ShellQuote(POKER_BINARY) + " " + args + "; echo EXIT=$?";
  }

  std::unique_ptr<Tmux> Window(const std::string& command, std::vector<std::string> env = {}) {
    auto t = Tmux::Start(command + "; exec sleep 600", Tmux::Options{100, 30, std::move(env)});
    EXPECT_TRUE(t) << t.error().text();
    return t ? std::move(*t) : nullptr;
  }

  std::vector<std::string> TrustEnv() const { return {"SSL_CERT_FILE=" + dir_ / "cert.pem"}; }

  // A client that registers `name` and waits on the seat screen.
  void Register(Tmux& t, const std::string& name) {
    ASSERT_TRUE(t.WaitForText("Anmelden", kWait)) << t.Capture();
    ASSERT_TRUE(t.SendKeys({"C-r", "Tab"}));
    ASSERT_TRUE(t.SendText("geheim123"));
    ASSERT_TRUE(t.SendKeys({"Enter"}));
    ASSERT_TRUE(t.WaitForText("Angemeldet als " + name, kWait)) << t.Capture();
  }

  std::string build_;
  std::string exe_;
  std::string wine_;
  test_support::TempDir dir_;
  std::string addr_;
  std::unique_ptr<server_test::Child> server_;
};

TEST_F(WindowsClientE2e, PlaysAHandOverTlsBesideThePosixClientAndEndsOnCtrlC) {
  StartServer();
  auto win = Window(WindowsCommand("-addr " + addr_ + " -nofullscreen -name Anna"), TrustEnv());
  auto posix = Window(PosixCommand("-addr " + addr_ + " -nofullscreen -name Bernd"), TrustEnv());
  ASSERT_TRUE(win && posix);
  Register(*win, "Anna");
  Register(*posix, "Bernd");
  // Nobody sits yet: both see the same seat screen, but for the name.
  ASSERT_TRUE(win->WaitForText("Guthaben 10.000", kWait)) << win->Capture();
  EXPECT_EQ(Neutral(posix->Capture(), {"Bernd"}), Neutral(win->Capture(), {"Anna"}));
  EXPECT_EQ("1", win->Format("#{alternate_on}"));

  ASSERT_TRUE(win->SendKeys({"Enter"}));
  ASSERT_TRUE(win->WaitForText("Einkauf", kWait)) << win->Capture();
  ASSERT_TRUE(win->SendKeys({"Enter"}));
  ASSERT_TRUE(win->WaitForText("Anna · Guthaben 8.000", kWait)) << win->Capture();
  ASSERT_TRUE(posix->SendKeys({"Right", "Enter"}));
  ASSERT_TRUE(posix->WaitForText("Einkauf", kWait)) << posix->Capture();
  ASSERT_TRUE(posix->SendKeys({"Enter"}));
  ASSERT_TRUE(posix->WaitForText("Bernd · Guthaben 8.000", kWait)) << posix->Capture();

  // Whoever is to act checks or calls until the hand is over.
  bool over = false;
  const auto giveUp = std::chrono::steady_clock::now() + 120s;
  while (!over && std::chrono::steady_clock::now() < giveUp) {
    for (Tmux* t : {win.get(), posix.get()}) {
      const std::string screen = t->Capture();
      if (screen.find("Hand 1 · Ende") != std::string::npos) over = true;
      if (!over && screen.find("Du bist am Zug") != std::string::npos) {
        ASSERT_TRUE(t->SendKeys({"c"}));
        std::this_thread::sleep_for(500ms);
      }
    }
    std::this_thread::sleep_for(200ms);
  }
  ASSERT_TRUE(over) << win->Capture() << posix->Capture();
  // The narration of the end is the same line on both.
  ASSERT_TRUE(win->WaitForText("gewinnt", kWait)) << win->Capture();
  ASSERT_TRUE(posix->WaitForText("gewinnt", kWait)) << posix->Capture();
  EXPECT_EQ(LineWith(posix->Capture(), "gewinnt"), LineWith(win->Capture(), "gewinnt"));

  // ctrl+c ends the Windows client with status 0, off the alternate screen.
  ASSERT_TRUE(win->SendKeys({"C-c"}));
  ASSERT_TRUE(win->WaitForText("EXIT=0", kWait)) << win->Capture();
  EXPECT_TRUE(win->WaitForFormat("#{alternate_on}", "0", kWait));
  EXPECT_TRUE(win->WaitForFormat("#{cursor_flag}", "1", kWait));
}

// What the player reads when things go wrong is the same on both systems.
TEST_F(WindowsClientE2e, TheSameErrorTexts) {
  // An address that cannot be split: a line on standard error, status 2.
  const test_support::RunResult posixBad = test_support::Run({POKER_BINARY, "-addr", "localhost"});
  test_support::RunResult winBad = test_support::Run({wine_, exe_, "-addr", "localhost"});
  std::erase(winBad.err, '\r');  // Windows ends its text lines with CR LF
  EXPECT_EQ(2, posixBad.status);
  EXPECT_EQ(2, winBad.status);
  EXPECT_NE(std::string::npos, posixBad.err.find("ungültige Adresse \"localhost\""));
  EXPECT_NE(std::string::npos, winBad.err.find(posixBad.err)) << winBad.err;

  StartServer();
  auto refused = test_support::UnusedPort();
  ASSERT_TRUE(refused);
  const struct {
    const char* name;
    std::string addr;
    std::vector<std::string> env;
    const char* waitFor;  // the start of the notice line
  } kCases[] = {
      {"nothing listens", "127.0.0.1:" + std::to_string(*refused), TrustEnv(), "dial tcp"},
      {"the certificate is not trusted", addr_, {"SSL_CERT_FILE=/dev/null/none"}, "tls:"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string args = "-addr " + c.addr + " -nofullscreen -name Anna";
    auto win = Window(WindowsCommand(args), c.env);
    auto posix = Window(PosixCommand(args), c.env);
    ASSERT_TRUE(win && posix);
    for (Tmux* t : {win.get(), posix.get()}) {
      ASSERT_TRUE(t->WaitForText("Anmelden", kWait)) << t->Capture();
      ASSERT_TRUE(t->SendKeys({"Tab"}));
      ASSERT_TRUE(t->SendText("geheim123"));
      ASSERT_TRUE(t->SendKeys({"Enter"}));
      ASSERT_TRUE(t->WaitForText(c.waitFor, kWait)) << t->Capture();
    }
    EXPECT_EQ(LineWith(posix->Capture(), c.waitFor), LineWith(win->Capture(), c.waitFor));
  }

  // The server goes away under two logged-in clients.
  auto win = Window(WindowsCommand("-addr " + addr_ + " -nofullscreen -name Anna"), TrustEnv());
  auto posix = Window(PosixCommand("-addr " + addr_ + " -nofullscreen -name Bernd"), TrustEnv());
  ASSERT_TRUE(win && posix);
  Register(*win, "Anna");
  Register(*posix, "Bernd");
  server_->Stop(SIGKILL);
  for (Tmux* t : {win.get(), posix.get()}) {
    ASSERT_TRUE(t->WaitForText("Verbindung verloren", kWait)) << t->Capture();
  }
  EXPECT_EQ(LineWith(posix->Capture(), "Verbindung verloren"),
            LineWith(win->Capture(), "Verbindung verloren"));
}

// The relaunch through a recording "wt" on wine's search path: once, with
// the expected arguments and the marker; never again from the child, and
// never with -nofullscreen.
TEST_F(WindowsClientE2e, RelaunchesOnceThroughWt) {
  const std::string wtDir = dir_ / "wt";
  std::filesystem::create_directory(wtDir);
  std::filesystem::copy_file(build_ + "/tests/windows/wt/wt.exe", wtDir + "/wt.exe");
  const std::string wtPath = "WINEPATH=" + ShellQuote(wtDir);

  // The parent starts wt and ends at once with status 0; a ';' reaches wt escaped.
  auto parent = Window(WindowsCommand("-addr 127.0.0.1:1 -name 'x;y' rest", wtPath));
  ASSERT_TRUE(parent);
  ASSERT_TRUE(parent->WaitForText("EXIT=0", kWait)) << parent->Capture();
  ASSERT_TRUE(
      Tmux::WaitFor([&] { return std::filesystem::exists(wtDir + "/record.args"); }, kWait));
  const std::string args = test_support::ReadFile(wtDir + "/record.args");
  std::vector<std::string> got;
  for (size_t start = 0, end; (end = args.find('\0', start)) != std::string::npos;
       start = end + 1) {
    got.push_back(args.substr(start, end - start));
  }
  ASSERT_EQ(9u, got.size()) << args;
  EXPECT_EQ((std::vector<std::string>{"-w", "new", "-F"}),
            std::vector<std::string>(got.begin(), got.begin() + 3));
  EXPECT_TRUE(got[3].ends_with("\\poker.exe")) << got[3];
  EXPECT_EQ((std::vector<std::string>{"-addr", "127.0.0.1:1", "-name", "x\\;y", "rest"}),
            std::vector<std::string>(got.begin() + 4, got.end()));
  const std::string env = test_support::ReadFile(wtDir + "/record.env");
  EXPECT_NE(std::string::npos, env.find(std::string("POKER_FULLSCREEN=1\0", 19))) << env;

  // As the relaunched child (the marker set), and with -nofullscreen, the
  // client runs in its own console and starts nothing.
  for (const std::string& how : {std::string("POKER_FULLSCREEN=1 ") + wtPath, wtPath}) {
    SCOPED_TRACE(how);
    const std::string flag = how.starts_with("POKER") ? "" : " -nofullscreen";
    auto child = Window(WindowsCommand("-addr 127.0.0.1:1" + flag, how));
    ASSERT_TRUE(child);
    ASSERT_TRUE(child->WaitForText("Anmelden", kWait)) << child->Capture();
    ASSERT_TRUE(child->SendKeys({"C-c"}));
    ASSERT_TRUE(child->WaitForText("EXIT=0", kWait)) << child->Capture();
  }
  EXPECT_EQ("started\n", test_support::ReadFile(wtDir + "/record.count"));
}

}  // namespace
