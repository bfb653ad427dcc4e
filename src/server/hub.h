// The heart of the server: connections that log in, the accounts, and the one
// table with its players and bots. It does no I/O of its own: lines come in
// through OnLine, and everything it does to the outside goes through a Host
// (sending lines, closing connections, the table's timer, work on other
// threads). All calls happen on one thread at a time (the server's strand).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/bot.h"
#include "engine/rng.h"
#include "engine/table.h"
#include "protocol/codec.h"
#include "server/ledger.h"
#include "server/login_throttle.h"
#include "server/password.h"
#include "server/peer.h"
#include "server/shared_lines.h"
#include "server/store.h"
#include "server/table_timer.h"
#include "server/turn_clock.h"

namespace server {

using ConnId = uint64_t;

class Host {
 public:
  virtual ~Host() = default;
  // Queues one encoded line (with its newline) for the connection.
  virtual void Send(ConnId conn, std::string line) = 0;
  // Queues lines that other connections get as well; a host that keeps no
  // shared buffers takes them one by one through Send.
  virtual void SendShared(ConnId conn, const SharedLines& lines);
  // Ends the connection once the lines queued so far are written.
  virtual void Close(ConnId conn) = 0;
  // Calls OnTableTimer once after the delay; a new call replaces the pending one.
  virtual void SetTableTimer(std::chrono::milliseconds delay) = 0;
  virtual void CancelTableTimer() = 0;
  // Runs work away from the hub's thread and then done with its result on it;
  // false when too much work is waiting (done is never called then). Work of
  // one lane runs one job at a time, lanes take turns.
  virtual bool OffThread(const std::string& lane, std::function<std::string()> work,
                         std::function<void(std::string)> done) = 0;
  // The connection answered a ping.
  virtual void Ponged(ConnId conn) = 0;
  // A login or registration of the connection waits for its check (pending),
  // or its check has ended.
  virtual void LoginPending(ConnId /*conn*/, bool /*pending*/) {}
  // The connection has logged in; seated: its player has a seat.
  virtual void Authenticated(ConnId /*conn*/, bool /*seated*/) {}
  // One line for the operator's log.
  virtual void Log(std::string_view line) = 0;
};

struct HubSettings {
  engine::TableConfig table;
  int bots = 0;
  std::chrono::milliseconds botDelay{800};
  std::chrono::milliseconds pause{3000};
  std::optional<uint64_t> seed;
  HashCost hashCost = InteractiveCost();
  bool botMonteCarlo = true;
  // While the database cannot be written: how often to try again.
  std::chrono::milliseconds storeRetry{5000};
};

class Hub {
 public:
  Hub(Host& host, Store& store, HubSettings settings);

  // Gives back chips left at the table by an earlier run, seats the bots and
  // starts play.
  base::Status Start();

  void OnOpen(ConnId conn, const Peer& peer);
  void OnLine(ConnId conn, std::string_view line);
  // The connection has ended, for whatever reason; its id is not used again.
  void OnClose(ConnId conn);
  void OnTableTimer();
  // Voids the hand in progress and gives every chip at the table back to its
  // owner's account; the hub must not be used afterwards.
  void Stop();

  bool LoggedIn(ConnId conn) const;
  // Whether the connection's player has a seat.
  bool Seated(ConnId conn) const;
  const engine::Table& table() const { return table_; }
  // What the bots have seen of each seat's player since they sat down.
  const std::vector<engine::PlayerCounts>& counts() const { return counts_; }
  size_t connections() const { return conns_.size(); }

 private:
  // What decides whether a move is legal for one viewer: a move made on a
  // snapshot is current while this has not changed since.
  struct Decision {
    int64_t hand = 0;
    int street = 0;
    int seat = -1;  // the viewer's
    int toAct = -1;
    int64_t currentBet = 0;
    int64_t minRaise = 0;
    int64_t bet = 0;    // the viewer's
    int64_t stack = 0;  // the viewer's
    friend bool operator==(const Decision&, const Decision&) = default;
  };
  struct Conn {
    std::string peer;     // address and port, for the log
    std::string address;  // without the port
    int64_t account = 0;  // 0 until logged in
    bool authPending = false;
    // Cleared when the connection ends: a password check still waiting for
    // it is then skipped.
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>>(true);
    uint64_t seq = 0;  // of the last snapshot sent to this connection
    // The first snapshot since which the decision has stayed the same.
    uint64_t decidedSince = 0;
    Decision decision;
  };
  struct Player {
    int64_t account = 0;
    std::string name;
    int64_t balance = 0;
    bool bot = false;
    ConnId conn = 0;  // 0: no connection
    engine::BotSettings botSettings;
    // The hand during which the player last stood up: they sit again only
    // after it has ended.
    int64_t leftHand = -1;
  };

