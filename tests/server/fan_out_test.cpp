// What a change at the table sends: per view the events and the snapshot,
// byte for byte what encoding them one by one gives, with each seat's own
// cards only in that seat's lines and the snapshot marked as such.
#include "server/fan_out.h"

#include <gtest/gtest.h>

#include "engine/rng.h"
#include "engine/table_support.h"
#include "protocol/codec.h"
#include "server/wire/state_wire.h"
#include "server/wire/table_wire.h"

namespace server {
namespace {

std::string OneByOne(const engine::Table& table, const engine::Events& events, uint64_t seq,
                     int viewer) {
  const int64_t hand = engine::HandNumber(table);
  std::string out;
  for (const engine::Event& e : events) out += protocol::EncodeLine(0, hand, ToMessage(e));
  return out + protocol::EncodeLine(seq, hand, ToStateView(engine::View(table, viewer)));
}

TEST(FanOut, EachViewGetsTheEventsAndItsOwnSnapshot) {
  engine::Table table = engine::testing::TableWith({1000, 1000, 0});
  engine::Rng rng = engine::SeededRng(3);
  const engine::Events dealt = engine::StartHand(table, engine::ShuffledDeck(rng));
  ASSERT_FALSE(dealt.empty());
  struct Case {
    const char* what;
    engine::Events events;
  };
  const Case kCases[] = {{"a hand is dealt", dealt}, {"a snapshot alone", {}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Seat 2 is empty and seat 1's player is not among the viewers.
    const int viewers[] = {-1, 0, -1, 0};
    const ViewLines lines = FanOut(table, c.events, 41, viewers);
    for (const int viewer : {-1, 0}) {
      SCOPED_TRACE(viewer);
      const SharedLines& mine = LinesFor(lines, viewer);
      ASSERT_TRUE(mine.text);
      EXPECT_EQ(*mine.text, OneByOne(table, c.events, 41, viewer));
      EXPECT_EQ(mine.count, c.events.size() + 1);
      // The snapshot is marked, so that a reader far behind may skip it for a newer one.
      ASSERT_LE(mine.snapshotAt, mine.text->size());
      EXPECT_EQ(mine.text->substr(mine.snapshotAt), OneByOne(table, {}, 41, viewer));
    }
    EXPECT_NE(*LinesFor(lines, -1).text, *LinesFor(lines, 0).text) << "the watcher sees cards";
    EXPECT_FALSE(LinesFor(lines, 1).text);
    EXPECT_FALSE(LinesFor(lines, 2).text);
  }
}

}  // namespace
}  // namespace server
