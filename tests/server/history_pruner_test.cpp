// The history cut down in the background while the table goes on storing
// hands through a connection of its own.
#include "server/history_pruner.h"

#include <gtest/gtest.h>

#include <future>

#include "server/history_db.h"
#include "server/stored_hand.h"
#include "support/temp_dir.h"

namespace server {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<Store> open(const std::string& db) {
  auto store = Store::Open(db);
  EXPECT_TRUE(store) << store.error().text();
  return store ? std::move(*store) : nullptr;
}

// The oldest hands go a batch at a time, which others see in between, while
// the table's writes all succeed, until only the newest are left.
TEST(HistoryPruner, CutsALongHistoryDownInStepsWhileTheTableStoresHands) {
  test_support::TempDir dir;
  const std::string db = dir / "poker.db";
  ASSERT_NO_FATAL_FAILURE(server_test::FillHistory(db, 6000));
  std::unique_ptr<Store> table = open(db);
  ASSERT_TRUE(table);

  std::promise<std::string> said;
  std::future<std::string> told = said.get_future();
  std::once_flag once;
  PruneSettings settings;
  settings.keep = 1000;
  settings.batch = 100;
  settings.pause = 2ms;
  settings.every = 1h;
  std::vector<int64_t> seen;  // the oldest hand as others saw it meanwhile
  {
    HistoryPruner pruner(open(db), settings, [&](std::string_view line) {
      std::call_once(once, [&] { said.set_value(std::string(line)); });
    });
    for (int64_t n = 6001; n <= 6200 || told.wait_for(0s) != std::future_status::ready; ++n) {
      if (n <= 6200) {
        auto st = table->SettleHand({}, n, EncodeHand(server_test::SampleHand(n)));
        ASSERT_TRUE(st) << st.error().text();
      }
      seen.push_back(server_test::OldestHand(db));
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_NE(told.get().find("ältere Hände gelöscht, die letzten 1.000 bleiben"),
              std::string::npos);
  }
  const auto between = std::count_if(seen.begin(), seen.end(),
                                     [](int64_t oldest) { return oldest > 1 && oldest < 5000; });
  EXPECT_GT(between, 0) << "no step between the whole history and its end was seen";
  // Whatever the table stored during the round: the newest are left, without gaps.
  auto left = table->LastHands(1'000'000).value();
  ASSERT_GE(left.size(), 1000u);
  EXPECT_LE(left.size(), 1200u);
  EXPECT_EQ(left.back().hand, 6200);
  EXPECT_EQ(left.back().hand - left.front().hand + 1, static_cast<int64_t>(left.size()));
}

// A pruner that rests between two batches stops when it is destroyed, after
// one batch: it neither waits out its rest nor finishes the round.
TEST(HistoryPruner, StopsBetweenTwoBatches) {
  test_support::TempDir dir;
  const std::string db = dir / "poker.db";
  ASSERT_NO_FATAL_FAILURE(server_test::FillHistory(db, 1000));
  std::unique_ptr<Store> table = open(db);
  ASSERT_TRUE(table);
  PruneSettings settings;
  settings.keep = 10;
  settings.batch = 25;
  settings.pause = 1h;
  settings.every = 1h;
  {
    HistoryPruner pruner(open(db), settings, [](std::string_view) {});
    while (server_test::OldestHand(db) == 1) std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(server_test::OldestHand(db), 26);
  EXPECT_EQ(table->LastHandNumber().value(), 1000);
}

}  // namespace
}  // namespace server
