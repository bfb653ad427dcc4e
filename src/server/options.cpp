#include "server/options.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "base/quote.h"

namespace server {
namespace {

enum class Kind { kText, kInt, kDuration, kSwitch };

// Timers further out than these are not meant, and would overflow in nanoseconds.
constexpr std::chrono::milliseconds kLongestWait = std::chrono::minutes(10);
constexpr int64_t kLongestTurn = 3600;

struct Def {
  std::string_view name;
  Kind kind;
  std::string_view help;
  std::string_view shownDefault;
};

constexpr Def kDefs[] = {
    {"listen", Kind::kText, "Adresse host:port, an der der Server lauscht", "127.0.0.1:4242"},
    {"data", Kind::kText, "Datenverzeichnis (Konten, Verlauf, Entwicklungszertifikat)",
     "$XDG_DATA_HOME/poker-server"},
    {"cert", Kind::kText, "Zertifikatsdatei (PEM), zusammen mit -key", ""},
    {"key", Kind::kText, "Schlüsseldatei (PEM), zusammen mit -cert", ""},
    {"bots", Kind::kInt, "so viele Bots setzen sich beim Start an den Tisch", "0"},
    {"seats", Kind::kInt, "Plätze am Tisch (2–10)", "6"},
    {"small-blind", Kind::kInt, "Small Blind", "10"},
    {"big-blind", Kind::kInt, "Big Blind", "20"},
    {"min-buyin", Kind::kInt, "kleinstes Buy-in", "400"},
    {"max-buyin", Kind::kInt, "größtes Buy-in", "2000"},
    {"timeout", Kind::kInt, "Bedenkzeit pro Zug in Sekunden", "30"},
    {"bot-delay", Kind::kDuration, "Bedenkzeit der Bots", "800ms"},
    {"pause", Kind::kDuration, "Pause zwischen zwei Händen", "3s"},
    {"seed", Kind::kInt, "Startwert für Mischen und Bots (reproduzierbar)", ""},
    {"history", Kind::kInt, "die letzten N Hände ausgeben und beenden", ""},
    {"check-db", Kind::kSwitch,
     "beim Start die ganze Datenbank prüfen (dauert bei großen Dateien lange; sonst nur Konten "
     "und Chips)",
     ""},
    {"version", Kind::kSwitch, "Version ausgeben und beenden", ""},
};

const Def* find(std::string_view name) {
  for (const Def& def : kDefs) {
    if (def.name == name) return &def;
  }
  return nullptr;
}

std::optional<int64_t> parseInt(std::string_view text) {
  int64_t v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
  return v;
}

ParsedServerArgs complain(std::string text) {
  ParsedServerArgs r;
  r.outcome = ParsedServerArgs::Outcome::kError;
  r.complaint = std::move(text);
  return r;
}

// Sets one option; an error text when the value does not fit it.
std::optional<std::string> apply(ServerOptions& o, const Def& def, std::string_view value) {
  const std::string shown = "-" + std::string(def.name);
  const std::string bad = "ungültiger Wert " + base::Quote(value) + " für " + shown;
  if (def.kind == Kind::kText) {
    std::string v(value);
    if (def.name == "listen") {
      if (auto complaint = CheckListenAddress(value))
        return "-listen " + base::Quote(value) + ": " + *complaint;
      o.listen = v;
    }
    if (def.name == "data") o.data = v;
    if (def.name == "cert") o.cert = v;
    if (def.name == "key") o.key = v;
    return std::nullopt;
  }
  if (def.kind == Kind::kDuration) {
    auto d = ParseDuration(value);
    if (!d) return bad + ": erwartet z. B. 800ms, 3s oder 0";
    if (*d > kLongestWait) return bad + ": höchstens 10m";
    (def.name == "pause" ? o.pause : o.botDelay) = *d;
    return std::nullopt;
  }
  auto v = parseInt(value);
  if (!v || *v < 0) return bad + ": erwartet eine ganze Zahl ab 0";
  const std::string_view n = def.name;
  if (n == "bots") o.bots = *v;
  if (n == "seats") o.seats = *v;
  if (n == "small-blind") o.smallBlind = *v;
  if (n == "big-blind") o.bigBlind = *v;
  if (n == "min-buyin") o.minBuyIn = *v;
  if (n == "max-buyin") o.maxBuyIn = *v;
  if (n == "timeout") o.timeoutSec = *v;
  if (n == "seed") o.seed = static_cast<uint64_t>(*v);
  if (n == "history") o.history = *v;
  if (n == "timeout" && (*v < 1 || *v > kLongestTurn)) {
    return bad + ": erwartet Sekunden von 1 bis " + std::to_string(kLongestTurn);
  }
  if (n == "history" && *v < 1) return bad + ": erwartet eine Zahl ab 1";
  return std::nullopt;
}

// The table's numbers must make sense together; an error text if they do not.
std::optional<std::string> check(const ServerOptions& o) {
  if (o.seats < 2 || o.seats > 10) return "-seats muss zwischen 2 und 10 liegen";
  if (o.bots > o.seats - 1) return "-bots darf höchstens -seats − 1 sein";
  if (o.smallBlind < 1 || o.bigBlind < o.smallBlind) {
    return "-small-blind muss mindestens 1 und höchstens -big-blind sein";
  }
  if (o.minBuyIn < o.bigBlind || o.maxBuyIn < o.minBuyIn) {
    return "es muss gelten: -big-blind ≤ -min-buyin ≤ -max-buyin";
  }
  if (o.maxBuyIn > 10000) return "-max-buyin darf höchstens 10000 sein";
  if (o.cert.empty() != o.key.empty()) return "-cert und -key gehören zusammen";
  return std::nullopt;
}

}  // namespace

std::optional<std::chrono::milliseconds> ParseDuration(std::string_view text) {
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits > 12) return std::nullopt;
  const int64_t n = *parseInt(text.substr(0, digits));
  const std::string_view unit = text.substr(digits);
  using std::chrono::milliseconds;
  if (unit.empty() || unit == "s") return milliseconds(n * 1000);
  if (unit == "ms") return milliseconds(n);
  if (unit == "m") return milliseconds(n * 60000);
  return std::nullopt;
}

