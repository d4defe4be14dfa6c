// The box that tells of rows left out of today's list (another program
// stored a value of the wrong type in them) when a tick rebuilds the list:
// shown after the tick, so the ticks of the minutes it waits run and text
// what falls due meanwhile (a kill with the box up would lose them).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>

#include "app/data/datastore.h"
#include "app/reminders/remindcalendar.h"
#include "fake_sms_service.h"
#include "list_owner_fixture.h"
#include "platform/base/clock.h"
#include "platform/system/msgbox.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "tests/support/fixture_reset.h"
#include "texted_requests.h"
#include "timer_run_fixture.h"

namespace listboxtest {
namespace {

using remindtest::Narrow;

using listownertest::ListApp;
using textedrequeststest::TextedNow;
using timerruntest::TimerRun;

// An edit makes the 08:05:31 tick rebuild today's list, which leaves out
// B's row ('two' in its repeat count) and tells so in a box the user
// leaves up for three minutes. R, due at 08:07:10, is texted by a tick of
// those minutes; the box is shown once, and not inside the tick.
TEST(ListRebuiltWithRowsLeftOut, TheBoxHoldsNoTick) {
  pvtest::ResetDesktop();
  pv::test::SetScreen(1024, 768);
  smstest::SettingsHome settings;
  pv::FakeClockScope clock;
  ListApp app;
  ASSERT_GE(app.DataStore().OpenDatabase(), 1);
  smstest::FakeSmsService service;
  SMS_REQUIRE_FAKE(service);
  smstest::StoreServiceSettings(service.Settings());
  remindtest::Insert(app.DataStore(), {u"R", {2026, 3, 10, 8, 7, 10}, kRemindOnce, 0, 1, true});
  remindtest::Insert(app.DataStore(), {u"B", {2026, 3, 10, 9, 0, 0}, kRemindOnce, 0, 1, true});
  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
  const CMessageSettings account = smstest::Account();  // the timer reads it at every use
  TimerRun session(app, account);
  {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(Narrow(app.DataStore().m_databasePath).c_str(), &other, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "update remind set NumberOfTimes='two' where content='B'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(other);
  }
  app.RemindDirty() = true;
  int shown = 0;
  std::string boxText;
  std::map<std::string, int> textedWhileUp;
  const pv::MessageBoxSink previous = pv::SetMessageBoxSink([&](const pv::MessageBoxRequest& box) {
    if (++shown == 1) {
      boxText = Narrow(CString(box.text.c_str()));
      pv::test::AdvanceAndPump(180000);  // 08:08:31, the box up
      session.Settle();
      textedWhileUp = TextedNow(service);
    }
    return IDOK;
  });
  pv::test::AdvanceAndPump(60000);  // 08:05:31: the list rebuilt
  pv::SetMessageBoxSink(previous);
  EXPECT_EQ(shown, 1);
  ASSERT_FALSE(boxText.empty());
  EXPECT_NE(boxText.find("left out"), std::string::npos) << boxText;
  EXPECT_EQ(textedWhileUp, (std::map<std::string, int>{{"R", 1}})) << "the ticks ran while the box was up";
}

}  // namespace
}  // namespace listboxtest
