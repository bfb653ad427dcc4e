// Registration, login and the replacement of an older connection, over TLS.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "server/harness.h"
#include "server/names.h"
#include "server/password.h"

namespace server_test {
namespace {

using protocol::Error;

TEST(Accounts, RegisterWelcomesWithTableAndAFirstSnapshotAtOnce) {
  Harness h;
  auto c = h.Connect();
  ASSERT_TRUE(c) << c.error().text();
  ASSERT_TRUE((*c)->Send(protocol::Register{"Jörg_77", "geheim123"}));
  auto line = (*c)->NextLine();
  ASSERT_TRUE(line);
  // Compared as raw text, so the order of the fields and the unescaped ö count too. The buy-in
  // limits are 20 and 100 big blinds: 400 and 2000 at 20.
  EXPECT_EQ(*line, R"({"t":"welcome","d":{"name":"Jörg_77","balance":10000,"table":{"seats":6,)"
                   R"("smallBlind":10,"bigBlind":20,"minBuyIn":400,"maxBuyIn":2000,)"
                   R"("actionTimeoutSec":30}}})");
  auto state = (*c)->Next();
  ASSERT_TRUE(state);
  auto* s = std::get_if<protocol::StateView>(&state->msg);
  ASSERT_NE(s, nullptr) << state->line;
  // The welcome line carries no seq, so numbering starts with this snapshot. You is -1 while the
  // player has no seat.
  EXPECT_EQ(state->env.Seq, 1u);
  EXPECT_EQ(s->You, -1);
  EXPECT_EQ(protocol::Items(s->Seats).size(), 6u);
}

TEST(Accounts, RefusedRegistrationsLeaveTheConnectionOpenForAnotherTry) {
  struct Case {
    const char* name;
    const char* password;
    const char* code;
  };
  // Each row breaks one rule and is otherwise acceptable, so the code shows which check refused
  // it. The first two names have 2 and 17 letters, just outside the allowed length; Ülrich is a
  // good name with too short a password. U+3164 counts as a letter in Unicode but shows as blank.
  const Case kCases[] = {
      {"ab", "geheim123", "bad_name"},
      {"abcdefghijklmnopq", "geheim123", "bad_name"},
      {"zwei worte", "geheim123", "bad_name"},
      {"Tom!", "geheim123", "bad_name"},
      {"Ülrich", "kurz", "bad_password"},
      {"STRASSE", "geheim123", "name_taken"},  // ß folds to ss
      {"straße", "geheim123", "name_taken"},
      {"Anton", "geheim123", "name_taken"},     // a bot's name
      {"\u0410nton", "geheim123", "bad_name"},  // the bot's name with a Cyrillic A
      {"\u3164\u3164\u3164", "geheim123", "bad_name"},
  };
  HarnessOptions o;
  // Without this bot the name Anton would be free and its row would fail.
  o.bots = 1;
  Harness withBot(o);
  auto c = withBot.Connect();
  ASSERT_TRUE(c);
  // The returned client is dropped at once; the account remains, and both spellings of Straße in
  // the table collide with it.
  ASSERT_TRUE(RegisterAs(withBot.port(), withBot.caFile(), "Straße"));
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE((*c)->Send(protocol::Register{k.name, k.password}));
    auto e = (*c)->Expect<Error>();
    ASSERT_TRUE(e) << e.error().text();
    EXPECT_EQ(e->Code, k.code);
    EXPECT_FALSE(e->Message.empty());
  }
  // Still the same connection, after ten refusals. The name also shows that ß and the hyphen are
  // allowed, and that the welcome gives it back as typed, not folded.
  ASSERT_TRUE((*c)->Send(protocol::Register{"ßiggi-99", "geheim123"}));
  auto w = (*c)->Expect<protocol::Welcome>();
  ASSERT_TRUE(w) << w.error().text();
  EXPECT_EQ(w->Name, "ßiggi-99");
}

TEST(Accounts, UnknownNameAndWrongPasswordGiveTheSameAnswer) {
  Harness h;
  ASSERT_TRUE(h.Register("Maria"));
  auto c = h.Connect();
  ASSERT_TRUE(c);
  ASSERT_TRUE((*c)->Send(protocol::Login{"Maria", "falsch123"}));
  auto wrong = (*c)->Expect<Error>();
  ASSERT_TRUE((*c)->Send(protocol::Login{"Niemand", "geheim123"}));
  auto unknown = (*c)->Expect<Error>();
  ASSERT_TRUE(wrong && unknown);
  // Compares the whole record, code and text, so the answer does not reveal whether a name is
  // registered.
  EXPECT_EQ(*wrong, *unknown);
  EXPECT_EQ(wrong->Code, "bad_login");
  ASSERT_TRUE((*c)->Send(protocol::Login{"MARIA", "geheim123"}));  // any case finds the account
  auto w = (*c)->Expect<protocol::Welcome>();
  ASSERT_TRUE(w) << w.error().text();
  EXPECT_EQ(w->Name, "Maria");
}

TEST(Accounts, ASecondLoginReplacesTheOlderConnection) {
  Harness h;
  auto first = h.Register("Paula");
  ASSERT_TRUE(first);
  // The lower-case spelling reaches the same account, so this is a second login and not another
  // player.
  auto second = RegisterAs(h.port(), h.caFile(), "paula", "geheim123", /*registering=*/false);
  ASSERT_TRUE(second) << second.error().text();
  // The order matters: the older client must be able to read the reason before its connection
  // ends.
  auto e = first->client->Expect<Error>();
  ASSERT_TRUE(e) << e.error().text();
  EXPECT_EQ(e->Code, "replaced");
  EXPECT_TRUE(first->client->EndsWithin(kWait));
  // The newer connection goes on.
  ASSERT_TRUE(second->client->Send(protocol::Leave{}));
  // Leave is answered with the account even without a seat, which makes it a harmless way to see
  // that a connection is alive and what the balance is.
  auto a = second->client->Expect<protocol::Account>();
  ASSERT_TRUE(a) << a.error().text();
  EXPECT_EQ(a->Balance, 10000);
}

TEST(Accounts, TableMessagesBeforeLoginAreRefused) {
  Harness h;
  auto c = h.Connect();
  ASSERT_TRUE(c);
  const protocol::Message kMessages[] = {protocol::Sit{0, 400}, protocol::Leave{},
                                         protocol::Refill{}, protocol::Action{"fold", 0}};
  // All four go over one connection, so a refusal must not close it.
  for (const protocol::Message& m : kMessages) {
    SCOPED_TRACE(std::string(protocol::Type(m)));
    ASSERT_TRUE((*c)->Send(m));
    auto e = (*c)->Expect<Error>();
    ASSERT_TRUE(e) << e.error().text();
    EXPECT_EQ(e->Code, "not_logged_in");
  }
}

TEST(Accounts, RefillOnlyWhenBalanceAndStackAreBelowTheMinimumBuyIn) {
  HarnessOptions o;
  o.prepare = [](const std::string& db) {
    server_test::LowAccount(db, "Knapp", 150);
    server_test::LowAccount(db, "Genug", 400);
  };
  Harness h(o);
  struct Case {
    const char* name;
    const char* code;  // empty: granted
    int64_t balance;
  };
  // The minimum buy-in is 400 and the balance must be below it: exactly 400 is refused, 150 is
  // granted. A refill lifts the balance to 10000 rather than adding 10000 to it.
  const Case kCases[] = {{"Genug", "refill_refused", 400}, {"Knapp", "", 10000}};
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    auto in = RegisterAs(h.port(), h.caFile(), k.name, "geheim123", false);
    ASSERT_TRUE(in) << in.error().text();
    ASSERT_TRUE(in->client->Send(protocol::Refill{}));
    auto r = in->client->Next();
    ASSERT_TRUE(r);
    // For a granted refill the reply itself is not looked into; the balance asked for next is the
    // proof.
    if (*k.code != 0) {
      auto* e = std::get_if<Error>(&r->msg);
      ASSERT_NE(e, nullptr) << r->line;
      EXPECT_EQ(e->Code, k.code);
    }
    ASSERT_TRUE(in->client->Send(protocol::Leave{}));
    auto a = in->client->WaitFor<protocol::Account>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->second.Balance, k.balance);
  }
  const server::ChipTotals t = h.Totals();
  // A refill issues only the difference, 9850 here, so the sum is 29850. The refused one adds
  // nothing.
  EXPECT_EQ(t.issued, 10000 + 10000 + (10000 - 150));  // two registrations and one refill
}

}  // namespace
}  // namespace server_test
