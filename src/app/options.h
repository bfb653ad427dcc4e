// The command line: five options, each written with one or two dashes, text
// options as -addr=value or -addr value, switches bare or as -insecure=false.
// Parsing stops at the first argument that is not an option or after "--".
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace app {

struct Options {
  std::string addr;
  bool insecure = false;
  std::string name;
  bool version = false;
  bool nofullscreen = false;
};

// The defaults: everything empty or off except the server address.
Options DefaultOptions(std::string_view defaultAddr);

struct ParsedArgs {
  enum class Outcome { kRun, kHelp, kError };
  Outcome outcome = Outcome::kRun;
  Options options;        // the defaults overridden by the arguments
  std::string complaint;  // one line without newline, for kError
};

// Reads the arguments after the program name over the given defaults.
// -h, -help (any number of dashes up to two) asks for the usage listing.
ParsedArgs ParseOptions(std::span<const std::string> args, const Options& defaults);

// The usage listing: every option with its kind, help text and non-empty
// default, one per line, ending with a newline.
std::string Usage(const Options& defaults);

}  // namespace app
