/*
 * Takes an advisory flock on a file in the data directory and records the process id in it. The
 * lock belongs to the open descriptor, so DataLock keeps that open until its destructor closes it.
 */
#include "server/data_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace server {

base::Result<DataLock> DataLock::Take(const std::string& dir) {
  const std::string path = dir + "/lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    return base::Error(base::ErrorCode::kIo,
                       "kann " + path + " nicht öffnen: " + std::strerror(errno));
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because pread and close may overwrite errno.
    const int err = errno;
    char buf[32] = "";
    // One byte stays free for the terminator that strtol needs.
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    ::close(fd);
    std::string holder;
    if (n > 0) {
      buf[n] = '\0';
      const long pid = std::strtol(buf, nullptr, 10);
      if (pid > 0) holder = " (PID " + std::to_string(pid) + ")";
    }
    if (err == EWOULDBLOCK) {
      return base::Error(
          base::ErrorCode::kIo,
          "das Datenverzeichnis " + dir + " gehört schon einem anderen poker-server" + holder);
    }
    return base::Error(base::ErrorCode::kIo,
                       "kann " + path + " nicht sperren: " + std::strerror(err));
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Emptied first, so a shorter id leaves no digits of a longer one behind. This happens only once
  // the lock is held.
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // The lock holds all the same; only the holder's name is missing.
  }
  return DataLock(fd);
}

DataLock::~DataLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace server
