// A pseudo-terminal for tests: the program under test gets the slave side;
// the test types into the master side and collects everything written.
#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace term::testing {

// Drains the master side of a pseudo-terminal on a background thread, so a test can type, resize
// and wait for output without blocking the program on a full buffer. The constructor opens the
// pair, records the slave's settings and starts the thread; the destructor stops it. The thread
// appends each chunk to output_ under mu_ and wakes waiters through cv_. Check ok() first: if
// openpty fails, there is no thread and both descriptors stay -1.
class Pty {
 public:
  Pty(int width, int height) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(width);
    ws.ws_row = static_cast<unsigned short>(height);
    ok_ = openpty(&master_, &slave_, nullptr, nullptr, &ws) == 0;
    if (!ok_) return;
    // Read before the slave is handed out, so this is the baseline SettingsRestored compares with.
    tcgetattr(slave_, &original_);
    reader_ = std::thread([this] { ReadLoop(); });
  }
  ~Pty() {
    stop_ = true;
    // The join comes before the closes because the thread still polls and reads master_.
    if (reader_.joinable()) reader_.join();
    if (ok_) {
      close(master_);
      close(slave_);
    }
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool ok() const { return ok_; }
  int slave() const { return slave_; }
  int master() const { return master_; }
  const termios& original() const { return original_; }

  void Type(std::string_view bytes) const {
    while (!bytes.empty()) {
      // A write may take only part of the bytes, so the rest is offered again; an error ends
      // typing silently.
      const ssize_t n = write(master_, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  void Resize(int width, int height) const {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(width);
    ws.ws_row = static_cast<unsigned short>(height);
    ioctl(master_, TIOCSWINSZ, &ws);
  }

  std::string Output() const {
    std::lock_guard<std::mutex> lock(mu_);
    return output_;
  }

  // Waits until what was written so far satisfies pred.
  bool WaitFor(const std::function<bool(const std::string&)>& pred,
               std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
    std::unique_lock<std::mutex> lock(mu_);
    // pred runs with mu_ held, so it must not call Output() or another wait on this object: the
    // mutex is not recursive. On timeout the result is pred's last answer.
    return cv_.wait_for(lock, timeout, [&] { return pred(output_); });
  }
  bool WaitForText(std::string_view text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
    return WaitFor([&](const std::string& out) { return out.find(text) != std::string::npos; },
                   timeout);
  }

  // Whether the slave's settings are back to what they were at the start.
  bool SettingsRestored() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now.c_iflag == original_.c_iflag && now.c_oflag == original_.c_oflag &&
           now.c_cflag == original_.c_cflag && now.c_lflag == original_.c_lflag &&
           now.c_cc[VMIN] == original_.c_cc[VMIN] && now.c_cc[VTIME] == original_.c_cc[VTIME];
  }

 private:
  void ReadLoop() {
    char buf[4096];
    while (!stop_) {
      pollfd pfd{master_, POLLIN, 0};
      // The 20 ms limit lets the loop notice stop_ even when the program writes nothing.
      if (poll(&pfd, 1, 20) <= 0) continue;
      const ssize_t n = read(master_, buf, sizeof(buf));
      if (n <= 0) continue;
      {
        std::lock_guard<std::mutex> lock(mu_);
        output_.append(buf, static_cast<size_t>(n));
      }
      cv_.notify_all();
    }
  }

  bool ok_ = false;
  int master_ = -1;
  int slave_ = -1;
  termios original_{};
  std::atomic<bool> stop_{false};
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::string output_;
  std::thread reader_;
};

}  // namespace term::testing
