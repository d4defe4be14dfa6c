// The submission at exit as the program runs it: the frame's destructor
// hands the coming days over, once per occurrence whenever the user quits,
// within the exit's bound, against the fake service.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/messages/httpurl.h"
#include "app/messages/submitpending.h"
#include "app/reminders/remindcalendar.h"
#include "platform/window/test_input.h"
#include "sms_program.h"
#include "tests/platform/shell/http_server.h"

namespace {

using remindtest::At;
using remindtest::Moment;
using remindtest::Row;
using smstest::Account;
using smstest::FakeSmsService;
using smstest::SmsProgram;
using smstest::Summary;

// A flagged reminder due at `due`, and one flagged for 09:00 tomorrow, on
// the real clock.
Row DueNowRow(const COleDateTime& due) {
  return {u"Now",
          {due.GetYear(), due.GetMonth(), due.GetDay(), due.GetHour(), due.GetMinute(), due.GetSecond()},
          kRemindOnce,
          0,
          1,
          true};
}
// Inside the exit's one day ahead whatever the hour of the run (tomorrow
// at 09:00 is not, before 09:00).
Row DueLaterTodayOrTomorrowRow() {
  const COleDateTime later = COleDateTime::GetCurrentTime() + COleDateTimeSpan(0, 12, 0, 0);
  return {u"Later",
          {later.GetYear(), later.GetMonth(), later.GetDay(), later.GetHour(), later.GetMinute(), 0},
          kRemindOnce,
          0,
          1,
          true};
}

// The whole road: the program runs, the user leaves at 20:00, and the frame
// hands tomorrow's message over on its way out.
TEST(SubmitAtExit, TheFramesDestructorSubmitsTheComingDays) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  SmsProgram program(Moment{2026, 3, 10, 20, 0, 0});
  std::vector<int> rids;
  ASSERT_NO_FATAL_FAILURE(program.Store({{u"Water", {2026, 3, 10, 9, 0, 0}, kRemindThrice, 8, 1, true}}, &rids));
  const int rid = rids.front();
  ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
  EXPECT_TRUE(fake.Requests().empty());

  program.Quit();
  auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(Summary(requests[0]), "cancel " + std::to_string(rid));
  EXPECT_EQ(Summary(requests[1]), "send 202603110900 " + std::to_string(rid));
}

}  // namespace

namespace {

// Leaving with a frequent series and a week ahead: a bounded number of
// requests, the row left pending.
TEST(SubmitAtExit, AFrequentSeriesOverAWeekEndsAfterABoundedNumberOfRequests) {
  FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  SmsProgram program(Moment{2026, 3, 10, 20, 0, 0});
  std::vector<int> rids;
  ASSERT_NO_FATAL_FAILURE(program.Store({{u"Water", {2026, 3, 10, 9, 0, 0}, kRemindCountless, 0, 1, true}}, &rids));
  const int rid = rids.front();
  ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
  CTKRegistryManager(HKEY_CURRENT_USER).WriteProfileString(u"day", u"m_day", u"7");

  program.Quit();
  auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 100u);  // of 2,015 occurrences in the week
  // 20:00 fell due at the start, before the first tick: texted at once.
  EXPECT_EQ(Summary(requests[0]), "send  ?");
  EXPECT_EQ(Summary(requests[1]), "cancel " + std::to_string(rid));
  EXPECT_EQ(Summary(requests[2]), "send 202603102005 " + std::to_string(rid));
  EXPECT_EQ(
      pvtest::RawSqlite(program.home.Database()).One("select submitted from remind where rid=" + std::to_string(rid)),
      "0");
}

}  // namespace

