/*
 * Plans, without changing the table, who stands up, rebuys or sits between two hands. The first
 * pass clears or refills seats that cannot play on, the next frees a seat for a waiting person,
 * and the last fills seats with bots. The passes share taken, which tracks the seats as they will
 * be after the moves so far. Moves are listed in the order they build on each other: a refill
 * precedes the buy-in it pays for.
 */
#include "server/seating.h"

#include <algorithm>

namespace server {
namespace {

// A bot's buy-in from its balance, refilled first when that is below the minimum (the refill
// goes into moves); 0 when even then it cannot buy in.
int64_t BotBuyIn(const SeatingInput& in, const BotAccount& bot, std::vector<SeatingMove>& moves) {
  const engine::TableConfig& config = in.table->config;
  int64_t balance = bot.balance;
  if (balance < config.min_buy_in) {
    moves.push_back({SeatingMove::Kind::kRefill, bot.account, -1, 0});
    balance = std::max(balance, in.refillTo);
  }
  // With buy-ins from 400 to 2000, a balance of 5000 brings 2000 and one of 700 brings all 700.
  const int64_t buyIn = std::min(balance, config.max_buy_in);
  return buyIn < config.min_buy_in ? 0 : buyIn;
}

const BotAccount* FindBot(const SeatingInput& in, int64_t account) {
  auto it = std::find_if(in.bots.begin(), in.bots.end(),
                         [&](const BotAccount& b) { return b.account == account; });
  return it == in.bots.end() ? nullptr : &*it;
}

}  // namespace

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
    // A person must be both disconnected and away to lose the seat; a bot leaves here only when
    // broke.
    const bool gone = !h.bot && !h.connected && engine::IsAway(table, s);
    if (!broke && !gone) continue;
    // When in.writable is false no bot is looked up, so a broke bot stands up instead of rebuying.
    if (const BotAccount* bot = h.bot && in.writable ? FindBot(in, h.account) : nullptr) {
      if (const int64_t buyIn = BotBuyIn(in, *bot, moves); buyIn > 0) {
        moves.push_back({SeatingMove::Kind::kRebuy, h.account, s, buyIn});
        continue;
      }
    }
    moves.push_back({SeatingMove::Kind::kStandUp, h.account, s, 0});
    taken[static_cast<size_t>(s)] = false;
  }
  auto freeSeats = [&] { return static_cast<int>(std::count(taken.begin(), taken.end(), false)); };

  if (freeSeats() == 0 && in.personWaiting) {
    // Searches from the highest seat down and gives up one bot at most.
    for (int s = seatCount - 1; s >= 0; --s) {
      const SeatHolder& h = in.seats[static_cast<size_t>(s)];
      if (h.account == 0 || !h.bot) continue;
      moves.push_back({SeatingMove::Kind::kStandUp, h.account, s, 0});
      taken[static_cast<size_t>(s)] = false;
      break;
    }
  }
  if (!in.writable) return moves;

  const int keepFree = in.personWaiting ? 1 : 0;
  for (const BotAccount& bot : in.bots) {
    if (bot.seated) continue;
    // With a person waiting and three seats free, two bots may sit and the third seat stays open.
    if (freeSeats() <= keepFree) break;
    const int64_t buyIn = BotBuyIn(in, bot, moves);
    if (buyIn == 0) continue;
    const auto first = std::find(taken.begin(), taken.end(), false);
    const int seat = static_cast<int>(first - taken.begin());
    moves.push_back({SeatingMove::Kind::kSit, bot.account, seat, buyIn});
    *first = true;
  }
  return moves;
}

}  // namespace server
