// A file layer for SQLite over the system's own that can be made to answer
// every write with "disk full", and the disk emptied again, at any moment.
// While an instance lives it is the default for databases opened after it.
#pragma once

namespace server_test {

class FullDisk {
 public:
  FullDisk();
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  void Fill();   // from now on every write fails
  void Clear();  // writes work again
  int FailedWrites() const;
};

}  // namespace server_test
