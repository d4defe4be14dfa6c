// A lock a process holds on a file for as long as it runs, so that a second
// process started on the same data can tell that the first one is there.
//
// It is the kernel's advisory lock (flock) on a lock file of its own or on
// the data folder itself, never on the data file: the kernel lets it go
// when the holder ends, however it ends (a killed holder leaves no stale
// lock), and it does not touch the POSIX locks the database keeps on its
// file. Within one process the lock is
// shared: taking it again where this process holds it already succeeds, and
// it is let go when the last holder releases it. The descriptor is never
// passed to programs this process starts: they would hold the lock after it
// ended.
#pragma once

namespace pv {

enum class SessionLockResult {
  kTaken,              // this process holds the lock now
  kHeldElsewhere,      // another process holds it
  kUnavailable,        // no lock could be had (no such folder, a read-only
                       // folder without the file, a file system without
                       // locks, no regular file, a file this user may not
                       // open): nobody is known to hold it
};

class SessionLock {
 public:
  SessionLock() = default;
  ~SessionLock() { Release(); }
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

  // Takes the lock on `path` (either separator) without waiting, making
  // the file when it is missing. The file is never removed: removing it
  // would let a process that opened it before lock a file nobody else sees.
  SessionLockResult Take(const char16_t* path);
  // The same on a folder itself (nothing is made): it can be locked where
  // no lock file can be used, even in a folder this user may only read.
  SessionLockResult TakeFolder(const char16_t* folder);
  // Lets go of the lock this object holds, if any.
  void Release();
  bool Held() const { return held_; }
  // Why the last Take answered kUnavailable: the system's error number
  // (EISDIR or EINVAL for what is no regular file or no folder); else 0.
  int Error() const { return error_; }

 private:
  SessionLockResult TakeOn(const char16_t* path, bool folder);

  bool held_ = false;
  int error_ = 0;
  unsigned long long device_ = 0;
  unsigned long long inode_ = 0;
};

}  // namespace pv
