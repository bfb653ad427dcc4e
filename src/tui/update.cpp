// The routing of every event: window sizes, key presses to the screen shown,
// and the results of the model's own commands.
#include <type_traits>
#include <variant>

#include "tui/model.h"

namespace tui {

Model Model::Initial(DialFunc dial, ClockFunc now, std::string presetName) {
  Model m;
  m.dial = std::move(dial);
  if (now) m.now = std::move(now);
  m.name.value = std::move(presetName);
  return m;
}

Cmd Model::Init() const {
  return Cmd::After(std::chrono::duration_cast<std::chrono::milliseconds>(kSplashTime),
                    [](Time) { return Msg{splashDoneMsg{}}; });
}

namespace {

std::pair<Model, Cmd> onKey(const Model& model, const term::KeyPress& key) {
  if (key.String() == "ctrl+c") return {model, Cmd::Quit()};
  Model m = model;
  m.notice.clear();
  switch (m.screen) {
    case screenSplash:
      m.screen = screenLogin;
      return {m, {}};
    case screenLogin:
      return m.updateLogin(key);
    case screenSeats:
      return m.updateSeats(key);
    default:
      return m.updateTable(key);
  }
}

std::pair<Model, Cmd> onOwn(const Model& model, const Msg& msg) {
  return std::visit(
      [&](const auto& ev) -> std::pair<Model, Cmd> {
        using T = std::decay_t<decltype(ev)>;
        if constexpr (std::is_same_v<T, incomingMsg>) {
          return model.onIncoming(ev.in);
        } else if constexpr (std::is_same_v<T, disconnectedMsg>) {
          // The end of a connection that has since been replaced or dropped
          // changes nothing.
          if (!model.conn || ev.conn != model.conn) return {model, {}};
          return {model.onDisconnected(ev.end), {}};
        } else if constexpr (std::is_same_v<T, connectedMsg>) {
          return model.onConnected(ev.conn);
        } else if constexpr (std::is_same_v<T, noticeDoneMsg>) {
          // Only the timer of the notice shown clears it.
          if (model.notice.empty() || ev.until != model.noticeUntil) return {model, {}};
          Model m = model;
          m.notice.clear();
          return {m, {}};
        } else if constexpr (std::is_same_v<T, tickMsg>) {
          if (model.screen == screenTable && model.myTurn) return {model, tick()};
          return {model, {}};
        } else {
          static_assert(std::is_same_v<T, splashDoneMsg>);
          if (model.screen != screenSplash) return {model, {}};
          Model m = model;
          m.screen = screenLogin;
          return {m, {}};
        }
      },
      msg);
}

// One timer for the moment a new notice is to vanish, so that an idle screen
// drops it without any other wake-up.
Cmd noticeTimer(const Model& before, const Model& after) {
  if (after.notice.empty()) return {};
  if (!before.notice.empty() && after.noticeUntil == before.noticeUntil) return {};
  return Cmd::After(std::chrono::duration_cast<std::chrono::milliseconds>(kNoticeTime),
                    [until = after.noticeUntil](Time) -> Msg { return noticeDoneMsg{until}; });
}

std::pair<Model, Cmd> dispatch(const Model& model, const term::Event<Msg>& event) {
  if (const auto* size = std::get_if<term::WindowSize>(&event)) {
    Model m = model;
    m.width = size->width;
    m.height = size->height;
    return {m, {}};
  }
  if (const auto* key = std::get_if<term::KeyPress>(&event)) return onKey(model, *key);
  return onOwn(model, std::get<Msg>(event));
}

}  // namespace

std::pair<Model, Cmd> Model::Update(const term::Event<Msg>& event) const {
  auto [m, cmd] = dispatch(*this, event);
  if (Cmd timer = noticeTimer(*this, m)) return {m, Cmd::Batch({std::move(cmd), std::move(timer)})};
  return {m, cmd};
}

}  // namespace tui
