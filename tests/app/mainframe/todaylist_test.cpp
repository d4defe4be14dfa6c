// Today's reminder list rebuilt while another program holds the database
// (a reminder added, or the day turned): the list is read without the
// write lock, so on the program's own file (its write-ahead log) it reads
// as ever; where the rows cannot be read (another program's file under
// BEGIN EXCLUSIVE) the list keeps what it held, the next ticks build it
// again, and what fell due meanwhile is texted once the rows can be read,
// each once, by a tick or, after a kill, by the next start. The lock is
// told once.
//
// The timer runs as timer_run_fixture.h runs it: its own messenger on the
// fake clock's window timer, over a list built as the program builds it.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/data/datastore.h"
#include "app/mainframe/remindtimer.h"
#include "app/pravenorapp.h"
#include "app/reminders/remindcalendar.h"
#include "fake_sms_service.h"
#include "platform/base/clock.h"
#include "platform/system/msgbox.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "store_fixture.h"
#include "tests/support/fixture_reset.h"
#include "texted_requests.h"
#include "timer_bench_fixture.h"
#include "timer_run_fixture.h"

namespace todaylisttest {
namespace {

using remindtest::Narrow;

using textedrequeststest::TextedNow;
using timerbenchtest::TimerBench;
using timerruntest::TimerRun;

// What TextedNow answers: the texts sent now, by their first letter.
using Texted = std::map<std::string, int>;

// Who holds the database while the list is rebuilt, and how.
enum class Holder { kOwnFileExclusive, kOwnFileImmediate, kOtherFileExclusive };
// What ends the case once the lock is gone.
enum class Then { kTick, kKillAndStart };

struct Case {
  Holder holder;
  bool dayTurns;  // the rebuild is the new day's, not an edit's
  Then then;
};

const char* Name(Holder h) {
  switch (h) {
    case Holder::kOwnFileExclusive: return "the program's own file under BEGIN EXCLUSIVE";
    case Holder::kOwnFileImmediate: return "the program's own file under BEGIN IMMEDIATE";
    case Holder::kOtherFileExclusive: return "another program's file under BEGIN EXCLUSIVE";
  }
  return "";
}

// Settings, clock, boxes and a database: the program's own, or another
// program's (a rollback journal, no identity), whose BEGIN EXCLUSIVE keeps
// readers out.
class Bench : public TimerBench {
 public:
  explicit Bench(Holder holder)
      : TimerBench(holder == Holder::kOtherFileExclusive ? Database::AnotherProgramsBefore : Database::MadeBefore),
        holder_(holder) {}
  void Lock() { LockFile(holder_ == Holder::kOwnFileImmediate ? "BEGIN IMMEDIATE" : "BEGIN EXCLUSIVE"); }
  void Unlock() { UnlockFile(); }
  bool ReadersKeptOut() const { return holder_ == Holder::kOtherFileExclusive; }
  int LockBoxes() const {
    int told = 0;
    for (const pv::MessageBoxRequest& b : boxes.Shown())
      if (b.text.find(CReminderTimer::kLockedText) == 0) ++told;
    return told;
  }
  std::vector<std::u16string> OtherBoxes() const {
    std::vector<std::u16string> other;
    for (const pv::MessageBoxRequest& b : boxes.Shown())
      if (b.text.find(CReminderTimer::kLockedText) != 0) other.push_back(b.text);
    return other;
  }