std::optional<std::string> CheckListenAddress(std::string_view hostPort) {
  std::string_view host;
  std::string_view port;
  if (!hostPort.empty() && hostPort[0] == '[') {
    const size_t close = hostPort.find(']');
    if (close == std::string_view::npos) return "']' fehlt";
    if (close + 1 >= hostPort.size() || hostPort[close + 1] != ':') return "Port fehlt (host:port)";
    host = hostPort.substr(1, close - 1);
    port = hostPort.substr(close + 2);
  } else {
    const size_t colon = hostPort.rfind(':');
    if (colon == std::string_view::npos) return "Port fehlt (host:port)";
    host = hostPort.substr(0, colon);
    port = hostPort.substr(colon + 1);
    if (host.find(':') != std::string_view::npos) {
      return "IPv6-Adressen in eckigen Klammern, z. B. [::1]:4242";
    }
  }
  if (host.empty()) return "Host fehlt (alle Schnittstellen: 0.0.0.0:4242 oder [::]:4242)";
  const bool digits =
      !port.empty() && port.size() <= 5 &&
      std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits || *parseInt(port) > 65535) return "ungültiger Port (0–65535)";
  return std::nullopt;
}

std::string DefaultDataDir(const char* xdgDataHome, const char* home) {
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
    return std::string(xdgDataHome) + "/poker-server";
  }
  return std::string(home != nullptr ? home : ".") + "/.local/share/poker-server";
}

ParsedServerArgs ParseServerOptions(std::span<const std::string> args) {
  ParsedServerArgs r;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') {
      return complain("unerwartetes Argument " + base::Quote(arg));
    }
    const size_t dashes = arg[1] == '-' ? 2 : 1;
    if (arg.size() == dashes) {
      if (i + 1 < args.size()) return complain("unerwartetes Argument " + base::Quote(args[i + 1]));
      break;
    }
    const std::string_view body = arg.substr(dashes);
    if (body[0] == '-' || body[0] == '=') {
      return complain("ungültige Schreibweise einer Option: " + base::Quote(arg));
    }
    const size_t eq = body.find('=');
    const std::string_view name = body.substr(0, eq);
    const bool hasValue = eq != std::string_view::npos;
    const std::string_view value = hasValue ? body.substr(eq + 1) : std::string_view();
    const Def* def = find(name);
    if (def == nullptr) {
      if (name == "h" || name == "help") {
        r.outcome = ParsedServerArgs::Outcome::kHelp;
        return r;
      }
      return complain("unbekannte Option " + base::Quote("-" + std::string(name)));
    }
    if (def->kind == Kind::kSwitch) {
      if (hasValue && value != "true" && value != "false" && value != "1" && value != "0") {
        return complain("ungültiger Wert " + base::Quote(value) + " für -" +
                        std::string(def->name));
      }
      (def->name == "version" ? r.options.version : r.options.checkDb) =
          !hasValue || value == "true" || value == "1";
      continue;
    }
    std::string_view v = value;
    if (!hasValue) {
      if (i + 1 >= args.size()) {
        return complain("die Option -" + std::string(def->name) + " braucht einen Wert");
      }
      v = args[++i];
    }
    if (auto bad = apply(r.options, *def, v)) return complain(*bad);
  }
  if (auto bad = check(r.options)) return complain(*bad);
  return r;
}

std::string ServerUsage() {
  size_t width = 0;
  for (const Def& def : kDefs) width = std::max(width, def.name.size());
  std::string out = "Aufruf: poker-server [Optionen]\n";
  out += "Optionen (mit - oder --; Wert als -option=Wert oder -option Wert):\n";
  for (const Def& def : kDefs) {
    std::string line = "  -" + std::string(def.name);
    line.append(width - def.name.size() + 2, ' ');
    line += def.help;
    if (!def.shownDefault.empty()) line += " (Vorgabe: " + std::string(def.shownDefault) + ")";
    out += line + "\n";
  }
  return out;
}

}  // namespace server
