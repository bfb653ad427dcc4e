// Whole screens compared as plain text: the login form, the seat selection,
// the table screen with its footer and narration line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/text.h"
#include "tui/login_view.h"
#include "tui/seats_view.h"
#include "tui/table_view.h"
#include "tui_screens/screen_text.h"

namespace tui {
namespace {

using protocol::SeatView;
using protocol::StateView;

// The rule as plainLines returns it: one blank and 96 line characters, 97 columns in all. A loop
// appends the character because it takes three bytes in UTF-8, which the count-and-char
// constructor of std::string cannot repeat.
const std::string kRule = " " + [] {
  std::string r;
  for (int i = 0; i < 96; ++i) r += "─";
  return r;
}();

// focusPassword and registerMode keep their defaults, which gives the marker on the name and the
// title "Anmelden". The cursor bar is part of the strings passed in, so only the ">" shows what
// the view itself makes of the focus.
TEST(LoginScreen, FormWithFocusOnTheName) {
  EXPECT_EQ(plainLines(loginScreen({.nameField = "maria▏", .passwordField = "▏"})),
            expectedLines(R"(


   Poker

   Anmelden   (Ctrl+R wechselt)

   > Name      maria▏
     Passwort  ▏

   Tab wechselt das Feld · Enter sendet · Ctrl+C beendet

)"));
}

// Both flags flip together: the marker moves down and the title changes, while the notice gets its
// own line below the help. The bullets are already in passwordField, so the test says nothing
// about masking.
TEST(LoginScreen, RegisteringWithFocusOnThePasswordAndANotice) {
  EXPECT_EQ(plainLines(loginScreen({.nameField = "maria▏",
                                    .passwordField = "•••▏",
                                    .focusPassword = true,
                                    .registerMode = true,
                                    .notice = "Name und Passwort eingeben"})),
            expectedLines(R"(


   Poker

   Registrieren   (Ctrl+R wechselt)

     Name      maria▏
   > Passwort  •••▏

   Tab wechselt das Feld · Enter sendet · Ctrl+C beendet

   Name und Passwort eingeben
)"));
}

// Occupied and free seats alternate. Carla's stack of 0 adds a third kind of box, the one that
// reads "pleite" instead of an amount.
StateView sixSeats() {
  StateView s;
  s.Street = "waiting";
  s.Button = 0;
  // No seat has the index -1: nobody is to act, and with You at -1 too, no box is drawn as the
  // viewer's own.
  s.ToAct = -1;
  s.You = -1;
  s.Seats = std::vector<SeatView>{player("Anna", 1000), freeSeat(),         player("Bernd", 2500),
                                  freeSeat(),           player("Carla", 0), freeSeat()};
  return s;
}

// The seats run clockwise round the felt: 0 on the left, 1 and 2 on top, 3 and 4 below from right
// to left, 5 under seat 0. The cursor leaves no trace in the plain text, where seat 3 looks like
// the other free seats.
TEST(SeatsScreen, SixSeatsWithTheCursorOnSeatThree) {
  StateView s = sixSeats();
  EXPECT_EQ(plainLines(seatsScreen({.name = "Maria", .balance = 5000, .state = &s, .cursor = 3})),
            expectedLines(R"(
 Angemeldet als Maria · Guthaben 5.000
                               ╭──────────────╮  ╭──────────────╮
                               │              │  │ Bernd        │
                               │ 1 · frei     │  │ 2.500        │
                               │              │  │              │
                               ╰──────────────╯  ╰──────────────╯
 ╭──────────────╮
 │ Anna Ⓓ       │                ╭────────────────────────────╮
 │ 1.000        │                │                            │
 │              │                │                            │
 ╰──────────────╯                │     Warte auf Spieler      │
 ╭──────────────╮                │                            │
 │              │                │           Pot 0            │
 │ 5 · frei     │                ╰────────────────────────────╯
 │              │
 ╰──────────────╯
                               ╭──────────────╮  ╭──────────────╮
                               │ Carla        │  │              │
                               │ pleite       │  │ 3 · frei     │
                               │              │  │              │
                               ╰──────────────╯  ╰──────────────╯
 ────────────────────────────────────────────────────────────────────────────────────────────────
 ←/→ Platz wählen · Enter hinsetzen · n Nachschub · q beenden
)"));
}

// Without a state one waiting line takes the place of the whole picture, but header, rule and help
// stay. The balance has two thousands separators to place.
TEST(SeatsScreen, WaitingForTheFirstSnapshot) {
  EXPECT_EQ(plainLines(seatsScreen({.name = "Maria", .balance = 1234567})), expectedLines(R"(
 Angemeldet als Maria · Guthaben 1.234.567
 Warte auf Tischdaten …
 ────────────────────────────────────────────────────────────────────────────────────────────────
 ←/→ Platz wählen · Enter hinsetzen · n Nachschub · q beenden
)"));
}

TEST(SeatsScreen, AmountEntryReplacesTheHelpLineAndTheNoticeFollows) {
  StateView s = sixSeats();
  auto lines = plainLines(seatsScreen({.name = "Maria",
                                       .balance = 5000,
                                       .state = &s,
                                       .cursor = 3,
                                       .amountMode = true,
                                       .amountLine = "Einkauf: 2.000",
                                       .notice = "Platz 0 ist belegt"}));
  // An ASSERT, because the indexes below would read past the end of a shorter vector.
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[21], kRule);
  EXPECT_EQ(lines[22], " Einkauf: 2.000");
  EXPECT_EQ(lines[23], " Platz 0 ist belegt");
  // The final line break of the screen leaves this empty last element.
  EXPECT_EQ(lines[24], "");
}

// Two seats, the player on seat 1 and to act in a hand of the preflop.
StateView headsUp() {
  StateView s;
  s.HandID = 7;
  s.Street = "preflop";
  s.Pot = 250;
  // The bets of 200 and 50 make up the pot of 250, and Maria has 200 - 50 = 150 left to call. The
  // footer tests count on these numbers.
  s.CurrentBet = 200;
  s.MinRaise = 200;
  s.ToAct = 1;
  s.Button = 1;
  s.You = 1;
  SeatView bob = player("Bob", 9800);
  bob.InHand = true;
  bob.Bet = 200;
  SeatView maria = player("Maria", 4900);
  maria.InHand = true;
  maria.Bet = 50;
  // Bob gets no cards: a seat in the hand whose cards are not known is drawn with two face-down
  // ones.
  maria.Cards = {{"Ah", "Kd"}};
  s.Seats = std::vector<SeatView>{bob, maria};
  return s;
}

// The player's own seat gets the wide box with the heavy border, the other seat the small one.
// myTurn and remaining come from the caller, next to the state, and the log entry sits between the
// picture and the rule.
TEST(TableScreen, TwoSeatsWithThePlayerOnSeatOneToAct) {
  StateView s = headsUp();
  const std::vector<std::string> log = {"Bob erhöht auf 200"};
  EXPECT_EQ(plainLines(tableScreen({.name = "Maria",
                                    .balance = 15000,
                                    .state = &s,
                                    .log = log,
                                    .myTurn = true,
                                    .remaining = 14})),
            expectedLines(R"(
 Maria · Guthaben 15.000

                                 ╭────────────────────────────╮
                                 │      Hand 7 · Präflop      │
                                 │                            │
                                 │         · · · · ·          │
                                 │                            │
                                 │          Pot 250           │
                                 ╰────────────────────────────╯
                       ╭──────────────╮  ┏━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┓
                       │ Bob          │  ┃ Maria Ⓓ          4.900  → 50 ┃
                       │ 9.800        │  ┃      A♥   K♦                 ┃
                       │ ▨▨ ▨▨  → 200 │  ┃                              ┃
                       ╰──────────────╯  ┗━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┛
 · Bob erhöht auf 200
 ────────────────────────────────────────────────────────────────────────────────────────────────
 Du bist am Zug                                                                           [ 14s ]
 (F)old   (C)all 150   (R)aise   (A)ll-In   (L) Aufstehen   (Q) Beenden
)"));
}

// Header and blank line are 0 and 1, the felt 2 to 8, the boxes 9 to 13. With no log there is no
// gap: the rule moves up to 14, the footer takes 15 and 16, and the notice comes before the empty
// last line.
TEST(TableScreen, WithoutLogTheRuleFollowsThePictureAndTheNoticeEndsTheScreen) {
  StateView s = headsUp();
  auto lines = plainLines(tableScreen({.name = "Maria", .state = &s, .notice = "Nicht dein Zug"}));
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines[13], std::string(23, ' ') + "╰──────────────╯  ┗━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┛");
  EXPECT_EQ(lines[14], kRule);
  EXPECT_EQ(lines[17], " Nicht dein Zug");
}

// Unlike the seat selection, this screen drops header, rule and keys as long as there is no state.
TEST(TableScreen, WaitingForTheFirstSnapshot) {
  EXPECT_EQ(plainLines(tableScreen({.name = "Maria"})), expectedLines(R"(

 Warte auf Tischdaten …
)"));
}

TEST(Footer, DuringTheTurn) {
  struct Case {
    const char* what;
    int64_t currentBet;
    int64_t ownBet;
    int64_t remaining;
    const char* want;
  };
  // The call is currentBet - ownBet; when that is 0, the key is a check. Bet or raise depends on
  // currentBet alone: 100 against 100 offers check and raise, 0 against 0 check and bet.
  const Case kCases[] = {
      {"a bet to call", 200, 50, 14, R"(
 Du bist am Zug                                                                           [ 14s ]
 (F)old   (C)all 150   (R)aise   (A)ll-In   (L) Aufstehen   (Q) Beenden)"},
      {"nothing to call, no bet", 0, 0, 9, R"(
 Du bist am Zug                                                                           [  9s ]
 (F)old   (C)heck   (B)et   (A)ll-In   (L) Aufstehen   (Q) Beenden)"},
      {"own bet matches, time is up", 100, 100, 0, R"(
 Du bist am Zug                                                                           [  0s ]
 (F)old   (C)heck   (R)aise   (A)ll-In   (L) Aufstehen   (Q) Beenden)"},
      {"a large call and a long clock", 1500000, 0, 120, R"(
 Du bist am Zug                                                                          [ 120s ]
 (F)old   (C)all 1.500.000   (R)aise   (A)ll-In   (L) Aufstehen   (Q) Beenden)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    StateView s = headsUp();
    s.CurrentBet = c.currentBet;
    (*s.Seats)[1].Bet = c.ownBet;
    std::string text = tableFooter({.state = &s, .myTurn = true, .remaining = c.remaining});
    EXPECT_EQ(plainLines(text), expectedLines(c.want));
    // The clock is right-aligned to the end of the rule, 97 columns. "[ 120s ]" is one column
    // wider than "[ 14s ]", so the gap before it shrinks by one. Seconds below ten are padded to
    // two places.
    EXPECT_EQ(term::Width(term::SplitLines(text)[0]), 97);
  }
}

// amountMode wins over myTurn: clock and action keys both go, and no line break follows the one
// line that is left.
TEST(Footer, AmountEntryIsTheOnlyLine) {
  StateView s = headsUp();
  EXPECT_EQ(plainLines(tableFooter({.state = &s,
                                    .myTurn = true,
                                    .remaining = 12,
                                    .amountMode = true,
                                    .amountLine = "Erhöhen auf: 400"})),
            std::vector<std::string>{" Erhöhen auf: 400"});
}

TEST(Footer, WhatTheTableWaitsFor) {
  struct Case {
    const char* street;
    int64_t toAct;
    const char* want;
  };
  // The street is looked at before ToAct: "waiting" and "complete" name nobody although ToAct is
  // 3. In a running hand -1 means that cards are being dealt. Seat 3 is not in the two-seat list,
  // so "Dora" can only come from toActName.
  const Case kCases[] = {
      {"waiting", 3, " Warte auf Spieler …"},
      {"complete", 3, " Nächste Hand beginnt gleich …"},
      {"preflop", -1, " Karten werden ausgeteilt …"},
      {"flop", 3, " Warte auf Dora …"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.street);
    StateView s = headsUp();
    s.Street = c.street;
    s.ToAct = c.toAct;
    // The parentheses around the expected vector keep the comma inside its braces from splitting
    // the macro's arguments.
    EXPECT_EQ(plainLines(tableFooter({.state = &s, .toActName = "Dora"})),
              (std::vector<std::string>{c.want, " (L) Aufstehen   (Q) Beenden"}));
  }
}

TEST(LogLine, ShowsTheLastEntriesOldestFirst) {
  const std::vector<std::string> six = {"a1", "b2", "c3", "d4", "e5", "f6"};
  EXPECT_EQ(term::Strip(logLine(std::span(six).first(1), 4)), " · a1");
  // Six entries with a limit of 4 lose the two oldest, a1 and b2.
  EXPECT_EQ(term::Strip(logLine(six, 4)), " · c3   · d4   · e5   · f6");
  // Compared without Strip: an empty log must not even leave escapes behind.
  EXPECT_EQ(logLine({}, 4), "");
}

// A snapshot whose You is not in its seat list: the footer reads no seat.
TEST(Footer, OwnSeatOutsideTheList) {
  StateView s = headsUp();
  s.You = 5;
  auto lines = plainLines(tableFooter({.state = &s, .myTurn = true, .remaining = 3}));
  ASSERT_EQ(lines.size(), 2u);
  // With no own seat there is no bet to subtract, so the call is the full 200 and not 200 - 50 =
  // 150.
  EXPECT_EQ(lines[1], " (F)old   (C)all 200   (R)aise   (A)ll-In   (L) Aufstehen   (Q) Beenden");
}

}  // namespace
}  // namespace tui
