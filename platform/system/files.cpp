/*
 * Win32-style file, search and path calls carried out with POSIX system calls on UTF-8 paths with
 * forward slashes. A typical call converts its UTF-16 path with NativePath, makes the system call,
 * and turns errno into a Win32 code for SetLastError. Copies, and moves between file systems, go
 * through CopyBytes, which builds a temporary file and renames it into place. A search reads and
 * sorts the folder once in FindFirstFileW, then hands out entries until FindClose frees it. Two
 * mutexes guard the state that calls share: the fallback set of hidden paths and the table of open
 * searches.
 */
#include "platform/system/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/base/handletable.h"
#include "platform/system/modules.h"
#include "platform/system/paths_internal.h"
#include "platform/system/sysutil.h"

using pv::sys::FromUtf8;
using pv::sys::NativePath;
using pv::sys::ToUtf8;

namespace pv::sys {

namespace {
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}
}  // namespace

// HOME wins when it is set and not empty, then the password database entry of the real user, then
// /tmp.
std::string HomeFolder() {
  std::string h = Env("HOME");
  if (!h.empty()) return h;
  if (struct passwd* pw = ::getpwuid(::getuid())) return pw->pw_dir;
  return "/tmp";
}

std::string ConfigFolder() {
  std::string base = Env("XDG_CONFIG_HOME");
  // A relative XDG path is ignored, as the XDG base directory rules ask; otherwise the result
  // would depend on the current directory.
  if (base.empty() || base[0] != '/') base = HomeFolder() + "/.config";
  return base + "/Pravenor";
}

std::string DataHome() {
  std::string base = Env("XDG_DATA_HOME");
  if (base.empty() || base[0] != '/') base = HomeFolder() + "/.local/share";
  return base;
}

// The running binary's path, with its folder replaced by PRAVENOR_HOME when that is set. With
// PRAVENOR_HOME "/opt/x/" and a binary "/usr/bin/app" the result is "/opt/x/app". The result holds
// at least one slash even when readlink fails, and ProgramFolder relies on that because it does
// not test for a missing one.
std::string ExecutablePath() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink writes no terminating zero, so the string is built from the returned length.
  std::string exe = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string("/pravenor");
  std::string home = Env("PRAVENOR_HOME");
  if (!home.empty()) {
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return home + "/" + exe.substr(exe.rfind('/') + 1);
  }
  return exe;
}

std::string NativePath(const char16_t* path) {
  std::string p = ToUtf8(View(path));
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

}  // namespace pv::sys

namespace pv {

std::u16string NormalizePath(std::u16string_view path) {
  std::u16string p(path);
  std::replace(p.begin(), p.end(), u'\\', u'/');
  return p;
}

// Joins with exactly one slash between the parts, whatever separators they bring: "a\" and "\b"
// give "a/b", and "/" and "b" give "/b". Leading separators of the second part are dropped, so an
// absolute second part does not replace the first; PathCombineW handles that case before it calls
// here. With an empty first part the result is the second part without its leading slashes.
std::u16string JoinPath(std::u16string_view a, std::u16string_view b) {
  std::u16string left = NormalizePath(a);
  std::u16string right = NormalizePath(b);
  while (!left.empty() && left.back() == u'/' && left.size() > 1) left.pop_back();
  std::size_t skip = 0;
  while (skip < right.size() && right[skip] == u'/') ++skip;
  right.erase(0, skip);
  if (left.empty()) return right;
  if (right.empty()) return left;
  if (left.back() == u'/') return left + right;
  return left + u"/" + right;
}

// The folder the binary really lies in: unlike ProgramFolder it does not look at PRAVENOR_HOME,
// except when the link cannot be read and it falls back to ProgramFolder.
std::u16string InstalledFolder() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ProgramFolder();
  const std::string exe(buf, static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return ProgramFolder();
  return FromUtf8(slash == 0 ? std::string("/") : exe.substr(0, slash));
}

std::u16string ProgramFolder() {
  std::string exe = sys::ExecutablePath();
  std::size_t slash = exe.rfind('/');
  return FromUtf8(slash == 0 ? std::string("/") : exe.substr(0, slash));
}

// Follows symbolic links, so a dangling link counts as Missing, as does a path that stat cannot
// reach for another reason, such as a folder without search permission. Character and block
// devices are what is left for Device.
FileKind FileKindOf(std::u16string_view path) {
  struct stat st {};
  if (::stat(pv::sys::ToUtf8(NormalizePath(path)).c_str(), &st) != 0) return FileKind::Missing;
  if (S_ISREG(st.st_mode)) return FileKind::Regular;
  if (S_ISDIR(st.st_mode)) return FileKind::Directory;
  if (S_ISFIFO(st.st_mode)) return FileKind::Pipe;
  if (S_ISSOCK(st.st_mode)) return FileKind::Socket;
  return FileKind::Device;
}

// Case-insensitive match of the whole name. For "*.txt" against "a.b.txt", the star is noted at 0
// and the rest of the pattern is tried from "a", then from the first dot, where "t" fails against
// "b". Each failure moves `mark` one unit on and retries from just after the star, until ".txt"
// fits at the end.
bool MatchWildcard(std::u16string_view pattern, std::u16string_view name) {
  // Iterative matcher with one backtrack point per '*'.
  std::size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || sys::UpperUnit(pattern[p]) == sys::UpperUnit(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      mark = n;
    } else if (star != std::u16string_view::npos) {
      // Let the last star swallow one more unit and try the rest of the pattern again. Earlier
      // stars need no second look: a later star can absorb whatever they would have.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // The name is used up; the match holds only if nothing but stars was left in the pattern.
  return p == pattern.size();
}

// Picks a free name beside `path` for setting a damaged file aside; it creates and moves nothing.
// The stamp is UTC, and when the name is taken "-1", "-2" and so on are tried.
std::string DamagedCopyName(const std::string& path) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string aside = path + ".corrupt-" + stamp;
  struct stat st {};
  // lstat rather than stat, so that a dangling symbolic link also counts as a taken name.
  for (int n = 1; ::lstat(aside.c_str(), &st) == 0; ++n) aside = path + ".corrupt-" + stamp + "-" + std::to_string(n);
  return aside;
}

}  // namespace pv

