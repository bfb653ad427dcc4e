// Records with every field set, and a readable form of records for test output.
#pragma once

#include <ostream>
#include <vector>

#include "protocol/messages.h"

namespace protocol {

// One record of each of the 17 types, in catalogue order, with every field
// holding something (texts with escapes and umlauts, negative numbers); the
// snapshot is the full table of support/ten_seats.h.
std::vector<Message> FilledSamples();

// gtest prints a Message as its type and JSON record.
void PrintTo(const Message& message, std::ostream* os);

}  // namespace protocol
