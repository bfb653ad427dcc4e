/*
 * Runs start-up as a chain of early exits: each step returns an exit status or lets the next one
 * run, with the UI last. The parsed address is split to check it and to get the server name for
 * TLS, while the dial function receives it whole.
 */
#include "app/launch.h"

#include <utility>

#include "base/quote.h"
#include "poker_version.h"

namespace app {

client::TlsSettings MakeTls(std::string host, bool insecure) {
  client::TlsSettings tls;
  tls.serverName = std::move(host);
  // 0x0303 is TLS 1.2 in the protocol's own numbering.
  tls.minVersion = 0x0303;
  tls.verify = !insecure;
  return tls;
}

int Launch(std::span<const std::string> args, std::span<const std::string> env, std::ostream& out,
           std::ostream& err, const LaunchHooks& hooks) {
  const Options defaults = DefaultOptions(POKER_DEFAULT_ADDR);
  const ParsedArgs parsed = ParseOptions(args, defaults);
  switch (parsed.outcome) {
    case ParsedArgs::Outcome::kHelp:
      err << Usage(defaults) << std::flush;
      return kExitOk;
    case ParsedArgs::Outcome::kError:
      err << parsed.complaint << '\n' << Usage(defaults) << std::flush;
      return kExitUsage;
    case ParsedArgs::Outcome::kRun:
      break;
  }
  const Options& options = parsed.options;

  if (options.version) {
    out << "poker " << POKER_VERSION << '\n' << std::flush;
    return kExitOk;
  }

  // With nofullscreen set the hook is not called at all. If it returns true, this process ends
  // with success before the address is checked.
  if (!options.nofullscreen && hooks.relaunch(args, env)) return kExitOk;

  base::Result<client::HostPort> hostPort = client::SplitHostPort(options.addr);
  if (!hostPort) {
    err << "ungültige Adresse " << base::Quote(options.addr) << ": " << hostPort.error().text()
        << '\n'
        << std::flush;
    return kExitUsage;
  }

  Startup startup;
  startup.options = options;
  // Moving the host out leaves options.addr intact for the dial function below.
  startup.tls = MakeTls(std::move(hostPort->host), options.insecure);
  if (options.insecure) err << kInsecureWarning << '\n' << std::flush;
  startup.dial = MakeDial(options.addr, startup.tls, hooks.connect);

  const base::Status ran = hooks.runUi(startup);
  if (!ran) {
    err << ran.error().text() << '\n' << std::flush;
    return kExitUiFailed;
  }
  return kExitOk;
}

}  // namespace app