namespace {

// Codes without a case of their own end as ERROR_INVALID_FUNCTION. ENOENT alone cannot tell a
// missing file from a missing folder, so callers that have the path go through FailErrno. EXDEV is
// not listed here; MoveFileExW deals with it itself.
DWORD ErrnoToError(int e) {
  switch (e) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EBUSY:
      return ERROR_SHARING_VIOLATION;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    default:
      return ERROR_INVALID_FUNCTION;
  }
}

// ENOENT on a path whose folder is missing is "path not found".
DWORD MissingError(const std::string& path) {
  std::size_t slash = path.rfind('/');
  // With no slash, or only the leading one, the folder is the current directory or the root, so
  // only the file itself can be missing.
  if (slash == std::string::npos || slash == 0) return ERROR_FILE_NOT_FOUND;
  struct stat st {};
  if (::stat(path.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
  return ERROR_FILE_NOT_FOUND;
}

// Always returns FALSE, so that a caller can set the error and leave in one statement.
BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

BOOL FailErrno(int e, const std::string& path) { return Fail(e == ENOENT ? MissingError(path) : ErrnoToError(e)); }

// Whole 100 ns ticks; the remainder is cut off. The Unix epoch itself becomes 116444736000000000,
// which is split into high 0x019DB1DE and low 0xD53E8000.
FILETIME ToFileTime(const struct timespec& ts) {
  // FILETIME counts 100 ns from 1601-01-01; the Unix epoch is 11644473600 s later.
  long long v = (static_cast<long long>(ts.tv_sec) + 11644473600LL) * 10000000LL + ts.tv_nsec / 100;
  return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFF), static_cast<DWORD>(static_cast<unsigned long long>(v) >> 32)};
}

// Hidden records for file systems without user extended attributes.
std::mutex g_hiddenMutex;
// Hold g_hiddenMutex while using the set. It is never freed, so it stays usable while other
// statics are destroyed at exit. Entries are path strings as the callers gave them, so two
// spellings of one file are two entries, and they last only as long as the process.
std::set<std::string>& HiddenFallback() {
  static auto* s = new std::set<std::string>;
  return *s;
}
constexpr char kHiddenAttr[] = "user.pravenor.hidden";

// The attribute on the file decides when it can be read as exactly one byte; only otherwise is the
// fallback set asked. Symbolic links are followed.
bool RecordedHidden(const std::string& path) {
  char v = 0;
  if (::getxattr(path.c_str(), kHiddenAttr, &v, 1) == 1) return v == '1';
  std::lock_guard<std::mutex> g(g_hiddenMutex);
  return HiddenFallback().count(path) != 0;
}

void RecordHidden(const std::string& path, bool hidden) {
  int r = hidden ? ::setxattr(path.c_str(), kHiddenAttr, "1", 1, 0) : ::removexattr(path.c_str(), kHiddenAttr);
  std::lock_guard<std::mutex> g(g_hiddenMutex);
  // Only a file that exists but cannot carry the attribute goes into the set. In the other cases
  // the entry is erased, so that an old one cannot keep a file hidden after its attribute was
  // written or its hidden state cleared.
  if (r != 0 && hidden && errno != ENOENT) {
    HiddenFallback().insert(path);
  } else {
    HiddenFallback().erase(path);
  }
}

// `st` must describe `path`; the name is needed as well, because a leading dot hides a file just
// as a record does. Read-only means that the owner's write bit is off, not that this process may
// not write. NORMAL is used only when no other attribute applies.
DWORD AttributesOf(const std::string& path, const struct stat& st) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  std::string base = path.substr(path.rfind('/') + 1);
  if ((base.size() > 1 && base[0] == '.' && base != "..") || RecordedHidden(path)) a |= FILE_ATTRIBUTE_HIDDEN;
  if (a == 0) a = FILE_ATTRIBUTE_NORMAL;
  return a;
}

