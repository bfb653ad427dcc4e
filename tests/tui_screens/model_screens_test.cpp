// The screens as the model draws them: its fields reach the drawing, its
// clock fills the turn clock, its notices keep their colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "term/text.h"
#include "tui/model.h"
#include "tui_screens/screen_text.h"

namespace tui {
namespace {

using namespace std::chrono_literals;
using protocol::SeatView;
using protocol::StateView;

// The model's clock is a lambda that holds this fixture's address, so a test moves time by
// changing clock. A copied fixture would have a model that still reads the clock of the first one;
// use it where it was built.
struct Fixture {
  Time clock = Time{} + 1000h;
  Model m = Model::Initial(
      {}, [this] { return clock; }, "maria");
};

// The footer as the table screen shows it: the lines after the rule.
std::vector<std::string> footerLines(const Model& m) {
  std::vector<std::string> lines = plainLines(m.View().content);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // Three dashes right after the blank mark the rule; the frame of a seat box has a corner there.
  // Without a rule the result is empty, so a caller that reads [0] relies on the rule being drawn.
  const auto rule = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.starts_with(" ───"); });
  return rule == lines.end() ? std::vector<std::string>{}
                             : std::vector<std::string>(rule + 1, lines.end());
}

// Seat 2 is free, the others are taken, and the viewer at seat 0 has the current bet of 100 to
// call. The snapshot is put into the model directly, so tests set myTurn and the deadline
// themselves.
std::shared_ptr<const StateView> fourSeats(const char* street, int64_t toAct) {
  auto s = std::make_shared<StateView>();
  s->HandID = 5;
  s->Street = street;
  s->CurrentBet = 100;
  s->ToAct = toAct;
  s->You = 0;
  SeatView me = player("Maria", 2000);
  me.InHand = true;
  s->Seats = std::vector<SeatView>{me, player("Bob", 100), freeSeat(), player("Dora", 300)};
  return s;
}

TEST(ModelScreens, TableScreenCountsDownFromTheModelsClock) {
  Fixture f;
  f.m.screen = screenTable;
  f.m.welcome.Name = "Maria";
  f.m.balance = 8000;
  f.m.state = fourSeats("flop", 0);
  f.m.myTurn = true;
  // 14.9 seconds are shown as 14: the remaining time is rounded down.
  f.m.deadline = f.clock + 14900ms;
  // Six entries, of which the screen shows the last four.
  f.m.log = {"l1", "l2", "l3", "l4", "l5", "l6"};

  auto lines = plainLines(f.m.View().content);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], " Maria · Guthaben 8.000");
  // The footer is counted from the end, because the lines above it depend on the height of the
  // table picture.
  const size_t n = lines.size();
  EXPECT_EQ(lines[n - 5], " · l3   · l4   · l5   · l6");
  // 15 cells of text, 75 blanks and 7 cells of clock make 97. The number is padded to two places,
  // so the clock keeps its width below ten seconds.
  EXPECT_EQ(lines[n - 3], " Du bist am Zug" + std::string(75, ' ') + "[ 14s ]");
  EXPECT_EQ(lines[n - 2],
            " (F)old   (C)all 100   (R)aise   (A)ll-In   (L) Aufstehen   (Q) Beenden");

  // The deadline was 14.9 seconds away, so it is now 5.1 seconds past.
  f.clock += 20s;  // past the deadline: the clock stays at 0
  EXPECT_EQ(footerLines(f.m)[0], " Du bist am Zug" + std::string(75, ' ') + "[  0s ]");
}

// Whatever the seats hold, the table screen is as tall as with short plain
// names and the footer stays on the smallest screen.
TEST(ModelScreens, FullSeatsKeepTheFooterOnTheScreen) {
  const auto table = [](bool plain) {
    auto s = std::make_shared<StateView>();
    s->HandID = 5;
    s->Street = "flop";
    s->ToAct = 0;
    s->You = 0;
    std::vector<SeatView> seats;
    // Ten is the number of seats the picture can show, so all places around the felt are taken.
    for (int i = 0; i < 10; ++i) {
      SeatView seat = player(plain   ? "Bob"
                             : i % 2 ? "Maximilian-der-Lange"
                                     : "漢字漢字漢字漢字",
                             100);
      seat.InHand = true;
      // Names, amounts, card texts and the all-in and away markers are made long together, so that
      // no row of a box is left with room to spare.
      if (!plain) {
        seat.Stack = 1000000000000000;
        seat.Bet = 1000000000000000;
        seat.AllIn = true;
        seat.Away = i % 3 == 0;
        seat.Cards = std::vector<std::string>{"Xyzzy-" + std::string(40, 'k'), "Ah"};
      }
      seats.push_back(seat);
    }
    s->Seats = seats;
    s->Button = 3;
    s->Board = std::vector<std::string>{std::string(60, 'b')};
    return s;
  };
  Fixture f;
  f.m.screen = screenTable;
  f.m.welcome.Name = "Maria";
  f.m.myTurn = true;
  f.m.deadline = f.clock + 20s;
  f.m.log = {"l1"};
  f.m.state = table(true);
  // The plain table sets the expected height. A long text that wrapped or added a line would make
  // the second screen taller and push the footer down.
  const size_t plainHeight = plainLines(f.m.View().content).size();
  f.m.state = table(false);
  const auto lines = plainLines(f.m.View().content);
  EXPECT_EQ(lines.size(), plainHeight);
  ASSERT_LE(lines.size(), static_cast<size_t>(kMinHeight));
  EXPECT_EQ(lines[lines.size() - 3], " Du bist am Zug" + std::string(75, ' ') + "[ 20s ]");
}

