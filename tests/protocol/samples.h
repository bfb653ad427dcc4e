// Records with every field set, and a readable form of records for test output.
#pragma once

#include <ostream>
#include <vector>

#include "protocol/messages.h"

namespace protocol {

// One record of each of the 17 types, in catalogue order, with every field
// holding something (texts with escapes and umlauts, negative numbers).
std::vector<Message> FilledSamples();

// A full table snapshot of a ten-seat table in the middle of a hand.
StateView TenSeatState();

// gtest prints a Message as its type and JSON record.
void PrintTo(const Message& message, std::ostream* os);

}  // namespace protocol
