// Faults from outside the program: another connection writing the file
// (the layer waits for its lock a few seconds instead of failing at once,
// when opening and when writing, and says so when the wait runs out), and a
// full disk when the file is opened (read-only, and it says so).
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ado_test_util.h"

namespace {

using namespace adotest;

// A second writer (another program, as SQLite sees it: its own connection)
// that holds the write lock for `hold` and then commits.
class OtherWriter {
 public:
  explicit OtherWriter(const std::string& path) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  }
  ~OtherWriter() {
    Release();
    sqlite3_close_v2(db_);
  }
  // Takes the lock now (on this thread) and commits from another after
  // `hold`, or at Release when that comes first.
  void HoldFor(std::chrono::milliseconds hold) {
    ASSERT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE; INSERT INTO DETAILS (no1,taid,detail) VALUES (1,999,'other');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    thread_ = std::thread([this, hold] {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock, hold, [this] { return released_; });
      }
      committed_ = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    });
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  bool Committed() const { return committed_; }

 private:
  sqlite3* db_ = nullptr;
  std::thread thread_;
  std::atomic<bool> committed_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool released_ = false;
};

class LockWait : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("qty.tgd");
    CreateDatabase(path_)->Close();
  }
  TempDir dir_;
  std::string path_;
};

TEST_F(LockWait, AWriteWaitsForAnotherWritersShortLock) {
  _ConnectionPtr c(u"ADODB.Connection");
  c->Open(ConnectionString(path_).c_str(), u"", u"", -1);
  // A read first, as the program's transactions often begin: the write
  // after it must still wait rather than fail.
  for (bool readFirst : {false, true}) {
    OtherWriter other(path_);
    other.HoldFor(std::chrono::milliseconds(300));
    std::string error = ErrorOf([&] {
      c->BeginTrans();
      if (readFirst) c->Execute(u"select count(*) from details", nullptr, adCmdText);
      c->Execute(u"insert into details (no1,taid,detail) values (1,1,'mine')", nullptr, adCmdText);
      c->CommitTrans();
    });
    EXPECT_EQ(error, "") << "read first: " << readFirst;
    if (!error.empty()) c.GetInterfacePtr()->raw_RollbackTrans();
    other.Release();
    EXPECT_TRUE(other.Committed());
  }
  RawDb raw(path_);
  EXPECT_EQ(raw.One("SELECT count(*) FROM DETAILS WHERE taid=1"), "2");
  EXPECT_EQ(raw.One("SELECT count(*) FROM DETAILS WHERE taid=999"), "2");
}

TEST_F(LockWait, OpeningWaitsForAnotherWritersShortLock) {
  OtherWriter other(path_);
  other.HoldFor(std::chrono::milliseconds(300));
  _ConnectionPtr c(u"ADODB.Connection");
  EXPECT_EQ(ErrorOf([&] { c->Open(ConnectionString(path_).c_str(), u"", u"", -1); }), "");
  other.Release();
  EXPECT_EQ(ErrorOf([&] { c->Execute(u"select count(*) from details", nullptr, adCmdText); }), "");
}

TEST_F(LockWait, ALockHeldLongerThanTheWaitIsReportedAsLocked) {
  _ConnectionPtr c(u"ADODB.Connection");
  c->Open(ConnectionString(path_).c_str(), u"", u"", -1);
  OtherWriter other(path_);
  other.HoldFor(std::chrono::milliseconds(pv::ado::kLockWaitMs + 5000));
  const auto start = std::chrono::steady_clock::now();
  bool began = false;
  std::string error = ErrorOf([&] {
    c->BeginTrans();
    began = true;
    c->Execute(u"select count(*) from details", nullptr, adCmdText);
    c->Execute(u"insert into details (no1,taid,detail) values (1,1,'mine')", nullptr, adCmdText);
    c->CommitTrans();
  });
  const auto waited = std::chrono::steady_clock::now() - start;
  c.GetInterfacePtr()->raw_RollbackTrans();  // none may be open
  EXPECT_NE(error.find("is locked by another process"), std::string::npos) << error;
  // The write lock is asked for when the transaction begins, so it is the
  // beginning that fails.
  EXPECT_FALSE(began);
  EXPECT_GE(waited, std::chrono::milliseconds(pv::ado::kLockWaitMs - 100));
  other.Release();
  RawDb raw(path_);
  EXPECT_EQ(raw.One("SELECT count(*) FROM DETAILS WHERE taid=1"), "0");
}

