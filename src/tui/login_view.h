// The login and registration form as text.
#pragma once

#include <string>
#include <string_view>

namespace tui {

// The cells in front of each field's text ("   > Name      ").
inline constexpr int kLoginFieldColumn = 15;

struct LoginScreen {
  std::string_view nameField{};      // the name field as drawn, cursor included
  std::string_view passwordField{};  // the password field as drawn (masked)
  bool focusPassword = false;
  bool registerMode = false;
  std::string_view notice{};  // the notice line, or empty
};

// The whole screen from the top-left corner of the terminal.
std::string loginScreen(const LoginScreen& in);

}  // namespace tui