// Copies a regular file through a temporary file beside the target and a
// rename, so the target is either what it was or the whole copy. The source
// is opened without blocking and checked on the opened descriptor: a named
// pipe would otherwise hold the copy forever, and a device has no end.
// Holes stay holes (SEEK_DATA/SEEK_HOLE): only the data is read and written.
// `progress` is told after each chunk (and each hole); false cancels, and
// the temporary file goes.
constexpr off_t kCopyChunk = 1 << 20;

// Passed by value into CopyBytes, so `quiet` lasts for one copy. The caller keeps `cancel` alive
// until the copy returns.
struct CopyProgress {
  LPPROGRESS_ROUTINE routine = nullptr;
  LPVOID data = nullptr;
  LPBOOL cancel = nullptr;
  bool quiet = false;
};

LARGE_INTEGER Large(long long v) {
  LARGE_INTEGER l{};
  l.QuadPart = v;
  return l;
}

// False when the caller cancels (or stops) the copy.
bool TellProgress(CopyProgress& p, long long total, long long done) {
  // Another thread may set the flag during the copy, hence the atomic load. It is tested before
  // the quiet check, so a copy stays cancellable after its routine has asked for silence.
  if (p.cancel && __atomic_load_n(p.cancel, __ATOMIC_ACQUIRE)) return false;
  if (!p.routine || p.quiet) return true;
  const DWORD answer =
      p.routine(Large(total), Large(done), Large(total), Large(done), 1, CALLBACK_CHUNK_FINISHED, nullptr, nullptr, p.data);
  if (answer == PROGRESS_QUIET) p.quiet = true;
  // Any other answer, cancel or stop alike, ends the copy, and CopyBytes then removes the
  // temporary file.
  return answer == PROGRESS_CONTINUE || answer == PROGRESS_QUIET;
}

