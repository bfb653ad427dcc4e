/*
 * Checks the German sentences a model makes of server messages, and the seat names inside them.
 * The test table goes into the model as a shared, constant snapshot; describe() then gets one
 * message at a time, and its sentence is compared as a whole string. Names are looked up in that
 * snapshot, so what m.state holds before the call decides between a name and a numbered place. The
 * later tests take the snapshot or its seat list away to reach the numbered form.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tui/cards.h"
#include "tui/model.h"
#include "tui_model/harness.h"

namespace {

using protocol::Message;

// p0..p2 sit at seats 0 to 2; seat 3 is empty, seat 4 occupied without a
// name, seat 5 by a name with a line break and an escape sequence in it.
tui::Model withTable() {
  tui::Model m;
  // The list in braces names the occupied seats; seat 3 is left out of it and so becomes the free
  // seat of the cases below.
  auto s = tui_test::snapshot("flop", 0, 1, {0, 1, 2, 4, 5});
  (*s.Seats)[4].Name = "";
  (*s.Seats)[5].Name = "Jörg\n\x1b[2J";
  // The model points to a const copy of s, so the names have to be set before this line; later
  // changes to s would not reach the model.
  m.state = std::make_shared<const protocol::StateView>(s);
  return m;
}

TEST(Narration, Wording) {
  const std::vector<std::string> board = {"Ah", "Td", "2c"};
  const std::vector<std::string> shown = {"Ks", "Kh"};
  // text is a std::string and not a char pointer because several expected sentences are put
  // together at run time with cardsLine.
  struct Case {
    const char* what;
    Message message;
    std::string text;
  };
  // An empty text means that the message has no sentence. The category literal is split before 5m
  // because a hex escape takes in all hex digits that follow it, so the 5 would become part of the
  // escape.
  const Case kCases[] = {
      {"hand start", protocol::HandStarted{.Hand = 12, .Button = 2},
       "Hand 12 beginnt, Button bei p2"},
      {"bet", protocol::PlayerActed{.Seat = 0, .Kind = "bet", .Amount = 40}, "p0 setzt 40"},
      {"call in chip format", protocol::PlayerActed{.Seat = 1, .Kind = "call", .Amount = 1234},
       "p1 callt 1.234"},
      {"raise", protocol::PlayerActed{.Seat = 1, .Kind = "raise", .Amount = 80}, "p1 erhöht (+80)"},
      {"fold", protocol::PlayerActed{.Seat = 2, .Kind = "fold", .Amount = 0}, "p2 foldet"},
      {"check", protocol::PlayerActed{.Seat = 0, .Kind = "check", .Amount = 0}, "p0 checkt"},
      {"an empty seat is named by number",
       protocol::PlayerActed{.Seat = 3, .Kind = "fold", .Amount = 0}, "Platz 3 foldet"},
      {"an occupied seat without a name",
       protocol::PlayerActed{.Seat = 4, .Kind = "fold", .Amount = 0}, " foldet"},
      {"a seat past the list", protocol::PlayerActed{.Seat = 9, .Kind = "check", .Amount = 0},
       "Platz 9 checkt"},
      {"a negative seat", protocol::PlayerActed{.Seat = -1, .Kind = "check", .Amount = 0},
       "Platz -1 checkt"},
      {"an unknown action kind", protocol::PlayerActed{.Seat = 0, .Kind = "allin", .Amount = 5},
       ""},
      {"an action kind in capitals", protocol::PlayerActed{.Seat = 0, .Kind = "Fold", .Amount = 0},
       ""},
      {"flop", protocol::Street{.Street = "flop", .Board = board},
       "Flop: " + tui::cardsLine(board)},
      {"turn", protocol::Street{.Street = "turn", .Board = board},
       "Turn: " + tui::cardsLine(board)},
      {"river", protocol::Street{.Street = "river", .Board = board},
       "River: " + tui::cardsLine(board)},
      {"another street word", protocol::Street{.Street = "preflop", .Board = board},
       ": " + tui::cardsLine(board)},
      {"showdown", protocol::Showdown{.Seat = 1, .Cards = shown, .Category = "Drilling"},
       "p1 zeigt " + tui::cardsLine(shown) + " – Drilling"},
      {"two winners in the order given",
       protocol::HandEnded{.Winners = std::vector<protocol::Winner>{{2, 1500}, {0, 300}}},
       "p2 gewinnt 1.500, p0 gewinnt 300"},
      // The server's texts have their control characters replaced, so a line
      // stays one line and carries no escape of the server.
      {"a name with controls at the button", protocol::HandStarted{.Hand = 5, .Button = 5},
       "Hand 5 beginnt, Button bei Jörg\uFFFD\uFFFD[2J"},
      {"a name with controls acting",
       protocol::PlayerActed{.Seat = 5, .Kind = "check", .Amount = 0},
       "Jörg\uFFFD\uFFFD[2J checkt"},
      {"a category with controls",
       protocol::Showdown{.Seat = 0,
                          .Cards = std::nullopt,
                          .Category = "Straße\r\xc2\x9b"
                                      "5m"},
       "p0 zeigt  – Straße\uFFFD\uFFFD5m"},
      {"a name with controls winning",
       protocol::HandEnded{.Winners = std::vector<protocol::Winner>{{5, 40}}},
       "Jörg\uFFFD\uFFFD[2J gewinnt 40"},
      {"no winners", protocol::HandEnded{.Winners = std::nullopt}, ""},
      {"not a hand event", protocol::Account{.Balance = 5}, ""},
  };
  const tui::Model m = withTable();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(m.describe(c.message), c.text);
  }
  // The name itself is kept as it came; it is made safe where it is shown.
  EXPECT_EQ(m.seatName(5), "Jörg\n\x1b[2J");
}

TEST(Narration, WithoutSnapshotSeatsAreNamedByNumber) {
  // The state is null in a default model, so the lookup must check the pointer before it reads the
  // list.
  const tui::Model m;
  EXPECT_EQ(m.describe(protocol::PlayerActed{.Seat = 4, .Kind = "check", .Amount = 0}),
            "Platz 4 checkt");
  EXPECT_EQ(m.seatName(0), "Platz 0");
}

TEST(Narration, EmptySeatList) {
  tui::Model m;
  protocol::StateView s;
  // Present but empty, unlike the absent list below: index 0 is already past the end, so the
  // optional being set is not enough.
  s.Seats = std::vector<protocol::SeatView>{};
  m.state = std::make_shared<const protocol::StateView>(s);
  EXPECT_EQ(m.seatName(0), "Platz 0");
  m.state = std::make_shared<const protocol::StateView>(protocol::StateView{});  // list absent
  EXPECT_EQ(m.seatName(0), "Platz 0");
}

}  // namespace
