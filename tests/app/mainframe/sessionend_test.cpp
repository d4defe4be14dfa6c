// The desktop session's end reaching a program whose main window is hidden
// in the notification area: the application's loop closes the window, so
// its layout is stored and the coming days' texts are handed over, as at
// any exit.
#include "platform/window/sessionend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/mainframe/mainframe.h"
#include "app/pravenorapp.h"
#include "fake_sms_service.h"
#include "remind_fixture.h"
#include "sms_fixture.h"
#include "tests/support/fixture_reset.h"

namespace {

std::string StoredSettingsAtSessionEnd() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::ifstream in(std::string(config ? config : "") + "/Pravenor/registry.txt", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SessionEnd, AHiddenMainWindowClosesWithItsLayoutStoredAndTheComingDaysHandedOver) {
  smstest::FakeSmsService fake;
  SMS_REQUIRE_FAKE(fake);
  pvtest::ResetDesktop();
  remindtest::Home home;
  pv::MessageBoxRecorder boxes;
  pv::FakeClockScope clock;
  pv::Clock::SetFakeLocal(2026, 3, 10, 20, 0, 0);
  int rid = 0;
  {
    CDataStore store;
    ASSERT_EQ(store.OpenDatabase(), 1);
    rid = remindtest::Insert(store, {u"Water", {2026, 3, 10, 9, 0, 0}, kRemindThrice, 8, 1, true});
  }
  CPravenorApp app;
  AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
  ASSERT_TRUE(app.InitApplication());
  ASSERT_TRUE(app.InitInstance());
  smstest::StoreServiceSettings(fake.Settings());
  auto& frame = *static_cast<CMainFrame*>(app.m_pMainWnd);
  frame.MessageSettings().m_userName = u"abc123";
  frame.MessageSettings().m_userPwd = u"secret";
  frame.MessageSettings().m_phoneNo = u"13800138000";
  // Where the close question's No puts it: out of sight, no window shown.
  app.m_pMainWnd->ShowWindow(SW_HIDE);

  boxes.Clear();
  pv::BeginSessionEnd();
  app.Run();
  EXPECT_EQ(app.m_pMainWnd, nullptr) << "the main window outlived the session";
  EXPECT_TRUE(boxes.Shown().empty()) << "something was asked at the session's end";
  const auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].body.find(std::to_string(rid)), std::string::npos);
  const std::string stored = StoredSettingsAtSessionEnd();
  EXPECT_NE(stored.find("NormalLayout"), std::string::npos) << "the pane layout was not stored";
  EXPECT_NE(stored.find("CommandBars"), std::string::npos) << "the command bars were not stored";
  pvtest::ResetDesktop();
}

}  // namespace
