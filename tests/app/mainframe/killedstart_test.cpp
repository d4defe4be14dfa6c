// A start after a kill that takes over what the killed session owed, and
// ends without noting that its texts went: killed while they are still at
// the service, or left with a row it could not read. A start within
// minutes of it is owed what both sessions owed and what fell due since,
// however long ago the first session's last tick was.
//
// The timer runs as the frame runs it, its ticks on the fake clock; a kill
// is the files as they were when it came (no exit).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "app/data/datastore.h"
#include "app/messages/scheduledmessages.h"
#include "fake_sms_service.h"
#include "platform/base/clock.h"
#include "platform/system/registry.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "texted_requests.h"
#include "timer_bench_fixture.h"
#include "timer_run_fixture.h"

namespace killedstarttest {
namespace {

namespace fs = std::filesystem;
using remindtest::Narrow;
using textedrequeststest::TextedNow;
using timerbenchtest::ExecOn;
using timerbenchtest::TimerBench;
using timerruntest::TimerRun;

// Session 1 begins at 08:04:31, ticks once (08:05:31) and is killed: its
// notes say it fired and reached 08:05:59. A new process reads the settings
// file after it.
void FirstSessionTicksOnceAndIsKilled(TimerBench& bench) {
  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
  {
    TimerRun first(bench.app, bench.account);
    pv::test::AdvanceAndPump(60000);  // 08:05:31
    first.KillOnceSent();
  }
  pv::ResetRegistryForTests();
}

// A session starts, makes what it owes at the start and is killed.
void StartsAndIsKilledOnceSent(TimerBench& bench) {
  TimerRun started(bench.app, bench.account);
  started.KillOnceSent();
}

// Session 1 ticks once (08:05:31, nothing due) and is killed: its notes say
// it fired and reached 08:05:59. A, due 08:06:30, no session fired. Session
// 2 starts at 08:08:00, within five minutes, and texts A at once; it is
// killed with A at the service unanswered, or after the service refused A
// while another program had made Z's row unreadable. C falls due at
// 08:09:00. Session 3 starts at 08:12:00: six minutes after session 1's
// last tick, four after session 2's start. It texts A and C at once.
TEST(AStartAfterAKill, KilledInItsTurnLeavesTheNextStartWhatBothOwedAndWhatCameSince) {
  enum class Second { kTextAtTheService, kRowUnreadable };
  for (const Second second : {Second::kTextAtTheService, Second::kRowUnreadable}) {
    SCOPED_TRACE(second == Second::kTextAtTheService ? "killed with A at the service" : "a row unreadable");
    TimerBench bench;
    ASSERT_GE(bench.opened, 1);
    CDataStore& store = bench.store;
    smstest::FakeSmsService fair, holding({"--hang-at", "1"}), refusing({"--status", "503"});
    SMS_REQUIRE_FAKE(fair);
    SMS_REQUIRE_FAKE(holding);
    SMS_REQUIRE_FAKE(refusing);
    const std::string db = Narrow(store.m_databasePath);
    remindtest::Insert(store, {u"A", {2026, 3, 10, 8, 6, 30}, kRemindOnce, 0, 1, true});
    remindtest::Insert(store, {u"C", {2026, 3, 10, 8, 9, 0}, kRemindOnce, 0, 1, true});
    remindtest::Insert(store, {u"Z", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true});
    smstest::StoreServiceSettings(fair.Settings());

    FirstSessionTicksOnceAndIsKilled(bench);
    {
      const std::optional<COleDateTime> reached = CScheduledMessages(store).TicksReached();
      ASSERT_TRUE(reached);
      ASSERT_EQ(remindtest::Text(*reached), "2026-03-10 08:05:59");
    }

    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 8, 0);
    if (second == Second::kTextAtTheService) {
      smstest::StoreServiceSettings(holding.Settings());
      const std::string file = pv::RegistryFilePath(), killed = file + ".killed";
      {
        TimerRun started(bench.app, bench.account);
        ASSERT_TRUE(holding.WaitForRequests(1));
        // The kill comes now: the settings file and the notes as they are,
        // A unanswered.
        fs::copy_file(file, killed, fs::copy_options::overwrite_existing);
        smstest::CopyNotesFile(killed + ".notes");
        started.Kill(0);
      }
      fs::copy_file(killed, file, fs::copy_options::overwrite_existing);
      smstest::PutNotesFileBack(killed + ".notes");
      fs::remove(killed);
      fs::remove(killed + ".notes");
      EXPECT_EQ(TextedNow(holding), (std::map<std::string, int>{{"A", 1}}));
    } else {
      smstest::StoreServiceSettings(refusing.Settings());
      ExecOn(db, "update remind set NumberOfTimes='two' where content='Z'");
      StartsAndIsKilledOnceSent(bench);
      EXPECT_EQ(TextedNow(refusing), (std::map<std::string, int>{{"A", 1}}));
    }
    pv::ResetRegistryForTests();

    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 12, 0);
    smstest::StoreServiceSettings(fair.Settings());
    StartsAndIsKilledOnceSent(bench);
    EXPECT_EQ(TextedNow(fair), (std::map<std::string, int>{{"A", 1}, {"C", 1}}));
    ASSERT_FALSE(HasFailure());
  }
}

// Session 1 ticks once (08:05:31) and is killed. Session 2 starts at
// 08:40:00, too long after it for what fell due between to be owed, with
// Z's row unreadable: the killed session's note stands. It is killed before
// its first tick; C falls due at 08:41:00, in its span. Session 3 starts at
// 08:43:00, three minutes after session 2's start, and texts C at once.
TEST(AStartAfterAKill, AfterALongGapWithARowUnreadableKeepsItsOwnSpanOwed) {
  TimerBench bench;
  ASSERT_GE(bench.opened, 1);
  CDataStore& store = bench.store;
  smstest::FakeSmsService fair;
  SMS_REQUIRE_FAKE(fair);
  const std::string db = Narrow(store.m_databasePath);
  remindtest::Insert(store, {u"C", {2026, 3, 10, 8, 41, 0}, kRemindOnce, 0, 1, true});
  remindtest::Insert(store, {u"Z", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true});
  smstest::StoreServiceSettings(fair.Settings());

  FirstSessionTicksOnceAndIsKilled(bench);

  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 40, 0);
  ExecOn(db, "update remind set NumberOfTimes='two' where content='Z'");
  StartsAndIsKilledOnceSent(bench);
  pv::ResetRegistryForTests();
  ExecOn(db, "update remind set NumberOfTimes=0 where content='Z'");

  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 43, 0);
  StartsAndIsKilledOnceSent(bench);
  EXPECT_EQ(TextedNow(fair), (std::map<std::string, int>{{"C", 1}}));
}

}  // namespace
}  // namespace killedstarttest
