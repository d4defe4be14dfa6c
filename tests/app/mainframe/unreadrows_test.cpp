// Texts owed whose rows cannot be read for a while: another program's
// BEGIN EXCLUSIVE over the file, or a row to which another program gave a
// value of the wrong type. A read that fails never means nothing was owed;
// one unreadable row does not hold up the others; the user is told what
// and why once, by a box that holds no tick; and a tick's reads under a
// lock hold the window no longer than one lock wait.
//
// The timer runs as timer_run_fixture.h runs it: its own messenger on the
// fake clock's window timer, over a list built as the program builds it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/data/datastore.h"
#include "app/mainframe/remindtimer.h"
#include "app/messages/scheduledmessages.h"
#include "app/reminders/remindcalendar.h"
#include "fake_sms_service.h"
#include "platform/ado/ado.h"
#include "platform/base/clock.h"
#include "platform/base/utf.h"
#include "platform/system/msgbox.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "texted_requests.h"
#include "timer_bench_fixture.h"
#include "timer_run_fixture.h"

namespace unreadrowstest {
namespace {

using remindtest::Narrow;

using textedrequeststest::TextedNow;
using timerbenchtest::ExecOn;
using timerbenchtest::TimerBench;
using timerruntest::TimerRun;

enum class Unreadable { kExclusiveLock, kRowA, kRowB };

const char* Name(Unreadable how) {
  switch (how) {
    case Unreadable::kExclusiveLock: return "another program's file under BEGIN EXCLUSIVE";
    case Unreadable::kRowA: return "A's row made unreadable";
    case Unreadable::kRowB: return "B's row made unreadable";
  }
  return "";
}

// Settings, clock, boxes and a database made before the sessions: another
// program's (a rollback journal, no identity) for the lock, so that its
// BEGIN EXCLUSIVE keeps readers out. Begin and End of what keeps rows
// from being read.
class Bench : public TimerBench {
 public:
  explicit Bench(Unreadable how)
      : TimerBench(how == Unreadable::kExclusiveLock ? Database::AnotherProgramsBefore : Database::MadeBefore),
        how_(how) {}
  void Begin() {
    if (how_ == Unreadable::kExclusiveLock) LockFile("BEGIN EXCLUSIVE");
    else ExecOn(Path(), how_ == Unreadable::kRowA ? "update remind set NumberOfTimes='two' where content='A'"
                                                   : "update remind set NumberOfTimes='two' where content='B'");
  }
  void End() {
    if (how_ == Unreadable::kExclusiveLock) UnlockFile();
    else ExecOn(Path(), "update remind set NumberOfTimes=0 where NumberOfTimes='two'");
  }
  // The boxes that told of texts owed, and of which lines.
  std::vector<std::u16string> TextBoxes() const {
    std::vector<std::u16string> told;
    for (const pv::MessageBoxRequest& b : boxes.Shown())
      if (b.text.find(CReminderTimer::kRowsUnreadableText) == 0 || b.text.find(CReminderTimer::kLockedText) == 0)
        told.push_back(b.text);
    return told;
  }

