// The event loop on a pseudo-terminal, with a tiny model that records what
// reaches it.
#include "term/program.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <set>
#include <stdexcept>
#include <thread>

#include "term_runtime/pty.h"

#include <algorithm>

namespace term {
namespace {

using std::chrono::milliseconds;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr std::string_view kRestoreAlt = "\x1b[?2026l\x1b[m\x1b[?1049l\x1b[?7h\x1b[?25h";
constexpr std::string_view kRestoreMain = "\x1b[?2026l\x1b[m\x1b[?7h\x1b[?25h";

// What the model saw, shared with the test.
class Recorder {
 public:
  void Add(std::string entry) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      entries_.push_back(std::move(entry));
    }
    cv_.notify_all();
  }
  std::vector<std::string> Entries() const {
    std::lock_guard<std::mutex> lock(mu_);
    return entries_;
  }
  bool WaitFor(const std::string& entry, milliseconds timeout = std::chrono::seconds(5)) const {
    std::unique_lock<std::mutex> lock(mu_);
    return cv_.wait_for(lock, timeout, [&] {
      return std::find(entries_.begin(), entries_.end(), entry) != entries_.end();
    });
  }

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<std::string> entries_;
};

// Records every event; "q", "w" (after a busy spell) and the message "quit" end it; the message
// "throw" throws out of Update; "term" and "segv" raise those signals.
struct TestModel {
  using Msg = std::string;

  std::shared_ptr<Recorder> rec;
  std::function<Cmd<Msg>()> init;
  std::string last = "start";

  Cmd<Msg> Init() const { return init ? init() : Cmd<Msg>(); }

  std::pair<TestModel, Cmd<Msg>> Update(const Event<Msg>& e) const {
    TestModel m = *this;
    if (const auto* k = std::get_if<KeyPress>(&e)) {
      rec->Add("key " + k->String());
      m.last = k->String();
      if (k->String() == "q") return {m, Cmd<Msg>::Quit()};
      if (k->String() == "w") {  // busy for a while, then quits
        std::this_thread::sleep_for(milliseconds(300));
        return {m, Cmd<Msg>::Quit()};
      }
    } else if (const auto* s = std::get_if<WindowSize>(&e)) {
      rec->Add("size " + std::to_string(s->width) + "x" + std::to_string(s->height));
    } else {
      const std::string& msg = std::get<Msg>(e);
      rec->Add("msg " + msg);
      m.last = msg;
      if (msg == "quit") return {m, Cmd<Msg>::Quit()};
      if (msg == "throw") throw std::runtime_error("update failed");
      if (msg == "term") kill(getpid(), SIGTERM);
      if (msg == "segv") raise(SIGSEGV);
      if (msg.rfind("chain ", 0) == 0) {  // "chain n": n more commands, one after the other
        const int n = std::stoi(msg.substr(6));
        if (n > 0) {
          return {m, Cmd<Msg>::Run([rec = rec, n] {
                    rec->Add("tid " + std::to_string(gettid()));
                    return "chain " + std::to_string(n - 1);
                  })};
        }
      }
    }
    return {m, {}};
  }

  term::View View() const { return term::View{"last: " + last, true}; }
};

// A command that finishes when the test opens its gate.
struct Gate {
  std::shared_ptr<std::promise<void>> open = std::make_shared<std::promise<void>>();
  std::shared_future<void> opened = open->get_future().share();

  Cmd<std::string> Command(std::string msg) const {
    return Cmd<std::string>::Run([f = opened, msg] {
      f.wait();
      return msg;
    });
  }
};

// Runs a model on a pty on a thread of its own.
class ProgramTest : public ::testing::Test {
 protected:
  void Start(std::function<Cmd<std::string>()> init = nullptr) {
    ASSERT_TRUE(pty_.ok());
    TestModel model{rec_, std::move(init)};
    RunOptions options{pty_.slave(), pty_.slave(), ColorProfile::kAnsi16};
    runner_ = std::thread([this, model, options] {
      tid_ = gettid();
      try {
        status_ = term::Run(model, options);
      } catch (const std::runtime_error& e) {
        thrown_ = e.what();
      }
    });
  }
  void Join() {
    if (runner_.joinable()) runner_.join();
  }
  ~ProgramTest() override {
    if (runner_.joinable()) {
      pty_.Type("q");
      runner_.join();
    }
  }
  // Answers the queries of the start: synchronized output is supported.
  void AnswerQueries() {
    ASSERT_TRUE(pty_.WaitForText("\x1b[c"));
    pty_.Type("\x1b[?2026;2$y\x1b[?62;22c");
  }

