// Every occurrence of a flagged series reaches the fake service exactly
// once, whatever second of its minute the user quits at and whenever the
// program started. The minute timer ticks a minute after the start and
// every minute after that, at the second the program started, and fires
// what a minute holds when its tick comes; the exit texts what a tick would
// have and hands the rest over as scheduled messages; a run started again
// at once must text nothing a quit took care of.
//
// The timer runs with its own messenger on the fake clock's window timer,
// over a list built as the program builds it at start; the exit is the
// timer's (the frame's destructor calls the same).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/data/datastore.h"
#include "app/messages/scheduledmessages.h"
#include "app/mainframe/remindtimer.h"
#include "app/reminders/remindcalendar.h"
#include "fake_sms_service.h"
#include "list_owner_fixture.h"
#include "platform/base/clock.h"
#include "platform/system/registry.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "tests/support/fixture_reset.h"
#include "texted_requests.h"
#include "timer_bench_fixture.h"
#include "timer_run_fixture.h"

namespace {

using remindtest::At;
using remindtest::Moment;
using remindtest::Narrow;

using listownertest::ListApp;
using textedrequeststest::Field;
using textedrequeststest::TextedNow;
using timerbenchtest::ExecOn;
using timerbenchtest::TimerBench;
using timerruntest::TimerRun;

COleDateTime FromStamp(const std::string& stamp, int second) {
  return COleDateTime(std::stoi(stamp.substr(0, 4)), std::stoi(stamp.substr(4, 2)), std::stoi(stamp.substr(6, 2)),
                      std::stoi(stamp.substr(8, 2)), std::stoi(stamp.substr(10, 2)), second);
}

// How many times each reminder's occurrence reached the phone, from the
// requests of two runs (`before` on; the second run's from `firstRun` on,
// each run's requests made by its quit at `firstQuit` or `lastQuit`). A send
// without a moment is texted then (by a tick or the exit); a scheduled one
// the service sends in its stamp's minute unless a cancel of the reminder
// comes before that minute.
std::map<std::string, int> TextsPerReminder(const std::vector<smstest::RecordedRequest>& requests, size_t before,
                                            size_t firstRun, std::map<std::string, std::string>& names,
                                            const COleDateTime& firstQuit, const COleDateTime& lastQuit,
                                            std::string& made) {
  std::map<std::string, int> texted;
  std::multimap<std::string, COleDateTime> held;  // reminder -> its stamp's minute
  for (size_t i = before; i < requests.size(); ++i) {
    const std::string& body = requests[i].body;
    const std::string content = Field(body, "MsgContent").substr(0, 1);
    const std::string stamp = Field(body, "TimeStamp"), id = Field(body, "MsgIdentify");
    made += " " + requests[i].path.substr(12) + ":" + content + stamp + "#" + names[id];
    if (requests[i].path != "/edeeserver/sendSMS.do") {
      const COleDateTime madeAt = i < firstRun ? firstQuit : lastQuit;
      for (auto it = held.lower_bound(names[id]); it != held.upper_bound(names[id]);)
        it = madeAt < it->second ? held.erase(it) : std::next(it);
    } else if (stamp.empty()) {
      ++texted[content];
    } else {
      held.emplace(names[id], FromStamp(stamp, 0));
    }
  }
  for (const auto& [name, when] : held) ++texted[name];
  return texted;
}

// Puts the rows in place of every reminder stored; answers each one's
// identifier with its content. The notes of the reminders removed go with
// them: ids are not used again, so they could name none of the new ones,
// and over hundreds of cases they would pile up in the settings, which
// every note written saves whole.
std::map<std::string, std::string> StoreOnly(CDataStore& store, const std::vector<remindtest::Row>& rows) {
  std::map<std::string, std::string> names;
  const int first = store.QueryScalarInt(u"select min(rid) from remind"),
            last = store.QueryScalarInt(u"select max(rid) from remind");
  if (last > 0) {
    const CScheduledMessages notes(store);
    for (int rid = first; rid <= last; ++rid) notes.Forget(rid);
  }
  EXPECT_TRUE(store.ExecuteSql(u"delete from remind"));
  for (const remindtest::Row& row : rows)
    names[std::to_string(remindtest::Insert(store, row))] = remindtest::Narrow(row.content);
  return names;
}

// A run started again at once that runs past the next minute and quits.
void RunAgainAndQuit(ListApp& app, const CMessageSettings& account, CDataStore& store,
                     const SmsServiceSettings& service) {
  TimerRun again(app, account);
  pv::test::AdvanceAndPump(3 * 60000);
  again.Quit(store, service);
}

// How the first of two runs ends.
enum class RunEnd { Quit, Kill };

// Two runs against `fake` over `rows` alone: one started at `start` that
// ends at `end`, and one started `gapMs` later that runs past the next
// minute and quits. Every occurrence reaches the phone once, or as many
// times as `times` says for it (by its content).
// `beforeEachRun` (when given) runs before each: a new process.
void ExpectEachOccurrenceOnce(TimerBench& bench, const smstest::FakeSmsService& fake,
                              std::initializer_list<remindtest::Row> rows, const Moment& start,
                              const COleDateTime& end, RunEnd how, unsigned gapMs,
                              const std::function<void()>& beforeEachRun = {},
                              const std::function<int(const remindtest::Row&)>& times = {}) {
  const std::map<std::string, std::string> names = StoreOnly(bench.store, rows);
  const size_t before = fake.RequestCount();
  if (beforeEachRun) beforeEachRun();
  pv::Clock::SetFakeLocal(start.year, start.month, start.day, start.hour, start.minute, start.second);
  {
    TimerRun run(bench.app, bench.account);
    pv::test::AdvanceAndPump(static_cast<unsigned>((end - At(start)).GetTotalSeconds() * 1000));
    if (how == RunEnd::Quit) run.Quit(bench.store, fake.Settings());
    else run.Kill();
  }
  const size_t firstRun = fake.RequestCount();
  if (gapMs) pv::test::AdvanceAndPump(gapMs);
  if (beforeEachRun) beforeEachRun();
  RunAgainAndQuit(bench.app, bench.account, bench.store, fake.Settings());

  std::string made;  // for the message of a failure
  std::map<std::string, std::string> named = names;
  const COleDateTime lastQuit = end + COleDateTimeSpan(0, 0, 3, static_cast<int>(gapMs / 1000));
  const auto texted = TextsPerReminder(fake.Requests(before), 0, firstRun - before, named, end, lastQuit, made);
  SCOPED_TRACE(made);
  std::map<std::string, int> once;
  for (const remindtest::Row& row : rows) once[remindtest::Narrow(row.content)] = times ? times(row) : 1;
  EXPECT_EQ(texted, once);
}

TEST(QuitInTheMinute, EveryFlaggedOccurrenceIsTextedOnceWhateverSecondTheUserQuits) {
  smstest::FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  TimerBench bench(fake);
  ASSERT_EQ(bench.opened, 1);

  // Two flagged reminders of one minute, at its first second and in its
  // middle, and one of the next minute, which the quit hands over.
  // Started so that the minute's tick comes at its 22nd second, at its last
  // second, or at its first (the start itself at the minute's first second).
  // With sending at exit off the quit still texts what its minute's tick
  // owed; the next run's ticks text the next minute's.
  const Moment starts[] = {{2026, 3, 10, 8, 4, 22}, {2026, 3, 10, 8, 4, 59}, {2026, 3, 10, 8, 5, 0}};
  for (const int quitSend : {1, 0}) {
    bench.account.m_quitSend = quitSend;
    for (const Moment& start : starts) {
      for (int second = 0; second < 60; ++second) {
        SCOPED_TRACE(::testing::Message() << "sending at exit " << quitSend << ", started at 08:0" << start.minute
                                          << ":" << start.second << ", quit at 08:05:" << second);
        // The run the user quits, and one started again a second later.
        ExpectEachOccurrenceOnce(bench, fake,
                                 {{u"A", {2026, 3, 10, 8, 5, 0}, kRemindOnce, 0, 1, true},
                                  {u"B", {2026, 3, 10, 8, 5, 30}, kRemindOnce, 0, 1, true},
                                  {u"C", {2026, 3, 10, 8, 6, 0}, kRemindOnce, 0, 1, true}},
                                 start, At({2026, 3, 10, 8, 5, second}), RunEnd::Quit, 1000);
        ASSERT_FALSE(HasFailure());
      }
    }
  }
  EXPECT_TRUE(bench.boxes.Shown().empty());
}

// A run killed (no exit at all) at any second of a minute and started again
// at once texts no occurrence twice and loses none: its ticks note what
// they texted and how far they fired as they go, and the next run begins
// where they stopped. Ticks come at the 31st second; occurrences at the
// minute's first second, before the tick, after it and at its last second,
// and one of the next minute. A run killed soon after its start, and one
// that ran for longer than a start's note is taken over: only its last
// tick's note says what it owed.
TEST(KilledInTheMinute, ARunStartedAgainAfterAKillTextsEachOccurrenceOnce) {
  smstest::FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  TimerBench bench(fake);
  ASSERT_EQ(bench.opened, 1);

  // The long run's start is 9.5 minutes or more before the restart: too
  // long ago for its note to be taken over.
  static_assert(CReminderTimer::kResumeMinutes < 9);
  const struct {
    Moment start;
    const char* name;
  } runs[] = {{{2026, 3, 10, 8, 4, 31}, "08:04:31"}, {{2026, 3, 10, 7, 55, 31}, "07:55:31"}};
  for (const auto& [start, name] : runs) {
    for (int second = 0; second < 60; ++second) {
      SCOPED_TRACE(::testing::Message() << "started at " << name << ", killed at 08:05:" << second);
      // The run killed, and one started again at once.
      ExpectEachOccurrenceOnce(bench, fake,
                               {{u"A", {2026, 3, 10, 8, 5, 0}, kRemindOnce, 0, 1, true},
                                {u"B", {2026, 3, 10, 8, 5, 10}, kRemindOnce, 0, 1, true},
                                {u"C", {2026, 3, 10, 8, 5, 40}, kRemindOnce, 0, 1, true},
                                {u"D", {2026, 3, 10, 8, 5, 59}, kRemindOnce, 0, 1, true},
                                {u"E", {2026, 3, 10, 8, 6, 0}, kRemindOnce, 0, 1, true}},
                               start, At({2026, 3, 10, 8, 5, second}), RunEnd::Kill, 0);
      ASSERT_FALSE(HasFailure());
    }
  }
  EXPECT_TRUE(bench.boxes.Shown().empty());
}

// With settings that cannot be saved no note reaches the next run. A tick
// texts only what has come; what is still to come in its minute goes at the
// next tick, or at the exit, which texts the rest of its minute at once:
// nobody would text it once the program has ended. A run quit at any second
// of a minute and started again after that minute (the settings read again
// from the file) has texted each occurrence once; started again a second
// later, within the minute, it texts a second time what was still to come
// at the quit (it cannot know that the exit did), and nothing else.
TEST(QuitInTheMinute, WithSettingsThatCannotBeSavedAQuitLosesNoTextAndARunStartedAgainDoublesOnlyWhatWasToCome) {
  smstest::FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  TimerBench bench(fake);
  ASSERT_EQ(bench.opened, 1);
  ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
  struct FullDisk {
    FullDisk() { smstest::SimulateFullDisk(true); }
    ~FullDisk() { smstest::SimulateFullDisk(false); }
  };
  // A new process: what memory held of the settings is gone.
  auto restartProcess = [] {
    pv::ResetRegistryForTests();
    smstest::SimulateFullDisk(true);
  };
  // Started so that the minute's tick comes at its 22nd second; quit
  // before the tick, at it, around each occurrence and at the minute's end.
  const Moment start{2026, 3, 10, 8, 4, 22};
  for (const unsigned gapMs : {61000u, 1000u}) {
    for (const int second : {0, 1, 10, 21, 22, 23, 29, 30, 31, 40, 49, 50, 51, 58, 59}) {
      SCOPED_TRACE(::testing::Message() << "quit at 08:05:" << second << ", started again " << gapMs << " ms later");
      const COleDateTime quit = At({2026, 3, 10, 8, 5, second});
      // Still to come at the quit and started again before it came: twice.
      auto times = [&](const remindtest::Row& row) { return gapMs < 60000 && quit < At(row.start) ? 2 : 1; };
      FullDisk full;
      ExpectEachOccurrenceOnce(bench, fake,
                               {{u"A", {2026, 3, 10, 8, 5, 0}, kRemindOnce, 0, 1, true},
                                {u"B", {2026, 3, 10, 8, 5, 30}, kRemindOnce, 0, 1, true},
                                {u"C", {2026, 3, 10, 8, 5, 50}, kRemindOnce, 0, 1, true}},
                               start, quit, RunEnd::Quit, gapMs, restartProcess, times);
      ASSERT_FALSE(HasFailure());
    }
  }
}

// With settings that cannot be saved, a text a tick held back (its
// occurrence still to come) goes at the next tick, not at the exit.
TEST(QuitInTheMinute, WithSettingsThatCannotBeSavedAHeldBackTextGoesAtTheNextTick) {
  smstest::FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  TimerBench bench(fake);
  ASSERT_EQ(bench.opened, 1);
  ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
  smstest::SimulateFullDisk(true);
  struct FullDiskEnds {
    ~FullDiskEnds() { smstest::SimulateFullDisk(false); }
  } fullDiskEnds;
  const std::map<std::string, std::string> names =
      StoreOnly(bench.store, {{u"C", {2026, 3, 10, 8, 5, 50}, kRemindOnce, 0, 1, true}});
  // Ticks at 08:05:22 (C held back) and 08:06:22.
  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 22);
  TimerRun run(bench.app, bench.account);
  auto textsOfC = [&] {
    int n = 0;
    for (const smstest::RecordedRequest& r : fake.Requests())
      if (Field(r.body, "MsgContent").substr(0, 1) == "C" && Field(r.body, "TimeStamp").empty()) ++n;
    return n;
  };
  pv::test::AdvanceAndPump(65000);
  EXPECT_EQ(0, textsOfC()) << "texted ahead of its time";
  pv::test::AdvanceAndPump(60000);
  run.Kill();  // the ticks end, their texts made: what went, went before the quit
  EXPECT_EQ(1, textsOfC()) << "not by the tick after it came";
  run.Quit(bench.store, fake.Settings());
  EXPECT_EQ(1, textsOfC());
}

