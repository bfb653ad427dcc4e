#include "engine/table.h"

namespace engine {

protocol::Error ToError(const Refusal& refusal) {
  protocol::Error error;
  error.Code = refusal.code;
  error.Message = refusal.message;
  return error;
}

std::string_view StreetWord(Street street) {
  switch (street) {
    case Street::kWaiting:
      return "waiting";
    case Street::kPreflop:
      return "preflop";
    case Street::kFlop:
      return "flop";
    case Street::kTurn:
      return "turn";
    case Street::kRiver:
      return "river";
    case Street::kComplete:
      return "complete";
  }
  return "";
}

Table NewTable(const TableConfig& config, std::int64_t last_hand) {
  Table table;
  table.config = config;
  table.seats.resize(static_cast<size_t>(config.seats));
  table.hand_number = last_hand;
  return table;
}

std::optional<Refusal> SitDown(Table&, int, std::string, std::int64_t) {
  return Refusal{"unavailable", "Noch nicht verfügbar"};
}
std::optional<Refusal> AddChips(Table&, int, std::int64_t) {
  return Refusal{"unavailable", "Noch nicht verfügbar"};
}
std::int64_t StandUp(Table&, int, Events*) { return 0; }
bool CanStartHand(const Table&) { return false; }
Events StartHand(Table&, const Deck&) { return {}; }
Outcome Act(Table&, int, std::string_view, std::int64_t) {
  return Refusal{"not_your_turn", "Du bist nicht am Zug"};
}
Events TimeOut(Table&) { return {}; }
protocol::StateView View(const Table&, int viewer) {
  protocol::StateView view;
  view.You = viewer;
  return view;
}
int ToAct(const Table& table) { return table.to_act; }
bool HandLive(const Table&) { return false; }
std::int64_t HandNumber(const Table& table) { return table.hand_number; }
bool IsAway(const Table&, int) { return false; }
bool Occupied(const Table&, int) { return false; }
std::span<const HandAction> HandActions(const Table& table) { return table.record.actions; }
const HandRecord* FinishedHand(const Table&) { return nullptr; }
std::int64_t ChipsOnTable(const Table&) { return 0; }
bool ChipsConserved(const Table&) { return true; }

}  // namespace engine
