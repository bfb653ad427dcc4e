#include "samples.h"

#include <string>

#include "protocol/codec.h"

namespace protocol {

StateView TenSeatState() {
  StateView s;
  s.HandID = 1234;
  s.Street = "turn";
  s.Board = {{"Ah", "Kd", "7c", "2s"}};
  s.Pot = 4850;
  s.CurrentBet = 400;
  s.MinRaise = 200;
  s.ToAct = 6;
  s.Button = 3;
  s.You = 4;
  const char* names[] = {"Anna", "Bernd", "", "Jörg", "Ülrike", "Zoë", "Max Mustermann", "",
                         "Lena", "Ömer"};
  s.Seats.emplace();
  for (int64_t i = 0; i < 10; ++i) {
    SeatView seat;
    seat.Seat = i;
    seat.Name = names[i];
    seat.Occupied = !seat.Name.empty();
    if (seat.Occupied) {
      seat.Stack = 1000 + 137 * i;
      seat.Bet = i % 3 == 0 ? 400 : 0;
      seat.InHand = i != 8;
      seat.Folded = i == 1;
      seat.AllIn = i == 9;
      seat.Away = i == 8;
    }
    if (i == 4) seat.Cards = {{"Qs", "Qh"}};
    s.Seats->push_back(seat);
  }
  return s;
}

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
      TenSeatState(),
  };
}

void PrintTo(const Message& message, std::ostream* os) {
  *os << Type(message) << ' ' << EncodeRecord(message);
}

}  // namespace protocol
