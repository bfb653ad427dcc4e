// What each server message does to the model, and the end of a connection.
#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include "tui/model.h"
#include "tui/table_picture.h"

namespace tui {

namespace {

constexpr std::string_view kReplacedText = "an anderer Stelle angemeldet";

bool isHandEvent(const protocol::Message& message) {
  return std::holds_alternative<protocol::HandStarted>(message) ||
         std::holds_alternative<protocol::PlayerActed>(message) ||
         std::holds_alternative<protocol::Street>(message) ||
         std::holds_alternative<protocol::Showdown>(message) ||
         std::holds_alternative<protocol::HandEnded>(message);
}

// It is not, or no longer, the player's turn: a bet or raise entry closes; a
// buy-in entry stays.
void endTurn(Model& m) {
  m.myTurn = false;
  if (m.amountMode && m.amountKind != kBuyIn) m.amountMode = false;
}

}  // namespace

std::pair<Model, Cmd> Model::onIncoming(const client::Incoming& in) const {
  Model m = *this;
  Cmd own;
  if (const auto* welcome = std::get_if<protocol::Welcome>(&in.Msg)) {
    m.welcome = *welcome;
    m.balance = welcome->Balance;
    m.screen = screenSeats;
    m.state.reset();
    m.log.clear();
    // Without a snapshot it is nobody's turn.
    endTurn(m);
  } else if (const auto* account = std::get_if<protocol::Account>(&in.Msg)) {
    m.balance = account->Balance;
    if (m.quitting) return {m, Cmd::Quit()};
  } else if (const auto* error = std::get_if<protocol::Error>(&in.Msg)) {
    if (error->Code == "replaced") {
      return {m.onDisconnected(base::Error(base::ErrorCode::kClosed, std::string(kReplacedText))),
              {}};
    }
    m.setNotice(error->Message, error->Code != "stale" && error->Code != "not_your_turn");
  } else if (const auto* snapshot = std::get_if<protocol::StateView>(&in.Msg)) {
    own = m.onState(in.Env, std::make_shared<const protocol::StateView>(*snapshot));
  } else if (isHandEvent(in.Msg)) {
    if (std::string text = m.describe(in.Msg); !text.empty()) m.appendLog(std::move(text));
  }
  if (!m.conn) return {m, own};
  return {m, Cmd::Batch({readNext(m.conn), own})};
}

Cmd Model::onState(const protocol::Envelope& envelope,
                   std::shared_ptr<const protocol::StateView> snapshot) {
  state = std::move(snapshot);
  seq = envelope.Seq;
  hand = envelope.Hand;
  const protocol::StateView& s = *state;

  if (s.You >= 0 && screen == screenSeats) {
    screen = screenTable;
  } else if (s.You < 0 && screen == screenTable) {
    screen = screenSeats;
    amountMode = false;
  }

  // A seat number that is not in the seat list is never the player's turn, so
  // the action keys never look for a seat that is not there.
  const bool turn = s.You >= 0 && s.ToAct == s.You && handLive(s) && ownSeat() != nullptr;
  if (turn && !myTurn) {
    myTurn = true;
    const int64_t secs = std::clamp<int64_t>(welcome.Table.ActionTimeoutSec, 0, kMaxTurnSeconds);
    deadline = now() + std::chrono::seconds(secs);
    return tick();
  }
  if (!turn) endTurn(*this);
  return {};
}

Model Model::onDisconnected(base::Status end) const {
  Model m = *this;
  if (m.conn) {
    m.conn->Close();
    m.conn.reset();
  }
  m.screen = screenLogin;
  m.password.value.clear();
  m.pendingAuth.reset();
  m.state.reset();
  m.log.clear();
  m.myTurn = false;
  m.amountMode = false;
  m.quitting = false;
  m.setNotice(end ? "Verbindung verloren" : "Verbindung verloren: " + end.error().text(), true);
  return m;
}

void Model::appendLog(std::string text) {
  log.push_back(std::move(text));
  if (log.size() > kLogSize) log.erase(log.begin(), log.end() - kLogSize);
}

}  // namespace tui
