#include "app/options.h"

#include <algorithm>
#include <array>

#include "base/quote.h"

namespace app {

namespace {

constexpr std::array kDefs = {
    OptionDef{"addr", OptionKind::kText, "Server als host:port", &Options::addr, nullptr},
    OptionDef{"insecure", OptionKind::kSwitch,
              "Zertifikat nicht prüfen (nur für selbstsignierte Entwicklungszertifikate)", nullptr,
              &Options::insecure},
    OptionDef{"name", OptionKind::kText, "Name vorbelegen", &Options::name, nullptr},
    OptionDef{"version", OptionKind::kSwitch, "Version ausgeben und beenden", nullptr,
              &Options::version},
    OptionDef{"nofullscreen", OptionKind::kSwitch,
              "Windows: nicht in einem eigenen Vollbild-Fenster starten", nullptr,
              &Options::nofullscreen},
};

const OptionDef* Find(std::string_view name) {
  for (const OptionDef& def : kDefs) {
    if (def.name == name) return &def;
  }
  return nullptr;
}

ParsedArgs Complain(std::string complaint) {
  ParsedArgs r;
  r.outcome = ParsedArgs::Outcome::kError;
  r.complaint = std::move(complaint);
  return r;
}

}  // namespace

std::span<const OptionDef> OptionDefs() { return kDefs; }

Options DefaultOptions(std::string_view defaultAddr) {
  Options o;
  o.addr = std::string(defaultAddr);
  return o;
}

std::optional<bool> ParseTruth(std::string_view text) {
  constexpr std::string_view kTrue[] = {"1", "t", "T", "true", "TRUE", "True"};
  constexpr std::string_view kFalse[] = {"0", "f", "F", "false", "FALSE", "False"};
  if (std::find(std::begin(kTrue), std::end(kTrue), text) != std::end(kTrue)) return true;
  if (std::find(std::begin(kFalse), std::end(kFalse), text) != std::end(kFalse)) return false;
  return std::nullopt;
}

ParsedArgs ParseOptions(std::span<const std::string> args, const Options& defaults) {
  ParsedArgs r;
  r.options = defaults;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') break;  // the first non-option, "-" included
    const size_t dashes = arg[1] == '-' ? 2 : 1;
    if (arg.size() == dashes) break;  // "--" ends the options and is dropped
    const std::string_view body = arg.substr(dashes);
    if (body[0] == '-' || body[0] == '=') {
      return Complain("ungültige Schreibweise einer Option: " + base::Quote(arg));
    }
    const size_t eq = body.find('=');
    const std::string_view name = body.substr(0, eq);
    const bool hasValue = eq != std::string_view::npos;
    const std::string_view value = hasValue ? body.substr(eq + 1) : std::string_view();
    const std::string shown = "-" + std::string(name);

    const OptionDef* def = Find(name);
    if (def == nullptr) {
      if (name == "h" || name == "help") {
        r.outcome = ParsedArgs::Outcome::kHelp;
        return r;
      }
      return Complain("unbekannte Option " + base::Quote(shown));
    }
    if (def->kind == OptionKind::kSwitch) {
      std::optional<bool> on = hasValue ? ParseTruth(value) : std::optional<bool>(true);
      if (!on) {
        return Complain("ungültiger Wert " + base::Quote(value) + " für " + shown +
                        ": erlaubt sind true und false");
      }
      r.options.*(def->toggle) = *on;
      continue;
    }
    if (hasValue) {
      r.options.*(def->text) = std::string(value);
    } else if (i + 1 < args.size()) {
      r.options.*(def->text) = args[++i];
    } else {
      return Complain("die Option " + shown + " braucht einen Wert");
    }
  }
  return r;
}

std::string Usage(const Options& defaults) {
  size_t nameWidth = 0;
  for (const OptionDef& def : kDefs) nameWidth = std::max(nameWidth, def.name.size());

  std::string out = "Aufruf: poker [Optionen]\n";
  out +=
      "Optionen (mit - oder --; Text: -option=Wert oder -option Wert; Schalter: -option oder "
      "-option=false):\n";
  for (const OptionDef& def : kDefs) {
    std::string line = "  -" + std::string(def.name);
    line.append(nameWidth - def.name.size() + 2, ' ');
    line += def.kind == OptionKind::kText ? "Text      " : "Schalter  ";
    line += def.help;
    if (def.kind == OptionKind::kText) {
      const std::string& value = defaults.*(def.text);
      if (!value.empty()) line += " (Vorgabe: " + base::Quote(value) + ")";
    } else if (defaults.*(def.toggle)) {
      line += " (Vorgabe: an)";
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace app
