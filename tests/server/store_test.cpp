// The database's chip accounting: what a restart gives back after a crash
// at any point between the writes of a hand.
#include "server/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "server/history_db.h"
#include "support/temp_dir.h"

namespace server {
namespace {

class StoreTest : public testing::Test {
 protected:
  void SetUp() override {
    auto s = Store::Open(dir_ / "poker.db");
    ASSERT_TRUE(s) << s.error().text();
    store_ = std::move(*s);
    for (const char* name : {"anna", "bernd", "carla"}) {
      auto row = store_->CreateAccount(name, name, "hash", false);
      ASSERT_TRUE(row);
      ids_.push_back(row->id);
    }
  }
  // Opens the file anew, as a restarted server does, and gives the table's chips back.
  void restart() {
    store_.reset();
    auto s = Store::Open(dir_ / "poker.db");
    ASSERT_TRUE(s);
    store_ = std::move(*s);
    ASSERT_TRUE(store_->ReturnTableChips());
  }
  int64_t balance(int i) { return store_->FindById(ids_[static_cast<size_t>(i)]).value()->balance; }
  void expectConserved() {
    const ChipTotals t = store_->Totals().value();
    EXPECT_EQ(t.balances + t.atTable, t.issued);
  }

  test_support::TempDir dir_;
  std::unique_ptr<Store> store_;
  std::vector<int64_t> ids_;
};

TEST_F(StoreTest, ACrashMidHandGivesBackTheStacksFromTheStartOfTheHand) {
  ASSERT_TRUE(store_->BuyIn(ids_[0], 1000));
  ASSERT_TRUE(store_->BuyIn(ids_[1], 2000));
  // A settled hand: anna won 300 from bernd.
  ASSERT_TRUE(store_->SettleHand({{ids_[0], 1300}, {ids_[1], 1700}}, 1, "Hand #1\n"));
  expectConserved();
  // In the next hand bernd stands up with 1500 left; 200 of his stay in the pot.
  auto left = store_->StandUp(ids_[1], 1500);
  ASSERT_TRUE(left);
  EXPECT_EQ(*left, 8000 + 1500);
  expectConserved();
  // carla sits down while the hand goes on.
  ASSERT_TRUE(store_->BuyIn(ids_[2], 400));
  restart();  // the hand never finished: it is void
  EXPECT_EQ(balance(0), 9000 + 1300);
  EXPECT_EQ(balance(1), 8000 + 1700);
  EXPECT_EQ(balance(2), 10000);
  EXPECT_EQ(store_->Totals().value().atTable, 0);
  expectConserved();
  ASSERT_EQ(store_->LastHands(10).value().size(), 1u);
  EXPECT_EQ(store_->LastHandNumber().value(), 1);
}

TEST_F(StoreTest, ASettledHandIsFinalAndWhoLeftMidHandKeepsWhatTheyTook) {
  ASSERT_TRUE(store_->BuyIn(ids_[0], 1000));
  ASSERT_TRUE(store_->BuyIn(ids_[1], 1000));
  ASSERT_TRUE(store_->StandUp(ids_[1], 900));  // 100 left in the pot, which anna wins
  ASSERT_TRUE(store_->SettleHand({{ids_[0], 1100}}, 7, "Hand #7\n"));
  restart();
  EXPECT_EQ(balance(0), 10100);
  EXPECT_EQ(balance(1), 9900);
  expectConserved();
}

TEST_F(StoreTest, BuyInBeyondTheBalanceIsRefusedAndRefillIsRecorded) {
  EXPECT_FALSE(store_->BuyIn(ids_[0], 10001));
  ASSERT_TRUE(store_->BuyIn(ids_[0], 9900));
  auto r = store_->Refill(ids_[0]);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, 10000);
  EXPECT_EQ(store_->Totals().value().issued, 3 * 10000 + 9900);
  expectConserved();
  auto taken = store_->CreateAccount("ANNA", "anna", "hash", false);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().code(), base::ErrorCode::kInvalidArgument);
  // "rn" passes for "m": Bemd would pass for bernd.
  auto alike = store_->CreateAccount("Bemd", "bemd", "hash", false);
  ASSERT_FALSE(alike);
  EXPECT_EQ(alike.error().code(), base::ErrorCode::kInvalidArgument);
  EXPECT_NE(alike.error().text().find("bernd"), std::string::npos) << alike.error().text();
}