 private:
  Unreadable how_;
};

std::map<std::string, int> Stored(CDataStore& store, const std::vector<remindtest::Row>& rows) {
  std::map<std::string, int> rids;
  for (const remindtest::Row& row : rows) rids[Narrow(row.content)] = remindtest::Insert(store, row);
  return rids;
}

// A and B refused (503) at a session's tick, which is killed. The next
// session starts while their rows cannot be read: all of them (another
// program's lock) or one (a value of the wrong type). It texts at once
// what it can read; the rest stays owed (the killed session's note
// stands), and goes once the rows can be read: at a tick, or, killed or
// quit meanwhile, at the next start. Each once.
TEST(UnreadableAtTheStart, WhatTheKilledSessionOwedIsKeptUntilItCanBeRead) {
  enum class Then { kTick, kKillAndStart, kQuitAndStart };
  struct Case {
    Unreadable how;
    Then then;
  };
  for (const Case c : {Case{Unreadable::kExclusiveLock, Then::kTick}, Case{Unreadable::kExclusiveLock, Then::kKillAndStart},
                       Case{Unreadable::kExclusiveLock, Then::kQuitAndStart}, Case{Unreadable::kRowA, Then::kTick},
                       Case{Unreadable::kRowA, Then::kKillAndStart}, Case{Unreadable::kRowB, Then::kQuitAndStart}}) {
    SCOPED_TRACE(::testing::Message() << Name(c.how) << ", then " << static_cast<int>(c.then));
    Bench bench(c.how);
    ASSERT_EQ(bench.opened, 2);
    smstest::FakeSmsService refusing({"--status", "503"}), back;
    SMS_REQUIRE_FAKE(refusing);
    SMS_REQUIRE_FAKE(back);
    const std::map<std::string, int> rids =
        Stored(bench.store, {{u"A", {2026, 3, 10, 8, 5, 0}, kRemindOnce, 0, 1, true},
                             {u"B", {2026, 3, 10, 8, 5, 10}, kRemindOnce, 0, 1, true},
                             {u"Z", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true}});
    smstest::StoreServiceSettings(refusing.Settings());
    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
    {
      TimerRun killed(bench.app, bench.account);
      pv::test::AdvanceAndPump(60000);  // 08:05:31: A refused, B not made
      killed.KillOnceSent();
    }
    ASSERT_EQ(refusing.RequestCount(), 1u) << "B left out behind A's refusal";
    smstest::StoreServiceSettings(back.Settings());
    bench.Begin();
    pv::test::AdvanceAndPump(20000);  // 08:05:51
    using Texted = std::map<std::string, int>;
    {
      TimerRun started(bench.app, bench.account);
      started.Settle();
      const Texted atOnce = c.how == Unreadable::kExclusiveLock ? Texted{}
                            : c.how == Unreadable::kRowA          ? Texted{{"B", 1}}
                                                                  : Texted{{"A", 1}};
      EXPECT_EQ(TextedNow(back), atOnce) << "what could be read went at once";
      pv::test::AdvanceAndPump(60000);  // 08:06:51: still unreadable
      started.Settle();
      // Told once, naming the row and why (or the lock).
      const std::vector<std::u16string> told = bench.TextBoxes();
      ASSERT_EQ(told.size(), 1u);
      if (c.how == Unreadable::kExclusiveLock) {
        EXPECT_EQ(told[0].find(CReminderTimer::kLockedText), 0u);
      } else {
        const std::string which = c.how == Unreadable::kRowA ? "A" : "B";
        EXPECT_NE(pv::Utf16ToUtf8(told[0]).find("reminder " + std::to_string(rids.at(which)) +
                                                ": NumberOfTimes holds 'two', not a whole number"),
                  std::string::npos)
            << pv::Utf16ToUtf8(told[0]);
      }
      bench.End();
      switch (c.then) {
        case Then::kTick:
          pv::test::AdvanceAndPump(60000);  // 08:07:51
          started.Settle();
          EXPECT_EQ(TextedNow(back), (Texted{{"A", 1}, {"B", 1}})) << "by the tick, not left to the exit";
          started.Quit(bench.store, back.Settings());
          break;
        case Then::kKillAndStart:
          started.KillOnceSent();
          break;
        case Then::kQuitAndStart:
          started.Quit(bench.store, back.Settings());
          break;
      }
    }
    if (c.then != Then::kTick) {
      pv::test::AdvanceAndPump(60000);
      TimerRun again(bench.app, bench.account);
      again.Settle();
      pv::test::AdvanceAndPump(60000);
      again.Settle();
      again.Quit(bench.store, back.Settings());
    }
    EXPECT_EQ(TextedNow(back), (Texted{{"A", 1}, {"B", 1}}));
    ASSERT_FALSE(HasFailure());
  }
}

// A refused (503) at the 08:05:31 tick; the tick that tries it again
// cannot read its row (the lock, or the row itself) and tells so in a box
// the user leaves up for two minutes. The ticks of those minutes run: R,
// due at 08:07:10, is texted while the box is up, and the box is not
// shown again.
TEST(UnreadableAtATick, TheBoxHoldsNoTick) {
  for (const Unreadable how : {Unreadable::kExclusiveLock, Unreadable::kRowA}) {
    SCOPED_TRACE(Name(how));
    Bench bench(how);
    ASSERT_EQ(bench.opened, 2);
    smstest::FakeSmsService refusing({"--status", "503"}), back;
    SMS_REQUIRE_FAKE(refusing);
    SMS_REQUIRE_FAKE(back);
    Stored(bench.store, {{u"A", {2026, 3, 10, 8, 5, 0}, kRemindOnce, 0, 1, true},
                         {u"R", {2026, 3, 10, 8, 7, 10}, kRemindOnce, 0, 1, true}});
    smstest::StoreServiceSettings(refusing.Settings());
    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
    TimerRun session(bench.app, bench.account);
    pv::test::AdvanceAndPump(60000);  // 08:05:31: A refused
    session.Settle();
    smstest::StoreServiceSettings(back.Settings());
    bench.Begin();
    int shown = 0;
    std::map<std::string, int> textedWhileUp;
    const pv::MessageBoxSink recorder = pv::SetMessageBoxSink([&](const pv::MessageBoxRequest&) {
      if (++shown == 1) {
        pv::test::AdvanceAndPump(120000);  // 08:08:31, the box up
        session.Settle();
        textedWhileUp = TextedNow(back);
      }
      return IDOK;
    });
    pv::test::AdvanceAndPump(60000);  // 08:06:31: A tried again
    pv::SetMessageBoxSink(recorder);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(textedWhileUp, (std::map<std::string, int>{{"R", 1}})) << "the ticks ran while the box was up";
    bench.End();
    pv::test::AdvanceAndPump(60000);
    session.Settle();
    EXPECT_EQ(TextedNow(back), (std::map<std::string, int>{{"A", 1}, {"R", 1}}));
    ASSERT_FALSE(HasFailure());
  }
}

// Another program holds its rollback-journal file under BEGIN EXCLUSIVE
// (the program's own wait for a lock as it ships) when a tick tries a
// refused text again: the tick's reads hold the window one lock wait, not
// one per statement step, and the text stays owed.
TEST(UnreadableAtATick, ALockHoldsTheTickOneLockWait) {
  Bench bench(Unreadable::kExclusiveLock);
  ASSERT_EQ(bench.opened, 2);
  smstest::FakeSmsService refusing({"--status", "503"});
  SMS_REQUIRE_FAKE(refusing);
  Stored(bench.store, {{u"A", {2026, 3, 10, 8, 5, 0}, kRemindOnce, 0, 1, true}});
  smstest::StoreServiceSettings(refusing.Settings());
  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
  TimerRun session(bench.app, bench.account);
  pv::test::AdvanceAndPump(60000);  // 08:05:31: A refused
  session.Settle();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(bench.Path().c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  struct Close {
    sqlite3* db;
    ~Close() { sqlite3_close_v2(db); }
  } close{other};
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto began = std::chrono::steady_clock::now();
  pv::test::AdvanceAndPump(60000);  // 08:06:31: A tried again
  const auto held =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
  EXPECT_LT(held, 2 * pv::ado::kLockWaitMs) << "the tick's reads waited the lock out more than once";
  EXPECT_EQ(bench.TextBoxes().size(), 1u);
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  const std::optional<COleDateTime> fired = CScheduledMessages(bench.store).TicksFiredThrough();
  ASSERT_TRUE(fired);
  EXPECT_EQ(remindtest::Text(*fired), "2026-03-10 08:04:59") << "A still owed";
}

}  // namespace
}  // namespace unreadrowstest
