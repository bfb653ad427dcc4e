// The whole program: command line, data directory, certificate, database,
// listener and signals.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace server {

// Runs poker-server with the arguments after the program name; the exit
// status (0, 1 when it cannot start, 2 for a bad command line).
int RunServer(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace server
