// The hub alone, with a host that records what it is asked to do and fires
// the table's timer only when the test says so: what happens to the turn
// clock and to the seats is exact, with no waiting.
#include "server/hub.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/bot.h"
#include "protocol/codec.h"
#include "server/full_disk.h"
#include "server/names.h"
#include "server/store.h"
#include "support/temp_dir.h"

namespace {

using std::chrono::milliseconds;

struct RecordingHost : server::Host {
  std::map<server::ConnId, std::vector<std::string>> sent;
  std::vector<server::ConnId> closed;
  std::vector<milliseconds> timers;  // every SetTableTimer, in order
  bool pending = false;
  std::vector<std::string> log;

  void Send(server::ConnId conn, std::string line) override {
    sent[conn].push_back(std::move(line));
  }
  void Close(server::ConnId conn) override { closed.push_back(conn); }
  void SetTableTimer(milliseconds delay) override {
    timers.push_back(delay);
    pending = true;
  }
  void CancelTableTimer() override { pending = false; }
  bool OffThread(const std::string&, std::function<std::string()> work,
                 std::function<void(std::string)> done) override {
    done(work());
    return true;
  }
  void Ponged(server::ConnId) override {}
  void Log(std::string_view line) override { log.emplace_back(line); }
};

class HubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = server::Store::Open(dir_ / "poker.db");
    ASSERT_TRUE(store) << store.error().text();
    store_ = std::move(*store);
  }

  void Start(int bots = 0, int seats = 6) {
    server::HubSettings s;
    s.table.seats = seats;
    s.table.small_blind = 10;
    s.table.big_blind = 20;
    s.table.min_buy_in = 400;
    s.table.max_buy_in = 2000;
    s.table.action_timeout_sec = 30;
    s.bots = bots;
    s.botDelay = milliseconds(0);
    s.pause = milliseconds(0);
    s.seed = 11;
    s.hashCost = server::LowestCost();
    s.botMonteCarlo = false;
    hub_.emplace(host_, *store_, s);
    ASSERT_TRUE(hub_->Start());
  }

  // Registers a new account on a new connection; its id.
  server::ConnId Join(const std::string& name) {
    const server::ConnId id = ++lastConn_;
    hub_->OnOpen(id, {"127.0.0.1", 40000});
    hub_->OnLine(id, Line(protocol::Register{name, "geheim123"}));
    EXPECT_TRUE(hub_->LoggedIn(id)) << name;
    return id;
  }

  void Send(server::ConnId id, const protocol::Message& msg, uint64_t seq = 0, int64_t hand = 0) {
    std::string line = protocol::EncodeLine(seq, hand, msg);
    line.pop_back();  // the hub gets lines without their newline
    hub_->OnLine(id, line);
  }
  static std::string Line(const protocol::Message& msg) {
    std::string line = protocol::EncodeLine(0, 0, msg);
    line.pop_back();
    return line;
  }

  // The last snapshot sent to the connection, with its envelope.
  std::pair<protocol::Envelope, protocol::StateView> LastState(server::ConnId id) {
    const auto& lines = host_.sent[id];
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      std::string_view line = *it;
      line.remove_suffix(1);
      auto d = protocol::Decode(line);
      if (!d.Msg) continue;
      if (auto* s = std::get_if<protocol::StateView>(&*d.Msg)) return {d.Env, *s};
    }
    ADD_FAILURE() << "no snapshot sent to connection " << id;
    return {};
  }

  // Acts for the connection on its last snapshot.
  void Act(server::ConnId id, std::string kind, int64_t amount = 0) {
    auto [env, state] = LastState(id);
    Send(id, protocol::Action{std::move(kind), amount}, env.Seq, state.HandID);
  }

  void Fire() {
    ASSERT_TRUE(host_.pending) << "no timer is set";
    host_.pending = false;
    hub_->OnTableTimer();
  }

  // Logs in to an account made before the start, on a new connection.
  server::ConnId Login(const std::string& name) {
    const server::ConnId id = ++lastConn_;
    hub_->OnOpen(id, {"127.0.0.1", 40000});
    hub_->OnLine(id, Line(protocol::Login{name, "geheim123"}));
    EXPECT_TRUE(hub_->LoggedIn(id)) << name;
    return id;
  }
  // An account with the balance, written straight into the database.
  void Account(const std::string& name, int64_t balance) {
    auto row =
        store_->CreateAccount(name, server::NameKey(name),
                              *server::HashPassword("geheim123", server::LowestCost()), false);
    ASSERT_TRUE(row);
    Sql("UPDATE accounts SET balance = " + std::to_string(balance) +
        " WHERE id = " + std::to_string(row->id));
  }
  // SQL on a connection of its own, as another program would run it.
  void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "poker.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  }

  // The move that keeps the player in the hand at no cost beyond the bet.
  static std::string CheckOrCall(const protocol::StateView& state) {
    const auto& me = (*state.Seats)[static_cast<size_t>(state.ToAct)];
    return state.CurrentBet > me.Bet ? "call" : "check";
  }

  // How many lines of the type the connection was sent.
  size_t Count(server::ConnId id, std::string_view type) {
    const std::string tag = "{\"t\":\"" + std::string(type) + "\"";
    return static_cast<size_t>(
        std::count_if(host_.sent[id].begin(), host_.sent[id].end(),
                      [&](const std::string& l) { return l.starts_with(tag); }));
  }
  // The last error the connection was sent.
  protocol::Error LastError(server::ConnId id) {
    const auto& lines = host_.sent[id];
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      std::string_view line = *it;
      line.remove_suffix(1);
      auto d = protocol::Decode(line);
      if (auto* e = d.Msg ? std::get_if<protocol::Error>(&*d.Msg) : nullptr) return *e;
    }
    return {};
  }
  size_t LogLines(std::string_view part) {
    return static_cast<size_t>(
        std::count_if(host_.log.begin(), host_.log.end(),
                      [&](const auto& l) { return l.find(part) != std::string::npos; }));
  }
  // Every chip issued is on an account or at the table, in the database.
  void ExpectStoreBalanced() {
    const server::ChipTotals t = store_->Totals().value();
    EXPECT_EQ(t.balances + t.atTable, t.issued);
  }
  int64_t Balance(const std::string& name) {
    return store_->FindByKey(server::NameKey(name)).value()->balance;
  }
  std::vector<int64_t> Stacks() {
    std::vector<int64_t> out;
    for (const auto& s : hub_->table().seats) out.push_back(s.stack);
    return out;
  }

  test_support::TempDir dir_;
  std::unique_ptr<server::Store> store_;
  RecordingHost host_;
  std::optional<server::Hub> hub_;
  server::ConnId lastConn_ = 0;
};

