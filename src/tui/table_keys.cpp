// Keys of the table screen: the player's actions, standing up and quitting;
// and the turn clock they run against.
#include "tui/model.h"
#include "tui/saturate.h"
#include "tui/table_picture.h"

namespace tui {

const protocol::SeatView* Model::ownSeat() const {
  return state ? seatAt(*state, state->You) : nullptr;
}

int Model::remaining() const {
  const auto left = deadline - now();
  // A deadline reached or passed gives 0. Otherwise the cast drops the fraction, so 1.9 seconds
  // left reads 1.
  if (left <= left.zero()) return 0;
  return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(left).count());
}

std::pair<Model, Cmd> Model::updateTable(const term::KeyPress& key) const {
  // An open amount entry gets the key first, so none of the letters below act on it here.
  if (amountMode) return updateAmount(key);
  Model m = *this;
  const std::string k = key.String();
  if (k == "l") {
    m.send(protocol::Leave{});
    return {m, {}};
  }
  if (k == "q") {
    // Without a snapshot or a seat (You below 0) quitting is immediate. Otherwise the wish is
    // noted, a Leave goes out and no quit command is returned here.
    if (!m.state || m.state->You < 0) return {m, Cmd::Quit()};
    m.quitting = true;
    m.send(protocol::Leave{});
    return {m, {}};
  }
  const protocol::SeatView* own = m.ownSeat();
  if (!m.state || !m.myTurn || own == nullptr) return {m, {}};

  const protocol::StateView& s = *m.state;
  using protocol::ActionKind;
  const auto act = [&m](ActionKind kind, int64_t amount = 0) {
    m.send(m.seq, m.hand, protocol::MakeAction(kind, amount));
  };
  if (k == "f") {
    act(ActionKind::kFold);
  } else if (k == "k") {
    act(ActionKind::kCheck);
  } else if (k == "c") {
    // With a current bet of 40 and 10 already in, 30 is owed and this calls; with 40 in, it
    // checks.
    act(satSub(s.CurrentBet, own->Bet) > 0 ? ActionKind::kCall : ActionKind::kCheck);
  } else if (k == "b") {
    if (s.CurrentBet == 0) m.openAmount(kBet, m.welcome.Table.BigBlind);
  } else if (k == "r") {
    if (s.CurrentBet > 0) m.openAmount(kRaise, satAdd(s.CurrentBet, s.MinRaise));
  } else if (k == "a") {
    if (s.CurrentBet == 0) {
      act(ActionKind::kBet, own->Stack);
    } else {
      // The raise amount is a total that includes the own bet: stack 500 and bet 20 send 520.
      act(ActionKind::kRaise, satAdd(own->Stack, own->Bet));
    }
  }
  return {m, {}};
}

}  // namespace tui
