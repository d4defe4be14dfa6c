// Today's reminder list rebuilt while another program holds the database
// (a reminder added, or the day turned): the list is read without the
// write lock, so on the program's own file (its write-ahead log) it reads
// as ever; where the rows cannot be read (another program's file under
// BEGIN EXCLUSIVE) the list keeps what it held, the next ticks build it
// again, and what fell due meanwhile is texted once the rows can be read,
// each once, by a tick or, after a kill, by the next start. The lock is
// told once.
//
// The timer runs as in unreadrows_test: its own messenger on the fake
// clock's window timer, over a list built as the program builds it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/data/datastore.h"
#include "app/mainframe/mainframe.h"
#include "app/mainframe/reminderlistowner.h"
#include "app/mainframe/remindtimer.h"
#include "app/messages/httpurl.h"
#include "app/messages/servicemessenger.h"
#include "app/pravenorapp.h"
#include "app/reminders/remindcalendar.h"
#include "fake_sms_service.h"
#include "list_owner_fixture.h"
#include "platform/base/clock.h"
#include "platform/system/msgbox.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "store_fixture.h"
#include "tests/support/fixture_reset.h"

namespace todaylisttest {
namespace {

using remindtest::Narrow;

using listownertest::ListApp;

// One session: begun at the clock's time, its list built, timer 33 ticking.
class Session : public CWnd {
 public:
  Session(ListApp& app, const CMessageSettings& account) : timer_(*this, account, popups_) {
    const COleDateTime now = COleDateTime::GetCurrentTime();
    timer_.SetMessenger(std::make_unique<CServiceMessenger>([] { return true; }, [this] { return m_hWnd; }));
    timer_.BeginSession(now);
    app.RemindList().SetSize(0);
    app.RemindListDate() = now;
    app.BuildTodayReminders(now);
    EXPECT_TRUE(CreateEx(0, AfxRegisterWndClass(0), u"Run", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    timer_.ApplyPopupSettings();
    SetTimer(CMainFrame::kReminderTimerId, CMainFrame::kReminderTimerPeriod, nullptr);
  }
  ~Session() override {
    timer_.SetMessenger(nullptr);
    timer_.Popups().DeleteAllPopups();
    if (m_hWnd) DestroyWindow();
  }
  // The pop-ups shown and still open (they stay an hour).
  INT_PTR Popups() { return timer_.Popups().m_popups.GetCount(); }
  void Settle() {
    if (timer_.Messenger()) timer_.Messenger()->FinishQueued(std::numeric_limits<std::uint64_t>::max());
  }
  // kill -9 once the queued requests went: nothing of the exit runs.
  void Kill() {
    KillTimer(CMainFrame::kReminderTimerId);
    Settle();
  }
  void Quit(CDataStore& store, const SmsServiceSettings& service) {
    KillTimer(CMainFrame::kReminderTimerId);
    CHttpUrl client(service);
    const std::uint64_t deadline = pv::Clock::TickCount64() + CMainFrame::kExitTimeLimitMs;
    timer_.SubmitAtExit(&store, client, SubmissionLimits::AtExit(deadline), deadline - 1000);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER && wParam == CMainFrame::kReminderTimerId) timer_.Tick(COleDateTime::GetCurrentTime());
    if (message == kTextMessageReplyMessage && timer_.Messenger()) timer_.Messenger()->DeliverReplies();
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  CPopupSettings popups_;
  CReminderTimer timer_;
};

void Exec(const std::string& path, const char* sql) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
  sqlite3_close_v2(other);
}

std::string Field(const std::string& body, const std::string& key) {
  const size_t at = body.find(key + "=");
  if (at == std::string::npos) return {};
  const size_t from = at + key.size() + 1, end = body.find('&', from);
  return body.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The texts sent now (no moment), by the first letter of their content.
using Texted = std::map<std::string, int>;
Texted TextedNow(const smstest::FakeSmsService& service) {
  Texted texted;
  for (const smstest::RecordedRequest& r : service.Requests())
    if (r.path == "/edeeserver/sendSMS.do" && Field(r.body, "TimeStamp").empty())
      ++texted[Field(r.body, "MsgContent").substr(0, 1)];
  return texted;
}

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
class Bench {
 public:
  explicit Bench(Holder holder) : holder_(holder), file_(holder) {}
  void Lock() {
    lock_.emplace(file_.path, 600000, holder_ == Holder::kOwnFileImmediate ? "BEGIN IMMEDIATE" : "BEGIN EXCLUSIVE");
  }
  void Unlock() { lock_->End(); }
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
  struct Desktop {
    Desktop() {
      pvtest::ResetDesktop();
      pv::test::SetScreen(1024, 768);
    }
  } desktop_;
  smstest::SettingsHome settings_;
  pv::FakeClockScope clock_;
  struct File {
    explicit File(Holder holder) {
      {
        CDataStore maker;
        EXPECT_EQ(maker.OpenDatabase(), 1);
        path = Narrow(maker.m_databasePath);
      }
      if (holder == Holder::kOtherFileExclusive)
        Exec(path, "PRAGMA journal_mode=DELETE; PRAGMA application_id=0; PRAGMA user_version=7;");
    }
    std::string path;
  } file_;
  std::optional<storetest::LockingProcess> lock_;

 public:
  pv::MessageBoxRecorder boxes;
  ListApp app;
  CDataStore& store = app.DataStore();
  const int opened = store.OpenDatabase();
  CMessageSettings account = smstest::Account();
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
    std::optional<Session> session;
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
    if (c.then == Then::kKillAndStart) session->Kill();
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
    Exec(path, "PRAGMA journal_mode=DELETE; PRAGMA application_id=0; PRAGMA user_version=7;");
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
