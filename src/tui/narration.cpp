// One German line of narration per hand event, with players named by seat.
// The server's texts in it (names, the hand's category) are made safe here,
// as the line is worded; the narration is drawn as it is.
#include <string>
#include <type_traits>
#include <variant>

#include "tui/cards.h"
#include "tui/look.h"
#include "tui/model.h"
#include "tui/safe_text.h"
#include "tui/table_picture.h"

namespace tui {

namespace {

// The server's street word is matched exactly, lower case included.
std::string streetWord(std::string_view street) {
  if (street == "flop") return "Flop";
  if (street == "turn") return "Turn";
  if (street == "river") return "River";
  return "";
}

// How the narration calls the player on a seat.
std::string who(const Model& m, int64_t seat) { return safeText(m.seatName(seat)); }

// Words one player action. The kind arrives as text and is parsed first; one that does not parse
// gives the empty line, which describe passes on unchanged. Only bet, call and raise mention the
// amount, and a raise shows it as an increment, such as "Platz 3 erhöht (+1.500)".
std::string acted(const Model& m, const protocol::PlayerActed& a) {
  const std::optional<protocol::ActionKind> kind = protocol::ParseActionKind(a.Kind);
  if (!kind) return "";
  const std::string name = who(m, a.Seat);
  switch (*kind) {
    case protocol::ActionKind::kBet:
      return name + " setzt " + formatChips(a.Amount);
    case protocol::ActionKind::kCall:
      return name + " callt " + formatChips(a.Amount);
    case protocol::ActionKind::kRaise:
      return name + " erhöht (+" + formatChips(a.Amount) + ")";
    case protocol::ActionKind::kFold:
      return name + " foldet";
    case protocol::ActionKind::kCheck:
      return name + " checkt";
  }
  // Reached only for a parsed kind that no case above handles.
  return "";
}

}  // namespace

// The name comes back exactly as the server sent it, so code that words a line for display has to
// pass it through safeText, as who does. With no snapshot, no such seat or an unoccupied one, the
// seat number stands in.
std::string Model::seatName(int64_t seat) const {
  if (state) {
    if (const protocol::SeatView* s = seatAt(*state, seat); s != nullptr && s->Occupied) {
      return s->Name;
    }
  }
  return "Platz " + std::to_string(seat);
}

std::string Model::describe(const protocol::Message& message) const {
  // The visitor is instantiated once per message type, and if constexpr keeps only the matching
  // branch, so each branch can use its own type's fields. A message type added later compiles
  // without a change here and gets the empty line from the last branch.
  return std::visit(
      [&](const auto& msg) -> std::string {
        using T = std::decay_t<decltype(msg)>;
        if constexpr (std::is_same_v<T, protocol::HandStarted>) {
          return "Hand " + std::to_string(msg.Hand) + " beginnt, Button bei " +
                 who(*this, msg.Button);
        } else if constexpr (std::is_same_v<T, protocol::PlayerActed>) {
          return acted(*this, msg);
        } else if constexpr (std::is_same_v<T, protocol::Street>) {
          return streetWord(msg.Street) + ": " + cardsLine(protocol::Items(msg.Board));
        } else if constexpr (std::is_same_v<T, protocol::Showdown>) {
          return who(*this, msg.Seat) + " zeigt " + cardsLine(protocol::Items(msg.Cards)) + " – " +
                 safeText(msg.Category);
        } else if constexpr (std::is_same_v<T, protocol::HandEnded>) {
          std::string out;
          // Several winners share one line: "Platz 2 gewinnt 1.200, Platz 5 gewinnt 300". Every
          // entry adds text, so a non-empty out means a separator is due. Without winners the line
          // is empty.
          for (const protocol::Winner& w : protocol::Items(msg.Winners)) {
            if (!out.empty()) out += ", ";
            out += who(*this, w.Seat) + " gewinnt " + formatChips(w.Amount);
          }
          return out;
        } else {
          return "";
        }
      },
      message);
}

}  // namespace tui