// A tick's text that the service did not answer (it went away: every
// request answered with an error status) is not taken as texted. The exit
// texts it when the service answers again; when it does not, the text is
// owed to the next session, which a start a minute later makes.
TEST(QuitInTheMinute, ATicksTextTheServiceDidNotAnswerIsTextedAtTheExitOrByTheNextSession) {
  smstest::FakeSmsService fake;
  smstest::FakeSmsService away({"--status", "503"});
  SMS_REQUIRE_FAKE(fake);
  SMS_REQUIRE_FAKE(away);
  TimerBench bench(fake);
  ASSERT_EQ(bench.opened, 1);
  for (const bool backAtTheQuit : {true, false}) {
    SCOPED_TRACE(backAtTheQuit ? "the service answers the exit" : "the service answers only the next session");
    const std::map<std::string, std::string> names =
        StoreOnly(bench.store, {{u"C", {2026, 3, 10, 8, 5, 50}, kRemindOnce, 0, 1, true}});
    const size_t before = fake.RequestCount(), triedBefore = away.RequestCount();
    // The tick at 08:05:22 texts C ahead of its time, to a service gone away.
    smstest::StoreServiceSettings(away.Settings());
    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 22);
    {
      TimerRun run(bench.app, bench.account);
      pv::test::AdvanceAndPump(68000);
      run.Quit(bench.store, (backAtTheQuit ? fake : away).Settings());
    }
    EXPECT_LT(triedBefore, away.RequestCount()) << "the tick did not text";
    smstest::StoreServiceSettings(fake.Settings());
    pv::test::AdvanceAndPump(60000);
    RunAgainAndQuit(bench.app, bench.account, bench.store, fake.Settings());
    int texts = 0;
    const auto requests = fake.Requests();
    for (size_t i = before; i < requests.size(); ++i)
      if (Field(requests[i].body, "MsgContent").substr(0, 1) == "C" && Field(requests[i].body, "TimeStamp").empty())
        ++texts;
    EXPECT_EQ(1, texts);
  }
}