namespace {

// Every occurrence the user flagged reaches the service exactly once,
// whenever the user quits around it. A daily series at 09:00:40; the minute
// timer ticks at 5 s past each minute (it fires an occurrence when its
// minute begins); the user quits at one of the moments below, with or
// without last night's exit having scheduled this morning's occurrence.
// The service sends a scheduled message within its stamp's minute (the
// stamp has no seconds): each case is counted both with the service
// sending when the minute begins and when it ends, and a cancel withdraws
// only what the service has not sent yet.
TEST(SubmitAtExit, EachFlaggedOccurrenceReachesTheServiceOnceWheneverTheUserQuits) {
  struct Case {
    const char* what;
    Moment quit;
  };
  const Case quits[] = {
      {"before its minute", {2026, 3, 10, 8, 59, 30}},
      {"in its minute, before the tick", {2026, 3, 10, 9, 0, 3}},
      {"after the tick, before it", {2026, 3, 10, 9, 0, 20}},
      {"at it", {2026, 3, 10, 9, 0, 40}},
      {"after it, in its minute", {2026, 3, 10, 9, 0, 50}},
      {"after its minute", {2026, 3, 10, 9, 1, 30}},
  };
  // Each quit without and with last night's schedule.
  for (std::size_t i = 0; i < 2 * std::size(quits); ++i) {
    const Case& c = quits[i % std::size(quits)];
    const bool scheduledLastNight = i >= std::size(quits);
    SCOPED_TRACE(std::string(c.what) + (scheduledLastNight ? ", scheduled last night" : ", nothing scheduled"));
    FakeSmsService fake;
    SMS_REQUIRE_FAKE(fake);
    SmsProgram program(Moment{2026, 3, 9, 20, 0, 0});
    ASSERT_NO_FATAL_FAILURE(program.Store({{u"Water", {2026, 3, 9, 9, 0, 40}, kRemindCountless, 8, 1, true}}));
    ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
    CTKRegistryManager(HKEY_CURRENT_USER).WriteProfileString(u"day", u"m_day", u"2");
    if (scheduledLastNight) {
      // Last night's exit, over the program's own settings and database (a
      // second connection that re-stamps the file under the program's
      // would be another database's).
      CHttpUrl client(fake.Settings());
      const COleDateTime evening = At({2026, 3, 9, 20, 0, 0});
      SubmitPendingMessages(program.App().DataStore(), client, Account(), evening,
                            evening + COleDateTimeSpan(1, 0, 0, 0));
      ASSERT_EQ(fake.Requests().size(), 2u);  // its cancel, and this morning's occurrence
    }
    const size_t lastNight = fake.Requests().size();
    // This morning's run: a tick a minute up to the quit.
    const COleDateTime quit = At(c.quit);
    for (COleDateTime tick = At({2026, 3, 10, 8, 57, 5}); tick < quit || tick == quit;
         tick += COleDateTimeSpan(0, 0, 1, 0)) {
      pv::Clock::SetFakeLocal(tick.GetYear(), tick.GetMonth(), tick.GetDay(), tick.GetHour(), tick.GetMinute(),
                              tick.GetSecond());
      program.Frame().OnReminderTick(tick);
      pv::test::PumpUntilIdle();
    }
    pv::Clock::SetFakeLocal(c.quit.year, c.quit.month, c.quit.day, c.quit.hour, c.quit.minute, c.quit.second);
    program.Quit();

    // Who texts each occurrence: the timer's sends (no time stamp) are this
    // morning's; the service sends what it holds in the stamp's minute.
    for (const bool sendsWhenTheMinuteEnds : {false, true}) {
      SCOPED_TRACE(sendsWhenTheMinuteEnds ? "the service sends as the minute ends" : "as it begins");
      std::map<std::string, int> texted;  // stamp -> times texted
      std::map<std::string, int> held;    // stamp -> scheduled copies the service holds
      const auto requests = fake.Requests();
      auto sendsBy = [&](const std::string& stamp, const COleDateTime& when) {
        COleDateTime sent(std::stoi(stamp.substr(0, 4)), std::stoi(stamp.substr(4, 2)), std::stoi(stamp.substr(6, 2)),
                          std::stoi(stamp.substr(8, 2)), std::stoi(stamp.substr(10, 2)),
                          sendsWhenTheMinuteEnds ? 59 : 0);
        return sent < when || sent == when;
      };
      for (size_t i = 0; i < requests.size(); ++i) {
        const std::string summary = Summary(requests[i]);
        const COleDateTime madeAt = i < lastNight ? At({2026, 3, 9, 20, 0, 0}) : quit;
        if (summary.rfind("cancel", 0) == 0) {
          // What went out before the cancel stays sent; the rest is withdrawn.
          for (auto& [stamp, copies] : held)
            if (sendsBy(stamp, madeAt)) texted[stamp] += copies;
          held.clear();
        } else if (summary.rfind("send  ", 0) == 0) {
          ++texted["202603100900"];  // the timer's, this morning
        } else {
          ++held[summary.substr(5, 12)];
        }
      }
      for (auto& [stamp, copies] : held) texted[stamp] += copies;
      EXPECT_EQ(texted["202603100900"], 1) << "this morning's";
      EXPECT_EQ(texted["202603110900"], 1) << "tomorrow's";
      for (auto& [stamp, times] : texted) EXPECT_LE(times, 1) << stamp;
    }
  }
}

}  // namespace

