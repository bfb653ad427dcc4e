// Password hashes with Argon2id, and the small pool of threads that computes
// them away from the table's thread, with a cap on how many run at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace server {

struct HashCost {
  unsigned long long ops;
  size_t mem;
};
HashCost InteractiveCost();  // libsodium's interactive limits: what the server uses
HashCost LowestCost();       // the smallest cost libsodium allows: only for tests

// The encoded hash (algorithm, cost and salt included); nothing when out of memory.
std::optional<std::string> HashPassword(std::string_view password, HashCost cost);
bool VerifyPassword(const std::string& hash, std::string_view password);

// Jobs wait in lanes, one per key (the address a login came from): a lane
// runs one job at a time and the workers take the lanes in turn, so that a
// flood from one address occupies one worker and never delays the others.
class HashPool {
 public:
  // `workers` threads (the cap on hashes at once), at most `maxWaiting` jobs
  // queued in all and `maxPerLane` in one lane.
  HashPool(size_t workers, size_t maxWaiting, size_t maxPerLane);
  ~HashPool();  // finishes the queued jobs, then joins
  HashPool(const HashPool&) = delete;
  HashPool& operator=(const HashPool&) = delete;

  // False when the queue or the lane is full: the job is not taken.
  bool Submit(const std::string& lane, std::function<void()> job);

 private:
  struct Lane {
    std::deque<std::function<void()>> jobs;
    bool running = false;
  };
  void work();

  size_t maxWaiting_;
  size_t maxPerLane_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::unordered_map<std::string, Lane> lanes_;
  std::deque<std::string> ready_;  // lanes with a job waiting and none running, in turn
  size_t waiting_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace server
