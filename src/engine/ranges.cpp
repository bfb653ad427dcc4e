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

double PreflopFactor(const SeenAction& a, double rank, std::int64_t big_blind) {
  int raises = std::min(a.raises_before, 3);
  switch (a.kind) {
    case ActionKind::kCheck:
      return rank < 0.05 ? 0.3 : 1.0;  // the best hands would have raised
    case ActionKind::kCall: {
      if (raises == 0) {  // a limp or the small blind completing
        double share = std::min(0.7, 2 * OpenShare(a.behind));
        return (0.1 * share + Keep(rank, share)) * (rank < 0.04 ? 0.35 : 1.0);
      }
      double share = kCallFacingRaise[raises];
      if (a.behind == 0 && raises == 1) share *= 1.5;  // the big blind defends wider
      double top = share / 4;
      return (0.1 * share + Keep(rank, share)) * (rank < top ? 0.4 : 1.0);
    }
    case ActionKind::kBet:
    case ActionKind::kRaise: {
      double share =
          raises == 0 ? OpenShare(a.behind) * (a.callers_before > 0 ? 0.7 : 1.0) : kReraise[raises];
      if (raises == 0 && a.to > 4 * big_blind) share *= 0.8;
      return 0.1 * share + Keep(rank, share);
    }
    default:
      return 1.0;
  }
}

double LaterFactor(const SeenAction& a, double relative) {
  double above = 1 - relative;  // the share of the range that is stronger
  // Into several players a bet or a raise needs more, and the river leaves no draws to bet.
  double crowd = 1 + 0.35 * std::max(0, a.players - 2);
  bool river = a.street == Street::kRiver;
  switch (a.kind) {
    case ActionKind::kCheck:
      return above < 0.1 ? 0.45 : 1.0;  // strong hands mostly bet
    case ActionKind::kBet: {
      double size = double(a.to) / double(std::max<std::int64_t>(1, a.pot_before));
      double share = std::clamp(0.5 - 0.1 * size, 0.3, 0.5) / crowd;
      double bluffs = relative < 0.3 ? 0.1 : 0.04;
      return bluffs + (1 - bluffs) * Keep(above, share);
    }
    case ActionKind::kRaise: {
      double share = (river ? 0.12 : 0.2) / std::max(1, a.raises_before) / crowd;
      return 0.04 + 0.96 * Keep(above, share);
    }
    case ActionKind::kCall: {
      std::int64_t price = a.to - a.own_before;
      double odds = double(price) / double(std::max<std::int64_t>(1, a.pot_before + price));
      // A call of a raise, or behind someone who called it, needs a hand that stands it.
      double need = 0.2 + 0.8 * odds + 0.2 * std::max(0, a.raises_before - 1) +
                    0.1 * std::min(a.callers_before, 2);
      if (river) need += 0.1;
      double keep = 1 / (1 + std::exp((std::min(need, 0.95) - relative) / 0.06));
      return (0.02 + keep) * (above < 0.05 ? 0.5 : 1.0);
    }
    default:
      return 1.0;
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

std::vector<Weights> OpponentRanges(const Spot& spot) {
  const ComboTable& table = Combos();
  std::vector<Weights> ranges(spot.opponents.size());
  for (Weights& w : ranges) w.fill(1.0f);
  auto index_of = [&](int seat) {
    auto it = std::find(spot.opponents.begin(), spot.opponents.end(), seat);
    return it == spot.opponents.end() ? -1 : static_cast<int>(it - spot.opponents.begin());
  };

  // Before the flop the ranking is the starting hands' against the players still to act.
  for (const SeenAction& a : spot.history) {
    if (a.street != Street::kPreflop) continue;
    int o = index_of(a.seat);
    if (o < 0) continue;
    Weights& w = ranges[static_cast<size_t>(o)];
    int against = a.raises_before == 0 ? std::max(1, a.behind) : 2;
    for (int i = 0; i < kCombos; ++i) {
      double rank = PreflopRank(table.hand_class[static_cast<size_t>(i)], against);
      w[static_cast<size_t>(i)] *= static_cast<float>(PreflopFactor(a, rank, spot.big_blind));
    }
  }

  // After it, each street's actions rank a hand within what the player still holds.
  for (Street street : {Street::kFlop, Street::kTurn, Street::kRiver}) {
    size_t cards = street == Street::kFlop ? 3 : street == Street::kTurn ? 4 : 5;
    if (spot.board.size() < cards) break;
    bool any = false;
    for (const SeenAction& a : spot.history)
      any = any || (a.street == street && index_of(a.seat) >= 0);
    if (!any) continue;
    std::vector<float> strength = BoardStrengths(std::span(spot.board.data(), cards));
    std::vector<int> order(kCombos);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      return strength[static_cast<size_t>(a)] < strength[static_cast<size_t>(b)];
    });
    std::vector<float> relative(kCombos, 0);
    for (const SeenAction& a : spot.history) {
      if (a.street != street) continue;
      int o = index_of(a.seat);
      if (o < 0) continue;
      Weights& w = ranges[static_cast<size_t>(o)];
      double total = 0;
      for (int i : order) total += w[static_cast<size_t>(i)];
      if (total <= 0) continue;
      double below = 0;
      for (int i : order) {
        double mine = w[static_cast<size_t>(i)];
        relative[static_cast<size_t>(i)] = static_cast<float>((below + 0.5 * mine) / total);
        below += mine;
      }
      std::uint64_t board = Mask(std::span(spot.board.data(), cards));
      for (int i = 0; i < kCombos; ++i) {
        auto k = static_cast<size_t>(i);
        if (Mask(table.combos[k]) & board) {
          w[k] = 0;
          continue;
        }
        w[k] *= static_cast<float>(LaterFactor(a, relative[k]));
      }
    }
  }
  return ranges;
}

}  // namespace engine
