// Slows down password guessing. Every failed login fills a bucket for the
// address it came from and one for the name it tried; each bucket leaks one
// failure per `leakEvery`. Past `freeFailures`, the next attempt has to wait,
// one second at first and twice as long with every further failure. The wait
// for a name binds only addresses that have failed themselves, so that the
// owner of an attacked name still gets in from anywhere else.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  struct Limits {
    double freeFailures = 5;
    Clock::duration leakEvery = std::chrono::minutes(1);
    Clock::duration firstWait = std::chrono::seconds(1);
    Clock::duration maxWait = std::chrono::minutes(5);
    size_t maxTracked = 50000;  // buckets kept before drained ones are swept out
  };

  LoginThrottle() : LoginThrottle(Limits{}) {}
  explicit LoginThrottle(Limits limits) : limits_(limits) {}

  // How long an attempt from `address` for `name` (its key; empty when the
  // name is unusable) must still wait; zero when it may go ahead.
  Clock::duration WaitFor(std::string_view address, std::string_view name, Clock::time_point now);
  // Records a failed attempt; the wait it sets for the address (zero: none yet).
  Clock::duration Failed(std::string_view address, std::string_view name, Clock::time_point now);
  // A correct password: the address's failures are forgiven.
  void Succeeded(std::string_view address);

  size_t tracked() const { return buckets_.size(); }

 private:
  struct Bucket {
    double failures = 0;
    Clock::time_point last;
    Clock::time_point notBefore;
  };
  // The bucket with what has leaked out of it since it was last looked at.
  Bucket* find(const std::string& key, Clock::time_point now);
  Clock::duration fail(const std::string& key, Clock::time_point now);
  void sweep(Clock::time_point now);

  Limits limits_;
  std::unordered_map<std::string, Bucket> buckets_;  // "a:" address, "n:" name
};

}  // namespace server
