// Keys of the login form, and its submit, which also opens the connection.
#include "tui/model.h"

namespace tui {

std::pair<Model, Cmd> Model::updateLogin(const term::KeyPress& key) const {
  Model m = *this;
  const std::string k = key.String();
  if (k == "tab" || k == "up" || k == "down") {
    m.focusPassword = !m.focusPassword;
  } else if (k == "enter") {
    return m.submitAuth();
  } else if (k == "ctrl+r") {
    m.registerMode = !m.registerMode;
  } else {
    (void)(m.focusPassword ? m.password : m.name).handle(key);
  }
  return {m, {}};
}

std::pair<Model, Cmd> Model::submitAuth() const {
  Model m = *this;
  if (m.name.value.empty() || m.password.value.empty()) {
    m.setNotice("Name und Passwort eingeben", true);
    return {m, {}};
  }
  protocol::Message message;
  if (m.registerMode) {
    message = protocol::Register{.Name = m.name.value, .Password = m.password.value};
  } else {
    message = protocol::Login{.Name = m.name.value, .Password = m.password.value};
  }
  if (m.conn) {
    m.send(message);
    return {m, {}};
  }
  m.pendingAuth = std::move(message);
  m.setNotice("Verbinde …", false);
  // While a dial is under way the new message only replaces the waiting one.
  if (m.connecting) return {m, {}};
  m.connecting = true;
  return {m, m.connect()};
}

}  // namespace tui