 private:
  Holder holder_;
};

// The session starts a minute and a half before A is due. Then the list is
// rebuilt under the lock: N, due ten seconds after A, added by the user (A
// already in the list), or the day turning (A and N both of the new day).
// The lock holds over the minute A and N fall due, and is let go; each is
// texted once: while the lock holds where the rows can be read, else at
// the first tick after it (or, killed before that tick, at the next start).
TEST(TodayListUnderALock, WhatFallsDueIsTextedOnce) {
  for (const Case c : {Case{Holder::kOwnFileExclusive, false, Then::kTick},
                       Case{Holder::kOwnFileImmediate, false, Then::kTick},
                       Case{Holder::kOwnFileExclusive, true, Then::kTick},
                       Case{Holder::kOtherFileExclusive, false, Then::kTick},
                       Case{Holder::kOtherFileExclusive, true, Then::kTick},
                       Case{Holder::kOtherFileExclusive, false, Then::kKillAndStart}}) {
    SCOPED_TRACE(::testing::Message() << Name(c.holder) << (c.dayTurns ? ", the day turning" : ", N added")
                                      << (c.then == Then::kTick ? "" : ", killed"));
    Bench bench(c.holder);
    ASSERT_EQ(bench.opened, 2);
    smstest::FakeSmsService service;
    SMS_REQUIRE_FAKE(service);
    smstest::StoreServiceSettings(service.Settings());
    // A and N due at 08:03:00 and 08:03:10 (00:03 of the next day when it
    // turns); the session starts at 08:01:31 (23:58:31).
    const int day = c.dayTurns ? 11 : 10, hour = c.dayTurns ? 0 : 8;
    remindtest::Insert(bench.store, {u"A", {2026, 3, day, hour, 3, 0}, kRemindOnce, 0, 1, true});
    if (c.dayTurns) remindtest::Insert(bench.store, {u"N", {2026, 3, day, hour, 3, 10}, kRemindOnce, 0, 1, true});
    if (c.dayTurns) pv::Clock::SetFakeLocal(2026, 3, 10, 23, 58, 31);
    else pv::Clock::SetFakeLocal(2026, 3, 10, 8, 1, 31);
    std::optional<TimerRun> session;
    session.emplace(bench.app, bench.account);
    if (!c.dayTurns) {
      // The user adds N (as the forms do: the row, then the list dirty).
      remindtest::Insert(bench.store, {u"N", {2026, 3, day, hour, 3, 10}, kRemindOnce, 0, 1, true});
      bench.app.RemindDirty() = true;
    }
    bench.Lock();
    // 08:02:31 (or 23:59:31, 00:00:31, 00:01:31, 00:02:31): the rebuild
    // under the lock; then the tick of A and N (08:03:31, 00:03:31).
    pv::test::AdvanceAndPump(c.dayTurns ? 5 * 60000 : 2 * 60000);
    session->Settle();
    const Texted readable = bench.ReadersKeptOut() ? Texted{{"A", 1}} : Texted{{"A", 1}, {"N", 1}};
    if (c.dayTurns && bench.ReadersKeptOut()) {
      EXPECT_EQ(TextedNow(service), Texted{}) << "the new day's list could not be read";
    } else {
      EXPECT_EQ(TextedNow(service), readable) << "while the lock holds";
    }
    EXPECT_EQ(bench.LockBoxes(), bench.ReadersKeptOut() ? 1 : 0) << "the lock told once, outside the ticks";
    for (const std::u16string& other : bench.OtherBoxes()) ADD_FAILURE() << Narrow(CString(other.c_str()));
    if (c.then == Then::kKillAndStart) session->KillOnceSent();
    bench.Unlock();
    if (c.then == Then::kKillAndStart) {
      session.reset();
      pv::test::AdvanceAndPump(60000);
      session.emplace(bench.app, bench.account);
      session->Settle();
      EXPECT_EQ(TextedNow(service), (Texted{{"A", 1}, {"N", 1}})) << "by the start after the kill";
    }
    pv::test::AdvanceAndPump(60000);
    session->Settle();
    EXPECT_EQ(TextedNow(service), (Texted{{"A", 1}, {"N", 1}})) << "by the first tick after the lock";
    pv::test::AdvanceAndPump(60000);
    session->Settle();
    if (c.then == Then::kTick) {
      EXPECT_EQ(session->Popups(), 2) << "A and N shown once each";
    }
    session->Quit(bench.store, service.Settings());
    session.reset();
    EXPECT_EQ(TextedNow(service), (Texted{{"A", 1}, {"N", 1}})) << "each once";
    ASSERT_FALSE(HasFailure());
  }
}

// The application's start builds the list under another program's
// BEGIN EXCLUSIVE over its rollback-journal file: what it could not read
// is built again at the first tick (the list due), not taken as nothing.
TEST(TodayListUnderALock, AStartThatCannotReadLeavesTheListDue) {
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "free");
    pvtest::ResetDesktop();
    smstest::SettingsHome settings;
    pv::FakeClockScope clock;
    std::string path;
    {
      CDataStore maker;
      ASSERT_EQ(maker.OpenDatabase(), 1);
      path = Narrow(maker.m_databasePath);
      remindtest::Insert(maker, {u"A", {2026, 3, 10, 8, 3, 0}, kRemindOnce, 0, 1, true});
    }
    timerbenchtest::MakeAnotherProgramsFile(path);
    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 1, 31);
    pv::MessageBoxRecorder boxes;
    CPravenorApp app;
    ASSERT_EQ(app.m_dataStore.OpenDatabase(), 2);
    std::optional<storetest::LockingProcess> lock;
    if (locked) lock.emplace(path, 600000, "BEGIN EXCLUSIVE");
    app.BuildTodayReminders(COleDateTime::GetCurrentTime());
    if (lock) lock->End();
    EXPECT_EQ(app.RemindList().GetSize(), locked ? 0 : 1);
    EXPECT_EQ(app.RemindDirty(), locked);
  }
}

}  // namespace
}  // namespace todaylisttest
