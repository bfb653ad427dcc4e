#include "sim/run.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <span>
#include <string>
#include <variant>

#include "server/wire/table_wire.h"

namespace sim {
namespace {

constexpr std::int64_t kBuyIn = 2000;
constexpr int kMaxStepsPerHand = 1000;

base::Error Broken(std::string text) {
  return base::Error(base::ErrorCode::kInvalidArgument, std::move(text));
}

struct Ledger {
  std::vector<std::int64_t> brought, taken;
  std::vector<double> sum, sum_sq;
};

// What each seat did, for its playing statistics.
struct Habits {
  std::int64_t dealt = 0, voluntary = 0, raised = 0;
  std::int64_t aggressive = 0, calls = 0;  // after the flop
};

void Count(std::span<const engine::HandAction> actions, std::vector<Habits>& habits,
           const engine::Table& table) {
  std::vector<bool> voluntary(habits.size(), false), raised(habits.size(), false);
  for (const engine::HandAction& a : actions) {
    auto seat = static_cast<size_t>(a.seat);
    if (seat >= habits.size() || a.timed_out) continue;
    bool aggressive = a.kind == engine::ActionKind::kBet || a.kind == engine::ActionKind::kRaise;
    bool call = a.kind == engine::ActionKind::kCall;
    if (a.street == engine::Street::kPreflop) {
      voluntary[seat] = voluntary[seat] || aggressive || call;
      raised[seat] = raised[seat] || aggressive;
    } else {
      habits[seat].aggressive += aggressive;
      habits[seat].calls += call;
    }
  }
  for (const engine::HandSeat& s : table.record.seats) {
    auto seat = static_cast<size_t>(s.seat);
    if (seat >= habits.size()) continue;
    ++habits[seat].dealt;
    habits[seat].voluntary += voluntary[seat];
    habits[seat].raised += raised[seat];
  }
}

std::string Said(const engine::Refusal& refusal) {
  protocol::Error error = server::ToError(refusal);
  return error.Code + ": " + error.Message;
}

// The table as the refused seat saw it, for the fault report.
std::string Describe(const engine::Table& table, int seat, const engine::BotMove& move,
                     const engine::Refusal& refusal) {
  std::string text = "Hand " + std::to_string(table.hand_number) + ", Platz " +
                     std::to_string(seat) + ": Zug " + std::string(server::ActionWord(move.kind)) +
                     " " + std::to_string(move.amount) + " abgelehnt (" + Said(refusal) + ")\n";
  text += "Straße " + std::string(server::StreetWord(table.street)) + ", Board";
  for (engine::Card c : table.board) text += " " + engine::CardText(c);
  text += ", Pot " + std::to_string(table.pot) + ", Einsatz " + std::to_string(table.current_bet) +
          ", Mindest-Raise " + std::to_string(table.min_raise) + ", Button " +
          std::to_string(table.button) + "\n";
  for (size_t i = 0; i < table.seats.size(); ++i) {
    const engine::SeatState& s = table.seats[i];
    if (!s.in_hand) continue;
    text += "  Platz " + std::to_string(i) + ": " + engine::CardText(s.cards[0]) +
            engine::CardText(s.cards[1]) + " Stack " + std::to_string(s.stack) + " Einsatz " +
            std::to_string(s.bet) + (s.folded ? " gefoldet" : "") + (s.all_in ? " all-in" : "") +
            (s.acted ? " hat gehandelt" : "") + "\n";
  }
  text += "Aktionen:";
  for (const engine::HandAction& a : engine::HandActions(table)) {
    text += " " + std::string(server::StreetWord(a.street)) + ":" + std::to_string(a.seat) + ":" +
            std::string(server::ActionWord(a.kind)) + ":" + std::to_string(a.to);
  }
  return text;
}

std::int64_t Net(const engine::Table& table, const Ledger& ledger, size_t seat) {
  return table.seats[seat].stack + ledger.taken[seat] - ledger.brought[seat];
}

}  // namespace

base::Result<Report> Simulate(const Options& options) {
  engine::TableConfig config;
  config.seats = static_cast<int>(options.players.size());
  config.small_blind = 10;
  config.big_blind = 20;
  config.min_buy_in = 400;
  config.max_buy_in = 4000;
  engine::Table table = engine::NewTable(config);
  size_t n = options.players.size();
  engine::Rng dealer = engine::SeededRng(options.seed);
  engine::Rng chaos = engine::SeededRng(options.seed ^ 0x5eed5eed5eedULL);
  std::vector<engine::Rng> bot_rngs;
  std::vector<engine::BotSettings> settings(n);
  std::vector<std::string> names(n);
  for (size_t i = 0; i < n; ++i) {
    bot_rngs.push_back(engine::SeededRng(options.seed * 1000003 + i + 1));
    settings[i].style = options.players[i];
    settings[i].samples = options.samples;
    names[i] = std::string(engine::BotNames()[i % engine::BotNames().size()]);
  }
  Ledger ledger{std::vector<std::int64_t>(n), std::vector<std::int64_t>(n), std::vector<double>(n),
                std::vector<double>(n)};
  std::vector<Habits> habits(n);
  auto chance = [&](double p) { return engine::Uniform(chaos, 1000000) < p * 1e6; };

  auto start = std::chrono::steady_clock::now();
  std::clock_t cpu_start = std::clock();
  std::int64_t hands = 0;
  for (; hands < options.hands; ++hands) {
    std::vector<std::int64_t> before(n);
    for (size_t i = 0; i < n; ++i) {
      int seat = static_cast<int>(i);
      if (!engine::Occupied(table, seat)) {
        if (engine::SitDown(table, seat, names[i], kBuyIn)) return Broken("Hinsetzen abgelehnt");
        ledger.brought[i] += kBuyIn;
      } else if (table.seats[i].stack > 2 * kBuyIn) {
        // Winnings leave the table so that every hand is played with similar stacks.
        ledger.taken[i] += engine::StandUp(table, seat, nullptr);
        if (engine::SitDown(table, seat, names[i], kBuyIn)) return Broken("Hinsetzen abgelehnt");
        ledger.brought[i] += kBuyIn;
      } else if (table.seats[i].stack < kBuyIn) {
        std::int64_t top_up = kBuyIn - table.seats[i].stack;
        if (engine::AddChips(table, seat, top_up)) return Broken("Nachkaufen abgelehnt");
        ledger.brought[i] += top_up;
      }
      before[i] = Net(table, ledger, i);
    }
    engine::ClearFinishedHand(table);
    engine::StartHand(table, engine::ShuffledDeck(dealer));
    int steps = 0;
    while (engine::HandLive(table)) {
      if (++steps > kMaxStepsPerHand) return Broken("eine Hand endet nicht");
      if (chance(options.chaos)) {
        auto seat = static_cast<int>(engine::Uniform(chaos, static_cast<std::uint32_t>(n)));
        ledger.taken[static_cast<size_t>(seat)] += engine::StandUp(table, seat, nullptr);
        continue;
      }
      int seat = engine::ToAct(table);
      if (seat < 0) return Broken("niemand am Zug in einer laufenden Hand");
      if (chance(options.chaos)) {
        engine::TimeOut(table);
        continue;
      }
      auto i = static_cast<size_t>(seat);
      engine::BotMove move =
          engine::BotDecide(settings[i], engine::View(table, seat), engine::HandActions(table),
                            engine::Legal(table, seat), bot_rngs[i]);
      engine::Outcome outcome = engine::Act(table, seat, move.kind, move.amount);
      if (const auto* refusal = std::get_if<engine::Refusal>(&outcome)) {
        return Broken(Describe(table, seat, move, *refusal));
      }
      if (!engine::ChipsConserved(table)) return Broken("Chips nicht erhalten");
    }
    if (!engine::ChipsConserved(table)) return Broken("Chips nicht erhalten");
    std::int64_t total = 0;
    for (size_t i = 0; i < n; ++i) {
      std::int64_t net = Net(table, ledger, i);
      total += net;
      double delta = double(net - before[i]) / double(config.big_blind);
      ledger.sum[i] += delta;
      ledger.sum_sq[i] += delta * delta;
    }
    if (total != 0) return Broken("Gewinne und Verluste gleichen sich nicht aus");
    Count(engine::HandActions(table), habits, table);
  }
  Report report;
  report.hands = hands;
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  report.cpu_seconds = double(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  for (size_t i = 0; i < n; ++i) {
    double mean = ledger.sum[i] / double(hands);
    double var = ledger.sum_sq[i] / double(hands) - mean * mean;
    PlayerResult result;
    result.style = options.players[i];
    result.name = names[i];
    result.bb_per_100 = 100 * mean;
    result.ci95 = 100 * 1.96 * std::sqrt(std::max(0.0, var) / double(hands));
    const Habits& h = habits[i];
    double dealt = double(std::max<std::int64_t>(1, h.dealt));
    result.vpip = 100 * double(h.voluntary) / dealt;
    result.pfr = 100 * double(h.raised) / dealt;
    result.aggression = h.calls > 0        ? double(h.aggressive) / double(h.calls)
                        : h.aggressive > 0 ? std::numeric_limits<double>::infinity()
                                           : 0;
    report.players.push_back(std::move(result));
  }
  return report;
}

}  // namespace sim
