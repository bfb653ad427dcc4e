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

class HashPool {
 public:
  // `workers` threads (the cap on hashes at once) and at most `maxWaiting` jobs queued.
  HashPool(size_t workers, size_t maxWaiting);
  ~HashPool();  // finishes the queued jobs, then joins
  HashPool(const HashPool&) = delete;
  HashPool& operator=(const HashPool&) = delete;

  // False when the queue is full: the job is not taken.
  bool Submit(std::function<void()> job);

 private:
  void work();

  size_t maxWaiting_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace server
