// Drives one table with arbitrary inputs: moves of any kind and amount by any seat, time-outs,
// players standing up and sitting down, new hands from decks shuffled by a seed taken from
// the input. After every input:
//  - chips are conserved and no stack or bet is negative;
//  - while a hand is live, the seat to act is dealt in, has not folded and is not all-in;
//  - a move is accepted exactly when Legal allows it (a raise all-in for no more than the
//    bet counts as a call), and a refused one changes no snapshot;
//  - a showdown names a category, and every winner's amount is positive.
// At the end the hand is played out by checks and folds and must end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "check.h"
#include "engine/rng.h"
#include "engine/table.h"
#include "engine/view.h"

namespace {

using fuzz::Check;

struct Reader {
  const std::uint8_t* data;
  size_t size;
  size_t at = 0;
  bool more() const { return at < size; }
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
  std::int64_t amount() {
    // Mostly small amounts around the blinds, sometimes far outside any stack or negative.
    std::uint8_t kind = byte();
    std::int64_t value = byte() * 10 + byte();
    if (kind % 8 == 0) return -value;
    if (kind % 8 == 1) return value * 1000000;
    return value;
  }
};

void CheckEvents(const engine::Events& events, std::string_view input) {
  for (const engine::Event& event : events) {
    if (auto* shown = std::get_if<engine::Shown>(&event)) {
      Check(shown->category >= engine::Category::kHighCard &&
                shown->category <= engine::Category::kRoyalFlush,
            "a showdown names a category", input);
    }
    if (auto* ended = std::get_if<engine::HandEnded>(&event)) {
      for (const engine::Winner& w : ended->winners) {
        Check(w.amount > 0, "winners win chips", input);
      }
    }
  }
}

// Whether Legal's answer allows the move, counting a raise all-in for no more than the bet
// (which the rules take as a call).
bool Allowed(const engine::Table& table, int seat, engine::ActionKind kind, std::int64_t amount) {
  using engine::ActionKind;
  engine::LegalMoves legal = engine::Legal(table, seat);
  if (!legal.to_act || amount < 0) return false;
  const engine::SeatState& s = table.seats[static_cast<size_t>(seat)];
  std::int64_t all = s.bet + s.stack;
  switch (kind) {
    case ActionKind::kFold:
      return true;
    case ActionKind::kCheck:
      return legal.check;
    case ActionKind::kCall:
      return legal.call;
    case ActionKind::kBet:
      return legal.bet && std::min(amount, legal.max_to) >= legal.min_to;
    case ActionKind::kRaise:
      if (legal.raise) return std::min(amount, legal.max_to) >= legal.min_to;
      return legal.call && all <= table.current_bet && amount >= all;
    default:
      return false;
  }
}

void CheckTable(const engine::Table& table, std::string_view input) {
  Check(engine::ChipsConserved(table), "chips are conserved", input);
  if (engine::HandLive(table)) {
    int seat = engine::ToAct(table);
    Check(seat >= 0 && seat < static_cast<int>(table.seats.size()), "a seat is to act", input);
    const engine::SeatState& s = table.seats[static_cast<size_t>(seat)];
    Check(s.in_hand && !s.folded && !s.all_in, "the seat to act can act", input);
  } else {
    Check(engine::ToAct(table) == -1, "nobody acts between hands", input);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  Reader in{data, size};
  engine::TableConfig config;
  config.seats = 2 + in.byte() % 9;
  config.small_blind = 1 + in.byte() % 20;
  config.big_blind = config.small_blind * (1 + in.byte() % 3);
  config.min_buy_in = 1;
  config.max_buy_in = 5000;
  engine::Table table = engine::NewTable(config);
  engine::Rng rng = engine::SeededRng(in.byte());

  while (in.more()) {
    std::uint8_t op = in.byte();
    int seat = in.byte() % (config.seats + 1) - (op & 0x80 ? 1 : 0);
    engine::Events events;
    switch (op % 8) {
      case 0:
        engine::SitDown(table, seat, "P", 1 + in.byte() * 20);
        break;
      case 1:
        engine::StandUp(table, seat, &events);
        break;
      case 2:
        engine::AddChips(table, seat, in.byte() * 10);
        break;
      case 3:
        if (engine::CanStartHand(table)) {
          engine::ClearFinishedHand(table);
          events = engine::StartHand(table, engine::ShuffledDeck(rng));
        }
        break;
      case 4:
        events = engine::TimeOut(table);
        break;
      default: {
        // Mostly the seat to act, sometimes any seat.
        if (op & 0x40) seat = engine::ToAct(table);
        auto kind = static_cast<engine::ActionKind>(in.byte() % 7);
        std::int64_t amount = in.amount();
        engine::TableView before = engine::View(table, -1);
        bool allowed = Allowed(table, seat, kind, amount);
        engine::Outcome outcome = engine::Act(table, seat, kind, amount);
        Check(std::holds_alternative<engine::Events>(outcome) == allowed,
              "a move is accepted exactly when Legal allows it", input);
        if (std::holds_alternative<engine::Refusal>(outcome)) {
          Check(engine::View(table, -1) == before, "a refusal changes nothing", input);
        } else {
          events = std::get<engine::Events>(outcome);
        }
      }
    }
    CheckEvents(events, input);
    CheckTable(table, input);
  }
  for (int step = 0; engine::HandLive(table); ++step) {
    Check(step < 200, "hands end", input);
    int seat = engine::ToAct(table);
    engine::Outcome outcome = engine::Act(table, seat, engine::ActionKind::kCheck, 0);
    if (std::holds_alternative<engine::Refusal>(outcome)) {
      outcome = engine::Act(table, seat, engine::ActionKind::kFold, 0);
    }
    Check(std::holds_alternative<engine::Events>(outcome), "a fold is always allowed", input);
    CheckEvents(std::get<engine::Events>(outcome), input);
    CheckTable(table, input);
  }
  return 0;
}
