// The betting rules of a hand: blinds, moves, time-outs, betting rounds, streets, uncalled
// bets, pots and the showdown.
#include <algorithm>
#include <cassert>

#include "engine/eval.h"
#include "engine/flow.h"
#include "engine/table.h"

namespace engine {
namespace {

int SeatCount(const Table& t) { return static_cast<int>(t.seats.size()); }
SeatState& At(Table& t, int seat) { return t.seats[static_cast<size_t>(seat)]; }
const SeatState& At(const Table& t, int seat) { return t.seats[static_cast<size_t>(seat)]; }

bool Live(const SeatState& s) { return s.in_hand && !s.folded; }
bool CanAct(const SeatState& s) { return Live(s) && !s.all_in; }

int CountLive(const Table& t) {
  return static_cast<int>(std::count_if(t.seats.begin(), t.seats.end(), Live));
}
int CountCanAct(const Table& t) {
  return static_cast<int>(std::count_if(t.seats.begin(), t.seats.end(), CanAct));
}

// The next seat after `from` (clockwise) that satisfies pred, or -1.
template <class Pred>
int NextSeat(const Table& t, int from, Pred pred) {
  int n = SeatCount(t);
  for (int k = 1; k <= n; ++k) {
    int seat = ((from + k) % n + n) % n;
    if (pred(At(t, seat))) return seat;
  }
  return -1;
}

// The seat that still has to act in this round after `from`, or -1 when the round is over.
// A lone player who can still act has nothing to do once they have matched the bet.
int NextToAct(const Table& t, int from) {
  bool alone = CountCanAct(t) <= 1;
  return NextSeat(t, from, [&](const SeatState& s) {
    if (!CanAct(s)) return false;
    if (s.bet < t.current_bet) return true;
    return !s.acted && !alone;
  });
}

// Moves chips from a stack to the seat's bet; all-in when the stack is empty.
void PutIn(SeatState& s, std::int64_t chips) {
  assert(chips >= 0 && chips <= s.stack);
  s.stack -= chips;
  s.bet += chips;
  s.put_in += chips;
  if (s.stack == 0) s.all_in = true;
}

void Record(Table& t, int seat, ActionKind kind, std::int64_t amount, bool timed_out) {
  HandAction action;
  action.street = t.street;
  action.seat = seat;
  action.kind = kind;
  action.amount = amount;
  action.to = At(t, seat).bet;
  action.timed_out = timed_out;
  t.record.actions.push_back(action);
}

void Announce(Table& t, Events& events, int seat, ActionKind kind, std::int64_t amount,
              bool timed_out) {
  Record(t, seat, kind, amount, timed_out);
  events.emplace_back(PlayerActed{seat, kind, amount});
}

// The part of the highest contribution that nobody matched goes back to its owner.
void ReturnUncalled(Table& t) {
  int top = -1;
  std::int64_t second = 0;
  for (int i = 0; i < SeatCount(t); ++i) {
    const SeatState& s = At(t, i);
    if (!s.in_hand) continue;
    if (top < 0 || s.put_in > At(t, top).put_in) {
      if (top >= 0) second = std::max(second, At(t, top).put_in);
      top = i;
    } else {
      second = std::max(second, s.put_in);
    }
  }
  // A bet left by a player who stood up is dead: it stays in the pot.
  if (top < 0 || !Live(At(t, top))) return;
  SeatState& s = At(t, top);
  std::int64_t excess = s.put_in - second;
  if (excess <= 0) return;
  assert(excess <= s.bet);
  s.bet -= excess;
  s.put_in -= excess;
  s.stack += excess;
  if (s.stack > 0) s.all_in = false;
  t.record.returned_seat = top;
  t.record.returned += excess;
  if (top == t.last_aggressor && s.bet <= 0) t.last_aggressor = -1;
  t.current_bet = 0;
  for (const SeatState& other : t.seats) t.current_bet = std::max(t.current_bet, other.bet);
}

void CollectBets(Table& t) {
  for (SeatState& s : t.seats) {
    t.pot += s.bet;
    s.bet = 0;
  }
}

void NewRound(Table& t) {
  t.current_bet = 0;
  t.min_raise = t.config.big_blind;
  t.last_aggressor = -1;
  for (SeatState& s : t.seats) {
    s.acted = false;
    s.matched = 0;
  }
}

// Winners of one pot: the best hands among the eligible; odd chips one at a time from the
// first seat left of the button.
void AwardPot(Table& t, PotRecord& pot, std::vector<std::int64_t>& won) {
  std::vector<int> best;
  HandValue best_value = 0;
  for (int seat : pot.eligible) {
    const SeatState& s = At(t, seat);
    HandValue value = 0;
    if (pot.eligible.size() > 1) {
      Card cards[7] = {s.cards[0], s.cards[1], t.board[0], t.board[1],
                       t.board[2], t.board[3], t.board[4]};
      value = Evaluate7(cards);
    }
    if (best.empty() || value > best_value) {
      best = {seat};
      best_value = value;
    } else if (value == best_value) {
      best.push_back(seat);
    }
  }
  auto n = static_cast<std::int64_t>(best.size());
  std::int64_t share = pot.amount / n;
  std::int64_t odd = pot.amount % n;
  std::vector<std::int64_t> amounts(best.size(), share);
  for (int k = 1; odd > 0 && k <= SeatCount(t); ++k) {
    int seat = (t.button + k) % SeatCount(t);
    auto it = std::find(best.begin(), best.end(), seat);
    if (it == best.end()) continue;
    ++amounts[static_cast<size_t>(it - best.begin())];
    --odd;
  }
  for (size_t i = 0; i < best.size(); ++i) {
    pot.winners.push_back(Winner{best[i], amounts[i]});
    won[static_cast<size_t>(best[i])] += amounts[i];
  }
}

// Main pot and side pots by contribution: each level of a live player's total starts a pot.
std::vector<PotRecord> BuildPots(const Table& t) {
  std::vector<std::int64_t> levels;
  for (const SeatState& s : t.seats) {
    if (Live(s)) levels.push_back(s.put_in);
  }
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  std::vector<PotRecord> pots;
  std::int64_t below = 0;
  for (size_t l = 0; l < levels.size(); ++l) {
    bool last = l + 1 == levels.size();
    PotRecord pot;
    for (int i = 0; i < SeatCount(t); ++i) {
      const SeatState& s = At(t, i);
      if (!s.in_hand) continue;
      std::int64_t top = last ? s.put_in : std::min(s.put_in, levels[l]);
      pot.amount += std::max<std::int64_t>(0, top - below);
      if (Live(s) && s.put_in >= levels[l]) pot.eligible.push_back(i);
    }
    below = levels[l];
    if (pot.amount > 0) pots.push_back(std::move(pot));
  }
  return pots;
}

void EndHand(Table& t, Events& events, std::vector<PotRecord> pots) {
  std::vector<std::int64_t> won(t.seats.size(), 0);
  for (PotRecord& pot : pots) AwardPot(t, pot, won);
  HandEnded ended;
  for (int i = 0; i < SeatCount(t); ++i) {
    if (won[static_cast<size_t>(i)] == 0) continue;
    At(t, i).stack += won[static_cast<size_t>(i)];
    ended.winners.push_back(Winner{i, won[static_cast<size_t>(i)]});
  }
  t.pot = 0;
  t.current_bet = 0;
  t.to_act = -1;
  t.street = Street::kComplete;
  t.record.pots = std::move(pots);
  t.record.winners = ended.winners;
  t.record.board = t.board;
  t.record.complete = true;
  for (SeatState& s : t.seats) {
    s.left = false;
    if (s.occupied && s.stack > 0) s.all_in = false;
  }
  events.emplace_back(std::in_place_type<HandEnded>, std::move(ended));
}

void ShowHands(Table& t, Events& events) {
  int first = t.showdown_first;
  if (first < 0 || !Live(At(t, first))) first = NextSeat(t, t.button, Live);
  for (int k = 0; k < SeatCount(t); ++k) {
    int seat = (first + k) % SeatCount(t);
    SeatState& s = At(t, seat);
    if (!Live(s)) continue;
    s.showed = true;
    Card cards[7] = {s.cards[0], s.cards[1], t.board[0], t.board[1],
                     t.board[2], t.board[3], t.board[4]};
    Shown shown{seat, s.cards, CategoryOf(Evaluate7(cards))};
    t.record.showdown.push_back(shown);
    events.emplace_back(shown);
  }
  EndHand(t, events, BuildPots(t));
}

void DealStreet(Table& t, Events& events) {
  int count = t.street == Street::kPreflop ? 3 : 1;
  t.street = t.street == Street::kPreflop ? Street::kFlop
             : t.street == Street::kFlop  ? Street::kTurn
                                          : Street::kRiver;
  for (int i = 0; i < count; ++i) t.board.push_back(t.deck[static_cast<size_t>(t.dealt++)]);
  events.emplace_back(StreetDealt{t.street, t.board});
}

// The betting round is over: streets follow (without betting while at most one player can
// act) until someone is to act or the hand ends.
void CloseRound(Table& t, Events& events) {
  while (true) {
    if (t.to_act >= 0) t.showdown_first = t.last_aggressor;  // a round with betting
    t.to_act = -1;
    ReturnUncalled(t);
    CollectBets(t);
    if (t.street == Street::kRiver) {
      ShowHands(t, events);
      return;
    }
    DealStreet(t, events);
    NewRound(t);
    int next = NextToAct(t, t.button);
    if (next >= 0) {
      t.to_act = next;
      return;
    }
  }
}

// After any change: the hand ends when one player is left, else the next seat acts or the
// round closes.
void Advance(Table& t, Events& events, int from) {
  if (CountLive(t) == 1) {
    t.to_act = -1;
    ReturnUncalled(t);
    CollectBets(t);
    PotRecord pot;
    pot.amount = t.pot;
    pot.eligible.push_back(NextSeat(t, -1, Live));
    EndHand(t, events, {pot});
    return;
  }
  int next = NextToAct(t, from);
  if (next >= 0) {
    t.to_act = next;
    return;
  }
  CloseRound(t, events);
}

// Whether a seat that has acted in this round faces a full raise (or short all-ins that add
// up to one) since then; one that has not acted may always raise.
bool RaiseOpen(const Table& t, const SeatState& s) {
  return !s.acted || t.current_bet - s.matched >= t.min_raise;
}

Refusal Refuse(RefusalCode code, std::int64_t chips = 0) { return Refusal{code, chips, 0}; }

RefusalCode TooSmall(ActionKind kind) {
  return kind == ActionKind::kBet ? RefusalCode::kBetTooSmall : RefusalCode::kRaiseTooSmall;
}

// What an allowed move does.
struct Move {
  ActionKind kind;       // as announced
  std::int64_t add = 0;  // chips from the stack into the bet
  std::int64_t to = 0;   // the seat's bet after the move
};

// A bet or raise to `amount` (capped at all-in) that Legal allows in kind: made when it
// reaches the least total Legal names, which an all-in short of the full minimum does.
std::variant<Move, Refusal> Sized(const Table& t, const SeatState& s, const LegalMoves& legal,
                                  ActionKind kind, std::int64_t amount) {
  std::int64_t to = std::min(amount, legal.max_to);
  if (to < legal.min_to) return Refuse(TooSmall(kind), t.current_bet + t.min_raise);
  return Move{kind, to - s.bet, to};
}

// Why a raise that Legal does not allow is refused, or the call it is: nothing to raise; a
// call that already takes the whole stack, so that a raise all-in is that call; or no full
// raise since the seat acted, unless the amount does not even top the bet.
std::variant<Move, Refusal> Unraisable(const Table& t, const SeatState& s, const LegalMoves& legal,
                                       std::int64_t amount) {
  if (t.current_bet == 0) return Refuse(RefusalCode::kNothingToRaise);
  std::int64_t minimum = t.current_bet + t.min_raise;
  if (legal.to_call == s.stack) {
    std::int64_t all = s.bet + legal.to_call;
    if (amount < all) return Refuse(RefusalCode::kRaiseTooSmall, minimum);
    return Move{ActionKind::kCall, legal.to_call, all};
  }
  if (amount <= t.current_bet) return Refuse(RefusalCode::kRaiseTooSmall, minimum);
  return Refuse(RefusalCode::kRaiseNotReopened);
}

// What a move does, as far as Legal allows it, or why it may not be made. For bet and raise
// the amount is the total the round's bet is to reach.
std::variant<Move, Refusal> Judge(const Table& t, const SeatState& s, const LegalMoves& legal,
                                  ActionKind kind, std::int64_t amount) {
  if (kind == ActionKind::kSmallBlind || kind == ActionKind::kBigBlind) {
    return Refuse(RefusalCode::kUnknownAction);
  }
  if (amount < 0) return Refuse(RefusalCode::kBadAmount);
  switch (kind) {
    case ActionKind::kFold:
      return Move{kind, 0, s.bet};
    case ActionKind::kCheck:
      if (!legal.check) return Refuse(RefusalCode::kCannotCheck, t.current_bet - s.bet);
      return Move{kind, 0, s.bet};
    case ActionKind::kCall:
      if (!legal.call) return Refuse(RefusalCode::kNothingToCall);
      return Move{kind, legal.to_call, s.bet + legal.to_call};
    case ActionKind::kBet:
      if (!legal.bet) return Refuse(RefusalCode::kBetFacingBet);
      return Sized(t, s, legal, kind, amount);
    case ActionKind::kRaise:
      if (!legal.raise) return Unraisable(t, s, legal, amount);
      return Sized(t, s, legal, kind, amount);
    default:
      return Refuse(RefusalCode::kUnknownAction);
  }
}

void Apply(Table& t, int seat, const Move& move, bool timed_out, Events& events) {
  SeatState& s = At(t, seat);
  std::int64_t previous_bet = t.current_bet;
  if (move.kind == ActionKind::kFold) {
    s.folded = true;
  } else {
    PutIn(s, move.add);
  }
  s.acted = true;
  std::int64_t announced = move.add;
  if (move.kind == ActionKind::kBet || move.kind == ActionKind::kRaise) {
    std::int64_t increase = move.to - previous_bet;
    if (increase >= t.min_raise) t.min_raise = increase;
    t.current_bet = move.to;
    t.last_aggressor = seat;
    announced = move.kind == ActionKind::kBet ? move.to : increase;
  }
  s.matched = t.current_bet;
  Announce(t, events, seat, move.kind, announced, timed_out);
  Advance(t, events, seat);
}

void Post(Table& t, int seat, std::int64_t blind, ActionKind kind) {
  SeatState& s = At(t, seat);
  std::int64_t chips = std::min(blind, s.stack);
  PutIn(s, chips);
  Record(t, seat, kind, chips, false);
}

// Every seat starts the hand afresh, keeping its player, stack and away state; those with
// chips are dealt in.
void DealInSeats(Table& t) {
  for (SeatState& s : t.seats) {
    SeatState fresh;
    fresh.occupied = s.occupied;
    fresh.name = std::move(s.name);
    fresh.stack = s.stack;
    fresh.away = s.away;
    fresh.timeouts = s.timeouts;
    fresh.in_hand = s.occupied && s.stack > 0;
    s = std::move(fresh);
  }
}

struct Blinds {
  int small = -1;
  int big = -1;
};

// The button moves to the next seat dealt in; heads-up it posts the small blind.
Blinds MoveButton(Table& t) {
  auto dealt_in = [](const SeatState& s) { return s.in_hand; };
  int players = static_cast<int>(std::count_if(t.seats.begin(), t.seats.end(), dealt_in));
  t.button = NextSeat(t, t.button, dealt_in);
  int small = players == 2 ? t.button : NextSeat(t, t.button, dealt_in);
  return {small, NextSeat(t, small, dealt_in)};
}

// The next hand's number, deck and first round, and its record emptied in place: the last
// hand's lists keep their room for this one.
void BeginHand(Table& t, const Deck& deck) {
  ++t.hand_number;
  t.street = Street::kPreflop;
  t.deck = deck;
  t.dealt = 0;
  t.board.clear();
  t.pot = 0;
  t.showdown_first = -1;
  t.to_act = -1;
  NewRound(t);
  HandRecord& r = t.record;
  r.seats.clear();
  r.actions.clear();
  r.board.clear();
  r.returned_seat.reset();
  r.returned = 0;
  r.pots.clear();
  r.showdown.clear();
  r.winners.clear();
  r.complete = false;
  r.hand = t.hand_number;
  r.button = t.button;
  r.small_blind = t.config.small_blind;
  r.big_blind = t.config.big_blind;
}

// Two cards to every seat dealt in, one at a time from the left of the button; the record
// lists the seats as they start.
void DealHoleCards(Table& t) {
  for (int round = 0; round < 2; ++round) {
    for (int k = 1; k <= SeatCount(t); ++k) {
      int seat = (t.button + k) % SeatCount(t);
      if (At(t, seat).in_hand) At(t, seat).cards[round] = t.deck[static_cast<size_t>(t.dealt++)];
    }
  }
  for (int i = 0; i < SeatCount(t); ++i) {
    const SeatState& s = At(t, i);
    if (s.in_hand) t.record.seats.push_back(HandSeat{i, s.name, s.stack, s.cards});
  }
}

// The blinds go in and the seat after the big blind acts; when the blinds leave nobody to
// act, the rest of the hand follows at once.
void PostBlinds(Table& t, const Blinds& blinds, Events& events) {
  Post(t, blinds.small, t.config.small_blind, ActionKind::kSmallBlind);
  Post(t, blinds.big, t.config.big_blind, ActionKind::kBigBlind);
  t.current_bet = t.config.big_blind;
  t.min_raise = t.config.big_blind;
  int next = NextToAct(t, blinds.big);
  if (next >= 0) {
    t.to_act = next;
  } else {
    CloseRound(t, events);
  }
}

}  // namespace

void flow::Fold(Table& table, int seat, bool timed_out, Events& events) {
  bool was_to_act = table.to_act == seat;
  SeatState& s = At(table, seat);
  s.folded = true;
  s.acted = true;
  Announce(table, events, seat, ActionKind::kFold, 0, timed_out);
  if (was_to_act || CountLive(table) == 1) {
    Advance(table, events, seat);
  } else if (CountCanAct(table) <= 1 && NextToAct(table, table.to_act) < 0) {
    // Nobody is left to answer: the round is over for the seat to act too.
    CloseRound(table, events);
  }
}

Events StartHand(Table& t, const Deck& deck) {
  if (!CanStartHand(t)) return {};
  DealInSeats(t);
  Blinds blinds = MoveButton(t);
  BeginHand(t, deck);
  DealHoleCards(t);
  Events events;
  events.emplace_back(HandStarted{t.hand_number, t.button});
  PostBlinds(t, blinds, events);
  flow::CheckChips(t);
  return events;
}

LegalMoves Legal(const Table& t, int seat) {
  LegalMoves legal;
  if (!HandLive(t) || seat < 0 || seat != t.to_act) return legal;
  const SeatState& s = At(t, seat);
  std::int64_t owed = t.current_bet - s.bet;
  legal.to_act = true;
  legal.check = owed <= 0;
  legal.call = owed > 0;
  legal.to_call = std::clamp<std::int64_t>(owed, 0, s.stack);
  std::int64_t all = s.bet + s.stack;
  if (all > t.current_bet) {
    legal.bet = t.current_bet == 0;
    legal.raise = t.current_bet > 0 && RaiseOpen(t, s);
  }
  if (legal.bet || legal.raise) {
    legal.min_to = std::min(t.current_bet + t.min_raise, all);
    legal.max_to = all;
  }
  return legal;
}

Outcome Act(Table& t, int seat, ActionKind kind, std::int64_t amount) {
  LegalMoves legal = Legal(t, seat);
  if (!legal.to_act) return Refuse(RefusalCode::kNotYourTurn);
  std::variant<Move, Refusal> judged = Judge(t, At(t, seat), legal, kind, amount);
  if (auto* refusal = std::get_if<Refusal>(&judged)) return std::move(*refusal);
  SeatState& s = At(t, seat);
  s.timeouts = 0;
  s.away = false;
  Events events;
  Apply(t, seat, std::get<Move>(judged), false, events);
  flow::CheckChips(t);
  return events;
}

Events TimeOut(Table& t) {
  if (!HandLive(t) || t.to_act < 0) return {};
  int seat = t.to_act;
  SeatState& s = At(t, seat);
  if (++s.timeouts >= 2) s.away = true;
  Move move = Move{s.bet >= t.current_bet ? ActionKind::kCheck : ActionKind::kFold, 0, s.bet};
  Events events;
  Apply(t, seat, move, true, events);
  flow::CheckChips(t);
  return events;
}

}  // namespace engine
