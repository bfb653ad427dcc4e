#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

using Outcome = ParsedArgs::Outcome;

Options Defaults() { return DefaultOptions("game.example:4242"); }

Options With(void (*change)(Options&)) {
  Options o = Defaults();
  change(o);
  return o;
}

void ExpectSame(const Options& want, const Options& got) {
  EXPECT_EQ(want.addr, got.addr);
  EXPECT_EQ(want.insecure, got.insecure);
  EXPECT_EQ(want.name, got.name);
  EXPECT_EQ(want.version, got.version);
  EXPECT_EQ(want.nofullscreen, got.nofullscreen);
}

struct Case {
  std::vector<std::string> args;
  Outcome outcome;
  Options want;  // for kRun
};

TEST(ParseOptionsTest, AcceptedCommandLines) {
  const Case kCases[] = {
      {{}, Outcome::kRun, Defaults()},
      // one or two dashes; "=" or the next argument
      {{"-addr=h:1"}, Outcome::kRun, With([](Options& o) { o.addr = "h:1"; })},
      {{"--addr", "h:1"}, Outcome::kRun, With([](Options& o) { o.addr = "h:1"; })},
      {{"-addr", "h:1", "--name=Änne"}, Outcome::kRun, With([](Options& o) {
         o.addr = "h:1";
         o.name = "Änne";
       })},
      // a separate value is taken as it is, dash or not; "=" splits once
      {{"-name", "-version"}, Outcome::kRun, With([](Options& o) { o.name = "-version"; })},
      {{"-name=a=b"}, Outcome::kRun, With([](Options& o) { o.name = "a=b"; })},
      {{"-addr="}, Outcome::kRun, With([](Options& o) { o.addr = ""; })},
      {{"-name=a", "-name=b"}, Outcome::kRun, With([](Options& o) { o.name = "b"; })},
      // switches: bare, or with a truth value after "="
      {{"-insecure", "--version", "-nofullscreen"}, Outcome::kRun, With([](Options& o) {
         o.insecure = o.version = o.nofullscreen = true;
       })},
      {{"-insecure=true", "-insecure=false"}, Outcome::kRun, Defaults()},
      {{"--nofullscreen=T"}, Outcome::kRun, With([](Options& o) { o.nofullscreen = true; })},
      // a switch takes no separate value: "false" is the first non-option
      {{"-insecure", "false", "-version"}, Outcome::kRun, With([](Options& o) {
         o.insecure = true;
       })},
      // parsing stops at the first non-option ("-" is one) and after "--"
      {{"-name", "x", "rest", "-version", "-bogus"}, Outcome::kRun, With([](Options& o) {
         o.name = "x";
       })},
      {{"-", "-version"}, Outcome::kRun, Defaults()},
      {{"--", "-version"}, Outcome::kRun, Defaults()},
      {{"-version", "--", "-bogus", "-h"}, Outcome::kRun, With([](Options& o) {
         o.version = true;
       })},
      {{"-version", "extra"}, Outcome::kRun, With([](Options& o) { o.version = true; })},
      {{"rest", "-h"}, Outcome::kRun, Defaults()},
      // help wins wherever it stands among the options
      {{"-h"}, Outcome::kHelp, {}},
      {{"-help"}, Outcome::kHelp, {}},
      {{"--h"}, Outcome::kHelp, {}},
      {{"--help"}, Outcome::kHelp, {}},
      {{"-name", "x", "-help", "-bogus"}, Outcome::kHelp, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ParsedArgs got = ParseOptions(c.args, Defaults());
    ASSERT_EQ(c.outcome, got.outcome) << got.complaint;
    EXPECT_EQ("", got.complaint);
    if (c.outcome == Outcome::kRun) ExpectSame(c.want, got.options);
  }
}

TEST(ParseOptionsTest, RejectedCommandLinesNameTheCulprit) {
  const struct {
    std::vector<std::string> args;
    std::string mentions;
  } kCases[] = {
      {{"-bogus"}, "\"-bogus\""},
      {{"-bogus=1"}, "\"-bogus\""},
      {{"-Addr=h:1"}, "\"-Addr\""},            // names are case-sensitive
      {{"-version", "-bogus"}, "\"-bogus\""},  // the version request does not save a bad line
      {{"---addr=h:1"}, "\"---addr=h:1\""},
      {{"-=x"}, "\"-=x\""},
      {{"-addr"}, "-addr"},  // a text option without a value
      {{"-name", "x", "--name"}, "-name"},
      {{"-insecure=yes"}, "\"yes\""},  // a switch with something else than a truth value
      {{"-version="}, "\"\""},
      {{"-nofullscreen=\x1b[2J"}, "\"\\x1b[2J\""},  // quoted, never raw control characters
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ParsedArgs got = ParseOptions(c.args, Defaults());
    ASSERT_EQ(Outcome::kError, got.outcome);
    EXPECT_NE(std::string::npos, got.complaint.find(c.mentions)) << got.complaint;
    EXPECT_EQ(std::string::npos, got.complaint.find('\n'));
  }
}

TEST(UsageTest, ListsEveryOptionInOrderWithKindHelpAndDefault) {
  const std::string usage = Usage(Defaults());
  const char* kLines[] = {
      "-addr",
      "Text",
      "Server als host:port (Vorgabe: \"game.example:4242\")",
      "-insecure",
      "Schalter",
      "Zertifikat nicht prüfen (nur für selbstsignierte Entwicklungszertifikate)",
      "-name",
      "Text",
      "Name vorbelegen",
      "-version",
      "Schalter",
      "Version ausgeben und beenden",
      "-nofullscreen",
      "Schalter",
      "Windows: nicht in einem eigenen Vollbild-Fenster starten",
  };
  size_t at = 0;
  for (const char* piece : kLines) {
    const size_t found = usage.find(piece, at);
    ASSERT_NE(std::string::npos, found) << "missing or out of order: " << piece << "\n" << usage;
    at = found + std::string(piece).size();
  }
  // an empty default is not shown
  EXPECT_EQ(std::string::npos, usage.find("Name vorbelegen (Vorgabe"));
  EXPECT_EQ('\n', usage.back());
}

}  // namespace
}  // namespace app