TEST_F(HubTest, TheTurnClockRunsOnWhenSomeoneElseLeavesDuringTheTurn) {
  Start();
  std::vector<server::ConnId> bySeat;
  for (int seat = 0; seat < 4; ++seat) {
    const server::ConnId id = Join("Spieler" + std::to_string(seat));
    Send(id, protocol::Sit{seat, 1000});
    bySeat.push_back(id);
  }
  Fire();  // the first hand starts
  const auto [env, state] = LastState(bySeat[0]);
  ASSERT_EQ(state.Street, "preflop");
  const int toAct = static_cast<int>(state.ToAct);
  ASSERT_FALSE(host_.timers.empty());
  EXPECT_EQ(host_.timers.back(), milliseconds(30000));
  const size_t timersBefore = host_.timers.size();

  // The small blind (not to act) stands up: the clock of the player to act
  // is neither restarted nor stopped.
  const int leaver = (toAct + 2) % 4;
  Send(bySeat[leaver], protocol::Leave{});
  EXPECT_EQ(LastState(bySeat[toAct]).second.ToAct, toAct);
  EXPECT_EQ(host_.timers.size(), timersBefore);
  EXPECT_TRUE(host_.pending);

  // When it runs out, the player to act is the one timed out.
  Fire();
  const auto after = LastState(bySeat[toAct]).second;
  EXPECT_TRUE((*after.Seats)[toAct].Folded);
  EXPECT_EQ(after.ToAct, (toAct + 1) % 4);
  // The next player's clock starts afresh.
  EXPECT_EQ(host_.timers.size(), timersBefore + 1);
  EXPECT_TRUE(host_.pending);
}

