// Texts from the server with control characters in them: replaced where they
// enter the view, so that boxes keep their size, the notice stays one line
// and no escape sequence of the server reaches the terminal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "term/text.h"
#include "tui/model.h"
#include "tui/safe_text.h"
#include "tui/seats_view.h"
#include "tui/table_picture.h"
#include "tui_screens/screen_text.h"

namespace tui {
namespace {

using protocol::SeatView;
using protocol::StateView;

struct Hostile {
  const char* what;
  std::string text;
  std::string safe;  // what the screen shows instead
};

const Hostile kHostile[] = {
    {"a colour change", "\x1b[31mRot", "\uFFFD[31mRot"},
    {"a window title", "\x1b]0;owned\x07X", "\uFFFD]0;owned\uFFFDX"},
    {"clearing the screen", "A\x1b[2JB", "A\uFFFD[2JB"},
    {"a line break", "Ann\nBob", "Ann\uFFFDBob"},
    {"a carriage return", "Ann\rBob", "Ann\uFFFDBob"},
    {"a tab", "\tAnn", "\uFFFDAnn"},
    {"NUL and DEL", std::string("A\0B\x7f", 4), "A\uFFFDB\uFFFD"},
    {"the C1 introducer of a control sequence",
     "\xc2\x9b"
     "2JX",
     "\uFFFD2JX"},
    {"a C1 next line",
     "A\xc2\x85"
     "B",
     "A\uFFFDB"},
    // One cluster each before the replacement, two after: the small box shows
    // nine replacement characters and not the X.
    {"line ends counted after the replacement", "\r\n\r\n\r\n\r\n\r\nX",
     "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDX"},
};

TEST(SafeText, ReplacesControlCharactersAndKeepsEverythingElse) {
  for (const Hostile& c : kHostile) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(safeText(c.text), c.safe);
  }
  struct Kept {
    const char* what;
    std::string text;
  };
  const Kept kKept[] = {
      {"umlauts and symbols", "Jörg Ülrike ♥ € Ⓓ"},
      {"blanks", "  Max  Mustermann "},
      {"a no-break space, the first code point after the C1 block", "A\u00a0B"},
      {"wide characters and emoji", "漢字 🂡"},
      {"the replacement character itself", "\uFFFD"},
      {"nothing", ""},
  };
  for (const Kept& c : kKept) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(safeText(c.text), c.text);
  }
  // A byte that is not UTF-8 (the decoder replaces these before any text
  // gets here) is replaced too: a raw 0x9B is the C1 introducer on 8-bit
  // terminals.
  EXPECT_EQ(safeText("\x9b"
                     "2J"),
            "\uFFFD2J");
}

// Whether every control character in the text is the view's own: line breaks
// and the ESC of an SGR sequence.
bool onlyOwnControls(std::string_view view) {
  for (size_t i = 0; i < view.size(); ++i) {
    const auto c = static_cast<unsigned char>(view[i]);
    if (c == 0x1b) {
      size_t end = i + 1;
      if (end >= view.size() || view[end] != '[') return false;
      end = view.find_first_not_of("0123456789;", end + 1);
      if (end == std::string_view::npos || view[end] != 'm') return false;
      i = end;
    } else if ((c < 0x20 && c != '\n') || c == 0x7f) {
      return false;
    } else if (c == 0xc2 && i + 1 < view.size() &&
               (static_cast<unsigned char>(view[i + 1]) & 0xe0) == 0x80) {
      return false;  // U+0080 to U+009F
    }
  }
  return true;
}

// Seat 0 is the player's, seat 1 is to act; both carry the name. The cards
// of seat 1 have an ESC as the rank and a C1 control as the whole code.
StateView table(const std::string& name) {
  StateView s;
  s.HandID = 2;
  s.Street = "flop";
  s.You = 0;
  s.ToAct = 1;
  s.Button = 3;
  SeatView me = player(name, 900);
  me.InHand = true;
  me.Cards = {{"Ah", "Kd"}};
  SeatView other = me;
  other.Cards = {{"\x1bh", "\xc2\x9b"}};
  s.Seats = std::vector<SeatView>{me, other, freeSeat(), freeSeat()};
  return s;
}

