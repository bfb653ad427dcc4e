/*
 * Keeps the command-line options in one table and derives both the parsing and the usage text from
 * it. ParseOptions hands the table and a copy of the defaults to base::ReadOptions, then turns the
 * reader's outcome into a ParsedArgs. Usage walks the same table, so a new entry reaches both.
 */
#include "app/options.h"

#include <array>
#include <vector>

#include "base/options.h"
#include "base/quote.h"

namespace app {

namespace {

using Def = base::OptionDef<Options>;
using base::OptionKind;

// A kValue entry points to a string member of Options; a kSwitch entry has nullptr there and
// points to a bool instead. Usage picks the pointer to follow by the kind alone, so kind and
// pointer must agree.
constexpr std::array kDefs = {
    Def{"addr", OptionKind::kValue, "Server als host:port", &Options::addr},
    Def{"insecure", OptionKind::kSwitch,
        "Zertifikat nicht prüfen (nur für selbstsignierte Entwicklungszertifikate)", nullptr,
        &Options::insecure},
    Def{"name", OptionKind::kValue, "Name vorbelegen", &Options::name},
    Def{"version", OptionKind::kSwitch, "Version ausgeben und beenden", nullptr, &Options::version},
    Def{"nofullscreen", OptionKind::kSwitch,
        "Windows: nicht in einem eigenen Vollbild-Fenster starten", nullptr,
        &Options::nofullscreen},
};

}  // namespace

Options DefaultOptions(std::string_view defaultAddr) {
  Options o;
  o.addr = std::string(defaultAddr);
  return o;
}

ParsedArgs ParseOptions(std::span<const std::string> args, const Options& defaults) {
  ParsedArgs r;
  r.options = defaults;
  const base::OptionsRead read = base::ReadOptions<Options>(kDefs, args, r.options);
  switch (read.outcome) {
    case base::OptionsRead::Outcome::kRun:
      break;  // what follows the options is not looked at
    case base::OptionsRead::Outcome::kHelp:
      r.outcome = ParsedArgs::Outcome::kHelp;
      break;
    case base::OptionsRead::Outcome::kError:
      r.outcome = ParsedArgs::Outcome::kError;
      r.complaint = base::OptionComplaint(read.error);
      break;
  }
  return r;
}

std::string Usage(const Options& defaults) {
  std::vector<base::UsageLine> lines;
  for (const Def& def : kDefs) {
    // Both labels are ten characters wide, padded with blanks, so that the help texts start in the
    // same column.
    std::string text = def.kind == OptionKind::kValue ? "Text      " : "Schalter  ";
    text += def.help;
    if (def.kind == OptionKind::kValue) {
      const std::string& value = defaults.*(def.text);
      if (!value.empty()) text += " (Vorgabe: " + base::Quote(value) + ")";
    } else if (defaults.*(def.flag)) {
      text += " (Vorgabe: an)";
    }
    lines.push_back({"-" + std::string(def.name), std::move(text)});
  }
  return "Aufruf: poker [Optionen]\n"
         "Optionen (mit - oder --; Text: -option=Wert oder -option Wert; Schalter: -option oder "
         "-option=false):\n" +
         base::UsageLines(lines);
}

}  // namespace app
