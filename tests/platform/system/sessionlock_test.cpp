#include "platform/system/sessionlock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace
