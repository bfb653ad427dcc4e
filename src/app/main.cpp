// The poker client's entry point: the launcher runs, then the process ends at
// once, without exit-time handlers, since a connection's reader or a dial may
// still be blocked on a background thread.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/initial_model.h"
#include "app/launch.h"
#include "app/relaunch.h"
#include "client/conn.h"
#include "term/program.h"

extern char** environ;

namespace {

// Keyboard from standard input, drawing on standard output; the terminal is
// restored by the time Run returns.
base::Status RunUi(const app::Startup& startup) { return term::Run(app::InitialModel(startup)); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) env.emplace_back(*e);

  app::LaunchHooks hooks;
  hooks.relaunch = app::LaunchFullscreen;
  hooks.connect = client::Dial;
  hooks.runUi = RunUi;
  const int status = app::Launch(args, env, std::cout, std::cerr, hooks);

  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  _exit(status);
}
