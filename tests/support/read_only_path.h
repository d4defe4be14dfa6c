// A folder or a file made read-only for a test while it lives: by its mode
// for a user, by the immutable attribute for root (whom no mode stops), or
// not at all where the file system has no such attribute (Made() says).
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace pvtest {

class ReadOnlyForTest {
 public:
  explicit ReadOnlyForTest(const std::string& path) : path_(path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return;
    mode_ = st.st_mode & 07777;
    if (::geteuid() != 0) {
      made_ = ::chmod(path.c_str(), mode_ & ~0222) == 0;
      return;
    }
    immutable_ = made_ = SetImmutable(true);
  }
  ~ReadOnlyForTest() {
    if (!made_) return;
    if (immutable_) SetImmutable(false);
    else ::chmod(path_.c_str(), mode_);
  }
  ReadOnlyForTest(const ReadOnlyForTest&) = delete;
  ReadOnlyForTest& operator=(const ReadOnlyForTest&) = delete;
  bool Made() const { return made_; }

 private:
  bool SetImmutable(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }

  std::string path_;
  mode_t mode_ = 0;
  bool made_ = false;
  bool immutable_ = false;
};

}  // namespace pvtest
