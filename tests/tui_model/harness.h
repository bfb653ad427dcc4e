// Test helpers for the client model: an in-memory connection that records
// the lines sent and hands over the messages a test queues, a settable clock,
// key presses by name, and a driver that feeds events to Update and runs the
// returned commands synchronously.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "client/conn.h"
#include "client/link.h"
#include "protocol/codec.h"
#include "protocol/messages.h"
#include "support/lines.h"
#include "term/key.h"
#include "tui/model.h"

namespace tui_test {

using tui::Cmd;
using tui::Model;
using tui::Msg;
using tui::Time;

// A connection that lives in memory: Send records lines, Take hands over what
// the test queued and never waits.
class FakeLink final : public client::Link {
 public:
  base::Status Send(uint64_t seq, int64_t hand, const protocol::Message& message) override {
    if (err) return *err;
    sent.push_back(test_support::ServerLine(seq, hand, message));
    return {};
  }

  std::optional<client::Incoming> Take() override {
    if (!incoming.empty()) {
      client::Incoming in = std::move(incoming.front());
      incoming.pop_front();
      return in;
    }
    // A real connection would wait here for ever.
    if (!err) ADD_FAILURE() << "a read waits on a connection with nothing queued";
    return std::nullopt;
  }

  std::optional<base::Error> Err() const override { return err; }

  void Close() override {
    closed = true;
    if (!err) err = base::Error(base::ErrorCode::kClosed, std::string(client::kClosedText));
  }

  std::deque<std::string> sent;  // lines sent, oldest first, without line breaks
  std::deque<client::Incoming> incoming;
  std::optional<base::Error> err;  // the end
  bool closed = false;             // Close was called
};

// The other end of the client's connection: messages written here reach the
// model's reads, lines the client sends are read here.
class FakeServer {
 public:
  FakeServer() : link_(std::make_shared<FakeLink>()), conn(link_) {}
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

 private:
  std::shared_ptr<FakeLink> link_;

 public:
  // The client's side of the connection.
  std::shared_ptr<client::Link> conn;

  // Queues one message as the server stamps it, decoded as the connection's
  // reader decodes it.
  void write(const protocol::Message& message, uint64_t seq = 0, int64_t hand = 0) {
    protocol::Decoded decoded = protocol::Decode(test_support::ServerLine(seq, hand, message));
    ASSERT_TRUE(decoded.Msg.ok());
    link_->incoming.push_back(
        client::Incoming{std::move(decoded.Env), std::move(decoded.Msg).value()});
  }

  // The next line the client sent, without its line break; "<nothing>" when
  // none is left.
  std::string readLine() {
    if (link_->sent.empty()) return "<nothing>";
    std::string line = std::move(link_->sent.front());
    link_->sent.pop_front();
    return line;
  }

  // Whether the client has sent anything not yet read.
  bool anythingSent() const { return !link_->sent.empty(); }

  // Whether the client has closed the connection.
  bool clientClosed() const { return link_->closed; }

