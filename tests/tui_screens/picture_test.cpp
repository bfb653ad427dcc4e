// The table picture: the ring of seats, the seat boxes, the own box and the
// felt, compared as plain text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "term/text.h"
#include "tui/table_picture.h"
#include "tui_screens/screen_text.h"

namespace tui {
namespace {

using protocol::SeatView;
using protocol::StateView;

// Nine places surround the anchor and are filled in the order of the list: bottom left, up the
// left side, along the top, down the right side, bottom right. The left side is stored from top to
// bottom, which is why {2, 1} looks reversed. With 12 seats positions 9 and 10 find no place and
// are left out, while the anchor, 11, is kept.
TEST(LayoutRing, PlacesSeatsClockwiseFromTheAnchor) {
  struct Case {
    int seats;
    ringLayout want;
  };
  // Seat numbers here are the positions in the order list (o0 = 0, ...); the
  // anchor is the last entry.
  const Case kCases[] = {
      {1, {{}, {}, {}, {}, 0}},
      {2, {{}, {}, {}, {0}, 1}},
      {3, {{}, {1}, {}, {0}, 2}},
      {4, {{}, {2, 1}, {}, {0}, 3}},
      {5, {{3}, {2, 1}, {}, {0}, 4}},
      {6, {{3, 4}, {2, 1}, {}, {0}, 5}},
      {7, {{3, 4, 5}, {2, 1}, {}, {0}, 6}},
      {8, {{3, 4, 5}, {2, 1}, {6}, {0}, 7}},
      {9, {{3, 4, 5}, {2, 1}, {6, 7}, {0}, 8}},
      {10, {{3, 4, 5}, {2, 1}, {6, 7}, {0, 8}, 9}},
      {12, {{3, 4, 5}, {2, 1}, {6, 7}, {0, 8}, 11}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.seats);
    std::vector<int64_t> order;
    for (int i = 0; i < c.seats; ++i) order.push_back(i);
    EXPECT_EQ(layoutRing(order), c.want);
  }
  // An empty order has no last entry to serve as the anchor, so this case must be settled before
  // that entry is read.
  EXPECT_EQ(layoutRing({}), ringLayout{});
}

// The result is what layoutRing expects: the seats after the anchor, wrapping at the end of the
// list, then the anchor itself. Anchor 2 of four seats gives 3, 0, 1, 2. An unlisted anchor makes
// the order one longer than the list.
TEST(RingOrder, FollowsTheAnchorAndNeverNamesAnUnlistedSeat) {
  StateView s;
  s.Seats = std::vector<SeatView>(4);
  EXPECT_EQ(ringOrder(s, 2), (std::vector<int64_t>{3, 0, 1, 2}));
  EXPECT_EQ(ringOrder(s, 0), (std::vector<int64_t>{1, 2, 3, 0}));
  // An anchor outside the list: every listed seat follows it, the anchor is last.
  EXPECT_EQ(ringOrder(s, 6), (std::vector<int64_t>{0, 1, 2, 3, 6}));
  EXPECT_EQ(ringOrder(s, -1), (std::vector<int64_t>{0, 1, 2, 3, -1}));
  // Without a list the anchor alone remains, so the order is still not empty.
  EXPECT_EQ(ringOrder(StateView{}, 0), (std::vector<int64_t>{0}));
}

// Stacks rise by 1000 per seat, so a box in the picture can be matched to its seat: 8.000 belongs
// to seat 7. Button is left at its default, which puts the button on seat 0.
StateView twelveSeats() {
  StateView s;
  s.Street = "waiting";
  std::vector<SeatView> seats;
  for (int i = 0; i < 12; ++i) {
    seats.push_back(player("Spieler" + std::to_string(i), (i + 1) * 1000));
  }
  seats[9].Name = "Maximilian12";
  seats[5] = freeSeat();
  seats[11] = freeSeat();
  s.Seats = seats;
  return s;
}

// Anchor 5 gives the order 6 to 11, then 0 to 5. Seat 6 goes to the bottom left, 7 and 8 up the
// left side, 9 to 11 along the top, 0 and 1 down the right side and 2 to the bottom right, which
// fills the nine places.
TEST(TableView, TwelveSeatsShowTheAnchorAndTheNineAfterIt) {
  // Seats 3 and 4 come before the anchor and are not drawn.
  EXPECT_EQ(plainLines(tableView(twelveSeats(), 5, false, 5)), expectedLines(R"(
                      ╭──────────────╮  ╭──────────────╮  ╭──────────────╮
                      │ Maximilia    │  │ Spieler10    │  │              │
                      │ 10.000       │  │ 11.000       │  │ 11 · frei    │
                      │              │  │              │  │              │
                      ╰──────────────╯  ╰──────────────╯  ╰──────────────╯
 ╭──────────────╮                                                              ╭──────────────╮
 │ Spieler8     │                ╭────────────────────────────╮                │ Spieler0 Ⓓ   │
 │ 9.000        │                │                            │                │ 1.000        │
 │              │                │                            │                │              │
 ╰──────────────╯                │     Warte auf Spieler      │                ╰──────────────╯
 ╭──────────────╮                │                            │                ╭──────────────╮
 │ Spieler7     │                │           Pot 0            │                │ Spieler1     │
 │ 8.000        │                ╰────────────────────────────╯                │ 2.000        │
 │              │                                                              │              │
 ╰──────────────╯                                                              ╰──────────────╯
                      ╭──────────────╮  ╭──────────────╮  ╭──────────────╮
                      │ Spieler6     │  │              │  │ Spieler2     │
                      │ 7.000        │  │ 5 · frei     │  │ 3.000        │
                      │              │  │              │  │              │
                      ╰──────────────╯  ╰──────────────╯  ╰──────────────╯)"));
}

// The boxes of the top row end at cell 74: 22 blanks, three boxes of 16 and two gaps of 2. The
// blanks from there to 96 cannot be seen in the drawing above, so the width is measured here.
TEST(TableView, EveryLineIsNinetySixCellsWide) {
  // Seat 0 is taken, 5 and 11 are free, so both kinds of box stand in the anchor's place.
  for (int64_t anchor : {0, 5, 11}) {
    SCOPED_TRACE(anchor);
    // Escape sequences are removed first, as they take no cells on the screen.
    const std::string picture = term::Strip(tableView(twelveSeats(), anchor, false, anchor));
    for (const auto& line : term::SplitLines(picture)) {
      EXPECT_EQ(term::Width(line), kPictureWidth) << line;
    }
  }
}

// A small box is 16 cells wide with 12 for text: a row for the name and its markers, one for the
// stack, one for cards and bet. The bets here start at the eighth cell of their row, with or
// without cards before them. Open cards win over the fold text.
TEST(SeatSmall, ShowsNameStackCardsAndBet) {
  struct Case {
    const char* what;
    SeatView seat;
    std::string street;
    const char* want;
    // Last and with a default, so that just the case about the button has to name it.
    bool button = false;
  };
  // Takes the seat by value and returns the changed copy, so bob stays the same for the cases that
  // share it.
  auto with = [](SeatView s, auto change) {
    change(s);
    return s;
  };
  const SeatView bob = player("Bob", 9800);
  const Case kCases[] = {
      {"long name cut to nine", player("Maximilian12", 1000), "waiting", R"(
╭──────────────╮
│ Maximilia    │
│ 1.000        │
│              │
╰──────────────╯)"},
      {"nine letters whole", player("Friedrich", 1000), "waiting", R"(
╭──────────────╮
│ Friedrich    │
│ 1.000        │
│              │
╰──────────────╯)"},
      {"button and away", with(player("Anna", 1000), [](SeatView& s) { s.Away = true; }), "waiting",
       R"(
╭──────────────╮
│ Anna Ⓓ abw.  │
│ 1.000        │
│              │
╰──────────────╯)",
       true},
      {"broke between hands", player("Carla", 0), "complete", R"(
╭──────────────╮
│ Carla        │
│ pleite       │
│              │
╰──────────────╯)"},
      {"no stack but a bet", with(player("Carla", 0), [](SeatView& s) { s.Bet = 50; }), "flop", R"(
╭──────────────╮
│ Carla        │
│ 0            │
│        → 50  │
╰──────────────╯)"},
      {"backs and a bet",
       with(bob,
            [](SeatView& s) {
              s.InHand = true;
              s.Bet = 50;
            }),
       "preflop", R"(
╭──────────────╮
│ Bob          │
│ 9.800        │
│ ▨▨ ▨▨  → 50  │
╰──────────────╯)"},
      {"all-in",
       with(bob,
            [](SeatView& s) {
              // A stack of 0 stays a number here, followed by the all-in marker; the word for a
              // broke player above belongs to a seat without a bet between hands.
              s.InHand = true;
              s.Stack = 0;
              s.AllIn = true;
              s.Bet = 500;
            }),
       "turn", R"(
╭──────────────╮
│ Bob          │
│ 0 all-in     │
│ ▨▨ ▨▨  → 500 │
╰──────────────╯)"},
      {"in hand while waiting shows no backs", with(bob, [](SeatView& s) { s.InHand = true; }),
       "waiting", R"(
╭──────────────╮
│ Bob          │
│ 9.800        │
│              │
╰──────────────╯)"},
      {"cards shown",
       with(bob,
            [](SeatView& s) {
              s.InHand = true;
              s.Cards = {{"Ah", "Ks"}};
            }),
       "river", R"(
╭──────────────╮
│ Bob          │
│ 9.800        │
│ A♥ K♠        │
╰──────────────╯)"},
      {"folded", with(bob, [](SeatView& s) { s.Folded = true; }), "flop", R"(
╭──────────────╮
│ Bob          │
│ 9.800        │
│ gefoldet     │
╰──────────────╯)"},
      {"folded with cards shows the cards",
       with(bob,
            [](SeatView& s) {
              s.Folded = true;
              s.Cards = {{"9c", "9d"}};
            }),
       "complete", R"(
╭──────────────╮
│ Bob          │
│ 9.800        │
│ 9♣ 9♦        │
╰──────────────╯)"},
      {"free", freeSeat(), "flop", R"(
╭──────────────╮
│              │
│ 1 · frei     │
│              │
╰──────────────╯)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    StateView s;
    s.Street = c.street;
    s.HandID = 4;
    // Seat 1 is the one drawn, so a button on seat 0 is out of its box.
    s.Button = c.button ? 1 : 0;
    s.Seats = std::vector<SeatView>{player("Null", 1), c.seat};
    EXPECT_EQ(plainLines(seatSmall(s, 1, false)), expectedLines(c.want));
  }
}

// Boxes keep the height they have with short plain names: names are cut by
// cells, and whatever still does not fit a line is cut with "…".
TEST(SeatSmall, LongTextsAreCutToTheBox) {
  struct Case {
    const char* what;
    const char* name;
    int64_t stack;
    int64_t bet;
    std::vector<std::string> cards;
    bool away;
    const char* want;
  };
  // The name is cut to nine cells, then the whole row to 12 with … as its last cell. Maximilia,
  // the button and abw. would need 16 cells. Of the wide name four characters fit, 8 cells, as a
  // fifth would make 10. A bet of 1.200 takes 7 cells and a blank, which leaves 4 for the cards:
  // the backs are cut before the bet is.
  const Case kCases[] = {
      {"nine letters, the button and away", "Maximilian", 9800, 0, {}, true, R"(
╭──────────────╮
│ Maximilia Ⓓ… │
│ 9.800        │
│ ▨▨ ▨▨        │
╰──────────────╯)"},
      {"wide characters counted by their cells", "漢字漢字漢字", 9800, 0, {}, false, R"(
╭──────────────╮
│ 漢字漢字 Ⓓ   │
│ 9.800        │
│ ▨▨ ▨▨        │
╰──────────────╯)"},
      {"a stack of a trillion", "Bob", 1000000000000, 0, {}, false, R"(
╭──────────────╮
│ Bob Ⓓ        │
│ 1.000.000.0… │
│ ▨▨ ▨▨        │
╰──────────────╯)"},
      {"a bet that leaves the cards too little room", "Bob", 9800, 1200, {}, false, R"(
╭──────────────╮
│ Bob Ⓓ        │
│ 9.800        │
│ ▨▨ … → 1.200 │
╰──────────────╯)"},
      {"a bet of a trillion", "Bob", 9800, 1000000000000, {}, false, R"(
╭──────────────╮
│ Bob Ⓓ        │
│ 9.800        │
│  → 1.000.00… │
╰──────────────╯)"},
      {"card texts of any length", "Bob", 9800, 0, {"Xyzzy-long-card", "Ah"}, false, R"(
╭──────────────╮
│ Bob Ⓓ        │
│ 9.800        │
│ Xyzzy-long-… │
╰──────────────╯)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    SeatView seat = player(c.name, c.stack);
    seat.InHand = true;
    seat.Bet = c.bet;
    // An empty list counts as no cards, so a seat in the hand then shows its backs.
    seat.Cards = c.cards;
    seat.Away = c.away;
    StateView s;
    s.Street = "flop";
    s.HandID = 4;
    s.Button = 1;
    s.Seats = std::vector<SeatView>{player("Null", 1), seat};
    EXPECT_EQ(plainLines(seatSmall(s, 1, false)), expectedLines(c.want));
  }
  StateView s;
  // INT64_MIN has no positive counterpart, so code that negated it to print the digits would
  // overflow. The box shows its first 11 characters and the ….
  EXPECT_EQ(plainLines(seatSmall(s, INT64_MIN, false))[2], "│ -9223372036… │");
}

TEST(SeatMine, LongTextsAreCutToTheBox) {
  struct Case {
    const char* what;
    const char* name;
    int64_t stack;
    int64_t bet;
    std::vector<std::string> cards;
    const char* want;
  };
  // The own box has 28 cells for text. In the first row the name gives way to the chips: the
  // button with a blank on each side and 4.900 need 8 cells, so the name gets 20 including its ….
  // Amounts too long for the row are cut at its end, and the short name stays whole. Cards start
  // after five blanks; a text of 20 cells and two blanks then leave one cell for the ….
  const Case kCases[] = {
      {"a name too long for the chips", "Abcdefghijklmnopqrstuvwxyz", 4900, 0, {}, R"(
┏━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┓
┃ Abcdefghijklmnopqrs… Ⓓ 4.900 ┃
┃      ▨▨  ▨▨                  ┃
┃                              ┃
┗━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┛)"},
      {"stack and bet of a trillion", "Maria", 1000000000000, 1000000000000, {}, R"(
┏━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┓
┃ Maria Ⓓ 1.000.000.000.000  … ┃
┃      ▨▨  ▨▨                  ┃
┃                              ┃
┗━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┛)"},
      {"card texts of any length", "Maria", 4900, 0, {"Xyzzy-long-card-text", "Ah"}, R"(
┏━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┓
┃ Maria Ⓓ                4.900 ┃
┃      Xyzzy-long-card-text  … ┃
┃                              ┃
┗━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┛)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    SeatView seat = player(c.name, c.stack);
    seat.InHand = true;
    seat.Bet = c.bet;
    seat.Cards = c.cards;
    StateView s;
    s.Street = "flop";
    s.HandID = 9;
    // seatMine takes no seat number and draws the seat that You names.
    s.You = 1;
    s.Button = 1;
    s.Seats = std::vector<SeatView>{player("Bob", 1), seat};
    EXPECT_EQ(plainLines(seatMine(s)), expectedLines(c.want));
  }
}

// The second row tells the state of the own hand: the cards, the fold, being out of the hand, or
// backs when the seat is in the hand but no cards are known. Chips stand flush right, the bet
// after the stack.
TEST(SeatMine, ShowsNameChipsAndTheOwnHand) {
  struct Case {
    const char* what;
    SeatView seat;
    const char* want;
  };
  // The base seat is in the hand, so a case that needs it otherwise switches InHand off; an empty
  // change gives the seat without cards.
  auto maria = [](auto change) {
    SeatView s = player("Maria", 4900);
    s.InHand = true;
    change(s);
    return s;
  };
  const Case kCases[] = {
      {"cards, button and bet", maria([](SeatView& s) {
         s.Cards = {{"Ah", "Kd"}};
         s.Bet = 50;
       }),
       R"(
┏━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┓
┃ Maria Ⓓ          4.900  → 50 ┃
┃      A♥   K♦                 ┃
┃                              ┃
┗━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┛)"},
      {"folded", maria([](SeatView& s) { s.Folded = true; }), R"(
┏━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┓
┃ Maria Ⓓ                4.900 ┃
┃      gefoldet                ┃
┃                              ┃
┗━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┛)"},
      {"out of the hand", maria([](SeatView& s) { s.InHand = false; }), R"(
┏━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┓
┃ Maria Ⓓ                4.900 ┃
┃      – nicht in der Hand –   ┃
┃                              ┃
┗━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┛)"},
      {"in the hand without cards", maria([](SeatView&) {}), R"(
┏━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┓
┃ Maria Ⓓ                4.900 ┃
┃      ▨▨  ▨▨                  ┃
┃                              ┃
┗━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┛)"},
      {"all-in with a bet", maria([](SeatView& s) {
         s.Stack = 0;
         s.AllIn = true;
         s.Bet = 5000;
       }),
       R"(
┏━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┓
┃ Maria Ⓓ    0 all-in  → 5.000 ┃
┃      ▨▨  ▨▨                  ┃
┃                              ┃
┗━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┛)"},
      {"a name that leaves no room", maria([](SeatView& s) {
         // 21 letters, a blank and the button make 23 cells and 1.000 takes the other 5, exactly
         // 28. The row fits, so the name is not cut, and no blank is left before the chips.
         s.Name = "Abcdefghijklmnopqrstu";
         s.Stack = 1000;
         s.InHand = false;
       }),
       R"(
┏━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┓
┃ Abcdefghijklmnopqrstu Ⓓ1.000 ┃
┃      – nicht in der Hand –   ┃
┃                              ┃
┗━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┛)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    StateView s;
    s.Street = "flop";
    s.HandID = 9;
    s.You = 1;
    s.Button = 1;
    s.ToAct = 0;
    s.Seats = std::vector<SeatView>{player("Bob", 1), c.seat};
    EXPECT_EQ(plainLines(seatMine(s)), expectedLines(c.want));
  }
}

// Rows are centred in 28 cells, and an odd blank goes to the right: Pot 0 has 11 before it and 12
// after. An empty board in a hand is drawn as five dots, while three cards stand without dots for
// the rest. The box keeps its height before the first hand, with a blank title row.
TEST(Felt, ShowsHandStreetBoardAndPot) {
  struct Case {
    const char* what;
    int64_t hand;
    const char* street;
    std::vector<std::string> board;
    int64_t pot;
    const char* want;
  };
  // For an unknown street the label is empty, but the blank after the dot still counts when the
  // title is centred: 9 cells of text, 9 blanks before and 10 after.
  const Case kCases[] = {
      {"before the first hand", 0, "waiting", {}, 0, R"(
╭────────────────────────────╮
│                            │
│                            │
│     Warte auf Spieler      │
│                            │
│           Pot 0            │
╰────────────────────────────╯)"},
      {"preflop", 7, "preflop", {}, 150, R"(
╭────────────────────────────╮
│      Hand 7 · Präflop      │
│                            │
│         · · · · ·          │
│                            │
│          Pot 150           │
╰────────────────────────────╯)"},
      {"flop", 12, "flop", {"Ah", "Kd", "2c"}, 1500, R"(
╭────────────────────────────╮
│       Hand 12 · Flop       │
│                            │
│        A♥   K♦   2♣        │
│                            │
│         Pot 1.500          │
╰────────────────────────────╯)"},
      {"an unknown street", 3, "showdown", {}, 0, R"(
╭────────────────────────────╮
│         Hand 3 ·           │
│                            │
│         · · · · ·          │
│                            │
│           Pot 0            │
╰────────────────────────────╯)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    StateView s;
    s.HandID = c.hand;
    s.Street = c.street;
    s.Board = c.board;
    s.Pot = c.pot;
    EXPECT_EQ(plainLines(felt(s)), expectedLines(c.want));
  }
}

// A row that is cut keeps a blank at each side, which leaves 26 cells: 25 of text and the …. The
// 19 digits of INT64_MAX push the street out of the title, and the pot, 29 cells long, loses its
// last group of zeros.
TEST(Felt, LongTextsAreCutToTheBox) {
  StateView s;
  s.HandID = INT64_MAX;
  s.Street = "preflop";
  s.Board = std::vector<std::string>{"Xyzzy-long-card-text", "Ah", "Kd"};
  s.Pot = 1000000000000000000;
  EXPECT_EQ(plainLines(felt(s)), expectedLines(R"(
╭────────────────────────────╮
│ Hand 9223372036854775807 … │
│                            │
│ Xyzzy-long-card-text   A♥… │
│                            │
│ Pot 1.000.000.000.000.000… │
╰────────────────────────────╯)"));
}

// Words are matched exactly: Flop with a capital is unknown and gives an empty label.
TEST(StreetLabel, NamesEveryStreet) {
  EXPECT_EQ(streetLabel("waiting"), "Warten");
  EXPECT_EQ(streetLabel("preflop"), "Präflop");
  EXPECT_EQ(streetLabel("flop"), "Flop");
  EXPECT_EQ(streetLabel("turn"), "Turn");
  EXPECT_EQ(streetLabel("river"), "River");
  EXPECT_EQ(streetLabel("complete"), "Ende");
  EXPECT_EQ(streetLabel("Flop"), "");
}

// Snapshots that break what the picture expects are drawn without reading
// past the seat list.
TEST(TableView, UnlistedAnchorIsANumberedPlaceholder) {
  StateView s;
  s.Street = "waiting";
  s.Seats = std::vector<SeatView>{player("Anna", 1000), freeSeat(), player("Bob", 500)};

  // The cursor of a table of six on a snapshot that lists three seats.
  auto lines = plainLines(tableView(s, 4, false, 4));
  // The order is 0, 1, 2, 4, so the picture has four places and none at the top. One blank line
  // there, 10 lines for the two boxes at the left and 5 for the bottom row make 16.
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_TRUE(lines[2].starts_with(" │ Bob          │ ")) << lines[2];  // left side, upper place
  // The dash marks a seat that the snapshot does not list, as opposed to frei for a listed seat
  // that nobody has taken.
  EXPECT_EQ(lines[13], std::string(31, ' ') + "│ 1.000        │  │ 4 · –        │");

  // No seats at all: the felt, and the anchor as its placeholder.
  StateView empty;
  empty.Street = "waiting";
  lines = plainLines(tableView(empty, 0, false, 0));
  // Without boxes at the sides the middle is as tall as the felt, 7 lines, so the height is 1 + 7
  // + 5 = 13.
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "");
  // A single box of 16 cells is centred by (96 - 16) / 2 = 40 blanks.
  EXPECT_EQ(lines[10], std::string(40, ' ') + "│ 0 · –        │");

  // The own box of a player whose seat is not listed.
  empty.You = 2;
  // true puts the wide own box in the anchor's place; its 32 cells leave (96 - 32) / 2 = 32 blanks
  // on each side. Its name row stays blank, as there is no seat to read a name from.
  lines = plainLines(tableView(empty, 2, true, -1));
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[8], std::string(32, ' ') + "┏━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━┓");
  EXPECT_EQ(lines[9], std::string(32, ' ') + "┃                              ┃");
  EXPECT_EQ(lines[10], std::string(32, ' ') + "┃      – nicht in der Hand –   ┃");

  // Negative numbers have to be caught as well as those past the end: turned into an unsigned
  // index, -1 would become a huge one.
  s.You = -1;
  EXPECT_EQ(plainLines(seatMine(s))[2], "┃      – nicht in der Hand –   ┃");
  EXPECT_EQ(plainLines(seatSmall(s, -3, false))[2], "│ -3 · –       │");
}

}  // namespace
}  // namespace tui
