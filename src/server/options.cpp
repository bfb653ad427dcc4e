/*
 * Turns the command line into checked ServerOptions, or into a one-line German complaint. kDefs
 * ties the parts together: base::ReadOptions gets it with the arguments, and an entry names either
 * the member to fill or a setter, which returns a complaint or nothing. Setters judge one value
 * alone; check() judges the values against each other once the whole line has been read, because
 * options may come in any order. ServerUsage() prints from the same table, so listing and parser
 * share one set of names.
 */
#include "server/options.h"

#include <charconv>
#include <vector>

#include "base/host_port.h"
#include "base/options.h"
#include "base/quote.h"

namespace server {
namespace {

using Def = base::OptionDef<ServerOptions>;
using base::OptionKind;

// Timers further out than these are not meant, and would overflow in nanoseconds.
constexpr std::chrono::milliseconds kLongestWait = std::chrono::minutes(10);
// In seconds, so one hour, unlike kLongestWait, which carries its unit in its type.
constexpr int64_t kLongestTurn = 3600;

// std::from_chars accepts a minus sign but no plus sign and no leading blank: "-5" gives -5, "+5"
// and " 5" give nothing. Callers that want no negatives must refuse them themselves.
std::optional<int64_t> parseInt(std::string_view text) {
  int64_t v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  // Without the test of p, "12x" would pass as 12. A number too large for int64_t is reported
  // through ec.
  if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
  return v;
}

constexpr std::string_view kWholeNumber = "erwartet eine ganze Zahl ab 0";

// The member pointer is a template argument, so each count in kDefs gets a plain function of its
// own. Zero is accepted here; limits that depend on other options are left to check().
template <int64_t ServerOptions::*Field>
std::optional<std::string> setCount(ServerOptions& o, std::string_view text) {
  const std::optional<int64_t> v = parseInt(text);
  if (!v || *v < 0) return std::string(kWholeNumber);
  o.*Field = *v;
  return std::nullopt;
}

template <std::chrono::milliseconds ServerOptions::*Field>
std::optional<std::string> setWait(ServerOptions& o, std::string_view text) {
  const std::optional<std::chrono::milliseconds> d = ParseDuration(text);
  if (!d) return "erwartet z. B. 800ms, 3s oder 0";
  // "10m" is 600000 ms and still passes, "601s" is 601000 ms and does not. No test for negatives
  // is needed, since ParseDuration accepts no sign.
  if (*d > kLongestWait) return "höchstens 10m";
  o.*Field = *d;
  return std::nullopt;
}

std::optional<std::string> setListen(ServerOptions& o, std::string_view text) {
  if (auto complaint = CheckListenAddress(text)) return complaint;
  o.listen = std::string(text);
  return std::nullopt;
}

std::optional<std::string> setTimeout(ServerOptions& o, std::string_view text) {
  const std::optional<int64_t> v = parseInt(text);
  if (!v || *v < 0) return std::string(kWholeNumber);
  // "abc" and "-5" have been answered above as no whole number; 0 and 3601 arrive here and are
  // told the range instead.
  if (*v < 1 || *v > kLongestTurn) {
    return "erwartet Sekunden von 1 bis " + std::to_string(kLongestTurn);
  }
  o.timeoutSec = *v;
  return std::nullopt;
}

std::optional<std::string> setSeed(ServerOptions& o, std::string_view text) {
  const std::optional<int64_t> v = parseInt(text);
  if (!v || *v < 0) return std::string(kWholeNumber);
  // The value is not negative, so the cast keeps it. Seeds therefore end at the largest int64_t,
  // and a given 0 stays distinct from no seed because the field is an optional.
  o.seed = static_cast<uint64_t>(*v);
  return std::nullopt;
}

std::optional<std::string> setHistory(ServerOptions& o, std::string_view text) {
  const std::optional<int64_t> v = parseInt(text);
  if (!v || *v < 0) return std::string(kWholeNumber);
  // Zero is a whole number but asks for no hands, so it gets its own wording. Once the field is
  // set, RunServer prints the history instead of serving.
  if (*v < 1) return "erwartet eine Zahl ab 1";
  o.history = *v;
  return std::nullopt;
}

// In the order of the usage listing; the help ends with the default, where there is one.
constexpr Def kDefs[] = {
    {"listen", OptionKind::kValue,
     "Adresse host:port, an der der Server lauscht (Vorgabe: 127.0.0.1:4242)", nullptr, nullptr,
     setListen},
    {"data", OptionKind::kValue,
     "Datenverzeichnis (Konten, Verlauf, Entwicklungszertifikat) (Vorgabe: "
     "$XDG_DATA_HOME/poker-server)",
     &ServerOptions::data},
    {"cert", OptionKind::kValue, "Zertifikatsdatei (PEM), zusammen mit -key", &ServerOptions::cert},
    {"key", OptionKind::kValue, "Schlüsseldatei (PEM), zusammen mit -cert", &ServerOptions::key},
    {"bots", OptionKind::kValue, "so viele Bots setzen sich beim Start an den Tisch (Vorgabe: 0)",
     nullptr, nullptr, setCount<&ServerOptions::bots>},
    {"seats", OptionKind::kValue, "Plätze am Tisch (2–10) (Vorgabe: 6)", nullptr, nullptr,
     setCount<&ServerOptions::seats>},
    {"small-blind", OptionKind::kValue, "Small Blind (Vorgabe: 10)", nullptr, nullptr,
     setCount<&ServerOptions::smallBlind>},
    {"big-blind", OptionKind::kValue, "Big Blind (Vorgabe: 20)", nullptr, nullptr,
     setCount<&ServerOptions::bigBlind>},
    {"min-buyin", OptionKind::kValue, "kleinstes Buy-in (Vorgabe: 400)", nullptr, nullptr,
     setCount<&ServerOptions::minBuyIn>},
    {"max-buyin", OptionKind::kValue, "größtes Buy-in (Vorgabe: 2000)", nullptr, nullptr,
     setCount<&ServerOptions::maxBuyIn>},
    {"timeout", OptionKind::kValue, "Bedenkzeit pro Zug in Sekunden (Vorgabe: 30)", nullptr,
     nullptr, setTimeout},
    {"bot-delay", OptionKind::kValue, "Bedenkzeit der Bots (Vorgabe: 800ms)", nullptr, nullptr,
     setWait<&ServerOptions::botDelay>},
    {"pause", OptionKind::kValue, "Pause zwischen zwei Händen (Vorgabe: 3s)", nullptr, nullptr,
     setWait<&ServerOptions::pause>},
    {"seed", OptionKind::kValue, "Startwert für Mischen und Bots (reproduzierbar)", nullptr,
     nullptr, setSeed},
    {"history", OptionKind::kValue, "die letzten N Hände ausgeben und beenden", nullptr, nullptr,
     setHistory},
    {"keep-hands", OptionKind::kValue,
     "so viele der letzten Hände bleiben im Verlauf, ältere werden im Hintergrund gelöscht; 0: "
     "alle behalten (Vorgabe: 100000)",
     nullptr, nullptr, setCount<&ServerOptions::keepHands>},
    {"check-db", OptionKind::kSwitch,
     "beim Start die ganze Datenbank prüfen (dauert bei großen Dateien lange; sonst nur Konten "
     "und Chips)",
     nullptr, &ServerOptions::checkDb},
    {"version", OptionKind::kSwitch, "Version ausgeben und beenden", nullptr,
     &ServerOptions::version},
};

// Starts from a fresh result, so options read before the error do not reach the caller.
ParsedServerArgs complain(std::string text) {
  ParsedServerArgs r;
  r.outcome = ParsedServerArgs::Outcome::kError;
  r.complaint = std::move(text);
  return r;
}

// The complaint about a refused command line: the shared wording, except that
// a listening address names what is wrong with it right after it.
std::string complaintAbout(const base::OptionError& e) {
  if (e.kind == base::OptionError::Kind::kBadValue && e.name == "listen") {
    return "-listen " + base::Quote(e.value) + ": " + e.reason;
  }
  return base::OptionComplaint(e);
}

// The table's numbers must make sense together; an error text if they do not.
std::optional<std::string> check(const ServerOptions& o) {
  // Comes first because the limit on bots is computed from seats. Both numbers are small after
  // these two tests, which the casts to int in hubSettings() rely on.
  if (o.seats < 2 || o.seats > 10) return "-seats muss zwischen 2 und 10 liegen";
  if (o.bots > o.seats - 1) return "-bots darf höchstens -seats − 1 sein";
  if (o.smallBlind < 1 || o.bigBlind < o.smallBlind) {
    return "-small-blind muss mindestens 1 und höchstens -big-blind sein";
  }
  // With the defaults this reads 20 ≤ 400 ≤ 2000. Giving only -big-blind=500 fails, because the
  // smallest buy-in is still 400.
  if (o.minBuyIn < o.bigBlind || o.maxBuyIn < o.minBuyIn) {
    return "es muss gelten: -big-blind ≤ -min-buyin ≤ -max-buyin";
  }
  // Through the chain above, this also caps both blinds and the smallest buy-in at 10000.
  if (o.maxBuyIn > 10000) return "-max-buyin darf höchstens 10000 sein";
  // Both empty is fine and leads to the development certificate; one without the other is refused.
  if (o.cert.empty() != o.key.empty()) return "-cert und -key gehören zusammen";
  return std::nullopt;
}

}  // namespace

// Splits the text into leading digits and a unit: "800ms" gives 800 and "ms", "3" gives 3 and no
// unit, which counts as seconds. "1.5s" leaves ".5s" as its unit and is refused.
std::optional<std::chrono::milliseconds> ParseDuration(std::string_view text) {
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Twelve digits keep the arithmetic below within int64_t: even 999999999999 minutes are just
  // under 6 × 10^16 ms. They also guarantee that parseInt succeeds, so its result can be
  // dereferenced unchecked.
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
  const base::HostPort split = base::SplitHostPort(hostPort);
  // A fault in the form is reported before host and port are looked at, so the user reads about
  // the first cause only.
  if (split.fault) return std::string(ListenFaultText(*split.fault));
  if (split.host.empty()) return "Host fehlt (alle Schnittstellen: 0.0.0.0:4242 oder [::]:4242)";
  if (!base::PortNumber(split.port)) return "ungültiger Port (0–65535)";
  return std::nullopt;
}

// The views point to string literals and stay valid after the call.
std::string_view ListenFaultText(base::HostPortFault fault) {
  switch (fault) {
    case base::HostPortFault::kMissingPort:
      return "Port fehlt (host:port)";
    case base::HostPortFault::kTooManyColons:
      return "IPv6-Adressen in eckigen Klammern, z. B. [::1]:4242";
    case base::HostPortFault::kMissingBracket:
      return "']' fehlt";
    case base::HostPortFault::kStrayOpen:
      return "'[' nur am Anfang, z. B. [::1]:4242";
    case base::HostPortFault::kStrayClose:
      return "']' nur vor dem Doppelpunkt des Ports, z. B. [::1]:4242";
  }
  // Reached only for a value outside the cases above; it keeps the function from ending without a
  // result.
  return "keine Adresse host:port";
}

std::string DefaultDataDir(const char* xdgDataHome, const char* home) {
  // Only an absolute path counts. An unset, empty or relative XDG_DATA_HOME falls through to the
  // home directory.
  if (xdgDataHome != nullptr && xdgDataHome[0] == '/') {
    return std::string(xdgDataHome) + "/poker-server";
  }
  // Without HOME the path starts at the working directory: "./.local/share/poker-server".
  return std::string(home != nullptr ? home : ".") + "/.local/share/poker-server";
}

// Help and read errors return before check(), so -help works beside numbers that do not fit
// together. -version is an ordinary switch and does go through check().
ParsedServerArgs ParseServerOptions(std::span<const std::string> args) {
  ParsedServerArgs r;
  const base::OptionsRead read = base::ReadOptions<ServerOptions>(kDefs, args, r.options);
  switch (read.outcome) {
    case base::OptionsRead::Outcome::kHelp:
      r.outcome = ParsedServerArgs::Outcome::kHelp;
      return r;
    case base::OptionsRead::Outcome::kError:
      return complain(complaintAbout(read.error));
    case base::OptionsRead::Outcome::kRun:
      break;
  }
  // operands is the index of the first argument that is not part of an option. The server takes
  // none, so one left over is an error.
  if (read.operands < args.size()) {
    return complain("unerwartetes Argument " + base::Quote(args[read.operands]));
  }
  if (auto bad = check(r.options)) return complain(*bad);
  return r;
}

std::string ServerUsage() {
  std::vector<base::UsageLine> lines;
  for (const Def& def : kDefs)
    lines.push_back({"-" + std::string(def.name), std::string(def.help)});
  return "Aufruf: poker-server [Optionen]\n"
         "Optionen (mit - oder --; Wert als -option=Wert oder -option Wert):\n" +
         base::UsageLines(lines);
}

}  // namespace server