// Repeats until all bytes are out, because pwrite may write fewer than asked. A signal that
// interrupts it before any byte is written only causes a retry.
bool WriteAllAt(int fd, const char* data, size_t size, off_t at) {
  while (size > 0) {
    ssize_t n = ::pwrite(fd, data, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    at += n;
  }
  return true;
}

// Copies [from, to) of `in` to the same place of `out`; false on an error
// (errno set) or a cancel (*cancelled).
bool CopyRange(int in, int out, off_t from, off_t to, long long total, CopyProgress& p, std::vector<char>& buffer,
               bool* cancelled) {
  while (from < to) {
    const size_t want = static_cast<size_t>(std::min<off_t>(to - from, static_cast<off_t>(buffer.size())));
    ssize_t n = ::pread(in, buffer.data(), want, from);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;  // the file shrank meanwhile: the copy ends where it ends
    if (!WriteAllAt(out, buffer.data(), static_cast<size_t>(n), from)) return false;
    from += n;
    if (!TellProgress(p, total, from)) {
      *cancelled = true;
      return false;
    }
  }
  return true;
}

// Replaces an existing target without asking, since rename does; callers test beforehand whether
// that is allowed. On failure *error holds a Win32 code and last-error is left to the caller.
bool CopyBytes(const std::string& from, const std::string& to, DWORD* error, CopyProgress progress = {}) {
  int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (in < 0) {
    *error = errno == ENOENT ? MissingError(from) : ErrnoToError(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = S_ISDIR(st.st_mode) ? ERROR_ACCESS_DENIED : ERROR_BAD_FILE_TYPE;
    ::close(in);
    return false;
  }
  ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);
  // The process id keeps two processes apart and the counter two copies within one process, so
  // simultaneous copies to one target do not share a temporary file. O_EXCL below refuses a name
  // that exists already.
  static std::atomic<unsigned> counter{0};
  const std::string temp = to + ".copy-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  // Only the owner can open the file while it is filled; the source's permission bits are put on
  // once copying has ended.
  int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    struct stat dst {};
    std::size_t slash = to.rfind('/');
    bool folderMissing = slash != std::string::npos && slash > 0 && ::stat(to.substr(0, slash).c_str(), &dst) != 0;
    *error = folderMissing ? ERROR_PATH_NOT_FOUND : ErrnoToError(errno);
    ::close(in);
    return false;
  }
  const long long total = st.st_size;
  bool cancelled = false;
  int failure = 0;  // errno of the first error
  // The buffer is as large as the file, within 1 byte and 1 MiB: a 10-byte file takes 10 bytes, a
  // 5 MiB file takes 1 MiB and five or more reads.
  std::vector<char> buffer(static_cast<size_t>(std::min<off_t>(std::max<off_t>(st.st_size, 1), kCopyChunk)));
  // Gathers the steps that can fail, so that closing and removing the temporary file is written
  // once, after it.
  auto copy = [&]() -> bool {
    // The whole length first: what is not written stays a hole.
    if (::ftruncate(out, st.st_size) != 0) return false;
    // The assignment sets the flag and its negation returns false, which tells a cancel from an
    // error.
    if (!TellProgress(progress, total, 0)) return !(cancelled = true);
    // Each turn handles one stretch of data and the hole before it. With data in the first and
    // third MiB of a 3 MiB file, the first turn copies 0 to 1 MiB; the second finds data at 2 MiB,
    // reports the skipped hole as progress and copies up to 3 MiB. The size read at the start is
    // the limit, so bytes appended meanwhile are not copied.
    for (off_t at = 0; at < st.st_size;) {
      off_t data = ::lseek(in, at, SEEK_DATA);
      off_t hole = st.st_size;
      if (data < 0) {
        if (errno == ENXIO) break;  // nothing but a hole to the end
        data = at;                  // no hole support: all of it is data
      } else {
        hole = ::lseek(in, data, SEEK_HOLE);
        // Without an answer, or with one past the starting size, the data is taken to run to that
        // size.
        if (hole < 0 || hole > st.st_size) hole = st.st_size;
      }
      if (data >= st.st_size) break;
      if (data > at && !TellProgress(progress, total, data)) return !(cancelled = true);
      if (!CopyRange(in, out, data, hole, total, progress, buffer, &cancelled)) return false;
      at = hole;
    }
    if (!TellProgress(progress, total, total)) return !(cancelled = true);
    // The contents must reach the disk before the rename; otherwise a crash could leave the
    // target's name on an incomplete file.
    return ::fsync(out) == 0;
  };
  bool ok = copy();
  // Keep errno now, because the calls that follow may overwrite it.
  if (!ok && !cancelled) failure = errno;
  ::fchmod(out, st.st_mode & 07777);
  ::close(out);
  ::close(in);
  if (ok && ::rename(temp.c_str(), to.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    *error = cancelled ? ERROR_REQUEST_ABORTED : failure == ENOSPC ? ERROR_DISK_FULL : ErrnoToError(failure);
    return false;
  }
  return true;
}

// The matching names are a snapshot taken when the search opens, and `next` is the index of the
// one to try next. Files created later do not appear; files deleted since are skipped when their
// turn comes.
struct FindState {
  std::string folder;
  std::vector<std::string> names;
  std::size_t next = 0;
};

// Open searches by their generation-tagged handle, so a closed search's
// handle reaches neither freed memory nor the search opened next. `mutex`
// guards the table and every search in it.
struct FindTable {
  std::mutex mutex;
  pv::detail::HandleTable<FindState> searches{pv::detail::HandleTag::FindFile};
};

// The table is never freed, so searches can still be closed during exit. Lock its mutex before
// touching `searches`.
FindTable& Finds() {
  static FindTable& t = *new FindTable;
  return t;
}

// False means that the entry should be skipped: it vanished after the folder was read, or it is a
// symbolic link whose target cannot be reached. Other links are described by their target. `d` is
// untouched on false.
bool FillFindData(const FindState& f, const std::string& name, LPWIN32_FIND_DATAW d) {
  std::string full = f.folder + "/" + name;
  struct stat st {};
  if (::lstat(full.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode) && ::stat(full.c_str(), &st) != 0) return false;
  std::memset(d, 0, sizeof *d);
  d->dwFileAttributes = AttributesOf(full, st);
  // "folder/." is the folder itself, so a hidden record on it would otherwise show up on its "."
  // entry.
  if (name == "." || name == "..") d->dwFileAttributes &= ~FILE_ATTRIBUTE_HIDDEN;
  if (d->dwFileAttributes == 0) d->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
  // struct stat has no creation time, so the last write time stands in for it.
  d->ftCreationTime = ToFileTime(st.st_mtim);
  d->ftLastAccessTime = ToFileTime(st.st_atim);
  d->ftLastWriteTime = ToFileTime(st.st_mtim);
  unsigned long long size = S_ISDIR(st.st_mode) ? 0 : static_cast<unsigned long long>(st.st_size);
  // The size is split into two 32-bit halves: 5 GiB is 0x140000000, which gives high 1 and low
  // 0x40000000.
  d->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  d->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
  std::u16string wide = FromUtf8(name);
  std::size_t n = std::min<std::size_t>(wide.size(), MAX_PATH - 1);
  std::memcpy(d->cFileName, wide.data(), n * 2);
  d->cFileName[n] = 0;
  return true;
}

// The result counts the terminating zero only when the buffer is missing or too small. For "/tmp/"
// a size of 5 returns 6 and writes nothing, while a size of 6 stores the text and returns 5.
DWORD CopyString(const std::u16string& s, LPWSTR buffer, DWORD size) {
  // Shared rule of GetTempPath and friends: the size needed when too short.
  if (!buffer || size < s.size() + 1) return static_cast<DWORD>(s.size() + 1);
  std::memcpy(buffer, s.data(), s.size() * 2);
  buffer[s.size()] = 0;
  return static_cast<DWORD>(s.size());
}

}  // namespace

