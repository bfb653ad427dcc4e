/*
 * Builds the login or registration form as one string from fields that arrive already drawn, and
 * keeps no state.
 */
#include "tui/login_view.h"

#include "tui/look.h"
#include "tui/screen_parts.h"

namespace tui {

std::string loginScreen(const LoginScreen& in) {
  std::string out = "\n\n";
  out += "   " + boldStyle.Render("Poker") + "\n\n";
  out += "   " + accentStyle.Render(in.registerMode ? "Registrieren" : "Anmelden") +
         faintStyle.Render("   (Ctrl+R wechselt)") + "\n\n";
  // Three blanks, a two-cell marker and a ten-cell label must add up to kLoginFieldColumn (15),
  // here and in the password row.
  out += std::string("   ") + (in.focusPassword ? "  " : "> ") + "Name      ";
  out += in.nameField;
  out += "\n";
  out += std::string("   ") + (in.focusPassword ? "> " : "  ") + "Passwort  ";
  out += in.passwordField;
  out += "\n\n";
  out += faintStyle.Render("   Tab wechselt das Feld · Enter sendet · Ctrl+C beendet") + "\n\n";
  out += noticeRow("   ", in.notice);
  return out;
}

}  // namespace tui
