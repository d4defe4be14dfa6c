// The data store under faults from outside: another program holding the
// file's write lock, a full disk when the file is opened, a folder, a file
// or a side file of it this user may not write.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/data/datastore.h"
#include "store_fixture.h"
#include "tests/support/read_only_path.h"

using storetest::LockingProcess;
using storetest::ProgramFolder;
using storetest::RawDb;
using pvtest::ReadOnlyForTest;

namespace {

// The database as the store makes it, holding one detail, "kept"; nothing
// is told on the way.
void MakeDatabaseHoldingKept() {
  pv::MessageBoxRecorder boxes;
  {
    CDataStore first;
    ASSERT_EQ(first.OpenDatabase(), 1);
    ASSERT_EQ(first.ExecuteSql(u"insert into details (no1,taid,detail) values (1,1,'kept')"), 1);
  }
  EXPECT_TRUE(boxes.Shown().empty()) << pv::Utf16ToUtf8(boxes.Last().text);
}

TEST(DataStoreFaults, StartUpAndSavesWaitForAnotherProgramsShortLock) {
  ProgramFolder folder;
  pv::MessageBoxRecorder boxes;
  { CDataStore first; ASSERT_EQ(first.OpenDatabase(), 1); }

  // Start-up while the other program writes, then a save while it writes.
  LockingProcess atStart(folder.Database(), 300);
  CDataStore store;
  EXPECT_EQ(store.OpenDatabase(), 2);
  EXPECT_FALSE(store.IsReadOnly());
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

// A lock another program holds past the wait, when the file is opened:
// the open itself fails (a file without the write-ahead log, readers kept
// out) or the first transaction would. Neither is shown: the caller asks
// the user to wait. Once the lock is gone the file opens and is free.
TEST(DataStoreFaults, ALockHeldAtTheOpenIsToldToTheCallerNotShown) {
  struct Case {
    const char* name;
    bool ours;  // made by the store (write-ahead log), or another program's file
    int opened;  // OpenDatabase's result while it is held
  };
  const Case cases[] = {{"our file, written by the other", true, 2}, {"another program's file, held whole", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFolder folder;
    pv::MessageBoxRecorder boxes;
    if (c.ours) {
      CDataStore first;
      ASSERT_EQ(first.OpenDatabase(), 1);
    } else {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(folder.Database().c_str(), &db), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE DETAILS (did INTEGER PRIMARY KEY, no1 INTEGER, taid INTEGER, detail TEXT)",
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
      sqlite3_close(db);
    }
    {
      CDataStore free;
      EXPECT_EQ(free.OpenDatabase(), 2);
      EXPECT_FALSE(free.HeldByAnotherProgram());
    }
    LockingProcess other(folder.Database(), 120000, "BEGIN EXCLUSIVE");
    CDataStore store;
    EXPECT_EQ(store.OpenDatabase(), c.opened);
    EXPECT_TRUE(store.HeldByAnotherProgram());
    EXPECT_TRUE(store.HeldByAnotherProgram());  // asked again: still held
    other.End();
    if (!store.IsOpen()) {
      EXPECT_EQ(store.OpenDatabase(), 2);
    }
    EXPECT_FALSE(store.HeldByAnotherProgram());
    bool read = false;
    EXPECT_EQ(store.QueryScalarInt(u"select count(*) from details", &read), 0);  // the other's row was not committed
    EXPECT_TRUE(read);
    EXPECT_TRUE(boxes.Shown().empty()) << pv::Utf16ToUtf8(boxes.Last().text);
  }
}

TEST(DataStoreFaults, AFullDiskOpensTheDatabaseReadOnlyAndSaysSo) {
  ProgramFolder folder;
  ASSERT_NO_FATAL_FAILURE(MakeDatabaseHoldingKept());
  pv::MessageBoxRecorder boxes;
  pv::ado::SimulateFullDiskAtNextOpenForTesting();
  CDataStore store;
  EXPECT_EQ(store.OpenDatabase(), 2);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  const std::string told = pv::Utf16ToUtf8(boxes.Last().text);
  EXPECT_NE(told.find("The disk is full"), std::string::npos) << told;
  EXPECT_NE(told.find("opened read-only"), std::string::npos) << told;
  EXPECT_EQ(pv::Utf16ToUtf8(boxes.Last().caption), "Prompt");
  EXPECT_TRUE(store.IsReadOnly());
  // What is stored can be read; a save fails saying why.
  bool read = false;
  EXPECT_EQ(store.QueryScalarInt(u"select count(*) from details", &read), 1);
  EXPECT_TRUE(read);
  boxes.Clear();
  EXPECT_EQ(store.ExecuteSql(u"insert into details (no1,taid,detail) values (1,2,'lost')"), 0);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_NE(pv::Utf16ToUtf8(boxes.Last().text).find("open read-only (the disk was full"), std::string::npos);
}

// A folder this user may not write (the file in it may be written) and a
// file this user may not write (in a folder that may be written): the start
// says which of the two is read-only, what is stored can be read, and a
// change that cannot be stored says so at that moment.
TEST(DataStoreFaults, AReadOnlyFolderOrFileIsToldAsWhatItIsAndEachRefusedChangeIsTold) {
  struct Case {
    const char* what;
    bool folderReadOnly;
  };
  for (const Case& c : {Case{"a read-only folder", true}, Case{"a read-only file", false}}) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder;
    ASSERT_NO_FATAL_FAILURE(MakeDatabaseHoldingKept());
    {
      ReadOnlyForTest readOnly(c.folderReadOnly ? folder.Path() : folder.Database());
      if (!readOnly.Made()) GTEST_SKIP() << "no way to make " << c.what << " here (no immutable attribute)";
      pv::MessageBoxRecorder boxes;
      CDataStore store;
      EXPECT_EQ(store.OpenDatabase(), 2);
      ASSERT_EQ(boxes.Shown().size(), 1u) << "the read-only start was not told";
      const std::string told = pv::Utf16ToUtf8(boxes.Last().text);
      const std::string fileTold = "The database file '" + folder.Database() + "' is read-only";
      const std::string folderTold = "The folder '" + folder.Path() + "' is read-only";
      EXPECT_NE(told.find(c.folderReadOnly ? folderTold : fileTold), std::string::npos) << told;
      EXPECT_EQ(told.find(c.folderReadOnly ? fileTold : folderTold), std::string::npos) << told;
      EXPECT_NE(told.find("nothing can be saved"), std::string::npos) << told;
      EXPECT_TRUE(store.IsReadOnly());
      bool read = false;
      EXPECT_EQ(store.QueryScalarInt(u"select count(*) from details", &read), 1);
      EXPECT_TRUE(read);
      EXPECT_EQ(boxes.Shown().size(), 1u) << "a read was refused";
      // Each change refused is told as it is refused, saying why.
      for (const char16_t* change : {u"insert into details (no1,taid,detail) values (1,2,'lost')",
                                     u"update details set detail='changed'"}) {
        boxes.Clear();
        EXPECT_EQ(store.ExecuteSql(change), 0);
        ASSERT_EQ(boxes.Shown().size(), 1u) << "a change was lost without a word";
        const std::string refused = pv::Utf16ToUtf8(boxes.Last().text);
        EXPECT_NE(refused.find(c.folderReadOnly ? folderTold : fileTold), std::string::npos) << refused;
        EXPECT_NE(refused.find("the change was not saved"), std::string::npos) << refused;
      }
    }
    EXPECT_EQ(RawDb(folder.Database()).One("select group_concat(detail) from details"), "kept");
  }
}

// Another program that uses the file and dies with it open, its side files
// left beside it: with `sql` a change, committed and still in the log.
void DiesWithTheFileOpen(const std::string& path, const char* sql) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) ::_exit(2);
    ::_exit(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 3);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// The size of each side file, -1 where there is none.
std::vector<long long> SideFileSizes(const std::string& database) {
  std::vector<long long> sizes;
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(database + suffix, ec);
    sizes.push_back(ec ? -1 : static_cast<long long>(size));
  }
  return sizes;
}

