// The data directory belongs to one server at a time: an exclusive lock on
// its file "lock", held for the life of the process and let go by the kernel
// however the process ends. The file names the holder's process id.
#pragma once

#include <string>

#include "base/result.h"

namespace server {

class DataLock {
 public:
  // The lock, or an error naming the directory and, when known, the process
  // that holds it.
  static base::Result<DataLock> Take(const std::string& dir);

  DataLock(DataLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DataLock& operator=(DataLock&&) = delete;
  DataLock(const DataLock&) = delete;
  ~DataLock();

 private:
  explicit DataLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace server