// A null module means the program itself. The path of a built-in module is put together from the
// program folder and its name, without checking that such a file exists.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  std::u16string path;
  if (!module || module == pv::GetProgramModule()) {
    path = FromUtf8(pv::sys::ExecutablePath());
  } else {
    std::u16string name;
    if (!pv::GetBuiltinModuleName(module, &name)) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path = pv::JoinPath(pv::ProgramFolder(), name);
  }
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // A path that is too long is cut to fit and still terminated, and the full buffer size is
  // returned: 20 units into a buffer of 8 store 7 and a zero and return 8. A complete copy returns
  // less than `size`, so callers can tell the two apart.
  if (path.size() + 1 > size) {
    std::memcpy(buffer, path.data(), (size - 1) * 2);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, path.data(), path.size() * 2);
  buffer[path.size()] = 0;
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  const char* t = std::getenv("TMPDIR");
  // A relative TMPDIR is ignored. The result ends in a slash so that a file name can be appended
  // directly.
  std::string dir = (t && t[0] == '/') ? t : "/tmp";
  if (dir.back() != '/') dir += '/';
  return CopyString(FromUtf8(dir), buffer, size);
}

// With a nonzero `unique` the name is only composed: no file is created and nothing checks whether
// one exists. With zero a free number is searched for, and an empty file is created to claim its
// name. Only the first three units of the prefix are used, and `out` must hold MAX_PATH units.
UINT GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR out) {
  if (!folder || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string dir = pv::NormalizePath(pv::sys::View(folder));
  std::u16string pre(pv::sys::View(prefix).substr(0, 3));
  static std::atomic<unsigned> counter{0};
  auto compose = [&](unsigned number) {
    // The number is masked to 16 bits, so at most four hex digits and the zero are written.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", number & 0xFFFF);
    return pv::JoinPath(dir, pre + FromUtf8(hex) + u".tmp");
  };
  if (unique != 0) {
    std::u16string p = compose(unique);
    if (p.size() >= MAX_PATH) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return 0;
    }
    std::memcpy(out, p.c_str(), (p.size() + 1) * 2);
    return unique & 0xFFFF;
  }
  struct stat st {};
  std::string nativeDir = NativePath(dir.c_str());
  if (::stat(nativeDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  // The process id and a counter scatter the starting points, so that processes and repeated calls
  // seldom begin at the same number. The loop below wraps at 0xFFFF and visits each 16-bit number
  // once.
  unsigned start = (static_cast<unsigned>(::getpid()) * 2654435761u + counter++ * 40503u) & 0xFFFF;
  for (unsigned i = 0; i < 0x10000; ++i) {
    unsigned number = (start + i) & 0xFFFF;
    // Zero is the return value for failure, so it cannot serve as a number.
    if (number == 0) continue;
    std::u16string p = compose(number);
    if (p.size() >= MAX_PATH) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return 0;
    }
    // O_EXCL tests and creates in one step, so two callers cannot both get the same name. EEXIST
    // moves on to the next number; another error would only repeat and ends the search.
    int fd = ::open(ToUtf8(p).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      std::memcpy(out, p.c_str(), (p.size() + 1) * 2);
      return number;
    }
    if (errno != EEXIST) {
      SetLastError(ErrnoToError(errno));
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
  return CopyFileExW(from, to, nullptr, nullptr, nullptr, failIfExists ? COPY_FILE_FAIL_IF_EXISTS : 0);
}

BOOL CopyFileExW(LPCWSTR from, LPCWSTR to, LPPROGRESS_ROUTINE progress, LPVOID data, LPBOOL cancel, DWORD flags) {
  if (!from || !to) return Fail(ERROR_INVALID_PARAMETER);
  std::string src = NativePath(from), dst = NativePath(to);
  struct stat a {
  }, b{};
  if (::stat(src.c_str(), &a) != 0) return FailErrno(errno, src);
  if (::stat(dst.c_str(), &b) == 0) {
    if (flags & COPY_FILE_FAIL_IF_EXISTS) return Fail(ERROR_FILE_EXISTS);
    // Both paths lead to one file, through a hard or symbolic link or another spelling.
    if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return Fail(ERROR_SHARING_VIOLATION);
    // The rename at the end of CopyBytes needs write permission on the folder only, so it would
    // replace a read-only target; that has to be refused here.
    if (S_ISDIR(b.st_mode) || !(b.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
  }
  DWORD error = 0;
  if (!CopyBytes(src, dst, &error, CopyProgress{progress, data, cancel})) return Fail(error);
  return TRUE;
}

BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) return Fail(ERROR_NOT_SUPPORTED);
  if (!from || !to) return Fail(ERROR_INVALID_PARAMETER);
  std::string src = NativePath(from), dst = NativePath(to);
  struct stat a {};
  // lstat, because rename moves a symbolic link itself and not its target; a dangling link can be
  // moved too.
  if (::lstat(src.c_str(), &a) != 0) return FailErrno(errno, src);
  bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
  int r;
  if (replace) {
    struct stat b {};
    if (::stat(dst.c_str(), &b) == 0 && S_ISDIR(b.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    r = ::rename(src.c_str(), dst.c_str());
  } else {
    // The kernel refuses an existing target in the same step as the rename, so nothing can slip in
    // between a test and the move.
    r = ::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE);
    if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // File systems without no-replace renames: a hard link refuses an
      // existing target just the same.
      struct stat b {};
      if (::lstat(dst.c_str(), &b) == 0) return Fail(ERROR_ALREADY_EXISTS);
      r = ::rename(src.c_str(), dst.c_str());
    }
  }
  if (r == 0) {
    // An attribute travels with the file. The source path no longer exists here, so RecordedHidden
    // answers from the fallback set, whose entry is by path and has to be carried over to the new
    // name.
    if (RecordedHidden(src)) RecordHidden(dst, true), RecordHidden(src, false);
    return TRUE;
  }
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  // rename cannot cross file systems. Only regular files are copied instead, and only when the
  // caller allows it; the source is removed after the copy has completed, so a failed copy leaves
  // it in place.
  if (errno == EXDEV && S_ISREG(a.st_mode) && (flags & MOVEFILE_COPY_ALLOWED)) {
    struct stat b {};
    if (!replace && ::stat(dst.c_str(), &b) == 0) return Fail(ERROR_ALREADY_EXISTS);
    DWORD error = 0;
    if (!CopyBytes(src, dst, &error)) return Fail(error);
    ::unlink(src.c_str());
    return TRUE;
  }
  if (errno == EXDEV) return Fail(ERROR_NOT_SAME_DEVICE);
  // The source was found above, so a missing path at this point is looked for on the target's
  // side.
  return FailErrno(errno, dst);
}

BOOL MoveFileW(LPCWSTR from, LPCWSTR to) { return MoveFileExW(from, to, MOVEFILE_COPY_ALLOWED); }

BOOL DeleteFileW(LPCWSTR path) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER);
  std::string p = NativePath(path);
  struct stat st {};
  // lstat, so that a symbolic link is deleted itself, even one that points to a folder or to
  // nothing.
  if (::lstat(p.c_str(), &st) != 0) return FailErrno(errno, p);
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (::unlink(p.c_str()) != 0) return FailErrno(errno, p);
  std::lock_guard<std::mutex> g(g_hiddenMutex);
  // Without this a new file of the same name would start out hidden.
  HiddenFallback().erase(p);
  return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER);
  std::string p = NativePath(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  // For mkdir ENOENT means that a parent folder is missing, so it is reported as a path error
  // directly. Only the last folder is created, never its parents.
  if (::mkdir(p.c_str(), 0777) != 0) return errno == ENOENT ? Fail(ERROR_PATH_NOT_FOUND) : FailErrno(errno, p);
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER);
  std::string p = NativePath(path);
  if (::rmdir(p.c_str()) != 0) return errno == ENOTDIR ? Fail(ERROR_DIRECTORY) : FailErrno(errno, p);
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR path) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::string p = NativePath(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) {
    FailErrno(errno, p);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(p, st);
}

