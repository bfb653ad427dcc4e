// Who stands up and who sits down between hands, decided from the table and
// the players alone.
#include "server/seating.h"

#include <gtest/gtest.h>

#include <vector>

namespace server {
namespace {

using Kind = SeatingMove::Kind;

// The cases fill this by position, so the order of the members is part of their meaning: {2} is a
// connected person with 1000 chips, {10, true, true, 0} a connected bot with none.
struct Occupant {
  int64_t account = 0;  // 0: a free seat
  bool bot = false;
  bool connected = true;
  int64_t stack = 1000;
  bool away = false;
};

// The index in seats is the seat number and the length of seats the size of the table. A bot's
// last value in bots says whether it sits at the table, so it has to agree with seats.
struct Case {
  const char* what;
  std::vector<Occupant> seats;
  std::vector<BotAccount> bots;
  bool personWaiting = false;
  bool writable = true;
  std::vector<SeatingMove> moves;
};

TEST(Seating, WhoStandsUpAndWhoSitsDownBetweenHands) {
  const Occupant kFree{};
  const Occupant kAnna{1};
  const Case kCases[] = {
      {"a player without chips stands up",
       {{1, false, true, 0}, {2}, kFree},
       {},
       false,
       true,
       {{Kind::kStandUp, 1, 0, 0}}},
      {"a person away with no connection stands up, one away but connected stays",
       {{1, false, false, 1000, true}, {2, false, true, 1000, true}, kFree},
       {},
       false,
       true,
       {{Kind::kStandUp, 1, 0, 0}}},
      {"at a full table the bot on the highest seat makes room for a waiting person",
       {{10, true}, kAnna, {11, true}},
       {{10, 5000, true}, {11, 5000, true}},
       true,
       true,
       {{Kind::kStandUp, 11, 2, 0}}},
      {"bots take every free seat while nobody waits",
       {kAnna, kFree, kFree, kFree},
       {{10, 5000, false}, {11, 5000, false}, {12, 5000, false}},
       false,
       true,
       {{Kind::kSit, 10, 1, 2000}, {Kind::kSit, 11, 2, 2000}, {Kind::kSit, 12, 3, 2000}}},
      {"bots leave a seat free while a person waits",
       {kAnna, kFree, kFree, kFree},
       {{10, 5000, false}, {11, 5000, false}, {12, 5000, false}},
       true,
       true,
       {{Kind::kSit, 10, 1, 2000}, {Kind::kSit, 11, 2, 2000}}},
      {"a broke bot is refilled and buys in again in its seat, even at a full table",
       {kAnna, {10, true, true, 0}},
       {{10, 100, true}},
       false,
       true,
       {{Kind::kRefill, 10, -1, 0}, {Kind::kRebuy, 10, 1, 2000}}},
      {"a broke bot with enough on its account buys in again with it",
       {{10, true, true, 0}, kAnna, kFree},
       {{10, 700, true}},
       true,
       true,
       {{Kind::kRebuy, 10, 0, 700}}},
      {"while nothing can be written a broke bot stands up",
       {kAnna, {10, true, true, 0}, kFree},
       {{10, 5000, true}},
       false,
       false,
       {{Kind::kStandUp, 10, 1, 0}}},
      {"a broke bot is refilled first and buys in with the most the table allows",
       {kAnna, kFree, kFree},
       {{10, 100, false}},
       false,
       true,
       {{Kind::kRefill, 10, -1, 0}, {Kind::kSit, 10, 1, 2000}}},
      {"a bot with less than the maximum buys in with all it has",
       {kAnna, kFree, kFree},
       {{10, 700, false}},
       false,
       true,
       {{Kind::kSit, 10, 1, 700}}},
      {"while nothing can be written nobody sits down, but the broke still stand up",
       {kAnna, {2, false, true, 0}, kFree},
       {{10, 100, false}, {11, 5000, false}},
       false,
       false,
       {{Kind::kStandUp, 2, 1, 0}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The buy-ins in the expected moves follow from these limits: a bot with 5000 sits down with
    // the maximum of 2000, one with 700 brings all 700, and one with 100 lies below the minimum of
    // 400 and needs a refill first.
    engine::TableConfig config;
    config.seats = static_cast<int>(c.seats.size());
    config.small_blind = 10;
    config.big_blind = 20;
    config.min_buy_in = 400;
    config.max_buy_in = 2000;
    engine::Table table = engine::NewTable(config);
    SeatingInput in;
    in.table = &table;
    for (size_t s = 0; s < c.seats.size(); ++s) {
      const Occupant& o = c.seats[s];
      // Free seats are entered too, before the loop skips them, so that an index here names the
      // same seat as in the engine's table.
      in.seats.push_back({o.account, o.bot, o.connected});
      if (o.account == 0) continue;
      // SitDown gives back a refusal, so false means it worked. Everybody enters with the minimum
      // and gets the stack of the case afterwards, which allows a stack of 0 without a buy-in of
      // 0.
      ASSERT_FALSE(engine::SitDown(table, static_cast<int>(s), "P" + std::to_string(o.account),
                                   config.min_buy_in));
      table.seats[s].stack = o.stack;
      // With a stack of 0 this adds 0 - 400, taking back the buy-in just counted; with 1000 it
      // adds the missing 600.
      table.chips_in += o.stack - config.min_buy_in;  // as if it had sat down with it
      table.seats[s].away = o.away;
    }
    in.bots = c.bots;
    in.personWaiting = c.personWaiting;
    in.refillTo = 10000;
    in.writable = c.writable;
    // The lists are compared in order, so a refill planned after the buy-in that depends on it
    // would fail.
    EXPECT_EQ(PlanSeating(in), c.moves);
  }
}

}  // namespace
}  // namespace server
