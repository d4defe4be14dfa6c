// Rules of the texts that only a narrow path shows, each through the
// program's own entry points (the start, the minute timer, the exit): a
// start after a kill that could not read a row, and the exit after it; the
// exit's reader of fractions; the rows a tick marks pending again.
//
// The timer runs as the frame runs it, its ticks on the fake clock; a kill
// is the files as they were when it came (no exit).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/data/datastore.h"
#include "app/messages/scheduledmessages.h"
#include "app/messages/submitpending.h"
#include "fake_sms_service.h"
#include "app/reminders/remindcalendar.h"
#include "app/reminders/reminderfingerprint.h"
#include "platform/ado/ado.h"
#include "platform/base/clock.h"
#include "platform/system/registry.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "sms_program.h"
#include "tests/support/raw_sqlite.h"
#include "texted_requests.h"
#include "timer_bench_fixture.h"
#include "timer_run_fixture.h"

namespace textsrulesheldtest {
namespace {

using remindtest::Narrow;
using textedrequeststest::TextedNow;
using timerbenchtest::ExecOn;
using timerbenchtest::TimerBench;
using timerruntest::TimerRun;

// Session 1 begins at 08:04:31, ticks once (08:05:31) and is killed: its
// notes say it fired and reached 08:05:59. X, due 08:06:30, no session
// fired. Another program stores a count of the wrong type in X's row, and
// session 2 starts at 08:08:00, within minutes: it cannot read X, so the
// killed session's note must stand before X. Session 2 ends with X still
// unreadable: killed a while after its start (the program's idle flush has
// written the settings by then), or quit before its first tick. X's row is
// put right and session 3 starts at 08:10:00: it owes X and texts it once.
TEST(AStartThatCouldNotReadARow, LeavesTheNoteBeforeWhatItCouldNotRead) {
  enum class End { kKilledAfterTheIdleFlush, kQuit };
  for (const End end : {End::kKilledAfterTheIdleFlush, End::kQuit}) {
    SCOPED_TRACE(end == End::kQuit ? "session 2 quits" : "session 2 is killed");
    TimerBench bench;
    ASSERT_GE(bench.opened, 1);
    CDataStore& store = bench.store;
    smstest::FakeSmsService fair;
    SMS_REQUIRE_FAKE(fair);
    const std::string db = Narrow(store.m_databasePath);
    remindtest::Insert(store, {u"X", {2026, 3, 10, 8, 6, 30}, kRemindOnce, 0, 1, true});
    smstest::StoreServiceSettings(fair.Settings());

    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
    {
      TimerRun first(bench.app, bench.account);
      pv::test::AdvanceAndPump(60000);  // 08:05:31
      first.KillOnceSent();
    }
    pv::ResetRegistryForTests();

    ExecOn(db, "update remind set NumberOfTimes='two' where content='X'");
    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 8, 0);
    {
      TimerRun second(bench.app, bench.account);
      if (end == End::kQuit) {
        second.Quit(store, fair.Settings());
      } else {
        KeepNotesNow();
        second.KillOnceSent();
      }
    }
    EXPECT_TRUE(TextedNow(fair).empty());
    pv::ResetRegistryForTests();
    ExecOn(db, "update remind set NumberOfTimes=0 where content='X'");

    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 10, 0);
    {
      TimerRun third(bench.app, bench.account);
      third.KillOnceSent();
    }
    EXPECT_EQ(TextedNow(fair), (std::map<std::string, int>{{"X", 1}}));
    pv::ResetRegistryForTests();
  }
}

// The sends handed over for later (with a moment), by the first letter of
// their content.
std::map<std::string, int> HandedOver(const smstest::FakeSmsService& service) {
  std::map<std::string, int> handed;
  for (const smstest::RecordedRequest& r : service.Requests())
    if (r.path == "/edeeserver/sendSMS.do" && !textedrequeststest::Field(r.body, "TimeStamp").empty())
      ++handed[textedrequeststest::Field(r.body, "MsgContent").substr(0, 1)];
  return handed;
}

// Another program stores a fraction where the form keeps a whole number
// (a count, a step): the exit cannot read that row, and hands over none of
// it, rounded or not; the other rows go as ever.
TEST(TheExit, HandsOverNothingOfARowHoldingAFractionWhereAWholeNumberBelongs) {
  for (const char* column : {"NumberOfTimes", "separation"}) {
    SCOPED_TRACE(column);
    TimerBench bench;
    ASSERT_GE(bench.opened, 1);
    CDataStore& store = bench.store;
    smstest::FakeSmsService fair;
    SMS_REQUIRE_FAKE(fair);
    const std::string db = Narrow(store.m_databasePath);
    remindtest::Insert(store, {u"X", {2026, 3, 10, 20, 0, 0}, kRemindOnce, 0, 1, true});
    remindtest::Insert(store, {u"Y", {2026, 3, 10, 21, 0, 0}, kRemindOnce, 0, 1, true});
    smstest::StoreServiceSettings(fair.Settings());
    ExecOn(db, (std::string("update remind set ") + column + "=1.5 where content='X'").c_str());

    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
    {
      TimerRun run(bench.app, bench.account);
      pv::test::AdvanceAndPump(60000);
      run.Quit(store, fair.Settings());
    }
    EXPECT_EQ(HandedOver(fair), (std::map<std::string, int>{{"Y", 1}}));
    pv::ResetRegistryForTests();
  }
}

