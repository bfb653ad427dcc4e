/*
 * Translates between the engine's records and the protocol's. Outgoing events go through
 * ToMessage, which picks a ToWire overload by the event's type, and refusals through ToError,
 * which adds a code and a German text. Incoming move words go through ParseMove; a word it turns
 * down can be answered with UnknownAction. The functions hold no state, so they may be called in
 * any order.
 */
#include "server/wire/table_wire.h"

#include <string>

#include "engine/card.h"

namespace server {
namespace {

std::string Chips(std::int64_t n) { return std::to_string(n); }

// Copies the code into the message, so the result does not depend on the memory behind the view.
protocol::Error Error(std::string_view code, std::string message) {
  protocol::Error error;
  error.Code = std::string(code);
  error.Message = std::move(message);
  return error;
}

std::vector<protocol::Winner> Winners(const std::vector<engine::Winner>& winners) {
  std::vector<protocol::Winner> out;
  out.reserve(winners.size());
  // Filled by position: seat first, then amount, so this line relies on the order of the fields in
  // protocol::Winner.
  for (const engine::Winner& w : winners) out.push_back(protocol::Winner{w.seat, w.amount});
  return out;
}

// The visitor for engine::Event. The overloads all return protocol::Message, because std::visit
// needs one result type for every alternative; an event type that no overload accepts stops the
// build.
struct ToWire {
  protocol::Message operator()(const engine::HandStarted& e) const {
    protocol::HandStarted m;
    m.Hand = e.hand;
    m.Button = e.button;
    return m;
  }
  // Blinds arrive here as actions too, which is why ActionWord knows two words more than ParseMove
  // accepts.
  protocol::Message operator()(const engine::PlayerActed& e) const {
    protocol::PlayerActed m;
    m.Seat = e.seat;
    m.Kind = std::string(ActionWord(e.kind));
    m.Amount = e.amount;
    return m;
  }
  protocol::Message operator()(const engine::StreetDealt& e) const {
    protocol::Street m;
    m.Street = std::string(StreetWord(e.street));
    m.Board = engine::CardTexts(e.board);
    return m;
  }
  protocol::Message operator()(const engine::Shown& e) const {
    protocol::Showdown m;
    m.Seat = e.seat;
    m.Cards = engine::CardTexts(e.cards);
    m.Category = std::string(CategoryText(e.category));
    return m;
  }
  protocol::Message operator()(const engine::HandEnded& e) const {
    protocol::HandEnded m;
    m.Winners = Winners(e.winners);
    return m;
  }
};

}  // namespace

// The words are part of the protocol: changing one changes what clients receive. The views point
// at string literals and so stay valid for the whole run.
std::string_view ActionWord(engine::ActionKind kind) {
  switch (kind) {
    case engine::ActionKind::kFold:
      return "fold";
    case engine::ActionKind::kCheck:
      return "check";
    case engine::ActionKind::kCall:
      return "call";
    case engine::ActionKind::kBet:
      return "bet";
    case engine::ActionKind::kRaise:
      return "raise";
    case engine::ActionKind::kSmallBlind:
      return "small_blind";
    case engine::ActionKind::kBigBlind:
      return "big_blind";
  }
  // Reached only by a value outside the cases above. With no default in the switch, a compiler can
  // warn when a new kind has no word.
  return "";
}

std::string_view StreetWord(engine::Street street) {
  switch (street) {
    case engine::Street::kWaiting:
      return "waiting";
    case engine::Street::kPreflop:
      return "preflop";
    case engine::Street::kFlop:
      return "flop";
    case engine::Street::kTurn:
      return "turn";
    case engine::Street::kRiver:
      return "river";
    case engine::Street::kComplete:
      return "complete";
  }
  return "";
}

// Text for people rather than a code, unlike the words for actions and streets; it travels in the
// showdown message as it stands.
std::string_view CategoryText(engine::Category category) {
  using engine::Category;
  switch (category) {
    case Category::kHighCard:
      return "Höchste Karte";
    case Category::kOnePair:
      return "Ein Paar";
    case Category::kTwoPair:
      return "Zwei Paare";
    case Category::kThreeOfAKind:
      return "Drilling";
    case Category::kStraight:
      return "Straße";
    case Category::kFlush:
      return "Flush";
    case Category::kFullHouse:
      return "Full House";
    case Category::kFourOfAKind:
      return "Vierling";
    case Category::kStraightFlush:
      return "Straight Flush";
    case Category::kRoyalFlush:
      return "Royal Flush";
  }
  return "";
}

// Works in two steps: the protocol's parser recognises the word, then the switch maps its kind to
// the engine's. The two enums stay independent, so renumbering one cannot silently turn a call
// into a raise. Blinds are never returned, so a client cannot post one as a move.
std::optional<engine::ActionKind> ParseMove(std::string_view word) {
  std::optional<protocol::ActionKind> kind = protocol::ParseActionKind(word);
  if (!kind) return std::nullopt;
  switch (*kind) {
    case protocol::ActionKind::kFold:
      return engine::ActionKind::kFold;
    case protocol::ActionKind::kCheck:
      return engine::ActionKind::kCheck;
    case protocol::ActionKind::kCall:
      return engine::ActionKind::kCall;
    case protocol::ActionKind::kBet:
      return engine::ActionKind::kBet;
    case protocol::ActionKind::kRaise:
      return engine::ActionKind::kRaise;
  }
  // A kind without a case is treated like an unknown word, not mapped to some default move.
  return std::nullopt;
}

protocol::Message ToMessage(const engine::Event& event) { return std::visit(ToWire{}, event); }

// The code is what a program can act on, the message what a player reads. Some refusals share a
// code: a missing and an empty seat both give bad_seat, and both buy-in limits give bad_buy_in, so
// only the text tells them apart. What the two numbers in the refusal mean depends on its code.
protocol::Error ToError(const engine::Refusal& r) {
  using engine::RefusalCode;
  switch (r.code) {
    case RefusalCode::kNotYourTurn:
      return Error("not_your_turn", "Du bist nicht am Zug");
    case RefusalCode::kUnknownAction:
      return Error("unknown_action", "Unbekannte Aktion");
    case RefusalCode::kBadAmount:
      return Error("bad_amount", "Der Betrag darf nicht negativ sein");
    case RefusalCode::kCannotCheck:
      // Here chips is the amount to call: with 40 the text reads "es stehen 40 zum Callen".
      return Error("cannot_check",
                   "Checken geht nicht – es stehen " + Chips(r.chips) + " zum Callen");
    case RefusalCode::kNothingToCall:
      return Error("nothing_to_call", "Nichts zu callen – checke stattdessen");
    case RefusalCode::kBetFacingBet:
      return Error("bet_facing_bet", "Es steht schon ein Einsatz – erhöhe stattdessen");
    case RefusalCode::kNothingToRaise:
      return Error("nothing_to_raise", "Es gibt noch keinen Einsatz – setze stattdessen");
    case RefusalCode::kBetTooSmall:
      // For this refusal and the next, chips is the minimum itself, not the amount the player
      // tried.
      return Error("bet_too_small", "Der Mindesteinsatz beträgt " + Chips(r.chips));
    case RefusalCode::kRaiseTooSmall:
      return Error("raise_too_small", "Der Mindest-Raise beträgt " + Chips(r.chips));
    case RefusalCode::kRaiseNotReopened:
      return Error("raise_not_reopened",
                   "Erhöhen geht nicht mehr – nur Callen oder Folden (es kam keine volle "
                   "Erhöhung nach deiner Aktion)");
    case RefusalCode::kNoSuchSeat:
      return Error("bad_seat", "Diesen Platz gibt es nicht");
    case RefusalCode::kSeatEmpty:
      return Error("bad_seat", "Auf diesem Platz sitzt niemand");
    case RefusalCode::kSeatTaken:
      return Error("seat_taken", "Dieser Platz ist besetzt");
    case RefusalCode::kBuyInOutOfRange:
      // Both ends of the range are used: chips 100 and most 400 read "zwischen 100 und 400".
      return Error("bad_buy_in", "Das Buy-in muss zwischen " + Chips(r.chips) + " und " +
                                     Chips(r.most) + " liegen");
    case RefusalCode::kStackAboveMaximum:
      // Only the upper limit matters here, so it is read from most and chips is ignored.
      return Error("bad_buy_in", "Der Stack darf höchstens " + Chips(r.most) + " betragen");
    case RefusalCode::kHandRunning:
      return Error("hand_running", "Nachkaufen geht erst nach dieser Hand");
  }
  // A refusal code without a case still yields a well-formed error, though with an empty text.
  return Error("internal", "");
}

// Same code as kUnknownAction in ToError, but the text quotes the word, which a Refusal's numbers
// could not carry.
protocol::Error UnknownAction(std::string_view word) {
  return Error("unknown_action", "Unbekannte Aktion „" + std::string(word) + "“");
}

}  // namespace server