TEST_F(StoreTest, LastHandsComeOldestFirst) {
  for (int64_t h = 1; h <= 5; ++h) {
    ASSERT_TRUE(store_->SettleHand({}, h, "Hand #" + std::to_string(h) + "\n"));
  }
  auto last = store_->LastHands(3).value();
  ASSERT_EQ(last.size(), 3u);
  EXPECT_EQ(last[0].hand, 3);
  EXPECT_EQ(last[2].record, "Hand #5\n");
}

TEST(StoreOpen, ADamagedOrEmptyDatabaseIsRefusedAndANewOneIsPrivate) {
  test_support::TempDir dir;
  {
    auto fresh = Store::Open(dir / "new.db");
    ASSERT_TRUE(fresh) << fresh.error().text();
    ASSERT_TRUE((*fresh)->CreateAccount("anna", "anna", "hash", false));
  }
  struct stat st {};
  ASSERT_EQ(::stat((dir / "new.db").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "password hashes readable by others";

  // Every page after the first overwritten, as a failing disk or a stray
  // program would leave it.
  {
    std::ifstream in(dir / "new.db", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 4096u);
    std::fill(bytes.begin() + 4096, bytes.end(), '\xa5');
    std::ofstream(dir / "damaged.db", std::ios::binary) << bytes;
  }
  std::ofstream(dir / "empty.db").close();

  struct Case {
    const char* file;
    const char* says;
  };
  const Case kCases[] = {{"damaged.db", "beschädigt"}, {"empty.db", "leer"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    auto store = Store::Open(dir / c.file);
    ASSERT_FALSE(store) << "opened";
    EXPECT_NE(store.error().text().find(c.says), std::string::npos) << store.error().text();
  }
  // The empty file is left as it was, not made into a new database.
  ASSERT_EQ(::stat((dir / "empty.db").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
}

// Each call deletes at most one batch, the oldest hands first, and never one
// of the newest keep by number, gaps in the numbers (void hands) included.
TEST_F(StoreTest, PruningDeletesTheOldestHandsOneBatchAtATime) {
  // Hands 1 to 30 without 11 to 15, which were void.
  for (int64_t h = 1; h <= 30; ++h) {
    if (h >= 11 && h <= 15) continue;
    ASSERT_TRUE(store_->SettleHand({}, h, "x"));
  }
  struct Case {
    int64_t keep;
    int64_t batch;
    int64_t deleted;
    int64_t oldest;  // the oldest hand left
  };
  const Case kCases[] = {
      {20, 4, 4, 5},     // of 1-10 (keep 11-30), 4 at a time
      {20, 4, 4, 9},     //
      {20, 4, 2, 16},    // the last two of them
      {20, 4, 0, 16},    // nothing left to delete
      {10, 100, 5, 21},  // a smaller keep: 16-20
      {1, 100, 9, 30},   // only the newest stays
      {1, 100, 0, 30},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "keep " << c.keep << " batch " << c.batch);
    auto deleted = store_->PruneHands(c.keep, c.batch);
    ASSERT_TRUE(deleted) << deleted.error().text();
    EXPECT_EQ(*deleted, c.deleted);
    auto left = store_->LastHands(100).value();
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.front().hand, c.oldest);
    EXPECT_EQ(left.back().hand, 30);
  }
  EXPECT_EQ(store_->LastHandNumber().value(), 30);
}

// Opening reads the accounts and the chips, not the history, which is nearly
// all of a large file: a damaged page among old hands goes unnoticed until
// the full check is asked for, and the newest hands are still there.
TEST(StoreOpen, TheQuickCheckLeavesTheHistoryToTheFullCheck) {
  test_support::TempDir dir;
  const std::string db = dir / "poker.db";
  ASSERT_NO_FATAL_FAILURE(server_test::FillHistory(db, 20000));
  const int64_t page = server_test::MiddleHistoryPage(db);
  ASSERT_NO_FATAL_FAILURE(server_test::DamagePage(db, page));

  auto full = Store::Open(db, DbCheck::kFull);
  ASSERT_FALSE(full) << "page " << page << " was damaged";
  EXPECT_NE(full.error().text().find("beschädigt"), std::string::npos) << full.error().text();

  auto quick = Store::Open(db);
  ASSERT_TRUE(quick) << quick.error().text();
  EXPECT_EQ((*quick)->LastHandNumber().value(), 20000);
  auto last = (*quick)->LastHands(3);
  ASSERT_TRUE(last) << last.error().text();
  ASSERT_EQ(last->size(), 3u);
  EXPECT_EQ(last->front().hand, 19998);
  ASSERT_TRUE((*quick)->FindByKey("anna").value());
}

}  // namespace
}  // namespace server
