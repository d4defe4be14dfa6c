#include "platform/system/sessionlock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/system/paths_internal.h"

namespace pv {
namespace {

// The lock files and folders this process holds, by device and inode: a
// flock taken through a second descriptor of the same file would wait on
// our own.
struct HeldFile {
  int fd = -1;
  int holders = 0;
};

struct Table {
  std::mutex mu;
  std::map<std::pair<unsigned long long, unsigned long long>, HeldFile> files;
};

// Never destroyed: the application object lets go of its lock while the
// process's statics are being destroyed.
Table& Locks() {
  static Table* table = new Table();
  return *table;
}

// Never waits on a pipe, never becomes the terminal, not passed to programs
// started later (they would hold the lock after this process ended).
constexpr int kOpenCommon = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// Read and write where allowed, else read only (flock needs no more).
int OpenLockFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kOpenCommon, 0644);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | kOpenCommon);
  return fd;
}

int OpenLockFolder(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | kOpenCommon); }

}  // namespace

SessionLockResult SessionLock::Take(const char16_t* path) { return TakeOn(path, false); }

SessionLockResult SessionLock::TakeFolder(const char16_t* folder) { return TakeOn(folder, true); }

SessionLockResult SessionLock::TakeOn(const char16_t* path, bool folder) {
  Release();
  error_ = 0;
  const std::string native = sys::NativePath(path);
  const int fd = folder ? OpenLockFolder(native) : OpenLockFile(native);
  if (fd < 0) {
    error_ = errno;
    return SessionLockResult::kUnavailable;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode))) {
    error_ = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return SessionLockResult::kUnavailable;
  }
  const auto key = std::make_pair(static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino));
  Table& table = Locks();
  std::lock_guard<std::mutex> guard(table.mu);
  auto it = table.files.find(key);
  if (it != table.files.end()) {
    // Ours already. Closing this descriptor leaves the flock alone: it
    // belongs to the one it was taken through.
    ::close(fd);
    ++it->second.holders;
  } else {
    int rc;
    do {
      rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) return SessionLockResult::kHeldElsewhere;
      error_ = error;
      return SessionLockResult::kUnavailable;
    }
    table.files[key] = HeldFile{fd, 1};
  }
  held_ = true;
  device_ = key.first;
  inode_ = key.second;
  return SessionLockResult::kTaken;
}

void SessionLock::Release() {
  if (!held_) return;
  held_ = false;
  Table& table = Locks();
  std::lock_guard<std::mutex> guard(table.mu);
  auto it = table.files.find(std::make_pair(device_, inode_));
  if (it == table.files.end() || --it->second.holders > 0) return;
  ::close(it->second.fd);  // lets the flock go
  table.files.erase(it);
}

}  // namespace pv
