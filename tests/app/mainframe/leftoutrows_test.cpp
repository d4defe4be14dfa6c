// Rows today's list left out because another program stored a value of the
// wrong type in them (a flag or a repeat count holding text), put right by
// that program while the session runs: the ticks read the rows left out
// again, so a row put right before its moment is texted at its minute, and
// one put right after it by the next tick, or by the exit or the next start
// after a kill when those come first; each once. A row still wrong is not
// texted and is named once a session; a row never damaged is texted once.
//
// The timer runs as timer_run_fixture.h runs it: its own messenger on the
// fake clock's window timer, over a list built as the program builds it.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "app/data/datastore.h"
#include "app/mainframe/remindtimer.h"
#include "app/reminders/remind.h"
#include "app/reminders/remindcalendar.h"
#include "fake_sms_service.h"
#include "platform/base/clock.h"
#include "platform/base/utf.h"
#include "platform/system/msgbox.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "texted_requests.h"
#include "timer_bench_fixture.h"
#include "timer_run_fixture.h"

namespace leftoutrowstest {
namespace {

using textedrequeststest::TextedNow;
using timerbenchtest::ExecOn;
using timerbenchtest::TimerBench;
using timerruntest::TimerRun;

using Texted = std::map<std::string, int>;

// The column that holds text, and the statements that put it there and
// take it back.
enum class BadValue { kMessage, kSubmitted, kRepeatCount };
// When another program puts A right, and what comes first after it.
// kAfterThenRebuild: an edit comes with it, so the next tick builds the
// list again, which leaves L out again.
enum class PutRight { kBeforeItsMoment, kAfterThenTick, kAfterThenRebuild, kAfterThenExit, kAfterThenKill };
// Which build of today's list left A out.
enum class LeftOutBy { kTheStart, ARebuild };

struct Case {
  BadValue bad;
  PutRight when;
  LeftOutBy by;
};

const char* Column(BadValue bad) {
  switch (bad) {
    case BadValue::kMessage: return "message";
    case BadValue::kSubmitted: return "submitted";
    case BadValue::kRepeatCount: return "NumberOfTimes";
  }
  return "";
}

std::string Damage(BadValue bad) {
  return std::string("update remind set ") + Column(bad) + "='two' where content in ('A','L')";
}

std::string Mend(BadValue bad) {
  const int right = bad == BadValue::kMessage ? 1 : bad == BadValue::kSubmitted ? 0 : kRemindOnce;
  return std::string("update remind set ") + Column(bad) + "=" + std::to_string(right) + " where content='A'";
}

std::string Name(const Case& c) {
  static const char* const kWhen[] = {"put right before its moment", "put right after it, then a tick",
                                      "put right after it, then a tick that rebuilds the list",
                                      "put right after it, then the exit", "put right after it, then a kill"};
  return std::string(Column(c.bad)) + " holding text, " + kWhen[static_cast<int>(c.when)] +
         (c.by == LeftOutBy::kTheStart ? ", left out by the start" : ", left out by a tick's rebuild");
}

// How many boxes of rows left out named reminder `rid`.
int TimesNamed(const pv::MessageBoxRecorder& boxes, int rid) {
  const std::string line = "reminder " + std::to_string(rid) + ":";
  int named = 0;
  for (const pv::MessageBoxRequest& b : boxes.Shown())
    if (b.text.find(kRowsLeftOutText) == 0 && pv::Utf16ToUtf8(b.text).find(line) != std::string::npos) ++named;
  return named;
}

// A, due at 08:07:10, and L, due at 08:06:50, hold text in one column, so
// today's list leaves them out: as it is built at the start (08:04:31), or
// as a tick rebuilds it after an edit (08:06:31). C, due at 08:07:10, is
// never damaged. Another program puts A right at 08:06:40, or at 08:07:40,
// after the 08:07:31 tick that would have texted it; L stays wrong. An
// edit with the later mend makes the next tick build the list again, which
// leaves L out again: named no more.
TEST(LeftOutRowPutRight, TextedOnceAsTheRowStandsAtEachTick) {
  std::vector<Case> cases;
  for (const BadValue bad : {BadValue::kMessage, BadValue::kSubmitted, BadValue::kRepeatCount})
    for (const PutRight when :
         {PutRight::kBeforeItsMoment, PutRight::kAfterThenTick, PutRight::kAfterThenExit, PutRight::kAfterThenKill})
      cases.push_back({bad, when, LeftOutBy::kTheStart});
  cases.push_back({BadValue::kMessage, PutRight::kBeforeItsMoment, LeftOutBy::ARebuild});
  cases.push_back({BadValue::kSubmitted, PutRight::kAfterThenExit, LeftOutBy::ARebuild});
  cases.push_back({BadValue::kRepeatCount, PutRight::kAfterThenKill, LeftOutBy::ARebuild});
  cases.push_back({BadValue::kRepeatCount, PutRight::kAfterThenTick, LeftOutBy::ARebuild});
  cases.push_back({BadValue::kMessage, PutRight::kAfterThenRebuild, LeftOutBy::kTheStart});
  cases.push_back({BadValue::kRepeatCount, PutRight::kAfterThenRebuild, LeftOutBy::ARebuild});
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c));
    TimerBench bench(TimerBench::Database::MadeBefore);
    ASSERT_EQ(bench.opened, 2);
    smstest::FakeSmsService service;
    SMS_REQUIRE_FAKE(service);
    smstest::StoreServiceSettings(service.Settings());
    const int a = remindtest::Insert(bench.store, {u"A", {2026, 3, 10, 8, 7, 10}, kRemindOnce, 0, 1, true});
    const int l = remindtest::Insert(bench.store, {u"L", {2026, 3, 10, 8, 6, 50}, kRemindOnce, 0, 1, true});
    remindtest::Insert(bench.store, {u"C", {2026, 3, 10, 8, 7, 10}, kRemindOnce, 0, 1, true});
    if (c.by == LeftOutBy::kTheStart) ExecOn(bench.Path(), Damage(c.bad).c_str());
    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
    std::optional<TimerRun> session;
    session.emplace(bench.app, bench.account);
    // Named once in the first session, whatever ticks came after.
    auto namedOnce = [&] {
      EXPECT_EQ(TimesNamed(bench.boxes, a), 1) << "A named once";
      EXPECT_EQ(TimesNamed(bench.boxes, l), 1) << "L named once";
    };
    pv::test::AdvanceAndPump(60000 + 9000);  // 08:05:40
    if (c.by == LeftOutBy::ARebuild) {
      ExecOn(bench.Path(), Damage(c.bad).c_str());
      bench.app.RemindDirty() = true;  // an edit: the next tick rebuilds
    }
    pv::test::AdvanceAndPump(51000 + 9000);  // 08:06:40, after the 08:06:31 tick
    session->Settle();
    EXPECT_EQ(TextedNow(service), Texted{}) << "nothing due yet but L, which is wrong";
    if (c.when == PutRight::kBeforeItsMoment) {
      ExecOn(bench.Path(), Mend(c.bad).c_str());
      pv::test::AdvanceAndPump(51000);  // 08:07:31
      session->Settle();
      EXPECT_EQ(TextedNow(service), (Texted{{"A", 1}, {"C", 1}})) << "A at its minute";
      pv::test::AdvanceAndPump(60000);
      session->Settle();
      EXPECT_EQ(session->Popups(), 2) << "A and C shown";
      namedOnce();
      session->Quit(bench.store, service.Settings());
    } else {
      pv::test::AdvanceAndPump(51000 + 9000);  // 08:07:40, after the 08:07:31 tick
      session->Settle();
      EXPECT_EQ(TextedNow(service), (Texted{{"C", 1}})) << "A still wrong at its minute";
      ExecOn(bench.Path(), Mend(c.bad).c_str());
      switch (c.when) {
        case PutRight::kAfterThenTick:
        case PutRight::kAfterThenRebuild:
          if (c.when == PutRight::kAfterThenRebuild) bench.app.RemindDirty() = true;
          pv::test::AdvanceAndPump(51000);  // 08:08:31
          session->Settle();
          EXPECT_EQ(TextedNow(service), (Texted{{"A", 1}, {"C", 1}})) << "A by the next tick";
          EXPECT_EQ(session->Popups(), 2) << "A and C shown";
          pv::test::AdvanceAndPump(60000);
          session->Settle();
          namedOnce();
          session->Quit(bench.store, service.Settings());
          break;
        case PutRight::kAfterThenExit:
          pv::test::AdvanceAndPump(10000);  // 08:07:50
          namedOnce();
          session->Quit(bench.store, service.Settings());
          EXPECT_EQ(TextedNow(service), (Texted{{"A", 1}, {"C", 1}})) << "A by the exit";
          break;
        case PutRight::kAfterThenKill:
          pv::test::AdvanceAndPump(10000);  // 08:07:50
          namedOnce();
          session->KillOnceSent();
          session.reset();
          pv::test::AdvanceAndPump(60000);  // 08:08:50
          session.emplace(bench.app, bench.account);
          session->Settle();
          EXPECT_EQ(TextedNow(service), (Texted{{"A", 1}, {"C", 1}})) << "A by the start after the kill";
          pv::test::AdvanceAndPump(60000);
          session->Settle();
          session->Quit(bench.store, service.Settings());
          break;
        case PutRight::kBeforeItsMoment: break;
      }
    }
    session.reset();
    EXPECT_EQ(TextedNow(service), (Texted{{"A", 1}, {"C", 1}})) << "each once, L not at all";
    EXPECT_EQ(TimesNamed(bench.boxes, a), 1) << "A named once, put right since";
    ASSERT_FALSE(HasFailure());
  }
}

