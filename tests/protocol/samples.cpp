/*
 * Builds the filled records the round trip runs on and prints a record readably when a comparison
 * fails.
 */
#include "samples.h"

#include <string>

#include "protocol/codec.h"
#include "support/ten_seats.h"

namespace protocol {

// The order must follow messageFactories(), since the round-trip test compares the types index by
// index.
std::vector<Message> FilledSamples() {
  return {
      Register{"Jörg <neu>", "p\"w\\d\n&"},
      Login{"Anna", "geheim \u2028 \x01"},
      Sit{3, 500},
      Leave{},
      Action{"raise", 1200},
      Refill{},
      Pong{},
      Welcome{"Zoë", 5000, TableInfo{10, 5, 10, 200, 2000, 30}},
      Account{-25},
      Error{"not_your_turn", "Du bist nicht am Zug – warte."},
      HandStarted{77, 9},
      PlayerActed{2, "bet", 60},
      Street{"river", {{"Ah", "Kd", "7c", "2s", "Tc"}}},
      Showdown{5, {{"As", "Ad"}}, "Drilling"},
      HandEnded{{{Winner{1, 300}, Winner{4, 150}}}},
      Ping{},
      test_support::TenSeatState(),
  };
}

// gtest finds this by argument-dependent lookup, so it has to stay in namespace protocol.
void PrintTo(const Message& message, std::ostream* os) {
  *os << Type(message) << ' ' << EncodeRecord(message);
}

}  // namespace protocol
