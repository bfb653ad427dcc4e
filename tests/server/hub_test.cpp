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
  bool OffThread(std::function<std::string()> work,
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

  void Start(int bots = 0) {
    server::HubSettings s;
    s.table.seats = 6;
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
    hub_->OnOpen(id, "127.0.0.1");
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
  const int64_t aAccount = store_->FindByKey(server::NameKey("Abwesend"))->id;
  EXPECT_EQ(store_->FindById(aAccount)->balance, 9000);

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
  const int64_t balance = store_->FindById(aAccount)->balance;
  EXPECT_GT(balance, 9000);
  const auto totals = store_->Totals();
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
  const auto bot = store_->FindByKey(server::NameKey(std::string(engine::BotNames()[0])));
  ASSERT_TRUE(bot);
  // Topped up to 10.000 and seated with the largest buy-in.
  EXPECT_EQ(bot->balance, 10000 - 2000);
  const auto& seats = hub_->table().seats;
  const auto it = std::find_if(seats.begin(), seats.end(),
                               [&](const auto& s) { return s.occupied && s.name == bot->name; });
  ASSERT_NE(it, seats.end()) << "the bot did not sit";
  EXPECT_EQ(it->stack, 2000);
}

}  // namespace
