// poker-server: one table of Texas Hold'em behind TLS, with accounts and bots.
#include <iostream>
#include <string>
#include <vector>

#include "server/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return server::RunServer(args, std::cout, std::cerr);
}