TEST_F(HubTest, APlayerAwayWithoutAConnectionIsStoodUpAfterTheHand) {
  Start();
  const server::ConnId a = Join("Abwesend");
  const server::ConnId b = Join("Anwesend");
  Send(a, protocol::Sit{0, 1000});
  Send(b, protocol::Sit{1, 1000});
  const int64_t aAccount = store_->FindByKey(server::NameKey("Abwesend")).value()->id;
  EXPECT_EQ(store_->FindById(aAccount).value()->balance, 9000);

  Fire();  // hand 1
  hub_->OnClose(a);
  // Player a's turns time out; b checks or calls whenever it is b's turn,
  // until a has timed out twice in a row (away) and a hand has ended.
  for (int step = 0; step < 200 && hub_->table().seats[0].occupied; ++step) {
    auto [env, state] = LastState(b);
    if (state.Street == "preflop" || state.Street == "flop" || state.Street == "turn" ||
        state.Street == "river") {
      if (state.ToAct == 1) {
        Act(b, state.CurrentBet > (*state.Seats)[1].Bet ? "call" : "check");
        continue;
      }
    }
    Fire();
  }
  ASSERT_FALSE(hub_->table().seats[0].occupied) << "the absent player still sits";
  // Whatever a had left at the table is back on the account, and nothing else.
  const int64_t balance = store_->FindById(aAccount).value()->balance;
  EXPECT_GT(balance, 9000);
  const auto totals = store_->Totals().value();
  EXPECT_EQ(totals.balances + totals.atTable, totals.issued);
}

TEST_F(HubTest, ABrokeBotIsToppedUpBeforeItSits) {
  {
    const std::string name(engine::BotNames()[0]);
    auto row = store_->CreateAccount(name, server::NameKey(name), "", true);
    ASSERT_TRUE(row);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "poker.db").c_str(), &db), SQLITE_OK);
    const std::string sql =
        "UPDATE accounts SET balance = 15 WHERE id = " + std::to_string(row->id);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  Start(1);
  const auto bot = store_->FindByKey(server::NameKey(std::string(engine::BotNames()[0]))).value();
  ASSERT_TRUE(bot);
  // Topped up to 10.000 and seated with the largest buy-in.
  EXPECT_EQ(bot->balance, 10000 - 2000);
  const auto& seats = hub_->table().seats;
  const auto it = std::find_if(seats.begin(), seats.end(),
                               [&](const auto& s) { return s.occupied && s.name == bot->name; });
  ASSERT_NE(it, seats.end()) << "the bot did not sit";
  EXPECT_EQ(it->stack, 2000);
}