// Reminders falling due together: flagged one-time ones, named "A", "B"
// and so on, all at `due`.
std::vector<remindtest::Row> DueTogether(int count, const Moment& due) {
  static constexpr const char16_t* kNames[] = {u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J",
                                               u"K", u"L", u"M", u"N", u"O", u"P", u"Q", u"R", u"S", u"T"};
  EXPECT_LE(static_cast<size_t>(count), std::size(kNames));
  std::vector<remindtest::Row> rows;
  for (int i = 0; i < count && static_cast<size_t>(i) < std::size(kNames); ++i)
    rows.push_back({kNames[i], due, kRemindOnce, 0, 1, true});
  return rows;
}

// Every reminder of `rows` reached the phone once, and once more for each
// request of its text that went unanswered (`unanswered`: the service, its
// request, 1-based): the service may have had it. Counted over the
// requests of the sessions on each service.
void ExpectEachTextedOnceOrTwiceIfUnanswered(const std::vector<remindtest::Row>& rows,
                                             std::map<std::string, std::string> names,
                                             const std::vector<std::vector<smstest::RecordedRequest>>& services,
                                             const std::vector<std::pair<size_t, int>>& unanswered) {
  std::vector<smstest::RecordedRequest> requests;
  for (const auto& made : services) requests.insert(requests.end(), made.begin(), made.end());
  std::string made;  // for the message of a failure
  const COleDateTime any = At({2026, 3, 10, 8, 0, 0});
  const auto texted = TextsPerReminder(requests, 0, requests.size(), names, any, any, made);
  SCOPED_TRACE(made);
  std::map<std::string, int> twice;
  for (const auto& [service, request] : unanswered)
    if (request > 0 && static_cast<size_t>(request) <= services[service].size())
      ++twice[Field(services[service][static_cast<size_t>(request) - 1].body, "MsgContent").substr(0, 1)];
  std::map<std::string, int> expected;
  for (const remindtest::Row& row : rows) {
    const std::string name = Narrow(row.content);
    const int got = texted.count(name) ? texted.at(name) : 0;
    expected[name] = std::clamp(got, 1, 1 + twice[name]);
  }
  EXPECT_EQ(texted, expected);
}

// How the service stands when the user quits while a tick's texts go.
enum class ServiceAtQuit {
  kHoldsOne,         // it holds one text unanswered; the exit's time runs out on it
  kStoppedAnswering  // it stopped answering: that text got none, the rest of the tick's were dropped
};