// L, due at 08:06:50, holds text in its repeat count from before the start
// (08:04:31), so today's list leaves it out; C, due at 08:05:10, is texted
// by its tick. The user switches S off at 08:06:40, before its moment
// (08:07:10): no tick fires it. A kill or a quit at 08:07:50, another
// program puts L right, and the next start at 08:08:50 owes L's text: L
// alone, not S, which the user switched off, nor C again.
TEST(LeftOutRowPutRight, TheNextStartOwesTheRowLeftOutAlone) {
  enum class End { kKill, kQuit };
  for (const End end : {End::kKill, End::kQuit}) {
    SCOPED_TRACE(end == End::kKill ? "a kill" : "a quit");
    TimerBench bench(TimerBench::Database::MadeBefore);
    ASSERT_EQ(bench.opened, 2);
    smstest::FakeSmsService service;
    SMS_REQUIRE_FAKE(service);
    smstest::StoreServiceSettings(service.Settings());
    remindtest::Insert(bench.store, {u"L", {2026, 3, 10, 8, 6, 50}, kRemindOnce, 0, 1, true});
    remindtest::Insert(bench.store, {u"C", {2026, 3, 10, 8, 5, 10}, kRemindOnce, 0, 1, true});
    remindtest::Insert(bench.store, {u"S", {2026, 3, 10, 8, 7, 10}, kRemindOnce, 0, 1, true});
    ExecOn(bench.Path(), Damage(BadValue::kRepeatCount).c_str());
    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
    std::optional<TimerRun> session;
    session.emplace(bench.app, bench.account);
    pv::test::AdvanceAndPump(2 * 60000 + 9000);  // 08:06:40, after the 08:06:31 tick
    session->Settle();
    EXPECT_EQ(TextedNow(service), (Texted{{"C", 1}})) << "C at its minute, L left out";
    ExecOn(bench.Path(), "update remind set effect=0 where content='S'");
    bench.app.RemindDirty() = true;  // the user's edit
    pv::test::AdvanceAndPump(60000 + 10000);  // 08:07:50, after the 08:07:31 tick
    session->Settle();
    EXPECT_EQ(TextedNow(service), (Texted{{"C", 1}})) << "S switched off before its moment";
    if (end == End::kKill) {
      session->KillOnceSent();
    } else {
      session->Quit(bench.store, service.Settings());
    }
    session.reset();
    ExecOn(bench.Path(), "update remind set NumberOfTimes=0 where content='L'");
    pv::test::AdvanceAndPump(60000);  // 08:08:50
    session.emplace(bench.app, bench.account);
    session->Settle();
    EXPECT_EQ(TextedNow(service), (Texted{{"C", 1}, {"L", 1}})) << "L by the start, S not";
    pv::test::AdvanceAndPump(60000);
    session->Settle();
    session->Quit(bench.store, service.Settings());
    session.reset();
    EXPECT_EQ(TextedNow(service), (Texted{{"C", 1}, {"L", 1}})) << "each once, S never";
    ASSERT_FALSE(HasFailure());
  }
}

}  // namespace
}  // namespace leftoutrowstest
