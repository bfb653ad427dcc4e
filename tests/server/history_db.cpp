/*
 * Makes databases with a history of hands and damages them on purpose. FillHistory writes up to 16
 * hands through the store and multiplies them with plain SQL; MiddleHistoryPage finds a page in
 * the midst of them, and DamagePage overwrites a page in the file itself, past SQLite. The helpers
 * open the file anew on each call and share no state, so a page number holds only as long as the
 * database is not changed in between.
 */
#include "server/history_db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "server/store.h"
#include "server/stored_hand.h"

namespace server_test {
namespace {

using engine::ActionKind;
using engine::Street;

engine::Card card(const char* text) { return engine::ParseCard(text).value(); }

// Runs sql on the file with a connection of its own.
void exec(const std::string& path, const std::string& sql) {
  sqlite3* raw = nullptr;
  // Without the CREATE flag a missing file is an error instead of a new, empty database.
  const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  // Owned before rc is checked, because a failed open can still hand back a connection that has to
  // be closed.
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  ASSERT_EQ(rc, SQLITE_OK) << path;
  char* msg = nullptr;
  if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    const std::string text = msg != nullptr ? msg : "?";
    sqlite3_free(msg);
    FAIL() << sql << ": " << text;
  }
}

}  // namespace

// The same hand for each number; only the hand field differs.
engine::HandRecord SampleHand(int64_t number) {
  engine::HandRecord h;
  h.hand = number;
  h.button = 4;
  h.small_blind = 10;
  h.big_blind = 20;
  const char* names[] = {"Anna", "Bernd", "Cäsar", "Dora", "Emil"};
  const int64_t stacks[] = {2847, 1256, 400, 2993, 1765};
  const char* holes[][2] = {{"8c", "Ah"}, {"6h", "3d"}, {"9d", "9h"}, {"2s", "5d"}, {"8s", "Ac"}};
  for (int i = 0; i < 5; ++i) {
    h.seats.push_back({i, names[i], stacks[i], {card(holes[i][0]), card(holes[i][1])}});
  }
  // The two amounts are the action's own and the seat's total on that street: seat 0 calls 50 on
  // top of its small blind of 10 and stands at 60. For a raise the first is the step above the bet
  // before it: 40 from 20 to 60, and on the flop 660 from 340 to 1000.
  h.actions = {
      {Street::kPreflop, 0, ActionKind::kSmallBlind, 10, 10, false},
      {Street::kPreflop, 1, ActionKind::kBigBlind, 20, 20, false},
      {Street::kPreflop, 2, ActionKind::kRaise, 40, 60, false},
      {Street::kPreflop, 3, ActionKind::kFold, 0, 0, false},
      {Street::kPreflop, 4, ActionKind::kCall, 60, 60, false},
      {Street::kPreflop, 0, ActionKind::kCall, 50, 60, false},
      {Street::kPreflop, 1, ActionKind::kFold, 0, 20, true},
      {Street::kFlop, 0, ActionKind::kCheck, 0, 0, false},
      {Street::kFlop, 2, ActionKind::kBet, 340, 340, false},
      {Street::kFlop, 4, ActionKind::kRaise, 660, 1000, false},
      {Street::kFlop, 0, ActionKind::kCall, 1000, 1000, false},
      {Street::kTurn, 0, ActionKind::kCheck, 0, 0, false},
      {Street::kTurn, 4, ActionKind::kCheck, 0, 0, false},
      {Street::kRiver, 0, ActionKind::kBet, 500, 500, false},
      {Street::kRiver, 4, ActionKind::kCall, 500, 500, false},
  };
  h.board = {card("3h"), card("Qd"), card("9s"), card("Qh"), card("Th")};
  // The first pot ends where seat 2 is all in with its 400: 20 from seat 1, then 60 and 340 from
  // each of seats 0, 2 and 4 make 1220.
  h.pots = {{1220, {0, 2, 4}, {{2, 1220}}}, {2120, {0, 4}, {{0, 1060}, {4, 1060}}}};
  // Seat 2 has nines full of queens. Seats 0 and 4 both play the board's queens with ace, ten and
  // nine, so they tie.
  h.showdown = {{2, {card("9d"), card("9h")}, engine::Category::kFullHouse},
                {0, {card("8c"), card("Ah")}, engine::Category::kOnePair},
                {4, {card("8s"), card("Ac")}, engine::Category::kOnePair}};
  h.winners = {{0, 1060}, {2, 1220}, {4, 1060}};
  h.complete = true;
  return h;
}