BOOL GetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  if (!path || !info || level != GetFileExInfoStandard) return Fail(ERROR_INVALID_PARAMETER);
  std::string p = NativePath(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return FailErrno(errno, p);
  auto* d = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
  d->dwFileAttributes = AttributesOf(p, st);
  d->ftCreationTime = ToFileTime(st.st_mtim);
  d->ftLastAccessTime = ToFileTime(st.st_atim);
  d->ftLastWriteTime = ToFileTime(st.st_mtim);
  unsigned long long size = S_ISDIR(st.st_mode) ? 0 : static_cast<unsigned long long>(st.st_size);
  d->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  d->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
  return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER);
  std::string p = NativePath(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return FailErrno(errno, p);
  mode_t mode = st.st_mode & 07777;
  // Read-only takes the write bits from owner, group and others, but clearing it gives back only
  // the owner's: 0664 becomes 0444 and then 0644.
  mode_t want = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
  if (want != mode && ::chmod(p.c_str(), want) != 0) return FailErrno(errno, p);
  RecordHidden(p, (attributes & FILE_ATTRIBUTE_HIDDEN) != 0);
  return TRUE;
}

// Splits the pattern at its last separator: "docs\*.txt" searches folder "docs" with mask "*.txt".
// Wildcards work only in the last part. The first entry is returned right away in `data`, and the
// handle must go to FindClose.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string pat = pv::NormalizePath(pv::sys::View(pattern));
  std::size_t slash = pat.rfind(u'/');
  std::u16string folder = slash == std::u16string::npos ? u"." : (slash == 0 ? u"/" : pat.substr(0, slash));
  std::u16string mask = slash == std::u16string::npos ? pat : pat.substr(slash + 1);
  // By Win32 custom "*.*" also matches names without a dot, which the plain matcher would reject.
  if (mask == u"*.*") mask = u"*";
  if (mask.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto state = std::make_unique<FindState>();
  state->folder = ToUtf8(folder);
  DIR* dir = ::opendir(state->folder.c_str());
  if (!dir) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrnoToError(errno));
    return INVALID_HANDLE_VALUE;
  }
  while (struct dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (pv::MatchWildcard(mask, FromUtf8(name))) state->names.push_back(name);
  }
  ::closedir(dir);
  // "." and ".." come first, then the names without regard to case. Names that differ only in case
  // are ordered by their bytes, so the order does not depend on how readdir listed them.
  std::sort(state->names.begin(), state->names.end(), [](const std::string& a, const std::string& b) {
    auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    int c = pv::sys::CompareNoCase(FromUtf8(a), FromUtf8(b));
    return c != 0 ? c < 0 : a < b;
  });
  while (state->next < state->names.size()) {
    if (FillFindData(*state, state->names[state->next++], data)) {
      std::lock_guard<std::mutex> lock(Finds().mutex);
      uintptr_t handle = Finds().searches.Add(state.get());
      if (!handle) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
      }
      // The table keeps a plain pointer, so ownership is given up only after Add has succeeded; on
      // failure the unique_ptr still frees the search.
      state.release();
      SetLastError(ERROR_SUCCESS);
      return reinterpret_cast<HANDLE>(handle);
    }
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return INVALID_HANDLE_VALUE;
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data) {
  // Held for the whole call, so another thread cannot close the search, or step it, while an entry
  // is being filled.
  std::lock_guard<std::mutex> lock(Finds().mutex);
  FindState* state = Finds().searches.Find(reinterpret_cast<uintptr_t>(find));
  if (!state || !data) return Fail(ERROR_INVALID_HANDLE);
  while (state->next < state->names.size()) {
    if (FillFindData(*state, state->names[state->next++], data)) return TRUE;
  }
  return Fail(ERROR_NO_MORE_FILES);
}

