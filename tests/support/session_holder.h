// Another process that takes a session lock and keeps it until it is ended,
// as a running session of the program does.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/system/sessionlock.h"
#include "tests/support/child_deadline.h"

namespace pvtest {

class SessionHolder {
 public:
  // A forked child shares its parent's locks: it takes the lock through a
  // descriptor of its own, as a new process does, so that a lock this
  // process holds is seen held. With `dataFolder` it locks that folder too,
  // as a session of the program does, and holds the lock file where it can
  // be used: the result is the folder's.
  explicit SessionHolder(const std::string& lockPath, const std::string& dataFolder = {}) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      auto result = pv::SessionLockResult::kUnavailable;
      int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NONBLOCK, 0644);
      struct stat st {};
      if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) fd = -1;  // a pipe, a device: not locked
      if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) result = pv::SessionLockResult::kTaken;
      else if (fd >= 0 && errno == EWOULDBLOCK) result = pv::SessionLockResult::kHeldElsewhere;
      if (!dataFolder.empty() && result != pv::SessionLockResult::kHeldElsewhere) {
        const int folder = ::open(dataFolder.c_str(), O_RDONLY | O_DIRECTORY);
        result = pv::SessionLockResult::kUnavailable;
        if (folder >= 0 && ::flock(folder, LOCK_EX | LOCK_NB) == 0) result = pv::SessionLockResult::kTaken;
        else if (folder >= 0 && errno == EWOULDBLOCK) result = pv::SessionLockResult::kHeldElsewhere;
      }
      const char said = static_cast<char>(result);
      (void)!::write(ready[1], &said, 1);
      if (result != pv::SessionLockResult::kTaken) ::_exit(0);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char said = 0;
    if (pid_ > 0 && ::read(ready[0], &said, 1) == 1) result_ = static_cast<pv::SessionLockResult>(said);
    ::close(ready[0]);
  }
  ~SessionHolder() { End(SIGKILL); }
  SessionHolder(const SessionHolder&) = delete;
  SessionHolder& operator=(const SessionHolder&) = delete;

  // What the process found: the lock taken (it holds it until ended),
  // held by another process, or none to be had.
  pv::SessionLockResult Result() const { return result_; }
  bool Holding() const { return result_ == pv::SessionLockResult::kTaken; }
  // Ends the process with `signal` (SIGKILL: nothing of it cleans up) and
  // waits for its end.
  void End(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    WaitForChild(pid_, 30);
    pid_ = -1;
    result_ = pv::SessionLockResult::kUnavailable;
  }

 private:
  pid_t pid_ = -1;
  pv::SessionLockResult result_ = pv::SessionLockResult::kUnavailable;
};

}  // namespace pvtest
