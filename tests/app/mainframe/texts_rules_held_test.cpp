// Rules of the texts that only a narrow path shows, each through the
// program's own entry points (the start, the minute timer, the exit): a
// start after a kill that could not read a row, and the exit after it.
//
// The timer runs as the frame runs it, its ticks on the fake clock; a kill
// is the files as they were when it came (no exit).
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "app/data/datastore.h"
#include "app/messages/scheduledmessages.h"
#include "app/messages/submitpending.h"
#include "fake_sms_service.h"
#include "platform/base/clock.h"
#include "platform/system/registry.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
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

}  // namespace
}  // namespace textsrulesheldtest
