// The scripted peer against our own client connection.
#include "peer/script_peer.h"

#include <gtest/gtest.h>

#include <future>

#include "client/conn.h"
#include "protocol/codec.h"

namespace test_peer {
namespace {

using namespace std::chrono_literals;

// Returns null when the dial fails, with the failure already recorded. ASSERT macros return
// without a value, so they cannot stand in a function that returns one; the callers test the
// pointer with ASSERT_NE instead.
std::shared_ptr<client::Conn> dial(const std::string& addr) {
  client::TlsSettings tls;
  tls.serverName = "127.0.0.1";
  tls.verify = false;
  auto conn = client::Dial(std::chrono::steady_clock::now() + 10s, addr, tls);
  EXPECT_TRUE(conn.ok()) << (conn ? "" : conn.error().text());
  return conn ? conn.value() : nullptr;
}

TEST(ScriptPeer, PlaysAScriptAgainstTheClient) {
  auto peer = ScriptPeer::Listen();
  ASSERT_TRUE(peer.ok());
  auto& p = *peer.value();
  EXPECT_NE(p.Port(), 0);
  EXPECT_EQ(p.Addr(), "127.0.0.1:" + std::to_string(p.Port()));

  // Dialling runs on a second thread so that this one can accept at the same time. If an assertion
  // returns early, the future's destructor waits for that thread, so the captured reference to p
  // stays valid.
  auto dialing = std::async(std::launch::async, [&] { return dial(p.Addr()); });
  ASSERT_TRUE(p.Accept(10s).ok());
  auto conn = dialing.get();
  ASSERT_NE(conn, nullptr);

  // Seq 0 and hand 0 are left out of the line, hence the expected login text holds neither.
  ASSERT_TRUE(conn->Send(0, 0, protocol::Login{.Name = "maria", .Password = "pw"}).ok());
  ASSERT_TRUE(conn->Send(7, 3, protocol::Action{.Kind = "fold", .Amount = 0}).ok());
  const Step script[] = {
      ExpectLine(R"({"t":"login","d":{"name":"maria","password":"pw"}})"),
      ExpectType("action"),
      Send(R"({"t":"account","d":{"balance":1500}})"),
      Close(),
  };
  auto st = p.Play(script, 5s);
  ASSERT_TRUE(st.ok()) << st.error().text();
  EXPECT_EQ(p.Received().size(), 2u);

  auto first = conn->Messages().Take();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(std::get<protocol::Account>(first->Msg).Balance, 1500);
  EXPECT_FALSE(conn->Messages().Take().has_value());  // the peer closed
}

TEST(ScriptPeer, ReportsAMismatchAndTimesOut) {
  auto peer = ScriptPeer::Listen();
  ASSERT_TRUE(peer.ok());
  auto& p = *peer.value();
  // Nobody has dialled yet, so the wait must run out; the same peer then accepts a later client.
  EXPECT_EQ(p.Accept(50ms).error().code(), base::ErrorCode::kTimeout);

  auto dialing = std::async(std::launch::async, [&] { return dial(p.Addr()); });
  ASSERT_TRUE(p.Accept(10s).ok());
  auto conn = dialing.get();
  ASSERT_NE(conn, nullptr);
  // The client is connected but silent. The timeout must not cost the connection, as Expect reads
  // the next line from it.
  EXPECT_EQ(p.NextLine(50ms).error().code(), base::ErrorCode::kTimeout);

  ASSERT_TRUE(conn->Send(0, 0, protocol::Leave{}).ok());
  auto st = p.Expect(R"({"t":"refill","d":{}})", 5s);
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.error().text().find(R"(got {"t":"leave","d":{}} instead)"), std::string::npos)
      << st.error().text();

  conn->Close();
  EXPECT_TRUE(p.WaitForEnd(5s).ok());
}

}  // namespace
}  // namespace test_peer
