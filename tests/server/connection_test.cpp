// What the server does with the lines of a connection: unreadable lines,
// overlong lines, floods, silence before login (the wait for a password
// check not counted) and unanswered pings.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "server/harness.h"

namespace server_test {
namespace {

using namespace std::chrono_literals;

TEST(Connection, AnUnreadableLineIsAnsweredAndTheConnectionGoesOn) {
  Harness h;
  auto c = h.Connect();
  ASSERT_TRUE(c);
  const char* kLines[] = {
      "kein json\n",
      "\n",
      R"({"t":"login","d":{"name":5}})"
      "\n",
      R"({"t":"teleport","d":{}})"
      "\n",
      R"({"t":"welcome","d":{"name":"x"}})"
      "\n",  // a message only the server sends
      R"({"t":"action","seq":-1,"d":{"kind":"fold"}})"
      "\n",
  };
  for (const char* line : kLines) {
    SCOPED_TRACE(line);
    ASSERT_TRUE((*c)->SendRaw(line));
    auto e = (*c)->Expect<protocol::Error>();
    ASSERT_TRUE(e) << e.error().text();
    EXPECT_EQ(e->Code, "bad_request");
  }
  ASSERT_TRUE((*c)->SendRaw(R"({"t":"register","d":{"name":"Nach_Fehlern","password":"geheim123"}})"
                            "\r\n"));
  auto w = (*c)->Expect<protocol::Welcome>();
  ASSERT_TRUE(w) << w.error().text();
}

TEST(Connection, ALineOfUpTo65535BytesIsReadAndALongerOneEndsTheConnection) {
  Harness h;
  auto c = h.Connect();
  ASSERT_TRUE(c);
  // The longest line: a register whose password fills it up.
  const std::string head = R"({"t":"register","d":{"name":"Langer","password":")";
  const std::string tail = R"("}})";
  std::string longest = head + std::string(65535 - head.size() - tail.size(), 'x') + tail;
  ASSERT_EQ(longest.size(), 65535u);
  ASSERT_TRUE((*c)->SendRaw(longest + "\n"));
  auto w = (*c)->Expect<protocol::Welcome>();
  ASSERT_TRUE(w) << w.error().text();
  ASSERT_TRUE((*c)->SendRaw(std::string(65536, ' ')));
  EXPECT_TRUE((*c)->EndsWithin(kWait));
}

TEST(Connection, AFloodOfLinesEndsTheConnection) {
  Harness h;
  auto c = h.Connect();
  ASSERT_TRUE(c);
  std::string burst;
  for (int i = 0; i < 1000; ++i) burst += "{\"t\":\"pong\",\"d\":{}}\n";
  (void)(*c)->SendRaw(burst);
  EXPECT_TRUE((*c)->EndsWithin(kWait));
  // Others are served as before.
  EXPECT_TRUE(h.Register("Ruhig"));
}

TEST(Connection, ApersonTypingFastIsNoFlood) {
  Harness h;
  auto in = h.Register("Flink");
  ASSERT_TRUE(in);
  for (int i = 0; i < 150; ++i) ASSERT_TRUE(in->client->Send(protocol::Leave{}));
  for (int i = 0; i < 150; ++i) {
    auto a = in->client->Expect<protocol::Account>();
    ASSERT_TRUE(a) << i << ": " << a.error().text();
  }
}

TEST(Connection, WithoutLoginTheConnectionIsClosedAfterTheDeadline) {
  HarnessOptions o;
  o.net.loginTimeout = 300ms;
  Harness h(o);
  auto idle = h.Connect();
  auto in = h.Register("Wach");
  ASSERT_TRUE(idle && in);
  EXPECT_TRUE((*idle)->EndsWithin(kWait));
  std::this_thread::sleep_for(400ms);
  ASSERT_TRUE(in->client->Send(protocol::Leave{}));
  EXPECT_TRUE(in->client->Expect<protocol::Account>());
}

TEST(Connection, TheLoginDeadlineDoesNotCountTheWaitForThePasswordCheck) {
  HarnessOptions o;
  o.hashCost = server::InteractiveCost();  // as the program hashes
  o.net.loginTimeout = 300ms;
  o.net.hashWorkers = 1;
  Harness h(o);
  // Six registrations from one address at once are checked one after the
  // other: the last waits several times the deadline.
  std::vector<std::unique_ptr<WireClient>> waiting;
  for (int i = 0; i < 6; ++i) {
    auto c = h.Connect();
    ASSERT_TRUE(c) << c.error().text();
    ASSERT_TRUE((*c)->Send(protocol::Register{"Geduld" + std::to_string(i), "geheim123"}));
    waiting.push_back(std::move(*c));
  }
  // One more comes with a wrong password: once answered, its deadline goes on.
  auto wrong = h.Connect("127.0.0.2");
  ASSERT_TRUE(wrong);
  ASSERT_TRUE((*wrong)->Send(protocol::Login{"Geduld0", "falsch123"}));
  for (size_t i = 0; i < waiting.size(); ++i) {
    auto w = waiting[i]->Expect<protocol::Welcome>(30s);
    EXPECT_TRUE(w) << i << ": " << w.error().text();
  }
  auto refused = (*wrong)->Expect<protocol::Error>(30s);
  ASSERT_TRUE(refused) << refused.error().text();
  EXPECT_EQ(refused->Code, "bad_login");
  EXPECT_TRUE((*wrong)->EndsWithin(kWait));
}

TEST(Connection, PingsComeRegularlyAndSilenceEndsTheConnection) {
  HarnessOptions o;
  o.net.pingEvery = 100ms;
  o.net.pongTimeout = 350ms;
  Harness h(o);
  auto quiet = h.Register("Stumm");
  auto lively = h.Register("Munter");
  ASSERT_TRUE(quiet && lively);
  quiet->client->set_answerPings(false);
  // The one that answers (the test client answers on every read) stays.
  int answered = 0;
  std::thread other([&] {
    for (int i = 0; i < 8; ++i) {
      std::this_thread::sleep_for(100ms);
      if (!lively->client->Send(protocol::Leave{})) return;
      if (!lively->client->Expect<protocol::Account>()) return;
      ++answered;
    }
  });
  auto ping = quiet->client->NextLine();
  EXPECT_TRUE(ping && *ping == R"({"t":"ping","d":{}})");
  EXPECT_TRUE(quiet->client->EndsWithin(kWait));
  other.join();
  EXPECT_EQ(answered, 8);
}

}  // namespace
}  // namespace server_test
