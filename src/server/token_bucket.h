// A token bucket for lines from one connection: a burst of `capacity` lines,
// refilled at `perSecond`.
#pragma once

#include <algorithm>
#include <chrono>

namespace server {

class TokenBucket {
 public:
  using Clock = std::chrono::steady_clock;

  TokenBucket(double capacity, double perSecond, Clock::time_point now)
      : capacity_(capacity), rate_(perSecond), tokens_(capacity), last_(now) {}

  // Takes one token; false when the bucket is empty.
  bool Take(Clock::time_point now) {
    const double elapsed = std::chrono::duration<double>(now - last_).count();
    if (elapsed > 0) {
      tokens_ = std::min(capacity_, tokens_ + elapsed * rate_);
      last_ = now;
    }
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
  }

 private:
  double capacity_;
  double rate_;
  double tokens_;
  Clock::time_point last_;
};

}  // namespace server
