#include "server/seating.h"

#include <algorithm>

namespace server {

std::vector<SeatingMove> PlanSeating(const SeatingInput& in) {
  std::vector<SeatingMove> moves;
  const engine::Table& table = *in.table;
  if (engine::HandLive(table)) return moves;
  const int seatCount = static_cast<int>(in.seats.size());
  std::vector<bool> taken(in.seats.size());
  for (int s = 0; s < seatCount; ++s) {
    const SeatHolder& h = in.seats[static_cast<size_t>(s)];
    taken[static_cast<size_t>(s)] = table.seats[static_cast<size_t>(s)].occupied;
    if (h.account == 0) continue;
    const bool broke = table.seats[static_cast<size_t>(s)].stack <= 0;
    const bool gone = !h.bot && !h.connected && engine::IsAway(table, s);
    if (!broke && !gone) continue;
    moves.push_back({SeatingMove::Kind::kStandUp, h.account, s, 0});
    taken[static_cast<size_t>(s)] = false;
  }
  auto freeSeats = [&] { return static_cast<int>(std::count(taken.begin(), taken.end(), false)); };

  if (freeSeats() == 0 && in.personWaiting) {
    for (int s = seatCount - 1; s >= 0; --s) {
      const SeatHolder& h = in.seats[static_cast<size_t>(s)];
      if (h.account == 0 || !h.bot) continue;
      moves.push_back({SeatingMove::Kind::kStandUp, h.account, s, 0});
      taken[static_cast<size_t>(s)] = false;
      break;
    }
  }
  if (!in.writable) return moves;

  const int64_t minBuyIn = table.config.min_buy_in;
  const int64_t maxBuyIn = table.config.max_buy_in;
  for (const BotAccount& bot : in.bots) {
    if (bot.seated) continue;
    if (freeSeats() < 2) break;
    int64_t balance = bot.balance;
    if (balance < minBuyIn) {
      moves.push_back({SeatingMove::Kind::kRefill, bot.account, -1, 0});
      balance = std::max(balance, in.refillTo);
    }
    const int64_t buyIn = std::min(balance, maxBuyIn);
    if (buyIn < minBuyIn) continue;
    const auto first = std::find(taken.begin(), taken.end(), false);
    const int seat = static_cast<int>(first - taken.begin());
    moves.push_back({SeatingMove::Kind::kSit, bot.account, seat, buyIn});
    *first = true;
  }
  return moves;
}

}  // namespace server
