/*
 * Drives Launch from the command line to the exit status, with the relaunch, the connector and the
 * UI replaced by hooks that record what they get. The cases pin down an order: help, option errors
 * and the version are settled first, then the relaunch is tried, then the address is checked, and
 * the UI comes last. Both output streams are string streams, so the texts can be compared whole.
 * The recorded values stay in the fixture between runs, so a test with several runs clears those
 * it compares.
 */
#include "app/launch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "poker_version.h"

namespace app {
namespace {

using Args = std::vector<std::string>;

// Launch with recording hooks: what the relaunch, the UI run and the
// connector were given, and what was written.
class LaunchTest : public testing::Test {
 protected:
  // The hooks object ends with this call, yet a test may call startup->dial() afterwards. The dial
  // function therefore has to own its copy of the connect hook. The hooks themselves use only
  // fixture members, which live until the test ends.
  int Run(const Args& args, const std::vector<std::string>& env = {"PATH=/bin"}) {
    LaunchHooks hooks;
    // The spans only view storage of the caller, so both lists are copied. Setting relaunchArgs
    // also marks that a relaunch was tried, whatever the answer.
    hooks.relaunch = [&](std::span<const std::string> a, std::span<const std::string> e) {
      relaunchArgs = Args(a.begin(), a.end());
      relaunchEnv = std::vector<std::string>(e.begin(), e.end());
      return relaunchAnswer;
    };
    hooks.connect = [&](client::Deadline deadline, std::string_view addr,
                        const client::TlsSettings& tls) {
      connectDeadline = deadline;
      connectAddr = std::string(addr);
      connectTls = tls;
      return connectAnswer;
    };
    // The text written so far is saved here, which lets a test tell output before the UI from
    // output after it.
    hooks.runUi = [&](const Startup& s) {
      startup = s;
      errBeforeUi = err.str();
      return uiAnswer;
    };
    return Launch(args, env, out, err, hooks);
  }

  // With these answers a run is not relaunched, reaches the UI and ends with status 0; a test
  // changes just the answer it is about.
  bool relaunchAnswer = false;
  ConnResult connectAnswer = base::Error(base::ErrorCode::kConnect, "connect: connection refused");
  base::Status uiAnswer;