// Heads-up, a person moves all in at every turn against a bot that bought in with its last
// 400 chips: once the bot is broke it is refilled and buys in again in its seat, and the next
// hand is dealt to both.
TEST_F(HubTest, ABrokeBotBuysInAgainAndTheGameGoesOn) {
  const std::string botName(engine::BotNames()[0]);
  ASSERT_TRUE(store_->CreateAccount(botName, server::NameKey(botName), "", true));
  Sql("UPDATE accounts SET balance = 400 WHERE name = '" + botName + "'");
  Start(1, 2);
  ASSERT_EQ(hub_->table().seats[0].name, botName);
  const server::ConnId anna = Join("Anna");
  Send(anna, protocol::Sit{1, 2000});
  for (int step = 0; step < 2000 && Balance(botName) == 0; ++step) {
    auto [env, state] = LastState(anna);
    const bool live = state.Street != "waiting" && state.Street != "complete";
    if (!live || state.ToAct != 1) {
      Fire();
      continue;
    }
    const auto& me = (*state.Seats)[1];
    const bool canRaise = !(*state.Seats)[0].AllIn && me.Stack + me.Bet > state.CurrentBet;
    if (canRaise) {
      Act(anna, state.CurrentBet == 0 ? "bet" : "raise", me.Stack + me.Bet);
    } else {
      Act(anna, CheckOrCall(state));
    }
    if (hub_->table().seats[1].stack == 0 && !engine::HandLive(hub_->table())) {
      Send(anna, protocol::Refill{});  // Anna went broke first: she sits again
      Send(anna, protocol::Sit{1, 2000});
    }
  }
  ASSERT_EQ(Balance(botName), 10000 - 2000) << "the bot never went broke";
  EXPECT_EQ(hub_->table().seats[0].name, botName);
  EXPECT_EQ(hub_->table().seats[0].stack, 2000);
  const int64_t hand = engine::HandNumber(hub_->table());
  Fire();
  EXPECT_EQ(engine::HandNumber(hub_->table()), hand + 1);
  EXPECT_TRUE(hub_->table().seats[0].in_hand);
  EXPECT_TRUE(hub_->table().seats[1].in_hand);
  // Every chip is accounted for, but for the 9.600 the bot's balance lost outside the ledger.
  const server::ChipTotals t = store_->Totals().value();
  EXPECT_EQ(t.balances + t.atTable, t.issued - 9600);
}

// The bots learn how a seated player plays from every hand, and forget it when they leave:
// whoever sits down next starts with nothing known.
TEST_F(HubTest, WhatTheBotsLearnOfAPlayerIsForgottenWhenTheyLeave) {
  Start(1, 2);
  const server::ConnId anna = Join("Anna");
  Send(anna, protocol::Sit{1, 2000});
  for (int step = 0; step < 500 && hub_->counts()[1].hands < 3; ++step) {
    auto [env, state] = LastState(anna);
    const bool live = state.Street != "waiting" && state.Street != "complete";
    if (live && state.ToAct == 1) {
      Act(anna, CheckOrCall(state));
    } else {
      Fire();
    }
  }
  ASSERT_GE(hub_->counts()[1].hands, 3);
  EXPECT_GE(hub_->counts()[0].hands, 3);  // the bot's own seat is counted too
  Send(anna, protocol::Leave{});
  for (int step = 0; step < 50 && engine::HandLive(hub_->table()); ++step) Fire();
  ASSERT_FALSE(engine::HandLive(hub_->table()));
  Send(anna, protocol::Sit{1, 2000});
  ASSERT_EQ(hub_->table().seats[1].name, "Anna");
  EXPECT_EQ(hub_->counts()[1].hands, 0);
}

TEST_F(HubTest, ABotWhoseNameAPersonsLooksLikeStaysAway) {
  // Written before look-alikes were refused: Anton with a Cyrillic A.
  const std::string alike = "\u0410nton";
  ASSERT_TRUE(store_->CreateAccount(alike, server::NameKey(alike), "hash", false));
  Start(1);
  ASSERT_FALSE(store_->FindByKey(server::NameKey("Anton")).value());
  const auto& seats = hub_->table().seats;
  EXPECT_TRUE(std::any_of(seats.begin(), seats.end(), [](const auto& s) { return s.occupied; }))
      << "no bot took its place";
}

TEST_F(HubTest, NoRefillWhileTheChipsInTheHandMayStillComeBack) {
  // Anna has 2.300 in all: 2.000 at the table, 300 on her account.
  Account("Anna", 2300);
  Start();
  const server::ConnId anna = Login("Anna");
  const server::ConnId bernd = Join("Bernd");
  Send(anna, protocol::Sit{0, 2000});
  Send(bernd, protocol::Sit{1, 2000});
  ASSERT_EQ(Balance("Anna"), 300);
  Fire();
  if (LastState(anna).second.ToAct == 1) Act(bernd, "call");
  Act(anna, "raise", 2000);  // all in
  ASSERT_TRUE(engine::HandLive(hub_->table()));
  ASSERT_EQ(hub_->table().seats[0].stack, 0);

  Send(anna, protocol::Refill{});
  EXPECT_EQ(LastError(anna).Code, "refill_refused");
  EXPECT_EQ(Balance("Anna"), 300);
  EXPECT_EQ(store_->Totals().value().issued, 20000) << "chips were issued";
}

