// The data store under faults from outside: another program holding the
// file's write lock, a full disk when the file is opened.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/data/datastore.h"
#include "store_fixture.h"

using storetest::ProgramFolder;
using storetest::RawDb;

namespace {

// Another process that takes the file's write lock, says so through a pipe,
// holds it for `holdMs` and commits a row of its own.
class LockingProcess {
 public:
  LockingProcess(const std::string& path, int holdMs) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      sqlite3* db = nullptr;
      if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) _exit(2);
      if (sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO DETAILS (no1,taid,detail) VALUES (1,999,'other');", nullptr,
                       nullptr, nullptr) != SQLITE_OK)
        _exit(3);
      char c = 1;
      if (write(ready[1], &c, 1) != 1) _exit(4);
      usleep(static_cast<useconds_t>(holdMs) * 1000);
      _exit(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 5);
    }
    close(ready[1]);
    char c = 0;
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
  }
  // The child's exit status (0: it committed).
  int Wait() {
    int status = -1;
    waitpid(pid_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
};

TEST(DataStoreFaults, StartUpAndSavesWaitForAnotherProgramsShortLock) {
  ProgramFolder folder;
  pv::MessageBoxRecorder boxes;
  { CDataStore first; ASSERT_EQ(first.OpenDatabase(), 1); }

  // Start-up while the other program writes, then a save while it writes.
  LockingProcess atStart(folder.Database(), 300);
  CDataStore store;
  EXPECT_EQ(store.OpenDatabase(), 2);
  EXPECT_EQ(store.ExecuteSql(u"insert into details (no1,taid,detail) values (1,1,'mine')"), 1);
  EXPECT_EQ(atStart.Wait(), 0);
  LockingProcess whileSaving(folder.Database(), 300);
  EXPECT_EQ(store.InsertAndGetMaxId(u"insert into details (no1,taid,detail) values (1,2,'mine')",
                                    u"select max(did) from details"),
            4);
  EXPECT_EQ(whileSaving.Wait(), 0);
  EXPECT_TRUE(boxes.Shown().empty());

  // A lock held longer than the wait: the save fails with one box that
  // says why, and nothing of it is stored.
  LockingProcess tooLong(folder.Database(), pv::ado::kLockWaitMs + 500);
  EXPECT_EQ(store.ExecuteSql(u"insert into details (no1,taid,detail) values (1,3,'mine')"), 0);
  EXPECT_EQ(tooLong.Wait(), 0);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_NE(pv::Utf16ToUtf8(boxes.Last().text).find("is locked by another process"), std::string::npos);
  EXPECT_EQ(RawDb(folder.Database()).One("select group_concat(taid) from (select taid from details order by did)"), "999,1,999,2,999");
}

TEST(DataStoreFaults, AFullDiskOpensTheDatabaseReadOnlyAndSaysSo) {
  ProgramFolder folder;
  pv::MessageBoxRecorder boxes;
  {
    CDataStore first;
    ASSERT_EQ(first.OpenDatabase(), 1);
    ASSERT_EQ(first.ExecuteSql(u"insert into details (no1,taid,detail) values (1,1,'kept')"), 1);
  }
  pv::ado::SimulateFullDiskAtNextOpenForTesting();
  CDataStore store;
  EXPECT_EQ(store.OpenDatabase(), 2);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  const std::string told = pv::Utf16ToUtf8(boxes.Last().text);
  EXPECT_NE(told.find("The disk is full"), std::string::npos) << told;
  EXPECT_NE(told.find("opened read-only"), std::string::npos) << told;
  EXPECT_EQ(pv::Utf16ToUtf8(boxes.Last().caption), "Prompt");
  // What is stored can be read; a save fails saying why.
  bool read = false;
  EXPECT_EQ(store.QueryScalarInt(u"select count(*) from details", &read), 1);
  EXPECT_TRUE(read);
  boxes.Clear();
  EXPECT_EQ(store.ExecuteSql(u"insert into details (no1,taid,detail) values (1,2,'lost')"), 0);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_NE(pv::Utf16ToUtf8(boxes.Last().text).find("open read-only (the disk was full"), std::string::npos);
}

}  // namespace