  // Ends the connection from the server's side: what was queued is still
  // handed over, then the end, "EOF".
  void hangUp() {
    if (!link_->err) link_->err = base::Error(base::ErrorCode::kEof, std::string(client::kEofText));
  }
};

// A key press by its key string: "space" types a blank, "ctrl+x" and "alt+x"
// are chords without text, the names of keys that type nothing stand for
// themselves, and any other text is typed as it is.
inline term::KeyPress key(std::string_view s) {
  static constexpr std::string_view kNamed[] = {"enter", "esc",  "tab",  "backspace",
                                                "up",    "down", "left", "right"};
  term::KeyPress k;
  k.name = std::string(s);
  if (s == "space") {
    k.text = " ";
  } else if (s.starts_with("ctrl+")) {
    k.mods = term::kModCtrl;
  } else if (s.starts_with("alt+")) {
    k.mods = term::kModAlt;
  } else if (std::find(std::begin(kNamed), std::end(kNamed), s) == std::end(kNamed)) {
    k.text = std::string(s);
  }
  return k;
}

// What one update asked for, taken apart.
struct Commands {
  std::vector<Cmd> runs;    // background work (dial, the wait for a message)
  std::vector<Cmd> timers;  // one-shot timers
  bool quit = false;
  bool none() const { return runs.empty() && timers.empty() && !quit; }
};

inline void collect(const Cmd& cmd, Commands& out) {
  switch (cmd.kind()) {
    case Cmd::Kind::kNone:
      break;
    case Cmd::Kind::kRun:
      out.runs.push_back(cmd);
      break;
    case Cmd::Kind::kTimer:
      out.timers.push_back(cmd);
      break;
    case Cmd::Kind::kQuit:
      out.quit = true;
      break;
    case Cmd::Kind::kBatch:
      for (const Cmd& c : cmd.batch()) collect(c, out);
      break;
  }
}

inline const Time kStart = Time(std::chrono::seconds(1'800'000'000));

// Holds the model between events, with a clock that moves only when told and
// a dial function that hands out the fake server's connection (or errors).
class Driver {
 public:
  Driver() {
    m = Model::Initial([this] { return dial(); }, [this] { return clock; }, "");
  }
  Driver(const Driver&) = delete;  // the model's clock and dial point here
  Driver& operator=(const Driver&) = delete;

  Model m;
  Time clock = kStart;
  Commands last;                        // the commands of the latest update
  std::vector<Cmd> pending;             // background work not yet run
  std::vector<std::string> dialErrors;  // each dial takes the first of these, if any
  std::unique_ptr<FakeServer> server;
  int dials = 0;

  void advance(std::chrono::milliseconds d) { clock += d; }

  // One event through Update; the returned commands are kept.
  void feed(const term::Event<Msg>& event) {
    auto [next, cmd] = m.Update(event);
    m = std::move(next);
    last = {};
    collect(cmd, last);
    pending.insert(pending.end(), last.runs.begin(), last.runs.end());
  }
  void feed(const Msg& msg) { feed(term::Event<Msg>(msg)); }
  void post(const Msg& msg) { feed(msg); }  // for the model's own events by their type
  void press(std::string_view k) { feed(term::Event<Msg>(key(k))); }
  void type(std::string_view text) {
    for (char c : text) press(std::string(1, c));
  }

  // Runs the single piece of background work that is waiting (the dial or
  // the wait for the next server message) and feeds its result.
  void runPending() {
    ASSERT_EQ(pending.size(), 1u) << "exactly one command should be waiting";
    Cmd c = pending.front();
    pending.clear();
    feed(c.run()());
  }

  // The server sends one message and the client handles it.
  void serve(const protocol::Message& message, uint64_t seq = 0, int64_t hand = 0) {
    server->write(message, seq, hand);
    runPending();
  }

  // Leaves the splash, fills in the form and submits it; the dial it starts
  // waits in pending.
  void submitForm(std::string_view name = "ann", std::string_view password = "pw") {
    press("enter");  // leaves the splash
    type(name);
    press("tab");
    type(password);
    press("enter");
  }

  // Leaves the splash, fills in the form and connects; the server reads the login.
  void logIn(std::string_view name = "ann", std::string_view password = "pw") {
    if (!server) server = std::make_unique<FakeServer>();
    submitForm(name, password);
    runPending();  // the dial
  }

  // Logged in and welcomed at a table of six seats.
  void welcomed(int64_t balance = 5000) {
    logIn();
    EXPECT_EQ(server->readLine(), R"({"t":"login","d":{"name":"ann","password":"pw"}})");
    serve(welcome(balance));
  }

  static protocol::Welcome welcome(int64_t balance) {
    protocol::Welcome w;
    w.Name = "ann";
    w.Balance = balance;
    w.Table = {.Seats = 6,
               .SmallBlind = 10,
               .BigBlind = 20,
               .MinBuyIn = 400,
               .MaxBuyIn = 2000,
               .ActionTimeoutSec = 15};
    return w;
  }

 private:
  base::Result<std::shared_ptr<client::Link>> dial() {
    ++dials;
    if (!dialErrors.empty()) {
      std::string text = dialErrors.front();
      dialErrors.erase(dialErrors.begin());
      return base::Error(base::ErrorCode::kConnect, text);
    }
    if (!server) server = std::make_unique<FakeServer>();
    return server->conn;
  }
};

// A snapshot of six seats: seat i occupied by "p<i>" with a stack of 1000
// when listed in `occupied`.
inline protocol::StateView snapshot(std::string street, int64_t you, int64_t toAct,
                                    std::vector<int64_t> occupied = {0, 1, 2}) {
  protocol::StateView s;
  s.HandID = 3;
  s.Street = std::move(street);
  s.You = you;
  s.ToAct = toAct;
  s.Seats = std::vector<protocol::SeatView>(6);
  for (int64_t i = 0; i < 6; ++i) (*s.Seats)[static_cast<size_t>(i)].Seat = i;
  for (int64_t i : occupied) {
    auto& seat = (*s.Seats)[static_cast<size_t>(i)];
    seat.Occupied = true;
    seat.Name = "p" + std::to_string(i);
    seat.Stack = 1000;
    seat.InHand = true;
  }
  return s;
}

// The numbers of a snapshot in which the player on seat 1 has the turn.
struct Turn {
  int64_t current = 300;  // the current bet
  int64_t minRaise = 100;
  int64_t stack = 1000;  // the player's
  int64_t bet = 0;       // the player's
  int64_t pot = 0;
};

// Welcomed, then seated at seat 1 of a snapshot stamped seq and hand in which
// the player has the turn.
inline void takeTurn(Driver& d, const Turn& t, uint64_t seq, int64_t hand) {
  d.welcomed();
  protocol::StateView s = snapshot("turn", 1, 1);
  s.CurrentBet = t.current;
  s.MinRaise = t.minRaise;
  s.Pot = t.pot;
  (*s.Seats)[1].Stack = t.stack;
  (*s.Seats)[1].Bet = t.bet;
  d.serve(s, seq, hand);
  ASSERT_EQ(d.m.screen, tui::screenTable);
  ASSERT_TRUE(d.m.myTurn);
}

}  // namespace tui_test
