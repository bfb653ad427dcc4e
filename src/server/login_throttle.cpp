#include "server/login_throttle.h"

#include <algorithm>
#include <cmath>

namespace server {

namespace {

std::string addressKey(std::string_view address) { return "a:" + std::string(address); }
std::string nameKey(std::string_view name) { return "n:" + std::string(name); }

}  // namespace

LoginThrottle::Bucket* LoginThrottle::find(const std::string& key, Clock::time_point now) {
  auto it = buckets_.find(key);
  if (it == buckets_.end()) return nullptr;
  Bucket& b = it->second;
  const double leaked = std::chrono::duration<double>(now - b.last).count() /
                        std::chrono::duration<double>(limits_.leakEvery).count();
  if (leaked > 0) {
    b.failures = std::max(0.0, b.failures - leaked);
    b.last = now;
  }
  return &b;
}

LoginThrottle::Clock::duration LoginThrottle::WaitFor(std::string_view address,
                                                      std::string_view name,
                                                      Clock::time_point now) {
  Clock::time_point until = now;
  const Bucket* own = find(addressKey(address), now);
  if (own != nullptr) until = std::max(until, own->notBefore);
  // A name under attack slows down only those who have failed somewhere.
  if (own != nullptr && own->failures > 0 && !name.empty()) {
    if (const Bucket* n = find(nameKey(name), now)) until = std::max(until, n->notBefore);
  }
  return until - now;
}

LoginThrottle::Clock::duration LoginThrottle::fail(const std::string& key, Clock::time_point now) {
  Bucket* b = find(key, now);
  if (b == nullptr) {
    b = &buckets_[key];
    b->last = now;
    b->notBefore = now;
  }
  b->failures += 1;
  // Failures beyond the free ones, a part of one that has not leaked out yet counting whole.
  const double over = std::ceil(b->failures - limits_.freeFailures - 1e-9);
  if (over < 1) return Clock::duration::zero();
  // 1, 2, 4 ... times the first wait, without overflowing on the way to the cap.
  const double factor = std::exp2(std::min(over - 1, 40.0));
  const double wait = std::min(std::chrono::duration<double>(limits_.firstWait).count() * factor,
                               std::chrono::duration<double>(limits_.maxWait).count());
  const auto d = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
  b->notBefore = now + d;
  return d;
}

LoginThrottle::Clock::duration LoginThrottle::Failed(std::string_view address,
                                                     std::string_view name, Clock::time_point now) {
  if (buckets_.size() >= limits_.maxTracked) sweep(now);
  if (!name.empty()) fail(nameKey(name), now);
  return fail(addressKey(address), now);
}

void LoginThrottle::Succeeded(std::string_view address) { buckets_.erase(addressKey(address)); }

void LoginThrottle::sweep(Clock::time_point now) {
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    const Bucket* b = find(it->first, now);
    if (b->failures <= 0 && b->notBefore <= now) {
      it = buckets_.erase(it);
    } else {
      ++it;
    }
  }
  // Still full: many addresses failing at once. Their history goes rather
  // than the memory; the waits already set are lost with it.
  if (buckets_.size() >= limits_.maxTracked) buckets_.clear();
}

}  // namespace server
