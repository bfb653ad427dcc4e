// Keeps the history to a bounded number of hands: deletes older ones on a
// thread of its own, through a database connection of its own, a small
// transaction at a time, so that the table's writes never wait long behind
// it, not even while a long history from before is cut down.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "server/store.h"

namespace server {

struct PruneSettings {
  int64_t keep = 100000;  // the newest hands by number that stay; at least 1
  int64_t batch = 500;    // hands deleted in one transaction
  // After a batch, the writer's lock is left to others this long.
  std::chrono::milliseconds pause{20};
  // Between two rounds, each of which deletes whatever has grown old.
  std::chrono::milliseconds every{std::chrono::minutes(1)};
};

class HistoryPruner {
 public:
  // Starts a round at once. log gets a line after the first round that
  // deleted hands and after a failure (once until a round succeeds), called
  // on the pruner's thread.
  HistoryPruner(std::unique_ptr<Store> store, PruneSettings settings,
                std::function<void(std::string_view)> log);
  // Stops after the transaction in progress.
  ~HistoryPruner();
  HistoryPruner(const HistoryPruner&) = delete;
  HistoryPruner& operator=(const HistoryPruner&) = delete;

 private:
  void run();
  // One round; false when the pruner is to stop.
  bool round();
  // Waits, or less when stopped; false when stopped.
  bool rest(std::chrono::milliseconds wait);

  std::unique_ptr<Store> store_;
  const PruneSettings settings_;
  const std::function<void(std::string_view)> log_;
  std::mutex mu_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool failing_ = false;  // the last round failed and said so
  bool told_ = false;     // a round has said how many hands it deleted
  std::thread thread_;    // last: starts once everything else is set up
};

}  // namespace server
