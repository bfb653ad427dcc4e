// The practice server on loopback, with its clients in this process: how many
// lines a second it sends to 200 watching connections while bots play, and
// how long it takes from a player's action until the next snapshot has
// reached every connection (median and 99th percentile).
#include <benchmark/benchmark.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/harness.h"

namespace {

using Clock = std::chrono::steady_clock;
using server_test::Harness;
using server_test::HarnessOptions;
using server_test::LoggedIn;

constexpr int kWatchers = 200;

// Registers n watchers on a thread of its own while this one reads what the
// others receive meanwhile, so that nobody falls behind during the sign-up.
std::vector<LoggedIn> addWatchers(Harness& h, int n, const std::string& prefix) {
  std::mutex mu;
  std::vector<LoggedIn> fresh;
  std::atomic<bool> done{false};
  std::thread registrar([&] {
    for (int i = 0; i < n; ++i) {
      auto in = h.Register(prefix + std::to_string(i));
      if (!in) continue;
      std::lock_guard lock(mu);
      fresh.push_back(std::move(*in));
    }
    done = true;
  });
  std::vector<LoggedIn> out;
  out.reserve(static_cast<size_t>(n));
  while (!done) {
    {
      std::lock_guard lock(mu);
      for (LoggedIn& in : fresh) out.push_back(std::move(in));
      fresh.clear();
    }
    for (LoggedIn& w : out) w.client->Drain([](std::string_view) {});
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  registrar.join();
  for (LoggedIn& in : fresh) out.push_back(std::move(in));
  return out;
}

// Waits up to `ms` for any of the connections to have something to read.
void pollAll(const std::vector<LoggedIn*>& all, int ms) {
  std::vector<pollfd> fds;
  for (LoggedIn* c : all) fds.push_back({c->client->fd(), POLLIN, 0});
  ::poll(fds.data(), fds.size(), ms);
}

bool starts(std::string_view line, std::string_view type) {
  return line.size() > type.size() + 7 && line.substr(6, type.size()) == type &&
         line[6 + type.size()] == '"';
}

void BM_LinesToWatchersDuringBotPlay(benchmark::State& state) {
  HarnessOptions o;
  o.bots = 5;
  Harness h(o);
  std::vector<LoggedIn> watchers = addWatchers(h, kWatchers, "Gast");
  std::vector<LoggedIn*> all;
  for (LoggedIn& w : watchers) all.push_back(&w);
  for (auto _ : state) {
    size_t lines = 0;
    size_t ended = 0;
    const auto t0 = Clock::now();
    const int64_t hand0 = h.OnLoop([&] { return engine::HandNumber(h.hub().table()); });
    while (Clock::now() - t0 < std::chrono::seconds(3)) {
      pollAll(all, 10);
      for (LoggedIn* w : all) {
        if (!w->client->Drain([&](std::string_view) { ++lines; })) ++ended;
      }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const int64_t hands = h.OnLoop([&] { return engine::HandNumber(h.hub().table()); }) - hand0;
    state.SetIterationTime(seconds);
    state.counters["lines_per_s"] = static_cast<double>(lines) / seconds;
    state.counters["hands_per_s"] = static_cast<double>(hands) / seconds;
    state.counters["watchers"] = static_cast<double>(all.size());
    state.counters["closed"] = static_cast<double>(all.size() - h.Sessions());
  }
}
BENCHMARK(BM_LinesToWatchersDuringBotPlay)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

struct Player {
  LoggedIn in;
  protocol::Envelope env;
  std::optional<protocol::StateView> last;
};

void BM_ActionToSnapshotOnEveryConnection(benchmark::State& state) {
  HarnessOptions o;
  Harness h(o);
  auto a = h.Register("Anna");
  auto b = h.Register("Bernd");
  if (!a || !b) return state.SkipWithError("register");
  std::vector<Player> players(2);
  players[0].in = std::move(*a);
  players[1].in = std::move(*b);
  (void)players[0].in.client->Send(protocol::Sit{0, 2000});
  (void)players[1].in.client->Send(protocol::Sit{1, 2000});
  std::vector<LoggedIn> watchers = addWatchers(h, kWatchers, "Gast");
  std::vector<LoggedIn*> all;
  for (LoggedIn& w : watchers) all.push_back(&w);
  for (Player& p : players) all.push_back(&p.in);

  auto drainPlayers = [&](std::vector<char>* acted, std::vector<double>* arrival,
                          Clock::time_point t0) {
    for (size_t i = 0; i < all.size(); ++i) {
      Player* p = i >= watchers.size() ? &players[i - watchers.size()] : nullptr;
      all[i]->client->Drain([&](std::string_view line) {
        if (acted != nullptr && starts(line, "playerActed")) (*acted)[i] = 1;
        if (starts(line, "state")) {
          if (acted != nullptr && (*acted)[i] && (*arrival)[i] < 0) {
            (*arrival)[i] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
          }
          if (p != nullptr) {
            protocol::Decoded d = protocol::Decode(line);
            if (d.Msg) {
              p->env = d.Env;
              p->last = std::get<protocol::StateView>(*d.Msg);
            }
          }
        }
      });
    }
  };

  std::vector<double> samples;
  for (auto _ : state) {
    for (int action = 0; action < 300; ++action) {
      // Whose turn: the player whose own latest snapshot says so.
      Player* actor = nullptr;
      const auto giveUp = Clock::now() + std::chrono::seconds(5);
      while (actor == nullptr && Clock::now() < giveUp) {
        pollAll(all, 5);
        drainPlayers(nullptr, nullptr, Clock::now());
        for (Player& p : players) {
          const auto& s = p.last;
          if (s && s->Street != "waiting" && s->Street != "complete" && s->ToAct == s->You) {
            actor = &p;
          }
        }
      }
      if (actor == nullptr) return state.SkipWithError("nobody to act");
      const protocol::StateView& s = *actor->last;
      const int64_t ownBet = protocol::Items(s.Seats)[static_cast<size_t>(s.You)].Bet;
      const protocol::Action move{s.CurrentBet > ownBet ? "call" : "check", 0};
      actor->last.reset();
      std::vector<char> acted(all.size(), 0);
      std::vector<double> arrival(all.size(), -1);
      const auto t0 = Clock::now();
      (void)actor->in.client->Send(move, actor->env.Seq, actor->env.Hand);
      while (std::any_of(arrival.begin(), arrival.end(), [](double v) { return v < 0; }) &&
             Clock::now() - t0 < std::chrono::seconds(5)) {
        pollAll(all, 5);
        drainPlayers(&acted, &arrival, t0);
      }
      for (double v : arrival) {
        if (v >= 0) samples.push_back(v);
      }
    }
  }
  std::sort(samples.begin(), samples.end());
  if (samples.empty()) return state.SkipWithError("no samples");
  state.counters["p50_ms"] = samples[samples.size() / 2];
  state.counters["p99_ms"] = samples[samples.size() * 99 / 100];
  state.counters["samples"] = static_cast<double>(samples.size());
}
BENCHMARK(BM_ActionToSnapshotOnEveryConnection)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
