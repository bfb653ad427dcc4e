// One bot decision at tables of 2, 6 and 10 seats, timed one by one over spots from real
// hands of the server's bots (tight, loose, aggressive, 2,000 samples) with what they have
// seen of each other since the first hand, reported as the median and the 99th percentile in
// milliseconds of the thread's processor time (one core, whatever else the machine runs).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <variant>
#include <vector>

#include "engine/bot.h"
#include "engine/table.h"
#include "engine/view.h"

namespace {

double ThreadMillis() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

constexpr engine::BotStyle kServerStyles[] = {engine::BotStyle::kTight, engine::BotStyle::kLoose,
                                              engine::BotStyle::kAggressive};

struct Decision {
  engine::BotSettings settings;
  engine::TableView view;
  std::vector<engine::HandAction> actions;
  engine::LegalMoves legal;
  std::vector<engine::PlayerCounts> counts;
};

// Every decision of `hands` hands at a table of `seats` bots with 100 big blinds each.
std::vector<Decision> Decisions(int seats, int hands) {
  engine::TableConfig config;
  config.seats = seats;
  engine::Table table = engine::NewTable(config);
  engine::Rng dealer = engine::SeededRng(7), bots = engine::SeededRng(8);
  std::vector<Decision> decisions;
  std::vector<engine::PlayerCounts> counts(static_cast<size_t>(seats));
  for (int hand = 0; hand < hands; ++hand) {
    for (int seat = 0; seat < seats; ++seat) {
      std::int64_t stack = table.seats[static_cast<size_t>(seat)].stack;
      if (!engine::Occupied(table, seat)) {
        (void)engine::SitDown(table, seat, "B" + std::to_string(seat), 2000);
      } else if (stack < 2000) {
        (void)engine::AddChips(table, seat, 2000 - stack);
      }
    }
    engine::ClearFinishedHand(table);
    engine::StartHand(table, engine::ShuffledDeck(dealer));
    while (engine::HandLive(table)) {
      int seat = engine::ToAct(table);
      Decision d;
      d.settings.style = kServerStyles[static_cast<size_t>(seat) % 3];
      d.view = engine::View(table, seat);
      std::span<const engine::HandAction> actions = engine::HandActions(table);
      d.actions.assign(actions.begin(), actions.end());
      d.legal = engine::Legal(table, seat);
      d.counts = counts;
      engine::BotMove move =
          engine::BotDecide(d.settings, d.view, d.actions, d.legal, bots, d.counts);
      if (std::holds_alternative<engine::Refusal>(
              engine::Act(table, seat, move.kind, move.amount))) {
        engine::TimeOut(table);
      }
      decisions.push_back(std::move(d));
    }
    engine::Observe(table.record, counts);
  }
  return decisions;
}

void BM_BotDecision(benchmark::State& state) {
  auto seats = static_cast<int>(state.range(0));
  std::vector<Decision> decisions = Decisions(seats, 60);
  engine::Rng rng = engine::SeededRng(9);
  std::vector<double> millis;
  size_t next = 0;
  for (auto _ : state) {
    const Decision& d = decisions[next++ % decisions.size()];
    double start = ThreadMillis();
    engine::BotMove move = engine::BotDecide(d.settings, d.view, d.actions, d.legal, rng, d.counts);
    double end = ThreadMillis();
    benchmark::DoNotOptimize(move);
    millis.push_back(end - start);
  }
  std::sort(millis.begin(), millis.end());
  auto at = [&](double q) { return millis[static_cast<size_t>(q * double(millis.size() - 1))]; };
  state.counters["p50_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["spots"] = double(decisions.size());
}
BENCHMARK(BM_BotDecision)->Arg(2)->Arg(6)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
