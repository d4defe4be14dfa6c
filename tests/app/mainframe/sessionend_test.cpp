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
#include <vector>

#include "app/reminders/remindcalendar.h"
#include "sms_program.h"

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
  smstest::SmsProgram program(remindtest::Moment{2026, 3, 10, 20, 0, 0});
  std::vector<int> rids;
  ASSERT_NO_FATAL_FAILURE(program.Store({{u"Water", {2026, 3, 10, 9, 0, 0}, kRemindThrice, 8, 1, true}}, &rids));
  const int rid = rids.front();
  ASSERT_NO_FATAL_FAILURE(program.Start(fake.Settings()));
  // Where the close question's No puts it: out of sight, no window shown.
  program.App().m_pMainWnd->ShowWindow(SW_HIDE);

  program.boxes.Clear();
  pv::BeginSessionEnd();
  program.App().Run();
  EXPECT_EQ(program.App().m_pMainWnd, nullptr) << "the main window outlived the session";
  EXPECT_TRUE(program.boxes.Shown().empty()) << "something was asked at the session's end";
  const auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].body.find(std::to_string(rid)), std::string::npos);
  const std::string stored = StoredSettingsAtSessionEnd();
  EXPECT_NE(stored.find("NormalLayout"), std::string::npos) << "the pane layout was not stored";
  EXPECT_NE(stored.find("CommandBars"), std::string::npos) << "the command bars were not stored";
}

}  // namespace
