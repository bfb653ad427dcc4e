// Measures from outside what a burst of hand events costs the client: the
// built program runs in tmux against the scripted peer, seated at a table,
// and gets bursts of 200 hand events; the tool reports the CPU time the
// process spent per 100 events (from /proc) and, when run under strace, how
// many threads it started meanwhile.
//
//   poker_burst_measure <client binary> [bursts] [--strace]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support/tmux.h"
#include "peer/script_peer.h"
#include "protocol/messages.h"
#include "support/lines.h"

namespace {

using namespace std::chrono_literals;
constexpr auto kWait = 20s;
constexpr int kEventsPerBurst = 200;

// Gives the exit status, so main can report and leave in one `return fail(...)`.
int fail(const std::string& what) {
  std::fprintf(stderr, "poker_burst_measure: %s\n", what.c_str());
  return 1;
}

// The snapshot that puts maria (seat 0, the client's own) and bob (seat 1) into a running hand.
// ToAct is bob's seat, the one the burst's actions come from, so it is not maria's turn.
protocol::StateView seated() {
  protocol::StateView s;
  s.HandID = 1;
  s.Street = "preflop";
  s.ToAct = 1;
  s.You = 0;
  s.Seats = std::vector<protocol::SeatView>(6);
  // Empty seats carry their number too; only 0 and 1 are filled in below.
  for (int64_t i = 0; i < 6; ++i) (*s.Seats)[static_cast<size_t>(i)].Seat = i;
  for (int64_t i : {0, 1}) {
    auto& seat = (*s.Seats)[static_cast<size_t>(i)];
    seat.Occupied = true;
    seat.Name = i == 0 ? "maria" : "bob";
    seat.Stack = 2000;
    seat.InHand = true;
  }
  return s;
}

// The process's user and system time so far, in milliseconds (threads that
// have ended included).
long cpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The second field is the command name in parentheses and may itself hold spaces or a ')', so
  // the split starts after the last ')' and the space behind it. The first word read is then field
  // 3.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; fields >> f; ++i) {
    if (i == 14) utime = std::stol(f);
    if (i == 15) {
      stime = std::stol(f);
      break;
    }
  }
  // Clock ticks to milliseconds, multiplying first so that the integer division loses little: at
  // 100 ticks a second, 37 ticks give 370.
  return (utime + stime) * 1000 / sysconf(_SC_CLK_TCK);
}

// The one child of pid (the client under strace), or pid itself.
pid_t clientOf(pid_t pid, bool traced) {
  if (!traced) return pid;
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  // Stays 0 when there is no child to read, which main rejects.
  pid_t child = 0;
  in >> child;
  return child;
}

size_t clones(const std::string& path) {
  std::ifstream in(path);
  size_t n = 0;
  for (std::string line; std::getline(in, line);) {
    // With -f, strace may split a call into an "<unfinished ...>" line and a "resumed" line. Only
    // the one with the result has "= ", so a split call counts once.
    if (line.find("clone") != std::string::npos && line.find("= ") != std::string::npos) ++n;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return fail("usage: poker_burst_measure <client binary> [bursts] [--strace]");
  const std::string binary = argv[1];
  const int bursts = argc > 2 ? std::stoi(argv[2]) : 10;
  const bool traced = argc > 3 && std::string(argv[3]) == "--strace";
  const std::string trace = "/tmp/poker_burst_trace." + std::to_string(getpid());

  auto peer = test_peer::ScriptPeer::Listen();
  if (!peer) return fail(peer.error().text());
  // exec replaces the shell, so the pane's pid is the client itself, or strace, whose child is the
  // client. clientOf relies on this.
  std::string command = "exec ";
  if (traced) command += "strace -f -qq -e trace=clone,clone3 -o " + trace + " ";
  command += e2e::ShellQuote(binary) + " -addr " + (*peer)->Addr() + " -insecure";
  auto tmux = e2e::Tmux::Start(command, e2e::Tmux::Options{120, 40, {}});
  if (!tmux) return fail(tmux.error().text());
  auto& t = **tmux;
  if (!t.WaitForText("Enter zum Fortfahren", kWait)) return fail("no splash");
  (void)t.SendKeys({"Enter"});
  if (!t.WaitForText("Tab wechselt das Feld", kWait)) return fail("no login form");
  (void)t.SendText("maria");
  (void)t.SendKeys({"Tab"});
  (void)t.SendText("geheim");
  (void)t.SendKeys({"Enter"});
  if (!(*peer)->Accept(kWait).ok()) return fail("no connection");
  if (!(*peer)->ExpectOfType("login", kWait).ok()) return fail("no login");
  (void)(*peer)->Send(
      R"({"t":"welcome","d":{"name":"maria","balance":5000,"table":{"seats":6,"smallBlind":10,)"
      R"("bigBlind":20,"minBuyIn":400,"maxBuyIn":2000,"actionTimeoutSec":30}}})");
  (void)(*peer)->Send(test_support::ServerLine(2, 1, seated()));
  if (!t.WaitForText("bob", kWait)) return fail("not at the table");
  std::this_thread::sleep_for(500ms);  // let the start settle

  const pid_t pid = clientOf(static_cast<pid_t>(std::stol(t.Format("#{pane_pid}"))), traced);
  if (pid <= 0) return fail("no client process");
  // Both baselines are taken after login and settling, so startup work stays out of the figures.
  const size_t clonesBefore = traced ? clones(trace) : 0;
  const long before = cpuMs(pid);
  for (int b = 0; b < bursts; ++b) {
    std::string lines;
    // 199 actions, and the HandStarted below makes 200.
    for (int i = 0; i < kEventsPerBurst - 1; ++i) {
      lines += test_support::ServerLine(
                   0, 0, protocol::PlayerActed{.Seat = 1, .Kind = "call", .Amount = 20 + i}) +
               "\n";
    }
    // A new number for each burst (1000, 1001, ...), so the wait below cannot be met by text left
    // from an earlier one.
    const int64_t hand = 1000 + b;
    lines += test_support::ServerLine(0, 0, protocol::HandStarted{.Hand = hand, .Button = 1});
    if (!(*peer)->Send(lines).ok()) return fail("the burst did not go out");
    // HandStarted goes out last, so the CPU time is not read while the burst is still on its way
    // to the screen.
    if (!t.WaitForText("Hand " + std::to_string(hand) + " beginnt", kWait))
      return fail("the burst was not shown");
  }
  const long after = cpuMs(pid);
  const size_t clonesAfter = traced ? clones(trace) : 0;
  const int events = bursts * kEventsPerBurst;
  // For example, 10 bursts are 2000 events; 300 ms of CPU time over them prints 15.0.
  std::printf("events %d\ncpu ms per 100 events %.1f\n", events,
              static_cast<double>(after - before) * 100.0 / events);
  if (traced)
    std::printf("threads started per 100 events %.1f\n",
                static_cast<double>(clonesAfter - clonesBefore) * 100.0 / events);
  (void)t.SendKeys({"C-c"});
  // Leaves the client time to act on Ctrl+C before the trace file is removed and tmux is let go.
  std::this_thread::sleep_for(300ms);
  if (traced) ::unlink(trace.c_str());
  return 0;
}
