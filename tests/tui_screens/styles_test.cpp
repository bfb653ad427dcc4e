// The styles that carry meaning on the table: looked at in the escapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tui/table_picture.h"
#include "tui/table_view.h"
#include "tui_screens/screen_text.h"

namespace tui {
namespace {

using protocol::SeatView;
using protocol::StateView;

// One seat for each look: 0 is to act, 1 is the player's own, 2 has folded, 3 is free.
StateView liveHand() {
  StateView s;
  s.HandID = 3;
  s.Street = "turn";
  s.ToAct = 0;
  s.You = 1;
  SeatView bob = player("Bob", 900);
  bob.InHand = true;
  SeatView maria = player("Maria", 800);
  maria.InHand = true;
  SeatView folded = player("Fritz", 700);
  folded.InHand = true;
  folded.Folded = true;
  s.Seats = std::vector<SeatView>{bob, maria, folded, freeSeat()};
  return s;
}

TEST(Styles, SeatToActHasTheAccentBorderAndAnAccentName) {
  StateView s = liveHand();
  std::string box = seatSmall(s, 0, true);
  EXPECT_EQ(sgrAt(box, "╭"), "38;5;214");
  EXPECT_EQ(sgrAt(box, "Bob"), "38;5;214");
  // The highlight alone colours only the border.
  s.HandID = 0;
  // HandID 0 means no running hand, so ToAct no longer marks seat 0 and the border colour comes
  // from the last argument alone.
  box = seatSmall(s, 0, true);
  EXPECT_EQ(sgrAt(box, "╭"), "38;5;214");
  EXPECT_EQ(sgrAt(box, "Bob"), "");
  EXPECT_EQ(sgrAt(seatSmall(s, 0, false), "╭"), "");
}

TEST(Styles, EmptySeatsHaveAGreyBorderAndFaintText) {
  StateView s = liveHand();
  std::string box = seatSmall(s, 3, false);
  EXPECT_EQ(sgrAt(box, "╭"), "38;5;240");
  EXPECT_EQ(sgrAt(box, "3 · frei"), "2");
  // The highlight replaces the grey of a free seat; sgrAt would show both colours if it were added
  // to it.
  EXPECT_EQ(sgrAt(seatSmall(s, 3, true), "╭"), "38;5;214");
}

TEST(Styles, DimmedSeatsAreFaint) {
  StateView s = liveHand();
  std::string box = seatSmall(s, 2, false);
  // Name, stack and status stand on separate lines of the box, so each is checked for itself.
  EXPECT_EQ(sgrAt(box, "Fritz"), "2");
  EXPECT_EQ(sgrAt(box, "700"), "2");
  EXPECT_EQ(sgrAt(box, "gefoldet"), "2");
  // A seat in play is not dimmed.
  EXPECT_EQ(sgrAt(seatSmall(s, 1, false), "800"), "");
}

TEST(Styles, OwnBoxIsGreenAndTurnsAccentOnTurn) {
  StateView s = liveHand();
  std::string box = seatMine(s);
  EXPECT_EQ(sgrAt(box, "┏"), "38;5;82");
  EXPECT_EQ(sgrAt(box, "Maria"), "38;5;82");
  // Having the turn recolours the border only; the name stays green.
  s.ToAct = 1;
  s.Street = "waiting";  // the street is not consulted for the border
  box = seatMine(s);
  EXPECT_EQ(sgrAt(box, "┏"), "38;5;214");
  EXPECT_EQ(sgrAt(box, "Maria"), "38;5;82");
}

TEST(Styles, FooterAndFelt) {
  StateView s = liveHand();
  // ToAct is now Maria's own seat, yet the second footer below waits for Bob: the footer goes by
  // myTurn and toActName.
  s.ToAct = 1;
  std::string turn = tableFooter({.state = &s, .myTurn = true, .remaining = 7});
  EXPECT_EQ(sgrAt(turn, "Du bist am Zug"), "38;5;214");
  // Only "1" is in force here, so the accent of the text before it has been reset.
  EXPECT_EQ(sgrAt(turn, "[  7s ]"), "1");
  EXPECT_EQ(sgrAt(turn, "(F)old"), "");
  std::string waiting = tableFooter({.state = &s, .toActName = "Bob"});
  EXPECT_EQ(sgrAt(waiting, "Warte auf Bob …"), "2");
  EXPECT_EQ(sgrAt(waiting, "(L) Aufstehen"), "2");

  std::string table = felt(s);
  EXPECT_EQ(sgrAt(table, "Hand 3 · Turn"), "2");
  EXPECT_EQ(sgrAt(table, "Pot 0"), "1");
}

}  // namespace
}  // namespace tui
