/*
 * Plays bots against each other at one engine table and turns the hands into a Report. For each
 * hand Simulate has SeatEveryone even out the stacks, notes every seat's running result, lets
 * PlayHand drive the engine to the end and has Tally book the difference. All of them work on one
 * Game, whose brought and taken chips keep results right across rebuys. The first failed check
 * ends the run with an error instead of a report.
 */
#include "sim/run.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <span>
#include <string>
#include <variant>

#include "server/wire/table_wire.h"
#include "sim/habits.h"

namespace sim {
namespace {

// 100 big blinds at the blinds NewGame sets, and within its buy-in limits.
constexpr std::int64_t kBuyIn = 2000;
// Bounds the loop in PlayHand, so that a hand that never ends becomes an error instead of a hang.
constexpr int kMaxStepsPerHand = 1000;

base::Error Broken(std::string text) {
  return base::Error(base::ErrorCode::kInvalidArgument, std::move(text));
}

// The table, the bots at it and what each seat brought, took away and won.
struct Game {
  engine::Table table;
  std::vector<engine::BotSettings> settings;
  std::vector<std::string> names;
  // One generator a seat, so the random numbers one bot uses up do not shift those of another.
  std::vector<engine::Rng> bot_rngs;
  // Kept apart so that the decks depend on the seed alone, not on how often chance is asked for a
  // disturbance.
  engine::Rng dealer, chaos;
  // Running totals over all hands, in chips; Net needs both.
  std::vector<std::int64_t> brought, taken;
  std::vector<double> sum, sum_sq;  // of each hand's result in big blinds
  std::vector<Habits> habits;
  std::vector<engine::PlayerCounts> counts;  // what the bots learn of each other
};

// Every per-seat vector gets one entry a seat, as the other functions index them by seat without
// checking. All generators derive from options.seed.
Game NewGame(const Options& options) {
  engine::TableConfig config;
  config.seats = static_cast<int>(options.players.size());
  config.small_blind = 10;
  config.big_blind = 20;
  config.min_buy_in = 400;
  config.max_buy_in = 4000;
  size_t n = options.players.size();
  Game g;
  g.table = engine::NewTable(config);
  g.settings.resize(n);
  g.names.resize(n);
  g.dealer = engine::SeededRng(options.seed);
  g.chaos = engine::SeededRng(options.seed ^ 0x5eed5eed5eedULL);
  g.brought.resize(n);
  g.taken.resize(n);
  g.sum.resize(n);
  g.sum_sq.resize(n);
  g.habits.resize(n);
  g.counts.resize(n);
  for (size_t i = 0; i < n; ++i) {
    // Gives each seat its own seed: with seed 1 the first two get 1000004 and 1000005. The
    // arithmetic is unsigned, so a large seed merely wraps.
    g.bot_rngs.push_back(engine::SeededRng(options.seed * 1000003 + i + 1));
    g.settings[i].style = options.players[i];
    g.settings[i].samples = options.samples;
    // The names start over when there are more seats than names.
    g.names[i] = std::string(engine::BotNames()[i % engine::BotNames().size()]);
  }
  return g;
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
  // The log of the hand so far, as street:seat:action:amount, so that the way to the refused move
  // can be retraced.
  for (const engine::HandAction& a : engine::HandActions(table)) {
    text += " " + std::string(server::StreetWord(a.street)) + ":" + std::to_string(a.seat) + ":" +
            std::string(server::ActionWord(a.kind)) + ":" + std::to_string(a.to);
  }
  return text;
}

// A seat's result since the start of the run. Buying in raises stack and brought alike, and
// standing up moves chips from stack to taken, so neither changes it: 2000 brought and a stack of
// 2300 give 300. Read it between hands, when no chips are in the pot.
std::int64_t Net(const Game& g, size_t seat) {
  return g.table.seats[seat].stack + g.taken[seat] - g.brought[seat];
}

// Every seat sits with the buy-in before the hand: the empty sit down again, the short are
// topped up, and winnings leave the table so that every hand is played with similar stacks.
base::Status SeatEveryone(Game& g) {
  for (size_t i = 0; i < g.names.size(); ++i) {
    int seat = static_cast<int>(i);
    std::int64_t stack = g.table.seats[i].stack;
    // Exactly 4000 chips may stay. A stack of 4500 is taken away whole, and the now empty seat
    // buys in afresh just below, so the old value in stack is not used again.
    if (engine::Occupied(g.table, seat) && stack > 2 * kBuyIn) {
      g.taken[i] += engine::StandUp(g.table, seat, nullptr);
    }
    if (!engine::Occupied(g.table, seat)) {
      // SitDown and AddChips return something only when they refuse, so a set result is the
      // failure.
      if (engine::SitDown(g.table, seat, g.names[i], kBuyIn)) return Broken("Hinsetzen abgelehnt");
      g.brought[i] += kBuyIn;
    } else if (stack < kBuyIn) {
      // Tops up to the buy-in exactly: a stack of 1400 gets 600.
      if (engine::AddChips(g.table, seat, kBuyIn - stack)) return Broken("Nachkaufen abgelehnt");
      g.brought[i] += kBuyIn - stack;
    }
  }
  return {};
}

// One hand to its end; now and then a seat stands up or lets its time run out.
base::Status PlayHand(Game& g, double chaos) {
  // Draws a whole number below a million: with p = 0.001 it is true for 0 to 999, one time in a
  // thousand. With p = 0 it is never true.
  auto chance = [&](double p) { return engine::Uniform(g.chaos, 1000000) < p * 1e6; };
  engine::ClearFinishedHand(g.table);
  engine::StartHand(g.table, engine::ShuffledDeck(g.dealer));
  auto n = static_cast<std::uint32_t>(g.names.size());
  for (int steps = 0; engine::HandLive(g.table); ++steps) {
    if (steps >= kMaxStepsPerHand) return Broken("eine Hand endet nicht");
    if (chance(chaos)) {
      // Picks among all seats, not just the one to act. The loop then starts over, because the
      // hand may have ended or the turn moved.
      auto seat = static_cast<int>(engine::Uniform(g.chaos, n));
      g.taken[static_cast<size_t>(seat)] += engine::StandUp(g.table, seat, nullptr);
      continue;
    }
    int seat = engine::ToAct(g.table);
    if (seat < 0) return Broken("niemand am Zug in einer laufenden Hand");
    if (chance(chaos)) {
      engine::TimeOut(g.table);
      continue;
    }
    auto i = static_cast<size_t>(seat);
    // The bot gets the view of its own seat, not the table itself, with the actions so far and the
    // moves it may make.
    engine::BotMove move =
        engine::BotDecide(g.settings[i], engine::View(g.table, seat), engine::HandActions(g.table),
                          engine::Legal(g.table, seat), g.bot_rngs[i], g.counts);
    engine::Outcome outcome = engine::Act(g.table, seat, move.kind, move.amount);
    // A bot is expected to choose among the legal moves, so a refusal means bot and rules
    // disagree, and the run stops with the full state.
    if (const auto* refusal = std::get_if<engine::Refusal>(&outcome)) {
      return Broken(Describe(g.table, seat, move, *refusal));
    }
    if (!engine::ChipsConserved(g.table)) return Broken("Chips nicht erhalten");
  }
  // Needed besides the check in the loop, which stand-ups and time-outs skip with continue; either
  // may have ended the hand.
  if (!engine::ChipsConserved(g.table)) return Broken("Chips nicht erhalten");
  return {};
}

// Each seat's result of the hand, which must add up to nothing.
base::Status Tally(Game& g, const std::vector<std::int64_t>& before) {
  std::int64_t total = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    std::int64_t net = Net(g, i);
    // Sums the results since the start, not just this hand's. Chips only change hands, so they
    // cancel at every such point, as 300 and -300 do.
    total += net;
    // In big blinds: 300 chips won at a big blind of 20 count 15, and 225 in the squares.
    double delta = double(net - before[i]) / double(g.table.config.big_blind);
    g.sum[i] += delta;
    g.sum_sq[i] += delta * delta;
  }
  if (total != 0) return Broken("Gewinne und Verluste gleichen sich nicht aus");
  // The habits feed the report; the counts go back to the bots, which get them at each decision
  // from the next hand on.
  CountHand(g.table.record, g.habits);
  engine::Observe(g.table.record, g.counts);
  return {};
}

// Expects at least one hand, as it divides by hands.
PlayerResult ResultOf(const Game& g, size_t i, std::int64_t hands) {
  double mean = g.sum[i] / double(hands);
  // The mean of the squares less the square of the mean: results of 15 and -15 give 225 - 0 = 225.
  double var = g.sum_sq[i] / double(hands) - mean * mean;
  PlayerResult result;
  result.style = g.settings[i].style;
  result.name = g.names[i];
  result.bb_per_100 = 100 * mean;
  // Rounding can push a variance near zero below it, and the square root would then give NaN. A
  // variance of 225 over 10000 hands gives 100 * 1.96 * 0.15 = 29.4.
  result.ci95 = 100 * 1.96 * std::sqrt(std::max(0.0, var) / double(hands));
  const Habits& h = g.habits[i];
  result.vpip = Percent(h.voluntary, h.dealt);
  result.pfr = Percent(h.raised, h.dealt);
  // 9 bets and raises to 6 calls give 1.5. Without a call it is infinite, which main prints as a
  // sign, or 0 if the seat did neither.
  result.aggression = h.calls > 0        ? double(h.aggressive) / double(h.calls)
                      : h.aggressive > 0 ? std::numeric_limits<double>::infinity()
                                         : 0;
  result.showdown = Percent(h.showdowns, h.saw_flop);
  result.fold_to_cbet = Percent(h.cbet_folds, h.cbets_faced);
  result.river_fold_top = Percent(h.river_folds_top, h.river_bets_faced_top);
  result.bet_size_top = AverageSize(h.bet_size_top, h.bets_top);
  result.bet_size_other = AverageSize(h.bet_size_other, h.bets_other);
  return result;
}

}  // namespace

base::Result<Report> Simulate(const Options& options) {
  Game g = NewGame(options);
  // Both clocks start after the setup, so the rates cover the hands alone.
  auto start = std::chrono::steady_clock::now();
  std::clock_t cpu_start = std::clock();
  std::int64_t hands = 0;
  for (; hands < options.hands; ++hands) {
    if (base::Status seated = SeatEveryone(g); !seated) return seated.error();
    std::vector<std::int64_t> before(g.names.size());
    // Taken after the seating, so that before and Tally frame the same hand.
    for (size_t i = 0; i < before.size(); ++i) before[i] = Net(g, i);
    if (base::Status played = PlayHand(g, options.chaos); !played) return played.error();
    if (base::Status tallied = Tally(g, before); !tallied) return tallied.error();
  }
  Report report;
  report.hands = hands;
  report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  report.cpu_seconds = double(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  for (size_t i = 0; i < g.names.size(); ++i) report.players.push_back(ResultOf(g, i, hands));
  return report;
}

}  // namespace sim
