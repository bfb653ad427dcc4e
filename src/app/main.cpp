// The poker client's entry point: the launcher runs, then the process ends at
// once, without exit-time handlers, since a connection's reader or a dial may
// still be blocked on a background thread.
#include <iostream>
#include <string>
#include <vector>

#include "app/initial_model.h"
#include "app/launch.h"
#include "app/process.h"
#include "app/relaunch.h"
#include "client/conn.h"
#include "term/program.h"

namespace {

// Keyboard from standard input, drawing on standard output; the terminal is
// restored by the time Run returns.
base::Status RunUi(const app::Startup& startup) { return term::Run(app::InitialModel(startup)); }

}  // namespace

int main(int argc, char** argv) {
  // Messages before and after the UI are UTF-8 ("ungültige Adresse").
  const app::process::ConsoleOutput console = app::process::PrepareConsoleOutput();
  const std::vector<std::string> args = app::process::Arguments(argc, argv);
  const std::vector<std::string> env = app::process::Environment();

  app::LaunchHooks hooks;
  hooks.relaunch = app::LaunchFullscreen;
  hooks.connect = client::Dial;
  hooks.runUi = RunUi;
  const int status = app::Launch(args, env, std::cout, std::cerr, hooks);

  std::cout.flush();
  std::cerr.flush();
  app::process::RestoreConsoleOutput(console);
  app::process::Exit(status);
}
