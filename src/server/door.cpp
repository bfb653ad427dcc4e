/*
 * Keeps one Entry per connection and moves it from Arrive through Reached to LogIn, until Leave,
 * Overdue or an eviction removes it. The ordered sets index the stages that can be evicted or time
 * out, while the counters track the pool, the logged-in connections and each address. Stage, set
 * and counters must change together, so removals all go through remove. Connections are closed
 * only on the books here; the caller learns their ids from the results.
 */
#include "server/door.h"

#include <algorithm>

namespace server {

namespace {

std::chrono::milliseconds scaled(std::chrono::milliseconds full, std::chrono::milliseconds least,
                                 double pressure) {
  // With full 10000, least 2000 and pressure 0.5 this gives 10000 - 8000 * 0.5 = 6000 ms.
  const double ms = static_cast<double>(full.count()) -
                    static_cast<double>(full.count() - least.count()) * pressure;
  return std::chrono::milliseconds(static_cast<int64_t>(ms));
}

}  // namespace

Door::Admission Door::Arrive(ConnId id, std::string_view address, Clock::time_point now) {
  Admission out;
  auto a = perAddress_.find(std::string(address));
  // A copy, so an unknown address counts as zero without getting a map entry, and the eviction
  // below cannot invalidate it.
  const PerAddress mine = a != perAddress_.end() ? a->second : PerAddress{};
  if (mine.all >= limits_.perAddress) {
    out.refusal = DoorRefusal::kAddressFull;
    return out;
  }
  if (mine.pooled >= limits_.poolPerAddress) {
    out.refusal = DoorRefusal::kAddressPoolFull;
    return out;
  }
  // Reached only after the address checks, so a newcomer refused for its address costs nobody
  // their place. Ids grow with arrival, which makes the first id of a set its oldest connection.
  if (pooled_ >= limits_.pool) {
    for (std::set<ConnId>* stage : {&silent_, &handshaking_, &open_}) {
      if (stage->empty()) continue;
      out.closed = *stage->begin();
      break;
    }
    if (!out.closed) {
      out.refusal = DoorRefusal::kPoolFull;
      return out;
    }
    Leave(*out.closed);
  }
  Entry e;
  e.address = std::string(address);
  e.arrived = now;
  e.heard = now;
  // Looked up afresh, because the Leave above may have erased this address's counts.
  PerAddress& counts = perAddress_[e.address];
  ++counts.all;
  ++counts.pooled;
  ++pooled_;
  entries_.emplace(id, std::move(e));
  silent_.insert(id);
  return out;
}

std::set<Door::ConnId>* Door::waitingIn(DoorStage stage) {
  switch (stage) {
    case DoorStage::kSilent:
      return &silent_;
    case DoorStage::kHandshake:
      return &handshaking_;
    case DoorStage::kOpen:
      return &open_;
    case DoorStage::kLoggingIn:
    case DoorStage::kLoggedIn:
      // These stages are in no set: a login under way still counts in the pool but is neither
      // evicted nor overdue.
      break;
  }
  return nullptr;
}

void Door::Reached(ConnId id, DoorStage stage) {
  auto it = entries_.find(id);
  if (it == entries_.end() || it->second.stage == DoorStage::kLoggedIn ||
      stage == DoorStage::kLoggedIn) {
    return;
  }
  if (std::set<ConnId>* from = waitingIn(it->second.stage)) from->erase(id);
  // A refused login returns to open_ at its old position by id, and its arrival time is unchanged,
  // so its login time does not start over.
  if (std::set<ConnId>* to = waitingIn(stage)) to->insert(id);
  it->second.stage = stage;
}

Door::LoginRoom Door::LogIn(ConnId id, bool seated, Clock::time_point now,
                            const std::function<bool(ConnId)>& seatedNow) {
  LoginRoom out;
  auto it = entries_.find(id);
  if (it == entries_.end() || it->second.stage == DoorStage::kLoggedIn) return out;
  if (loggedIn_ >= limits_.loggedIn) {
    if (!seated) {
      out.fits = false;
      return out;
    }
    // A seated player's place at the table is worth more than a watcher's view of it.
    std::optional<ConnId> quietest;
    Clock::time_point since = Clock::time_point::max();
    for (const auto& [other, e] : entries_) {
      // The connection logging in is not yet in kLoggedIn, so it cannot be chosen itself.
      if (e.stage != DoorStage::kLoggedIn || e.heard >= since || seatedNow(other)) continue;
      quietest = other;
      since = e.heard;
    }
    // With nobody to close, the seated player still gets in: the room kept
    // below the descriptor limit takes them.
    if (quietest) {
      out.closed = quietest;
      Leave(*quietest);
      it = entries_.find(id);
    }
  }
  Entry& e = it->second;
  if (std::set<ConnId>* from = waitingIn(e.stage)) from->erase(id);
  e.stage = DoorStage::kLoggedIn;
  e.heard = now;
  // Only the pooled share drops; the address's total still includes the connection.
  --perAddress_[e.address].pooled;
  --pooled_;
  ++loggedIn_;
  return out;
}

void Door::Heard(ConnId id, Clock::time_point now) {
  auto it = entries_.find(id);
  if (it != entries_.end()) it->second.heard = now;
}

void Door::Leave(ConnId id) {
  auto it = entries_.find(id);
  if (it != entries_.end()) remove(it);
}

void Door::remove(std::unordered_map<ConnId, Entry>::iterator it) {
  const Entry& e = it->second;
  if (std::set<ConnId>* from = waitingIn(e.stage)) from->erase(it->first);
  auto a = perAddress_.find(e.address);
  const bool pooled = e.stage != DoorStage::kLoggedIn;
  if (a != perAddress_.end()) {
    --a->second.all;
    if (pooled) --a->second.pooled;
    // Dropping empty counts keeps the map from growing with each address ever seen.
    if (a->second.all == 0) perAddress_.erase(a);
  }
  (pooled ? pooled_ : loggedIn_)--;
  // Comes last, because e refers into the entry being erased.
  entries_.erase(it);
}

std::vector<Door::ConnId> Door::Overdue(Clock::time_point now) {
  std::vector<ConnId> out;
  // Both times are fixed before anything is removed; otherwise each removal could lower the
  // pressure and lengthen the time for those checked after it.
  const auto handshake = HandshakeTime();
  const auto login = LoginTime();
  // Each stage's connections came in the order of their ids: the overdue are at the front.
  auto take = [&](std::set<ConnId>& stage, std::chrono::milliseconds allowed) {
    while (!stage.empty()) {
      auto it = entries_.find(*stage.begin());
      // Within a stage the allowance is the same for all, so the first connection still in time
      // ends the search.
      if (it->second.arrived + allowed > now) break;
      out.push_back(it->first);
      remove(it);
    }
  };
  take(silent_, handshake);
  take(handshaking_, handshake);
  take(open_, login);
  return out;
}

double Door::Pressure() const {
  // Avoids dividing by zero and treats a pool without room as full.
  if (limits_.pool == 0) return 1;
  const double fill = static_cast<double>(pooled_) / static_cast<double>(limits_.pool);
  // With a pool of 512, 256 connections give 0, 384 give 2 * 0.75 - 1 = 0.5, and 512 give 1.
  return std::clamp(2 * fill - 1, 0.0, 1.0);
}

std::chrono::milliseconds Door::HandshakeTime() const {
  return scaled(limits_.handshake, limits_.handshakeUnderPressure, Pressure());
}

std::chrono::milliseconds Door::LoginTime() const {
  return scaled(limits_.login, limits_.loginUnderPressure, Pressure());
}

std::optional<DoorStage> Door::StageOf(ConnId id) const {
  auto it = entries_.find(id);
  if (it == entries_.end()) return std::nullopt;
  return it->second.stage;
}

}  // namespace server
