// Start-up: the command line, the version answer, the full-screen relaunch,
// the address check, the TLS settings and the dial function, then the UI run.
// Everything that touches the process (relaunch, connecting, the terminal)
// comes in through LaunchHooks, so the whole sequence runs in tests.
#pragma once

#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "app/dial.h"
#include "app/options.h"
#include "base/result.h"
#include "client/conn.h"

namespace app {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUiFailed = 1;
inline constexpr int kExitUsage = 2;

inline constexpr std::string_view kInsecureWarning =
    "WARNUNG: -insecure – das Serverzertifikat wird nicht geprüft. Nur zum Entwickeln.";

// What the UI run receives once the command line has been accepted.
struct Startup {
  Options options;
  client::TlsSettings tls;
  tui::DialFunc dial;
};

struct LaunchHooks {
  // The relaunch in a window of its own (LaunchFullscreen in the program).
  std::function<bool(std::span<const std::string> args, std::span<const std::string> env)> relaunch;
  // Opens a connection (client::Dial in the program).
  Connector connect;
  // Builds the initial model and runs the terminal UI until it ends.
  std::function<base::Status(const Startup&)> runUi;
};

// TLS settings for a server whose host part is host: TLS 1.2 at least,
// certificates checked unless insecure.
client::TlsSettings MakeTls(std::string host, bool insecure);

// Runs the program on the arguments after its name and the process
// environment ("NAME=value" entries, in order); returns the exit status.
// Writes the version line to out and every other line to err.
int Launch(std::span<const std::string> args, std::span<const std::string> env, std::ostream& out,
           std::ostream& err, const LaunchHooks& hooks);

}  // namespace app
