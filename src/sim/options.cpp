/*
 * Turns the arguments of poker-sim into an Options value and prints its help, both from the one
 * table kDefs. base::ReadOptions walks the arguments and fills a Read through the setters and
 * member pointers of that table. ParseOptions then maps the outcome to help, an error or a run,
 * and only for a run splits the list of bots. A bad value, an unknown bot or a wrong number of
 * bots comes back as an error with a German text.
 */
#include "sim/options.h"

#include <charconv>
#include <vector>

#include "base/options.h"

namespace sim {
namespace {

base::Error Bad(std::string text) {
  return base::Error(base::ErrorCode::kInvalidArgument, std::move(text));
}

// What the command line fills: the options, and the bots' list as written
// (read once every option is in).
struct Read {
  Options options;
  // The default is text like a typed list, so it goes through the same splitting and checks in
  // ParseOptions.
  std::string players = "tight,loose,caller,random";
  bool preflopTable = false;
};

using Def = base::OptionDef<Read>;
using base::OptionKind;

// A refusal without a reason: the complaint names the option and the value.
std::optional<std::string> Refused() { return std::string(); }

// Succeeds only when the whole text is a number that fits T: "12x" stops at the x and fails,
// though out then already holds 12. std::from_chars takes neither leading blanks nor a plus sign.
template <class T>
bool Number(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

std::optional<std::string> SetHands(Read& r, std::string_view v) {
  if (Number(v, r.options.hands) && r.options.hands > 0) return std::nullopt;
  return Refused();
}

// The seed is unsigned, so "-1" is refused while 0 is accepted.
std::optional<std::string> SetSeed(Read& r, std::string_view v) {
  if (Number(v, r.options.seed)) return std::nullopt;
  return Refused();
}

std::optional<std::string> SetPlayers(Read& r, std::string_view v) {
  r.players = std::string(v);
  return std::nullopt;
}

std::optional<std::string> SetSamples(Read& r, std::string_view v) {
  if (Number(v, r.options.samples) && r.options.samples > 0) return std::nullopt;
  return Refused();
}

// std::stod throws when there is no number or it is out of range; the catch turns that into an
// ordinary refusal. The count of used characters rejects "0.1x", and NaN fails both range
// comparisons.
std::optional<std::string> SetChaos(Read& r, std::string_view v) {
  try {
    size_t used = 0;
    r.options.chaos = std::stod(std::string(v), &used);
    if (used == v.size() && r.options.chaos >= 0 && r.options.chaos <= 1) return std::nullopt;
  } catch (...) {
  }
  return Refused();
}

// Usage lists the options in this order. A kValue entry names a setter, the switch names the bool
// it sets.
const Def kDefs[] = {
    {"hands", OptionKind::kValue, "so viele Hände spielen (Vorgabe 100000)", nullptr, nullptr,
     SetHands, "N"},
    {"seed", OptionKind::kValue, "Startwert für Karten und Bots (Vorgabe 1)", nullptr, nullptr,
     SetSeed, "N"},
    {"players", OptionKind::kValue,
     "Bots, mit Komma getrennt: tight, loose, aggressive, equity, caller,\n"
     "random; zum Messen maniac, bettor, station, tag\n"
     "(2 bis 10; Vorgabe tight,loose,caller,random)",
     nullptr, nullptr, SetPlayers, "L"},
    {"samples", OptionKind::kValue, "Monte-Carlo-Stichproben je Entscheidung (Vorgabe 2000)",
     nullptr, nullptr, SetSamples, "N"},
    {"chaos", OptionKind::kValue,
     "Wahrscheinlichkeit für Zeitüberschreitungen und Aufstehen (Vorgabe 0.001)", nullptr, nullptr,
     SetChaos, "P"},
    {"preflop-table", OptionKind::kSwitch,
     "statt zu spielen: die Gewinnanteile aller Starthände gegen 1 bis 9\n"
     "zufällige Hände ausgeben (-samples Austeilungen je Hand)",
     nullptr, &Read::preflopTable},
};

}  // namespace

std::string Usage() {
  std::vector<base::UsageLine> lines;
  for (const Def& def : kDefs) {
    std::string option = "-" + std::string(def.name);
    if (!def.valueName.empty()) option += " " + std::string(def.valueName);
    lines.push_back({std::move(option), std::string(def.help)});
  }
  // Help has no entry in kDefs, as it arrives as an outcome of its own, so its line is added by
  // hand.
  lines.push_back({"-h", "diese Hilfe"});
  return "Aufruf: poker-sim [Optionen]\n" + base::UsageLines(lines);
}

base::Result<Options> ParseOptions(const std::vector<std::string>& args) {
  Read read;
  const base::OptionsRead r = base::ReadOptions<Read>(kDefs, args, read);
  const base::OptionError& e = r.error;
  switch (r.outcome) {
    case base::OptionsRead::Outcome::kHelp:
      read.options.help = true;
      // Returns before the bots are read, so players is empty here and must not be used.
      return read.options;
    case base::OptionsRead::Outcome::kError:
      if (e.kind == base::OptionError::Kind::kMissingValue) {
        return Bad("Option braucht einen Wert: " + e.arg);
      }
      if (e.kind == base::OptionError::Kind::kBadValue) {
        return Bad("ungültiger Wert für -" + e.name + ": " + e.value);
      }
      return Bad("unbekannte Option: " + e.arg);
    case base::OptionsRead::Outcome::kRun:
      break;
  }
  if (r.operands < args.size()) return Bad("unerwartetes Argument: " + args[r.operands]);

  // Only the options are moved out; read.players stays intact for the reference below.
  Options options = std::move(read.options);
  options.preflop_table = read.preflopTable;
  const std::string& players = read.players;
  size_t start = 0;
  // With <= a trailing comma still yields a last, empty word: in "tight," start becomes 6, the
  // length, and substr gives "". After a word without a comma start is one past the length and the
  // loop ends.
  while (start <= players.size()) {
    size_t comma = players.find(',', start);
    if (comma == std::string::npos) comma = players.size();
    std::string word = players.substr(start, comma - start);
    std::optional<engine::BotStyle> style = engine::ParseBotStyle(word);
    if (!style) return Bad("unbekannter Bot: " + word);
    options.players.push_back(*style);
    start = comma + 1;
  }
  if (options.players.size() < 2 || options.players.size() > 10) {
    return Bad("2 bis 10 Bots nötig");
  }
  return options;
}

}  // namespace sim
