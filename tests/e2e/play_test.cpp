// The client in a real terminal (tmux) against a scripted game server on
// loopback: from the splash through the login, the seat and the buy-in to a
// hand at the table, the ways back to the login form, and the ends of the
// program.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/client_window.h"
#include "e2e_support/tmux.h"
#include "peer/script_peer.h"
#include "protocol/messages.h"
#include "support/lines.h"

namespace {

using namespace std::chrono_literals;
using e2e::Tmux;
using protocol::SeatView;
using protocol::StateView;
using test_support::ServerLine;

using e2e::kWait;

const std::string kWelcome =
    R"({"t":"welcome","d":{"name":"maria","balance":5000,"table":{"seats":6,"smallBlind":10,)"
    R"("bigBlind":20,"minBuyIn":400,"maxBuyIn":2000,"actionTimeoutSec":30}}})";

SeatView seat(const char* name, int64_t stack) {
  SeatView s;
  s.Occupied = true;
  s.Name = name;
  s.Stack = stack;
  return s;
}

// Six seats; Bob on seat 1; maria on seat 0 when seated.
StateView table(bool seated) {
  StateView s;
  s.Street = "waiting";
  s.ToAct = -1;
  s.Button = 1;
  s.You = seated ? 0 : -1;
  s.Seats = std::vector<SeatView>(6);
  for (int64_t i = 0; i < 6; ++i) (*s.Seats)[static_cast<size_t>(i)].Seat = i;
  (*s.Seats)[1] = seat("Bob", 1500);
  (*s.Seats)[1].Seat = 1;
  if (seated) (*s.Seats)[0] = seat("maria", 2000);
  return s;
}

// Hand 1 before the flop: Bob has the big blind in, maria is to act.
StateView turn() {
  StateView s = table(true);
  s.HandID = 1;
  s.Street = "preflop";
  s.Pot = 0;
  s.CurrentBet = 20;
  s.MinRaise = 20;
  s.ToAct = 0;
  auto& me = (*s.Seats)[0];
  me.Stack = 1990;
  me.Bet = 10;
  me.InHand = true;
  me.Cards = {{"Ah", "Kd"}};
  auto& bob = (*s.Seats)[1];
  bob.Stack = 1480;
  bob.Bet = 20;
  bob.InHand = true;
  return s;
}

class PlayTest : public e2e::ClientWindow {
 protected:
  // Logged in, seated on seat 0 with 2000 chips.
  void SitDown() {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    PeerSends(kWelcome);
    See(" Angemeldet als maria · Guthaben 5.000");
    See(" Warte auf Tischdaten …");
    PeerSends(ServerLine(1, 0, table(false)));
    See("0 · frei");
    Keys({"Enter"});
    See("Einkauf: 2000▏");
    Keys({"Enter"});
    PeerGets(R"({"t":"sit","d":{"seat":0,"buyIn":2000}})");
    PeerSends(R"({"t":"account","d":{"balance":3000}})");
    PeerSends(ServerLine(2, 0, table(true)));
    See(" maria · Guthaben 3.000");
    See("Warte auf Spieler …");
  }

  // The program ended with status 0 and left the terminal as it was.
  void ExpectExitedAndRestored() {
    See("EXIT=0");
    const base::Status restored = e2e::TerminalRestored(*tmux_, kWait);
    EXPECT_TRUE(restored.ok()) << restored.error().text();
  }

  // The seconds on the turn clock, or -1.
  int Clock() const {
    std::smatch m;
    const std::string screen = tmux_->Capture();
    if (!std::regex_search(screen, m, std::regex(R"(\[ *(\d+)s \])"))) return -1;
    return std::stoi(m[1]);
  }
};

TEST_F(PlayTest, SplashGivesWayToTheLoginFormWhichAsksForBothFields) {
  Start();
  See("Enter zum Fortfahren");
  Keys({"x"});
  See("Anmelden   (Ctrl+R wechselt)");
  EXPECT_EQ(tmux_->Capture().find("x▏"), std::string::npos)
      << "the key that left the splash is not typed";
  Keys({"Enter"});
  See("   Name und Passwort eingeben");
  EXPECT_EQ(tmux_->Format("#{alternate_on}"), "1");
  Keys({"C-c"});
  ExpectExitedAndRestored();
}

TEST_F(PlayTest, AHandAtTheTable) {
  Start(120, 40);
  ASSERT_NO_FATAL_FAILURE(SitDown());

  // The turn: the footer announces it, the clock counts down.
  PeerSends(ServerLine(5, 1, turn()));
  See("Du bist am Zug");
  See(" (F)old   (C)all 10   (R)aise   (A)ll-In   (L) Aufstehen   (Q) Beenden");
  const int first = Clock();
  ASSERT_GT(first, 25) << tmux_->Capture();
  EXPECT_TRUE(Tmux::WaitFor(
      [&] {
        int c = Clock();
        return c >= 0 && c < first;
      },
      kWait))
      << tmux_->Capture();

  // Each action key sends its action with the snapshot's numbers.
  Type("c");
  PeerGets(R"({"t":"action","seq":5,"hand":1,"d":{"kind":"call"}})");
  Type("f");
  PeerGets(R"({"t":"action","seq":5,"hand":1,"d":{"kind":"fold"}})");
  Type("a");
  PeerGets(R"({"t":"action","seq":5,"hand":1,"d":{"kind":"raise","amount":2000}})");
  Type("r");
  See("Erhöhen auf: 40▏");
  Type("75");
  See("Erhöhen auf: 75▏");
  Keys({"Enter"});
  PeerGets(R"({"t":"action","seq":5,"hand":1,"d":{"kind":"raise","amount":75}})");
  See("Du bist am Zug");

  // Narration under the table, right above the rule.
  PeerSends(R"({"t":"handStarted","d":{"hand":1,"button":1}})");
  See(" · Hand 1 beginnt, Button bei Bob");
  {
    const std::string screen = tmux_->Capture();
    const size_t at = screen.find(" · Hand 1 beginnt");
    const std::string rule = " ───";
    EXPECT_EQ(screen.compare(screen.find('\n', at) + 1, rule.size(), rule), 0) << screen;
  }

  // A hint from the server shows faint.
  PeerSends(R"({"t":"error","d":{"code":"not_your_turn","message":"Du bist nicht am Zug"}})");
  See(" Du bist nicht am Zug");
  EXPECT_TRUE(std::regex_search(
      tmux_->CaptureStyled(), std::regex("\x1b\\[([0-9;]*;)?2(;[0-9;]*)?m *Du bist nicht am Zug")))
      << tmux_->CaptureStyled();

  // "q" while seated stands up first and quits with the account message.
  Type("q");
  PeerGets(R"({"t":"leave","d":{}})");
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(tmux_->Capture().find("EXIT="), std::string::npos) << "quit before the account message";
  PeerSends(R"({"t":"account","d":{"balance":5000}})");
  ExpectExitedAndRestored();
}

std::vector<std::string> ScreenLines(const std::string& screen) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = screen.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(screen.substr(start, nl - start));
  lines.push_back(screen.substr(start));
  return lines;
}

