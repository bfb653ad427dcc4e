/*
 * Hands items from Put to Take under one mutex, with one condition for "not empty" and one for
 * "not full". Close wakes both sides for good.
 */
#include <utility>

#include "client/conn.h"

namespace client {

std::optional<Incoming> Inbox::Take() {
  std::unique_lock lock(mu_);
  not_empty_.wait(lock, [&] { return !items_.empty() || closed_; });
  // Empty here implies closed; items queued before Close are still handed out first.
  if (items_.empty()) return std::nullopt;
  Incoming item = std::move(items_.front());
  items_.pop_front();
  lock.unlock();
  not_full_.notify_one();
  return item;
}

bool Inbox::Put(Incoming item, const std::atomic<bool>& stop) {
  std::unique_lock lock(mu_);
  not_full_.wait(lock, [&] {
    return stop.load(std::memory_order_acquire) || closed_ || items_.size() < capacity_;
  });
  // Looked at again because the wait also ends for these reasons; they win even when there is
  // room.
  if (stop.load(std::memory_order_acquire) || closed_) return false;
  items_.push_back(std::move(item));
  lock.unlock();
  not_empty_.notify_one();
  return true;
}

void Inbox::Close() {
  {
    std::lock_guard lock(mu_);
    closed_ = true;
  }
  not_empty_.notify_all();
  not_full_.notify_all();
}

void Inbox::Notify() {
  // Taking the lock orders this wake-up after a waiter's look at `stop`.
  { std::lock_guard lock(mu_); }
  not_full_.notify_all();
}

size_t Inbox::Size() const {
  std::lock_guard lock(mu_);
  return items_.size();
}

}  // namespace client