  // An empty optional means that the hook was not called, which an empty argument list could not
  // express.
  std::optional<Args> relaunchArgs;
  std::vector<std::string> relaunchEnv;
  std::optional<Startup> startup;
  std::string errBeforeUi;
  std::optional<client::Deadline> connectDeadline;
  std::string connectAddr;
  client::TlsSettings connectTls;
  std::ostringstream out;
  std::ostringstream err;
};

// A successful relaunch would also end with status 0, so relaunchAnswer is true here on purpose:
// the version text and the empty relaunchArgs tell the two apart.
TEST_F(LaunchTest, VersionAnswersBeforeAnythingElse) {
  const Args kCases[] = {
      {"-version"},
      {"-addr", "no port", "--version"},  // an invalid address is not looked at
      {"-version", "extra", "-bogus"},    // nor anything after the first non-option
      {"-version=true", "-nofullscreen=false"},
  };
  for (const Args& args : kCases) {
    SCOPED_TRACE(testing::PrintToString(args));
    out.str("");
    err.str("");
    relaunchAnswer = true;
    EXPECT_EQ(0, Run(args));
    EXPECT_EQ(std::string("poker ") + POKER_VERSION + "\n", out.str());
    EXPECT_EQ("", err.str());
    EXPECT_FALSE(relaunchArgs.has_value());
    EXPECT_FALSE(startup.has_value());
  }
}

// Help ends with 0 and a bad line with 2, but both write the usage listing to err and leave out
// empty. A version request yields to either: "-version --help" gives help, "-version -bogus" the
// error. No case has -nofullscreen, so the empty relaunchArgs shows that these outcomes come
// before the relaunch.
TEST_F(LaunchTest, HelpAndRejectedCommandLines) {
  // The listing contains the default address, so it has to be built from the same default as the
  // program's.
  const std::string usage = Usage(DefaultOptions(POKER_DEFAULT_ADDR));
  const struct {
    Args args;
    int status;
    std::string errStart;  // the line before the usage listing, if any
  } kCases[] = {
      {{"-h"}, 0, ""},
      {{"-version", "--help"}, 0, ""},
      {{"-version", "-bogus"}, 2, "unbekannte Option \"-bogus\"\n"},
      {{"-addr"}, 2, "die Option -addr braucht einen Wert\n"},
      {{"-insecure=ja"}, 2, "ungültiger Wert \"ja\" für -insecure: erlaubt sind true und false\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    out.str("");
    err.str("");
    EXPECT_EQ(c.status, Run(c.args));
    EXPECT_EQ("", out.str());
    EXPECT_EQ(c.errStart + usage, err.str());
    EXPECT_FALSE(relaunchArgs.has_value());
    EXPECT_FALSE(startup.has_value());
  }
}

TEST_F(LaunchTest, AddressErrorLine) {
  const struct {
    std::string addr;
    std::string line;
  } kCases[] = {
      {"localhost",
       "ungültige Adresse \"localhost\": address localhost: missing port in address\n"},
      {"", "ungültige Adresse \"\": address : missing port in address\n"},
      {"[::1]", "ungültige Adresse \"[::1]\": address [::1]: missing port in address\n"},
      {"[::1]x:80",
       "ungültige Adresse \"[::1]x:80\": address [::1]x:80: missing port in address\n"},
      {"[::1:80", "ungültige Adresse \"[::1:80\": address [::1:80: missing ']' in address\n"},
      {"[::1]:80:90",
       "ungültige Adresse \"[::1]:80:90\": address [::1]:80:90: too many colons in address\n"},
      {"::1:80", "ungültige Adresse \"::1:80\": address ::1:80: too many colons in address\n"},
      {"a[b:80", "ungültige Adresse \"a[b:80\": address a[b:80: unexpected '[' in address\n"},
      {"[a[b]:80", "ungültige Adresse \"[a[b]:80\": address [a[b]:80: unexpected '[' in address\n"},
      {"a]b:80", "ungültige Adresse \"a]b:80\": address a]b:80: unexpected ']' in address\n"},
      {"[ab]:8]0", "ungültige Adresse \"[ab]:8]0\": address [ab]:8]0: unexpected ']' in address\n"},
      // %q escapes; the error's own text carries the address as it is
      {"a\"b\\c", "ungültige Adresse \"a\\\"b\\\\c\": address a\"b\\c: missing port in address\n"},
      {"\a\b\f\n\r\t\v",
       "ungültige Adresse \"\\a\\b\\f\\n\\r\\t\\v\": address \a\b\f\n\r\t\v: missing port in "
       "address\n"},
      {"x\x01\x1b\x7f",
       "ungültige Adresse \"x\\x01\\x1b\\x7f\": address x\x01\x1b\x7f: missing port in address\n"},
      {"\xff\xc3(",
       "ungültige Adresse \"\\xff\\xc3(\": address \xff\xc3(: missing port in address\n"},
      {"\u0085\u200b\U000e0001",
       "ungültige Adresse \"\\u0085\\u200b\\U000e0001\": address \u0085\u200b\U000e0001: missing "
       "port in address\n"},
      {"Grüße 🂡", "ungültige Adresse \"Grüße 🂡\": address Grüße 🂡: missing port in address\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.addr));
    out.str("");
    err.str("");
    EXPECT_EQ(2, Run({"-nofullscreen", "-addr", c.addr}));
    EXPECT_EQ(c.line, err.str());
    EXPECT_EQ("", out.str());
    EXPECT_FALSE(startup.has_value());
  }
}

// The server name is the host without its brackets, with a zone such as "%eth0" kept. An empty
// host gives an empty name. The port is not judged here: "host:" with none and
// "spiel.example:http" with a word both reach the UI.
TEST_F(LaunchTest, AcceptedAddressesGiveTheServerName) {
  const struct {
    std::string addr;
    std::string serverName;
  } kCases[] = {
      {"[::1]:4242", "::1"},
      {":4242", ""},
      {"host:", "host"},
      {"127.0.0.1:4242", "127.0.0.1"},
      {"[fe80::1%eth0]:1", "fe80::1%eth0"},
      {"spiel.example:http", "spiel.example"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.addr);
    err.str("");
    // Without the reset, the previous case's startup would satisfy the check below even if the UI
    // had not run.
    startup.reset();
    EXPECT_EQ(0, Run({"-addr=" + c.addr, "-nofullscreen", "-name", "Änne"}));
    EXPECT_EQ("", err.str());  // nothing on a normal run
    ASSERT_TRUE(startup.has_value());
    EXPECT_EQ(c.addr, startup->options.addr);
    EXPECT_EQ("Änne", startup->options.name);
    EXPECT_EQ(c.serverName, startup->tls.serverName);
    EXPECT_EQ(0x0303, startup->tls.minVersion);
    EXPECT_TRUE(startup->tls.verify);
  }
}

// The text at the UI's start equals the text at the end, so the warning is written once and
// nothing follows it.
TEST_F(LaunchTest, InsecureWarnsBeforeTheUiAndTurnsCheckingOff) {
  EXPECT_EQ(0, Run({"-insecure", "-nofullscreen", "-addr=127.0.0.1:4242"}));
  EXPECT_EQ(std::string(kInsecureWarning) + "\n", errBeforeUi);
  EXPECT_EQ(errBeforeUi, err.str());
  ASSERT_TRUE(startup.has_value());
  EXPECT_FALSE(startup->tls.verify);
  EXPECT_EQ("127.0.0.1", startup->tls.serverName);
}

// "invalid" has no port and would end with status 2 in this process; status 0 shows that the
// relaunch comes before the address check. The environment is handed over as it is, with the empty
// marker still in it.
TEST_F(LaunchTest, RelaunchGetsTheArgumentsAndEnvironmentAndEndsTheParent) {
  relaunchAnswer = true;
  const Args args = {"-addr", "invalid", "rest", "-x"};
  const std::vector<std::string> env = {"PATH=/bin", "POKER_FULLSCREEN=", "HOME=/h"};
  EXPECT_EQ(0, Run(args, env));
  EXPECT_EQ(args, relaunchArgs);
  EXPECT_EQ(env, relaunchEnv);
  EXPECT_EQ("", out.str());
  EXPECT_EQ("", err.str());  // the child reports the address, not the parent
  EXPECT_FALSE(startup.has_value());
}

// The first run leaves relaunchArgs empty, so the value found after the second run can only come
// from that one.
TEST_F(LaunchTest, NoRelaunchWithNofullscreenOrWhenItFails) {
  EXPECT_EQ(2, Run({"-nofullscreen", "-addr", "invalid"}));
  EXPECT_FALSE(relaunchArgs.has_value());

  relaunchAnswer = false;
  EXPECT_EQ(0, Run({"-addr", "127.0.0.1:1"}));
  EXPECT_TRUE(relaunchArgs.has_value());
  EXPECT_TRUE(startup.has_value());
}

// The error's text gets a line end and goes to err, so out stays empty for this failure too.
TEST_F(LaunchTest, UiErrorIsPrintedWithStatusOne) {
  uiAnswer = base::Error(base::ErrorCode::kTerminal, "terminal: not a tty");
  EXPECT_EQ(1, Run({"-nofullscreen", "-addr", "127.0.0.1:1"}));
  EXPECT_EQ("terminal: not a tty\n", err.str());
  EXPECT_EQ("", out.str());
}

TEST_F(LaunchTest, DialStartsATenSecondDeadlineAtEachCallAndReturnsTheAnswerUnchanged) {
  ASSERT_EQ(0, Run({"-nofullscreen", "-insecure", "-addr", "[::1]:4242"}));
  ASSERT_TRUE(startup.has_value());
  EXPECT_FALSE(connectDeadline.has_value());  // nothing is dialled before the model asks

  // A dial at time t has to give t + 10 s, which lies between before + 10 s and after + 10 s. The
  // second round matters: a deadline fixed once at start-up would fall below its lower bound.
  for (int call = 0; call < 2; ++call) {
    const auto before = std::chrono::steady_clock::now();
    const auto got = startup->dial();
    const auto after = std::chrono::steady_clock::now();
    ASSERT_TRUE(connectDeadline.has_value());
    EXPECT_GE(*connectDeadline, before + std::chrono::seconds(10));
    EXPECT_LE(*connectDeadline, after + std::chrono::seconds(10));
    EXPECT_EQ("[::1]:4242", connectAddr);
    EXPECT_EQ("::1", connectTls.serverName);
    EXPECT_FALSE(connectTls.verify);
    EXPECT_EQ(0x0303, connectTls.minVersion);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(connectAnswer.error(), got.error());
  }
}

}  // namespace
}  // namespace app
