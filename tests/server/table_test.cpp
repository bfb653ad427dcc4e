// Seats, stand-ups and actions over TLS: what the server answers, and what
// everybody at the table is told.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <deque>
#include <thread>
#include <tuple>

#include "server/harness.h"
#include "server/names.h"
#include "server/password.h"

namespace server_test {
namespace {

using namespace std::chrono_literals;
using protocol::Error;
using protocol::StateView;

// The range is checked before the seat is looked up, so a short list gives false. Callers pass a
// seat of 0 or more: -1 is what You holds for somebody who only watches.
bool seatedAt(const StateView& s, int64_t seat) {
  return s.You == seat && seat < static_cast<int64_t>(protocol::Items(s.Seats).size()) &&
         protocol::Items(s.Seats)[static_cast<size_t>(seat)].Occupied;
}

// A new account holds 10000, so a buy-in of 1000 leaves 9000. The balance is read before the
// snapshot because the server sends them in that order.
TEST(Table, SitAnswersTheBalanceAndASnapshotWithTheSeat) {
  Harness h;
  auto anna = h.Register("Anna");
  auto watcher = h.Register("Zuschauer");
  ASSERT_TRUE(anna && watcher);
  ASSERT_TRUE(anna->client->Send(protocol::Sit{2, 1000}));
  auto a = anna->client->Expect<protocol::Account>();
  ASSERT_TRUE(a) << a.error().text();
  EXPECT_EQ(a->Balance, 9000);
  auto s = anna->client->Expect<StateView>();
  ASSERT_TRUE(s) << s.error().text();
  EXPECT_TRUE(seatedAt(*s, 2));
  EXPECT_EQ(protocol::Items(s->Seats)[2].Stack, 1000);
  EXPECT_EQ(protocol::Items(s->Seats)[2].Name, "Anna");
  // The watcher sees her too, with its own numbering of snapshots.
  auto w = watcher->client->WaitFor<StateView>();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->second.You, -1);
  // Seq counts per connection: the watcher's next snapshot is one above the one from its own
  // login, whatever number Anna's has reached.
  EXPECT_EQ(w->first.Seq, watcher->stateEnv.Seq + 1);
  EXPECT_TRUE(protocol::Items(w->second.Seats)[2].Occupied);
}

TEST(Table, RefusedSeats) {
  HarnessOptions o;
  // Puts the account into the database before the server runs, so that "Arm" can log in below with
  // only 500 chips.
  o.prepare = [](const std::string& db) { server_test::LowAccount(db, "Arm", 500); };
  Harness h(o);
  auto anna = h.Register("Anna");
  ASSERT_TRUE(anna);
  // Anna's seat serves two cases: seat 0 is taken for Bernd, and Anna herself is already seated
  // when she asks for seat 1.
  ASSERT_TRUE(anna->client->Send(protocol::Sit{0, 400}));
  ASSERT_TRUE(anna->client->Expect<protocol::Account>());
  auto bernd = h.Register("Bernd");
  auto arm = RegisterAs(h.port(), h.caFile(), "Arm", "geheim123", false);
  ASSERT_TRUE(bernd && arm);
  struct Case {
    const char* who;
    LoggedIn* in;
    int64_t seat;
    int64_t buyIn;
    const char* code;
  };
  // The amounts 399 and 2001 lie just outside the allowed 400 to 2000. The 600 in the last case is
  // within it, so only the balance of 500 can be the reason for the refusal.
  const Case kCases[] = {
      {"taken", &*bernd, 0, 400, "seat_taken"},
      {"below the minimum", &*bernd, 1, 399, "bad_buy_in"},
      {"above the maximum", &*bernd, 1, 2001, "bad_buy_in"},
      {"no such seat", &*bernd, 6, 400, "bad_seat"},
      {"negative seat", &*bernd, -1, 400, "bad_seat"},
      {"already seated", &*anna, 1, 400, "already_seated"},
      {"more than the balance", &*arm, 1, 600, "insufficient_balance"},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.who);
    ASSERT_TRUE(k.in->client->Send(protocol::Sit{k.seat, k.buyIn}));
    auto e = k.in->client->WaitFor<Error>();
    ASSERT_TRUE(e) << e.error().text();
    EXPECT_EQ(e->second.Code, k.code);
    EXPECT_FALSE(e->second.Message.empty());
  }
  // Nothing moved: balances as before.
  ASSERT_TRUE(arm->client->Send(protocol::Leave{}));
  // Leaving without a seat is answered with the account as well, which makes it a way to read the
  // balance after the refused buy-in.
  auto a = arm->client->WaitFor<protocol::Account>();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->second.Balance, 500);
}

