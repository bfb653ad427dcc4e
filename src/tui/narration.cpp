// One German line of narration per hand event, with players named by seat.
#include <string>
#include <type_traits>
#include <variant>

#include "tui/cards.h"
#include "tui/look.h"
#include "tui/model.h"
#include "tui/table_picture.h"

namespace tui {

namespace {

std::string streetWord(std::string_view street) {
  if (street == "flop") return "Flop";
  if (street == "turn") return "Turn";
  if (street == "river") return "River";
  return "";
}

std::string acted(const Model& m, const protocol::PlayerActed& a) {
  const std::string who = m.seatName(a.Seat);
  if (a.Kind == "bet") return who + " setzt " + formatChips(a.Amount);
  if (a.Kind == "call") return who + " callt " + formatChips(a.Amount);
  if (a.Kind == "raise") return who + " erhöht (+" + formatChips(a.Amount) + ")";
  if (a.Kind == "fold") return who + " foldet";
  if (a.Kind == "check") return who + " checkt";
  return "";
}

}  // namespace

std::string Model::seatName(int64_t seat) const {
  if (state) {
    if (const protocol::SeatView* s = seatAt(*state, seat); s != nullptr && s->Occupied) {
      return s->Name;
    }
  }
  return "Platz " + std::to_string(seat);
}

std::string Model::describe(const protocol::Message& message) const {
  return std::visit(
      [&](const auto& msg) -> std::string {
        using T = std::decay_t<decltype(msg)>;
        if constexpr (std::is_same_v<T, protocol::HandStarted>) {
          return "Hand " + std::to_string(msg.Hand) + " beginnt, Button bei " + seatName(msg.Button);
        } else if constexpr (std::is_same_v<T, protocol::PlayerActed>) {
          return acted(*this, msg);
        } else if constexpr (std::is_same_v<T, protocol::Street>) {
          return streetWord(msg.Street) + ": " + cardsLine(protocol::Items(msg.Board));
        } else if constexpr (std::is_same_v<T, protocol::Showdown>) {
          return seatName(msg.Seat) + " zeigt " + cardsLine(protocol::Items(msg.Cards)) + " – " +
                 msg.Category;
        } else if constexpr (std::is_same_v<T, protocol::HandEnded>) {
          std::string out;
          for (const protocol::Winner& w : protocol::Items(msg.Winners)) {
            if (!out.empty()) out += ", ";
            out += seatName(w.Seat) + " gewinnt " + formatChips(w.Amount);
          }
          return out;
        } else {
          return "";
        }
      },
      message);
}

}  // namespace tui
