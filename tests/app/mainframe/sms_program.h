// The running program against the fake text-message service, for tests of
// what the frame texts while it runs and as it goes: an empty desktop, a
// test's own home, the message boxes recorded, the clock stopped where the
// test says, its reminders stored before the start, the program started
// over them, the service pointed at the fake and the account on the frame.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "app/mainframe/mainframe.h"
#include "app/pravenorapp.h"
#include "fake_sms_service.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "tests/support/fixture_reset.h"

namespace smstest {

class SmsProgram {
 public:
  // `now`: the local time the clock stands at (none: the real clock).
  explicit SmsProgram(std::optional<remindtest::Moment> now = std::nullopt) {
    if (!now) return;
    m_clock.emplace();
    pv::Clock::SetFakeLocal(now->year, now->month, now->day, now->hour, now->minute, now->second);
  }
  ~SmsProgram() {
    // The window's destruction may have left the desktop's state behind.
    pvtest::ResetDesktop();
  }
  SmsProgram(const SmsProgram&) = delete;
  SmsProgram& operator=(const SmsProgram&) = delete;

  // Stores the reminders before the program starts; their ids in `rids`.
  void Store(std::initializer_list<remindtest::Row> rows, std::vector<int>* rids = nullptr) {
    CDataStore store;
    ASSERT_EQ(store.OpenDatabase(), 1);
    for (const remindtest::Row& row : rows) {
      const int rid = remindtest::Insert(store, row);
      ASSERT_GT(rid, 0);
      if (rids) rids->push_back(rid);
    }
  }

  // Starts the program, then points it at `service` and puts the account's
  // credentials on the frame.
  void Start(const SmsServiceSettings& service) {
    m_app = std::make_unique<CPravenorApp>();
    AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    ASSERT_TRUE(m_app->InitApplication());
    ASSERT_TRUE(m_app->InitInstance());
    StoreServiceSettings(service);
    const CMessageSettings account = Account();
    Frame().MessageSettings().m_userName = account.m_userName;
    Frame().MessageSettings().m_userPwd = account.m_userPwd;
    Frame().MessageSettings().m_phoneNo = account.m_phoneNo;
  }

  // After Quit: the program ends as its process would (the database
  // closed, the settings' last write); a Start after it reads the settings
  // again from the file, without what could not be written.
  void End() {
    m_app.reset();
    pvtest::ResetSettings();
  }

  CPravenorApp& App() { return *m_app; }
  CMainFrame& Frame() { return *static_cast<CMainFrame*>(m_app->m_pMainWnd); }
  // The user quits: the frame deletes itself on its way out.
  void Quit() {
    m_app->m_pMainWnd->DestroyWindow();
    AfxDeleteTempMaps();
  }

 private:
  struct DesktopReset {
    DesktopReset() { pvtest::ResetDesktop(); }
  } m_desktopReset;  // first: before the home is made

 public:
  remindtest::Home home;
  pv::MessageBoxRecorder boxes;

 private:
  std::optional<pv::FakeClockScope> m_clock;
  std::unique_ptr<CPravenorApp> m_app;  // last: it ends first
};

}  // namespace smstest
