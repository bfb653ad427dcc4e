// Commands: work that a model asks the runtime to do in the background. Each
// finished command comes back to the model as one message of its own type.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "term/key.h"

namespace term {

using Clock = std::chrono::system_clock;

// What a model's Update receives.
template <class Msg>
using Event = std::variant<KeyPress, WindowSize, Msg>;

template <class Msg>
class Cmd {
 public:
  enum class Kind { kNone, kRun, kTimer, kQuit, kBatch };

  Cmd() = default;  // no command

  // Runs fn on a background thread; its result is delivered as an event.
  static Cmd Run(std::function<Msg()> fn) {
    Cmd c(Kind::kRun);
    c.node_->run = std::move(fn);
    return c;
  }

  // A one-shot timer: after delay, fn gets the time at which it fired.
  static Cmd After(std::chrono::milliseconds delay, std::function<Msg(Clock::time_point)> fn) {
    Cmd c(Kind::kTimer);
    c.node_->delay = delay;
    c.node_->timer = std::move(fn);
    return c;
  }

  // Ends the event loop.
  static Cmd Quit() { return Cmd(Kind::kQuit); }

  // Runs all of cmds at once; each result is its own event. Empty commands
  // are dropped; a batch of one is that command.
  static Cmd Batch(std::vector<Cmd> cmds) {
    std::vector<Cmd> kept;
    for (auto& c : cmds) {
      if (c) kept.push_back(std::move(c));
    }
    if (kept.empty()) return Cmd();
    if (kept.size() == 1) return std::move(kept.front());
    Cmd c(Kind::kBatch);
    c.node_->batch = std::move(kept);
    return c;
  }

  Kind kind() const { return node_ ? node_->kind : Kind::kNone; }
  explicit operator bool() const { return kind() != Kind::kNone; }

  const std::function<Msg()>& run() const { return node_->run; }
  std::chrono::milliseconds delay() const { return node_->delay; }
  const std::function<Msg(Clock::time_point)>& timer() const { return node_->timer; }
  const std::vector<Cmd>& batch() const { return node_->batch; }

 private:
  struct Node {
    Kind kind = Kind::kNone;
    std::function<Msg()> run;
    std::chrono::milliseconds delay{0};
    std::function<Msg(Clock::time_point)> timer;
    std::vector<Cmd> batch;
  };
  explicit Cmd(Kind kind) : node_(std::make_shared<Node>()) { node_->kind = kind; }

  std::shared_ptr<Node> node_;
};

// What a model's View returns.
struct View {
  std::string content;
  bool altScreen = false;
};

}  // namespace term
