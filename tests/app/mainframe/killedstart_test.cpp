// A start after a kill that takes over what the killed session owed, and
// ends without noting that its texts went: killed while they are still at
// the service, or left with a row it could not read. A start within
// minutes of it is owed what both sessions owed and what fell due since,
// however long ago the first session's last tick was.
//
// The timer runs as the frame runs it, its ticks called on the fake clock;
// a kill is the files as they were when it came (no exit).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/data/datastore.h"
#include "app/mainframe/mainframe.h"
#include "app/mainframe/remindtimer.h"
#include "app/messages/scheduledmessages.h"
#include "app/messages/servicemessenger.h"
#include "fake_sms_service.h"
#include "list_owner_fixture.h"
#include "platform/base/clock.h"
#include "platform/system/msgbox.h"
#include "platform/system/registry.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "tests/support/fixture_reset.h"

namespace killedstarttest {
namespace {

namespace fs = std::filesystem;
using remindtest::Narrow;

// One session of the program: begun at the clock's time, its list built.
class Session : public CWnd {
 public:
  Session(listownertest::ListApp& app, const CMessageSettings& account) : timer_(*this, account, popups_) {
    EXPECT_TRUE(CreateEx(0, AfxRegisterWndClass(0), u"Run", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    timer_.SetMessenger(std::make_unique<CServiceMessenger>([] { return true; }, [this] { return m_hWnd; }));
    timer_.ApplyPopupSettings();
    const COleDateTime now = COleDateTime::GetCurrentTime();
    app.RemindList().SetSize(0);
    app.RemindListDate() = now;
    timer_.BeginSession(now);
    app.BuildTodayReminders(now);
  }
  ~Session() override {
    timer_.SetMessenger(nullptr);
    timer_.Popups().DeleteAllPopups();
    if (m_hWnd) DestroyWindow();
  }
  CReminderTimer& Timer() { return timer_; }
  // The requests queued are made and answered, or, by `deadline`, stopped.
  void Settle(std::uint64_t deadline = std::numeric_limits<std::uint64_t>::max()) {
    if (timer_.Messenger()) timer_.Messenger()->FinishQueued(deadline);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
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
std::map<std::string, int> TextedNow(const smstest::FakeSmsService& service) {
  std::map<std::string, int> texted;
  for (const smstest::RecordedRequest& r : service.Requests())
    if (r.path == "/edeeserver/sendSMS.do" && Field(r.body, "TimeStamp").empty())
      ++texted[Field(r.body, "MsgContent").substr(0, 1)];
  return texted;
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
    pvtest::ResetDesktop();
    pv::test::SetScreen(1024, 768);
    smstest::SettingsHome settings;
    pv::FakeClockScope clock;
    pv::MessageBoxRecorder boxes;
    smstest::FakeSmsService fair, holding({"--hang-at", "1"}), refusing({"--status", "503"});
    SMS_REQUIRE_FAKE(fair);
    SMS_REQUIRE_FAKE(holding);
    SMS_REQUIRE_FAKE(refusing);
    listownertest::ListApp app;
    CDataStore& store = app.DataStore();
    ASSERT_GE(store.OpenDatabase(), 1);
    const std::string db = Narrow(store.m_databasePath);
    const CMessageSettings account = smstest::Account();
    remindtest::Insert(store, {u"A", {2026, 3, 10, 8, 6, 30}, kRemindOnce, 0, 1, true});
    remindtest::Insert(store, {u"C", {2026, 3, 10, 8, 9, 0}, kRemindOnce, 0, 1, true});
    remindtest::Insert(store, {u"Z", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true});
    smstest::StoreServiceSettings(fair.Settings());

    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
    {
      Session first(app, account);
      pv::Clock::SetFakeLocal(2026, 3, 10, 8, 5, 31);
      first.Timer().Tick(COleDateTime::GetCurrentTime());
      first.Settle();
    }
    pv::ResetRegistryForTests();  // a new process reads the settings file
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
        Session started(app, account);
        ASSERT_TRUE(holding.WaitForRequests(1));
        // The kill comes now: the settings file as it is, A unanswered.
        fs::copy_file(file, killed, fs::copy_options::overwrite_existing);
        started.Settle(pv::Clock::TickCount64());
      }
      fs::copy_file(killed, file, fs::copy_options::overwrite_existing);
      fs::remove(killed);
      EXPECT_EQ(TextedNow(holding), (std::map<std::string, int>{{"A", 1}}));
    } else {
      smstest::StoreServiceSettings(refusing.Settings());
      Exec(db, "update remind set NumberOfTimes='two' where content='Z'");
      {
        Session started(app, account);
        started.Settle();
      }
      EXPECT_EQ(TextedNow(refusing), (std::map<std::string, int>{{"A", 1}}));
    }
    pv::ResetRegistryForTests();

    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 12, 0);
    smstest::StoreServiceSettings(fair.Settings());
    {
      Session again(app, account);
      again.Settle();
    }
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
  pvtest::ResetDesktop();
  pv::test::SetScreen(1024, 768);
  smstest::SettingsHome settings;
  pv::FakeClockScope clock;
  pv::MessageBoxRecorder boxes;
  smstest::FakeSmsService fair;
  SMS_REQUIRE_FAKE(fair);
  listownertest::ListApp app;
  CDataStore& store = app.DataStore();
  ASSERT_GE(store.OpenDatabase(), 1);
  const std::string db = Narrow(store.m_databasePath);
  const CMessageSettings account = smstest::Account();
  remindtest::Insert(store, {u"C", {2026, 3, 10, 8, 41, 0}, kRemindOnce, 0, 1, true});
  remindtest::Insert(store, {u"Z", {2026, 3, 11, 9, 0, 0}, kRemindOnce, 0, 1, true});
  smstest::StoreServiceSettings(fair.Settings());

  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 4, 31);
  {
    Session first(app, account);
    pv::Clock::SetFakeLocal(2026, 3, 10, 8, 5, 31);
    first.Timer().Tick(COleDateTime::GetCurrentTime());
    first.Settle();
  }
  pv::ResetRegistryForTests();

  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 40, 0);
  Exec(db, "update remind set NumberOfTimes='two' where content='Z'");
  {
    Session started(app, account);
    started.Settle();
  }
  pv::ResetRegistryForTests();
  Exec(db, "update remind set NumberOfTimes=0 where content='Z'");

  pv::Clock::SetFakeLocal(2026, 3, 10, 8, 43, 0);
  {
    Session again(app, account);
    again.Settle();
  }
  EXPECT_EQ(TextedNow(fair), (std::map<std::string, int>{{"C", 1}}));
}

}  // namespace
}  // namespace killedstarttest