BOOL FindClose(HANDLE find) {
  std::unique_ptr<FindState> state;
  {
    std::lock_guard<std::mutex> lock(Finds().mutex);
    const uintptr_t handle = reinterpret_cast<uintptr_t>(find);
    // Takes ownership back from the table. Lookup and removal share one lock, so of two threads
    // closing the same handle one gets the search and the other ERROR_INVALID_HANDLE. The search
    // is freed after the lock is released.
    state.reset(Finds().searches.Find(handle));
    if (!state) return Fail(ERROR_INVALID_HANDLE);
    Finds().searches.Remove(handle);
  }
  return TRUE;
}

namespace pv {
void SetFindHandleReuseLastFreedForTesting(bool on) {
  std::lock_guard<std::mutex> lock(Finds().mutex);
  Finds().searches.SetReuseLastFreedForTesting(on);
}
}  // namespace pv

// ---- path helpers ---------------------------------------------------------------------------

namespace {
bool IsSep(char16_t c) { return c == u'/' || c == u'\\'; }

// Copies the terminating zero too and checks no size: the caller makes sure that `dest` is large
// enough.
void Store(LPWSTR dest, const std::u16string& s) { std::memcpy(dest, s.c_str(), (s.size() + 1) * 2); }
}  // namespace

BOOL PathFileExistsW(LPCWSTR path) {
  if (!path) return FALSE;
  struct stat st {};
  return ::stat(NativePath(path).c_str(), &st) == 0 ? TRUE : FALSE;
}

BOOL PathIsDirectoryW(LPCWSTR path) {
  if (!path) return FALSE;
  struct stat st {};
  return ::stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? TRUE : FALSE;
}

BOOL PathIsRelativeW(LPCWSTR path) {
  if (!path || !path[0]) return TRUE;
  return IsSep(path[0]) ? FALSE : TRUE;
}

LPWSTR PathFindFileNameW(LPCWSTR path) {
  if (!path) return nullptr;
  const char16_t* last = path;
  for (const char16_t* p = path; *p; ++p) {
    // A separator counts only when something follows it, so "a/b/" gives "b/" and "/" gives
    // itself.
    if (IsSep(*p) && p[1]) last = p + 1;
  }
  return const_cast<LPWSTR>(last);
}

// Points at the last dot of the last component, or at the terminating zero when there is none, so
// the result can be read or overwritten without a null check. "x.tar.gz" gives ".gz". A separator
// or a space after a dot discards it: "a.b/c" and "a.b c" have no extension.
LPWSTR PathFindExtensionW(LPCWSTR path) {
  if (!path) return nullptr;
  const char16_t* dot = nullptr;
  const char16_t* p = path;
  for (; *p; ++p) {
    if (IsSep(*p) || *p == u' ') dot = nullptr;
    else if (*p == u'.') dot = p;
  }
  return const_cast<LPWSTR>(dot ? dot : p);
}

void PathRemoveExtensionW(LPWSTR path) {
  if (!path) return;
  LPWSTR ext = PathFindExtensionW(path);
  *ext = 0;
}

