/*
 * Copies a table into what one viewer may see, seat by seat, leaving hole cards out unless they
 * are the viewer's own or were shown.
 */
#include "engine/view.h"

#include "engine/table.h"

namespace engine {

TableView View(const Table& table, int viewer) {
  TableView view;
  view.hand = table.hand_number;
  view.street = table.street;
  view.board = table.board;
  view.pot = table.pot;
  view.current_bet = table.current_bet;
  view.min_raise = table.min_raise;
  view.to_act = table.to_act;
  view.button = table.button;
  view.viewer = viewer;
  view.small_blind = table.config.small_blind;
  view.big_blind = table.config.big_blind;
  view.seats.reserve(table.seats.size());
  for (int i = 0; i < static_cast<int>(table.seats.size()); ++i) {
    const SeatState& s = table.seats[static_cast<size_t>(i)];
    SeatView& seat = view.seats.emplace_back();
    seat.seat = i;
    if (s.occupied) {
      seat.occupied = true;
      seat.name = s.name;
      seat.stack = s.stack;
      seat.away = s.away;
    }
    // A player who left mid-hand shows as an empty seat, yet their bet stays visible.
    if (s.occupied || s.left) seat.bet = s.bet;
    if (s.occupied && table.street != Street::kWaiting && s.in_hand) {
      seat.in_hand = true;
      seat.folded = s.folded;
      seat.all_in = s.all_in;
      // A watcher's -1 matches no seat index, so a watcher gets only shown cards.
      if (i == viewer || s.showed) seat.cards = s.cards;
    }
  }
  return view;
}

}  // namespace engine
