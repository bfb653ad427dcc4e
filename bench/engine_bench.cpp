// Speed of the engine: seven-card evaluations per second on one core (the fast evaluator and
// the plain one it is built from, random hands and all hands in order), and whole bot-only
// hands per second with and without the bots' Monte-Carlo equity.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/card.h"
#include "engine/equity.h"
#include "engine/eval.h"
#include "engine/eval_plain.h"
#include "engine/rng.h"
#include "sim/run.h"

namespace {

// Random seven-card hands, drawn once; the loop only evaluates.
std::vector<engine::Card> RandomHands(int count) {
  engine::Rng rng = engine::SeededRng(42);
  std::vector<engine::Card> cards;
  cards.reserve(static_cast<size_t>(count) * 7);
  for (int i = 0; i < count; ++i) {
    engine::Deck deck = engine::ShuffledDeck(rng);
    cards.insert(cards.end(), deck.begin(), deck.begin() + 7);
  }
  return cards;
}

engine::HandValue Fast(const engine::Card* cards) { return engine::Evaluate7(cards); }
engine::HandValue Plain(const engine::Card* cards) {
  return engine::EvaluatePlain(std::span(cards, 7));
}

// The same random hands for either evaluator.
template <engine::HandValue (*kEvaluate)(const engine::Card*)>
void BM_Random(benchmark::State& state) {
  constexpr int kHands = 1 << 12;  // 28 KiB of cards: the evaluator, not the memory, is timed
  std::vector<engine::Card> cards = RandomHands(kHands);
  for (auto _ : state) {
    engine::HandValue sum = 0;
    for (int i = 0; i < kHands; ++i) sum += kEvaluate(&cards[static_cast<size_t>(i) * 7]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kHands);
}
BENCHMARK(BM_Random<Fast>)->Name("BM_Evaluate7Random");
BENCHMARK(BM_Random<Plain>)->Name("BM_EvaluatePlainRandom");

// Hands in enumeration order, as the exhaustive count sees them.
void BM_Evaluate7Enumerated(benchmark::State& state) {
  std::int64_t done = 0;
  for (auto _ : state) {
    engine::HandValue sum = 0;
    engine::Card c[7] = {0, 0, 0, 0, 0, 0, 0};
    c[0] = 40;
    c[1] = 41;
    for (int a = 2; a < 52; ++a) {
      c[2] = static_cast<engine::Card>(a);
      for (int b = a + 1; b < 52; ++b) {
        c[3] = static_cast<engine::Card>(b);
        for (int d = b + 1; d < 52; ++d) {
          c[4] = static_cast<engine::Card>(d);
          for (int e = 0; e < 2; ++e) {
            c[5] = static_cast<engine::Card>(e);
            c[6] = static_cast<engine::Card>(e + 20);
            sum += engine::Evaluate7(c);
            ++done;
          }
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(done);
}
BENCHMARK(BM_Evaluate7Enumerated);

// Every seven-card hand in enumeration order, each evaluated from its seven cards.
template <engine::HandValue (*kEvaluate)(const engine::Card*)>
void BM_AllHands(benchmark::State& state) {
  std::int64_t done = 0;
  for (auto _ : state) {
    engine::HandValue sum = 0;
    engine::Card c[7];
    for (c[0] = 0; c[0] < 52; ++c[0]) {
      for (c[1] = c[0] + 1; c[1] < 52; ++c[1]) {
        for (c[2] = c[1] + 1; c[2] < 52; ++c[2]) {
          for (c[3] = c[2] + 1; c[3] < 52; ++c[3]) {
            for (c[4] = c[3] + 1; c[4] < 52; ++c[4]) {
              for (c[5] = c[4] + 1; c[5] < 52; ++c[5]) {
                for (c[6] = c[5] + 1; c[6] < 52; ++c[6]) sum += kEvaluate(c);
              }
            }
          }
        }
      }
    }
    done += 133784560;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(done);
}
BENCHMARK(BM_AllHands<Fast>)->Name("BM_Evaluate7AllHands")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllHands<Plain>)->Name("BM_EvaluatePlainAllHands")->Unit(benchmark::kMillisecond);

// Every seven-card hand in enumeration order, built a card per loop level.
void BM_IncrementalAllHands(benchmark::State& state) {
  using engine::AddCard;
  using engine::Card;
  using engine::PartialHand;
  std::int64_t done = 0;
  for (auto _ : state) {
    engine::HandValue sum = 0;
    for (Card a = 0; a < 52; ++a) {
      PartialHand h1 = AddCard({}, a);
      for (Card b = a + 1; b < 52; ++b) {
        PartialHand h2 = AddCard(h1, b);
        for (Card c = b + 1; c < 52; ++c) {
          PartialHand h3 = AddCard(h2, c);
          for (Card d = c + 1; d < 52; ++d) {
            PartialHand h4 = AddCard(h3, d);
            for (Card e = d + 1; e < 52; ++e) {
              PartialHand h5 = AddCard(h4, e);
              for (Card f = e + 1; f < 52; ++f) {
                PartialHand h6 = AddCard(h5, f);
                for (Card g = f + 1; g < 52; ++g) sum += engine::Evaluate7(AddCard(h6, g));
              }
            }
          }
        }
      }
    }
    done += 133784560;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(done);
}
BENCHMARK(BM_IncrementalAllHands)->Unit(benchmark::kMillisecond);

// One bot decision's equity estimate: 2,000 deals of a flop hand against 1 to 5 opponents.
void BM_MonteCarloEquity(benchmark::State& state) {
  engine::Rng rng = engine::SeededRng(3);
  std::vector<engine::Card> hole = *engine::ParseCards("Ah Kd");
  std::vector<engine::Card> board = *engine::ParseCards("Kc 9h 4s");
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        engine::MonteCarloEquity(hole, board, static_cast<int>(state.range(0)), 2000, rng));
  }
}
BENCHMARK(BM_MonteCarloEquity)->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Whole hands at a table of four bots (tight, loose, caller, random), as poker-sim plays
// them: with few Monte-Carlo samples (the quick setting) or as many as the server's bots.
void BM_BotHands(benchmark::State& state) {
  sim::Options options;
  options.players = {engine::BotStyle::kTight, engine::BotStyle::kLoose, engine::BotStyle::kCaller,
                     engine::BotStyle::kRandom};
  options.samples = static_cast<int>(state.range(0));
  options.hands = options.samples < 2000 ? 200 : 20;
  std::int64_t hands = 0;
  for (auto _ : state) {
    base::Result<sim::Report> report = sim::Simulate(options);
    if (!report) state.SkipWithError(report.error().text().c_str());
    ++options.seed;
    hands += options.hands;
  }
  state.SetItemsProcessed(hands);
}
BENCHMARK(BM_BotHands)->Arg(engine::kQuickSamples)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