// `ext` is written as given and brings its own dot: "a.txt" with ".bak" keeps one unit and becomes
// "a.bak". The limit assumes a buffer of MAX_PATH units; a result that is too long leaves the path
// unchanged.
BOOL PathRenameExtensionW(LPWSTR path, LPCWSTR ext) {
  if (!path || !ext) return FALSE;
  LPWSTR at = PathFindExtensionW(path);
  std::size_t keep = static_cast<std::size_t>(at - path);
  std::u16string_view e = pv::sys::View(ext);
  if (keep + e.size() >= MAX_PATH) return FALSE;
  std::memcpy(at, e.data(), e.size() * 2);
  at[e.size()] = 0;
  return TRUE;
}

// Cuts at the last separator: "a/b" becomes "a", and a bare "a" becomes empty. The root slash is
// kept, so "/a" becomes "/", while "/" alone has nothing to remove and returns FALSE.
BOOL PathRemoveFileSpecW(LPWSTR path) {
  if (!path || !path[0]) return FALSE;
  std::size_t n = pv::sys::Len(path);
  std::size_t cut = std::u16string::npos;
  for (std::size_t i = 0; i < n; ++i)
    if (IsSep(path[i])) cut = i;
  if (cut == std::u16string::npos) {
    path[0] = 0;
    return TRUE;
  }
  if (cut == 0) {
    if (n == 1) return FALSE;
    path[1] = 0;
    return TRUE;
  }
  path[cut] = 0;
  return TRUE;
}

void PathStripPathW(LPWSTR path) {
  if (!path) return;
  // The name lies inside `path` itself, so it is copied out before the buffer is overwritten.
  std::u16string name(pv::sys::View(PathFindFileNameW(path)));
  Store(path, name);
}

// Returns the position of the terminating zero, so that the caller can append there. The separator
// added is a forward slash. Null means that the slash and the zero would not fit in MAX_PATH
// units.
LPWSTR PathAddBackslashW(LPWSTR path) {
  if (!path) return nullptr;
  std::size_t n = pv::sys::Len(path);
  if (n > 0 && IsSep(path[n - 1])) return path + n;
  if (n + 1 >= MAX_PATH) return nullptr;
  path[n] = u'/';
  path[n + 1] = 0;
  return path + n + 1;
}

// Removes one separator at most and never the one of "/". The result points at the new zero when
// one was removed, otherwise at the last unit of the text.
LPWSTR PathRemoveBackslashW(LPWSTR path) {
  if (!path) return nullptr;
  std::size_t n = pv::sys::Len(path);
  if (n > 1 && IsSep(path[n - 1])) {
    path[n - 1] = 0;
    return path + n - 1;
  }
  return path + (n ? n - 1 : 0);
}

// `more` is appended even when it starts with a separator: "/a" and "/b" give "/a/b", where
// PathCombineW would give "/b". If the result is too long, `path` stays as it was.
BOOL PathAppendW(LPWSTR path, LPCWSTR more) {
  if (!path || !more) return FALSE;
  std::u16string joined = pv::JoinPath(pv::sys::View(path), pv::sys::View(more));
  if (joined.size() >= MAX_PATH) return FALSE;
  Store(path, joined);
  return TRUE;
}

LPWSTR PathCombineW(LPWSTR dest, LPCWSTR dir, LPCWSTR file) {
  if (!dest || (!dir && !file)) return nullptr;
  std::u16string joined;
  if (file && IsSep(file[0])) joined = pv::NormalizePath(pv::sys::View(file));
  else joined = pv::JoinPath(pv::sys::View(dir), pv::sys::View(file));
  if (joined.size() >= MAX_PATH) {
    // On overflow the destination is emptied, so a caller that ignores the null does not read old
    // contents.
    dest[0] = 0;
    return nullptr;
  }
  Store(dest, joined);
  return dest;
}

// ---- special folders --------------------------------------------------------------------------

namespace {
bool FolderFor(int csidl, std::string* out) {
  // The low byte names the folder; flags such as CSIDL_FLAG_CREATE lie above it and are masked
  // off.
  switch (csidl & 0xFF) {
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_COMMON_APPDATA:
      *out = pv::sys::DataHome();
      return true;
    case CSIDL_PERSONAL:
      *out = pv::sys::HomeFolder() + "/Documents";
      return true;
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
      *out = pv::sys::HomeFolder() + "/Desktop";
      return true;
    case CSIDL_PROGRAM_FILES:
      *out = ToUtf8(pv::ProgramFolder());
      return true;
    default:
      return false;
  }
}
}  // namespace

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR path) {
  if (!path) return E_INVALIDARG;
  // Cleared first, so that the failures below leave an empty string rather than old contents.
  path[0] = 0;
  std::string folder;
  if (!FolderFor(csidl, &folder)) return E_INVALIDARG;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    // A missing folder is created only when the caller set the flag; otherwise it is reported as
    // not found.
    if (!(csidl & CSIDL_FLAG_CREATE) || !pv::sys::MakeDirectories(folder))
      return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }
  std::u16string w = FromUtf8(folder);
  if (w.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  Store(path, w);
  return S_OK;
}

BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int csidl, BOOL create) {
  return SUCCEEDED(SHGetFolderPathW(owner, csidl | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, path)) ? TRUE : FALSE;
}
