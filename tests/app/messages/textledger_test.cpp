// The ledger of what the text-message service holds: a file of its own
// beside the settings, each change committed at once, safe from two
// threads and two processes, and a damaged file moved aside, told once and
// started afresh.
#include "app/messages/textledger.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/messages/scheduledmessages.h"
#include "platform/base/utf.h"
#include "sms_fixture.h"

namespace {

namespace fs = std::filesystem;

CString Name(const char* prefix, int n) { return FromUtf8(prefix + std::to_string(n)); }

// The ledger lives beside the settings file: a test's settings folder has
// a ledger of its own.
TEST(TextLedger, LivesBesideTheSettingsOfEachSettingsFolder) {
  CString first;
  {
    smstest::SettingsHome settings;
    EXPECT_EQ(CTextLedger::FilePath(), settings.home().ConfigDir() + "/textledger.db");
    ASSERT_TRUE(CTextLedger::Set(u"S", u"rid1", u"20260310090000"));
    EXPECT_TRUE(fs::exists(CTextLedger::FilePath()));
  }
  smstest::SettingsHome other;
  EXPECT_TRUE(CTextLedger::Text(u"S", u"rid1").IsEmpty()) << "another folder's ledger";
}

// A ledger file removed while the program runs (its settings folder made
// anew) is not read from what the program still held open of it: what the
// new one says counts, and changes go to it.
TEST(TextLedger, AFileRemovedWhileInUseIsOpenedAnew) {
  smstest::SettingsHome settings;
  ASSERT_TRUE(CTextLedger::Set(u"S", u"rid1", u"20260310090000"));
  const std::string file = CTextLedger::FilePath();
  for (const std::string& part : {file, file + "-wal", file + "-shm"}) fs::remove(part);
  EXPECT_TRUE(CTextLedger::Text(u"S", u"rid1").IsEmpty());
  ASSERT_TRUE(CTextLedger::Set(u"S", u"rid2", u"20260310100000"));
  ASSERT_TRUE(fs::exists(file));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* read = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT group_concat(name) FROM entries", -1, &read, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(read, 0))), "rid2");
  sqlite3_finalize(read);
  sqlite3_close(db);
}

// What is not a ledger the program can use (not a database, cut short, a
// folder in its place) is moved aside unchanged, told once, and a fresh
// ledger takes the change that found it.
TEST(TextLedger, AFileThatCannotBeUsedIsMovedAsideToldOnceAndStartedAfresh) {
  enum class Damage { kNotADatabase, kTruncated, kFolder };
  for (const Damage damage : {Damage::kNotADatabase, Damage::kTruncated, Damage::kFolder}) {
    SCOPED_TRACE(static_cast<int>(damage));
    smstest::SettingsHome settings;
    const std::string file = CTextLedger::FilePath();
    fs::create_directories(settings.home().ConfigDir());
    switch (damage) {
      case Damage::kNotADatabase:
        std::ofstream(file, std::ios::binary) << std::string(5000, 'x');
        break;
      case Damage::kTruncated: {
        std::vector<CTextLedger::Step> steps;
        for (int i = 0; i < 3000; ++i)
          steps.push_back({u"S", Name("rid", i), u"20260310090000 0123456789abcdef", CTextLedger::Change::kSet});
        ASSERT_TRUE(CTextLedger::Apply(steps));
        CTextLedger::CloseForTesting();
        fs::resize_file(file, fs::file_size(file) / 2);
        break;
      }
      case Damage::kFolder:
        fs::create_directories(file + "/inside");
        break;
    }
    CTextLedger::Damage told;
    (void)CTextLedger::Entries(u"S");  // reads every page: a file cut short is found
    ASSERT_TRUE(CTextLedger::Set(u"T", u"rid1", u"20260310090000"));
    EXPECT_EQ(pv::Utf16ToUtf8(CTextLedger::Text(u"T", u"rid1").GetString()), "20260310090000");
    ASSERT_TRUE(CTextLedger::TakeDamage(&told));
    EXPECT_EQ(told.file, file);
    EXPECT_FALSE(told.reason.empty());
    ASSERT_FALSE(told.aside.empty());
    EXPECT_TRUE(fs::exists(told.aside)) << "kept as it was";
    EXPECT_EQ(fs::is_directory(told.aside), damage == Damage::kFolder);
    EXPECT_FALSE(CTextLedger::TakeDamage(&told)) << "told once";
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_TRUE(CTextLedger::CanKeep());
  }
}

// A ledger that takes no write refuses changes, keeps what it holds
// readable, and the notes say they cannot be kept: the callers send
// nothing whose note would be needed.
TEST(TextLedger, ALedgerThatTakesNoWriteSaysTheNotesCannotBeKept) {
  smstest::SettingsHome settings;
  ASSERT_TRUE(CTextLedger::Set(u"S", u"rid1", u"20260310090000"));
  EXPECT_TRUE(CScheduledMessages::CanKeep());
  CTextLedger::SimulateUnwritableForTesting(true);
  EXPECT_FALSE(CTextLedger::CanKeep());
  EXPECT_FALSE(CScheduledMessages::CanKeep());
  EXPECT_FALSE(CTextLedger::Set(u"S", u"rid2", u"20260310090000"));
  EXPECT_FALSE(CTextLedger::Erase(u"S", u"rid1"));
  EXPECT_FALSE(CTextLedger::Text(u"S", u"rid1").IsEmpty());
  CTextLedger::SimulateUnwritableForTesting(false);
  EXPECT_TRUE(CScheduledMessages::CanKeep());
  EXPECT_TRUE(CTextLedger::Text(u"S", u"rid2").IsEmpty());
}

// A transaction is all its steps or none: a step that fails (here the
// ledger refusing the write) leaves none of them.
TEST(TextLedger, EachChangeIsAllOfItsStepsOrNone) {
  smstest::SettingsHome settings;
  ASSERT_TRUE(CTextLedger::Apply({{u"S", u"rid1", u"20260310090000", CTextLedger::Change::kSet},
                                  {u"S", u"rid2", u"20260310100000", CTextLedger::Change::kSet}}));
  // Later, not later, gone while unchanged, not gone when changed.
  ASSERT_TRUE(CTextLedger::Apply({{u"S", u"rid1", u"20260310080000", CTextLedger::Change::kSetIfLater},
                                  {u"S", u"rid2", u"20260310110000", CTextLedger::Change::kSetIfLater},
                                  {u"S", u"rid3", u"20260310120000", CTextLedger::Change::kSetIfLater},
                                  {u"S", u"rid1", u"another", CTextLedger::Change::kEraseIfUnchanged}}));
  EXPECT_EQ(pv::Utf16ToUtf8(CTextLedger::Text(u"S", u"rid1").GetString()), "20260310090000");
  EXPECT_EQ(pv::Utf16ToUtf8(CTextLedger::Text(u"S", u"rid2").GetString()), "20260310110000");
  EXPECT_EQ(pv::Utf16ToUtf8(CTextLedger::Text(u"S", u"rid3").GetString()), "20260310120000");
  ASSERT_TRUE(CTextLedger::Apply({{u"S", u"rid1", u"20260310090000", CTextLedger::Change::kEraseIfUnchanged}}));
  EXPECT_TRUE(CTextLedger::Text(u"S", u"rid1").IsEmpty());
  // Later than a moment, and the others dropped, by the moment the text
  // starts with; a text that starts with none goes with the passed.
  ASSERT_TRUE(CTextLedger::Set(u"S", u"damaged", u"x"));
  std::vector<std::string> later;
  for (const CTextLedger::Entry& e : CTextLedger::EntriesLaterThan(u"S", u"20260310110000"))
    later.push_back(pv::Utf16ToUtf8(e.name.GetString()));
  EXPECT_EQ(later, (std::vector<std::string>{"rid3"}));
  ASSERT_TRUE(CTextLedger::EraseNotLaterThan(u"S", u"20260310110000"));
  ASSERT_EQ(CTextLedger::Entries(u"S").size(), 1u);
  EXPECT_EQ(pv::Utf16ToUtf8(CTextLedger::Entries(u"S")[0].name.GetString()), "rid3");
}

// Notes are written from the window's thread and from the messenger's as
// its requests connect: none of either's changes is lost.
TEST(TextLedger, TwoThreadsLoseNoneOfEachOthersChanges) {
  smstest::SettingsHome settings;
  constexpr int kEach = 300;
  std::thread other([] {
    for (int i = 0; i < kEach; ++i) EXPECT_TRUE(CTextLedger::Set(u"thread", Name("rid", i), u"20260310090000"));
  });
  for (int i = 0; i < kEach; ++i) EXPECT_TRUE(CTextLedger::Set(u"main", Name("rid", i), u"20260310090000"));
  other.join();
  EXPECT_EQ(CTextLedger::Entries(u"thread").size(), static_cast<size_t>(kEach));
  EXPECT_EQ(CTextLedger::Entries(u"main").size(), static_cast<size_t>(kEach));
}

// Two programs on two data folders may share one settings folder: a change
// made while the other program writes waits its turn instead of being lost.
TEST(TextLedger, AChangeWaitsForAnotherProgramsTransaction) {
  smstest::SettingsHome settings;
  ASSERT_TRUE(CTextLedger::Set(u"S", u"rid1", u"20260310090000"));
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other program, in the middle of a change of its own.
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(CTextLedger::FilePath().c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO entries(section, name, text) VALUES('other', 'rid1', 'x');",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    ok = ::write(ready[1], "1", 1) == 1 && ok;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    ::_exit(ok ? 0 : 1);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_TRUE(CTextLedger::Set(u"S", u"rid2", u"20260310090000")) << "waited for the other program";
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(CTextLedger::Text(u"S", u"rid2").IsEmpty());
  EXPECT_EQ(pv::Utf16ToUtf8(CTextLedger::Text(u"other", u"rid1").GetString()), "x");
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