TEST_F(HubTest, AMoveStaysCurrentThroughChangesThatDoNotTouchTheDecision) {
  Start();
  const server::ConnId anna = Join("Anna");
  const server::ConnId bernd = Join("Bernd");
  const server::ConnId carla = Join("Carla");
  const server::ConnId dora = Join("Dora");
  Send(anna, protocol::Sit{0, 1000});
  Send(bernd, protocol::Sit{1, 1000});
  Send(carla, protocol::Sit{2, 1000});
  Fire();
  const server::ConnId bySeat[] = {anna, bernd, carla};
  std::optional<server::ConnId> watcher;

  // Between the snapshot the player to act saw and the move: a change
  // elsewhere at the table. The move still counts.
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case kCases[] = {
      {"someone sits down",
       [&] {
         Send(dora, protocol::Sit{4, 1000});
       }},
      {"they stand up again", [&] { Send(dora, protocol::Leave{}); }},
      {"and try to sit again during the same hand",
       [&] {
         Send(dora, protocol::Sit{4, 1000});
         EXPECT_EQ(LastError(dora).Code, "too_soon");
       }},
      {"a watcher logs in", [&] { watcher = Join("Emil"); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(engine::HandLive(hub_->table()));
    const auto [env, state] = LastState(bySeat[LastState(anna).second.ToAct]);
    const server::ConnId player = bySeat[state.ToAct];
    const size_t errors = Count(player, "error");
    c.change();
    Send(player, protocol::Action{CheckOrCall(state)}, env.Seq, state.HandID);
    EXPECT_EQ(Count(player, "error"), errors) << LastError(player).Message;
    EXPECT_NE(LastState(anna).second.ToAct, state.ToAct) << "the move did not count";
  }

  // A move made on a snapshot from before the last move is stale.
  const auto [env, state] = LastState(bySeat[LastState(anna).second.ToAct]);
  const server::ConnId player = bySeat[state.ToAct];
  Send(player, protocol::Action{CheckOrCall(state)}, env.Seq, state.HandID);
  Send(player, protocol::Action{CheckOrCall(state)}, env.Seq, state.HandID);
  EXPECT_EQ(LastError(player).Code, "stale");
}

TEST_F(HubTest, ADatabaseThatCannotBeReadIsAnInternalErrorNeverAWrongPassword) {
  Account("Anna", 10000);
  Start();
  Sql("ALTER TABLE accounts RENAME TO verloren");
  const protocol::Message kTries[] = {protocol::Login{"Anna", "geheim123"},
                                      protocol::Register{"Bernd", "geheim123"}};
  for (const protocol::Message& m : kTries) {
    SCOPED_TRACE(protocol::Type(m));
    const server::ConnId id = ++lastConn_;
    hub_->OnOpen(id, {"127.0.0.1", 40000});
    hub_->OnLine(id, Line(m));
    EXPECT_FALSE(hub_->LoggedIn(id));
    EXPECT_EQ(LastError(id).Code, "internal") << LastError(id).Message;
  }
  EXPECT_EQ(LogLines("no such table"), 2u);
}

// The database refuses every write (a full disk) at the moment that matters.
class DiskFullTest : public HubTest {
 protected:
  void SetUp() override {
    disk_.emplace();
    HubTest::SetUp();
  }
  void TearDown() override {
    hub_.reset();
    store_.reset();
    disk_.reset();
  }
  std::optional<server_test::FullDisk> disk_;
};

TEST_F(DiskFullTest, AHandThatCannotBeStoredIsVoidAndNothingIsDealtUntilWritesWorkAgain) {
  Start();
  const server::ConnId anna = Join("Anna");
  const server::ConnId bernd = Join("Bernd");
  const server::ConnId carla = Join("Carla");
  Send(anna, protocol::Sit{0, 1000});
  Send(bernd, protocol::Sit{1, 1000});
  Send(carla, protocol::Sit{2, 1000});
  Fire();  // hand 1, stored as usual
  while (engine::HandLive(hub_->table()))
    Act(LastState(anna).second.ToAct == 0   ? anna
        : LastState(anna).second.ToAct == 1 ? bernd
                                            : carla,
        "fold");
  ASSERT_EQ(store_->LastHandNumber().value(), 1);
  ExpectStoreBalanced();
  const std::vector<int64_t> atStart = Stacks();
  Fire();  // hand 2
  ASSERT_TRUE(engine::HandLive(hub_->table()));

  // The disk fills during hand 2; Carla stands up, which cannot be written.
  disk_->Fill();
  const size_t endedBefore = Count(anna, "handEnded");
  Send(carla, protocol::Leave{});
  EXPECT_FALSE(engine::HandLive(hub_->table())) << "the hand goes on unrecorded";
  std::vector<int64_t> expected = atStart;
  expected[2] = 0;
  EXPECT_EQ(Stacks(), expected) << "the stacks are not those from the start of the hand";
  EXPECT_EQ(Count(anna, "handEnded"), endedBefore);
  EXPECT_EQ(LastError(anna).Code, "hand_void");
  EXPECT_EQ(LogLines("Datenträger voll"), 1u);
  ExpectStoreBalanced();

  // Nobody sits, and no hand is dealt, while the disk stays full; the cause is
  // logged once however often it is tried again.
  Send(carla, protocol::Sit{3, 1000});
  const protocol::Error refused = LastError(carla);
  EXPECT_EQ(refused.Code, "unavailable");
  EXPECT_NE(refused.Message.find("Datenträger voll"), std::string::npos) << refused.Message;
  EXPECT_EQ(refused.Message.find("Guthaben"), std::string::npos) << refused.Message;
  for (int i = 0; i < 5; ++i) Fire();
  EXPECT_EQ(engine::HandNumber(hub_->table()), 2);
  EXPECT_FALSE(engine::HandLive(hub_->table()));
  EXPECT_EQ(LogLines("Datenträger voll"), 1u);
  EXPECT_EQ(LogLines("Hand #2 ungültig"), 1u);

  // Space again: Carla's whole stack from the start of hand 2 is back on her
  // account, the others sit with theirs, and dealing goes on.
  disk_->Clear();
  Fire();
  EXPECT_EQ(Balance("Carla"), 9000 + atStart[2]);
  ExpectStoreBalanced();
  EXPECT_EQ(store_->Totals().value().atTable, engine::ChipsOnTable(hub_->table()));
  const std::vector<int64_t> atStart3 = Stacks();
  Fire();
  ASSERT_TRUE(engine::HandLive(hub_->table()));
  EXPECT_EQ(engine::HandNumber(hub_->table()), 3);

  // The disk fills again just before the last move of hand 3: the winner is
  // never announced, and the stacks are those from its start.
  disk_->Fill();
  const size_t ended3 = Count(anna, "handEnded");
  const int toAct = LastState(anna).second.ToAct;
  Act(toAct == 0 ? anna : bernd, "fold");
  EXPECT_FALSE(engine::HandLive(hub_->table()));
  EXPECT_EQ(Count(anna, "handEnded"), ended3) << "a hand that was not stored was announced";
  EXPECT_EQ(Count(bernd, "handEnded"), ended3);
  EXPECT_EQ(Stacks(), atStart3);
  EXPECT_EQ(LogLines("Hand #3 ungültig"), 1u);
  ExpectStoreBalanced();

  // A restart finds the chips as the table has them and hand 1 as the last.
  disk_->Clear();
  hub_->Stop();
  hub_.reset();
  store_.reset();
  auto reopened = server::Store::Open(dir_ / "poker.db");
  ASSERT_TRUE(reopened) << reopened.error().text();
  EXPECT_EQ((*reopened)->LastHandNumber().value(), 1);
  const server::ChipTotals t = (*reopened)->Totals().value();
  EXPECT_EQ(t.atTable, 0);
  EXPECT_EQ(t.balances, t.issued);
  EXPECT_EQ(t.issued, 3 * 10000);
}

}  // namespace
