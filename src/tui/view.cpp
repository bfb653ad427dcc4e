// The screen text: the size message when the window is too small, otherwise
// the screen shown.
#include <string>

#include "tui/login_view.h"
#include "tui/model.h"
#include "tui/seats_view.h"
#include "tui/splash.h"
#include "tui/table_view.h"

namespace tui {

namespace {

// Prints the same two limits that View tests, so the message and the test cannot disagree.
std::string sizeMessage(int width, int height) {
  return "\n  Das Terminal ist " + std::to_string(width) + "×" + std::to_string(height) +
         " Zeichen groß, nötig sind " + std::to_string(kMinWidth) + "×" +
         std::to_string(kMinHeight) + ".\n  Bitte das Fenster vergrößern.\n";
}

}  // namespace

std::string Model::viewLogin() const {
  // The field may use only the cells right of its column. Longer input keeps its end and the
  // cursor in view, so typing stays visible.
  const std::string nameField = name.view(width - kLoginFieldColumn);
  const std::string passwordField = password.view(width - kLoginFieldColumn);
  const std::string notice = noticeLine();
  return loginScreen({.nameField = nameField,
                      .passwordField = passwordField,
                      .focusPassword = focusPassword,
                      .registerMode = registerMode,
                      .notice = notice});
}

std::string Model::viewSeats() const {
  // The amount line is built only while the entry is open; otherwise the screen gets an empty one.
  const std::string line = amountMode ? amountLine() : std::string();
  const std::string notice = noticeLine();
  return seatsScreen({.name = welcome.Name,
                      .balance = balance,
                      .state = state.get(),
                      .cursor = cursor,
                      .amountMode = amountMode,
                      .amountLine = line,
                      .notice = notice});
}

std::string Model::viewTable() const {
  const std::string line = amountMode ? amountLine() : std::string();
  // The name is needed only for the waiting status, so it is not looked up during the player's own
  // turn or without a snapshot.
  const std::string toAct = state && !myTurn ? seatName(state->ToAct) : std::string();
  const std::string notice = noticeLine();
  // The struct holds views of the local strings above, which live until tableScreen has returned
  // its own string. A null state is allowed and leads to the message for missing table data. The
  // clock is read only during the own turn and is 0 otherwise.
  return tableScreen({.name = welcome.Name,
                      .balance = balance,
                      .state = state.get(),
                      .log = log,
                      .myTurn = myTurn,
                      .remaining = myTurn ? remaining() : 0,
                      .amountMode = amountMode,
                      .amountLine = line,
                      .toActName = toAct,
                      .notice = notice});
}

term::View Model::View() const {
  term::View v;
  v.altScreen = true;
  // The size test comes before the choice of screen, so no screen is laid out below the minimum.
  // One dimension too small is enough.
  if (width < kMinWidth || height < kMinHeight) {
    v.content = sizeMessage(width, height);
  } else if (screen == screenSplash) {
    v.content = splashView(width, height, "Enter zum Fortfahren");
  } else if (screen == screenLogin) {
    v.content = viewLogin();
  } else if (screen == screenSeats) {
    v.content = viewSeats();
  } else {
    // Any remaining screen value is drawn as the table, just as onKey sends its keys to
    // updateTable.
    v.content = viewTable();
  }
  return v;
}

}  // namespace tui
