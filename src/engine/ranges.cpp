#include "engine/ranges.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "engine/eval.h"
#include "engine/preflop.h"

namespace engine {
namespace {

struct ComboTable {
  std::array<Combo, kCombos> combos{};
  std::array<std::int16_t, kCombos> hand_class{};
};

ComboTable MakeCombos() {
  ComboTable t;
  size_t i = 0;
  for (int high = 1; high < kDeckSize; ++high) {
    for (int low = 0; low < high; ++low) {
      t.combos[i] = {static_cast<Card>(low), static_cast<Card>(high)};
      t.hand_class[i] = static_cast<std::int16_t>(HandClass(t.combos[i][0], t.combos[i][1]));
      ++i;
    }
  }
  return t;
}

const ComboTable& Combos() {
  static const ComboTable kTable = MakeCombos();
  return kTable;
}

std::uint64_t Mask(std::span<const Card> cards) {
  std::uint64_t mask = 0;
  for (Card c : cards) mask |= std::uint64_t{1} << c;
  return mask;
}

std::uint64_t Mask(const Combo& combo) {
  return std::uint64_t{1} << combo[0] | std::uint64_t{1} << combo[1];
}

// How much a draw adds to a hand's chance of taking a line: four to a flush, or four to a
// straight open at both ends, counted only when a hole card is part of it.
double DrawBonus(const Combo& hole, std::span<const Card> board) {
  if (board.size() >= 5) return 0;
  double bonus = 0;
  for (int suit = 0; suit < 4; ++suit) {
    int on_board = 0, in_hand = 0;
    for (Card c : board) on_board += Suit(c) == suit;
    for (Card c : hole) in_hand += Suit(c) == suit;
    if (in_hand > 0 && on_board + in_hand == 4) bonus = std::max(bonus, 0.35);
  }
  unsigned ranks = 0, hole_ranks = 0;
  for (Card c : board) ranks |= 1u << Rank(c);
  for (Card c : hole) hole_ranks |= 1u << Rank(c);
  ranks |= hole_ranks;
  for (int low = 0; low + 3 <= 11; ++low) {  // four in a row with room on both sides
    unsigned run = 0xfu << low;
    if ((ranks & run) == run && (hole_ranks & run) && low >= 1) bonus = std::max(bonus, 0.25);
  }
  return board.size() == 4 ? bonus * 0.6 : bonus;
}

// What each kind of action says about the hand: the share of the range that takes it.
constexpr double kCallFacingRaise[] = {0.0, 0.24, 0.08, 0.04};
constexpr double kReraise[] = {0.0, 0.07, 0.03, 0.018};
constexpr double kLimp = 0.05;  // how often a typical player limps first in

// The share of its range a player with these tendencies takes a line with, at most nearly all.
double Wider(double share, double factor) { return std::min(0.95, share * factor); }

double PreflopFactor(const SeenAction& a, double rank, std::int64_t big_blind,
                     const Tendencies& t) {
  int raises = std::min(a.raises_before, 3);
  switch (a.kind) {
    case ActionKind::kCheck:
      return rank < 0.05 ? 0.3 : 1.0;  // the best hands would have raised
    case ActionKind::kCall: {
      if (raises == 0) {  // a limp or the small blind completing
        double share = Wider(std::min(0.7, 2 * OpenShare(a.behind)), t.call);
        return (0.1 * share + Keep(rank, share)) * (rank < 0.04 ? 0.35 : 1.0);
      }
      double share = kCallFacingRaise[raises];
      if (a.behind == 0 && raises == 1) share *= 1.5;  // the big blind defends wider
      share = Wider(share, t.call);
      double top = share / 4;
      return (0.1 * share + Keep(rank, share)) * (rank < top ? 0.4 : 1.0);
    }
    case ActionKind::kBet:
    case ActionKind::kRaise: {
      double share = TypicalRaise(a);
      if (raises == 0 && a.to > 4 * big_blind) share *= 0.8;
      share = Wider(share, t.open);
      return 0.1 * share + Keep(rank, share);
    }
    default:
      return 1.0;
  }
}

double LaterFactor(const SeenAction& a, double relative, const Tendencies& t, BetLine line) {
  double above = 1 - relative;  // the share of the range that is stronger
  // Into several players a bet or a raise needs more, and the river leaves no draws to bet.
  double crowd = Crowd(a.players);
  bool river = a.street == Street::kRiver;
  switch (a.kind) {
    case ActionKind::kCheck: {  // strong hands mostly bet, the more so the more it bets
      double strong = std::clamp(0.45 / BetFactor(t, line, a.street), 0.1, 1.0);
      return above < 0.1 ? strong : 1.0;
    }
    case ActionKind::kBet: {
      // As often as this player bets here, less for a larger size.
      double size = double(a.to) / double(std::max<std::int64_t>(1, a.pot_before));
      double factor = BetFactor(t, line, a.street);
      double often = TypicalBet(line) * std::clamp(1.1 - 0.2 * size, 0.7, 1.0);
      double share = Wider(often / crowd, factor);
      double bluffs = std::min(0.5, (relative < 0.3 ? 0.1 : 0.04) * std::max(1.0, factor));
      return bluffs + (1 - bluffs) * Keep(above, share);
    }
    case ActionKind::kRaise: {
      double share = Wider((river ? 0.12 : 0.2) / std::max(1, a.raises_before) / crowd, t.raise);
      double bluffs = std::min(0.5, 0.04 * std::max(1.0, t.raise));
      return bluffs + (1 - bluffs) * Keep(above, share);
    }
    case ActionKind::kCall: {
      std::int64_t price = a.to - a.own_before;
      double odds = double(price) / double(std::max<std::int64_t>(1, a.pot_before + price));
      // A call of a raise, or behind someone who called it, needs a hand that stands it; one
      // who seldom folds calls with less.
      double need = 0.2 + 0.8 * odds + 0.2 * std::max(0, a.raises_before - 1) +
                    0.1 * std::min(a.callers_before, 2);
      if (river) need += 0.1;
      need *= std::clamp(t.fold, 0.3, 1.5);
      double keep = 1 / (1 + std::exp((std::min(need, 0.95) - relative) / 0.06));
      return (0.02 + keep) * (above < 0.05 ? 0.5 : 1.0);
    }
    default:
      return 1.0;
  }
}

// Before the flop the ranking is the starting hands' against the players still to act.
void NarrowPreflop(const Spot& spot, std::span<const int> seats, std::vector<Weights>& ranges) {
  const ComboTable& table = Combos();
  for (const SeenAction& a : spot.history) {
    if (a.street != Street::kPreflop) continue;
    auto it = std::find(seats.begin(), seats.end(), a.seat);
    if (it == seats.end()) continue;
    Weights& w = ranges[static_cast<size_t>(it - seats.begin())];
    const Tendencies& t = TendenciesOf(spot, a.seat);
    int against = a.raises_before == 0 ? std::max(1, a.behind) : 2;
    for (int i = 0; i < kCombos; ++i) {
      double rank = PreflopRank(table.hand_class[static_cast<size_t>(i)], against);
      w[static_cast<size_t>(i)] *= static_cast<float>(PreflopFactor(a, rank, spot.big_blind, t));
    }
  }
}

// Each hand's share of the range below it (ties counting half), by strength.
void RelativeStrengths(const Weights& w, std::span<const int> order, std::vector<float>& relative) {
  double total = 0;
  for (int i : order) total += w[static_cast<size_t>(i)];
  double below = 0;
  for (int i : order) {
    double mine = w[static_cast<size_t>(i)];
    relative[static_cast<size_t>(i)] =
        static_cast<float>(total > 0 ? (below + 0.5 * mine) / total : 0);
    below += mine;
  }
}

// After it, each street's actions rank a hand within what the player still holds.
void NarrowStreet(const Spot& spot, std::span<const int> seats, Street street,
                  std::vector<Weights>& ranges) {
  size_t cards = street == Street::kFlop ? 3 : street == Street::kTurn ? 4 : 5;
  auto acts = [&](const SeenAction& a) {
    return a.street == street && std::find(seats.begin(), seats.end(), a.seat) != seats.end();
  };
  if (std::none_of(spot.history.begin(), spot.history.end(), acts)) return;
  std::span<const Card> board(spot.board.data(), cards);
  std::vector<float> strength = BoardStrengths(board);
  std::vector<int> order = StrengthOrder(strength);
  std::vector<float> relative(kCombos, 0);
  std::uint64_t used = Mask(board);
  const ComboTable& table = Combos();
  for (const SeenAction& a : spot.history) {
    if (!acts(a)) continue;
    BetLine line = LineOf(spot, a);
    Weights& w =
        ranges[static_cast<size_t>(std::find(seats.begin(), seats.end(), a.seat) - seats.begin())];
    RelativeStrengths(w, order, relative);
    const Tendencies& t = TendenciesOf(spot, a.seat);
    for (int i = 0; i < kCombos; ++i) {
      auto k = static_cast<size_t>(i);
      w[k] = (Mask(table.combos[k]) & used)
                 ? 0
                 : w[k] * static_cast<float>(LaterFactor(a, relative[k], t, line));
    }
  }
}

}  // namespace

std::span<const Combo> AllCombos() { return Combos().combos; }

double OpenShare(int behind) {
  static constexpr double kShare[] = {0.5, 0.45, 0.42, 0.28, 0.21, 0.17, 0.15, 0.13, 0.12, 0.11};
  return kShare[std::clamp(behind, 0, 9)];
}

double Keep(double rank, double share) {
  double soft = 0.15 * share + 0.01;
  return 1 / (1 + std::exp((rank - share) / soft));
}

std::vector<float> BoardStrengths(std::span<const Card> board) {
  std::span<const Combo> combos = AllCombos();
  std::uint64_t used = Mask(board);
  std::vector<HandValue> values(kCombos, 0);
  std::vector<int> live;
  live.reserve(kCombos);
  std::array<Card, 7> cards{};
  std::copy(board.begin(), board.end(), cards.begin() + 2);
  for (int i = 0; i < kCombos; ++i) {
    const Combo& c = combos[static_cast<size_t>(i)];
    if (Mask(c) & used) continue;
    cards[0] = c[0];
    cards[1] = c[1];
    values[static_cast<size_t>(i)] = Evaluate(std::span(cards.data(), board.size() + 2));
    live.push_back(i);
  }
  std::sort(live.begin(), live.end(), [&](int a, int b) {
    return values[static_cast<size_t>(a)] < values[static_cast<size_t>(b)];
  });
  std::vector<float> strength(kCombos, 0);
  double total = double(live.size());
  for (size_t k = 0; k < live.size();) {
    size_t end = k;
    HandValue v = values[static_cast<size_t>(live[k])];
    while (end < live.size() && values[static_cast<size_t>(live[end])] == v) ++end;
    double share = (double(k) + 0.5 * double(end - k)) / total;  // ties count half
    for (size_t j = k; j < end; ++j) {
      auto i = static_cast<size_t>(live[j]);
      double bonus = DrawBonus(combos[i], board);
      strength[i] = static_cast<float>(share + bonus * (1 - share));
    }
    k = end;
  }
  return strength;
}

std::vector<int> StrengthOrder(std::span<const float> strength) {
  std::vector<int> order(strength.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    return strength[static_cast<size_t>(a)] < strength[static_cast<size_t>(b)];
  });
  return order;
}

