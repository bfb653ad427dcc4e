// A server that completes the handshake and then never reads: the screen, the
// keys and the way out keep working, and the connection ends as any lost
// connection does.
#include <string>

#include "e2e/client_window.h"
#include "protocol/messages.h"
#include "support/lines.h"

namespace {

using e2e::ClientWindow;

// Seated on seat 0 with the turn.
protocol::StateView myTurn() {
  protocol::StateView s;
  s.HandID = 1;
  s.Street = "preflop";
  s.CurrentBet = 20;
  s.MinRaise = 20;
  s.ToAct = 0;
  s.You = 0;
  s.Seats = std::vector<protocol::SeatView>(6);
  for (int64_t i = 0; i < 6; ++i) (*s.Seats)[static_cast<size_t>(i)].Seat = i;
  auto& me = (*s.Seats)[0];
  me.Occupied = true;
  me.Name = "maria";
  me.Stack = 1990;
  me.Bet = 10;
  me.InHand = true;
  return s;
}

std::string pings(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "{\"t\":\"ping\",\"d\":{}}\n";
  return out;
}

class StuckServer : public ClientWindow {
 protected:
  // Logged in and seated with the turn, so that keys send actions.
  void AtMyTurn() {
    Start();
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(peer_
                    ->Send(R"({"t":"welcome","d":{"name":"maria","balance":5000,"table":{)"
                           R"("seats":6,"smallBlind":10,"bigBlind":20,"minBuyIn":400,)"
                           R"("maxBuyIn":2000,"actionTimeoutSec":30}}})")
                    .ok());
    ASSERT_TRUE(peer_->Send(test_support::ServerLine(5, 1, myTurn())).ok());
    See("Du bist am Zug");
  }
};

// Pings pour in while the server reads nothing: the answers pile up until the
// connection gives up, as any lost connection does; keys work on.
TEST_F(StuckServer, AFloodOfPingsEndsTheConnection) {
  ASSERT_NO_FATAL_FAILURE(AtMyTurn());
  const std::string chunk = pings(2000);
  // Until the client's end closes (or, were its reader stuck, a send timed out).
  for (int i = 0; i < 1000 && peer_->Send(chunk).ok(); ++i) {
  }
  See("Verbindung verloren: send buffer full");
  See("Tab wechselt das Feld");  // back on the login form
  Type("abc");
  See("Name      maria▏");  // the keys reach the form
  Keys({"C-c"});
  ExpectExitedAndRestored();
}

// Keys that send while the answers pile up, and then ctrl+c: it quits at once.
TEST_F(StuckServer, KeysThatSendAndCtrlC) {
  ASSERT_NO_FATAL_FAILURE(AtMyTurn());
  const std::string chunk = pings(2000);
  for (int i = 0; i < 100 && peer_->Send(chunk).ok(); ++i) {
  }
  for (int i = 0; i < 50; ++i) Type("c");
  Keys({"C-c"});
  ExpectExitedAndRestored();
}

}  // namespace
