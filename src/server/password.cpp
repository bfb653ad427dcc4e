/*
 * Hashes and verifies passwords with libsodium, and runs queued jobs on a fixed set of threads.
 * Submit() files a job under its lane, and work() takes the front lane of ready_, runs one job
 * without the lock and puts the lane at the back if more are waiting. mu_ guards the lanes,
 * ready_, the count and the stop flag.
 */
#include "server/password.h"

#include <sodium.h>

namespace server {

HashCost InteractiveCost() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

HashCost LowestCost() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

std::optional<std::string> HashPassword(std::string_view password, HashCost cost) {
  char out[crypto_pwhash_STRBYTES];
  // Repeated calls are harmless; only a negative result means failure.
  if (sodium_init() < 0) return std::nullopt;
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.ops, cost.mem,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return std::nullopt;
  }
  return std::string(out);
}

bool VerifyPassword(const std::string& hash, std::string_view password) {
  if (hash.empty() || sodium_init() < 0) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

HashPool::HashPool(size_t workers, size_t maxWaiting, size_t maxPerLane)
    : maxWaiting_(maxWaiting), maxPerLane_(maxPerLane) {
  for (size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

HashPool::~HashPool() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool HashPool::Submit(const std::string& lane, std::function<void()> job) {
  {
    std::lock_guard lock(mu_);
    if (stopping_ || waiting_ >= maxWaiting_) return false;
    Lane& l = lanes_[lane];
    if (l.jobs.size() >= maxPerLane_) return false;
    l.jobs.push_back(std::move(job));
    ++waiting_;
    // With more than one job the lane is already in ready_; a second entry would let two workers
    // run it at once.
    if (!l.running && l.jobs.size() == 1) ready_.push_back(lane);
  }
  cv_.notify_one();
  return true;
}

void HashPool::work() {
  std::unique_lock lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
    if (ready_.empty()) return;  // stopping, and what is left belongs to a running lane
    const std::string key = std::move(ready_.front());
    ready_.pop_front();
    Lane& lane = lanes_[key];
    std::function<void()> job = std::move(lane.jobs.front());
    lane.jobs.pop_front();
    // The caps count waiting jobs, not running ones.
    --waiting_;
    lane.running = true;
    lock.unlock();
    job();
    // Destroys what the job captured while the lock is still free.
    job = nullptr;
    lock.lock();
    Lane& after = lanes_[key];
    after.running = false;
    if (after.jobs.empty()) {
      lanes_.erase(key);
    } else {
      ready_.push_back(key);
      cv_.notify_one();
    }
  }
}

}  // namespace server