  void dispatch(ConnId id, Conn& conn, const protocol::Envelope& env, protocol::Message& msg);
  void onRegister(ConnId id, Conn& conn, const protocol::Register& m);
  void onLogin(ConnId id, Conn& conn, const protocol::Login& m);
  void finishLogin(ConnId id, const AccountRow& row);
  // Marks whether a login or registration of the connection waits for its check.
  void setAuthPending(ConnId id, Conn& conn, bool pending);
  void onSit(Player& p, const protocol::Sit& m);
  void onLeave(Player& p);
  void onRefill(Player& p);
  void onAction(ConnId id, Conn& conn, Player& p, const protocol::Envelope& env,
                const protocol::Action& m);

  void sendTo(ConnId id, const protocol::Message& msg, int64_t hand = 0);
  void sendError(ConnId id, std::string code, std::string text);
  void sendState(ConnId id, Conn& conn);
  void sendAccount(const Player& p);
  // Events to everybody logged in, then a snapshot to each.
  void broadcast(const engine::Events& events);
  // After any change at the table: settles a finished hand, tidies the seats
  // between hands, tells everybody and sets the timer.
  void afterChange(const engine::Events& events);
  // A write failed: the live or unsettled hand is void, and no hand is dealt
  // and nobody sits down until writing works again.
  void storeFailed(const base::Error& error);
  // The hand could not be stored: it is undone and everybody is told.
  void voidHand();
  // Whether writing works; while it did not, tries it once (bringing the
  // chips at the table in the database up to date with the table).
  bool storeWritable();
  std::vector<StackRow> seatedStacks() const;
  // The player's chips at the table: the stack, and while they are still in
  // the hand what they have put into it.
  int64_t chipsInPlay(const Player& p) const;
  Decision decision(int viewer) const;
  // Records that the connection was sent snapshot seq.
  void stamp(Conn& conn, int viewer, uint64_t seq);
  int viewerOf(const Conn& conn);  // the seat, -1: watching
  bool tidySeats();                // whether it changed anything
  void schedule();

  // Seats a player with a buy-in already checked against the bounds; the
  // refusal text or nothing.
  std::optional<protocol::Error> seat(Player& p, int seat, int64_t buyIn);
  // Adds a buy-in from the account to a seated player's empty stack; whether
  // it did.
  bool rebuy(Player& p, int seat, int64_t buyIn);
  // Stands a seated player up, chips back to the account.
  void unseat(Player& p, engine::Events* events);
  void seatBots();
  Player* playerAt(int seat);
  int seatOf(int64_t account) const;  // -1: not seated
  Player* playerOf(const Conn& conn);
  void dropPlayerIfIdle(int64_t account);

  Host& host_;
  Store& store_;
  HubSettings settings_;
  protocol::TableInfo info_;
  engine::Table table_;
  engine::Rng deckRng_;
  engine::Rng botRng_;
  // By id, that is in the order the connections came: the order they are told in.
  std::map<ConnId, Conn> conns_;
  std::unordered_map<int64_t, Player> players_;  // logged in, seated, or a bot
  std::vector<int64_t> bots_;                    // bot accounts in seating order
  // The account on each seat, 0 for none: the one record of who sits where.
  std::vector<int64_t> owners_;
  std::vector<engine::PlayerCounts> counts_;
  std::optional<std::string> dummyHash_;  // verified against for unknown names
  LoginThrottle throttle_;
  protocol::Decoder decoder_;
  // Snapshots are numbered across all connections: one change at the table
  // is one number, so that a view's lines are the same for all who have it.
  uint64_t seq_ = 0;
  Ledger ledger_;
  TableTimer timer_ = TableTimer::kNone;
  // Whose turn the running turn or bot timer is for.
  TurnClock clock_;
  bool afterHand_ = false;  // a hand has ended; the next waits the pause
  bool stopped_ = false;
  // The events of a change that voided its hand are not told.
  bool voided_ = false;
};

}  // namespace server