  testing::Pty pty_{80, 24};
  std::shared_ptr<Recorder> rec_ = std::make_shared<Recorder>();
  std::thread runner_;
  std::atomic<pid_t> tid_{0};
  base::Status status_;
  std::string thrown_;
};

// The terminal's modes are put back at the very end: the alternate screen is
// left if it was entered.
bool EndsWithRestore(const std::string& out) {
  const bool alt = out.find("\x1b[?1049h") != std::string::npos;
  const std::string_view restore = alt ? kRestoreAlt : kRestoreMain;
  return out.size() >= restore.size() && out.substr(out.size() - restore.size()) == restore;
}

TEST_F(ProgramTest, KeysSizesCommandsAndTimersReachTheModel) {
  Gate first, second;
  const auto started = Clock::now();
  auto fired = std::make_shared<std::promise<Clock::time_point>>();
  Start([&] {
    return Cmd<std::string>::Batch({
        first.Command("first"),
        second.Command("second"),
        Cmd<std::string>::After(milliseconds(30),
                                [fired](Clock::time_point at) {
                                  fired->set_value(at);
                                  return std::string("timer");
                                }),
    });
  });
  AnswerQueries();
  ASSERT_TRUE(rec_->WaitFor("msg timer"));
  EXPECT_GE(fired->get_future().get() - started, milliseconds(30))
      << "the timer's event carries its firing time";

  pty_.Type("a");
  pty_.Type("\x1b[A");
  pty_.Type("75");
  ASSERT_TRUE(rec_->WaitFor("key 5"));

  // Commands come back in the order they finish, not the order they started.
  second.open->set_value();
  ASSERT_TRUE(rec_->WaitFor("msg second"));
  first.open->set_value();
  ASSERT_TRUE(rec_->WaitFor("msg first"));

  pty_.Type("q");
  Join();
  EXPECT_TRUE(status_.ok());
  EXPECT_THAT(rec_->Entries(), ElementsAre("size 80x24", "msg timer", "key a", "key up", "key 7",
                                           "key 5", "msg second", "msg first", "key q"));
}

TEST_F(ProgramTest, DrawsTheViewAndRestoresTheTerminal) {
  Start();
  ASSERT_TRUE(pty_.WaitForText("last: start"));
  AnswerQueries();
  pty_.Type("x");
  ASSERT_TRUE(pty_.WaitForText("x"));
  pty_.Type("q");
  Join();
  ASSERT_TRUE(status_.ok());
  ASSERT_TRUE(pty_.WaitFor(EndsWithRestore));

  const std::string out = pty_.Output();
  // Cursor hidden and auto-wrap off first, then the alternate screen.
  EXPECT_EQ(out.rfind("\x1b[?25l\x1b[?7l", 0), 0u);
  const size_t alt = out.find("\x1b[?1049h");
  ASSERT_NE(alt, std::string::npos);
  EXPECT_LT(alt, out.find("last: start"));
  // Once the terminal said it supports synchronized output, frames are wrapped.
  EXPECT_THAT(out, HasSubstr("\x1b[?2026h"));
  EXPECT_TRUE(pty_.SettingsRestored());
}

TEST_F(ProgramTest, WithoutAnAnswerFramesAreNotWrapped) {
  Start();
  ASSERT_TRUE(pty_.WaitForText("last: start"));
  pty_.Type("x");
  ASSERT_TRUE(rec_->WaitFor("key x"));
  pty_.Type("q");
  Join();
  ASSERT_TRUE(pty_.WaitFor(EndsWithRestore));
  EXPECT_THAT(pty_.Output(), ::testing::Not(HasSubstr("\x1b[?2026h")));
}

TEST_F(ProgramTest, ResizeSendsTheNewSizeAndRepaints) {
  Start();
  AnswerQueries();
  ASSERT_TRUE(pty_.WaitForText("last: start"));
  const size_t before = pty_.Output().size();
  pty_.Resize(100, 30);
  kill(getpid(), SIGWINCH);  // the pty is not our controlling terminal: send it ourselves
  ASSERT_TRUE(rec_->WaitFor("size 100x30"));
  ASSERT_TRUE(pty_.WaitFor(
      [&](const std::string& out) { return out.find("\x1b[2J", before) != std::string::npos; }));
  pty_.Type("q");
  Join();
  EXPECT_THAT(rec_->Entries(), ElementsAre("size 80x24", "size 100x30", "key q"));
}