// Flagged reminders fall due together, 8, 12 or 20 of them; their tick
// queues a text for each, the service answers some, and the user quits
// (a log-out sends the same) before the rest have gone. The exit leaves
// what the service did not answer to the next session, as a kill does: a
// session started 30 seconds later texts it. Every reminder reaches the
// phone once; the one the service held unanswered (it may have had it) at
// most twice.
TEST(QuitWhileTexting, WhatTheTickQueuedAndTheServiceDidNotAnswerIsTextedByTheNextSession) {
  TimerBench bench;
  ASSERT_EQ(bench.opened, 1);
  struct Case {
    int reminders, answered;
    ServiceAtQuit service;
  };
  for (const Case& c : {Case{8, 1, ServiceAtQuit::kHoldsOne}, Case{12, 4, ServiceAtQuit::kHoldsOne},
                        Case{20, 12, ServiceAtQuit::kHoldsOne}, Case{20, 0, ServiceAtQuit::kHoldsOne},
                        Case{8, 3, ServiceAtQuit::kStoppedAnswering}, Case{20, 1, ServiceAtQuit::kStoppedAnswering}}) {
    const bool stopped = c.service == ServiceAtQuit::kStoppedAnswering;
    SCOPED_TRACE(::testing::Message() << c.reminders << " due together, " << c.answered << " answered, then the service "
                                      << (stopped ? "stopped answering" : "held one"));
    const std::string unanswered = std::to_string(c.answered + 1);
    // A service that stopped answering leaves each request as the
    // client's time-out would, at once (the fake cuts it).
    smstest::FakeSmsService first({stopped ? "--cut-from" : "--hang-at", unanswered}), second;
    SMS_REQUIRE_FAKE(first);
    SMS_REQUIRE_FAKE(second);
    const std::vector<remindtest::Row> rows = DueTogether(c.reminders, {2026, 3, 10, 8, 5, 0});
    const std::map<std::string, std::string> names = StoreOnly(bench.store, rows);
    smstest::StoreServiceSettings(first.Settings());
    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
    {
      TimerRun run(bench.app, bench.account);
      pv::test::AdvanceAndPump(60000);  // the tick at 08:05:31
      ASSERT_TRUE(first.WaitForRequests(static_cast<size_t>(c.answered) + 1));
      if (stopped) {
        run.Kill();  // the tick's texts have ended: one unanswered, the rest dropped
        run.Quit(bench.store, first.Settings());
      } else {
        run.Quit(bench.store, first.Settings(), 0);
      }
    }
    smstest::StoreServiceSettings(second.Settings());
    pv::test::AdvanceAndPump(30000);
    RunAgainAndQuit(bench.app, bench.account, bench.store, second.Settings());
    // A service that stopped answering held every request from then on,
    // the exit's try of what it never had among them.
    std::vector<std::pair<size_t, int>> held = {{0, c.answered + 1}};
    for (int r = c.answered + 2; stopped && r <= static_cast<int>(first.RequestCount()); ++r) held.push_back({0, r});
    ExpectEachTextedOnceOrTwiceIfUnanswered(rows, names, {first.Requests(), second.Requests()}, held);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_TRUE(bench.boxes.Shown().empty());
}

// A session killed while its tick's texts go, started again 30 seconds
// later: the new one texts at once what the killed one owed, and the user
// quits while those texts go. The exit leaves what the service did not
// answer of them to the next session, which texts it: every reminder
// reaches the phone once, a text the service held unanswered at most
// twice.
TEST(QuitWhileTexting, WhatAStartOwedAndTheServiceDidNotAnswerIsTextedByTheNextSession) {
  TimerBench bench;
  ASSERT_EQ(bench.opened, 1);
  struct Case {
    int reminders, answeredBeforeKill, answeredBeforeQuit;
  };
  for (const Case& c : {Case{8, 2, 1}, Case{12, 3, 4}, Case{20, 5, 7}, Case{20, 0, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.reminders << " due together, killed after " << c.answeredBeforeKill
                                      << " answers, quit after " << c.answeredBeforeQuit << " of what was owed");
    const std::string heldAtKill = std::to_string(c.answeredBeforeKill + 1);
    const std::string heldAtQuit = std::to_string(c.answeredBeforeQuit + 1);
    smstest::FakeSmsService first({"--hang-at", heldAtKill}), second({"--hang-at", heldAtQuit});
    SMS_REQUIRE_FAKE(first);
    SMS_REQUIRE_FAKE(second);
    const std::vector<remindtest::Row> rows = DueTogether(c.reminders, {2026, 3, 10, 8, 5, 0});
    const std::map<std::string, std::string> names = StoreOnly(bench.store, rows);
    smstest::StoreServiceSettings(first.Settings());
    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
    {
      TimerRun run(bench.app, bench.account);
      pv::test::AdvanceAndPump(60000);  // the tick at 08:05:31
      ASSERT_TRUE(first.WaitForRequests(static_cast<size_t>(c.answeredBeforeKill) + 1));
      run.Kill(0);
    }
    smstest::StoreServiceSettings(second.Settings());
    pv::test::AdvanceAndPump(30000);
    {
      TimerRun again(bench.app, bench.account);  // texts at once what the killed session owed
      ASSERT_TRUE(second.WaitForRequests(static_cast<size_t>(c.answeredBeforeQuit) + 1));
      again.Quit(bench.store, second.Settings(), 0);
    }
    pv::test::AdvanceAndPump(30000);
    RunAgainAndQuit(bench.app, bench.account, bench.store, second.Settings());
    ExpectEachTextedOnceOrTwiceIfUnanswered(rows, names, {first.Requests(), second.Requests()},
                                            {{0, c.answeredBeforeKill + 1}, {1, c.answeredBeforeQuit + 1}});
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_TRUE(bench.boxes.Shown().empty());
}

// Flagged one-time reminders falling due one after another, `apart`
// seconds apart from `first`, named "A", "B" and so on.
std::vector<remindtest::Row> DueApart(int count, const Moment& first, int apart) {
  std::vector<remindtest::Row> rows = DueTogether(count, first);
  for (size_t i = 0; i < rows.size(); ++i) {
    const COleDateTime due = At(first) + COleDateTimeSpan(0, 0, 0, static_cast<int>(i) * apart);
    rows[i].start = {due.GetYear(), due.GetMonth(), due.GetDay(), due.GetHour(), due.GetMinute(), due.GetSecond()};
  }
  return rows;
}

// How a service fails a session's texts.
enum class Refusal {
  kErrorStatus,        // it answers every request with HTTP 503: it takes none
  kHeldPastTheTimeOut,  // it holds one request past the client's time-out, then answers again (the fake
                        // cuts it: the client is left as its time-out leaves it, without waiting)
  kStoppedMidway        // it answers some, then holds every request
};

// The texts that reached the phone, by reminder: a send now that the
// service answered or held (it may have sent what it held), but none it
// answered with an error status. `held` gets those it held.
std::map<std::string, int> TextsTaken(const std::vector<smstest::RecordedRequest>& requests, Refusal how,
                                      int answered, std::map<std::string, int>* held = nullptr) {
  std::map<std::string, int> taken;
  for (size_t i = 0; i < requests.size(); ++i) {
    const std::string& body = requests[i].body;
    if (requests[i].path != "/edeeserver/sendSMS.do" || !Field(body, "TimeStamp").empty()) continue;
    if (how == Refusal::kErrorStatus) continue;
    const std::string name = Field(body, "MsgContent").substr(0, 1);
    ++taken[name];
    const bool wasHeld = how == Refusal::kHeldPastTheTimeOut ? i == static_cast<size_t>(answered)
                                                              : i >= static_cast<size_t>(answered);
    if (held && wasHeld) ++(*held)[name];
  }
  return taken;
}

std::vector<std::string> RefusingServiceOptions(Refusal how, int answered) {
  switch (how) {
    case Refusal::kErrorStatus:
      return {"--status", "503"};
    case Refusal::kHeldPastTheTimeOut:
      return {"--cut-at", std::to_string(answered + 1)};
    case Refusal::kStoppedMidway:
      break;
  }
  return {"--cut-from", std::to_string(answered + 1)};
}

// How the session whose texts the service did not take goes on.
enum class AfterRefusal {
  kKilled,             // killed a few seconds after its last tick; one started 20 s later
  kRunsOn,             // it runs on, the service back
  kQuitAndStartLater,  // quit 3.3 minutes after the first refused tick, started 2.5 minutes after that
};

// Flagged reminders fall due one after another, 8 or 20 of them, ten
// seconds apart; the service fails every tick's texts (answering 503,
// holding one past the time-out, or stopping midway). Then the session is
// killed, runs on, or is quit and started again more than five minutes
// after the first refused tick, the service back. No text is lost: each
// reminder reaches the phone once, or twice when the service held its
// text past the time-out (it may have sent it) and it was tried again.
TEST(RefusedTexts, WhatTheServiceDidNotTakeIsTextedLaterAndNoneMoreThanTwice) {
  TimerBench bench;
  ASSERT_EQ(bench.opened, 1);
  struct Case {
    int reminders;
    Refusal how;
    int answered;  // requests the refusing service answers first
    AfterRefusal after;
    int apart = 10;  // seconds between two reminders' moments
  };
  std::vector<Case> cases;
  for (const AfterRefusal after : {AfterRefusal::kKilled, AfterRefusal::kRunsOn, AfterRefusal::kQuitAndStartLater})
    for (const Case c : {Case{8, Refusal::kErrorStatus, 0, after}, Case{20, Refusal::kErrorStatus, 0, after},
                         Case{8, Refusal::kHeldPastTheTimeOut, 0, after},
                         Case{20, Refusal::kHeldPastTheTimeOut, 3, after}, Case{20, Refusal::kStoppedMidway, 4, after},
                         Case{12, Refusal::kStoppedMidway, 1, after}, Case{20, Refusal::kStoppedMidway, 5, after, 0}})
      cases.push_back(c);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.reminders << " reminders " << c.apart << " s apart, refusal "
                                      << static_cast<int>(c.how) << " after " << c.answered << " answers, then "
                                      << static_cast<int>(c.after));
    smstest::FakeSmsService refusing(RefusingServiceOptions(c.how, c.answered)), back;
    SMS_REQUIRE_FAKE(refusing);
    SMS_REQUIRE_FAKE(back);
    // From 08:05:00 on (ten seconds apart, ticks at 08:05:31 and each
    // minute on fire six of them each), or all then.
    const std::vector<remindtest::Row> rows = DueApart(c.reminders, {2026, 3, 10, 8, 5, 0}, c.apart);
    const std::map<std::string, std::string> names = StoreOnly(bench.store, rows);
    const int ticks = 1 + ((c.reminders - 1) * c.apart + 29) / 60 + 1;  // through the one after the last is due
    smstest::StoreServiceSettings(refusing.Settings());
    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
    size_t beforeQuit = 0;
    {
      TimerRun run(bench.app, bench.account);
      for (int i = 0; i < ticks; ++i) {
        pv::test::AdvanceAndPump(60000);
        run.Settle();
      }
      switch (c.after) {
        case AfterRefusal::kKilled:
          pv::test::AdvanceAndPump(3000);
          run.Kill();
          smstest::StoreServiceSettings(back.Settings());
          pv::test::AdvanceAndPump(20000);
          break;
        case AfterRefusal::kRunsOn:
          pv::test::AdvanceAndPump(20000);
          smstest::StoreServiceSettings(back.Settings());
          for (int i = 0; i < 20; ++i) {
            pv::test::AdvanceAndPump(60000);
            run.Settle();
          }
          beforeQuit = back.RequestCount();
          run.Quit(bench.store, back.Settings());
          break;
        case AfterRefusal::kQuitAndStartLater: {
          // 3.3 minutes after the first refused tick, the service refusing still.
          const COleDateTime quit = At({2026, 3, 10, 8, 5, 31}) + COleDateTimeSpan(0, 0, 3, 18);
          const COleDateTime now = COleDateTime::GetCurrentTime();
          if (now < quit) pv::test::AdvanceAndPump(static_cast<unsigned>((quit - now).GetTotalSeconds() * 1000));
          run.Quit(bench.store, refusing.Settings());
          smstest::StoreServiceSettings(back.Settings());
          pv::test::AdvanceAndPump(150000);
          break;
        }
      }
    }
    if (c.after == AfterRefusal::kRunsOn) {
      EXPECT_EQ(beforeQuit, back.RequestCount()) << "the exit texted what the session should have";
    } else {
      RunAgainAndQuit(bench.app, bench.account, bench.store, back.Settings());
    }

    std::map<std::string, int> held;
    std::map<std::string, int> texted = TextsTaken(refusing.Requests(), c.how, c.answered, &held);
    for (const auto& [name, n] : TextsTaken(back.Requests(), Refusal::kHeldPastTheTimeOut, -1)) texted[name] += n;
    std::map<std::string, int> expected;
    for (const remindtest::Row& row : rows) {
      const std::string name = Narrow(row.content);
      const int got = texted.count(name) ? texted.at(name) : 0;
      expected[name] = std::clamp(got, 1, std::min(2, 1 + held[name]));
    }
    EXPECT_EQ(texted, expected);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_TRUE(bench.boxes.Shown().empty());
}

// A session's service takes the first tick's text and refuses (503) the
// texts of the two ticks after it; the user quits with the service still
// refusing. The exit leaves owed what was not taken from the earliest of
// those on, however long before the quit it fell due, and a session
// started within hours of the quit texts them; one started later does
// not: they would come too late to be of use.
TEST(RefusedTexts, TheExitOwesFromTheEarliestTextNotTakenForHoursAfterTheQuit) {
  TimerBench bench;
  ASSERT_EQ(bench.opened, 1);
  static_assert(CReminderTimer::kOwedTextHours == 6);
  const struct {
    COleDateTimeSpan gap;
    bool texted;
  } gaps[] = {{COleDateTimeSpan(0, 0, 2, 30), true},
              {COleDateTimeSpan(0, 5, 50, 0), true},
              {COleDateTimeSpan(0, 6, 10, 0), false}};
  for (const auto& [gap, textedAgain] : gaps) {
    SCOPED_TRACE(::testing::Message() << "started again " << gap.GetTotalMinutes() << " minutes after the quit");
    smstest::FakeSmsService first, refusing({"--status", "503"}), back;
    SMS_REQUIRE_FAKE(first);
    SMS_REQUIRE_FAKE(refusing);
    SMS_REQUIRE_FAKE(back);
    StoreOnly(bench.store, {{u"A", {2026, 3, 10, 8, 5, 0}, kRemindOnce, 0, 1, true},
                            {u"B", {2026, 3, 10, 8, 6, 10}, kRemindOnce, 0, 1, true},
                            {u"C", {2026, 3, 10, 8, 7, 20}, kRemindOnce, 0, 1, true}});
    smstest::StoreServiceSettings(first.Settings());
    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
    {
      TimerRun run(bench.app, bench.account);
      pv::test::AdvanceAndPump(60000);  // 08:05:31: A
      run.Settle();
      smstest::StoreServiceSettings(refusing.Settings());
      for (int i = 0; i < 3; ++i) {  // 08:06:31: B, 08:07:31: C, 08:08:31
        pv::test::AdvanceAndPump(60000);
        run.Settle();
      }
      pv::test::AdvanceAndPump(18000);  // quit at 08:08:49
      run.Quit(bench.store, refusing.Settings());
    }
    {
      const CScheduledMessages notes(bench.store);
      const std::optional<COleDateTime> owedAfter = notes.TicksFiredThrough(), reached = notes.TicksReached();
      ASSERT_TRUE(owedAfter);
      EXPECT_EQ(*owedAfter, At({2026, 3, 10, 8, 6, 9})) << "not the second before B, the earliest not taken";
      ASSERT_TRUE(reached);
      EXPECT_EQ(*reached, At({2026, 3, 10, 8, 8, 59}));
    }
    smstest::StoreServiceSettings(back.Settings());
    pv::test::AdvanceAndPump(static_cast<unsigned>(gap.GetTotalSeconds() * 1000));
    RunAgainAndQuit(bench.app, bench.account, bench.store, back.Settings());
    std::map<std::string, int> texted = TextsTaken(first.Requests(), Refusal::kHeldPastTheTimeOut, -1);
    for (const auto& [name, n] : TextsTaken(back.Requests(), Refusal::kHeldPastTheTimeOut, -1)) texted[name] += n;
    const std::map<std::string, int> expected =
        textedAgain ? std::map<std::string, int>{{"A", 1}, {"B", 1}, {"C", 1}} : std::map<std::string, int>{{"A", 1}};
    EXPECT_EQ(texted, expected);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_TRUE(bench.boxes.Shown().empty());
}

// A running session tries again what its service refused at its ticks,
// the pause doubling from one minute up to sixteen, and stops once the
// service takes it.
TEST(RefusedTexts, ARunningSessionTriesAgainAfterPausesThatGrowUpToTheirBound) {
  TimerBench bench;
  ASSERT_EQ(bench.opened, 1);
  static_assert(CReminderTimer::kMaxRetryPauseTicks == 16);
  smstest::FakeSmsService refusing({"--status", "503"}), back;
  SMS_REQUIRE_FAKE(refusing);
  SMS_REQUIRE_FAKE(back);
  StoreOnly(bench.store, {{u"A", {2026, 3, 10, 8, 5, 0}, kRemindOnce, 0, 1, true}});
  smstest::StoreServiceSettings(refusing.Settings());
  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
  TimerRun run(bench.app, bench.account);
  // The ticks (from the first, at 08:05:31, as 0) that made a request.
  std::vector<int> tried;
  for (int tick = 0; tick <= 50; ++tick) {
    if (tick == 40) smstest::StoreServiceSettings(back.Settings());
    const size_t before = refusing.RequestCount() + back.RequestCount();
    pv::test::AdvanceAndPump(60000);
    run.Settle();
    if (refusing.RequestCount() + back.RequestCount() != before) tried.push_back(tick);
  }
  EXPECT_EQ(tried, (std::vector<int>{0, 1, 2, 4, 8, 16, 32, 48}));
  EXPECT_EQ(back.RequestCount(), 1u);
  run.Quit(bench.store, back.Settings());
  EXPECT_EQ(back.RequestCount(), 1u);
}

// The killed run below is the test program started again (a process of
// its own, with no thread of the parent's tests): it is told the request
// at which it is killed and where to say that it ticked.
constexpr const char* kKilledRunVariable = "PV_KILLED_RUN";
constexpr int kKilledRunTickTexts = 6;
const Moment kKilledRunStart{2026, 3, 10, 8, 4, 31};
const Moment kKilledRunTick{2026, 3, 10, 8, 5, 31};
const Moment kKilledRunQuit{2026, 3, 10, 8, 6, 20};

// When the run killed at request `inFlight` was killed, and when the next
// one starts: a second later.
COleDateTime KilledAt(int inFlight) {
  return At(inFlight <= kKilledRunTickTexts ? kKilledRunTick : kKilledRunQuit);
}
COleDateTime StartedAgainAt(int inFlight) { return KilledAt(inFlight) + COleDateTimeSpan(0, 0, 0, 1); }

void SetClockTo(const COleDateTime& t) {
  pv::Clock::SetFakeLocal(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond());
}

// The run to be killed, on the settings and the database its parent
// stored: it ticks at 08:05:31, goes idle, and (for a kill in the exit)
// quits at 08:06:20. Started `again`, it is the run started a second after
// the kill at request `inFlight`, killed in its turn while it texts what
// the killed run owed: it starts and goes idle. It waits to be killed,
// whatever happens, and says on `idle` that it went idle (for a kill in
// the exit, never).
[[noreturn]] void RunToBeKilled(int inFlight, int idle, bool again) {
  TimerBench bench(TimerBench::Settings::StartersFolder);
  auto sayIdle = [idle] {
    const char went = 1;
    if (::write(idle, &went, 1) != 1) ::_exit(2);
  };
  SetClockTo(again ? StartedAgainAt(inFlight) : At(kKilledRunStart));
  {
    TimerRun run(bench.app, bench.account);
    pv::FlushRegistry();  // the program goes idle after its start
    if (again) {
      sayIdle();
      for (;;) ::pause();
    }
    pv::test::AdvanceAndPump(60000);
    pv::FlushRegistry();  // and after the tick
    if (inFlight <= kKilledRunTickTexts) {
      sayIdle();
      for (;;) ::pause();
    }
    pv::test::AdvanceAndPump(
        static_cast<unsigned>((At(kKilledRunQuit) - At(kKilledRunTick)).GetTotalSeconds() * 1000));
    pv::FlushRegistry();
    run.Quit(bench.store, SmsServiceSettings::Load());
  }
  for (;;) ::pause();  // killed in the exit, or here when it ended first
}

// Starts the test program again as the run to be killed at request
// `inFlight`, its output dropped; it says on `idle` that it ticked. Started
// `again`, it is the run started after that kill instead, which says on
// `idle` that it started.
pid_t StartRunToBeKilled(int inFlight, int idle, bool again = false) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back(std::string(kKilledRunVariable) + "=" + std::to_string(inFlight) + " " + std::to_string(idle) + " " +
                (again ? "1" : "0"));
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = "/proc/self/exe", filter = "--gtest_filter=KilledWhileTexting.*";
  char* argv[] = {program.data(), filter.data(), nullptr};
  const pid_t child = ::fork();
  if (child == 0) {
    const int none = ::open("/dev/null", O_WRONLY);
    ::dup2(none, 1);
    ::dup2(none, 2);
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  return child;
}

// A run killed (kill -9) at any request of a tick's texts or of its exit's
// pass, and started again at once: the killed run noted each text as the
// service answered it, and how far its ticks went only once their texts
// had gone, so every occurrence reaches the phone once, except the one
// text in flight at the kill, which may go twice. The service answers each
// request up to the kill point's and holds that one; the run is killed
// once it is made (for a tick's text, with the program gone idle after the
// tick). The run started again texts what the killed one owed at once; it
// is killed too, at some points, while those texts go (one in flight, the
// rest queued), and a third is started: what the second owed is owed still.
TEST(KilledWhileTexting, EachOccurrenceGoesOnceButTheOneInFlightAtMostTwice) {
  if (const char* run = std::getenv(kKilledRunVariable)) {
    int inFlight = 0, idle = -1, again = 0;
    if (std::sscanf(run, "%d %d %d", &inFlight, &idle, &again) != 3) ::_exit(3);
    RunToBeKilled(inFlight, idle, again != 0);
  }
  TimerBench bench;
  ASSERT_EQ(bench.opened, 1);
  CDataStore& store = bench.store;
  // The run ticks at 08:05:31, texting the six of that minute (requests
  // 1-6); the user quits at 08:06:20, before the next tick: the exit texts
  // the three of 08:06 at once (7-9), then hands J and K over (a cancel and
  // a send each, 10-13). Killed at the tick's first text, the run started
  // again at 08:05:32 owes A, B and C (it texts them as requests 2-4);
  // killed at the exit's first, the one at 08:06:21 owes G and H (8-9).
  constexpr int kRequests = 13;
  struct KillPoint {
    int inFlight;
    int againInFlight;  // the run started again is killed at its n-th request; 0: not killed
  };
  std::vector<KillPoint> points;
  for (int inFlight = 1; inFlight <= kRequests; ++inFlight) points.push_back({inFlight, 0});
  for (const KillPoint again : {KillPoint{1, 1}, KillPoint{1, 2}, KillPoint{1, 3}, KillPoint{7, 1}, KillPoint{7, 2}})
    points.push_back(again);
  for (const KillPoint& point : points) {
    const int inFlight = point.inFlight, againInFlight = point.againInFlight;
    SCOPED_TRACE(::testing::Message() << "killed at request " << inFlight << ", started again and killed at its "
                                      << againInFlight);
    const int againKill = againInFlight ? inFlight + againInFlight : 0;
    std::vector<std::string> hang = {"--hang-at", std::to_string(inFlight)};
    if (againKill) hang.insert(hang.end(), {"--hang-at", std::to_string(againKill)});
    smstest::FakeSmsService fake(hang);
    SMS_REQUIRE_FAKE(fake);
    smstest::StoreServiceSettings(fake.Settings());
    std::map<std::string, std::string> names =
        StoreOnly(store, {{u"A", {2026, 3, 10, 8, 5, 0}, kRemindOnce, 0, 1, true},
                          {u"B", {2026, 3, 10, 8, 5, 10}, kRemindOnce, 0, 1, true},
                          {u"C", {2026, 3, 10, 8, 5, 20}, kRemindOnce, 0, 1, true},
                          {u"D", {2026, 3, 10, 8, 5, 40}, kRemindOnce, 0, 1, true},
                          {u"E", {2026, 3, 10, 8, 5, 50}, kRemindOnce, 0, 1, true},
                          {u"F", {2026, 3, 10, 8, 5, 59}, kRemindOnce, 0, 1, true},
                          {u"G", {2026, 3, 10, 8, 6, 0}, kRemindOnce, 0, 1, true},
                          {u"H", {2026, 3, 10, 8, 6, 10}, kRemindOnce, 0, 1, true},
                          {u"I", {2026, 3, 10, 8, 6, 45}, kRemindOnce, 0, 1, true},
                          {u"J", {2026, 3, 10, 8, 30, 0}, kRemindOnce, 0, 1, true},
                          {u"K", {2026, 3, 10, 9, 0, 0}, kRemindOnce, 0, 1, true}});
    // What the killed run noted is what reached the settings file, and the
    // database is its while it runs.
    ASSERT_EQ(ERROR_SUCCESS, pv::FlushRegistry());
    store.CloseDatabase();
    // The run is killed once the service holds its request `held`, and once
    // it went idle when it says so.
    auto killAt = [&](int held, bool again, bool saysIdle) {
      int idle[2];
      ASSERT_EQ(0, ::pipe(idle));
      const pid_t child = StartRunToBeKilled(inFlight, idle[1], again);
      ASSERT_GT(child, 0);
      ::close(idle[1]);
      if (saysIdle) {
        char went = 0;
        ssize_t got = -1;
        do got = ::read(idle[0], &went, 1);
        while (got < 0 && errno == EINTR);
        EXPECT_EQ(1, got) << "the run did not go idle";
      }
      ::close(idle[0]);
      const bool reached = fake.WaitForRequests(static_cast<size_t>(held));
      ::kill(child, SIGKILL);
      int status = 0;
      ASSERT_EQ(child, ::waitpid(child, &status, 0));
      ASSERT_TRUE(reached) << "the killed run made " << fake.RequestCount() << " requests";
    };
    killAt(inFlight, false, inFlight <= kKilledRunTickTexts);
    ASSERT_FALSE(HasFatalFailure());
    const size_t firstRun = fake.RequestCount();
    if (againKill) {
      killAt(againKill, true, true);
      ASSERT_FALSE(HasFatalFailure());
    }

    // Started again a second after the (last) kill, with what reached the disk.
    const COleDateTime killed = KilledAt(inFlight);
    const COleDateTime restart = StartedAgainAt(inFlight) + COleDateTimeSpan(0, 0, 0, againKill ? 1 : 0);
    pv::ResetRegistryForTests();
    ASSERT_EQ(store.OpenDatabase(), 2);
    {
      // Each scheduled send the service answered before the kill was noted
      // on disk before the next request: the next run's ticks leave it to
      // the service.
      const std::vector<smstest::RecordedRequest> made = fake.Requests();
      const CScheduledMessages notes(store);
      for (size_t i = 0; i + 1 < static_cast<size_t>(inFlight) && i < made.size(); ++i) {
        const std::string stamp = Field(made[i].body, "TimeStamp"), id = Field(made[i].body, "MsgIdentify");
        if (made[i].path != "/edeeserver/sendSMS.do" || stamp.empty()) continue;
        EXPECT_TRUE(notes.IsHeld(remindtest::WhichIn(store, std::stoi(id)), FromStamp(stamp, 0)))
            << "request " << i + 1 << ": " << made[i].body;
      }
    }
    SetClockTo(restart);
    RunAgainAndQuit(bench.app, bench.account, store, fake.Settings());

    std::string made;  // for the message of a failure
    const std::vector<smstest::RecordedRequest> requests = fake.Requests();
    const auto texted =
        TextsPerReminder(requests, 0, firstRun, names, killed, restart + COleDateTimeSpan(0, 0, 3, 0), made);
    SCOPED_TRACE(made);
    // A text in flight at a kill: the service has it, the run never heard
    // so; it may go once more for each kill that found it in flight.
    std::map<std::string, int> inFlightAtKills;
    for (const int held : {inFlight, againKill}) {
      if (held == 0) continue;
      const std::string& flight = requests[static_cast<size_t>(held) - 1].body;
      if (Field(flight, "TimeStamp").empty()) ++inFlightAtKills[Field(flight, "MsgContent").substr(0, 1)];
    }
    std::map<std::string, int> expected;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"}) {
      const int got = texted.count(name) ? texted.at(name) : 0;
      expected[name] = std::clamp(got, 1, 1 + inFlightAtKills[name]);
    }
    EXPECT_EQ(texted, expected);
    ASSERT_FALSE(HasFailure());
  }
  EXPECT_TRUE(bench.boxes.Shown().empty());
}

// Two data folders used one after the other under one settings folder: the
// first hands its flagged reminder over at exit, and the second's own
// reminder of the same id, falling due while it runs, is texted all the same.
TEST(TwoDataFolders, EachFoldersReminderIsTextedThoughTheirIdsAreAlike) {
  smstest::FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  pvtest::ResetDesktop();
  pv::test::SetScreen(1024, 768);
  smstest::SettingsHome home;
  pv::FakeClockScope clock;
  pv::MessageBoxRecorder boxes;
  smstest::StoreServiceSettings(fake.Settings());
  const CMessageSettings account = smstest::Account();
  pvtest::TempFolder first("pv-folder-a"), second("pv-folder-b");
  struct Folder {
    const pvtest::TempFolder& folder;
    const char16_t* content;
    Moment due;
  };
  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 0, 30);
  std::map<std::string, int> texted;
  for (const Folder& f : {Folder{first, u"A", {2026, 3, 10, 9, 0, 0}}, Folder{second, u"B", {2026, 3, 10, 8, 8, 0}}}) {
    pvtest::EnvScope dataFolder("PRAVENOR_HOME", f.folder.path());
    ListApp app;
    CDataStore& store = app.DataStore();
    ASSERT_EQ(store.OpenDatabase(), 1);
    ASSERT_EQ(remindtest::Insert(store, remindtest::Row{f.content, f.due, kRemindOnce, 0, 1, true}), 1);
    const size_t before = fake.RequestCount();
    {
      TimerRun run(app, account);
      pv::test::AdvanceAndPump(5 * 60000);
      run.Quit(store, fake.Settings());
    }
    const auto requests = fake.Requests();
    for (size_t i = before; i < requests.size(); ++i)
      if (requests[i].path == "/edeeserver/sendSMS.do") ++texted[Field(requests[i].body, "MsgContent").substr(0, 1)];
  }
  // A is handed over as a scheduled message, B texted by a tick.
  EXPECT_EQ(texted, (std::map<std::string, int>{{"A", 1}, {"B", 1}}));
  EXPECT_TRUE(boxes.Shown().empty());
}

// What keeps a session from reading its rows for a while: another
// program's SQLite file in the database's place (its rollback journal, no
// Pravenor identity) that that program holds under BEGIN EXCLUSIVE, or the
// owed row itself ("A"), to which another program gave a text where its
// repeat count goes (a retry reads the rows of its texts alone, so another
// row's damage would not keep it from them).
enum class RowsUnreadable { kAnotherProgramsExclusiveLock, kARowMadeUnreadable };

// A bench whose database is made before the runs, in another program's
// form for the lock, with Begin and End of what keeps its rows from being
// read.
class UnreadableBench : public TimerBench {
 public:
  explicit UnreadableBench(RowsUnreadable how)
      : TimerBench(how == RowsUnreadable::kAnotherProgramsExclusiveLock ? Database::AnotherProgramsBefore
                                                                         : Database::MadeBefore),
        how_(how) {}
  void Begin() {
    if (how_ == RowsUnreadable::kAnotherProgramsExclusiveLock) LockFile("BEGIN EXCLUSIVE");
    else ExecOn(Path(), "update remind set NumberOfTimes='two' where content='A'");
  }
  void End() {
    if (how_ == RowsUnreadable::kAnotherProgramsExclusiveLock) UnlockFile();
    else ExecOn(Path(), "update remind set NumberOfTimes=0 where content='A'");
  }
  static const char* Name(RowsUnreadable how) {
    return how == RowsUnreadable::kAnotherProgramsExclusiveLock ? "another program's file under BEGIN EXCLUSIVE"
                                                                : "a row another program made unreadable";
  }

 private:
  RowsUnreadable how_;
};

// The service refuses (503) A's text at the first tick; at the next, the
// tick that tries it again, the rows cannot be read. The try was not made:
// A stays owed (the ticks' note does not pass it, so a kill would leave it
// to the next start) and goes at the tick after, once the rows can be read
// and the service is back.
TEST(RefusedTexts, ATryAgainThatCannotReadTheRowsLeavesTheTextOwed) {
  for (const RowsUnreadable how :
       {RowsUnreadable::kAnotherProgramsExclusiveLock, RowsUnreadable::kARowMadeUnreadable}) {
    SCOPED_TRACE(UnreadableBench::Name(how));
    UnreadableBench bench(how);
    ASSERT_EQ(bench.opened, 2);
    UnreadableBench& unreadable = bench;
    smstest::FakeSmsService refusing({"--status", "503"}), back;
    SMS_REQUIRE_FAKE(refusing);
    SMS_REQUIRE_FAKE(back);
    StoreOnly(bench.store, {{u"A", {2026, 3, 10, 8, 5, 0}, kRemindOnce, 0, 1, true},
                            {u"Z", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true}});
    smstest::StoreServiceSettings(refusing.Settings());
    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
    TimerRun run(bench.app, bench.account);
    pv::test::AdvanceAndPump(60000);  // 08:05:31: A refused
    run.Settle();
    ASSERT_EQ(refusing.RequestCount(), 1u);
    unreadable.Begin();
    pv::test::AdvanceAndPump(60000);  // 08:06:31: tried again, the rows unreadable
    run.Settle();
    EXPECT_EQ(refusing.RequestCount(), 1u);
    const std::optional<COleDateTime> fired = CScheduledMessages(bench.store).TicksFiredThrough();
    ASSERT_TRUE(fired);
    EXPECT_EQ(remindtest::Text(*fired), "2026-03-10 08:04:59") << "past A, not taken";
    unreadable.End();
    smstest::StoreServiceSettings(back.Settings());
    for (int i = 0; i < 3; ++i) {  // 08:07:31 on
      pv::test::AdvanceAndPump(60000);
      run.Settle();
    }
    EXPECT_EQ(TextedNow(back), (std::map<std::string, int>{{"A", 1}}));
    run.Quit(bench.store, back.Settings());
    EXPECT_EQ(TextedNow(back), (std::map<std::string, int>{{"A", 1}}));
    ASSERT_FALSE(HasFailure());
  }
}

// A session quits at 08:06:20, its rows unreadable: A's text, refused
// (503) at the 08:05:31 tick, is not tried again, and B (08:06:10), which
// the quit's minute owes, is not texted. Neither is lost: both are left
// to the next start (a minute later, the rows readable and the service
// back), which texts each once. Where A's row alone is unreadable, the
// exit texts B all the same (one row stops none of the others), and the
// next start does not again.
TEST(RefusedTexts, AnExitThatCannotReadTheRowsLeavesWhatWasOwedToTheNextStart) {
  struct Case {
    RowsUnreadable how;
    bool refusedFirst;  // A refused at the tick before the quit
  };
  for (const Case& c :
       {Case{RowsUnreadable::kAnotherProgramsExclusiveLock, true},
        Case{RowsUnreadable::kAnotherProgramsExclusiveLock, false}, Case{RowsUnreadable::kARowMadeUnreadable, true},
        Case{RowsUnreadable::kARowMadeUnreadable, false}}) {
    SCOPED_TRACE(::testing::Message() << UnreadableBench::Name(c.how) << (c.refusedFirst ? ", A refused first" : ""));
    UnreadableBench bench(c.how);
    ASSERT_EQ(bench.opened, 2);
    UnreadableBench& unreadable = bench;
    smstest::FakeSmsService first(c.refusedFirst ? std::vector<std::string>{"--status", "503"}
                                                 : std::vector<std::string>{}),
        back;
    SMS_REQUIRE_FAKE(first);
    SMS_REQUIRE_FAKE(back);
    StoreOnly(bench.store, {{u"A", {2026, 3, 10, 8, 5, 0}, kRemindOnce, 0, 1, true},
                            {u"B", {2026, 3, 10, 8, 6, 10}, kRemindOnce, 0, 1, true},
                            {u"Z", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true}});
    smstest::StoreServiceSettings(first.Settings());
    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
    {
      TimerRun run(bench.app, bench.account);
      pv::test::AdvanceAndPump(60000);  // 08:05:31: A
      run.Settle();
      pv::test::AdvanceAndPump(49000);  // quit at 08:06:20
      unreadable.Begin();
      run.Quit(bench.store, first.Settings());
      unreadable.End();
    }
    using Texted = std::map<std::string, int>;
    const bool oneRow = c.how == RowsUnreadable::kARowMadeUnreadable;
    if (!c.refusedFirst) {
      EXPECT_EQ(TextedNow(first), (oneRow ? Texted{{"A", 1}, {"B", 1}} : Texted{{"A", 1}}));
    }
    smstest::StoreServiceSettings(back.Settings());
    pv::test::AdvanceAndPump(60000);
    RunAgainAndQuit(bench.app, bench.account, bench.store, back.Settings());
    EXPECT_EQ(TextedNow(back), (c.refusedFirst ? Texted{{"A", 1}, {"B", 1}} : oneRow ? Texted{} : Texted{{"B", 1}}));
    ASSERT_FALSE(HasFailure());
  }
}

// A's text is refused (503) at the ticks and at the exit, which hands
// nothing over (C at 08:12 stays pending). A session started 1 h 54 min
// or 5 h 50 min after the quit texts A, which the exit left owed, at
// once; C, which no session fired, it does not: a killed or quit
// session's next tick is owed only within five minutes of its end.
TEST(RefusedTexts, AStartHoursAfterTheQuitTextsWhatTheExitLeftOwedButNotWhatNoSessionFired) {
  static_assert(CReminderTimer::kResumeMinutes == 5 && CReminderTimer::kOwedTextHours == 6);
  for (const COleDateTimeSpan gap : {COleDateTimeSpan(0, 1, 54, 0), COleDateTimeSpan(0, 5, 50, 0)}) {
    SCOPED_TRACE(::testing::Message() << "started again " << gap.GetTotalMinutes() << " minutes after the quit");
    TimerBench bench;
    ASSERT_EQ(bench.opened, 1);
    smstest::FakeSmsService refusing({"--status", "503"}), back;
    SMS_REQUIRE_FAKE(refusing);
    SMS_REQUIRE_FAKE(back);
    StoreOnly(bench.store, {{u"A", {2026, 3, 10, 8, 5, 0}, kRemindOnce, 0, 1, true},
                            {u"C", {2026, 3, 10, 8, 12, 0}, kRemindOnce, 0, 1, true}});
    smstest::StoreServiceSettings(refusing.Settings());
    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
    {
      TimerRun run(bench.app, bench.account);
      for (int i = 0; i < 4; ++i) {  // 08:05:31 to 08:08:31
        pv::test::AdvanceAndPump(60000);
        run.Settle();
      }
      pv::test::AdvanceAndPump(18000);  // quit at 08:08:49
      run.Quit(bench.store, refusing.Settings());
    }
    smstest::StoreServiceSettings(back.Settings());
    pv::test::AdvanceAndPump(static_cast<unsigned>(gap.GetTotalSeconds() * 1000));
    RunAgainAndQuit(bench.app, bench.account, bench.store, back.Settings());
    EXPECT_EQ(TextedNow(back), (std::map<std::string, int>{{"A", 1}}));
    ASSERT_FALSE(HasFailure());
  }
}

}  // namespace
