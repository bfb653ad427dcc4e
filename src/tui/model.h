// The client's whole state in one value, and every operation on it. The
// runtime owns the model: it calls Init once, then Update for every event and
// View after each update. Each handler works on a copy and returns it with at
// most one command; a few small operations change their caller's copy in
// place. The snapshot and the connection are shared handles, so a copy is
// cheap.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "client/link.h"
#include "protocol/codec.h"
#include "protocol/messages.h"
#include "term/cmd.h"
#include "term/key.h"
#include "tui/messages.h"
#include "tui/text_field.h"

namespace tui {

using Time = term::Clock::time_point;
using DialFunc = std::function<base::Result<std::shared_ptr<client::Link>>()>;
using ClockFunc = std::function<Time()>;

// Which screen is shown.
enum class Screen { screenSplash, screenLogin, screenSeats, screenTable };
using enum Screen;

// The smallest terminal the screens are laid out for.
inline constexpr int kMinWidth = 100;
inline constexpr int kMinHeight = 30;

// How long the splash stays, a notice is drawn, and one tick of the turn clock lasts.
inline constexpr std::chrono::milliseconds kSplashTime{2500};
inline constexpr std::chrono::seconds kNoticeTime{5};
inline constexpr std::chrono::seconds kTickTime{1};

// The turn clock takes the table's time-out in seconds, but never more than
// this (a larger figure from the server would leave the clock's range).
inline constexpr int64_t kMaxTurnSeconds = 365LL * 24 * 60 * 60;

// The narration keeps this many lines.
inline constexpr size_t kLogSize = 8;

// What the amount entry is for.
enum class AmountKind { kBuyIn, kBet, kRaise };
using enum AmountKind;

struct Model {
  using Msg = tui::Msg;

  DialFunc dial;                                      // opens a connection to the game server
  ClockFunc now = [] { return term::Clock::now(); };  // every time kept here comes from it
  std::shared_ptr<client::Link> conn;
  Screen screen = screenSplash;
  int width = kMinWidth;
  int height = kMinHeight;
  textField name;
  textField password{.value = {}, .masked = true, .digits = false};
  bool focusPassword = false;
  bool registerMode = false;
  std::optional<protocol::Message> pendingAuth;  // Login or Register waiting for a connection
  bool connecting = false;  // a dial is under way; a submit meanwhile only replaces pendingAuth
  std::string notice;
  bool noticeStrong = false;
  Time noticeUntil{};
  protocol::Welcome welcome;
  int64_t balance = 0;
  std::shared_ptr<const protocol::StateView> state;
  uint64_t seq = 0;
  int64_t hand = 0;
  std::vector<std::string> log;  // narration, oldest first, at most kLogSize
  bool myTurn = false;
  Time deadline{};
  int64_t cursor = 0;  // seat under the cursor on the seat screen
  bool amountMode = false;
  AmountKind amountKind = kBuyIn;
  textField amount{.value = {}, .masked = false, .digits = true};
  bool amountTyped = false;
  bool quitting = false;

  // The first model: splash screen, the given name preset in the name field.
  static Model Initial(DialFunc dial, ClockFunc now, std::string presetName);

  // ---- the runtime's interface (update.cpp, view.cpp) ----
  Cmd Init() const;
  std::pair<Model, Cmd> Update(const term::Event<Msg>& event) const;
  term::View View() const;

  // ---- connection, notices, sending (connection.cpp) ----
  // The only way anything is sent; reports a missing connection or a failed
  // write as a strong notice.
  void send(uint64_t seq, int64_t hand, const protocol::Message& message);
  // A message without envelope numbers: everything but an action.
  void send(const protocol::Message& message) { send(0, 0, message); }
  void setNotice(std::string text, bool strong);
  std::string noticeLine() const;  // styled and made safe; empty when nothing is to be drawn
  std::pair<Model, Cmd> onConnected(base::Result<std::shared_ptr<client::Link>> dialed) const;
  Cmd connect() const;

  // ---- server messages (incoming.cpp) ----
  std::pair<Model, Cmd> onIncoming(const client::Incoming& in) const;
  Cmd onState(const protocol::Envelope& envelope,
              std::shared_ptr<const protocol::StateView> snapshot);
  Model onDisconnected(base::Status end) const;
  void appendLog(std::string text);

  // ---- narration (narration.cpp) ----
  // The narration line of a hand event, ready to show; empty for any other message.
  std::string describe(const protocol::Message& message) const;
  // The name of the player on a seat as the server sent it, or "Platz N".
  std::string seatName(int64_t seat) const;

  // ---- the player's own seat and turn ----
  // The own seat of the snapshot, or nothing when there is no snapshot or
  // `You` does not index its seat list.
  const protocol::SeatView* ownSeat() const;
  // Whole seconds left on the turn clock, never below 0.
  int remaining() const;

  // ---- amount entry (amount.cpp) ----
  void openAmount(AmountKind kind, int64_t preset);
  void setAmount(int64_t value);
  std::pair<Model, Cmd> updateAmount(const term::KeyPress& key) const;
  std::pair<Model, Cmd> confirmAmount() const;
  std::string amountLine() const;
  int64_t amountStep() const;
  int64_t amountValue() const;
  int64_t potAmount() const;
  std::pair<int64_t, int64_t> amountBounds() const;  // lowest, highest
  int64_t clampAmount(int64_t value) const;

  // ---- screens' key handlers (login_keys.cpp, seats_keys.cpp, table_keys.cpp) ----
  std::pair<Model, Cmd> updateLogin(const term::KeyPress& key) const;
  std::pair<Model, Cmd> submitAuth() const;
  std::pair<Model, Cmd> updateSeats(const term::KeyPress& key) const;
  std::pair<Model, Cmd> updateTable(const term::KeyPress& key) const;

  // ---- screens' views (view.cpp) ----
  std::string viewLogin() const;
  std::string viewSeats() const;
  std::string viewTable() const;
};

// Waits for the next message of conn's inbox: incomingMsg, or disconnectedMsg
// with conn and the error it recorded once the inbox is closed.
Cmd readNext(std::shared_ptr<client::Link> conn);

// A one-shot timer of one second whose event is tickMsg.
Cmd tick();

}  // namespace tui
