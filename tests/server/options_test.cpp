/*
 * Runs the command line parser on argument lists held in memory, so no process is started and no
 * port opened. A parse yields an outcome, the options and a complaint; the tests look at the
 * outcome first, because the options matter only for a line that was accepted. Refused lines must
 * also carry a complaint for the user. The defaults are pinned here too, and several refusals
 * depend on them.
 */
#include "server/options.h"

#include <gtest/gtest.h>

namespace server {
namespace {

using Outcome = ParsedServerArgs::Outcome;

// Lets the tests pass braced lists. The program name is not part of the list: its first element is
// already an option.
ParsedServerArgs parse(std::vector<std::string> args) { return ParseServerOptions(args); }

TEST(ServerOptions, OneOrTwoDashesValuesAfterEqualsOrSeparate) {
  // Three bots at four seats is the most allowed, as one seat must stay free of bots. A delay may
  // be a bare 0 or carry a unit, and 250ms reads back as 250, so the pause counts in milliseconds.
  auto r = parse({"--listen=0.0.0.0:5000", "-bots", "3", "-seats=4", "--bot-delay", "0",
                  "-pause=250ms", "-seed", "42", "-timeout", "15", "-data", "/tmp/x"});
  ASSERT_EQ(r.outcome, Outcome::kRun) << r.complaint;
  EXPECT_EQ(r.options.listen, "0.0.0.0:5000");
  EXPECT_EQ(r.options.bots, 3);
  EXPECT_EQ(r.options.seats, 4);
  EXPECT_EQ(r.options.botDelay.count(), 0);
  EXPECT_EQ(r.options.pause.count(), 250);
  EXPECT_EQ(r.options.seed, 42u);
  EXPECT_EQ(r.options.timeoutSec, 15);
  EXPECT_EQ(r.options.data, "/tmp/x");
}

TEST(ServerOptions, DefaultsListenOnLoopback) {
  auto r = parse({});
  ASSERT_EQ(r.outcome, Outcome::kRun);
  EXPECT_EQ(r.options.listen, "127.0.0.1:4242");
  EXPECT_EQ(r.options.seats, 6);
  EXPECT_EQ(r.options.botDelay.count(), 800);
  EXPECT_EQ(r.options.pause.count(), 3000);
  EXPECT_FALSE(r.options.seed);
}

TEST(ServerOptions, BadCommandLines) {
  // Options not given keep their defaults, and some rows fail only against those: six bots are too
  // many for the default six seats, where five is the limit. Changing a default can therefore turn
  // such a row into a valid line.
  const std::vector<std::vector<std::string>> kCases = {
      {"-bots", "6"},  // more than seats - 1
      {"-seats", "11"},
      {"-seats", "1"},
      {"-bots"},  // no value
      {"-bots", "drei"},
      {"-bot-delay", "fast"},
      {"-pause", "3h"},
      {"-cert", "a.pem"},     // without -key
      {"-min-buyin", "10"},   // below the big blind
      {"-max-buyin", "300"},  // below the minimum
      {"-frobnicate"},
      {"---seats=3"},
      {"stray"},
      {"-history", "-1"},
      {"-history", "0"},
      {"-keep-hands", "-1"},
      {"-keep-hands", "viele"},
      {"-timeout", "0"},
      {"-timeout", "3601"},
      {"-pause", "11m"},
      {"-bot-delay", "99999999999s"},
      {"-listen", "127.0.0.1:99999"},
      {"-listen", "127.0.0.1:-1"},
      {"-listen", "127.0.0.1:http"},
      {"-listen", "127.0.0.1:"},
      {"-listen", ":0"},
      {"-listen", ":4242"},
      {"-listen", "::1:4242"},
      {"-listen", "[::1]"},
      {"-listen", "[::1"},
      {"-listen", "127.0.0.1"},
      {"-listen", "a[b:80"},
      {"-listen", "[::1]:80:90"},
  };
  for (const auto& args : kCases) {
    // Rows with a lone option have no second element to read.
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    auto r = parse(args);
    EXPECT_EQ(r.outcome, Outcome::kError);
    EXPECT_FALSE(r.complaint.empty());
  }
}

TEST(ServerOptions, ListenAddressesThatNameTheirHost) {
  // An IPv6 address needs brackets, since its own colons would hide where the port begins. Port 0
  // is accepted here, so the refusal of \":0\" below is about the absent host.
  const char* kGood[] = {"0.0.0.0:4242",   "[::]:4242",       "[::1]:0",
                         "localhost:4242", "127.0.0.1:65535", "192.168.1.5:1"};
  for (const char* a : kGood) {
    SCOPED_TRACE(a);
    auto r = parse({"-listen", a});
    ASSERT_EQ(r.outcome, Outcome::kRun) << r.complaint;
    EXPECT_EQ(r.options.listen, a);
  }
  // The refusal says what is wrong and how to mean every interface.
  auto r = parse({"-listen", ":0"});
  EXPECT_NE(r.complaint.find("0.0.0.0"), std::string::npos) << r.complaint;
  EXPECT_NE(parse({"-listen", "1.2.3.4:70000"}).complaint.find("Port"), std::string::npos);
  EXPECT_FALSE(parse({}).options.history);
  EXPECT_EQ(parse({"-history", "3"}).options.history, 3);
  EXPECT_EQ(parse({}).options.keepHands, 100000);
  // Zero is a valid limit for kept hands, while -history refuses it and both refuse -1.
  EXPECT_EQ(parse({"-keep-hands", "0"}).options.keepHands, 0);
  EXPECT_EQ(parse({"-keep-hands=250"}).options.keepHands, 250);
}

TEST(ServerOptions, HelpAndVersion) {
  EXPECT_EQ(parse({"-h"}).outcome, Outcome::kHelp);
  EXPECT_EQ(parse({"--help"}).outcome, Outcome::kHelp);
  EXPECT_TRUE(parse({"-version"}).options.version);
  const std::string usage = ServerUsage();
  // This list is kept by hand: an option added to the parser but not here can be absent from the
  // usage text without failing the test.
  for (const char* name : {"-listen", "-data", "-cert", "-key", "-bots", "-seats", "-small-blind",
                           "-big-blind", "-min-buyin", "-max-buyin", "-timeout", "-bot-delay",
                           "-pause", "-seed", "-history", "-keep-hands", "-check-db", "-version"}) {
    EXPECT_NE(usage.find(name), std::string::npos) << name;
  }
}

// Each switch sets its own field, bare or with a value.
TEST(ServerOptions, SwitchesSetOnlyTheirOwnField) {
  struct Case {
    std::vector<std::string> args;
    bool version;
    bool checkDb;
  };
  // The last row sets one switch off and the other on, so a mix-up of the two fields would show.
  const Case kCases[] = {
      {{}, false, false},
      {{"-check-db"}, false, true},
      {{"--check-db=true"}, false, true},
      {{"-check-db=false"}, false, false},
      {{"-version"}, true, false},
      {{"-version=0", "-check-db=1"}, false, true},
  };
  for (const Case& c : kCases) {
    // The first row is empty, and args[0] must not be read there.
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    auto r = parse(c.args);
    ASSERT_EQ(r.outcome, Outcome::kRun) << r.complaint;
    EXPECT_EQ(r.options.version, c.version);
    EXPECT_EQ(r.options.checkDb, c.checkDb);
  }
  EXPECT_EQ(parse({"-check-db=vielleicht"}).outcome, Outcome::kError);
}

TEST(ServerOptions, DataDirectoryDefault) {
  // The first argument wins if it is an absolute path. When it is null or relative, the directory
  // is built from the home directory in the second.
  EXPECT_EQ(DefaultDataDir("/xdg", "/home/u"), "/xdg/poker-server");
  EXPECT_EQ(DefaultDataDir(nullptr, "/home/u"), "/home/u/.local/share/poker-server");
  EXPECT_EQ(DefaultDataDir("relative", "/home/u"), "/home/u/.local/share/poker-server");
}

}  // namespace
}  // namespace server
