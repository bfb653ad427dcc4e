#include <cstdio>

#include "poker_version.h"

int main() {
  std::printf("poker %s\n", POKER_VERSION);
  return 0;
}
