// Whole hands played from a fixed deck, step by step, against their known outcomes.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/table.h"
#include "table_support.h"

namespace engine {
namespace {

using testing::DeckFor;
using testing::Describe;
using testing::Stacks;
using testing::TableWith;

// One scripted case: the table and deck to set up, the steps to play, and the event text and
// stacks expected at the end.
struct HandCase {
  const char* what;
  std::vector<std::int64_t> stacks;  // per seat; 0 = empty
  // With two seats and the button on seat 0, the first entry belongs to seat 1. When a second hand
  // moves the button to seat 1, the same deck gives that entry to seat 0.
  std::vector<std::string> holes;    // in dealing order, starting left of the button
  const char* board;
  // Steps: "<seat> <kind> [amount]", optionally followed by "!<code>" for a refusal;
  // "timeout"; "leave <seat> <chips that leave>"; "deal" (the next hand, same deck);
  // "away <seat>" / "here <seat>" to check the away mark.
  std::vector<std::string> steps;
  // Amounts differ from those in the steps. A step names the total bet of the round, while a raise
  // event shows the increase over the standing bet and a call event the chips added: after a big
  // blind of 20, "0 raise 100" reads "0 raise 80".
  const char* events;  // every event of the case, as testing::Describe writes them
  // Stacks after the last hand of the case, by seat; a seat whose player left counts 0.
  std::vector<std::int64_t> final_stacks;
  std::int64_t small_blind = 10;
  std::int64_t big_blind = 20;
};

// The pots can be worked out by hand. With stacks of 1000, 100, 300 and 600 all in, seat 1 can win
// 100 from each of four players, 400. The next 200 from each of three makes 600 for seat 2, and
// the last 300 from each of two makes 600 for seat 3. Seat 0 keeps the 400 nobody could match.
const HandCase kHands[] = {
    {"heads-up: the button posts the small blind, acts first before the flop and last after "
     "it; the uncalled bet goes back",
     {1000, 1000},
     {"Kc Kd", "7h 2s"},
     "Ac 9d 6h 4c Js",
     {"0 call", "1 check", "1 check", "0 check", "1 check", "0 check", "1 bet 20", "0 fold"},
     "#1 btn0, 0 call 10, 1 check, flop Ac 9d 6h, 1 check, 0 check, turn Ac 9d 6h 4c, 1 check, "
     "0 check, river Ac 9d 6h 4c Js, 1 bet 20, 0 fold, won 1:40",
     {980, 1020}},
    {"a small blind that cannot cover it is all-in; the others still match the full big blind",
     {1000, 5, 1000},
     {"Ah Ad", "Kh Kd", "7c 2d"},
     "As Kc 9h 5s 3d",
     {"0 call", "2 check", "2 check", "0 check", "2 check", "0 check", "2 check", "0 check"},
     "#1 btn0, 0 call 20, 2 check, flop As Kc 9h, 2 check, 0 check, turn As Kc 9h 5s, 2 check, "
     "0 check, river As Kc 9h 5s 3d, 2 check, 0 check, show 1 Drilling, show 2 Drilling, "
     "show 0 Höchste Karte, won 1:15 2:30",
     {980, 15, 1010}},
    {"three all-ins of different sizes make a main pot and two side pots; an amount above the "
     "stack is all-in; the board is dealt without betting; the last raiser shows first",
     {1000, 100, 300, 600},
     {"Ah Ad", "Kh Kd", "Qh Qd", "7c 2d"},
     "Js 9c 5h 4s 3c",
     {"3 raise 5000", "0 call", "1 call", "2 call"},
     "#1 btn0, 3 raise 580, 0 call 600, 1 call 90, 2 call 280, flop Js 9c 5h, turn Js 9c 5h 4s, "
     "river Js 9c 5h 4s 3c, show 3 Ein Paar, show 0 Höchste Karte, show 1 Ein Paar, "
     "show 2 Ein Paar, won 1:400 2:600 3:600",
     {400, 400, 600, 600}},
    {"a short all-in raise does not reopen the betting for a player who already acted",
     {1000, 130, 1000},
     {"5c 5d", "8h 8d", "Ah Ad"},
     "Kc 9s 6h 3d 2c",
     {"0 raise 100", "1 raise 130", "2 call", "0 raise 300 !raise_not_reopened",
      "0 raise 130 !raise_too_small", "0 call", "2 check", "0 check", "2 check", "0 check",
      "2 check", "0 check"},
     "#1 btn0, 0 raise 80, 1 raise 30, 2 call 110, 0 call 30, flop Kc 9s 6h, 2 check, 0 check, "
     "turn Kc 9s 6h 3d, 2 check, 0 check, river Kc 9s 6h 3d 2c, 2 check, 0 check, "
     "show 1 Ein Paar, show 2 Ein Paar, show 0 Ein Paar, won 0:390",
     {1260, 0, 870}},
    {"a short all-in raise leaves a player who has not acted free to raise, which reopens it; "
     "the uncalled part of the last raise goes back before the side pot",
     {1000, 130, 1000},
     {"Ah Ad", "8h 8d", "Kh Kd"},
     "Qc 9s 6h 3d 2c",
     {"0 raise 100", "1 raise 130", "2 raise 209 !raise_too_small", "2 raise 210", "0 raise 400",
      "2 fold"},
     "#1 btn0, 0 raise 80, 1 raise 30, 2 raise 80, 0 raise 190, 2 fold, flop Qc 9s 6h, "
     "turn Qc 9s 6h 3d, river Qc 9s 6h 3d 2c, show 0 Ein Paar, show 1 Ein Paar, "
     "won 0:160 1:390",
     {950, 390, 790}},
    {"the board plays: a split pot whose odd chip goes to the first winner left of the button",
     {1000, 1000, 1000},
     {"Kc Qd", "2c 3d", "4s 5h"},
     "As Kd Qc Jh Td",
     {"0 call", "1 fold", "2 check", "2 check", "0 check", "2 check", "0 check", "2 check",
      "0 check"},
     "#1 btn0, 0 call 10, 1 fold, 2 check, flop As Kd Qc, 2 check, 0 check, turn As Kd Qc Jh, "
     "2 check, 0 check, river As Kd Qc Jh Td, 2 check, 0 check, show 2 Straße, show 0 Straße, "
     "won 0:12 2:13",
     {1002, 995, 1003},
     5,
     10},
    {"an all-in for no more than the bet is a call; the rest of the bet goes back",
     {300, 1000},
     {"Ah Ad", "Kh Kd"},
     "2c 7d 9h Js 4c",
     {"0 call", "1 check", "1 bet 500", "0 raise 280"},
     "#1 btn0, 0 call 10, 1 check, flop 2c 7d 9h, 1 bet 500, 0 call 280, turn 2c 7d 9h Js, "
     "river 2c 7d 9h Js 4c, show 1 Ein Paar, show 0 Ein Paar, won 1:600",
     {0, 1300}},
    {"a time-out folds facing a bet and checks when free; two in a row mark the player away; "
     "acting clears it",
     {1000, 1000},
     {"Kc Kd", "7h 2s"},
     "Ac 9d 6h 4c Js",
     {"timeout", "here 0", "deal", "1 call", "timeout", "away 0", "0 check", "here 0", "1 check",
      "0 check", "1 check", "0 check", "1 check"},
     "#1 btn0, 0 fold, won 1:20, #2 btn1, 1 call 10, 0 check, flop Ac 9d 6h, 0 check, 1 check, "
     "turn Ac 9d 6h 4c, 0 check, 1 check, river Ac 9d 6h 4c Js, 0 check, 1 check, "
     "show 0 Ein Paar, show 1 Höchste Karte, won 0:40",
     {1010, 990}},
    {"a player who stands up mid-hand is folded: the stack leaves, the chips in the pot stay",
     {1000, 1000, 1000},
     {"7c 2d", "Ah Ad", "Kh Kd"},
     "Qc 9s 6h 3d Jc",
     {"0 call", "leave 1 990", "2 check", "2 check", "0 check", "2 check", "0 check", "2 check",
      "0 check"},
     "#1 btn0, 0 call 20, 1 fold, 2 check, flop Qc 9s 6h, 2 check, 0 check, turn Qc 9s 6h 3d, "
     "2 check, 0 check, river Qc 9s 6h 3d Jc, 2 check, 0 check, show 2 Ein Paar, "
     "show 0 Ein Paar, won 2:50",
     {980, 0, 1030}},
};

// Plays one step and appends its events to log, which runs on across all hands of a case. A failed
// ASSERT leaves only this function, so the caller still goes on to the next step.
void RunStep(Table& table, const Deck& deck, const std::string& step, Events& log) {
  SCOPED_TRACE(step);
  std::istringstream in(step);
  std::string first;
  in >> first;
  if (first == "timeout") {
    Events events = TimeOut(table);
    EXPECT_FALSE(events.empty());
    log.insert(log.end(), events.begin(), events.end());
  } else if (first == "deal") {
    // Only later hands come through here, since the test itself starts the first one.
    ASSERT_TRUE(CanStartHand(table));
    Events events = StartHand(table, deck);
    log.insert(log.end(), events.begin(), events.end());
  } else if (first == "leave") {
    int seat = 0;
    std::int64_t chips = 0;
    in >> seat >> chips;
    // The return value is the stack that leaves, without chips already bet: a small blind of 10
    // out of 1000 leaves 990. The fold this causes is written straight to log.
    EXPECT_EQ(StandUp(table, seat, &log), chips);
  } else if (first == "away" || first == "here") {
    int seat = 0;
    in >> seat;
    EXPECT_EQ(IsAway(table, seat), first == "away");
  } else {
    // Any other first word must be a seat number, as stoi throws on text. A new kind of step needs
    // its own branch above.
    int seat = std::stoi(first);
    std::string kind, rest;
    std::int64_t amount = 0;
    in >> kind;
    // The third word is either an amount or a refusal code, told apart by the '!'. If there is
    // none, rest stays empty and amount stays 0.
    if (in >> rest && rest[0] != '!') {
      amount = std::stoll(rest);
      // At the end of the step the next read fails without touching rest, so an amount left in it
      // would be taken for a refusal code.
      rest.clear();
      in >> rest;
    }
    Outcome outcome = Act(table, seat, testing::KindNamed(kind), amount);
    if (!rest.empty()) {
      // This has to be an ASSERT, because std::get throws when the outcome holds the other type.
      ASSERT_TRUE(std::holds_alternative<Refusal>(outcome));
      EXPECT_EQ(std::get<Refusal>(outcome).code, testing::CodeNamed(rest.substr(1)));
    } else {
      // The refusal code is read only when the check fails, which is when the outcome holds a
      // Refusal.
      ASSERT_TRUE(std::holds_alternative<Events>(outcome))
          << static_cast<int>(std::get<Refusal>(outcome).code);
      const Events& events = std::get<Events>(outcome);
      log.insert(log.end(), events.begin(), events.end());
    }
  }
  // Checking after each step, refused moves included, ties a lost or extra chip to the step that
  // caused it.
  EXPECT_TRUE(ChipsConserved(table));
}

TEST(Hand, ScriptedHandsFromAFixedDeck) {
  for (const HandCase& c : kHands) {
    SCOPED_TRACE(c.what);
    Table table = TableWith(c.stacks, c.small_blind, c.big_blind);
    Deck deck = DeckFor(c.holes, c.board);
    // The log begins with the events of the deal, so the expected text opens with the hand number
    // and the button.
    Events log = StartHand(table, deck);
    for (const std::string& step : c.steps) RunStep(table, deck, step, log);
    EXPECT_EQ(Describe(log), c.events);
    // The steps must play the last hand to its end; a script that stops early fails here and on
    // the seat to act.
    EXPECT_FALSE(HandLive(table));
    EXPECT_EQ(ToAct(table), -1);
    EXPECT_EQ(Stacks(table), c.final_stacks);
    EXPECT_TRUE(ChipsConserved(table));
    ASSERT_NE(FinishedHand(table), nullptr);
  }
}

}  // namespace
}  // namespace engine