// The timer's messenger as a service that takes every request at once; the
// cancels' ids are kept. Shared with the test: the frame's exit may still
// use the messenger after the test's body has ended.
class TakingService : public CReminderMessenger {
 public:
  explicit TakingService(std::shared_ptr<std::vector<int>> cancelled) : cancelled_(std::move(cancelled)) {}
  void SendTextMessage(const CString&, const CString&, const CString&, const CString&, Accepted accepted,
                       Unanswered) override {
    if (accepted) accepted();
  }
  void CancelTextMessage(const CString&, const CString&, int identifier, ReplyHandler done) override {
    cancelled_->push_back(identifier);
    if (done) done(u"0");
  }

 private:
  std::shared_ptr<std::vector<int>> cancelled_;
};

// Another program holding the database's write lock while it lives.
class WriteLock {
 public:
  explicit WriteLock(const std::string& database) {
    EXPECT_EQ(sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~WriteLock() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

 private:
  sqlite3* db_ = nullptr;
};

void TickAt(smstest::SmsProgram& program, const remindtest::Moment& m) {
  pv::Clock::SetFakeLocal(m.year, m.month, m.day, m.hour, m.minute, m.second);
  program.Frame().OnReminderTick(remindtest::At(m));
  pv::test::PumpUntilIdle();
}

// A flagged row M (due 11:00 today) that says handed over while the
// service holds nothing of it: the ticks mark it pending again, so that it
// is texted or handed over anew. Each case makes it so its own way, and
// says whether the first tick runs under another program's write lock (the
// mark refused: the second tick, free, must look at the row again).
TEST(TheTicks, MarkPendingAgainAHandOverTheServiceNoLongerHolds) {
  pv::ado::SetLockWaitForTesting(200);
  struct LockWaitBack {
    ~LockWaitBack() { pv::ado::SetLockWaitForTesting(-1); }
  } lockWaitBack;
  const COleDateTime due = remindtest::At({2026, 3, 10, 11, 0, 0});
  struct Case {
    const char* name;
    // Done once the program runs: the notes (and the row) as the case has them.
    std::function<void(CDataStore&, const CScheduledMessages&, const ReminderFingerprint&)> make;
    bool firstTickLocked;
    std::vector<int> cancelsOfM;  // how many cancels of M the ticks make (0 or 1)
  };
  const Case cases[] = {
      {"the id's only note, past, was made for another reminder; the first mark refused",
       [](CDataStore&, const CScheduledMessages& notes, const ReminderFingerprint& m) {
         const COleDateTime past = remindtest::At({2026, 3, 10, 7, 0, 0});
         notes.NoteHeld(ReminderFingerprint::Of(m.rid, u"other", past, kRemindOnce, 0), past);
       },
       true, {}},
      {"a cancel took its send of 11:00, later than its own older note of a text at 07:00",
       [due](CDataStore&, const CScheduledMessages& notes, const ReminderFingerprint& m) {
         notes.NoteHeld(m, due);
         notes.Forget(m.rid);
         notes.NoteHeld(m, remindtest::At({2026, 3, 10, 7, 0, 0}));
       },
       false, {}},
      {"its mark unreadable, a send of it moved since withdrawn by the first tick",
       [](CDataStore& store, const CScheduledMessages& notes, const ReminderFingerprint& m) {
         const COleDateTime wasAt = remindtest::At({2026, 3, 10, 10, 0, 0});
         notes.NoteHeld(ReminderFingerprint::Of(m.rid, u"M", wasAt, kRemindOnce, 0), wasAt);
         ExecOn(Narrow(store.m_databasePath),
                ("update remind set submitted='x' where rid=" + std::to_string(m.rid)).c_str());
       },
       false, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    smstest::FakeSmsService fake;
    SMS_REQUIRE_FAKE(fake);
    smstest::SmsProgram program(remindtest::Moment{2026, 3, 10, 8, 0, 30});
    std::vector<int> rids;
    ASSERT_NO_FATAL_FAILURE(program.Store({{u"M", {2026, 3, 10, 11, 0, 0}, kRemindOnce, 0, 1, true, true}}, &rids));
    ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
    AfxIdleOnce();
    CDataStore& store = program.App().DataStore();
    const CScheduledMessages notes(store);
    ASSERT_NO_FATAL_FAILURE(c.make(store, notes, remindtest::WhichIn(store, rids[0])));
    auto cancelled = std::make_shared<std::vector<int>>();
    program.Frame().Reminders().SetMessenger(std::make_unique<TakingService>(cancelled));
    const auto submitted = [&] {
      return pvtest::RawSqlite(program.home.Database())
          .One("select submitted=0 from remind where rid=" + std::to_string(rids[0]));
    };
    {
      std::optional<WriteLock> other;
      if (c.firstTickLocked) other.emplace(program.home.Database());
      TickAt(program, {2026, 3, 10, 8, 1, 30});
    }
    if (c.firstTickLocked) {
      EXPECT_EQ(submitted(), "0") << "the mark was refused";
      TickAt(program, {2026, 3, 10, 8, 2, 30});
    }
    EXPECT_EQ(submitted(), "1") << "pending again";
    std::vector<int> expected;
    for (const int n : c.cancelsOfM)
      if (n) expected.push_back(rids[0]);
    EXPECT_EQ(*cancelled, expected);
    program.Quit();
  }
}

}  // namespace
}  // namespace textsrulesheldtest
