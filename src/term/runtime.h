// The part of the event loop that does not depend on the model's types: the
// terminal, the key decoder, the renderer and the pacing of frames. The loop
// itself is the template in program.h.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "term/cmd.h"
#include "term/color_profile.h"
#include "term/key.h"
#include "term/keys.h"
#include "term/renderer.h"
#include "term/terminal.h"

namespace term {

struct RunOptions {
  int input = 0;                             // the keyboard
  int output = 1;                            // the screen
  std::optional<ColorProfile> colorProfile;  // none: from NO_COLOR, COLORTERM and TERM
};

namespace detail {

// Runs the blocking work of commands on a few long-lived threads of the
// runtime: a thread is started only when every one is busy, up to kMax;
// further jobs wait for a free thread, in order. Jobs may outlive the loop:
// after Close no new job starts, and each thread ends once its job returns.
class Workers {
 public:
  static constexpr size_t kMax = 4;

  using Start = std::function<base::Status(std::function<void()>)>;  // starts a thread
  explicit Workers(Start start);
  ~Workers() { Close(); }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  base::Status Run(std::function<void()> job);
  void Close();

 private:
  struct Shared;
  static void Serve(const std::shared_ptr<Shared>& shared);

  Start start_;
  std::shared_ptr<Shared> shared_;
};

class Session {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // Frames closer together than this are merged: the first frame after a
  // quiet spell is drawn at once, the next one no sooner than this later.
  static constexpr std::chrono::milliseconds kFrameInterval{16};

  // Opens the terminal and asks it whether it supports synchronized output.
  static base::Result<std::unique_ptr<Session>> Open(const RunOptions& options);

  // Restores the terminal if Close was not called (an exception on its way out).
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  WindowSize size() const { return size_; }
  std::shared_ptr<Waker> waker() const { return terminal_->waker(); }

  struct Input {
    std::vector<KeyPress> keys;
    std::optional<WindowSize> resized;  // a new window size
    bool repaint = false;               // the screen must be drawn again in full
  };
  // Waits for input, a resize, a wake-up or `until` (none: no limit) and
  // reports the keys and the new size. Without a deadline and without kept
  // key bytes it blocks; nothing wakes it up for nothing. ctrl+z suspends the
  // program (it never reaches the model); after a stop the terminal is set up
  // again and a full repaint asked for.
  base::Status Wait(std::optional<TimePoint> until, Input& in);

  // Whether a frame may be drawn now, and else when.
  bool FrameDue(TimePoint now) const { return !drewFrame_ || now >= lastFrame_ + kFrameInterval; }
  TimePoint NextFrame() const { return lastFrame_ + kFrameInterval; }

  // Draws the view; writes nothing when the screen would not change.
  base::Status Draw(const View& view);
  bool altScreen() const { return renderer_.altScreen(); }

  // Runs job on a new background thread.
  base::Status Spawn(std::function<void()> job) { return terminal_->Spawn(std::move(job)); }

  // Ends drawing and restores the terminal.
  base::Status Close();

 private:
  Session(std::unique_ptr<Terminal> terminal, ColorProfile profile);
  void Handle(std::vector<InputEvent>& events, Input* in);
  void AwaitAnswers();

  std::unique_ptr<Terminal> terminal_;
  KeyDecoder decoder_;
  Renderer renderer_;
  WindowSize size_;
  std::vector<InputEvent> events_;
  std::string frame_;
  TimePoint lastFrame_{};
  bool drewFrame_ = false;
  bool answered_ = false;  // the terminal answered the queries sent at the start
  bool closed_ = false;
};

}  // namespace detail
}  // namespace term
