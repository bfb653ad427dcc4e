// The database's chip accounting: what a restart gives back after a crash
// at any point between the writes of a hand.
#include "server/store.h"

#include <gtest/gtest.h>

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
  int64_t balance(int i) { return store_->FindById(ids_[static_cast<size_t>(i)])->balance; }
  void expectConserved() {
    const ChipTotals t = store_->Totals();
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
  EXPECT_EQ(store_->Totals().atTable, 0);
  expectConserved();
  ASSERT_EQ(store_->LastHands(10).size(), 1u);
  EXPECT_EQ(store_->LastHandNumber(), 1);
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
  EXPECT_EQ(store_->Totals().issued, 3 * 10000 + 9900);
  expectConserved();
  auto taken = store_->CreateAccount("ANNA", "anna", "hash", false);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().code(), base::ErrorCode::kInvalidArgument);
}

TEST_F(StoreTest, LastHandsComeOldestFirst) {
  for (int64_t h = 1; h <= 5; ++h) {
    ASSERT_TRUE(store_->SettleHand({}, h, "Hand #" + std::to_string(h) + "\n"));
  }
  auto last = store_->LastHands(3);
  ASSERT_EQ(last.size(), 3u);
  EXPECT_EQ(last[0].hand, 3);
  EXPECT_EQ(last[2].text, "Hand #5\n");
}

}  // namespace
}  // namespace server