TEST(Table, LeaveGivesTheStackBackAndEndsTheSeat) {
  Harness h;
  auto anna = h.Register("Anna");
  ASSERT_TRUE(anna);
  ASSERT_TRUE(anna->client->Send(protocol::Sit{4, 1500}));
  // Reads past the answers to the sit, so that the account expected next is the one for the leave,
  // with 10000, and not the earlier one with 8500.
  ASSERT_TRUE(anna->client->WaitFor<StateView>([](const StateView& s) { return s.You == 4; }));
  ASSERT_TRUE(anna->client->Send(protocol::Leave{}));
  auto a = anna->client->Expect<protocol::Account>();
  ASSERT_TRUE(a) << a.error().text();
  EXPECT_EQ(a->Balance, 10000);
  auto s = anna->client->Expect<StateView>();
  ASSERT_TRUE(s) << s.error().text();
  EXPECT_EQ(s->You, -1);
  EXPECT_FALSE(protocol::Items(s->Seats)[4].Occupied);
}

// Two players heads-up; the hand starts as soon as both sit (no pause).
struct HeadsUp {
  // Declared before the two players and therefore destroyed after them: their connections end
  // while the harness still exists.
  Harness h;
  std::optional<LoggedIn> a, b;
  std::pair<protocol::Envelope, StateView> lastA, lastB;

  // Returns the first error met; a and b may then still be empty, so a test must check the status
  // before it uses them. On success lastA and lastB hold each player's own snapshot of the running
  // hand, with the envelope needed to answer it.
  base::Status Start() {
    auto ra = h.Register("Anna");
    auto rb = h.Register("Bernd");
    if (!ra) return ra.error();
    if (!rb) return rb.error();
    a = std::move(*ra);
    b = std::move(*rb);
    if (auto st = a->client->Send(protocol::Sit{0, 1000}); !st) return st;
    if (auto st = b->client->Send(protocol::Sit{1, 1000}); !st) return st;
    // Snapshots from before the deal, with one or both seated but nobody to act, are passed over.
    auto live = [](const StateView& s) { return s.Street == "preflop" && s.ToAct >= 0; };
    auto sa = a->client->WaitFor<StateView>(live);
    auto sb = b->client->WaitFor<StateView>(live);
    if (!sa) return sa.error();
    if (!sb) return sb.error();
    lastA = *sa;
    lastB = *sb;
    return {};
  }
};

TEST(Table, ActionsOutOfTurnOrFromAnOlderSnapshotAreRefused) {
  HeadsUp t;
  ASSERT_TRUE(t.Start());
  // Who acts first is read from the snapshot and not assumed, so the test holds for either
  // position of the button.
  const int64_t toAct = t.lastA.second.ToAct;
  LoggedIn& actor = toAct == 0 ? *t.a : *t.b;
  LoggedIn& other = toAct == 0 ? *t.b : *t.a;
  // Each connection numbers its snapshots by itself, so a move has to carry the Seq its own player
  // received; the other player's number would not fit.
  const protocol::Envelope actorEnv = toAct == 0 ? t.lastA.first : t.lastB.first;
  const protocol::Envelope otherEnv = toAct == 0 ? t.lastB.first : t.lastA.first;

  struct Case {
    const char* what;
    LoggedIn* who;
    uint64_t seq;
    int64_t hand;
    const char* code;
  };
  // Each case has one thing wrong: the first is fresh but from the wrong player, the others come
  // from the right player with a Seq one too low or a hand one too high.
  const Case kCases[] = {
      {"not to act", &other, otherEnv.Seq, otherEnv.Hand, "not_your_turn"},
      {"an older snapshot", &actor, actorEnv.Seq - 1, actorEnv.Hand, "stale"},
      {"another hand", &actor, actorEnv.Seq, actorEnv.Hand + 1, "stale"},
  };
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.what);
    ASSERT_TRUE(k.who->client->Send(protocol::Action{"call", 0}, k.seq, k.hand));
    auto e = k.who->client->Expect<Error>();
    ASSERT_TRUE(e) << e.error().text();
    EXPECT_EQ(e->Code, k.code);
  }
  // The engine's own refusal comes back with its code.
  ASSERT_TRUE(actor.client->Send(protocol::Action{"check", 0}, actorEnv.Seq, actorEnv.Hand));
  auto refused = actor.client->Expect<Error>();
  ASSERT_TRUE(refused);
  // Preflop the first to act still owes part of the big blind, so a check is refused. Any code but
  // "stale" shows that the move got past the comparison of snapshots and reached the rules.
  EXPECT_NE(refused->Code, "stale");
  // And the move itself goes to both.
  ASSERT_TRUE(actor.client->Send(protocol::Action{"call", 0}, actorEnv.Seq, actorEnv.Hand));
  // The call carries the same Seq as the refused check, so a refusal must not use up the snapshot.
  // The actor is told of the move just like the opponent.
  for (LoggedIn* who : {&actor, &other}) {
    auto acted = who->client->WaitFor<protocol::PlayerActed>();
    ASSERT_TRUE(acted) << acted.error().text();
    EXPECT_EQ(acted->second.Seat, toAct);
    EXPECT_EQ(acted->second.Kind, "call");
  }
}

