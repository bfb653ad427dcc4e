/*
 * Turns a player's view of the table, the legal moves and the list of actions into a Spot to
 * decide on. ReadSpot checks the viewer, copies the present state of the table, and then replays
 * the actions, recording what each actor faced before the action changes the round. Raise counts
 * and aggressors come from that history, position from the acting orders, and reads from the
 * player counts. Seat numbers double as vector indices, so they must match the order of the seats.
 */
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
    // Wraps round the table; adding n before the last modulo keeps the seat from going negative
    // when first is.
    int seat = ((first + k) % n + n) % n;
    if (dealt[static_cast<size_t>(seat)]) order.push_back(seat);
  }
  return order;
}

// Takes the first big blind posted. Without one the button stands in, and the order before the
// flop then starts after the button.
int BigBlindSeat(std::span<const HandAction> actions, int button) {
  for (const HandAction& a : actions) {
    if (a.kind == ActionKind::kBigBlind) return a.seat;
  }
  return button;
}

// The round's state while the history is replayed.
struct Round {
  // The pot and the folded seats last for the whole hand; the bets, the current bet and the raise
  // and caller counts start again on each street.
  Street street = Street::kPreflop;
  std::int64_t pot = 0, current = 0;
  int raises = 0, callers = 0;
  std::vector<std::int64_t> bets;
  std::vector<bool> out;
};

// Must run before Apply, since it records the round as the actor found it. The players count takes
// in the actor and those all in, leaving out only folded seats; behind counts the seats later in
// the order that have not folded.
SeenAction See(const Round& r, const HandAction& a, const std::vector<bool>& dealt,
               const std::vector<int>& order) {
  auto seat = static_cast<size_t>(a.seat);
  SeenAction seen;
  seen.street = a.street;
  seen.seat = a.seat;
  seen.kind = a.kind;
  seen.to = a.to;
  seen.pot_before = r.pot;
  seen.bet_before = r.current;
  seen.own_before = r.bets[seat];
  seen.raises_before = r.raises;
  seen.callers_before = r.callers;
  for (size_t i = 0; i < r.out.size(); ++i) seen.players += dealt[i] && !r.out[i];
  auto at = std::find(order.begin(), order.end(), a.seat);
  for (auto it = at == order.end() ? at : at + 1; it != order.end(); ++it) {
    seen.behind += !r.out[static_cast<size_t>(*it)];
  }
  return seen;
}

void Apply(Round& r, const HandAction& a) {
  auto seat = static_cast<size_t>(a.seat);
  // An action's amount is the seat's total for the round, not what it adds: going from 50 to 150
  // puts 100 in the pot. An amount below the seat's bet changes nothing.
  r.pot += std::max<std::int64_t>(0, a.to - r.bets[seat]);
  r.bets[seat] = std::max(r.bets[seat], a.to);
  r.current = std::max(r.current, a.to);
  if (Aggressive(a.kind)) {
    ++r.raises;
    // Callers are counted since the last bet or raise, so a new one starts them at zero.
    r.callers = 0;
  }
  if (a.kind == ActionKind::kCall) ++r.callers;
  if (a.kind == ActionKind::kFold) r.out[seat] = true;
}

// The seats, chips and what the rules allow, as the viewer sees them.
Spot ReadTable(const TableView& view, const LegalMoves& legal) {
  const std::vector<SeatView>& seats = view.seats;
  Spot s;
  s.me = view.viewer;
  s.seat_count = static_cast<int>(seats.size());
  s.button = view.button;
  s.street = view.street;
  s.big_blind = std::max<std::int64_t>(1, view.big_blind);
  const SeatView& me = seats[static_cast<size_t>(s.me)];
  // Needs the viewer's cards to be present, which ReadSpot checks before calling.
  s.hole = *me.cards;
  s.board = view.board;
  s.stack = me.stack;
  s.bet = me.bet;
  s.current_bet = view.current_bet;
  s.to_call = legal.to_call;
  s.pot = view.pot;
  bool others_can_act = false;
  std::int64_t matched = 0;  // the most an opponent who cannot act any more has in the round
  for (const SeatView& seat : seats) {
    // Bets of this round are added on top of the view's pot, those of folded seats too.
    s.pot += seat.bet;
    s.dealt += seat.in_hand;
    if (seat.seat == view.viewer || !seat.in_hand || seat.folded) continue;
    s.opponents.push_back(seat.seat);
    others_can_act = others_can_act || !seat.all_in;
    matched = std::max(matched, seat.bet);
  }
  // With every opponent all in, only what they can match is at stake: facing 500 with 100 already
  // in, against a largest all-in bet of 300, the price is 200.
  s.price = others_can_act ? s.to_call : std::clamp<std::int64_t>(matched - s.bet, 0, s.to_call);
  // A bet or raise nobody can answer only risks chips for nothing.
  s.may_raise = (legal.bet || legal.raise) && others_can_act;
  s.min_raise_to = legal.min_to;
  s.max_raise_to = legal.max_to;
  return s;
}

