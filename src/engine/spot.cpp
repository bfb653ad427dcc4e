#include "engine/spot.h"

#include <algorithm>

namespace engine {

namespace {

bool Aggressive(ActionKind k) { return k == ActionKind::kBet || k == ActionKind::kRaise; }

// Seats in the order they act in a round: before the flop from the seat after the big blind,
// after it from the seat after the button.
std::vector<int> ActingOrder(const std::vector<bool>& dealt, int first) {
  std::vector<int> order;
  int n = static_cast<int>(dealt.size());
  for (int k = 0; k < n; ++k) {
    int seat = ((first + k) % n + n) % n;
    if (dealt[static_cast<size_t>(seat)]) order.push_back(seat);
  }
  return order;
}

}  // namespace

std::optional<Spot> ReadSpot(const TableView& view, std::span<const HandAction> actions,
                             const LegalMoves& legal) {
  const std::vector<SeatView>& seats = view.seats;
  if (view.viewer < 0 || view.viewer >= static_cast<int>(seats.size())) return std::nullopt;
  Spot s;
  s.me = view.viewer;
  s.seat_count = static_cast<int>(seats.size());
  s.button = view.button;
  s.street = view.street;
  s.big_blind = std::max<std::int64_t>(1, view.big_blind);
  const SeatView& me = seats[static_cast<size_t>(s.me)];
  if (!me.cards) return std::nullopt;
  s.hole = *me.cards;
  s.board = view.board;
  s.stack = me.stack;
  s.bet = me.bet;
  s.current_bet = view.current_bet;
  s.to_call = legal.to_call;
  s.pot = view.pot;
  std::vector<bool> dealt(seats.size(), false);
  bool others_can_act = false;
  for (const SeatView& seat : seats) {
    s.pot += seat.bet;
    auto i = static_cast<size_t>(seat.seat);
    if (i >= seats.size()) continue;
    dealt[i] = seat.in_hand;
    s.dealt += seat.in_hand;
    if (seat.seat != view.viewer && seat.in_hand && !seat.folded) {
      s.opponents.push_back(seat.seat);
      others_can_act = others_can_act || !seat.all_in;
    }
  }

  // The history replayed: the pot and the round's bets before each action.
  for (const HandAction& a : actions) {
    if (a.kind == ActionKind::kBigBlind) s.big_blind_seat = a.seat;
  }
  if (s.big_blind_seat < 0) s.big_blind_seat = s.button;
  std::vector<int> preflop_order = ActingOrder(dealt, s.big_blind_seat + 1);
  std::vector<int> later_order = ActingOrder(dealt, s.button + 1);
  std::vector<std::int64_t> bets(seats.size(), 0);
  std::vector<bool> out(seats.size(), false);
  Street street = Street::kPreflop;
  std::int64_t pot = 0, current = 0;
  int raises = 0, callers = 0;
  for (const HandAction& a : actions) {
    if (a.seat < 0 || a.seat >= s.seat_count) continue;
    auto seat = static_cast<size_t>(a.seat);
    if (a.street != street) {
      street = a.street;
      std::fill(bets.begin(), bets.end(), 0);
      current = 0;
      raises = callers = 0;
    }
    SeenAction seen;
    seen.street = a.street;
    seen.seat = a.seat;
    seen.kind = a.kind;
    seen.to = a.to;
    seen.pot_before = pot;
    seen.bet_before = current;
    seen.own_before = bets[seat];
    seen.raises_before = raises;
    seen.callers_before = callers;
    for (size_t i = 0; i < out.size(); ++i) seen.players += dealt[i] && !out[i];
    const std::vector<int>& order = street == Street::kPreflop ? preflop_order : later_order;
    auto at = std::find(order.begin(), order.end(), a.seat);
    for (auto it = at == order.end() ? at : at + 1; it != order.end(); ++it) {
      seen.behind += !out[static_cast<size_t>(*it)];
    }
    pot += std::max<std::int64_t>(0, a.to - bets[seat]);
    bets[seat] = std::max(bets[seat], a.to);
    current = std::max(current, a.to);
    if (Aggressive(seen.kind)) {
      ++raises;
      callers = 0;
      if (street == Street::kPreflop) {
        ++s.preflop_raises;
        s.preflop_aggressor = a.seat;
      }
      s.street_aggressor = street == s.street ? a.seat : s.street_aggressor;
    }
    if (seen.kind == ActionKind::kCall) ++callers;
    if (seen.kind == ActionKind::kFold) out[seat] = true;
    s.history.push_back(seen);
  }
  if (street != s.street) raises = 0;
  s.raises = raises;

  // A bet or raise nobody can answer only risks chips for nothing.
  s.may_raise = (legal.bet || legal.raise) && others_can_act;
  s.min_raise_to = legal.min_to;
  s.max_raise_to = legal.max_to;

  // Who acts after me: in this round's order, those still in and able to act.
  const std::vector<int>& order = s.street == Street::kPreflop ? preflop_order : later_order;
  auto at = std::find(order.begin(), order.end(), s.me);
  if (at != order.end()) {
    for (auto it = at + 1; it != order.end(); ++it) {
      const SeatView& other = seats[static_cast<size_t>(*it)];
      s.to_act_after += !other.folded && !other.all_in;
    }
  }
  s.in_position = true;
  auto mine = std::find(later_order.begin(), later_order.end(), s.me);
  for (auto it = mine == later_order.end() ? mine : mine + 1; it != later_order.end(); ++it) {
    const SeatView& other = seats[static_cast<size_t>(*it)];
    if (!other.folded && !other.all_in) s.in_position = false;
  }
  return s;
}

}  // namespace engine
