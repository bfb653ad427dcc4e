/*
 * Turns finished hands into German text for reading. FormatHand walks a record once, from the
 * seats to the winners, with small helpers for cards, names and actions. FormatHistory puts a time
 * above each stored row and, where the row has a record, decodes it for FormatHand. Nothing is
 * kept between calls.
 */
#include "server/history.h"

#include <ctime>

#include "server/chips_text.h"
#include "server/stored_hand.h"
#include "server/wire/table_wire.h"

namespace server {
namespace {

std::string cards(std::span<const engine::Card> cs) {
  std::string out;
  for (engine::Card c : cs) out += (out.empty() ? "" : " ") + engine::CardText(c);
  return out;
}

// Falls back to the seat number when the record lists no such seat, so that a line still says who
// it is about.
std::string seatName(const engine::HandRecord& hand, int64_t seat) {
  for (const engine::HandSeat& s : hand.seats) {
    if (s.seat == seat) return s.name;
  }
  return "Platz " + std::to_string(seat);
}

// A street without a title gives an empty one; FormatHand then prints just the colon.
std::string_view streetTitle(engine::Street street) {
  switch (street) {
    case engine::Street::kPreflop:
      return "Preflop";
    case engine::Street::kFlop:
      return "Flop";
    case engine::Street::kTurn:
      return "Turn";
    case engine::Street::kRiver:
      return "River";
    default:
      return "";
  }
}

std::string describe(const engine::HandAction& a) {
  std::string what;
  switch (a.kind) {
    case engine::ActionKind::kSmallBlind:
      what = "setzt Small Blind " + ChipsText(a.amount);
      break;
    case engine::ActionKind::kBigBlind:
      what = "setzt Big Blind " + ChipsText(a.amount);
      break;
    case engine::ActionKind::kFold:
      what = "foldet";
      break;
    case engine::ActionKind::kCheck:
      what = "checkt";
      break;
    case engine::ActionKind::kCall:
      what = "callt " + ChipsText(a.amount);
      break;
    case engine::ActionKind::kBet:
      what = "setzt " + ChipsText(a.amount);
      break;
    case engine::ActionKind::kRaise:
      what = "erhöht um " + ChipsText(a.amount) + " auf " + ChipsText(a.to);
      break;
  }
  return a.timed_out ? what + " (Zeit abgelaufen)" : what;
}

}  // namespace

std::string FormatHand(const engine::HandRecord& hand) {
  std::string out = "Hand #" + std::to_string(hand.hand) + " · Blinds " +
                    ChipsText(hand.small_blind) + "/" + ChipsText(hand.big_blind) +
                    " · Button Platz " + std::to_string(hand.button) + "\n";
  for (const engine::HandSeat& s : hand.seats) {
    out += "  Platz " + std::to_string(s.seat) + ": " + s.name + " (" + ChipsText(s.stack) + ") " +
           cards(s.cards) + "\n";
  }
  bool any = false;
  engine::Street street = engine::Street::kWaiting;
  size_t boardShown = 0;
  for (const engine::HandAction& a : hand.actions) {
    // any forces a heading before the first action, even if its street equals the value street
    // starts with. After that a heading comes when the street changes.
    if (!any || a.street != street) {
      street = a.street;
      out += "  " + std::string(streetTitle(street));
      const size_t boardCards = street == engine::Street::kFlop    ? 3
                                : street == engine::Street::kTurn  ? 4
                                : street == engine::Street::kRiver ? 5
                                                                   : 0;
      // The record holds the whole board, so each street shows just its part: of five cards the
      // turn shows the first four. A board shorter than the street needs is left out, as first()
      // must not be asked for more than there is.
      if (boardCards > 0 && boardCards <= hand.board.size()) {
        out += " [" + cards(std::span(hand.board).first(boardCards)) + "]";
        boardShown = boardCards;
      }
      out += ":\n";
      any = true;
    }
    out += "    " + seatName(hand, a.seat) + " " + describe(a) + "\n";
  }
  if (hand.board.size() > boardShown || !hand.board.empty()) {
    out += "  Board: " + (hand.board.empty() ? std::string("–") : cards(hand.board)) + "\n";
  }
  if (hand.returned_seat) {
    out += "  " + ChipsText(hand.returned) + " zurück an " + seatName(hand, *hand.returned_seat) +
           " (nicht gecallt)\n";
  }
  for (const engine::Shown& s : hand.showdown) {
    out += "  " + seatName(hand, s.seat) + " zeigt " + cards(s.cards) + " (" +
           std::string(CategoryText(s.category)) + ")\n";
  }
  for (size_t i = 0; i < hand.pots.size(); ++i) {
    const engine::PotRecord& pot = hand.pots[i];
    // Pot 0 is the main pot and pot 1 is called Nebenpot 1, so the side pots count from one.
    out += "  " + std::string(i == 0 ? "Hauptpot" : "Nebenpot " + std::to_string(i)) + " " +
           ChipsText(pot.amount) + ":";
    for (const engine::Winner& w : pot.winners) {
      out += " " + seatName(hand, w.seat) + " " + ChipsText(w.amount);
    }
    out += "\n";
  }
  for (const engine::Winner& w : hand.winners) {
    out += "  Gewinner: " + seatName(hand, w.seat) + " (Platz " + std::to_string(w.seat) + ") +" +
           ChipsText(w.amount) + "\n";
  }
  return out;
}

std::string FormatHistory(const std::vector<HandRow>& hands) {
  std::string out;
  for (const HandRow& h : hands) {
    char when[32] = "";
    const std::time_t t = static_cast<std::time_t>(h.at);
    std::tm tm{};
    // gmtime_r fills the local tm and not storage shared with other threads. With a four-digit
    // year the text takes 23 characters and a terminating null, which fits into when.
    gmtime_r(&t, &tm);
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &tm);
    out += std::string("── ") + when + "\n";
    // A row without a record is printed with the text stored in it. If a record fails to decode,
    // its error takes the hand's place and the loop goes on with the next one.
    if (h.record.empty()) {
      out += h.text;
    } else if (auto hand = DecodeHand(h.record, h.hand)) {
      out += FormatHand(*hand);
    } else {
      out += hand.error().text() + "\n";
    }
    out += "\n";
  }
  if (hands.empty()) out = "Noch keine Hände gespielt.\n";
  return out;
}

}  // namespace server
