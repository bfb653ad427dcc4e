// Test helpers for the client model: a fake server at the other end of a
// socketpair, a settable clock, key presses by name, and a driver that feeds
// events to Update and runs the returned commands synchronously.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/conn.h"
#include "client/stream.h"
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

// The other end of a real connection: lines written here reach the client's
// reader, lines the client sends are read here.
class FakeServer {
 public:
  FakeServer() {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
      ADD_FAILURE() << "socketpair failed";
      return;
    }
    fd_ = fds[0];
    conn = client::Conn::Wrap(client::SocketStream(fds[1]));
  }
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;
  ~FakeServer() {
    hangUp();
    if (conn) conn->Close();
  }

  // The client's side of the connection.
  std::shared_ptr<client::Conn> conn;

  // Writes one line (the newline is added).
  void write(std::string_view line) {
    std::string bytes(line);
    bytes += '\n';
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }

  // Writes one message as the server stamps it.
  void write(const protocol::Message& message, uint64_t seq = 0, int64_t hand = 0) {
    write(test_support::ServerLine(seq, hand, message));
  }

  // The next line the client sent, without its newline; "<nothing>" when none
  // arrives within a few seconds or the client's end is closed.
  std::string readLine() {
    for (;;) {
      if (auto line = test_support::TakeLine(buf_)) return *line;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) return "<nothing>";
      char chunk[4096];
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return "<nothing>";
      buf_.append(chunk, static_cast<size_t>(n));
    }
  }

  // Whether the client has sent anything not yet read. The connection's
  // writer sends what an update queued a moment later: give it that moment.
  bool anythingSent() {
    if (!buf_.empty()) return true;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) return false;
    char c;
    return ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
  }

  // Whether the client has closed its end (everything sent has been read).
  bool clientClosed() {
    char c;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return false;
    return ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
  }

  // Ends the connection from the server's side.
  void hangUp() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  std::string buf_;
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
  base::Result<std::shared_ptr<client::Conn>> dial() {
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