void FillHistory(const std::string& path, int64_t count) {
  {
    auto store = server::Store::Open(path);
    ASSERT_TRUE(store) << store.error().text();
    for (const char* name : {"anna", "bernd"}) {
      ASSERT_TRUE((*store)->CreateAccount(name, name, "hash", false));
    }
    for (int64_t n = 1; n <= std::min<int64_t>(count, 16); ++n) {
      auto st = (*store)->SettleHand({}, n, server::EncodeHand(SampleHand(n)));
      ASSERT_TRUE(st) << st.error().text();
    }
  }
  // The rest are copies of the first under the next numbers, doubling the
  // history each round.
  for (int64_t have = std::min<int64_t>(count, 16); have < count;) {
    // For a count of 100 the history grows from 16 to 32 and 64, and the last round adds just the
    // 36 still wanted.
    const int64_t add = std::min(have, count - have);
    // The copies are renumbered in a temporary table before they go in, so hands 1 to add become
    // have + 1 to have + add and meet no number in use. The other columns stay as they are. The
    // macro ends the loop on a failure, since an ASSERT inside exec returns from exec alone.
    ASSERT_NO_FATAL_FAILURE(exec(
        path, "BEGIN; CREATE TEMP TABLE copy AS SELECT * FROM hands ORDER BY hand LIMIT " +
                  std::to_string(add) + "; UPDATE copy SET hand = hand + " + std::to_string(have) +
                  "; INSERT INTO hands SELECT * FROM copy; DROP TABLE copy; COMMIT;"));
    have += add;
  }
}

int64_t MiddleHistoryPage(const std::string& path) {
  sqlite3* raw = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  // The leaves of the history's tree in the order of their hands.
  const char* sql =
      "SELECT pageno FROM dbstat WHERE name = 'hands' AND pagetype = 'leaf' ORDER BY path "
      "LIMIT 1 OFFSET (SELECT COUNT(*) / 2 FROM dbstat WHERE name = 'hands' AND pagetype = "
      "'leaf')";
  sqlite3_stmt* stmt = nullptr;
  // Needs an SQLite built with the dbstat table. With nine leaves the offset is 4, which picks the
  // fifth.
  EXPECT_EQ(sqlite3_prepare_v2(db.get(), sql, -1, &stmt, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db.get());
  // SQLite numbers its pages from 1, so 0 is free to mean that none was found.
  const int64_t page = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
  sqlite3_finalize(stmt);
  EXPECT_GT(page, 0) << "no leaf page of the history";
  return page;
}

int64_t OldestHand(const std::string& path) {
  sqlite3* raw = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  // Waits up to five seconds for a lock that another connection holds, instead of failing at once.
  sqlite3_busy_timeout(db.get(), 5000);
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(
      sqlite3_prepare_v2(db.get(), "SELECT COALESCE(MIN(hand), 0) FROM hands", -1, &stmt, nullptr),
      SQLITE_OK)
      << sqlite3_errmsg(db.get());
  // An empty history gives 0 through COALESCE; -1 means that the query itself failed.
  const int64_t oldest = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  return oldest;
}

// A connection that has the page in its cache may go on reading the old content.
void DamagePage(const std::string& path, int64_t page) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(f) << path;
  // The page size, big-endian at offset 16 of the header; 1 stands for 65536.
  unsigned char size[2] = {};
  f.seekg(16);
  f.read(reinterpret_cast<char*>(size), 2);
  // The bytes 16 and 0, for instance, give 4096.
  const int64_t pageSize = size[0] == 0 && size[1] == 1 ? 65536 : size[0] * 256 + size[1];
  // Also stops a file too short to have a header, where the size stays 0.
  ASSERT_GE(pageSize, 512);
  // Page 1 starts at offset 0, so with pages of 4096 bytes page 3 starts at 8192.
  f.seekp((page - 1) * pageSize);
  const std::string garbage(static_cast<size_t>(pageSize), '\xa5');
  f.write(garbage.data(), pageSize);
  ASSERT_TRUE(f) << "page " << page;
}

}  // namespace server_test