TEST(ServerTexts, SeatBoxesKeepTheirSize) {
  for (const Hostile& c : kHostile) {
    SCOPED_TRACE(c.what);
    const StateView s = table(c.text);
    const StateView safe = table(c.safe);

    const std::string small = seatSmall(s, 1, true);
    EXPECT_EQ(small, seatSmall(safe, 1, true));
    EXPECT_TRUE(onlyOwnControls(small));
    const auto lines = plainLines(small);
    ASSERT_EQ(lines.size(), 5u);
    for (const auto& line : lines) EXPECT_EQ(term::Width(line), 16) << line;
    EXPECT_EQ(lines[3], "│ \uFFFD♥ \uFFFD         │");

    const std::string mine = seatMine(s);
    EXPECT_EQ(mine, seatMine(safe));
    EXPECT_TRUE(onlyOwnControls(mine));
    const auto own = plainLines(mine);
    ASSERT_EQ(own.size(), 5u);
    for (const auto& line : own) EXPECT_EQ(term::Width(line), 32) << line;

    EXPECT_EQ(tableView(s, 0, true, 1), tableView(safe, 0, true, 1));
  }
  // The name of a small box is cut after the replacement.
  EXPECT_EQ(plainLines(seatSmall(table("\r\n\r\n\r\n\r\n\r\nX"), 1, false))[1],
            "│ \uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD    │");
}

const Time kNow = Time{} + std::chrono::hours(1000);

// Every server text of a screen set to text: the account name, both seats'
// names (the header, the boxes, "Warte auf …"), a card of the board, the
// narration of a showdown with its category and a malformed card, and the
// message of an error shown as the notice.
Model everywhere(const std::string& text, Screen screen) {
  Model m = Model::Initial(
      {}, [] { return kNow; }, "");
  m.screen = screen;
  m.welcome.Name = text;
  m.balance = 1000;
  StateView s = table(text);
  s.Board = {{"Qs", text}};
  m.state = std::make_shared<const StateView>(s);
  m.appendLog(m.describe(protocol::Showdown{.Seat = 1, .Cards = {{"Ah", text}}, .Category = text}));
  m.appendLog(m.describe(protocol::PlayerActed{.Seat = 1, .Kind = "fold", .Amount = 0}));
  client::Incoming error{.Env = {}, .Msg = protocol::Error{.Code = "seat_taken", .Message = text}};
  return m.onIncoming(error).first;
}

TEST(ServerTexts, ScreensShowThemOnTheirLines) {
  struct Where {
    Screen screen;
    const char* indent;  // of the notice
  };
  const Where kScreens[] = {{screenLogin, "   "}, {screenSeats, " "}, {screenTable, " "}};
  for (const Where& w : kScreens) {
    SCOPED_TRACE(static_cast<int>(w.screen));
    const std::string harmless = everywhere("Anna", w.screen).View().content;
    for (const Hostile& c : kHostile) {
      SCOPED_TRACE(c.what);
      const std::string view = everywhere(c.text, w.screen).View().content;
      EXPECT_EQ(view, everywhere(c.safe, w.screen).View().content);
      EXPECT_TRUE(onlyOwnControls(view));
      const auto lines = plainLines(view);
      EXPECT_EQ(lines.size(), plainLines(harmless).size());
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines[lines.size() - 2],
                w.indent + c.safe);  // the notice, before the final line break
    }
  }
}

TEST(ServerTexts, HeadersAndTheWaitingLine) {
  const Hostile& c = kHostile[0];
  EXPECT_EQ(plainLines(seatsScreen({.name = c.text, .balance = 5}))[0],
            " Angemeldet als " + c.safe + " · Guthaben 5");
  const Model m = everywhere(c.text, screenTable);
  const auto lines = plainLines(m.View().content);
  EXPECT_EQ(lines[0], " " + c.safe + " · Guthaben 1.000");
  EXPECT_EQ(lines[lines.size() - 4], " Warte auf " + c.safe + " …");
  EXPECT_EQ(lines[lines.size() - 6],
            " · " + c.safe + " zeigt A♥ " + c.safe + " – " + c.safe + "   · " + c.safe + " foldet");
}

}  // namespace
}  // namespace tui
