// One table and its hand as a plain record, driven by free functions. Nothing here does I/O
// or reads a clock: every input (an action, a time-out, a leave, the deck) comes from the
// caller, so that every hand can be replayed.
//
// Chips: what sat down = stacks + chips in the hand + what stood up. Debug builds check it
// after every step.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/card.h"
#include "engine/config.h"
#include "engine/events.h"

namespace engine {

// Either the events an input caused or its refusal.
using Outcome = std::variant<Events, Refusal>;

// One entry of a hand's history: a move or a posted blind. amount is what the event announced (bet:
// the bet, call: the chips added, raise: the increase over the previous highest bet; blinds: the
// chips posted); to is the seat's bet in this round after the action. timed_out marks an action the
// engine took for a seat whose time ran out.
struct HandAction {
  Street street = Street::kPreflop;
  int seat = 0;
  ActionKind kind = ActionKind::kFold;
  std::int64_t amount = 0;
  std::int64_t to = 0;
  bool timed_out = false;
  friend bool operator==(const HandAction&, const HandAction&) = default;
};

// A seat dealt into a hand, as it started.
struct HandSeat {
  int seat = 0;
  std::string name;
  std::int64_t stack = 0;  // before the blinds
  std::array<Card, 2> cards{};
  friend bool operator==(const HandSeat&, const HandSeat&) = default;
};

// One pot after the uncalled bet went back: its chips, who could win it, who won what.
struct PotRecord {
  std::int64_t amount = 0;
  std::vector<int> eligible;
  std::vector<Winner> winners;
  friend bool operator==(const PotRecord&, const PotRecord&) = default;
};

// The history of one hand, filled while it is played and complete when it ends.
struct HandRecord {
  std::int64_t hand = 0;
  int button = -1;
  std::int64_t small_blind = 0;
  std::int64_t big_blind = 0;
  std::vector<HandSeat> seats;  // in seat order
  std::vector<HandAction> actions;
  std::vector<Card> board;
  std::optional<int> returned_seat;  // whose uncalled bet went back, if any
  std::int64_t returned = 0;         // and how much
  std::vector<PotRecord> pots;       // main pot first
  std::vector<Shown> showdown;       // in showing order; empty when won by folds
  std::vector<Winner> winners;       // per seat, all pots together, in seat order
  bool complete = false;
  friend bool operator==(const HandRecord&, const HandRecord&) = default;
};

// A seat and, while a hand is live, the seat's part in it.
struct SeatState {
  bool occupied = false;
  std::string name;
  std::int64_t stack = 0;
  bool away = false;
  int timeouts = 0;  // time-outs in a row
  // The hand (left as they were when a hand ends, until the next starts).
  bool in_hand = false;  // dealt into the current hand; stays true after a fold
  bool folded = false;
  bool all_in = false;
  bool left = false;         // stood up during the hand: the seat is taken until it ends
  bool showed = false;       // cards shown at showdown
  bool acted = false;        // acted in this betting round
  std::int64_t bet = 0;      // chips put in during this betting round
  std::int64_t matched = 0;  // the bet this seat faced when it last acted in this round
  std::int64_t put_in = 0;   // chips put in during the whole hand
  std::array<Card, 2> cards{};
};

struct Table {
  TableConfig config;
  std::vector<SeatState> seats;
  std::int64_t hand_number = 0;  // the current or last hand; 0 before the first
  Street street = Street::kWaiting;
  int button = -1;
  int to_act = -1;
  std::int64_t pot = 0;          // chips collected from earlier betting rounds
  std::int64_t current_bet = 0;  // the highest bet of this round
  std::int64_t min_raise = 0;    // the last full bet or raise of this round (big blind if none)
  int last_aggressor = -1;       // last seat that bet or raised in this round
  int showdown_first = -1;       // last aggressor of the last round with a bet
  Deck deck{};
  int dealt = 0;  // cards taken from the deck
  std::vector<Card> board;
  HandRecord record;  // the current hand, or the last one when none is live
  // Chips that sat down and chips that stood up, for the conservation check.
  std::int64_t chips_in = 0;
  std::int64_t chips_out = 0;
};

// An empty table. The first hand will be number last_hand + 1.
Table NewTable(const TableConfig& config, std::int64_t last_hand = 0);

// Sits a player down with a stack. Refused when the seat does not exist, is taken (also by
// someone who left during the live hand) or the stack is outside the buy-in range. A player who
// sits during a hand is dealt in from the next.
std::optional<Refusal> SitDown(Table& table, int seat, std::string name, std::int64_t stack);

// Adds chips to a seated player's stack between hands (a rebuy); refused during a hand in
// which the seat is dealt or when the stack would exceed the maximum buy-in.
std::optional<Refusal> AddChips(Table& table, int seat, std::int64_t chips);

// Stands a player up and returns the chips that leave with them (their stack; what they put
// into a live hand stays in the pot). A live hand of theirs is folded (a "fold" event) and
// goes on; events go to *events. 0 for an empty seat.
std::int64_t StandUp(Table& table, int seat, Events* events);

// After a finished hand: back to "waiting" with no board, bets or cards (the hand's record
// stays). Nothing while a hand is live.
void ClearFinishedHand(Table& table);

// Whether no hand is live and at least two seated players have chips.
bool CanStartHand(const Table& table);

// Starts the next hand with the given deck order: moves the button, posts the blinds and
// deals. Hole cards go one at a time around the table starting left of the button, twice;
// the board follows from the next cards in order (no burn cards). Returns HandStarted and,
// when the blinds leave nobody to act, the rest of the hand. Nothing when !CanStartHand.
Events StartHand(Table& table, const Deck& deck);

// The move of a seat: for bet and raise, amount is the total this round's bet is to reach
// (more than the stack means all-in). Returns the events, or a refusal that changed nothing.
Outcome Act(Table& table, int seat, ActionKind kind, std::int64_t amount);

// What a seat may do now, exactly as Act judges it. All false and 0 unless the seat is the one
// to act in a live hand; then it may always fold.
struct LegalMoves {
  bool to_act = false;       // the seat's turn
  bool check = false;        // nothing to call
  bool call = false;         // a bet to match
  bool bet = false;          // no bet yet in this round, and chips to bet
  bool raise = false;        // a bet stands, the seat has more than it, and raising is open to it
  std::int64_t to_call = 0;  // the chips a call adds (all the stack when it is short)
  // Bet and raise: the total this round's bet may reach. min_to is the minimum, or all-in when
  // the stack is short of it; max_to is all-in. Both 0 when neither is allowed.
  std::int64_t min_to = 0;
  std::int64_t max_to = 0;
  friend bool operator==(const LegalMoves&, const LegalMoves&) = default;
};

// Raising is open to a seat until it has acted in the round; after that only a full raise by
// others (or several short all-ins adding up to one) since its last action reopens it.
LegalMoves Legal(const Table& table, int seat);

// The seat to act ran out of time: it checks if it may, else folds. Two in a row mark it away.
// Nothing when no seat is to act.
Events TimeOut(Table& table);

// The seat whose turn it is, or -1.
int ToAct(const Table& table);

// Whether a hand is being played.
bool HandLive(const Table& table);

// The number of the current hand (or of the last one between hands; 0 before the first).
std::int64_t HandNumber(const Table& table);

// Whether the seat's player is marked away (two time-outs in a row, cleared by acting).
bool IsAway(const Table& table, int seat);

// The seat's player (seated and not left), or nothing.
bool Occupied(const Table& table, int seat);

// The actions of the live hand so far (or of the last hand).
std::span<const HandAction> HandActions(const Table& table);

// The record of the last finished hand, or null when none has finished yet or one is live.
const HandRecord* FinishedHand(const Table& table);

// Chips on the table: stacks plus everything in the live hand.
std::int64_t ChipsOnTable(const Table& table);

// Whether chips are conserved: chips_in == ChipsOnTable + chips_out.
bool ChipsConserved(const Table& table);

}  // namespace engine