TEST(ModelScreens, WaitingForNamesTheSeatToAct) {
  Fixture f;
  f.m.screen = screenTable;
  f.m.state = fourSeats("turn", 3);
  EXPECT_EQ(footerLines(f.m)[0], " Warte auf Dora …");
  // Seat 2 is free and has no name to show, so the line falls back to its number.
  f.m.state = fourSeats("turn", 2);
  EXPECT_EQ(footerLines(f.m)[0], " Warte auf Platz 2 …");
}

TEST(ModelScreens, AmountEntryTakesTheFooter) {
  Fixture f;
  f.m.screen = screenTable;
  f.m.welcome.Table.BigBlind = 20;
  f.m.state = fourSeats("flop", 0);
  f.m.myTurn = true;
  f.m.deadline = f.clock + 10s;
  f.m.openAmount(kRaise, 200);
  auto lines = footerLines(f.m);
  ASSERT_EQ(lines.size(), 1u);
  // The expected line goes through plainLines as the screen does, so styling does not count; the
  // blank in front is the footer's indent.
  EXPECT_EQ(lines[0], plainLines(" " + f.m.amountLine())[0]);
}

TEST(ModelScreens, NoticesKeepTheirColour) {
  Fixture f;
  f.m.screen = screenLogin;
  // true makes the notice strong, which gives it a palette colour; the weaker one below is drawn
  // faint, SGR 2.
  f.m.setNotice("Name und Passwort eingeben", true);
  std::string screen = f.m.View().content;
  EXPECT_EQ(plainLines(screen)[11], "   Name und Passwort eingeben");
  EXPECT_EQ(sgrAt(screen, "Name und Passwort"), "38;5;203");

  f.m.setNotice("Verbinde …", false);
  EXPECT_EQ(sgrAt(f.m.View().content, "Verbinde …"), "2");

  // The expiry is judged by the clock when the screen is drawn, so the notice disappears without
  // any key or message.
  f.clock += 6s;  // expired: the screen ends after the help line
  EXPECT_EQ(plainLines(f.m.View().content).size(), 12u);
}

TEST(ModelScreens, LongLoginFieldsKeepTheirEndInView) {
  Fixture f;
  f.m.screen = screenLogin;
  f.m.name.value = std::string(150, 'n') + "Ende";
  f.m.password.value = std::string(150, 'p');
  // Both widths are below the 155 cells that the name and its cursor need, so the fields are cut
  // each time and have to follow the width.
  for (int width : {100, 137}) {
    SCOPED_TRACE(width);
    f.m.width = width;
    const std::vector<std::string> lines = plainLines(f.m.View().content);
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[6].substr(0, 15), "   > Name      ");
    EXPECT_EQ(lines[6].substr(lines[6].size() - std::string("Ende▏").size()), "Ende▏");
    EXPECT_EQ(lines[7].substr(lines[7].size() - std::string("•▏").size()), "•▏");
    for (const std::string& line : {lines[6], lines[7]}) {
      // After the 15 cells of label the field fills the line exactly, since letters and bullets
      // take one cell each. The substr offsets count bytes, which fits here because the label
      // before the … is ASCII for the name.
      EXPECT_EQ(term::Width(line), width);
      EXPECT_EQ(line.substr(15, std::string("…").size()), "…");
    }
  }
}

TEST(ModelScreens, SeatScreenTurnsTheTableToTheCursor) {
  Fixture f;
  f.m.screen = screenSeats;
  f.m.welcome.Name = "Maria";
  f.m.state = fourSeats("waiting", -1);
  // The order from the cursor is 3, 0, 1, 2: the first goes to the bottom left and the last, the
  // cursor's own seat, to the centre.
  f.m.cursor = 2;
  auto lines = plainLines(f.m.View().content);
  // Seat 2 at the bottom centre with seat 3 left of it.
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[13], std::string(31, ' ') + "│ Dora         │  │              │");
  EXPECT_EQ(lines[14], std::string(31, ' ') + "│ 300          │  │ 2 · frei     │");
}

}  // namespace
}  // namespace tui
