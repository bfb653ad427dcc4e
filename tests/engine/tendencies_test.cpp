// What the bots learn of a player from finished hands: nothing much from a few, and from a
// hundred how much more or less than a typical player they raise, call, c-bet, bet and fold.
#include "engine/tendencies.h"

#include <gtest/gtest.h>

#include <variant>

#include "table_support.h"

namespace engine {
namespace {

// Heads-up: the button raises, the big blind calls, checks the flop and folds to the c-bet.
void PlayRaiseCbetFold(std::vector<PlayerCounts>& counts) {
  Table table = testing::TableWith({2000, 2000});
  StartHand(table, testing::DeckFor({"9d 3s", "Ah Kd"}, "Kc 8s 4d"));
  for (const char* step : {"0 raise 60", "1 call", "1 check", "0 bet 60", "1 fold"}) {
    ASSERT_TRUE(std::holds_alternative<Events>(testing::Play(table, step))) << step;
  }
  ASSERT_FALSE(HandLive(table));
  Observe(table.record, counts);
}

TEST(Tendencies, FewHandsSayLittleAHundredSayMuch) {
  std::vector<PlayerCounts> counts(2);
  for (int hand = 0; hand < 5; ++hand) PlayRaiseCbetFold(counts);
  for (const PlayerCounts& c : counts) {
    Tendencies t = Read(c);
    for (double factor : {t.open, t.call, t.cbet, t.lead, t.fold}) EXPECT_NEAR(factor, 1, 0.25);
  }
  for (int hand = 5; hand < 100; ++hand) PlayRaiseCbetFold(counts);
  EXPECT_EQ(counts[0].hands, 100);
  Tendencies raiser = Read(counts[0]), folder = Read(counts[1]);
  EXPECT_GT(raiser.open, 1.8);   // raised every hand first in
  EXPECT_GT(raiser.cbet, 1.5);   // and c-bet every flop
  EXPECT_GT(folder.call, 2.5);   // called every raise in the big blind
  EXPECT_GT(folder.fold, 1.8);   // folded to every bet
  EXPECT_LT(folder.lead, 0.3);   // and never bet first on the flop
  EXPECT_LT(folder.raise, 0.3);  // nor raised one
  EXPECT_EQ(raiser.fold, 1);     // never faced a bet: nothing known
}

// Moves the engine made for a seat whose time ran out say nothing of the player.
TEST(Tendencies, TimedOutMovesDoNotCount) {
  std::vector<PlayerCounts> counts(2);
  Table table = testing::TableWith({2000, 2000});
  StartHand(table, testing::DeckFor({"9d 3s", "Ah Kd"}, "Kc 8s 4d"));
  ASSERT_TRUE(std::holds_alternative<Events>(testing::Play(table, "0 raise 60")));
  TimeOut(table);  // the big blind folds
  Observe(table.record, counts);
  EXPECT_EQ(counts[1].hands, 1);
  EXPECT_EQ(counts[1].call_pre.typical, 0);
  EXPECT_GT(counts[0].raise_pre.done, 0);
}

}  // namespace
}  // namespace engine
