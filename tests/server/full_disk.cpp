/*
 * Puts a layer between SQLite and the system's files: the constructor copies the default VFS,
 * swaps in its own open and registers the copy as the new default. Files opened through it carry
 * kMethods, whose functions hand their calls on to the inner file; write first looks at the flag
 * that Fill and Clear set. The flag, the counter and both VFS structures are shared by the whole
 * process, so one instance may live at a time.
 */
#include "server/full_disk.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <iostream>

namespace server_test {
namespace {

std::atomic<bool> full{false};
std::atomic<int> failed{0};
sqlite3_vfs* real = nullptr;
sqlite3_vfs layer;

// Our file: the system's file follows it in the same allocation.
struct File {
  // Has to come first: SQLite knows the file by a pointer to this member, and inner() casts that
  // back to File.
  sqlite3_file base;
  sqlite3_file* inner;
};

sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }

int close(sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); }
int read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
  return inner(f)->pMethods->xRead(inner(f), buf, n, at);
}
int write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  // Nothing reaches the inner file, so its content stays as it was. Reads, truncation and syncs go
  // on working.
  if (full) {
    ++failed;
    return SQLITE_FULL;
  }
  return inner(f)->pMethods->xWrite(inner(f), buf, n, at);
}
int truncate(sqlite3_file* f, sqlite3_int64 size) {
  return inner(f)->pMethods->xTruncate(inner(f), size);
}
int sync(sqlite3_file* f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); }
int fileSize(sqlite3_file* f, sqlite3_int64* size) {
  return inner(f)->pMethods->xFileSize(inner(f), size);
}
int lock(sqlite3_file* f, int level) { return inner(f)->pMethods->xLock(inner(f), level); }
int unlock(sqlite3_file* f, int level) { return inner(f)->pMethods->xUnlock(inner(f), level); }
int checkReserved(sqlite3_file* f, int* out) {
  return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
}
int control(sqlite3_file* f, int op, void* arg) {
  return inner(f)->pMethods->xFileControl(inner(f), op, arg);
}
int sectorSize(sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int characteristics(sqlite3_file* f) {
  return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
}
int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, out);
}
int shmLock(sqlite3_file* f, int offset, int n, int flags) {
  return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
}
void shmBarrier(sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); }
int shmUnmap(sqlite3_file* f, int drop) { return inner(f)->pMethods->xShmUnmap(inner(f), drop); }
int fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  return inner(f)->pMethods->xFetch(inner(f), at, n, out);
}
int unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  return inner(f)->pMethods->xUnfetch(inner(f), at, p);
}

// Version 3 tells SQLite that the shared-memory and fetch calls exist too, so the system's methods
// must have them as well.
const sqlite3_io_methods kMethods = {
    3,        close,         read,    write,      truncate,        sync,   fileSize, lock,
    unlock,   checkReserved, control, sectorSize, characteristics, shmMap, shmLock,  shmBarrier,
    shmUnmap, fetch,         unfetch};

int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  File* file = reinterpret_cast<File*>(f);
  file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
  const int rc = real->xOpen(real, name, file->inner, flags, outFlags);
  // SQLite calls xClose if pMethods is set, even after a failed open, so this follows what the
  // inner open left there.
  file->base.pMethods = file->inner->pMethods != nullptr ? &kMethods : nullptr;
  return rc;
}

}  // namespace

FullDisk::FullDisk() {
  real = sqlite3_vfs_find(nullptr);
  layer = *real;
  layer.zName = "full-disk";
  // SQLite allocates this many bytes per file: with 16 for File and 120 for the system's, open
  // gets 136 and the inner file starts at byte 16.
  layer.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
  layer.xOpen = open;
  layer.pNext = nullptr;
  if (sqlite3_vfs_register(&layer, 1) != SQLITE_OK) {
    std::cerr << "full-disk file layer not registered\n";
    std::abort();
  }
  full = false;
  failed = 0;
}

FullDisk::~FullDisk() {
  sqlite3_vfs_unregister(&layer);
  // Registering a VFS again is allowed and makes it the default.
  sqlite3_vfs_register(real, 1);
}

void FullDisk::Fill() { full = true; }
void FullDisk::Clear() { full = false; }
int FullDisk::FailedWrites() const { return failed; }

}  // namespace server_test
