// Update's routing, the splash, the size check, notices, and the life of the
// connection from the login form to its end.
#include <gtest/gtest.h>

#include <chrono>

#include "tui/look.h"
#include "tui/splash.h"
#include "tui_model/harness.h"

namespace {

using namespace std::chrono_literals;
using tui_test::Driver;
using tui_test::FakeServer;
using tui_test::key;

// Each test drives a fresh Driver with keys, window sizes or messages, then checks the model and
// the commands that Update returned. Driver::last holds the commands of the latest update alone,
// so it must be checked before the next event, while pending gathers background work until
// runPending runs it. Dialling and reading are such work, so a test decides when the connection
// comes up and when a message arrives. Moving the clock fires no timer: a test calls the timer's
// function and feeds the result itself.
constexpr char kLoginLine[] = R"({"t":"login","d":{"name":"ann","password":"pw"}})";

TEST(Dispatch, SplashAndSizeMessage) {
  Driver d;
  // Driver builds the model without calling Init, so the splash timer is fetched here and fired by
  // hand below.
  const tui::Cmd init = d.m.Init();
  ASSERT_EQ(init.kind(), tui::Cmd::Kind::kTimer);
  EXPECT_EQ(init.delay(), 2500ms);

  // 100 × 30 until the runtime tells the real size: the splash is drawn.
  EXPECT_EQ(d.m.View().content, tui::splashView(100, 30, "Enter zum Fortfahren"));
  EXPECT_TRUE(d.m.View().altScreen);

  d.feed(term::WindowSize{80, 24});
  EXPECT_EQ(d.m.View().content,
            "\n  Das Terminal ist 80×24 Zeichen groß, nötig sind 100×30.\n"
            "  Bitte das Fenster vergrößern.\n");
  // Wide enough but one row short of 30, so the height alone must bring up the message.
  d.feed(term::WindowSize{120, 29});
  EXPECT_EQ(d.m.View().content,
            "\n  Das Terminal ist 120×29 Zeichen groß, nötig sind 100×30.\n"
            "  Bitte das Fenster vergrößern.\n");
  // The size message is only a way of drawing: the model is still on the splash and shows it again
  // once there is room.
  d.feed(term::WindowSize{120, 40});
  EXPECT_EQ(d.m.View().content, tui::splashView(120, 40, "Enter zum Fortfahren"));

  // The timer's event leaves the splash.
  d.post(init.timer()(tui_test::kStart + 2500ms));
  EXPECT_EQ(d.m.screen, tui::screenLogin);
}

TEST(Dispatch, AnyKeyLeavesTheSplashAndTheLaterTimerChangesNothing) {
  Driver d;
  d.press("x");
  EXPECT_EQ(d.m.screen, tui::screenLogin);
  EXPECT_TRUE(d.last.none());
  EXPECT_EQ(d.m.name.value, "");  // the key only left the splash

  // Moves the focus off its starting field, so that a late splashDoneMsg which set up the form
  // afresh would show.
  d.m.focusPassword = true;
  d.post(tui::splashDoneMsg{});
  EXPECT_EQ(d.m.screen, tui::screenLogin);
  EXPECT_TRUE(d.m.focusPassword);
}

TEST(Dispatch, CtrlCQuitsFromEveryScreenAndKeepsTheNotice) {
  for (tui::Screen screen :
       {tui::screenSplash, tui::screenLogin, tui::screenSeats, tui::screenTable}) {
    SCOPED_TRACE(static_cast<int>(screen));
    Driver d;
    d.m.screen = screen;
    d.m.amountMode = true;  // also while the amount entry has the keys
    d.m.amountKind = tui::kBet;
    // An ordinary key clears the notice, so finding it afterwards shows that ctrl+c is handled
    // ahead of that step.
    d.m.setNotice("Hinweis", false);
    d.press("ctrl+c");
    EXPECT_TRUE(d.last.quit);
    EXPECT_EQ(d.m.screen, screen);
    EXPECT_EQ(d.m.notice, "Hinweis");
  }
}

TEST(Dispatch, CtrlCOnTheLoginFormSendsNothing) {
  Driver d;
  d.welcomed();
  d.m.screen = tui::screenLogin;  // back at the form over the open connection
  d.type("secret");
  d.press("ctrl+c");
  EXPECT_TRUE(d.last.quit);
  // welcomed has already read the login line, so a line left here could only come from the typing
  // or from ctrl+c.
  EXPECT_FALSE(d.server->anythingSent());
}

TEST(Dispatch, NoticesExpireAndAnyKeyClearsThem) {
  Driver d;
  d.press("enter");
  d.press("enter");  // empty form
  EXPECT_EQ(d.m.notice, "Name und Passwort eingeben");
  EXPECT_TRUE(d.m.noticeStrong);
  EXPECT_EQ(d.m.noticeLine(), tui::alertStyle.Render("Name und Passwort eingeben"));

  // No timer is fired here, so noticeLine has to compare the clock with the notice's end by
  // itself.
  d.advance(5s);
  EXPECT_NE(d.m.noticeLine(), "");  // still drawn at exactly five seconds
  d.advance(1s);
  EXPECT_EQ(d.m.noticeLine(), "");  // six seconds on: not drawn, though still held
  EXPECT_EQ(d.m.notice, "Name und Passwort eingeben");

  d.m.setNotice("Hinweis", false);
  EXPECT_EQ(d.m.noticeLine(), tui::faintStyle.Render("Hinweis"));
  d.press("left");  // a key the form ignores
  EXPECT_EQ(d.m.notice, "");
  EXPECT_EQ(d.m.noticeLine(), "");
}

// A notice vanishes when the timer set with it fires, with no key pressed;
// the timer of a notice since replaced or cleared changes nothing.
TEST(Dispatch, NoticeVanishesOnItsOwnTimer) {
  Driver d;
  d.press("enter");
  d.press("enter");  // the empty form
  ASSERT_EQ(d.m.notice, "Name und Passwort eingeben");
  ASSERT_EQ(d.last.timers.size(), 1u);
  EXPECT_EQ(d.last.timers[0].delay(), 5000ms);
  // Copied because the next feed replaces last.
  const tui::Cmd first = d.last.timers[0];

  // Sets the two notices' ends apart: kStart + 5s for the first, kStart + 6s for the second.
  d.advance(1s);
  d.post(tui::incomingMsg{{{}, protocol::Error{.Code = "x", .Message = "Später"}}});
  ASSERT_EQ(d.last.timers.size(), 1u);
  const tui::Cmd second = d.last.timers[0];
  d.feed(first.timer()(tui_test::kStart));
  EXPECT_EQ(d.m.notice, "Später") << "the first notice's timer";
  EXPECT_TRUE(d.last.none());

  // The clock stands at kStart + 1s, well before this notice's end, so it is the timer's own
  // message that clears the notice, not the time reached.
  d.feed(second.timer()(tui_test::kStart));
  EXPECT_EQ(d.m.notice, "");
  EXPECT_EQ(d.m.noticeLine(), "");

  // Cleared by a key, set again with the same text: only the new timer counts.
  d.post(tui::incomingMsg{{{}, protocol::Error{.Code = "x", .Message = "Später"}}});
  const tui::Cmd third = d.last.timers.at(0);
  d.press("left");
  d.advance(1s);
  d.post(tui::incomingMsg{{{}, protocol::Error{.Code = "x", .Message = "Später"}}});
  // The third notice would end at kStart + 6s, the one now held at kStart + 7s. Their texts are
  // equal, so the text cannot tell an old timer from the current one.
  d.feed(third.timer()(tui_test::kStart));
  EXPECT_EQ(d.m.notice, "Später");
}

TEST(Dispatch, EmptyFormStartsNoConnection) {
  Driver d;
  d.press("enter");
  d.type("ann");
  d.press("enter");  // name but no password
  EXPECT_EQ(d.m.notice, "Name und Passwort eingeben");
  // Update hands a dial back as a command and does not perform it, so a dial wrongly asked for
  // would appear in runs.
  EXPECT_TRUE(d.last.runs.empty());
  EXPECT_EQ(d.dials, 0);
  EXPECT_FALSE(d.m.pendingAuth.has_value());
}

// Follows one login through the model: the submit stores the message in pendingAuth and returns
// the dial as background work, and the dial's result, fed back as an event, makes Update send the
// stored message and ask for the first read.
TEST(Dispatch, LoginIsSentOnceTheConnectionStands) {
  Driver d;
  d.submitForm();
  EXPECT_EQ(d.m.notice, "Verbinde …");
  EXPECT_FALSE(d.m.noticeStrong);
  ASSERT_EQ(d.last.runs.size(), 1u);  // the dial
  EXPECT_TRUE(d.m.pendingAuth.has_value());
  EXPECT_EQ(d.dials, 0);  // nothing dialled inside Update

  d.runPending();
  EXPECT_EQ(d.dials, 1);
  EXPECT_EQ(d.server->readLine(), kLoginLine);
  EXPECT_FALSE(d.server->anythingSent());  // exactly one line
  EXPECT_FALSE(d.m.pendingAuth.has_value());
  EXPECT_EQ(d.m.conn, d.server->conn);
  EXPECT_EQ(d.pending.size(), 1u);  // the connection is being read
  EXPECT_EQ(d.m.screen, tui::screenLogin);
  EXPECT_EQ(d.m.name.value, "ann");  // the form keeps its values
  EXPECT_EQ(d.m.password.value, "pw");
}

TEST(Dispatch, RegisterAfterCtrlR) {
  Driver d;
  d.press("enter");
  d.press("ctrl+r");
  EXPECT_TRUE(d.m.registerMode);
  d.press("ctrl+r");
  // Each ctrl+r flips the mode, so three presses end in register mode.
  d.press("ctrl+r");
  d.type("bob");
  d.press("down");
  d.type("x&<>");
  d.press("enter");
  d.runPending();
  EXPECT_EQ(d.server->readLine(),
            R"({"t":"register","d":{"name":"bob","password":"x\u0026\u003c\u003e"}})");
}

TEST(Dispatch, FocusKeysAndTyping) {
  Driver d;
  // Replaces the Driver's model to start with a preset name. The dial function is left empty, so
  // this test must not submit a completed form.
  d.m = tui::Model::Initial(
      {}, [&d] { return d.clock; }, "preset");
  d.press("enter");
  EXPECT_EQ(d.m.name.value, "preset");
  EXPECT_FALSE(d.m.focusPassword);
  d.press("space");  // no blanks in a name
  d.type("X");
  EXPECT_EQ(d.m.name.value, "presetX");
  // With two fields the focus wraps: up from the name lands on the password.
  d.press("up");
  EXPECT_TRUE(d.m.focusPassword);
  d.type("pw");
  d.press("tab");
  EXPECT_FALSE(d.m.focusPassword);
  d.press("up");
  d.press("down");
  EXPECT_FALSE(d.m.focusPassword);
  d.press("backspace");
  EXPECT_EQ(d.m.name.value, "preset");
  EXPECT_EQ(d.m.password.value, "pw");
}

TEST(Dispatch, DialErrorThenASecondSubmitSendsTheSecondMessage) {
  Driver d;
  // The first dial takes this error off the list; the second finds the list empty and gets the
  // server's connection.
  d.dialErrors = {"connection refused"};
  d.logIn("ann", "one");
  EXPECT_EQ(d.m.notice, "Verbindung fehlgeschlagen: connection refused");
  EXPECT_TRUE(d.m.noticeStrong);
  EXPECT_FALSE(d.m.conn);
  EXPECT_TRUE(d.m.pendingAuth.has_value());  // kept until the next submit
  EXPECT_TRUE(d.pending.empty());

  d.press("ctrl+u");  // the password field still has the focus
  d.type("two");
  d.press("enter");
  EXPECT_EQ(d.m.notice, "Verbinde …");
  d.runPending();
  EXPECT_EQ(d.dials, 2);
  // One line, with the second password: the message kept from the failed attempt was replaced, not
  // sent as well.
  EXPECT_EQ(d.server->readLine(), R"({"t":"login","d":{"name":"ann","password":"two"}})");
  EXPECT_FALSE(d.server->anythingSent());
}

TEST(Dispatch, ASubmitWhileDiallingOnlyReplacesTheWaitingMessage) {
  Driver d;
  d.submitForm();
  d.type("2");
  d.press("enter");
  // pendingAuth alone cannot say that a dial is under way, because it also stays set after a
  // failed dial, when the next submit must dial again.
  EXPECT_TRUE(d.last.runs.empty());  // no second dial
  d.runPending();
  EXPECT_EQ(d.dials, 1);
  EXPECT_EQ(d.server->readLine(), R"({"t":"login","d":{"name":"ann","password":"pw2"}})");
  EXPECT_FALSE(d.server->anythingSent());
}

TEST(Dispatch, ASecondConnectionIsDroppedWhileOneStands) {
  Driver d;
  d.logIn();
  EXPECT_EQ(d.server->readLine(), kLoginLine);
  FakeServer other;
  d.post(tui::connectedMsg{other.conn});
  EXPECT_EQ(d.m.conn, d.server->conn);
  EXPECT_TRUE(d.last.none());
  // The model keeps no hold on the surplus connection, so it has to close it when dropping it.
  EXPECT_TRUE(other.clientClosed());
}

TEST(Dispatch, RefusedLoginThenASecondSubmitGoesOverTheSameConnection) {
  Driver d;
  d.logIn();
  EXPECT_EQ(d.server->readLine(), kLoginLine);
  d.serve(protocol::Error{.Code = "auth", .Message = "Falsches Passwort"});
  EXPECT_EQ(d.m.screen, tui::screenLogin);
  EXPECT_EQ(d.m.notice, "Falsches Passwort");
  EXPECT_TRUE(d.m.noticeStrong);
  EXPECT_EQ(d.pending.size(), 1u);

  d.type("2");
  d.press("enter");
  // The connection already stands, so the submit sends from within Update and no background work
  // has to run first.
  EXPECT_EQ(d.server->readLine(), R"({"t":"login","d":{"name":"ann","password":"pw2"}})");
  EXPECT_TRUE(d.last.none());  // the read under way delivers the answer
  // The key press cleared the refusal, and with nothing to dial no "Verbinde …" takes its place.
  EXPECT_EQ(d.m.notice, "");
  EXPECT_EQ(d.dials, 1);
}

TEST(Dispatch, EndOfTheConnectionReturnsToTheLoginForm) {
  Driver d;
  d.welcomed();
  // This flag, like quitting and log below, is set by hand so that what the end resets can be told
  // from what it keeps.
  d.m.registerMode = true;
  d.server->write(tui_test::snapshot("preflop", 1, 1), 7, 3);
  d.runPending();
  ASSERT_EQ(d.m.screen, tui::screenTable);
  d.m.quitting = true;
  d.m.log = {"a"};

  d.server->hangUp();
  // The read was already waiting. It finds nothing queued, and its empty result becomes the end of
  // the connection.
  d.runPending();  // the inbox closes
  EXPECT_EQ(d.m.screen, tui::screenLogin);
  EXPECT_EQ(d.m.notice, "Verbindung verloren: EOF");
  EXPECT_TRUE(d.m.noticeStrong);
  EXPECT_FALSE(d.m.conn);
  EXPECT_EQ(d.m.password.value, "");
  EXPECT_EQ(d.m.name.value, "ann");
  EXPECT_TRUE(d.m.registerMode);
  EXPECT_FALSE(d.m.state);
  EXPECT_TRUE(d.m.log.empty());
  EXPECT_FALSE(d.m.myTurn);
  EXPECT_FALSE(d.m.quitting);
  EXPECT_EQ(d.m.welcome.Name, "ann");  // kept
  EXPECT_EQ(d.m.seq, 7u);
  // This notice comes without a timer, unlike that of an ordinary server error, so it does not
  // vanish by itself.
  EXPECT_TRUE(d.last.none());
  EXPECT_TRUE(d.pending.empty());  // nothing reads any more
}

TEST(Dispatch, EndOfAnEarlierConnectionChangesNothing) {
  Driver d;
  d.welcomed();
  FakeServer earlier;
  // Close gives the earlier connection its error, which the message below dereferences.
  earlier.conn->Close();
  d.m.setNotice("Hinweis", false);
  const tui::Model before = d.m;
  // The message names the connection that ended, so Update can tell a late end from that of the
  // connection in use.
  d.post(tui::disconnectedMsg{earlier.conn, *earlier.conn->Err()});
  EXPECT_EQ(d.m.conn, before.conn);
  EXPECT_EQ(d.m.screen, tui::screenSeats);
  EXPECT_EQ(d.m.notice, "Hinweis");
  EXPECT_TRUE(d.last.none());

  // Also without any connection.
  d.m.conn.reset();
  // Both pointers are null here and so compare equal; a comparison alone would take this for the
  // end of the current connection and go to the login form.
  d.post(tui::disconnectedMsg{nullptr, {}});
  EXPECT_EQ(d.m.screen, tui::screenSeats);
}

TEST(Dispatch, SendWithoutAConnection) {
  Driver d;
  d.m.screen = tui::screenSeats;
  d.press("n");
  EXPECT_EQ(d.m.notice, "Nicht verbunden");
  EXPECT_TRUE(d.m.noticeStrong);
}

TEST(Dispatch, FailedSendIsShownAndTheEndFollows) {
  Driver d;
  d.welcomed();
  // From here Send fails, but the read that welcomed left waiting has not yet reported the end.
  d.server->hangUp();
  d.press("n");
  // The waiting read now delivers the end, whose notice takes the place of any the failed send
  // left.
  d.runPending();
  EXPECT_EQ(d.m.screen, tui::screenLogin);
  // rfind from position 0 can match at the start only, so this checks the prefix and leaves the
  // reason open.
  EXPECT_EQ(d.m.notice.rfind("Verbindung verloren: ", 0), 0u) << d.m.notice;
}

// Each tick asks for the next one only while the table is shown and the player has the turn. A
// chain that went on regardless would run beside the one that the next turn starts.
TEST(Dispatch, TickChain) {
  Driver d;
  d.m.screen = tui::screenTable;
  d.m.myTurn = true;
  d.post(tui::tickMsg{tui_test::kStart});
  ASSERT_EQ(d.last.timers.size(), 1u);
  EXPECT_EQ(d.last.timers[0].delay(), 1000ms);

  d.m.screen = tui::screenSeats;  // left the table meanwhile
  d.post(tui::tickMsg{tui_test::kStart});
  EXPECT_TRUE(d.last.none());

  d.m.screen = tui::screenTable;
  d.m.myTurn = false;
  d.post(tui::tickMsg{tui_test::kStart});
  EXPECT_TRUE(d.last.none());
}

}  // namespace
