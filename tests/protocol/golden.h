// Complete wire lines and the records they carry, shared by the writing and
// the reading tests: each line is what Encode writes and Decode reads back.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "protocol/messages.h"

namespace protocol {

struct GoldenLine {
  const char* name;
  uint64_t seq;
  int64_t hand;
  Message message;
  std::string_view line;  // without the newline
};

std::vector<GoldenLine> GoldenLines();

}  // namespace protocol
