/*
 * Spawns a program, waits for it under a time limit and reads back what it wrote. Run sets up the
 * standard streams as spawn file actions, hands the pid to await, and reads the two output files
 * while their temporary directory still exists. An empty argv or a failed start returns early,
 * with the reason in err and the status left at -1.
 */
#include "support/run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "support/temp_dir.h"

extern char** environ;

namespace test_support {
namespace {

// The result points into the strings of items, so items must outlive it and stay unchanged. The
// null at the end marks the end of the list for posix_spawnp.
std::vector<char*> pointers(std::vector<std::string>& items) {
  std::vector<char*> out;
  for (std::string& item : items) out.push_back(item.data());
  out.push_back(nullptr);
  return out;
}

// Waits for pid to end, for at most `limit`, then kills it. The wait status,
// or nothing when it could not be had.
std::optional<int> await(pid_t pid, std::chrono::milliseconds limit, bool* timedOut) {
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  // The pause doubles from 100 microseconds: 200, 400 and so on to 6400, then stays at 10000.
  // Short programs are noticed quickly and long ones cost few wake-ups.
  std::chrono::microseconds pause(100);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    // An interrupted waitpid goes on to the deadline check like a child that is still running.
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() >= giveUp) break;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
  *timedOut = true;
  ::kill(pid, SIGKILL);
  // Collects the killed child so that no zombie stays behind. If it had ended just before the
  // kill, this gives its real exit status, with timedOut set all the same.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  return status;
}

}  // namespace

RunResult Run(const std::vector<std::string>& argv, const RunOptions& options) {
  RunResult result;
  if (argv.empty()) {
    result.err = "no program to run";
    return result;
  }
  // Files rather than pipes: whatever the program leaves running in the
  // background cannot keep the wait from ending.
  TempDir io;
  const std::string outPath = io / "out";
  const std::string errPath = io / "err";

  std::vector<std::string> args = argv;
  std::vector<char*> cargs = pointers(args);
  // cenv is used only when options.env is set. A set but empty list therefore gives the program an
  // empty environment, while an unset one passes on environ.
  std::vector<std::string> env = options.env.value_or(std::vector<std::string>{});
  std::vector<char*> cenv = pointers(env);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  pid_t pid = -1;
  // posix_spawnp returns the error number rather than setting errno, hence strerror(failed) below.
  const int failed = ::posix_spawnp(&pid, cargs[0], &actions, nullptr, cargs.data(),
                                    options.env ? cenv.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    result.err = "cannot start " + argv[0] + ": " + std::strerror(failed);
    return result;
  }
  const std::optional<int> status = await(pid, options.limit, &result.timedOut);
  if (status && WIFEXITED(*status)) result.status = WEXITSTATUS(*status);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

}  // namespace test_support
