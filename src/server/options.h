// The server's command line: options with one or two dashes, text options as
// -name=value or -name value, switches bare or as -name=false.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/host_port.h"

namespace server {

struct ServerOptions {
  std::string listen = "127.0.0.1:4242";
  std::string data;  // empty: the default data directory
  std::string cert;
  std::string key;
  int64_t bots = 0;
  int64_t seats = 6;
  int64_t smallBlind = 10;
  int64_t bigBlind = 20;
  int64_t minBuyIn = 400;
  int64_t maxBuyIn = 2000;
  int64_t timeoutSec = 30;
  std::chrono::milliseconds botDelay{800};
  std::chrono::milliseconds pause{3000};
  std::optional<uint64_t> seed;
  std::optional<int64_t> history;  // print the last N hands and exit
  int64_t keepHands = 100000;      // hands kept in the history; 0: all
  bool checkDb = false;            // the whole database checked at start
  bool version = false;
};

struct ParsedServerArgs {
  enum class Outcome { kRun, kHelp, kError };
  Outcome outcome = Outcome::kRun;
  ServerOptions options;
  std::string complaint;  // one line without newline, for kError
};

ParsedServerArgs ParseServerOptions(std::span<const std::string> args);

// The usage listing, one option a line.
std::string ServerUsage();

// "800ms", "3s" or "1m", or a bare number of seconds; nothing for anything else.
std::optional<std::chrono::milliseconds> ParseDuration(std::string_view text);

// Checks a listening address "host:port": the host is required (all
// interfaces are written 0.0.0.0 or [::]), an IPv6 address in brackets, the
// port a decimal number from 0 to 65535 (0: the system picks one). The
// complaint, or nothing when it is fine.
std::optional<std::string> CheckListenAddress(std::string_view hostPort);

// What is wrong with an address that is not "host:port", in the words of the
// listening address's complaints.
std::string_view ListenFaultText(base::HostPortFault fault);

// The data directory when -data is not given: $XDG_DATA_HOME/poker-server,
// else $HOME/.local/share/poker-server.
std::string DefaultDataDir(const char* xdgDataHome, const char* home);

}  // namespace server