namespace {

// A service that takes requests and never answers: the quit waits for the
// minute timer's send in flight and the submission together no longer than
// the exit's bound, though each request alone may wait twenty seconds. (On
// the real clock: the bound is the user's wait.)
TEST(SubmitAtExit, AServiceThatNeverAnswersHoldsTheExitNoLongerThanItsBound) {
  smstest::FakeSmsService fake({"--hang"});
  SMS_REQUIRE_FAKE(fake);
  SmsProgram program;
  const COleDateTime due = COleDateTime::GetCurrentTime() + COleDateTimeSpan(0, 0, 2, 0);
  // Due at the tick below (a reminder of the past would be expired at the
  // start), and one the exit hands over.
  ASSERT_NO_FATAL_FAILURE(program.Store({DueNowRow(due), DueLaterTodayOrTomorrowRow()}));
  ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings(20000, 20000)));
  program.Frame().SetExitTimeLimit(2000);

  program.Frame().OnReminderTick(due);
  ASSERT_TRUE(fake.WaitForNextRequest());  // the send is held
  const auto quit = std::chrono::steady_clock::now();
  program.Quit();
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - quit);
  // The bound, the second libcurl may take to see the stop and the frame's
  // own teardown on a busy machine: far below the forty seconds the two
  // requests' own time-outs would take.
  EXPECT_LT(waited.count(), 15000);
}

}  // namespace

namespace {

// The whole exit at the program's own bound: from the main window's
// destruction to the end, against a service that answers a byte a second
// or never, with the minute timer's send in flight and a message to hand
// over, the program ends within the ten seconds the user is promised
// (docs/text-messages.md; measured 8.8-9.1 s), whatever the program's
// constant says.
TEST(SubmitAtExit, TheWholeExitEndsWithinItsBoundAgainstASlowService) {
  constexpr long long kPromisedExitMs = 10000;
  EXPECT_LE(static_cast<long long>(CMainFrame::kExitTimeLimitMs), kPromisedExitMs);
  const std::vector<std::vector<std::string>> services = {{"--slow", "1"}, {"--hang"}};
  for (const auto& options : services) {
    SCOPED_TRACE(options.front());
    smstest::FakeSmsService fake(options);
    SMS_REQUIRE_FAKE(fake);
    SmsProgram program;
    const COleDateTime due = COleDateTime::GetCurrentTime() + COleDateTimeSpan(0, 0, 2, 0);
    ASSERT_NO_FATAL_FAILURE(program.Store({DueNowRow(due), DueLaterTodayOrTomorrowRow()}));
    ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings(20000, 20000)));

    program.Frame().OnReminderTick(due);
    ASSERT_TRUE(fake.WaitForNextRequest());  // the send is on its way
    const auto quit = std::chrono::steady_clock::now();
    program.Quit();
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - quit);
    EXPECT_LT(waited.count(), kPromisedExitMs);
    EXPECT_GT(fake.Requests().size(), 1u);  // the exit asked the service too
  }
}

}  // namespace