// The wait is read at every try: set on a connection already open, it
// holds there. None while a lock is held refuses at once; the wait put back,
// a short lock is waited for again.
TEST_F(LockWait, AWaitSetOnAnOpenConnectionHoldsThere) {
  _ConnectionPtr c(u"ADODB.Connection");
  c->Open(ConnectionString(path_).c_str(), u"", u"", -1);
  const auto write = [&] {
    return ErrorOf([&] {
      c->BeginTrans();
      c->Execute(u"insert into details (no1,taid,detail) values (1,1,'mine')", nullptr, adCmdText);
      c->CommitTrans();
    });
  };
  {
    OtherWriter other(path_);
    other.HoldFor(std::chrono::milliseconds(pv::ado::kLockWaitMs + 5000));
    pv::ado::SetLockWaitForTesting(0);
    EXPECT_EQ(pv::ado::LockWaitMs(), 0);
    const auto start = std::chrono::steady_clock::now();
    const std::string error = write();
    const auto waited = std::chrono::steady_clock::now() - start;
    pv::ado::SetLockWaitForTesting(-1);
    c.GetInterfacePtr()->raw_RollbackTrans();  // none may be open
    EXPECT_NE(error.find("is locked by another process"), std::string::npos) << error;
    // Refused before the wait it was opened with could have run out.
    EXPECT_LT(waited, std::chrono::milliseconds(pv::ado::kLockWaitMs));
  }
  EXPECT_EQ(pv::ado::LockWaitMs(), pv::ado::kLockWaitMs);
  OtherWriter other(path_);
  other.HoldFor(std::chrono::milliseconds(300));
  EXPECT_EQ(write(), "");
  other.Release();
  EXPECT_TRUE(other.Committed());
  EXPECT_EQ(RawDb(path_).One("SELECT group_concat(taid) FROM (SELECT taid FROM DETAILS ORDER BY did)"), "999,999,1");
}

// The session ends (a termination signal) while a write waits for another
// program's lock: the wait ends at once, failing as locked, not when the
// lock wait runs out; once the waits are resumed (the exit) a short lock
// is waited for again.
TEST_F(LockWait, AWaitRunningWhenTheSessionEndsEndsAtOnce) {
  const auto write = [&](std::chrono::steady_clock::duration* waited) {
    _ConnectionPtr c(u"ADODB.Connection");
    c->Open(ConnectionString(path_).c_str(), u"", u"", -1);
    const auto start = std::chrono::steady_clock::now();
    bool began = false;
    const std::string error = ErrorOf([&] {
      c->BeginTrans();
      began = true;
      c->Execute(u"insert into details (no1,taid,detail) values (1,1,'mine')", nullptr, adCmdText);
      c->CommitTrans();
    });
    if (waited) *waited = std::chrono::steady_clock::now() - start;
    // Only one begun: a refused rollback's error would stay with the
    // thread, which ends.
    if (!error.empty() && began) c.GetInterfacePtr()->raw_RollbackTrans();
    return error;
  };
  {
    OtherWriter other(path_);
    other.HoldFor(std::chrono::milliseconds(pv::ado::kLockWaitMs + 5000));
    std::string error;
    std::chrono::steady_clock::duration waited{};
    std::thread writer([&] { error = write(&waited); });
    pv::ado::EndLockWaits();
    writer.join();
    pv::ado::ResumeLockWaits();
    EXPECT_NE(error.find("is locked by another process"), std::string::npos) << error;
    EXPECT_LT(waited, std::chrono::milliseconds(pv::ado::kLockWaitMs / 2));
  }
  OtherWriter other(path_);
  other.HoldFor(std::chrono::milliseconds(300));
  EXPECT_EQ(write(nullptr), "");
  other.Release();
  EXPECT_EQ(RawDb(path_).One("SELECT count(*) FROM DETAILS WHERE taid=1"), "1");
}

}  // namespace

namespace {

using namespace adotest;

// A full disk when the side file of the write-ahead log is to be made: the
// file opens read-only with a warning that says so, reads work, and a
// change fails saying why.
TEST(FullDisk, TheFileOpensReadOnlyAndSaysTheDiskIsFull) {
  TempDir dir;
  const std::string path = dir.File("qty.tgd");
  {
    _ConnectionPtr c = CreateDatabase(path);
    c->Execute(u"insert into details (no1,taid,detail) values (1,5,'kept')", nullptr, adCmdText);
    c->Close();
  }
  pv::ado::SimulateFullDiskAtNextOpenForTesting();
  _ConnectionPtr c(u"ADODB.Connection");
  ASSERT_EQ(ErrorOf([&] { c->Open(ConnectionString(path).c_str(), u"", u"", -1); }), "");
  ErrorsPtr errors = c->GetErrors();
  ASSERT_EQ(errors->GetCount(), 1);
  EXPECT_EQ(errors->GetItem(0L)->GetNumber(), pv::ado::kWarnOpenedReadOnly);
  const std::string warning = Narrow(static_cast<const char16_t*>(errors->GetItem(0L)->GetDescription()));
  EXPECT_NE(warning.find("The disk is full"), std::string::npos) << warning;
  EXPECT_NE(warning.find("opened read-only"), std::string::npos) << warning;
  // Reads, in a transaction as the program makes them.
  c->BeginTrans();
  EXPECT_EQ(static_cast<long>(c->Execute(u"select count(*) from details", nullptr, adCmdText)->GetCollect(0L)), 1);
  c->CommitTrans();
  const std::string refused = ErrorOf([&] {
    c->BeginTrans();
    c->Execute(u"insert into details (no1,taid,detail) values (1,6,'lost')", nullptr, adCmdText);
  });
  c.GetInterfacePtr()->raw_RollbackTrans();
  EXPECT_NE(refused.find("open read-only (the disk was full"), std::string::npos) << refused;
  c->Close();
  EXPECT_EQ(RawDb(path).One("SELECT count(*) FROM DETAILS"), "1");
}

}  // namespace
