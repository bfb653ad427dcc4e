#include "e2e_support/tmux.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <thread>

extern char** environ;

namespace e2e {

CommandResult RunCommand(const std::vector<std::string>& argv) {
  CommandResult result;
  int pipeFds[2];
  if (argv.empty() || pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  std::vector<std::string> args = argv;
  std::vector<char*> cargs;
  for (std::string& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  pid_t pid = -1;
  const int err = posix_spawnp(&pid, cargs[0], &actions, nullptr, cargs.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (err != 0) {
    close(pipeFds[0]);
    result.out = "cannot start " + argv[0];
    return result;
  }
  char buf[4096];
  while (true) {
    const ssize_t n = read(pipeFds[0], buf, sizeof(buf));
    if (n > 0) {
      result.out.append(buf, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string ShellQuote(std::string_view s) {
  std::string out = "'";
  for (const char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "poker-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

base::Result<std::unique_ptr<Tmux>> Tmux::Start(const std::string& command, const Options& options) {
  std::random_device random;
  const std::string socket =
      "poker-e2e-" + std::to_string(getpid()) + "-" + std::to_string(random() % 1000000000u);
  std::unique_ptr<Tmux> tmux(new Tmux(socket));
  // One invocation, so that remain-on-exit holds before the command can end.
  std::vector<std::string> args = {"start-server", ";", "set-option", "-g", "remain-on-exit", "on", ";",
                                   "new-session",  "-d", "-s",        "e2e", "-x",             std::to_string(options.width),
                                   "-y",           std::to_string(options.height)};
  for (const std::string& e : options.env) {
    args.push_back("-e");
    args.push_back(e);
  }
  args.push_back(command);
  const CommandResult started = tmux->Call(args);
  if (started.status != 0) {
    return base::Error(base::ErrorCode::kInvalidArgument, "tmux did not start: " + started.out);
  }
  return tmux;
}

Tmux::~Tmux() { Call({"kill-server"}); }

CommandResult Tmux::Call(std::vector<std::string> args) const {
  std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCommand(argv);
}

base::Status Tmux::SendKeys(const std::vector<std::string>& keys) const {
  std::vector<std::string> args = {"send-keys", "-t", "e2e"};
  args.insert(args.end(), keys.begin(), keys.end());
  const CommandResult r = Call(args);
  if (r.status != 0) return base::Error(base::ErrorCode::kIo, "tmux send-keys failed: " + r.out);
  return {};
}

base::Status Tmux::SendText(std::string_view text) const {
  const CommandResult r = Call({"send-keys", "-t", "e2e", "-l", std::string(text)});
  if (r.status != 0) return base::Error(base::ErrorCode::kIo, "tmux send-keys failed: " + r.out);
  return {};
}

std::string Tmux::Capture() const { return Call({"capture-pane", "-p", "-t", "e2e"}).out; }

std::string Tmux::Format(std::string_view format) const {
  std::string out = Call({"display-message", "-p", "-t", "e2e", std::string(format)}).out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool Tmux::WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool Tmux::WaitForText(std::string_view text, std::chrono::milliseconds timeout) const {
  return WaitFor([&] { return Capture().find(text) != std::string::npos; }, timeout);
}

bool Tmux::WaitForFormat(std::string_view format, std::string_view value, std::chrono::milliseconds timeout) const {
  return WaitFor([&] { return Format(format) == value; }, timeout);
}

}  // namespace e2e