// A file, or a side file beside it, this user may not write: the start
// names each one and nothing else, what is stored can be read (what
// another program committed to the log too), each change is refused naming
// them, and the session neither makes nor removes anything beside the file.
// Once they are writable again the next start is told nothing and saves.
TEST(DataStoreFaults, WhatCannotBeWrittenIsNamedAndLeftAsItWasAndMadeWritableItSavesAgain) {
  struct Case {
    const char* what;
    std::vector<std::string> readOnly;  // endings of the database's path made read-only
    // What another program did before it died with the file open.
    const char* leftBy;
    std::string stored;  // the details' texts
  };
  const char* commitToLog = "INSERT INTO DETAILS (no1,taid,detail) VALUES (1,999,'other')";
  const Case cases[] = {
      {"the database file", {""}, nullptr, "kept"},
      {"a log holding committed rows", {"-wal"}, commitToLog, "kept,other"},
      {"a shared-memory file beside a log holding committed rows", {"-shm"}, commitToLog, "kept,other"},
      {"both side files, as a read-only session left them", {"-wal", "-shm"}, "SELECT count(*) FROM DETAILS",
       "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder;
    const std::string database = folder.Database();
    ASSERT_NO_FATAL_FAILURE(MakeDatabaseHoldingKept());
    if (c.leftBy) {
      ASSERT_NO_FATAL_FAILURE(DiesWithTheFileOpen(database, c.leftBy));
    }
    const std::vector<long long> sidesBefore = SideFileSizes(database);
    {
      std::vector<std::unique_ptr<ReadOnlyForTest>> readOnly;
      for (const std::string& ending : c.readOnly) {
        readOnly.push_back(std::make_unique<ReadOnlyForTest>(database + ending));
        if (!readOnly.back()->Made()) GTEST_SKIP() << "no way to make " << c.what << " read-only here";
      }
      {
        pv::MessageBoxRecorder boxes;
        CDataStore store;
        EXPECT_EQ(store.OpenDatabase(), 2);
        EXPECT_EQ(boxes.Shown().size(), 1u) << "the read-only start was not told once";
        const std::string told = boxes.Shown().empty() ? "" : pv::Utf16ToUtf8(boxes.Last().text);
        EXPECT_NE(told.find("nothing can be saved"), std::string::npos) << told;
        for (const std::string ending : {"-wal", "-shm"}) {
          const bool named = told.find("'" + database + ending + "'") != std::string::npos;
          EXPECT_EQ(named, std::find(c.readOnly.begin(), c.readOnly.end(), ending) != c.readOnly.end())
              << ending << ": " << told;
        }
        EXPECT_TRUE(store.IsReadOnly());
        bool read = false;
        EXPECT_EQ(store.QueryScalarInt(u"select count(*) from details", &read),
                  static_cast<int>(std::count(c.stored.begin(), c.stored.end(), ',')) + 1);
        EXPECT_TRUE(read);
        boxes.Clear();
        EXPECT_EQ(store.ExecuteSql(u"insert into details (no1,taid,detail) values (1,2,'lost')"), 0);
        EXPECT_EQ(boxes.Shown().size(), 1u) << "a change was lost without a word";
        const std::string refused = boxes.Shown().empty() ? "" : pv::Utf16ToUtf8(boxes.Last().text);
        EXPECT_NE(refused.find("the change was not saved"), std::string::npos) << refused;
        for (const std::string& ending : c.readOnly)
          EXPECT_NE(refused.find("'" + database + ending + "'"), std::string::npos) << refused;
      }
      EXPECT_EQ(SideFileSizes(database), sidesBefore) << "the session changed what lies beside the file";
    }
    pv::MessageBoxRecorder boxes;
    {
      CDataStore store;
      EXPECT_EQ(store.OpenDatabase(), 2);
      EXPECT_FALSE(store.IsReadOnly());
      EXPECT_EQ(store.ExecuteSql(u"insert into details (no1,taid,detail) values (1,3,'after')"), 1);
    }
    EXPECT_TRUE(boxes.Shown().empty()) << "the start after was told: " << pv::Utf16ToUtf8(boxes.Shown()[0].text);
    EXPECT_EQ(RawDb(database).One("select group_concat(detail) from (select detail from details order by did)"),
              c.stored + ",after");
  }
}

// A read-only file whose log holds committed pages, with no shared-memory
// file beside it: the log cannot be read without making one, which would
// keep the file read-only for later sessions, and the file alone would show
// an older state. The open is refused, saying which files and why, and
// nothing beside the file is made or changed.
TEST(DataStoreFaults, AReadOnlyFileWithCommittedPagesInItsLogAndNoSharedMemoryIsRefusedSayingSo) {
  struct Case {
    const char* what;
    std::vector<std::string> readOnly;  // endings of the database's path made read-only
    const char* told;
  };
  const Case cases[] = {
      {"the file", {""}, "' is read-only and its log '"},
      {"the file and its log", {"", "-wal"}, "-wal' are read-only, and its log holds changes not yet written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramFolder folder;
    const std::string database = folder.Database();
    ASSERT_NO_FATAL_FAILURE(MakeDatabaseHoldingKept());
    ASSERT_NO_FATAL_FAILURE(DiesWithTheFileOpen(database, "INSERT INTO DETAILS (no1,taid,detail) VALUES (1,9,'other')"));
    std::filesystem::remove(database + "-shm");
    const std::vector<long long> sidesBefore = SideFileSizes(database);
    ASSERT_GT(sidesBefore[0], 0) << "no committed pages in the log";
    const auto fileBefore = std::filesystem::file_size(database);
    {
      std::vector<std::unique_ptr<ReadOnlyForTest>> readOnly;
      for (const std::string& ending : c.readOnly) {
        readOnly.push_back(std::make_unique<ReadOnlyForTest>(database + ending));
        if (!readOnly.back()->Made()) GTEST_SKIP() << "no way to make " << c.what << " read-only here";
      }
      pv::MessageBoxRecorder boxes;
      CDataStore store;
      EXPECT_EQ(store.OpenDatabase(), 0);
      EXPECT_FALSE(store.IsOpen());
      ASSERT_EQ(boxes.Shown().size(), 1u) << "the refusal was not told once";
      const std::string told = pv::Utf16ToUtf8(boxes.Last().text);
      EXPECT_NE(told.find("The database file '" + database + "'"), std::string::npos) << told;
      EXPECT_NE(told.find(c.told), std::string::npos) << told;
      EXPECT_NE(told.find("cannot be opened, not even to read it"), std::string::npos) << told;
      EXPECT_EQ(SideFileSizes(database), sidesBefore) << "something was made or changed beside the file";
    }
    EXPECT_EQ(std::filesystem::file_size(database), fileBefore);
    // Made writable again, what the log holds is there.
    pv::MessageBoxRecorder boxes;
    CDataStore store;
    EXPECT_EQ(store.OpenDatabase(), 2);
    EXPECT_EQ(store.QueryScalarInt(u"select count(*) from details"), 2);
    EXPECT_TRUE(boxes.Shown().empty());
  }
}

}  // namespace
