// The sample snapshot of a full table that the protocol tests and the
// benchmarks share: ten seats, all taken, in the middle of a hand. Header
// only, so that the benchmarks need nothing built from the tests.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/messages.h"
#include "support/lines.h"

namespace test_support {

// Hand 48213 on the turn; the player on seat 4 holds Q♠ Q♥ and seat 6 is to
// act. Names with umlauts, an underscore and a blank; seat 1 and seat 7 have
// folded, seat 8 is away and out of the hand, seat 9 is all-in; every third
// seat has a bet in.
inline protocol::StateView TenSeatState() {
  protocol::StateView s;
  s.HandID = 48213;
  s.Street = "turn";
  s.Board = {{"Ah", "Kd", "7c", "2s"}};
  s.Pot = 18450;
  s.CurrentBet = 1200;
  s.MinRaise = 600;
  s.ToAct = 6;
  s.Button = 3;
  s.You = 4;
  const char* names[] = {"Anna", "Bernd_77",       "Carla",  "Jörg", "Ülrike",
                         "Zoë",  "Max Mustermann", "Dieter", "Lena", "Ömer"};
  s.Seats.emplace();
  for (int64_t i = 0; i < 10; ++i) {
    protocol::SeatView seat;
    seat.Seat = i;
    seat.Occupied = true;
    seat.Name = names[i];
    seat.Stack = 12000 + 1379 * i;
    seat.Bet = i % 3 == 0 ? 1200 : 0;
    seat.InHand = i != 8;
    seat.Folded = i == 1 || i == 7;
    seat.AllIn = i == 9;
    seat.Away = i == 8;
    if (i == 4) seat.Cards = {{"Qs", "Qh"}};
    s.Seats->push_back(seat);
  }
  return s;
}

// The snapshot as the server sends it (sequence number 901234), without the
// line break, as the connection's reader hands lines over.
inline std::string TenSeatStateLine() {
  const protocol::StateView s = TenSeatState();
  return ServerLine(901234, s.HandID, s);
}

}  // namespace test_support
