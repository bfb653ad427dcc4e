// The history's compact records: what goes in comes out, what is no record
// is refused, and the printed history reads old and new rows alike.
#include "server/stored_hand.h"

#include <gtest/gtest.h>

#include "server/history.h"
#include "server/history_db.h"

namespace server {
namespace {

TEST(StoredHand, EveryPartOfTheRecordComesBack) {
  const engine::HandRecord sample = server_test::SampleHand(7);
  struct Case {
    const char* what;
    engine::HandRecord hand;
  };
  std::vector<Case> cases = {{"showdown with a side pot", sample}};
  {
    engine::HandRecord h = sample;  // won by folds, the raise went back
    h.showdown.clear();
    h.board.clear();
    h.returned_seat = 2;
    h.returned = 40;
    h.actions.resize(5);
    cases.push_back({"won by folds", h});
  }
  {
    engine::HandRecord h = sample;  // chips in the millions, ten seats, a seat's last
    h.hand = int64_t{1} << 40;
    h.small_blind = 5'000'000;
    h.big_blind = 10'000'000'000;
    h.seats.resize(10, h.seats[0]);
    h.seats[9].seat = 9;
    h.seats[9].name = "Zoë_9";
    h.winners = {{9, (int64_t{1} << 62) + 1}};
    cases.push_back({"large numbers", h});
  }
  {
    engine::HandRecord h = sample;
    h.complete = false;
    h.seats.clear();
    h.actions.clear();
    h.pots.clear();
    h.winners.clear();
    cases.push_back({"empty", h});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = EncodeHand(c.hand);
    auto back = DecodeHand(bytes, c.hand.hand);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(*back, c.hand);
    EXPECT_EQ(FormatHand(*back), FormatHand(c.hand));
  }
  // What makes the history small: a quarter of the printed text, or less.
  EXPECT_LE(EncodeHand(sample).size() * 4, FormatHand(sample).size());
}

TEST(StoredHand, BytesThatAreNoRecordAreRefused) {
  const std::string good = EncodeHand(server_test::SampleHand(7));
  // Cut off anywhere, the record is incomplete.
  for (size_t n = 0; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(DecodeHand(good.substr(0, n), 7));
  }
  // Where the first seat's parts lie: its name after its length, its first
  // card after the name and a stack of two bytes.
  const size_t name = good.find("Anna");
  ASSERT_NE(name, std::string::npos);
  const size_t firstCard = name + 4 + 2;
  ASSERT_EQ(static_cast<engine::Card>(good[firstCard]), engine::ParseCard("8c"));
  struct Case {
    const char* what;
    size_t at;
    char byte;
  };
  const Case kCases[] = {
      {"a later format", 0, 2},
      {"unknown flags", 1, 0x11},
      {"a control character in a name", name + 1, '\x1b'},
      {"a bad UTF-8 byte in a name", name + 1, '\xff'},
      {"a card beyond the deck", firstCard, 52},
      {"a negative count of seats", name - 3, 0x7f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::string bad = good;
    bad[c.at] = c.byte;
    auto r = DecodeHand(bad, 7);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().text().find("Hand #7"), std::string::npos) << r.error().text();
  }
  // More seats than bytes are left is refused before anything is made for them.
  EXPECT_FALSE(DecodeHand(good.substr(0, name - 3) + "\xfe\xff\xff\xff\x0f", 7));
  EXPECT_FALSE(DecodeHand(good + '\0', 7)) << "trailing bytes";
}

// The history printed from rows old and new: text as it was kept, records
// written out, a damaged record named in its place without hiding the others.
TEST(StoredHand, TheHistoryPrintsOldTextNewRecordsAndSaysWhichIsDamaged) {
  const engine::HandRecord hand = server_test::SampleHand(2);
  const std::vector<HandRow> rows = {
      {1, 0, "Hand #1 (alt)\n", ""},
      {2, 60, "", EncodeHand(hand)},
      {3, 120, "", "\x01kaputt"},
  };
  const std::string out = FormatHistory(rows);
  EXPECT_EQ(out,
            "── 1970-01-01 00:00:00 UTC\nHand #1 (alt)\n\n"
            "── 1970-01-01 00:01:00 UTC\n" +
                FormatHand(hand) +
                "\n"
                "── 1970-01-01 00:02:00 UTC\nHand #3: gespeicherte Daten nicht lesbar\n\n");
}

}  // namespace
}  // namespace server
