// A cancel of an id whose notes were made for another reminder withdraws
// what the service held of the flagged reminder that has the id now, its
// row marked handed over: the tick that made the cancel texts what it
// fired of that reminder as handed over, and the exit that made it hands
// the reminder's coming sends over anew.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/data/datastore.h"
#include "app/messages/scheduledmessages.h"
#include "app/reminders/remindcalendar.h"
#include "app/reminders/reminderfingerprint.h"
#include "fake_sms_service.h"
#include "platform/base/clock.h"
#include "platform/system/registry.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "sms_program.h"
#include "texted_requests.h"
#include "tests/support/raw_sqlite.h"
#include "timer_bench_fixture.h"
#include "timer_run_fixture.h"

namespace textswithdrawnwantedtest {
namespace {

using remindtest::At;
using textedrequeststest::Field;

// The timer's messenger as a service that takes every request at once:
// the texts by their first letter, the cancels' ids. Shared with the test:
// the frame's exit may still use the messenger after the test's body has
// ended.
class TakingService : public CReminderMessenger {
 public:
  struct Log {
    std::map<std::string, int> texted;
    std::vector<int> cancelled;
  };
  explicit TakingService(std::shared_ptr<Log> log) : log_(std::move(log)) {}
  void SendTextMessage(const CString&, const CString&, const CString&, const CString& text, Accepted accepted,
                       Unanswered) override {
    ++log_->texted[remindtest::Narrow(text.Left(1))];
    if (accepted) accepted();
  }
  void CancelTextMessage(const CString&, const CString&, int identifier, ReplyHandler done) override {
    log_->cancelled.push_back(identifier);
    if (done) done(u"0");
  }

 private:
  std::shared_ptr<Log> log_;
};

// M, flagged and marked handed over, due at 08:01:10; the notes hold a
// send of its id for 10:00, made for M as it was before another program
// moved it. The tick of 08:01:30 fires M as handed over (no text), finds
// the send no reminder wants and cancels it: the service takes the cancel,
// which took M's own hand-over too. M is pending again and texted at once.
TEST(ACancelThatTookAWantedHandOver, TheTickTextsWhatItFiredAsHandedOver) {
  smstest::FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  smstest::SmsProgram program(remindtest::Moment{2026, 3, 10, 8, 0, 30});
  std::vector<int> rids;
  ASSERT_NO_FATAL_FAILURE(program.Store({{u"M", {2026, 3, 10, 8, 1, 10}, kRemindOnce, 0, 1, true, true}}, &rids));
  ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
  AfxIdleOnce();
  const COleDateTime wasAt = At({2026, 3, 10, 10, 0, 0});
  CScheduledMessages(program.App().DataStore())
      .NoteHeld(ReminderFingerprint::Of(rids[0], u"M", wasAt, kRemindOnce, 0), wasAt);
  auto log = std::make_shared<TakingService::Log>();
  program.Frame().Reminders().SetMessenger(std::make_unique<TakingService>(log));

  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 1, 30);
  program.Frame().OnReminderTick(At({2026, 3, 10, 8, 1, 30}));
  pv::test::PumpUntilIdle();

  EXPECT_EQ(log->cancelled, std::vector<int>{rids[0]});
  EXPECT_EQ(log->texted, (std::map<std::string, int>{{"M", 1}}));
  EXPECT_EQ(pvtest::RawSqlite(program.home.Database())
                .One("select submitted from remind where rid=" + std::to_string(rids[0])),
            "0");
  program.Quit();
}

// The same M, due at 11:00, and the program quits before its first tick:
// the exit cancels the send for 10:00 and, the cancel taken, hands M's own
// send of 11:00 over again.
TEST(ACancelThatTookAWantedHandOver, TheExitHandsTheReminderOverAgain) {
  timerbenchtest::TimerBench bench;
  ASSERT_GE(bench.opened, 1);
  CDataStore& store = bench.store;
  smstest::FakeSmsService fair;
  SMS_REQUIRE_FAKE(fair);
  smstest::StoreServiceSettings(fair.Settings());
  const int rid = remindtest::Insert(store, {u"M", {2026, 3, 10, 11, 0, 0}, kRemindOnce, 0, 1, true, true});
  ASSERT_GT(rid, 0);
  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 0, 30);
  const COleDateTime wasAt = At({2026, 3, 10, 10, 0, 0});
  CScheduledMessages(store).NoteHeld(ReminderFingerprint::Of(rid, u"M", wasAt, kRemindOnce, 0), wasAt);
  {
    timerruntest::TimerRun run(bench.app, bench.account);
    run.Quit(store, fair.Settings());
  }
  std::vector<std::string> made;
  for (const smstest::RecordedRequest& r : fair.Requests()) {
    if (r.path != "/edeeserver/sendSMS.do") made.push_back("cancel");
    else made.push_back((Field(r.body, "TimeStamp").empty() ? "text " : "send ") + Field(r.body, "MsgContent").substr(0, 1));
  }
  EXPECT_EQ(made, (std::vector<std::string>{"cancel", "send M"}));
  pv::ResetRegistryForTests();
}

}  // namespace
}  // namespace textswithdrawnwantedtest
