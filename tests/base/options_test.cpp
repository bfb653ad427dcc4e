#include "base/options.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

namespace base {
namespace {

// A program with one option of each sort: a text, a switch, and a number read
// by a setter that refuses what is not one.
struct Opts {
  std::string text = "vorher";
  bool on = false;
  int count = 0;
};

std::optional<std::string> SetCount(Opts& o, std::string_view v) {
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), o.count);
  if (ec != std::errc() || end != v.data() + v.size()) return "erwartet eine Zahl";
  return std::nullopt;
}

constexpr OptionDef<Opts> kDefs[] = {
    {"text", OptionKind::kValue, "ein Text", &Opts::text},
    {"on", OptionKind::kSwitch, "ein Schalter", nullptr, &Opts::on},
    {"count", OptionKind::kValue, "eine Zahl", nullptr, nullptr, SetCount, "N"},
};

using Outcome = OptionsRead::Outcome;

TEST(ReadOptionsTest, AcceptedLinesFillTheRecordAndEndWhereTheOperandsBegin) {
  const struct {
    std::vector<std::string> args;
    Outcome outcome;
    size_t operands;  // for kRun
    std::string text = "vorher";
    bool on = false;
    int count = 0;
  } kCases[] = {
      {{}, Outcome::kRun, 0},
      // one or two dashes; the value after "=" or as the next argument
      {{"-text=a", "--count", "7"}, Outcome::kRun, 3, "a", false, 7},
      {{"--text", "a", "-count=7"}, Outcome::kRun, 3, "a", false, 7},
      // "=" splits once; an empty value is a value; a separate one is taken as it is
      {{"-text=a=b"}, Outcome::kRun, 1, "a=b"},
      {{"-text="}, Outcome::kRun, 1, ""},
      {{"-text", "-on"}, Outcome::kRun, 2, "-on"},
      {{"-text=a", "-text=b"}, Outcome::kRun, 2, "b"},
      // switches: bare or with a truth value, never a separate one
      {{"-on"}, Outcome::kRun, 1, "vorher", true},
      {{"-on", "-on=false"}, Outcome::kRun, 2},
      {{"--on=T"}, Outcome::kRun, 1, "vorher", true},
      {{"-on", "false"}, Outcome::kRun, 1, "vorher", true},
      // the options end at the first operand ("-" is one) and after "--", which is dropped
      {{"-count=1", "rest", "-bogus"}, Outcome::kRun, 1, "vorher", false, 1},
      {{"-", "-on"}, Outcome::kRun, 0},
      {{"--", "-on"}, Outcome::kRun, 1},
      {{"-on", "--"}, Outcome::kRun, 2, "vorher", true},
      // help is asked for with one or two dashes, with or without a value
      {{"-h"}, Outcome::kHelp, 0},
      {{"--help=1"}, Outcome::kHelp, 0},
      {{"-on", "-help", "-bogus"}, Outcome::kHelp, 0, "vorher", true},
      {{"rest", "-h"}, Outcome::kRun, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Opts got;
    const OptionsRead r = ReadOptions<Opts>(kDefs, c.args, got);
    ASSERT_EQ(c.outcome, r.outcome) << OptionComplaint(r.error);
    if (c.outcome == Outcome::kRun) {
      EXPECT_EQ(c.operands, r.operands);
    }
    EXPECT_EQ(c.text, got.text);
    EXPECT_EQ(c.on, got.on);
    EXPECT_EQ(c.count, got.count);
  }
}

TEST(ReadOptionsTest, RefusedLinesSayWhatAndWhereInOneLine) {
  using Kind = OptionError::Kind;
  const struct {
    std::vector<std::string> args;
    Kind kind;
    std::string complaint;
  } kCases[] = {
      {{"---text=a"}, Kind::kSpelling, "ungültige Schreibweise einer Option: \"---text=a\""},
      {{"-=a"}, Kind::kSpelling, "ungültige Schreibweise einer Option: \"-=a\""},
      {{"-bogus=1"}, Kind::kUnknown, "unbekannte Option \"-bogus\""},
      {{"-Text=a"}, Kind::kUnknown, "unbekannte Option \"-Text\""},  // names are case-sensitive
      {{"-\x1b[2J"}, Kind::kUnknown, "unbekannte Option \"-\\x1b[2J\""},
      {{"-on", "-bogus", "-h"}, Kind::kUnknown, "unbekannte Option \"-bogus\""},
      {{"-text"}, Kind::kMissingValue, "die Option -text braucht einen Wert"},
      {{"-count", "1", "--count"}, Kind::kMissingValue, "die Option -count braucht einen Wert"},
      {{"-on=yes"},
       Kind::kBadValue,
       "ungültiger Wert \"yes\" für -on: erlaubt sind true und false"},
      {{"-on="}, Kind::kBadValue, "ungültiger Wert \"\" für -on: erlaubt sind true und false"},
      {{"-count", "sieben", "-h"},
       Kind::kBadValue,
       "ungültiger Wert \"sieben\" für -count: erwartet eine Zahl"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Opts got;
    const OptionsRead r = ReadOptions<Opts>(kDefs, c.args, got);
    ASSERT_EQ(Outcome::kError, r.outcome);
    EXPECT_EQ(c.kind, r.error.kind);
    EXPECT_EQ(c.complaint, OptionComplaint(r.error));
  }
}

TEST(ReadOptionsTest, TruthSpellings) {
  for (const char* t : {"1", "t", "T", "true", "TRUE", "True"}) EXPECT_EQ(true, ParseTruth(t)) << t;
  for (const char* f : {"0", "f", "F", "false", "FALSE", "False"})
    EXPECT_EQ(false, ParseTruth(f)) << f;
  for (const char* bad : {"", "yes", "no", "on", "tRUE", "2", " true", "true "}) {
    EXPECT_EQ(std::nullopt, ParseTruth(bad)) << bad;
  }
}

TEST(UsageLinesTest, TextsStartInOneColumnAndFurtherLinesAreIndentedToIt) {
  const UsageLine lines[] = {
      {"-a", "kurz"},
      {"-lang N", "erste Zeile\nzweite Zeile"},
  };
  EXPECT_EQ(
      "  -a       kurz\n"
      "  -lang N  erste Zeile\n"
      "           zweite Zeile\n",
      UsageLines(lines));
}

}  // namespace
}  // namespace base
