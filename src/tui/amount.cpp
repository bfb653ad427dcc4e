// The amount entry: a one-line editor for a buy-in, a bet or the total of a
// raise. The text is typed freely and held inside its bounds only when the
// entry computes a value itself ("+", "-", "p" and Enter).
#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "tui/look.h"
#include "tui/model.h"
#include "tui/saturate.h"

namespace tui {

namespace {

constexpr int64_t kBuyInStep = 100;

// A seat that is not in the snapshot counts as one without chips.
const protocol::SeatView kNoSeat{};

}  // namespace

// The preset goes in unclamped; clearing amountTyped lets the first digit replace it.
void Model::openAmount(AmountKind kind, int64_t preset) {
  amountMode = true;
  amountKind = kind;
  amountTyped = false;
  amount.value = std::to_string(preset);
}

// Lowest and highest amount, for a raise as a total: a current bet of 40, a minimum raise of 20
// and an own bet of 10 with a stack of 500 give {60, 510}. The pair may be inverted, as when the
// balance is below MinBuyIn, so callers can't rely on first <= second.
std::pair<int64_t, int64_t> Model::amountBounds() const {
  const protocol::TableInfo& t = welcome.Table;
  if (amountKind == kBuyIn) return {t.MinBuyIn, std::min(balance, t.MaxBuyIn)};
  const protocol::SeatView* own = ownSeat();
  if (own == nullptr) own = &kNoSeat;
  if (amountKind == kBet) return {t.BigBlind, own->Stack};
  const int64_t currentBet = state ? state->CurrentBet : 0;
  const int64_t minRaise = state ? state->MinRaise : 0;
  return {satAdd(currentBet, minRaise), satAdd(own->Bet, own->Stack)};
}

// The lower bound wins when the bounds are inverted: {200, 50} turns every value into 200.
// std::clamp would be undefined there.
int64_t Model::clampAmount(int64_t value) const {
  const auto [lowest, highest] = amountBounds();
  if (value < lowest) return lowest;
  return std::min(value, std::max(highest, lowest));
}

void Model::setAmount(int64_t value) { amount.value = std::to_string(clampAmount(value)); }

int64_t Model::amountStep() const {
  return amountKind == kBuyIn ? kBuyInStep : welcome.Table.BigBlind;
}

// Empty text, or text that is not a number to its last byte, counts as 0, which clampAmount then
// lifts to a positive lower bound.
int64_t Model::amountValue() const {
  const std::string& text = amount.value;
  if (text.empty()) return 0;
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // A number too large for int64_t saturates by its sign, so clamping lands on the bound on that
    // side instead of treating the text as 0.
    return text.front() == '-' ? std::numeric_limits<int64_t>::min()
                               : std::numeric_limits<int64_t>::max();
  }
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

// Works from the last snapshot and gives 0 without one. A pot of 100 with seat bets of 20 and 40
// gives 160; for a raise the current bet of 40 comes on top, making 200.
int64_t Model::potAmount() const {
  if (!state) return 0;
  int64_t pot = state->Pot;
  for (const protocol::SeatView& s : protocol::Items(state->Seats)) pot = satAdd(pot, s.Bet);
  if (amountKind == kRaise) pot = satAdd(pot, state->CurrentBet);
  return pot;
}

std::pair<Model, Cmd> Model::updateAmount(const term::KeyPress& key) const {
  Model m = *this;
  const std::string k = key.String();
  if (k == "+" || k == "=") {
    m.setAmount(satAdd(m.amountValue(), m.amountStep()));
  } else if (k == "-") {
    m.setAmount(satSub(m.amountValue(), m.amountStep()));
  } else if (k == "p") {
    if (m.amountKind != kBuyIn) m.setAmount(m.potAmount());
  } else if (k == "esc") {
    m.amountMode = false;
  } else if (k == "enter") {
    return m.confirmAmount();
  } else if (k == "backspace") {
    m.amount.handle(key);
    // A backspace counts as typing, so a digit pressed next extends what is left of the preset
    // instead of clearing it.
    m.amountTyped = true;
  } else if (key.text.size() == 1 && key.text[0] >= '0' && key.text[0] <= '9' &&
             (key.mods & (term::kModCtrl | term::kModAlt)) == 0) {
    // The first digit after opening replaces the preset; later ones extend it.
    if (!m.amountTyped) {
      m.amount.value.clear();
      m.amountTyped = true;
    }
    m.amount.handle(key);
  }
  return {m, {}};
}

std::pair<Model, Cmd> Model::confirmAmount() const {
  Model m = *this;
  // Typed digits are not held to the bounds before this point, so the value sent can differ from
  // the text on screen.
  const int64_t value = m.clampAmount(m.amountValue());
  m.amountMode = false;
  if (m.amountKind == kBet || m.amountKind == kRaise) {
    const auto kind =
        m.amountKind == kBet ? protocol::ActionKind::kBet : protocol::ActionKind::kRaise;
    // seq and hand are those onState took from the envelope of the last snapshot.
    m.send(m.seq, m.hand, protocol::MakeAction(kind, value));
  } else {
    m.send(protocol::Sit{.Seat = m.cursor, .BuyIn = value});
  }
  return {m, {}};
}

std::string Model::amountLine() const {
  std::string_view label;
  std::string_view hint = "+/- Big Blind · p Pot · Enter bestätigt · Esc bricht ab";
  switch (amountKind) {
    case kBuyIn:
      label = "Einkauf";
      hint = "+/- ändern · Enter bestätigt · Esc bricht ab";
      break;
    case kBet:
      label = "Setzen";
      break;
    case kRaise:
      label = "Erhöhen auf";
      break;
  }
  const auto [lowest, highest] = amountBounds();
  return accentStyle.Render(label) + ": " + amount.view() + "   " +
         faintStyle.Render("(" + formatChips(lowest) + " – " + formatChips(highest) + ")") + "   " +
         faintStyle.Render(hint);
}

}  // namespace tui
