// The connection over a plain socketpair: lines, pings, the end, and
// back-pressure.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "client/conn.h"
#include "client/peer.h"
#include "client/wait_gone.h"
#include "client/wire.h"

namespace client {
namespace {

using client_test::account;
using client_test::kPing;
using client_test::kPong;
using client_test::Peer;
using namespace std::chrono_literals;

// An "error" line of exactly `size` bytes before its line end.
std::string errorLineOfSize(size_t size) {
  const std::string head = R"({"t":"error","d":{"code":"x","message":")";
  const std::string tail = R"("}})";
  return head + std::string(size - head.size() - tail.size(), 'm') + tail;
}

// Short text for an item: the type, and the balance of an account.
std::string describe(const Incoming& item) {
  if (auto* a = std::get_if<protocol::Account>(&item.Msg))
    return "account " + std::to_string(a->Balance);
  if (auto* e = std::get_if<protocol::Error>(&item.Msg))
    return "error of " + std::to_string(e->Message.size());
  return std::string(protocol::Type(item.Msg));
}

std::vector<std::string> takeAll(Conn& conn) {
  std::vector<std::string> out;
  while (auto item = conn.Messages().Take()) out.push_back(describe(*item));
  return out;
}

struct Pair {
  std::shared_ptr<Conn> conn;
  std::unique_ptr<Peer> peer;

  explicit Pair(ConnLimits limits = {}) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    conn = Conn::Wrap(SocketStream(fds[0]), limits);
    peer = std::make_unique<Peer>(fds[1]);
  }
  ~Pair() { client_test::CloseAndWaitUntilGone(conn); }
};

TEST(Conn, PingIsAnsweredBeforeTheNextLineAndNeverQueued) {
  Pair p;
  // The line after the ping ends the connection, so the answer can only have
  // gone out if it was written before that line was read.
  ASSERT_TRUE(p.peer->Write(account(1) + std::string(kPing) + "garbage\n" + account(2)));
  EXPECT_EQ(p.peer->ReadToEnd(), std::string(kPong) + "\n");
  EXPECT_EQ(takeAll(*p.conn), std::vector<std::string>{"account 1"});
  ASSERT_TRUE(p.conn->Err());
  EXPECT_EQ(p.conn->Err()->code(), base::ErrorCode::kSyntax) << p.conn->Err()->text();
}

TEST(Conn, EnvelopeComesWithTheRecord) {
  Pair p;
  ASSERT_TRUE(p.peer->Write(R"({"t":"account","seq":7,"hand":3,"d":{"balance":5}})"
                            "\n"));
  auto item = p.conn->Messages().Take();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->Env.T, "account");
  EXPECT_EQ(item->Env.Seq, 7u);
  EXPECT_EQ(item->Env.Hand, 3);
  EXPECT_EQ(describe(*item), "account 5");
}

// The peer writes `input` and closes; every line before the end is delivered
// in order, and then the connection reports how it ended.
TEST(Conn, InputUntilTheEnd) {
  struct Case {
    std::string name;
    std::string input;
    std::vector<std::string> items;
    base::ErrorCode code;
  };
  const Case kCases[] = {
      {"clean close",
       account(1) + account(2) + account(3),
       {"account 1", "account 2", "account 3"},
       base::ErrorCode::kEof},
      {"CRLF",
       "{\"t\":\"account\",\"d\":{\"balance\":1}}\r\n" + account(2),
       {"account 1", "account 2"},
       base::ErrorCode::kEof},
      {"last line without newline",
       account(1) + R"({"t":"account","d":{"balance":2}})",
       {"account 1", "account 2"},
       base::ErrorCode::kEof},
      {"empty line", account(1) + "\n" + account(2), {"account 1"}, base::ErrorCode::kSyntax},
      {"unknown type",
       account(1) + R"({"t":"abc","d":{}})"
                    "\n",
       {"account 1"},
       base::ErrorCode::kUnknownType},
      {"65,535-byte line",
       errorLineOfSize(65535) + "\n" + account(1),
       {"error of 65492", "account 1"},
       base::ErrorCode::kEof},
      {"65,536-byte line",
       account(1) + errorLineOfSize(65536) + "\n",
       {"account 1"},
       base::ErrorCode::kLineTooLong},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Pair p;
    p.peer->Write(c.input);  // may break off once the reader has given up
    p.peer->Close();
    EXPECT_EQ(takeAll(*p.conn), c.items);
    ASSERT_TRUE(p.conn->Err());
    EXPECT_EQ(p.conn->Err()->code(), c.code) << p.conn->Err()->text();
    if (c.code == base::ErrorCode::kEof) {
      EXPECT_EQ(p.conn->Err()->text(), "EOF");
    }
  }
}

TEST(Conn, CloseTwiceAndSendAfterClose) {
  Pair p;
  p.conn->Close();
  p.conn->Close();
  ASSERT_TRUE(p.conn->Err());
  EXPECT_EQ(p.conn->Err()->code(), base::ErrorCode::kClosed);
  EXPECT_EQ(p.conn->Err()->text(), "verbindung ist beendet");
  const base::Status sent = p.conn->Send(0, 0, protocol::Leave{});
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error(), *p.conn->Err());
  EXPECT_EQ(p.peer->ReadToEnd(), "");  // nothing was written, and the socket is shut
  EXPECT_FALSE(p.conn->Messages().Take());
}

TEST(Conn, CloseAfterTheEndKeepsTheFirstError) {
  Pair p;
  p.peer->Close();
  EXPECT_FALSE(p.conn->Messages().Take());
  p.conn->Close();
  EXPECT_EQ(p.conn->Err()->text(), "EOF");
  const base::Status sent = p.conn->Send(0, 0, protocol::Leave{});
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().text(), "EOF");
}

