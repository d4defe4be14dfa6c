#include "platform/system/sessionlock.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/base/utf.h"
#include "tests/support/session_holder.h"
#include "tests/support/temp_home.h"

namespace {

using pv::SessionLock;
using pv::SessionLockResult;

std::u16string U(const std::string& s) { return pv::Utf8ToUtf16(s); }

// What taking the lock answers in a new process (a second start).
SessionLockResult TakeInAnotherProcess(const std::string& path) { return pvtest::SessionHolder(path).Result(); }

// However the holder ends (its own exit, or killed outright with nothing
// cleaned up), the next start takes the lock: the kernel let it go.
TEST(SessionLock, AnotherProcessHoldingItIsSeenUntilItEndsHoweverItEnds) {
  pvtest::TempFolder folder("pv-session");
  const std::string path = folder.File("qty.tgd.lock");
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal);
    pvtest::SessionHolder holder(path);
    ASSERT_TRUE(holder.Holding()) << "the first process could not take the lock";
    SessionLock second;
    EXPECT_EQ(second.Take(U(path).c_str()), SessionLockResult::kHeldElsewhere);
    EXPECT_FALSE(second.Held());
    holder.End(signal);
    EXPECT_EQ(second.Take(U(path).c_str()), SessionLockResult::kTaken);
    EXPECT_TRUE(second.Held());
    EXPECT_EQ(TakeInAnotherProcess(path), SessionLockResult::kHeldElsewhere);
    second.Release();
    EXPECT_EQ(TakeInAnotherProcess(path), SessionLockResult::kTaken);
  }
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << "the lock file is kept";
}

// One process may take its own lock again (tests start the application
// object many times in one process): it is let go with the last holder.
TEST(SessionLock, TheSameProcessTakesItAgainAndLetsItGoWithTheLastHolder) {
  pvtest::TempFolder folder("pv-session");
  const std::string path = folder.File("qty.tgd.lock");
  SessionLock first, second;
  ASSERT_EQ(first.Take(U(path).c_str()), SessionLockResult::kTaken);
  ASSERT_EQ(second.Take(U(path).c_str()), SessionLockResult::kTaken);
  first.Release();
  EXPECT_EQ(TakeInAnotherProcess(path), SessionLockResult::kHeldElsewhere) << "let go with a holder left";
  second.Release();
  EXPECT_EQ(TakeInAnotherProcess(path), SessionLockResult::kTaken);
  {
    SessionLock scoped;
    ASSERT_EQ(scoped.Take(U(path).c_str()), SessionLockResult::kTaken);
  }
  EXPECT_EQ(TakeInAnotherProcess(path), SessionLockResult::kTaken) << "kept after its holder was destroyed";
}

// Where no lock can be had, nobody is known to hold it: the caller goes on
// as it would without one. Nothing is waited on (a named pipe never has a
// writer here).
TEST(SessionLock, WhereNoLockCanBeHadNobodyIsSaidToHoldIt) {
  pvtest::TempFolder folder("pv-session");
  const std::string pipe = folder.File("pipe.lock");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(folder.File("folder.lock").c_str(), 0700), 0);
  for (const std::string& path : {folder.File("no-such-folder/qty.tgd.lock"), folder.File("folder.lock"), pipe}) {
    SCOPED_TRACE(path);
    // In a process of its own that must end in time.
    const pid_t child = ::fork();
    if (child == 0) {
      SessionLock lock;
      const SessionLockResult result = lock.Take(U(path).c_str());
      ::_exit(result == SessionLockResult::kUnavailable && !lock.Held() ? 0 : 1 + static_cast<int>(result));
    }
    const std::optional<int> status = pvtest::WaitForChild(child, 30);
    ASSERT_TRUE(status) << "taking the lock never returned";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "1: taken, 2: said held elsewhere";
  }
  struct stat st {};
  EXPECT_NE(::stat(folder.File("no-such-folder").c_str(), &st), 0) << "a folder was made";
}