// Keys typed while the program was busy and never read are dropped on the
// way out: they would reach the shell as typed text.
TEST_F(ProgramTest, KeysNotReadAreDroppedOnTheWayOut) {
  Start();
  AnswerQueries();
  ASSERT_TRUE(pty_.WaitForText("last: start"));
  pty_.Type("w");
  ASSERT_TRUE(rec_->WaitFor("key w"));
  pty_.Type("xyz");
  Join();
  ASSERT_TRUE(status_.ok());
  int unread = -1;
  ASSERT_EQ(ioctl(pty_.slave(), FIONREAD, &unread), 0);
  EXPECT_EQ(unread, 0);
  EXPECT_TRUE(pty_.SettingsRestored());
}

TEST_F(ProgramTest, QuitFromACommand) {
  Start([] { return Cmd<std::string>::Run([] { return std::string("quit"); }); });
  Join();
  EXPECT_TRUE(status_.ok());
  EXPECT_TRUE(pty_.WaitFor(EndsWithRestore));
  EXPECT_TRUE(pty_.SettingsRestored());
}

// Commands run on a few threads that the runtime keeps, not on a thread each.
TEST_F(ProgramTest, CommandsReuseTheRuntimesThreads) {
  Start([] { return Cmd<std::string>::Run([] { return std::string("chain 100"); }); });
  ASSERT_TRUE(rec_->WaitFor("msg chain 0"));
  std::set<std::string> threads;
  int commands = 0;
  for (const std::string& e : rec_->Entries()) {
    if (e.rfind("tid ", 0) != 0) continue;
    threads.insert(e);
    ++commands;
  }
  EXPECT_EQ(commands, 100);
  EXPECT_LE(threads.size(), detail::Workers::kMax);
  pty_.Type("q");
  Join();
}

// An idle program sleeps in the kernel: its thread makes no context switches.
TEST_F(ProgramTest, IdleProgramDoesNotWakeUp) {
  Start();
  AnswerQueries();
  ASSERT_TRUE(pty_.WaitForText("last: start"));
  std::this_thread::sleep_for(milliseconds(100));  // let the first frame and the answers settle
  const auto switches = [&] {
    std::ifstream status("/proc/self/task/" + std::to_string(tid_.load()) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    }
    return -1L;
  };
  const long before = switches();
  ASSERT_GE(before, 0);
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(switches(), before);
}

TEST_F(ProgramTest, ExceptionFromUpdateLeavesTheTerminalRestored) {
  Start([] { return Cmd<std::string>::Run([] { return std::string("throw"); }); });
  Join();
  EXPECT_EQ(thrown_, "update failed");
  EXPECT_TRUE(pty_.WaitFor(EndsWithRestore)) << ::testing::PrintToString(pty_.Output());
  EXPECT_TRUE(pty_.SettingsRestored());
}

// The ways out that end the process, each in a child process of its own: the
// terminal is restored before the process ends.
class ProgramDeathTest : public ::testing::Test {
 protected:
  // Runs a model that gets `msg` from a command shortly after its first frame.
  void RunUntil(const std::string& msg) {
    TestModel model{std::make_shared<Recorder>(), [msg] {
                      return Cmd<std::string>::After(milliseconds(20),
                                                     [msg](Clock::time_point) { return msg; });
                    }};
    (void)term::Run(model, RunOptions{pty_.slave(), pty_.slave(), ColorProfile::kAnsi16});
  }
  void ExpectRestored() {
    EXPECT_TRUE(pty_.WaitFor(EndsWithRestore)) << "output: " << pty_.Output();
    EXPECT_NE(pty_.Output().find("last: start"), std::string::npos);
    EXPECT_TRUE(pty_.SettingsRestored());
  }
  testing::Pty pty_{80, 24};
};

