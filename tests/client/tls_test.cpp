// The connection over TLS on loopback: the handshake and its checks, the
// dial's time bound, and the concurrency of reader, sender and Close.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "client/conn.h"
#include "client/tcp.h"
#include "client/tls.h"
#include "client/tls_server.h"
#include "client/wait_gone.h"
#include "client/wire.h"
#include "support/loopback.h"
#include "support/run.h"

namespace client {
namespace {

using client_test::account;
using client_test::Certificate;
using client_test::kPing;
using client_test::kPong;
using client_test::TlsPeer;
using client_test::TlsServer;
using test_support::SilentListener;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int64_t balanceOf(const std::optional<Incoming>& item) {
  const auto* a = item ? std::get_if<protocol::Account>(&item->Msg) : nullptr;
  return a != nullptr ? a->Balance : -1;
}

size_t openFds() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}

TlsSettings settingsFor(std::string name, bool verify = true) {
  TlsSettings tls;
  tls.serverName = std::move(name);
  tls.verify = verify;
  return tls;
}

struct Dialed {
  base::Result<std::shared_ptr<Conn>> conn;
  std::unique_ptr<TlsPeer> peer;  // nothing when the handshake failed

  ~Dialed() {
    if (conn) client_test::CloseAndWaitUntilGone(*conn);
  }
};

Dialed dialTo(TlsServer& server, const TlsSettings& tls, Deadline deadline = Clock::now() + 10s) {
  auto accepted = std::async(std::launch::async, [&] { return server.Accept(); });
  auto conn = Dial(deadline, server.Addr(), tls);
  return Dialed{std::move(conn), accepted.get()};
}

class Tls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto made = test_support::MakeCertificate({"localhost"}, {"127.0.0.1", "::1"});
    ASSERT_TRUE(made) << made.error().text();
    trusted_ = new Certificate(std::move(*made));
    client_test::TrustOnly(*trusted_);
  }
  static void TearDownTestSuite() {
    delete trusted_;
    trusted_ = nullptr;
  }
  static Certificate* trusted_;
};

Certificate* Tls::trusted_ = nullptr;

TEST_F(Tls, LinesBothWaysAndPingAnswered) {
  TlsServer server(*trusted_);
  Dialed d = dialTo(server, settingsFor("localhost"));
  ASSERT_TRUE(d.conn) << d.conn.error().text();
  ASSERT_TRUE(d.peer);
  Conn& conn = **d.conn;
  EXPECT_EQ(d.peer->ServerName(), "localhost");

  // The reader sits in a read while this Send goes out.
  ASSERT_TRUE(conn.Send(0, 0, protocol::Leave{}));
  EXPECT_EQ(d.peer->ReadLine(), R"({"t":"leave","d":{}})");

  ASSERT_TRUE(d.peer->Write(account(1) + std::string(kPing) + account(2)));
  EXPECT_EQ(balanceOf(conn.Messages().Take()), 1);
  EXPECT_EQ(d.peer->ReadLine(), kPong);
  EXPECT_EQ(balanceOf(conn.Messages().Take()), 2);
  conn.Close();
}

// With or without close_notify, the server's close ends the input like a clean
// end, after the lines that came before it.
TEST_F(Tls, ServerCloseGivesEof) {
  struct Case {
    const char* name;
    void (TlsPeer::*close)();
  };
  const Case kCases[] = {{"close_notify", &TlsPeer::CloseNotify},
                         {"TCP close only", &TlsPeer::CloseTcp}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TlsServer server(*trusted_);
    Dialed d = dialTo(server, settingsFor("localhost"));
    ASSERT_TRUE(d.conn) << d.conn.error().text();
    ASSERT_TRUE(d.peer->Write(account(1) + account(2)));
    ((*d.peer).*c.close)();
    Conn& conn = **d.conn;
    EXPECT_EQ(balanceOf(conn.Messages().Take()), 1);
    EXPECT_EQ(balanceOf(conn.Messages().Take()), 2);
    EXPECT_FALSE(conn.Messages().Take());
    ASSERT_TRUE(conn.Err());
    EXPECT_EQ(conn.Err()->code(), base::ErrorCode::kEof) << conn.Err()->text();
    EXPECT_EQ(conn.Err()->text(), "EOF");
  }
}