TEST(Conn, CloseWakesABlockedReader) {
  Pair p;
  auto taken = std::async(std::launch::async, [&] { return p.conn->Messages().Take(); });
  p.conn->Close();
  ASSERT_EQ(taken.wait_for(10s), std::future_status::ready);
  EXPECT_FALSE(taken.get());
}

// While 256 items wait untaken the reader reads nothing more, pings included,
// yet sending still works; one Take lets it go on.
TEST(Conn, BackPressureAtTheInboxCapacity) {
  Pair p;
  std::string items;
  for (int i = 1; i <= 257; ++i) items += account(i);
  ASSERT_TRUE(p.peer->Write(items));
  for (int i = 0; i < 10000 && p.conn->Messages().Size() < kInboxCapacity; ++i) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(p.conn->Messages().Size(), kInboxCapacity);

  // The socket fills up behind the stalled reader.
  bool full = false;
  for (int i = 0; i < 1000000 && !full; ++i) {
    const ssize_t n = ::send(p.peer->fd(), kPing.data(), kPing.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    full = n < 0 && errno == EAGAIN;
    ASSERT_TRUE(full || n == static_cast<ssize_t>(kPing.size())) << n << " " << errno;
  }
  ASSERT_TRUE(full) << "the reader kept reading";
  char byte;
  EXPECT_EQ(::recv(p.peer->fd(), &byte, 1, MSG_DONTWAIT), -1) << "a ping was answered";

  ASSERT_TRUE(p.conn->Send(0, 0, protocol::Leave{}));
  EXPECT_EQ(p.peer->ReadLine(), R"({"t":"leave","d":{}})");

  auto first = p.conn->Messages().Take();
  ASSERT_TRUE(first);
  EXPECT_EQ(describe(*first), "account 1");
  EXPECT_EQ(p.peer->ReadLine(), std::string(kPong));

  // Closing keeps what was queued, in order.
  p.conn->Close();
  const std::vector<std::string> rest = takeAll(*p.conn);
  ASSERT_EQ(rest.size(), kInboxCapacity);
  EXPECT_EQ(rest.front(), "account 2");
  EXPECT_EQ(rest.back(), "account 257");
}

// Pongs from the reader and lines from a sender never interleave.
TEST(Conn, LinesFromBothWritersStayWhole) {
  Pair p({.outboxBytes = size_t{1} << 30});  // the sender runs far ahead of the peer
  constexpr int kRounds = 300;
  protocol::Login login;
  login.Name = std::string(20000, 'n');
  const std::string login_line = protocol::EncodeLine(0, 0, login);
  std::thread pinger([&] {
    for (int i = 0; i < kRounds; ++i) p.peer->Write(kPing);
  });
  std::thread sender([&] {
    for (int i = 0; i < kRounds; ++i) ASSERT_TRUE(p.conn->Send(0, 0, login));
  });
  int pongs = 0, logins = 0;
  for (int i = 0; i < 2 * kRounds; ++i) {
    auto line = p.peer->ReadLine();
    ASSERT_TRUE(line);
    if (*line == kPong) {
      ++pongs;
    } else {
      ASSERT_EQ(*line + "\n", login_line);
      ++logins;
    }
  }
  pinger.join();
  sender.join();
  EXPECT_EQ(pongs, kRounds);
  EXPECT_EQ(logins, kRounds);
}

// A peer that never reads: neither the reader's answers to a flood of pings
// nor a sender ever wait for it. The connection ends, with the outbox full or
// once the peer has taken nothing for the write stall, and the inbox closes.
TEST(Conn, APeerThatNeverReadsEndsTheConnection) {
  struct Case {
    const char* name;
    bool pings;  // the peer floods pings (else the test sends lines)
    ConnLimits limits;
    base::ErrorCode code;
    std::string text;
  };
  const Case kCases[] = {
      {"pings, outbox full", true, {}, base::ErrorCode::kIo, "send buffer full"},
      {"sends, outbox full", false, {}, base::ErrorCode::kIo, "send buffer full"},
      {"sends, stalled",
       false,
       {size_t{1} << 40, 200ms},
       base::ErrorCode::kTimeout,
       "write: i/o timeout"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Pair p(c.limits);
    std::thread pinger;
    if (c.pings) {
      pinger = std::thread([&] {
        while (p.peer->Write(kPing)) {
        }
      });
    }
    // Sends return at once until the end; then they report it. Long lines
    // fill the socket's buffer quickly.
    const protocol::Login login{.Name = std::string(8000, 'n'), .Password = "pw"};
    auto sent = std::async(std::launch::async, [&] {
      while (!p.conn->Done()) {
        if (!c.pings) (void)p.conn->Send(0, 0, login);
        std::this_thread::sleep_for(1ms);
      }
    });
    ASSERT_EQ(sent.wait_for(20s), std::future_status::ready) << "a send waited on the peer";
    EXPECT_FALSE(p.conn->Messages().Take());
    ASSERT_TRUE(p.conn->Err());
    EXPECT_EQ(p.conn->Err()->code(), c.code) << p.conn->Err()->text();
    EXPECT_EQ(p.conn->Err()->text(), c.text);
    const base::Status after = p.conn->Send(0, 0, protocol::Leave{});
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error().text(), c.text);
    if (pinger.joinable()) pinger.join();  // the shut socket ends its writes
  }
}

TEST(SocketStream, WriteToAClosedPeerFailsWithoutSigpipe) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  auto stream = SocketStream(fds[0]);
  ::close(fds[1]);
  const base::Status written = stream->Write("hello\n", 10s);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code(), base::ErrorCode::kIo);
}

}  // namespace
}  // namespace client
