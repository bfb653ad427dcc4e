// The door: who of those knocking is let in, and whom it closes to make room.
// Connections that have not logged in yet share a pool. When it is full, a
// newcomer takes the place of the oldest that has sent nothing, else of the
// oldest still in its handshake, else of the oldest that has shaken hands
// without a login under way; only a pool full of logins waiting for their
// check turns newcomers away. As the pool fills beyond half, the time those
// early stages get shrinks. Logged-in connections have room of their own;
// when it is full, a seated player still gets in, in place of the watcher
// quiet the longest. Plain bookkeeping on one thread: the listener does what
// it says.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace server {

struct DoorLimits {
  size_t loggedIn = 3456;     // logged-in connections at once
  size_t pool = 512;          // connections not logged in yet
  size_t perAddress = 64;     // from one address, logged in or not
  size_t poolPerAddress = 8;  // not logged in yet, from one address
  // The time from a connection's arrival to the end of its handshake, and
  // to its login or registration: the first of each pair while the pool is
  // at most half full, shrinking towards the second as it fills up.
  std::chrono::milliseconds handshake{10000};
  std::chrono::milliseconds handshakeUnderPressure{2000};
  std::chrono::milliseconds login{30000};
  std::chrono::milliseconds loginUnderPressure{5000};
};

enum class DoorStage {
  kSilent,     // nothing received yet
  kHandshake,  // bytes have come, the handshake is under way
  kOpen,       // the handshake is done, no login or registration yet
  kLoggingIn,  // a login or registration has come
  kLoggedIn,
};

enum class DoorRefusal {
  kAddressFull,      // too many from the address
  kAddressPoolFull,  // too many from the address not logged in
  kPoolFull,         // the pool is full of logins under way
};

class Door {
 public:
  using Clock = std::chrono::steady_clock;
  using ConnId = uint64_t;

  explicit Door(DoorLimits limits) : limits_(limits) {}

  struct Admission {
    std::optional<DoorRefusal> refusal;  // set: turned away
    std::optional<ConnId> closed;        // closed to make room
  };
  // A newcomer; ids grow with every arrival.
  Admission Arrive(ConnId id, std::string_view address, Clock::time_point now);

  // The connection not logged in has got this far, or back to kOpen from
  // kLoggingIn when its login was refused. Logging in is LogIn's.
  void Reached(ConnId id, DoorStage stage);

  struct LoginRoom {
    bool fits = true;
    std::optional<ConnId> closed;  // the watcher closed to make room
  };
  // The connection has logged in; seated says whether its player has a
  // seat, seatedNow the same of any other connection.
  LoginRoom LogIn(ConnId id, bool seated, Clock::time_point now,
                  const std::function<bool(ConnId)>& seatedNow);

  // A line other than a ping's answer has come from a logged-in connection.
  void Heard(ConnId id, Clock::time_point now);

  // The connection is gone or going; it no longer counts. Unknown ids are ignored.
  void Leave(ConnId id);

  // Those of the pool's early stages whose time is up at the current
  // pressure; they are taken off the books.
  std::vector<ConnId> Overdue(Clock::time_point now);

  // 0 while the pool is at most half full, rising to 1 when it is full.
  double Pressure() const;
  std::chrono::milliseconds HandshakeTime() const;
  std::chrono::milliseconds LoginTime() const;

  size_t pooled() const { return pooled_; }
  size_t loggedIn() const { return loggedIn_; }
  std::optional<DoorStage> StageOf(ConnId id) const;

 private:
  struct Entry {
    std::string address;
    DoorStage stage = DoorStage::kSilent;
    Clock::time_point arrived;
    Clock::time_point heard;  // logged in: the last line
  };
  struct PerAddress {
    size_t all = 0;
    size_t pooled = 0;
  };
  // The pool's connections in the stages that may be closed to make room, oldest first.
  std::set<ConnId>* waitingIn(DoorStage stage);
  void remove(std::unordered_map<ConnId, Entry>::iterator it);

  DoorLimits limits_;
  std::unordered_map<ConnId, Entry> entries_;
  std::set<ConnId> silent_;
  std::set<ConnId> handshaking_;
  std::set<ConnId> open_;
  std::unordered_map<std::string, PerAddress> perAddress_;
  size_t pooled_ = 0;
  size_t loggedIn_ = 0;
};

}  // namespace server
