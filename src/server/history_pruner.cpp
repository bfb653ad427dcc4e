/*
 * Deletes old hands in rounds on its own thread: run alternates a round with a long rest, and a
 * round alternates full batches with short ones. The destructor cuts either rest short through
 * stopping_, the one field mu_ guards, and then joins.
 */
#include "server/history_pruner.h"

#include "server/chips_text.h"

namespace server {

HistoryPruner::HistoryPruner(std::unique_ptr<Store> store, PruneSettings settings,
                             std::function<void(std::string_view)> log)
    : store_(std::move(store)),
      settings_(settings),
      log_(std::move(log)),
      thread_([this] { run(); }) {}

HistoryPruner::~HistoryPruner() {
  {
    // Set under the lock, so that it cannot slip in between rest's check and its wait and leave
    // the wake-up lost.
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void HistoryPruner::run() {
  while (round() && rest(settings_.every)) {
  }
}

bool HistoryPruner::round() {
  int64_t deleted = 0;
  for (;;) {
    auto n = store_->PruneHands(settings_.keep, settings_.batch);
    if (!n) {
      if (!failing_) log_("Verlauf kürzen fehlgeschlagen: " + n.error().text());
      failing_ = true;
      return true;
    }
    failing_ = false;
    deleted += *n;
    // A batch that is not full means nothing old is left.
    if (*n < settings_.batch) break;
    if (!rest(settings_.pause)) return false;
  }
  if (deleted > 0 && !told_) {
    // Only the first time: later rounds delete what the last minutes added.
    // Numbers written as the history writes chips, with dots.
    told_ = true;
    log_("Verlauf gekürzt: " + ChipsText(deleted) + " ältere Hände gelöscht, die letzten " +
         ChipsText(settings_.keep) + " bleiben");
  }
  return true;
}

bool HistoryPruner::rest(std::chrono::milliseconds wait) {
  std::unique_lock lock(mu_);
  wake_.wait_for(lock, wait, [this] { return stopping_; });
  return !stopping_;
}

}  // namespace server
