// A lock a process holds on a file for as long as it runs, so that a second
// process started on the same data can tell that the first one is there.
//
// It is the kernel's advisory lock (flock) on a lock file of its own, never
// on the data file: the kernel lets it go when the holder ends, however it
// ends (a killed holder leaves no stale lock), and it does not touch the
// POSIX locks the database keeps on its file. Within one process the lock is
// shared: taking it again where this process holds it already succeeds, and
// it is let go when the last holder releases it.
#pragma once

namespace pv {

enum class SessionLockResult {
  kTaken,              // this process holds the lock now
  kHeldElsewhere,      // another process holds it
  kUnavailable,        // no lock could be had (no such folder, a read-only
                       // folder without the file, a file system without
                       // locks, no regular file): nobody is known to hold it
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
  // Lets go of the lock this object holds, if any.
  void Release();
  bool Held() const { return held_; }

 private:
  bool held_ = false;
  unsigned long long device_ = 0;
  unsigned long long inode_ = 0;
};

}  // namespace pv
