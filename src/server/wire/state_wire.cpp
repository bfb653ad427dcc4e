/*
 * Copies the engine's view of a table and its configuration field by field into the structs that
 * go to clients. Nothing is computed or filtered here: what a viewer may see is settled by the
 * view passed in.
 */
#include "server/wire/state_wire.h"

#include <string>

#include "server/wire/table_wire.h"

namespace server {

protocol::StateView ToStateView(const engine::TableView& view) {
  protocol::StateView state;
  state.HandID = view.hand;
  state.Street = std::string(StreetWord(view.street));
  state.Board = engine::CardTexts(view.board);
  state.Pot = view.pot;
  state.CurrentBet = view.current_bet;
  state.MinRaise = view.min_raise;
  state.ToAct = view.to_act;
  state.Button = view.button;
  state.You = view.viewer;
  // Created before the loop, so a view without seats still yields an empty list rather than an
  // absent one.
  state.Seats.emplace();
  state.Seats->reserve(view.seats.size());
  for (const engine::SeatView& s : view.seats) {
    protocol::SeatView& seat = state.Seats->emplace_back();
    seat.Seat = s.seat;
    seat.Occupied = s.occupied;
    seat.Name = s.name;
    seat.Stack = s.stack;
    seat.Bet = s.bet;
    seat.InHand = s.in_hand;
    seat.Folded = s.folded;
    seat.AllIn = s.all_in;
    seat.Away = s.away;
    // Left unset when the view holds no cards for the seat, so the client can tell that from a
    // hand of cards.
    if (s.cards) seat.Cards = engine::CardTexts(*s.cards);
  }
  return state;
}

protocol::TableInfo ToTableInfo(const engine::TableConfig& config) {
  protocol::TableInfo info;
  info.Seats = config.seats;
  info.SmallBlind = config.small_blind;
  info.BigBlind = config.big_blind;
  info.MinBuyIn = config.min_buy_in;
  info.MaxBuyIn = config.max_buy_in;
  info.ActionTimeoutSec = config.action_timeout_sec;
  return info;
}

}  // namespace server
