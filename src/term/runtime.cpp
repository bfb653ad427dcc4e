// The event loop's terminal side: reading and decoding keys, noticing
// resizes, drawing frames and the way out.
#include "term/runtime.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <type_traits>
#include <variant>

namespace term::detail {
namespace {

// Is synchronized output (mode 2026) supported? And the primary device
// attributes, which every terminal answers: once that answer is in, every
// answer to the first query is in too.
constexpr std::string_view kQueries = "\x1b[?2026$p\x1b[c";
constexpr int kSynchronizedOutput = 2026;

// How long the way out waits for answers that are still on their way, so
// that they are not left for the shell to read as typed text.
constexpr std::chrono::milliseconds kAnswerWait{100};

bool IsSuspendKey(const KeyPress& key) { return key.name == "ctrl+z"; }

}  // namespace

struct Workers::Shared {
  std::mutex mu;
  std::condition_variable ready;
  std::deque<std::function<void()>> jobs;
  size_t threads = 0;
  size_t idle = 0;
  bool closed = false;
};

Workers::Workers(Start start) : start_(std::move(start)), shared_(std::make_shared<Shared>()) {}

base::Status Workers::Run(std::function<void()> job) {
  std::unique_lock lock(shared_->mu);
  if (shared_->closed) return {};
  shared_->jobs.push_back(std::move(job));
  if (shared_->jobs.size() <= shared_->idle || shared_->threads >= kMax) {
    lock.unlock();
    shared_->ready.notify_one();
    return {};
  }
  ++shared_->threads;
  lock.unlock();
  base::Status st = start_([shared = shared_] { Serve(shared); });
  if (!st.ok()) {
    std::lock_guard again(shared_->mu);
    --shared_->threads;
  }
  return st;
}

void Workers::Serve(const std::shared_ptr<Shared>& shared) {
  std::unique_lock lock(shared->mu);
  for (;;) {
    ++shared->idle;
    shared->ready.wait(lock, [&] { return !shared->jobs.empty() || shared->closed; });
    --shared->idle;
    if (shared->closed) break;
    std::function<void()> job = std::move(shared->jobs.front());
    shared->jobs.pop_front();
    lock.unlock();
    job();  // an exception ends the program, as from any thread
    lock.lock();
  }
  --shared->threads;
}

void Workers::Close() {
  {
    std::lock_guard lock(shared_->mu);
    shared_->closed = true;
    shared_->jobs.clear();
  }
  shared_->ready.notify_all();
}

base::Result<std::unique_ptr<Session>> Session::Open(const RunOptions& options) {
  auto terminal = OpenTerminal(options.input, options.output);
  if (!terminal) return terminal.error();
  const ColorProfile profile =
      options.colorProfile.value_or(DetectColorProfile((*terminal)->ColorsWithoutTerm()));
  std::unique_ptr<Session> session(new Session(std::move(*terminal), profile));
  if (!session->terminal_->AnswersQueries()) {
    session->answered_ = true;  // nothing to wait for at the end
    return session;
  }
  if (auto st = session->terminal_->Write(kQueries); !st) {
    (void)session->Close();
    return st.error();
  }
  return session;
}

Session::Session(std::unique_ptr<Terminal> terminal, ColorProfile profile)
    : terminal_(std::move(terminal)), renderer_(profile) {
  size_ = terminal_->Size();
  renderer_.Resize(size_.width, size_.height);
}

Session::~Session() { (void)Close(); }

base::Status Session::Wait(std::optional<TimePoint> until, Input& in) {
  if (const auto keyDeadline = decoder_.Deadline()) {
    until = until ? std::min(*until, *keyDeadline) : *keyDeadline;
  }
  auto ready = terminal_->Wait(until);
  if (!ready) return ready.error();
  const auto now = std::chrono::steady_clock::now();
  events_.clear();
  if (ready->input) {
    std::array<char, 4096> buffer;
    auto n = terminal_->Read(buffer);
    if (!n) return n.error();
    decoder_.Feed(std::string_view(buffer.data(), *n), now, events_);
  }
  decoder_.Expire(now, events_);
  Handle(events_, &in);
  if (const auto suspend = std::find_if(in.keys.begin(), in.keys.end(), IsSuspendKey);
      suspend != in.keys.end()) {
    in.keys.erase(suspend);
    terminal_->Suspend();
  }
  if (ready->resumed) {
    if (auto st = terminal_->Resume(); !st) return st;
    renderer_.Invalidate();
    in.repaint = true;
  }
  if (ready->resized) {
    const WindowSize size = terminal_->Size();
    if (size != size_) {
      size_ = size;
      renderer_.Resize(size.width, size.height);
      in.resized = size;
    }
  }
  return {};
}

void Session::Handle(std::vector<InputEvent>& events, Input* in) {
  for (InputEvent& e : events) {
    std::visit(
        [&](auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, KeyPress>) {
            if (in != nullptr) in->keys.push_back(std::move(v));
          } else if constexpr (std::is_same_v<T, ModeReport>) {
            if (v.mode == kSynchronizedOutput)
              renderer_.SetSynchronized(v.value == 1 || v.value == 2);
          } else {
            answered_ = true;
          }
        },
        e);
  }
  events.clear();
}

base::Status Session::Draw(const View& view) {
  const bool wasAlt = renderer_.altScreen();
  renderer_.SetAltScreen(view.altScreen);
  frame_.clear();
  renderer_.Render(view.content, frame_);
  if (frame_.empty()) return {};
  // The emergency restore must leave the alternate screen from the moment
  // the frame that enters it is on its way, and not after it was left.
  if (view.altScreen && !wasAlt) terminal_->SetAltScreen(true);
  base::Status st = terminal_->Write(frame_);
  if (!view.altScreen && wasAlt) terminal_->SetAltScreen(false);
  lastFrame_ = std::chrono::steady_clock::now();
  drewFrame_ = true;
  return st;
}

void Session::AwaitAnswers() {
  const auto until = std::chrono::steady_clock::now() + kAnswerWait;
  while (!answered_ && std::chrono::steady_clock::now() < until) {
    auto ready = terminal_->Wait(until);
    if (!ready) return;
    if (!ready->input) continue;
    std::array<char, 1024> buffer;
    auto n = terminal_->Read(buffer);
    if (!n) return;
    decoder_.Feed(std::string_view(buffer.data(), *n), std::chrono::steady_clock::now(), events_);
    Handle(events_, nullptr);  // keys typed now are dropped: the program is ending
  }
}

base::Status Session::Close() {
  if (closed_) return {};
  closed_ = true;
  base::Status status;
  frame_.clear();
  renderer_.Finish(frame_);
  if (!frame_.empty()) status = terminal_->Write(frame_);
  if (status.ok()) AwaitAnswers();
  base::Status restored = terminal_->Restore();
  return status.ok() ? restored : status;
}

}  // namespace term::detail