// A folder is locked itself, as a lock file is: held by another process
// until it ends, taken again within this one. Nothing is made in it.
TEST(SessionLock, AFolderIsLockedItselfAndHeldUntilItsHolderEnds) {
  pvtest::TempFolder folder("pv-session");
  const std::string data = folder.File("data");
  ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    SessionLock lock;
    const char said = lock.TakeFolder(U(data).c_str()) == SessionLockResult::kTaken ? 1 : 0;
    (void)!::write(ready[1], &said, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char said = 0;
  ASSERT_EQ(::read(ready[0], &said, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(said, 1) << "the holder could not lock the folder";
  SessionLock second;
  EXPECT_EQ(second.TakeFolder(U(data).c_str()), SessionLockResult::kHeldElsewhere);
  ::kill(holder, SIGKILL);
  ASSERT_TRUE(pvtest::WaitForChild(holder, 30));
  EXPECT_EQ(second.TakeFolder(U(data).c_str()), SessionLockResult::kTaken);
  SessionLock again;
  EXPECT_EQ(again.TakeFolder(U(data).c_str()), SessionLockResult::kTaken) << "this process's own lock refused it";
  EXPECT_TRUE(std::filesystem::is_empty(data)) << "something was made in the folder";
}

// What cannot be locked as a folder says why, for the user to be told.
TEST(SessionLock, WhereAFolderCannotBeLockedTheReasonIsKept) {
  pvtest::TempFolder folder("pv-session");
  const std::string file = folder.File("plain");
  ASSERT_EQ(::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
  struct Case {
    std::string path;
    int error;
  };
  for (const Case& c : {Case{folder.File("no-such-folder"), ENOENT}, Case{file, ENOTDIR}}) {
    SCOPED_TRACE(c.path);
    SessionLock lock;
    EXPECT_EQ(lock.TakeFolder(U(c.path).c_str()), SessionLockResult::kUnavailable);
    EXPECT_EQ(lock.Error(), c.error);
    EXPECT_FALSE(lock.Held());
  }
  SessionLock lock;
  EXPECT_EQ(lock.TakeFolder(U(folder.path()).c_str()), SessionLockResult::kTaken);
  EXPECT_EQ(lock.Error(), 0);
}

// A program the session starts (an attachment's viewer, the mail program)
// may outlive it. It must not keep the session's lock: the next start would
// be refused for as long as that program runs.
TEST(SessionLock, AProgramTheSessionStartedDoesNotKeepItAfterTheSessionEnds) {
  pvtest::TempFolder folder("pv-session");
  const std::string data = folder.File("data");
  ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
  struct Case {
    const char* what;
    std::string path;
    bool isFolder;
  };
  for (const Case& c : {Case{"the lock file", data + "/qty.tgd.lock", false}, Case{"the folder", data, true}}) {
    SCOPED_TRACE(c.what);
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    const pid_t session = ::fork();
    if (session == 0) {
      SessionLock lock;
      const SessionLockResult result = c.isFolder ? lock.TakeFolder(U(c.path).c_str()) : lock.Take(U(c.path).c_str());
      pid_t started = -1;
      if (result == SessionLockResult::kTaken) {
        // Until its exec the started program is a copy of the session with
        // every descriptor: told only once it runs (the pipe closes then).
        int execed[2];
        if (::pipe2(execed, O_CLOEXEC) != 0) ::_exit(1);
        started = ::fork();
        if (started == 0) {
          ::execl("/bin/sleep", "sleep", "300", static_cast<char*>(nullptr));
          ::_exit(127);
        }
        ::close(execed[1]);
        char ignored;
        while (::read(execed[0], &ignored, 1) > 0) {
        }
      }
      (void)!::write(report[1], &started, sizeof started);
      for (;;) ::pause();
    }
    ::close(report[1]);
    pid_t started = -1;
    ASSERT_EQ(::read(report[0], &started, sizeof started), static_cast<ssize_t>(sizeof started));
    ::close(report[0]);
    ASSERT_GT(started, 0) << "the session could not take the lock";
    ::kill(session, SIGKILL);
    ASSERT_TRUE(pvtest::WaitForChild(session, 30));
    ASSERT_EQ(::kill(started, 0), 0) << "the started program is gone";
    SessionLock next;
    EXPECT_EQ(c.isFolder ? next.TakeFolder(U(c.path).c_str()) : next.Take(U(c.path).c_str()),
              SessionLockResult::kTaken)
        << "the program the ended session started still holds its lock";
    ::kill(started, SIGKILL);
  }
}

}  // namespace