bool DiedOfACrash(int status) {
  return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

TEST_F(ProgramDeathTest, Sigterm) {
  ASSERT_TRUE(pty_.ok());
  EXPECT_EXIT(RunUntil("term"), ::testing::KilledBySignal(SIGTERM), "");
  ExpectRestored();
}

TEST_F(ProgramDeathTest, CrashSignal) {
  ASSERT_TRUE(pty_.ok());
  EXPECT_EXIT(RunUntil("segv"), DiedOfACrash, "");
  ExpectRestored();
}

TEST_F(ProgramDeathTest, UncaughtExceptionInACommand) {
  ASSERT_TRUE(pty_.ok());
  const auto run = [&] {
    TestModel model{std::make_shared<Recorder>(), [] {
                      return Cmd<std::string>::Run(
                          []() -> std::string { throw std::runtime_error("command failed"); });
                    }};
    (void)term::Run(model, RunOptions{pty_.slave(), pty_.slave(), ColorProfile::kAnsi16});
  };
  EXPECT_EXIT(run(), ::testing::KilledBySignal(SIGABRT), "command failed");
  EXPECT_TRUE(pty_.WaitFor(EndsWithRestore));
  EXPECT_TRUE(pty_.SettingsRestored());
}

// Suspended by SIGTSTP or ctrl+z, the program gives the terminal back as it
// found it and stops; continued, it sets the terminal up again and repaints
// the whole screen. It runs in a child process, which the test stops.
//
// The child gets a process group of its own, so that the stop is not dropped
// whatever group the test runner put the test in; in a new session its group
// is orphaned, the kernel drops the stop, and the program must set the
// terminal up again by itself.
TEST(Program, SuspendAndContinue) {
  struct Case {
    const char* name;
    bool key;       // ctrl+z typed, else SIGTSTP sent
    bool orphaned;  // the stop is dropped: the program goes on at once
  };
  for (const Case c :
       {Case{"SIGTSTP", false, false}, Case{"ctrl+z", true, false}, Case{"orphaned", true, true}}) {
    SCOPED_TRACE(c.name);
    testing::Pty pty(80, 24);
    ASSERT_TRUE(pty.ok());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (c.orphaned) {
        setsid();
      } else {
        setpgid(0, 0);
      }
      signal(SIGTSTP, SIG_DFL);
      const base::Status st =
          term::Run(TestModel{std::make_shared<Recorder>(), nullptr},
                    RunOptions{pty.slave(), pty.slave(), ColorProfile::kAnsi16});
      _exit(st.ok() ? 0 : 1);
    }
    // Whatever happens below, the child does not outlive the test.
    const std::shared_ptr<void> reap(nullptr, [child](void*) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    });
    ASSERT_TRUE(pty.WaitForText("\x1b[c"));
    pty.Type("\x1b[?2026;2$y\x1b[?62;22c");
    ASSERT_TRUE(pty.WaitForText("last: start"));

    const size_t before = pty.Output().size();
    if (c.key) {
      pty.Type("\x1a");
    } else {
      kill(child, SIGTSTP);
    }
    int status = 0;
    size_t stopped = before;
    if (!c.orphaned) {
      ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
      ASSERT_TRUE(WIFSTOPPED(status));
      ASSERT_TRUE(pty.WaitFor(
          [&](const std::string& out) { return out.size() > before && EndsWithRestore(out); }));
      EXPECT_TRUE(pty.SettingsRestored());
      stopped = pty.Output().size();
      kill(child, SIGCONT);
    }
    // Cursor hidden, auto-wrap off and the alternate screen again, then the
    // whole screen drawn anew.
    ASSERT_TRUE(pty.WaitFor([&](const std::string& out) {
      const size_t setup = out.find("\x1b[?25l\x1b[?7l\x1b[?1049h", stopped);
      return setup != std::string::npos && out.find("last: start", setup) != std::string::npos;
    })) << ::testing::PrintToString(pty.Output().substr(stopped));
    termios now{};
    tcgetattr(pty.slave(), &now);
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw input again";

    pty.Type("q");
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(pty.SettingsRestored());
  }
}

TEST(Program, FailsWhenInputIsNotATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const base::Status st = term::Run(TestModel{std::make_shared<Recorder>(), nullptr},
                                    RunOptions{fds[0], fds[1], std::nullopt});
  close(fds[0]);
  close(fds[1]);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().code(), base::ErrorCode::kTerminal);
  EXPECT_THAT(st.error().text(), HasSubstr("not a terminal"));
}

}  // namespace
}  // namespace term
