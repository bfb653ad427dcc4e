#include "sim/options.h"

#include <charconv>

namespace sim {
namespace {

base::Error Bad(std::string text) {
  return base::Error(base::ErrorCode::kInvalidArgument, std::move(text));
}

template <class T>
bool Number(const std::string& text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string Usage() {
  return "Aufruf: poker-sim [Optionen]\n"
         "  -hands N     so viele Hände spielen (Vorgabe 100000)\n"
         "  -seed N      Startwert für Karten und Bots (Vorgabe 1)\n"
         "  -players L   Bots, mit Komma getrennt: tight, loose, aggressive, equity, caller,\n"
         "               random; zum Messen maniac, bettor, station, tag\n"
         "               (2 bis 10; Vorgabe tight,loose,caller,random)\n"
         "  -samples N   Monte-Carlo-Stichproben je Entscheidung (Vorgabe 2000)\n"
         "  -chaos P     Wahrscheinlichkeit für Zeitüberschreitungen und Aufstehen (Vorgabe "
         "0.001)\n"
         "  -preflop-table  statt zu spielen: die Gewinnanteile aller Starthände gegen 1 bis 9\n"
         "               zufällige Hände ausgeben (-samples Austeilungen je Hand)\n"
         "  -h           diese Hilfe\n";
}

base::Result<Options> ParseOptions(const std::vector<std::string>& args) {
  Options options;
  std::string players = "tight,loose,caller,random";
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') return Bad("unerwartetes Argument: " + arg);
    std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
    std::string value;
    bool has_value = false;
    if (size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      has_value = true;
    }
    if (name == "h" || name == "help") {
      options.help = true;
      continue;
    }
    if (name == "preflop-table") {
      options.preflop_table = true;
      continue;
    }
    if (name != "hands" && name != "seed" && name != "players" && name != "samples" &&
        name != "chaos") {
      return Bad("unbekannte Option: " + arg);
    }
    if (!has_value) {
      if (i + 1 >= args.size()) return Bad("Option braucht einen Wert: " + arg);
      value = args[++i];
    }
    bool ok = true;
    if (name == "hands") ok = Number(value, options.hands) && options.hands > 0;
    if (name == "seed") ok = Number(value, options.seed);
    if (name == "samples") ok = Number(value, options.samples) && options.samples > 0;
    if (name == "chaos") {
      try {
        size_t used = 0;
        options.chaos = std::stod(value, &used);
        ok = used == value.size() && options.chaos >= 0 && options.chaos <= 1;
      } catch (...) {
        ok = false;
      }
    }
    if (name == "players") players = value;
    if (!ok) return Bad("ungültiger Wert für -" + name + ": " + value);
  }
  size_t start = 0;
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
