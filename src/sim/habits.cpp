/*
 * Replays a finished hand and adds what each seat did to running totals of its playing habits. For
 * a counted action Before resets the bets if the street changed, the counters then read the table
 * as the player saw it, and After applies the action. Totals per hand follow once the replay is
 * complete. Percent and AverageSize turn the sums into figures.
 */
#include "sim/habits.h"

#include <algorithm>
#include <span>

#include "engine/made_hand.h"

namespace sim {
namespace {

using engine::ActionKind;
using engine::Street;

bool Aggressive(ActionKind k) { return k == ActionKind::kBet || k == ActionKind::kRaise; }

// Cards on the board during a betting round; any street but these three gives 0.
size_t BoardCards(Street street) {
  return street == Street::kFlop    ? 3
         : street == Street::kTurn  ? 4
         : street == Street::kRiver ? 5
                                    : 0;
}

// The hand replayed action by action: the chips in the middle and each seat's bet in the round.
struct Replay {
  Street street = Street::kPreflop;
  std::int64_t pot = 0, current = 0;
  std::vector<std::int64_t> bets;
  int preflop_raiser = -1;
  bool cbet = false;           // the flop's first bet came from the last preflop raiser
  std::vector<bool> answered;  // to the c-bet
  std::vector<bool> folded;
};

// Bets count per round, so a new street starts them at zero while the pot carries on.
void Before(Replay& r, const engine::HandAction& a) {
  if (a.street == r.street) return;
  r.street = a.street;
  std::fill(r.bets.begin(), r.bets.end(), 0);
  r.current = 0;
}

void After(Replay& r, const engine::HandAction& a) {
  auto seat = static_cast<size_t>(a.seat);
  // The action's "to" is the seat's total for the round, not the chips added: going from 20 to 60
  // puts 40 in the pot. A lower total adds nothing.
  r.pot += std::max<std::int64_t>(0, a.to - r.bets[seat]);
  r.bets[seat] = std::max(r.bets[seat], a.to);
  r.current = std::max(r.current, a.to);
  if (a.kind == ActionKind::kFold) r.folded[seat] = true;
}

// What the seat's action says about its post-flop habits.
void CountLater(const Replay& r, const engine::HandAction& a, std::span<const engine::Card> hole,
                std::span<const engine::Card> board, Habits& h) {
  bool aggressive = Aggressive(a.kind);
  h.aggressive += aggressive;
  h.calls += a.kind == ActionKind::kCall;
  bool facing = r.current > r.bets[static_cast<size_t>(a.seat)];
  bool top = board.size() >= 3 && engine::TopPairOrBetter(hole, board);
  // Sizes are summed as shares of the pot before the bet, so 50 into 100 adds 0.5. Raises are left
  // out.
  if (a.kind == ActionKind::kBet && r.pot > 0) {
    double size = double(a.to) / double(r.pot);
    (top ? h.bets_top : h.bets_other) += 1;
    (top ? h.bet_size_top : h.bet_size_other) += size;
  }
  if (a.street == Street::kRiver && facing && top) {
    ++h.river_bets_faced_top;
    h.river_folds_top += a.kind == ActionKind::kFold;
  }
}

}  // namespace

void CountHand(const engine::HandRecord& hand, std::vector<Habits>& habits) {
  // The vector's size sets the seats that are tracked; seats beyond it are skipped throughout, and
  // a negative one becomes huge in the cast and is skipped as well.
  size_t n = habits.size();
  Replay r;
  r.bets.assign(n, 0);
  r.answered.assign(n, false);
  r.folded.assign(n, false);
  std::vector<bool> voluntary(n, false), raised(n, false);
  // Views into the hand's own cards; a seat without a record keeps an empty one.
  std::vector<std::span<const engine::Card>> holes(n);
  for (const engine::HandSeat& s : hand.seats) {
    if (static_cast<size_t>(s.seat) < n) holes[static_cast<size_t>(s.seat)] = s.cards;
  }
  for (const engine::HandAction& a : hand.actions) {
    auto seat = static_cast<size_t>(a.seat);
    if (seat >= n) continue;
    Before(r, a);
    // A timeout says nothing about habits, but its chips and its fold still shape the table for
    // later actions.
    if (a.timed_out) {
      After(r, a);
      continue;
    }
    bool aggressive = Aggressive(a.kind);
    if (a.street == Street::kPreflop) {
      // A flag, so several calls or raises count once per hand; blinds alone do not set it.
      voluntary[seat] = voluntary[seat] || aggressive || a.kind == ActionKind::kCall;
      raised[seat] = raised[seat] || aggressive;
      if (aggressive) r.preflop_raiser = a.seat;
    } else {
      // The record holds the final board; cutting it judges a flop bet by three cards, even if
      // five were dealt.
      size_t cards = std::min(BoardCards(a.street), hand.board.size());
      CountLater(r, a, holes[seat], std::span(hand.board.data(), cards), habits[seat]);
      // Only a seat's first answer counts. If seat 2 raised last before the flop and bets it, a
      // fold by seat 4 adds one to both counters.
      if (a.street == Street::kFlop && r.cbet && !r.answered[seat] && a.seat != r.preflop_raiser) {
        r.answered[seat] = true;
        ++habits[seat].cbets_faced;
        habits[seat].cbet_folds += a.kind == ActionKind::kFold;
      }
      // Zero means nobody has bet the flop yet, so a later raise cannot change the flag. Without a
      // preflop raiser the -1 matches no seat.
      if (a.street == Street::kFlop && aggressive && r.current == 0) {
        r.cbet = a.seat == r.preflop_raiser;
      }
    }
    After(r, a);
  }
  // Needs the whole replay, since a fold on any street removes a seat.
  int left = 0;
  for (const engine::HandSeat& s : hand.seats) {
    left += static_cast<size_t>(s.seat) < n && !r.folded[static_cast<size_t>(s.seat)];
  }
  for (const engine::HandSeat& s : hand.seats) {
    auto seat = static_cast<size_t>(s.seat);
    if (seat >= n) continue;
    Habits& h = habits[seat];
    ++h.dealt;
    h.voluntary += voluntary[seat];
    h.raised += raised[seat];
    // The flop came, and the seat had not folded before it (folds before the flop come first).
    bool saw_flop =
        hand.board.size() >= 3 &&
        std::none_of(hand.actions.begin(), hand.actions.end(), [&](const auto& a) {
          return a.seat == s.seat && a.street == Street::kPreflop && a.kind == ActionKind::kFold;
        });
    h.saw_flop += saw_flop;
    // With one seat left the pot was won by folds, so no showdown is counted.
    h.showdowns += saw_flop && left >= 2 && !r.folded[seat];
  }
}

// Gives 0 when nothing was counted, instead of dividing by zero; 3 of 12 gives 25.
double Percent(std::int64_t part, std::int64_t whole) {
  return whole > 0 ? 100 * double(part) / double(whole) : 0;
}

double AverageSize(double sum, std::int64_t bets) { return bets > 0 ? sum / double(bets) : 0; }

}  // namespace sim
