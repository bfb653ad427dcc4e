// Process facilities on POSIX systems: /proc, stat, posix_spawn.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "app/process.h"

// POSIX leaves the declaration of environ to the program.
extern char** environ;

namespace app::process {

namespace {

// argv and envp for exec: pointers into the strings, ended by a null.
std::vector<char*> CStrings(std::span<const std::string> items) {
  // The pointers lead into the caller's strings, which must outlive the result and stay unchanged.
  // The const_cast only satisfies the char* const[] parameters of posix_spawn.
  std::vector<char*> out;
  out.reserve(items.size() + 1);
  for (const std::string& s : items) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

Conventions SystemConventions() { return Conventions{}; }

std::vector<std::string> Arguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

std::vector<std::string> Environment() {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) env.emplace_back(*e);
  return env;
}

ConsoleOutput PrepareConsoleOutput() { return {}; }

void RestoreConsoleOutput(const ConsoleOutput& /*before*/) {}

void Exit(int status) {
  // _exit does not flush stdio buffers, so output still buffered would be lost without this.
  std::fflush(nullptr);
  _exit(status);
}

std::optional<std::string> OwnExecutable() {
  // readlink cuts a long path off without an error and adds no NUL, so a result that fills the
  // buffer may be incomplete. Only n below the size is accepted; otherwise the buffer doubles, up
  // to 65536. A path of 300 bytes fills 256 and then fits into 512.
  std::string buf(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) < buf.size()) {
      buf.resize(static_cast<size_t>(n));
      return buf;
    }
    if (buf.size() >= 65536) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  // Directories can carry the execute permission too, so access alone would let them through. stat
  // follows links: a link to a regular file counts.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::access(path.c_str(), X_OK) == 0;
}

bool SameDirectory(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  // Inode numbers are unique only within one file system, so the device must match as well.
  return S_ISDIR(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool StartDetached(const std::string& program, std::span<const std::string> argv,
                   std::span<const std::string> env) {
  std::vector<char*> cargv = CStrings(argv);
  std::vector<char*> cenv = CStrings(env);

  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawnattr_t attr;
  if (::posix_spawnattr_init(&attr) != 0) {
    ::posix_spawn_file_actions_destroy(&actions);
    return false;
  }

  // The child performs these actions in the order they were added: the null device replaces
  // descriptors 0 to 2, then everything from 3 up is closed.
  bool ready = ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
               ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
               ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
               ::posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;

  // A session of its own (no controlling terminal of ours), no blocked
  // signals, and the default action for the signals we might ignore or
  // handle, since ignored signals would otherwise stay ignored in the child.
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig :
       {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH}) {
    sigaddset(&defaults, sig);
  }
  // The signal mask and the default set take effect only with their flags set here.
  ready = ready &&
          ::posix_spawnattr_setflags(
              &attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0 &&
          ::posix_spawnattr_setsigmask(&attr, &none) == 0 &&
          ::posix_spawnattr_setsigdefault(&attr, &defaults) == 0;

  bool started = false;
  if (ready) {
    pid_t pid = 0;
    // posix_spawn returns an error number rather than -1, so 0 alone means success. The pid is
    // dropped because nothing here waits for the child.
    started = ::posix_spawn(&pid, program.c_str(), &actions, &attr, cargv.data(), cenv.data()) == 0;
  }
  ::posix_spawnattr_destroy(&attr);
  ::posix_spawn_file_actions_destroy(&actions);
  return started;
}

}  // namespace app::process
