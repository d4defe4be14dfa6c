// The running program on a fake clock in a temporary home, its reminders
// texted through a test's own messenger (a `Messenger` made over its
// `Messenger::Log`), the account filled in and the pop-ups kept up all day.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/mainframe/mainframe.h"
#include "app/pravenorapp.h"
#include "frame_fixture.h"
#include "platform/base/clock.h"
#include "platform/system/msgbox.h"
#include "platform/window/test_input.h"
#include "remind_fixture.h"
#include "tests/support/fixture_reset.h"

namespace frametest {

template <class Messenger>
class MessengerFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDesktopAndShell();
    pv::test::PumpUntilIdle();
  }
  void TearDown() override {
    // The exit asks no service.
    if (app_.m_pMainWnd && app_.m_pMainWnd->m_hWnd) {
      Frame().MessageSettings().m_userName.Empty();
      app_.m_pMainWnd->DestroyWindow();
    }
    AfxDeleteTempMaps();
    pvtest::ResetShell();
    pvtest::ResetDesktop();
  }
  void Start() {
    AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    ASSERT_TRUE(app_.InitApplication());
    ASSERT_TRUE(app_.InitInstance());
    Frame().Reminders().SetMessenger(std::make_unique<Messenger>(service_));
    Frame().Reminders().Popups().m_nShowTime = 24 * 60 * 60000;
    Frame().MessageSettings().m_userName = u"abc123";
    Frame().MessageSettings().m_userPwd = u"secret";
    Frame().MessageSettings().m_phoneNo = u"13800138000";
    pv::test::PumpUntilIdle();
  }
  CMainFrame& Frame() { return *static_cast<CMainFrame*>(app_.m_pMainWnd); }

  pv::FakeClockScope clock_{2026, 3, 10, 8, 0, 0};
  remindtest::Home home_;
  pv::MessageBoxRecorder boxes_;
  typename Messenger::Log service_;  // outlives the frame, whose exit may still look at it
  CPravenorApp app_;
};

}  // namespace frametest
