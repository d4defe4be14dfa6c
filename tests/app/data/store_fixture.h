// Shared fixture of the data-store tests: a fresh program folder
// (PRAVENOR_HOME), the message-box recorder, and a raw SQLite connection to
// check what reached the file independently of the ADO layer.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/cstring.h"
#include "platform/base/utf.h"
#include "tests/support/lock_wait.h"
#include "tests/support/raw_sqlite.h"
#include "tests/support/temp_home.h"
#include "platform/system/msgbox.h"

namespace storetest {

inline std::string Narrow(const CString& s) {
  return pv::Utf16ToUtf8(std::u16string(s.GetString(), static_cast<std::size_t>(s.GetLength())));
}
inline CString Units(std::u16string units) { return CString(std::move(units)); }

// A temporary program folder named by PRAVENOR_HOME while alive.
class ProgramFolder {
 public:
  const std::string& Path() const { return folder_.path(); }
  std::string Database() const { return folder_.File("qty.tgd"); }

 private:
  pvtest::TempFolder folder_{"pv_store"};
  pvtest::EnvScope programHome_{"PRAVENOR_HOME", folder_.path()};
};

using RawDb = pvtest::RawSqlite;

inline std::vector<std::string> Captions(const pv::MessageBoxRecorder& boxes) {
  std::vector<std::string> out;
  for (const auto& b : boxes.Shown()) out.push_back(pv::Utf16ToUtf8(b.caption));
  return out;
}

// Another process that takes the file's write lock, says so through a pipe,
// holds it for `holdMs` and commits a row of its own. `begin` "BEGIN
// EXCLUSIVE" keeps readers out too where the file has no write-ahead log.
// A hold past the program's wait lasts until the test ends it: until then
// the program's stores give up at once rather than wait for nothing.
class LockingProcess {
 public:
  LockingProcess(const std::string& path, int holdMs, const char* begin = "BEGIN IMMEDIATE") {
    if (holdMs > pv::ado::kLockWaitMs) noWait_.emplace();
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      sqlite3* db = nullptr;
      if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) _exit(2);
      if (sqlite3_exec(db, begin, nullptr, nullptr, nullptr) != SQLITE_OK ||
          sqlite3_exec(db, "INSERT INTO DETAILS (no1,taid,detail) VALUES (1,999,'other');", nullptr, nullptr,
                       nullptr) != SQLITE_OK)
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
    noWait_.reset();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Ends the other program now, its row not committed.
  void End() {
    ::kill(pid_, SIGKILL);
    Wait();
  }

 private:
  pid_t pid_ = -1;
  std::optional<pvtest::NoLockWait> noWait_;
};

}  // namespace storetest