// The certificate names localhost, 127.0.0.1 and ::1.
TEST_F(Tls, ServerNamesAccepted) {
  struct Case {
    std::string name;
    bool verify;
    std::string sni;  // what the server saw
  };
  const Case kCases[] = {
      {"localhost", true, "localhost"},
      {"127.0.0.1", true, ""},  // an address is checked, but never sent as SNI
      {"::1", true, ""},
      {"wrong.test", false, "wrong.test"},
      {"127.0.0.2", false, ""},
      {"", false, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name + (c.verify ? " checked" : " unchecked"));
    TlsServer server(*trusted_);
    Dialed d = dialTo(server, settingsFor(c.name, c.verify));
    ASSERT_TRUE(d.conn) << d.conn.error().text();
    ASSERT_TRUE(d.peer);
    EXPECT_EQ(d.peer->ServerName(), c.sni);
    (*d.conn)->Close();
  }
}

// A refused certificate leaves no socket open.
TEST_F(Tls, ServerNamesRefused) {
  struct Case {
    std::string name;
    std::string reason;  // part of the error text
  };
  const Case kCases[] = {
      {"wrong.test", "hostname mismatch"},
      {"127.0.0.2", "IP address mismatch"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TlsServer server(*trusted_);
    const size_t fds_before = openFds();
    Dialed d = dialTo(server, settingsFor(c.name));
    ASSERT_FALSE(d.conn);
    EXPECT_EQ(d.conn.error().code(), base::ErrorCode::kTls);
    EXPECT_NE(d.conn.error().text().find("certificate verify failed"), std::string::npos)
        << d.conn.error().text();
    EXPECT_NE(d.conn.error().text().find(c.reason), std::string::npos) << d.conn.error().text();
    EXPECT_FALSE(d.peer);
    d.peer.reset();
    EXPECT_EQ(openFds(), fds_before);
  }
}

TEST_F(Tls, UntrustedCertificateIsRefused) {
  const auto stranger = test_support::MakeCertificate({"localhost"}, {"127.0.0.1"});
  ASSERT_TRUE(stranger) << stranger.error().text();
  TlsServer server(*stranger);
  const size_t fds_before = openFds();
  Dialed d = dialTo(server, settingsFor("localhost"));
  ASSERT_FALSE(d.conn);
  EXPECT_EQ(d.conn.error().code(), base::ErrorCode::kTls);
  EXPECT_NE(d.conn.error().text().find("certificate verify failed"), std::string::npos)
      << d.conn.error().text();
  EXPECT_EQ(openFds(), fds_before);
}

TEST_F(Tls, EmptyServerNameWithCheckingIsRefusedBeforeConnecting) {
  TlsServer server(*trusted_);
  auto conn = Dial(Clock::now() + 10s, server.Addr(), settingsFor(""));
  ASSERT_FALSE(conn);
  EXPECT_EQ(conn.error().code(), base::ErrorCode::kTls);
  EXPECT_NE(conn.error().text().find("no server name"), std::string::npos) << conn.error().text();
  pollfd p{server.ListenFd(), POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 0) << "a connection was opened";
}

// A server that never answers, in the TCP connect or in the TLS handshake:
// the dial gives up at the caller's deadline and leaves no socket behind.
TEST_F(Tls, DialEndsAtTheDeadline) {
  struct Case {
    const char* name;
    SilentListener::Kind kind;
    const char* text;  // part of the error text
  };
  const Case kCases[] = {{"connect", SilentListener::kNeverAnswers, "dial tcp"},
                         {"handshake", SilentListener::kNeverSpeaks, "tls: handshake"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto silent = SilentListener::Open(c.kind);
    ASSERT_TRUE(silent) << silent.error().text();
    const size_t fds_before = openFds();
    const auto start = Clock::now();
    auto conn = Dial(start + 300ms, silent->Addr(), settingsFor("localhost"));
    const auto took = Clock::now() - start;
    ASSERT_FALSE(conn);
    EXPECT_EQ(conn.error().code(), base::ErrorCode::kTimeout) << conn.error().text();
    EXPECT_NE(conn.error().text().find(c.text), std::string::npos) << conn.error().text();
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 5s);
    EXPECT_EQ(openFds(), fds_before);
  }
}

TEST_F(Tls, RefusedConnection) {
  const auto port = test_support::UnusedPort();
  ASSERT_TRUE(port) << port.error().text();
  auto conn =
      Dial(Clock::now() + 10s, "127.0.0.1:" + std::to_string(*port), settingsFor("localhost"));
  ASSERT_FALSE(conn);
  EXPECT_EQ(conn.error().code(), base::ErrorCode::kConnect) << conn.error().text();
}

TEST_F(Tls, CloseWakesABlockedReader) {
  TlsServer server(*trusted_);
  Dialed d = dialTo(server, settingsFor("localhost"));
  ASSERT_TRUE(d.conn) << d.conn.error().text();
  Conn& conn = **d.conn;
  auto taken = std::async(std::launch::async, [&] { return conn.Messages().Take(); });
  conn.Close();
  ASSERT_EQ(taken.wait_for(10s), std::future_status::ready);
  EXPECT_FALSE(taken.get());
  EXPECT_EQ(conn.Err()->text(), "verbindung ist beendet");
  EXPECT_FALSE(d.peer->ReadLine());  // the server sees the end
}

// The reader waits on a full inbox (and so reads nothing, pings included)
// while a Send still goes out at once.
TEST_F(Tls, SendWhileTheInboxIsFull) {
  TlsServer server(*trusted_);
  Dialed d = dialTo(server, settingsFor("localhost"));
  ASSERT_TRUE(d.conn) << d.conn.error().text();
  Conn& conn = **d.conn;
  std::string lines;
  for (int i = 1; i <= 257; ++i) lines += account(i);
  ASSERT_TRUE(d.peer->Write(lines + std::string(kPing)));
  for (int i = 0; i < 10000 && conn.Messages().Size() < kInboxCapacity; ++i) {
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(conn.Messages().Size(), kInboxCapacity);

  ASSERT_TRUE(conn.Send(0, 0, protocol::Refill{}));
  EXPECT_EQ(d.peer->ReadLine(), R"({"t":"refill","d":{}})");
  EXPECT_EQ(balanceOf(conn.Messages().Take()), 1);
  EXPECT_EQ(d.peer->ReadLine(), kPong);
  conn.Close();
}

// A server that completes the handshake and then never reads: neither the
// answers to its flood of pings nor the lines of a sender wait for it; the
// connection ends with the outbox full or once the server has taken nothing
// for the write stall.
TEST_F(Tls, AServerThatNeverReadsEndsTheConnection) {
  struct Case {
    const char* name;
    bool pings;  // the server floods pings (else the test sends lines)
    ConnLimits limits;
    std::string text;
  };
  const Case kCases[] = {
      {"pings", true, {}, "send buffer full"},
      {"sends", false, {}, "send buffer full"},
      {"sends, stalled", false, {size_t{1} << 40, 300ms}, "write: i/o timeout"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TlsServer server(*trusted_);
    auto accepted = std::async(std::launch::async, [&] { return server.Accept(); });
    const TlsSettings tls = settingsFor("localhost");
    auto ctx = NewTlsContext(tls);
    ASSERT_TRUE(ctx) << ctx.error().text();
    const std::string port = server.Addr().substr(server.Addr().rfind(':') + 1);
    auto fd = ConnectTcp(HostPort{"127.0.0.1", port}, server.Addr(), Clock::now() + 10s);
    ASSERT_TRUE(fd) << fd.error().text();
    auto stream = TlsHandshake(ctx->get(), std::move(*fd), tls, Clock::now() + 10s);
    ASSERT_TRUE(stream) << stream.error().text();
    std::shared_ptr<Conn> conn = Conn::Wrap(std::move(*stream), c.limits);
    std::unique_ptr<TlsPeer> peer = accepted.get();
    ASSERT_TRUE(peer);

    std::thread pinger;
    if (c.pings) {
      pinger = std::thread([&] {
        while (peer->Write(kPing)) {
        }
      });
    }
    // Long lines fill the socket's buffers quickly.
    const protocol::Login login{.Name = std::string(8000, 'n'), .Password = "pw"};
    auto sent = std::async(std::launch::async, [&] {
      while (!conn->Done()) {
        if (!c.pings) (void)conn->Send(0, 0, login);
        std::this_thread::sleep_for(1ms);
      }
    });
    ASSERT_EQ(sent.wait_for(30s), std::future_status::ready) << "a send waited on the server";
    EXPECT_FALSE(conn->Messages().Take());
    ASSERT_TRUE(conn->Err());
    EXPECT_EQ(conn->Err()->text(), c.text);
    client_test::CloseAndWaitUntilGone(conn);  // the socket closes: the server's writes fail
    if (pinger.joinable()) pinger.join();
  }
}

TEST_F(Tls, WriteAfterAResetFailsWithoutSigpipe) {
  TlsServer server(*trusted_);
  auto accepted = std::async(std::launch::async, [&] { return server.Accept(); });
  const TlsSettings tls = settingsFor("localhost");
  auto ctx = NewTlsContext(tls);
  ASSERT_TRUE(ctx) << ctx.error().text();
  auto fd = ConnectTcp(HostPort{"127.0.0.1", server.Addr().substr(server.Addr().rfind(':') + 1)},
                       server.Addr(), Clock::now() + 10s);
  ASSERT_TRUE(fd) << fd.error().text();
  auto stream = TlsHandshake(ctx->get(), std::move(*fd), tls, Clock::now() + 10s);
  ASSERT_TRUE(stream) << stream.error().text();
  auto peer = accepted.get();
  ASSERT_TRUE(peer);
  peer->Reset();

  // The first write after the reset reports it; the ones after that meet a
  // dead socket, which is where SIGPIPE would strike.
  const std::string chunk(16384, 'x');
  int failures = 0;
  for (int i = 0; i < 1000 && failures < 3; ++i) {
    const base::Status written = (*stream)->Write(chunk, 10s);
    if (written) continue;
    ++failures;
    EXPECT_EQ(written.error().code(), base::ErrorCode::kIo) << written.error().text();
  }
  EXPECT_EQ(failures, 3);
}

// The program may end while a reader is blocked: no crash, no hang and no
// sanitizer report at exit.
TEST_F(Tls, ProcessEndsWhileTheReaderIsBlocked) {
  struct Case {
    const char* name;
    bool dial;
  };
  for (const Case c : {Case{"socketpair", false}, Case{"TLS", true}}) {
    SCOPED_TRACE(c.name);
    TlsServer server(*trusted_);
    std::future<std::unique_ptr<TlsPeer>> accepted;
    std::vector<std::string> args{EXIT_PROBE_PATH, "wrap"};
    if (c.dial) {
      accepted = std::async(std::launch::async, [&] { return server.Accept(); });
      args = {EXIT_PROBE_PATH, "dial", server.Addr()};
    }
    const test_support::RunResult r = test_support::Run(args, {.limit = 60s});
    EXPECT_FALSE(r.timedOut) << "the process did not end";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    if (c.dial) {
      auto peer = accepted.get();
      EXPECT_TRUE(peer) << "the handshake did not complete";
    }
  }
}

}  // namespace
}  // namespace client
