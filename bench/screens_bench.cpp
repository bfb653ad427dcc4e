// The table screen: the cost of one View of a full table in the middle of a
// hand, and the bytes the terminal gets for one tick of the turn clock.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "support/ten_seats.h"
#include "term/renderer.h"
#include "tui/model.h"

namespace {

using namespace std::chrono_literals;
using protocol::StateView;

// The shared full table, with the player on seat 4 to act.
std::shared_ptr<const StateView> fullTable() {
  auto s = std::make_shared<StateView>(test_support::TenSeatState());
  s->ToAct = s->You;
  return s;
}

struct Table {
  std::shared_ptr<const StateView> state = fullTable();
  std::string me = (*state->Seats)[static_cast<size_t>(state->You)].Name;
  tui::Time clock = tui::Time{} + 1000h;
  tui::Model m = tui::Model::Initial(
      {}, [this] { return clock; }, me);

  Table() {
    m.screen = tui::screenTable;
    m.width = 120;
    m.height = 40;
    m.welcome.Name = me;
    m.welcome.Table.ActionTimeoutSec = 30;
    m.balance = 1234567;
    m.state = state;
    m.myTurn = true;
    m.deadline = clock + 30s;
    m.log = {"Hand 48213 beginnt, Button bei Jörg", "Anna setzt 1.200", "Carla callt 1.200",
             "Turn: A♥ K♦ 7♣ 2♠", "Dieter erhöht (+600)"};
  }
};

void BM_TableView(benchmark::State& state) {
  Table t;
  for (auto _ : state) {
    term::View v = t.m.View();
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_TableView);

// A whole table frame from the model to the terminal's bytes: View, then a
// repaint of every cell (the renderer knows nothing of the screen).
void BM_TableFrame(benchmark::State& state) {
  Table t;
  term::Renderer renderer(term::ColorProfile::kAnsi256);
  renderer.SetSynchronized(true);
  renderer.SetAltScreen(true);
  renderer.Resize(t.m.width, t.m.height);
  std::string out;
  for (auto _ : state) {
    renderer.Invalidate();
    out.clear();
    renderer.Render(t.m.View().content, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(out.size());
}
BENCHMARK(BM_TableFrame);

// One second of the turn clock: the frame after the tick, drawn over the frame
// before it, with synchronized output as a capable terminal gets it.
void BM_ClockTickBytes(benchmark::State& state) {
  Table t;
  term::Renderer renderer(term::ColorProfile::kAnsi256);
  renderer.SetSynchronized(true);
  renderer.SetAltScreen(true);
  renderer.Resize(t.m.width, t.m.height);
  std::string out;
  renderer.Render(t.m.View().content, out);
  size_t bytes = 0;
  int64_t ticks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    t.clock += 1s;
    if (t.clock >= t.m.deadline) t.clock = t.m.deadline - 29s;  // keep the clock running
    const std::string view = t.m.View().content;
    out.clear();
    state.ResumeTiming();
    renderer.Render(view, out);
    bytes += out.size();
    ++ticks;
  }
  state.counters["bytes_per_tick"] = static_cast<double>(bytes) / static_cast<double>(ticks);
}
BENCHMARK(BM_ClockTickBytes);

}  // namespace
