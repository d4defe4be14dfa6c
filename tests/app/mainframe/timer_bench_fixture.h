// What every run of the minute timer stands on, made in this order: an
// empty desktop of a fixed size, the program's settings (in a folder of the
// test's own, or in that of the test that started this process), the fake
// clock, the database file when it is made before the runs, the message
// boxes recorded and today's list's application with its database open
// (`opened` says how). The account is one the fake takes.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>

#include "app/data/datastore.h"
#include "fake_sms_service.h"
#include "list_owner_fixture.h"
#include "platform/base/clock.h"
#include "platform/system/msgbox.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "store_fixture.h"
#include "tests/support/fixture_reset.h"

namespace timerbenchtest {

// Another program's statements on the file, on a connection of its own.
inline void ExecOn(const std::string& path, const char* sql) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
  sqlite3_close_v2(other);
}

// The program's file made another program's: a rollback journal (so that
// its BEGIN EXCLUSIVE keeps readers out) and no Pravenor identity.
inline void MakeAnotherProgramsFile(const std::string& path) {
  ExecOn(path, "PRAGMA journal_mode=DELETE; PRAGMA application_id=0; PRAGMA user_version=7;");
}

class TimerBench {
 public:
  enum class Settings { OwnFolder, StartersFolder };
  enum class Database {
    OpenedByTheBench,       // made as the bench's store opens it (`opened` 1)
    MadeBefore,             // made by a store that has gone (`opened` 2)
    AnotherProgramsBefore,  // the same, then made another program's
  };
  explicit TimerBench(Settings settings = Settings::OwnFolder, Database database = Database::OpenedByTheBench)
      : settings_(settings), file_(database) {}
  explicit TimerBench(Database database) : TimerBench(Settings::OwnFolder, database) {}
  // The runs text through `fake`.
  explicit TimerBench(const smstest::FakeSmsService& fake) : TimerBench() {
    smstest::StoreServiceSettings(fake.Settings());
  }

  // The file made before the runs.
  const std::string& Path() const { return file_.path; }
  // Another process holds that file under `begin` ("BEGIN EXCLUSIVE",
  // "BEGIN IMMEDIATE") until UnlockFile.
  void LockFile(const char* begin) { lock_.emplace(file_.path, 600000, begin); }
  void UnlockFile() { lock_->End(); }

 private:
  struct Desktop {
    Desktop() {
      pvtest::ResetDesktop();
      pv::test::SetScreen(1024, 768);
    }
  } desktop_;
  struct SettingsPlace {
    explicit SettingsPlace(Settings settings) {
      if (settings == Settings::OwnFolder) home.emplace();
      else TKSetAppProfileNamesProvider(&smstest::ProgramProfileNames);
    }
    std::optional<smstest::SettingsHome> home;
  } settings_;
  pv::FakeClockScope clock_;
  // The file, made by a store that has gone (the one that makes it keeps
  // a connection of its own until it goes).
  struct File {
    explicit File(Database database) {
      if (database == Database::OpenedByTheBench) return;
      {
        CDataStore maker;
        EXPECT_EQ(maker.OpenDatabase(), 1);
        path = remindtest::Narrow(maker.m_databasePath);
      }
      if (database == Database::AnotherProgramsBefore) MakeAnotherProgramsFile(path);
    }
    std::string path;
  } file_;
  std::optional<storetest::LockingProcess> lock_;

 public:
  pv::MessageBoxRecorder boxes;
  listownertest::ListApp app;
  CDataStore& store = app.DataStore();
  const int opened = store.OpenDatabase();
  CMessageSettings account = smstest::Account();
};

}  // namespace timerbenchtest