// Names whose clusters terminals draw at widths of their own: the box keeps
// its place, the letter after the cluster shows, and once the names are
// plain again nothing of them is left on the screen.
TEST_F(PlayTest, NamesOfUnsureWidthLeaveNoTrace) {
  Start();
  ASSERT_NO_FATAL_FAILURE(SitDown());
  struct Case {
    const char* name;
    const char* plain;  // an ASCII name as wide as the renderer measures it
  };
  const Case kCases[] = {
      {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDQ", "XXQ"},                          // thumbs up, skin tone
      {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAAQ", "XXQ"},                          // flag
      {"\xE2\x98\xBA\xEF\xB8\x8FQ", "XXQ"},                                  // smiley as emoji
      {"\xF0\x9F\x8F\xB3\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x8C\x88Q", "XXQ"},  // rainbow flag
      {"\xE2\x80\x8DQ", "Q"},                                                // a joiner first
      {"\xD8\x80Q", "XQ"},                                                   // a prepended mark
  };
  const std::string before = tmux_->Capture();  // Bob, as he sat down
  uint64_t seq = 10;
  StateView s = table(true);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.plain + std::string(" for ") + c.name);
    (*s.Seats)[1].Name = c.plain;
    PeerSends(ServerLine(seq++, 0, s));
    const std::string mark = std::string("│ ") + c.plain + " Ⓓ";
    See(mark);
    const std::string plainScreen = tmux_->Capture();
    const std::vector<std::string> plain = ScreenLines(plainScreen);
    (*s.Seats)[1].Name = c.name;
    PeerSends(ServerLine(seq++, 0, s));
    // (A lone joiner changes nothing on the screen: then the wait runs out.)
    Tmux::WaitFor([&] { return tmux_->Capture() != plainScreen; }, 3s);
    std::this_thread::sleep_for(100ms);
    const std::vector<std::string> shown = ScreenLines(tmux_->Capture());
    ASSERT_EQ(shown.size(), plain.size());
    for (size_t row = 0; row < plain.size(); ++row) {
      const size_t at = plain[row].find(mark);
      if (at == std::string::npos) {
        EXPECT_EQ(shown[row], plain[row]) << "row " << row;
        continue;
      }
      // Before the name and after its last letter, the row is the same.
      const std::string head = plain[row].substr(0, at + std::string("│ ").size());
      const std::string tail = plain[row].substr(at + mark.size() - std::string(" Ⓓ").size());
      EXPECT_EQ(shown[row].substr(0, head.size()), head);
      EXPECT_TRUE(shown[row].ends_with("Q" + tail)) << shown[row] << "\nwanted the end\n" << tail;
    }
  }
  (*s.Seats)[1].Name = "Bob";
  PeerSends(ServerLine(seq++, 0, s));
  See("│ Bob Ⓓ");
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(tmux_->Capture(), before);
}

TEST_F(PlayTest, ReplacedReturnsToTheLoginForm) {
  Start();
  ASSERT_NO_FATAL_FAILURE(LogIn());
  PeerSends(kWelcome);
  See(" Angemeldet als maria");
  PeerSends(R"({"t":"error","d":{"code":"replaced","message":"anderswo angemeldet"}})");
  See("   Verbindung verloren: an anderer Stelle angemeldet");
  See("     Name      maria▏");  // the form keeps the name and the focus
  See("   > Passwort  ▏");
  EXPECT_TRUE(peer_->WaitForEnd(kWait).ok()) << "the client drops the connection";
}

TEST_F(PlayTest, ClosedConnectionReturnsToTheLoginForm) {
  Start();
  ASSERT_NO_FATAL_FAILURE(SitDown());
  peer_->Close();
  See("   Verbindung verloren: EOF");
  See("Tab wechselt das Feld");
}

TEST_F(PlayTest, SmallWindowShowsTheSizeMessage) {
  Start(80, 24);
  See("Das Terminal ist 80×24 Zeichen groß, nötig sind 100×30.");
  See("Bitte das Fenster vergrößern.");
  ASSERT_TRUE(tmux_->Resize(100, 30).ok());
  ASSERT_TRUE(Tmux::WaitFor(
      [&] { return tmux_->Capture().find("Das Terminal ist") == std::string::npos; }, kWait))
      << tmux_->Capture();
  Keys({"C-c"});
  ExpectExitedAndRestored();
}

}  // namespace
