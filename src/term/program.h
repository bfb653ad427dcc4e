// Running a model on the terminal: the model–update–view event loop.
//
// A model is a value type M with
//   using Msg = ...;                                   // its own events
//   term::Cmd<Msg> Init() const;
//   std::pair<M, term::Cmd<Msg>> Update(const term::Event<Msg>&) const;
//   term::View View() const;
//
// Run calls Init once, then Update for every event: key presses, window sizes
// (one at the start, then one per change) and the messages of commands.
// Commands of kind Run execute on a few long-lived background threads of the
// runtime (at most Workers::kMax at once; a command waits for a free one);
// their messages come back in the order they finish. After is a one-shot timer kept by the loop;
// its message gets the system-clock time at which it fired. Quit ends the
// loop; Batch runs all of its commands.
//
// The screen is drawn from View after the events that are ready have been
// handled: the first frame after a quiet spell at once, frames closer than
// Session::kFrameInterval merged into one, and an unchanged view writes
// nothing. An idle program sleeps in the kernel without a timeout unless a
// timer, a half-read key sequence or a deferred frame needs one.
//
// Commands may outlive Run: whatever they reach is shared-owned, and their
// messages are dropped once the loop has ended. A command that throws ends
// the program (std::terminate), with the terminal restored first.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "term/cmd.h"
#include "term/runtime.h"

namespace term {

namespace detail {

// Messages of finished commands, on their way to the loop.
template <class Msg>
class Inbox {
 public:
  explicit Inbox(std::shared_ptr<Waker> waker) : waker_(std::move(waker)) {}

  void Push(Msg msg) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (closed_) return;
      queue_.push_back(std::move(msg));
    }
    waker_->Wake();
  }

  void TakeAll(std::deque<Event<Msg>>& out) {
    std::lock_guard<std::mutex> lock(mu_);
    for (Msg& m : queue_) out.emplace_back(std::in_place_index<2>, std::move(m));
    queue_.clear();
  }

  void Close() {
    std::lock_guard<std::mutex> lock(mu_);
    closed_ = true;
    queue_.clear();
  }

 private:
  std::shared_ptr<Waker> waker_;
  std::mutex mu_;
  std::deque<Msg> queue_;
  bool closed_ = false;
};

template <class M>
class Loop {
 public:
  using Msg = typename M::Msg;
  using TimePoint = std::chrono::steady_clock::time_point;

  Loop(M model, Session& session)
      : model_(std::move(model)),
        session_(session),
        inbox_(std::make_shared<Inbox<Msg>>(session.waker())),
        workers_([&session](std::function<void()> job) { return session.Spawn(std::move(job)); }) {}
  ~Loop() {
    inbox_->Close();
    workers_.Close();
  }
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  base::Status Run() {
    Execute(model_->Init());
    ready_.emplace_back(std::in_place_index<1>, session_.size());
    bool dirty = true;
    while (status_.ok()) {
      FireTimers();
      inbox_->TakeAll(ready_);
      while (!ready_.empty() && !quit_ && status_.ok()) {
        const Event<Msg> event = std::move(ready_.front());
        ready_.pop_front();
        auto [next, cmd] = model_->Update(event);
        model_.emplace(std::move(next));
        dirty = true;
        Execute(cmd);
      }
      if (quit_ || !status_.ok()) break;

      if (dirty && session_.FrameDue(std::chrono::steady_clock::now())) {
        status_ = session_.Draw(model_->View());
        dirty = false;
        if (!status_.ok()) break;
      }
      std::optional<TimePoint> until;
      if (!timers_.empty()) until = timers_.begin()->first;
      if (dirty) until = until ? std::min(*until, session_.NextFrame()) : session_.NextFrame();
      Session::Input in;
      status_ = session_.Wait(until, in);
      if (in.resized) ready_.emplace_back(std::in_place_index<1>, *in.resized);
      if (in.repaint) dirty = true;
      for (KeyPress& k : in.keys) ready_.emplace_back(std::in_place_index<0>, std::move(k));
    }
    // Outside the alternate screen the last frame stays in view: draw it.
    if (quit_ && status_.ok() && dirty && !session_.altScreen())
      status_ = session_.Draw(model_->View());
    inbox_->Close();
    workers_.Close();
    base::Status closed = session_.Close();
    return status_.ok() ? closed : status_;
  }

 private:
  void Execute(const Cmd<Msg>& cmd) {
    switch (cmd.kind()) {
      case Cmd<Msg>::Kind::kNone:
        return;
      case Cmd<Msg>::Kind::kRun: {
        if (!cmd.run()) return;
        auto st = workers_.Run([fn = cmd.run(), inbox = inbox_] { inbox->Push(fn()); });
        if (!st.ok() && status_.ok()) status_ = st;
        return;
      }
      case Cmd<Msg>::Kind::kTimer:
        if (cmd.timer())
          timers_.emplace(std::chrono::steady_clock::now() + cmd.delay(), cmd.timer());
        return;
      case Cmd<Msg>::Kind::kQuit:
        quit_ = true;
        return;
      case Cmd<Msg>::Kind::kBatch:
        for (const Cmd<Msg>& c : cmd.batch()) Execute(c);
        return;
    }
  }

  void FireTimers() {
    const auto now = std::chrono::steady_clock::now();
    while (!timers_.empty() && timers_.begin()->first <= now) {
      auto fn = std::move(timers_.begin()->second);
      timers_.erase(timers_.begin());
      ready_.emplace_back(std::in_place_index<2>, fn(Clock::now()));
    }
  }

  std::optional<M> model_;
  Session& session_;
  std::shared_ptr<Inbox<Msg>> inbox_;
  Workers workers_;
  std::deque<Event<Msg>> ready_;
  std::multimap<TimePoint, std::function<Msg(Clock::time_point)>>
      timers_;  // equal times fire in order
  bool quit_ = false;
  base::Status status_;
};

}  // namespace detail

// Runs model until a Quit command. Fails when the terminal cannot be set up
// (for instance when the input is not a terminal) or breaks down.
template <class M>
base::Status Run(M model, RunOptions options = {}) {
  auto session = detail::Session::Open(options);
  if (!session) return session.error();
  detail::Loop<M> loop(std::move(model), **session);
  return loop.Run();
}

}  // namespace term