BetLine LineOf(const Spot& spot, const SeenAction& action) {
  if (action.street == Street::kFlop && action.seat == spot.preflop_aggressor &&
      action.raises_before == 0) {
    return BetLine::kCbet;
  }
  for (const SeenAction& a : spot.history) {
    if (&a == &action) break;
    if (a.street == action.street && a.kind == ActionKind::kCheck) return BetLine::kCheckedTo;
  }
  return BetLine::kLead;
}

double Crowd(int players) { return 1 + 0.35 * std::max(0, players - 2); }

double TypicalRaise(const SeenAction& a) {
  int raises = std::clamp(a.raises_before, 0, 3);
  if (raises > 0) return kReraise[raises];
  return OpenShare(a.behind) * (a.callers_before > 0 ? 0.7 : 1.0);
}

double TypicalCall(const SeenAction& a) {
  int raises = std::clamp(a.raises_before, 0, 3);
  if (raises == 0) return kLimp;
  double share = kCallFacingRaise[raises] * (a.behind == 0 && raises == 1 ? 1.5 : 1.0);
  return share * 0.85;  // the best of those that stay in re-raise
}

const Tendencies& TendenciesOf(const Spot& spot, int seat) {
  static const Tendencies kTypical;
  return seat >= 0 && static_cast<size_t>(seat) < spot.reads.size()
             ? spot.reads[static_cast<size_t>(seat)]
             : kTypical;
}

std::vector<Weights> RangesOf(const Spot& spot, std::span<const int> seats) {
  std::vector<Weights> ranges(seats.size());
  for (Weights& w : ranges) w.fill(1.0f);
  NarrowPreflop(spot, seats, ranges);
  for (Street street : {Street::kFlop, Street::kTurn, Street::kRiver}) {
    size_t cards = street == Street::kFlop ? 3 : street == Street::kTurn ? 4 : 5;
    if (spot.board.size() < cards) break;
    NarrowStreet(spot, seats, street, ranges);
  }
  return ranges;
}

std::vector<Weights> OpponentRanges(const Spot& spot) { return RangesOf(spot, spot.opponents); }

}  // namespace engine