// A third account sits down and stands up every 45 ms while two players see
// each snapshot only 100 ms after it was sent, as over a slow network, and
// answer it at once: their moves still count and hands are played.
TEST(Table, SitAndLeaveChurnElsewhereDoesNotMakeSlowPlayersMovesStale) {
  using Clock = std::chrono::steady_clock;
  HeadsUp t;
  ASSERT_TRUE(t.Start());
  auto griefer = t.h.Register("Grete");
  ASSERT_TRUE(griefer);
  struct Player {
    LoggedIn* in;
    int64_t seat;
    // Snapshots already received but not yet shown to the player, each with its time of arrival,
    // oldest first.
    std::deque<std::tuple<Clock::time_point, protocol::Envelope, StateView>> arriving;
    // Starts with the snapshot from HeadsUp and is only ever replaced, so it can be read in every
    // pass without a check.
    std::optional<std::pair<protocol::Envelope, StateView>> seen;
    uint64_t answered = 0;  // the snapshot last answered
  };
  Player players[] = {{&*t.a, 0, {}, t.lastA, 0}, {&*t.b, 1, {}, t.lastB, 0}};
  int hands = 0;
  int stale = 0;
  bool sitting = false;
  auto nextChurn = Clock::now();
  const auto end = Clock::now() + 10s;
  while (Clock::now() < end && hands < 3) {
    // One reading of the clock serves the whole pass, so both players' delays are measured against
    // the same moment.
    const auto now = Clock::now();
    if (now >= nextChurn) {
      if (sitting) {
        ASSERT_TRUE(griefer->client->Send(protocol::Leave{}));
      } else {
        ASSERT_TRUE(griefer->client->Send(protocol::Sit{4, 400}));
      }
      // Follows what was sent, without waiting for the answer, so that the changes keep their pace
      // however the server replies.
      sitting = !sitting;
      nextChurn = now + 45ms;
    }
    // The answers don't matter here; they are read so that they don't pile up on the connection.
    griefer->client->Drain([](std::string_view) {});
    for (Player& p : players) {
      ASSERT_TRUE(p.in->client->Drain([&](std::string_view line) {
        auto d = protocol::Decode(line);
        if (!d.Msg) return;
        if (auto* s = std::get_if<StateView>(&*d.Msg)) {
          p.arriving.emplace_back(now, d.Env, *s);
        } else if (std::holds_alternative<protocol::HandEnded>(*d.Msg) && p.seat == 0) {
          // Both players are told of the end of a hand, so only seat 0 counts it; otherwise three
          // hands would be reached after two.
          ++hands;
        } else if (auto* e = std::get_if<Error>(&*d.Msg); e != nullptr && e->Code == "stale") {
          // A stale move alone doesn't fail the test; the count only explains a failure at the
          // end.
          ++stale;
        }
      }));
      // Several snapshots may fall due in one pass, and the last of them wins. One that arrived at
      // 0 ms is seen from 100 ms on, when changes at 45 and 90 ms may already have produced newer
      // ones: exactly the lag the server has to accept.
      while (!p.arriving.empty() && std::get<0>(p.arriving.front()) + 100ms <= now) {
        p.seen = std::make_pair(std::get<1>(p.arriving.front()), std::get<2>(p.arriving.front()));
        p.arriving.pop_front();
      }
      const auto& [env, s] = *p.seen;
      // The last condition keeps a player from answering the same snapshot again in each pass,
      // every few milliseconds, until the next one is seen.
      if (s.ToAct != p.seat || s.Street == "waiting" || s.Street == "complete" ||
          env.Seq == p.answered) {
        continue;
      }
      const protocol::SeatView& me = protocol::Items(s.Seats)[static_cast<size_t>(p.seat)];
      // Calls when the bet is above what the player has in front, else checks. Nobody folds or
      // raises, so a hand moves on with every accepted move.
      ASSERT_TRUE(p.in->client->Send(protocol::Action{s.CurrentBet > me.Bet ? "call" : "check"},
                                     env.Seq, env.Hand));
      // Set even if the move is then refused: the player tries again only with a newer snapshot.
      p.answered = env.Seq;
    }
    // Keeps the loop from using a whole processor, yet is short against the 45 and 100 ms it has
    // to keep.
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_GE(hands, 3) << stale << " moves refused as stale";
}

TEST(Table, ASeatOutlivesTheConnectionAndALoginLandsOnIt) {
  Harness h;
  {
    // The block ends the connection by destroying the client without a Leave, so the seat is still
    // Anna's when the login below comes.
    auto anna = h.Register("Anna");
    ASSERT_TRUE(anna);
    ASSERT_TRUE(anna->client->Send(protocol::Sit{3, 800}));
    ASSERT_TRUE(anna->client->WaitFor<StateView>([](const StateView& s) { return s.You == 3; }));
  }  // the connection ends
  // The name is written in lower case although it was registered as "Anna"; the login must find
  // the same account.
  auto again = RegisterAs(h.port(), h.caFile(), "anna", "geheim123", false);
  ASSERT_TRUE(again) << again.error().text();
  // The 800 chips are still on the table, so the account shows 10000 - 800.
  EXPECT_EQ(again->welcome.Balance, 9200);
  EXPECT_TRUE(seatedAt(again->state, 3));
  EXPECT_EQ(protocol::Items(again->state.Seats)[3].Stack, 800);
}

// Three seats and two bots leave exactly one seat for Anna, and the table is full when Bernd
// arrives. The timeout of one second keeps the hand short, as Anna never acts.
TEST(Table, ABotMakesRoomForAPersonWaitingAtAFullTable) {
  HarnessOptions o;
  o.seats = 3;
  o.bots = 2;
  o.timeoutSec = 1;
  Harness h(o);
  auto anna = h.Register("Anna");
  ASSERT_TRUE(anna);
  // Bots leave one seat free; Anna takes it.
  const StateView first = anna->state;
  int64_t freeSeat = -1;
  for (const protocol::SeatView& s : protocol::Items(first.Seats)) {
    if (!s.Occupied) freeSeat = s.Seat;
  }
  ASSERT_GE(freeSeat, 0);
  ASSERT_TRUE(anna->client->Send(protocol::Sit{freeSeat, 400}));
  ASSERT_TRUE(anna->client->WaitFor<StateView>([](const StateView& s) { return s.You >= 0; }));
  // Bernd waits on the seat screen; after the hand (Anna's turns time out) a bot stands up.
  auto bernd = h.Register("Bernd");
  ASSERT_TRUE(bernd);
  // Any free seat will do, since the test does not say which bot leaves. The long wait covers a
  // whole hand in which each of Anna's turns has to run out.
  auto room = bernd->client->WaitFor<StateView>(
      [](const StateView& s) {
        for (const protocol::SeatView& seat : protocol::Items(s.Seats)) {
          if (!seat.Occupied) return true;
        }
        return false;
      },
      20s);
  ASSERT_TRUE(room) << room.error().text();
}

}  // namespace
}  // namespace server_test