// Who acts after me in this round's order, and whether I act last after the flop.
void ReadPosition(Spot& s, const std::vector<SeatView>& seats, const std::vector<int>& order,
                  const std::vector<int>& later_order) {
  auto can_act = [&](int seat) {
    const SeatView& other = seats[static_cast<size_t>(seat)];
    return !other.folded && !other.all_in;
  };
  auto at = std::find(order.begin(), order.end(), s.me);
  if (at != order.end())
    s.to_act_after = static_cast<int>(std::count_if(at + 1, order.end(), can_act));
  auto mine = std::find(later_order.begin(), later_order.end(), s.me);
  // Also true when everyone later in the order has folded or is all in, or when the viewer is not
  // in the order.
  s.in_position = mine == later_order.end() || std::none_of(mine + 1, later_order.end(), can_act);
}

}  // namespace

std::vector<SeenAction> ReplayActions(std::span<const HandAction> actions,
                                      const std::vector<bool>& dealt, int button) {
  int bb = BigBlindSeat(actions, button);
  std::vector<int> preflop_order = ActingOrder(dealt, bb + 1);
  std::vector<int> later_order = ActingOrder(dealt, button + 1);
  Round r;
  r.bets.assign(dealt.size(), 0);
  r.out.assign(dealt.size(), false);
  std::vector<SeenAction> seen;
  for (const HandAction& a : actions) {
    // Such a seat would index outside the bets and folds, so its action is left out of the
    // history.
    if (a.seat < 0 || a.seat >= static_cast<int>(dealt.size())) continue;
    // The reset comes before See, so the first action of a street is recorded facing no bet.
    if (a.street != r.street) {
      r.street = a.street;
      std::fill(r.bets.begin(), r.bets.end(), 0);
      r.current = 0;
      r.raises = r.callers = 0;
    }
    seen.push_back(See(r, a, dealt, r.street == Street::kPreflop ? preflop_order : later_order));
    Apply(r, a);
  }
  return seen;
}

std::optional<Spot> ReadSpot(const TableView& view, std::span<const HandAction> actions,
                             const LegalMoves& legal, std::span<const PlayerCounts> counts) {
  const std::vector<SeatView>& seats = view.seats;
  if (view.viewer < 0 || view.viewer >= static_cast<int>(seats.size())) return std::nullopt;
  // Without visible hole cards there is nothing to decide on, and ReadTable would read an empty
  // optional.
  if (!seats[static_cast<size_t>(view.viewer)].cards) return std::nullopt;
  Spot s = ReadTable(view, legal);
  std::vector<bool> dealt(seats.size(), false);
  for (const SeatView& seat : seats) {
    if (static_cast<size_t>(seat.seat) < seats.size())
      dealt[static_cast<size_t>(seat.seat)] = seat.in_hand;
  }
  s.history = ReplayActions(actions, dealt, s.button);
  s.big_blind_seat = BigBlindSeat(actions, s.button);
  for (const SeenAction& a : s.history) {
    if (!Aggressive(a.kind)) continue;
    if (a.street == Street::kPreflop) {
      ++s.preflop_raises;
      // Each later raise overwrites this, so the last raiser before the flop remains.
      s.preflop_aggressor = a.seat;
    }
    if (a.street == s.street) {
      ++s.raises;
      s.street_aggressor = a.seat;
    }
  }
  ReadPosition(
      s, seats,
      ActingOrder(dealt, s.street == Street::kPreflop ? s.big_blind_seat + 1 : s.button + 1),
      ActingOrder(dealt, s.button + 1));
  s.reads.resize(seats.size());
  // Seats without counts keep default reads.
  for (size_t i = 0; i < s.reads.size() && i < counts.size(); ++i) s.reads[i] = Read(counts[i]);
  return s;
}

}  // namespace engine
