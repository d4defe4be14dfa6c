// One run of the program's minute timer, for tests that run it without the
// frame: the list built at the start, timer 33 set then (the start's boxes
// shown from the loop after it), each WM_TIMER a tick at the clock's time,
// the messenger's replies delivered when it says so; the exit is the
// timer's (the frame's destructor calls the same).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "app/data/datastore.h"
#include "app/mainframe/mainframe.h"
#include "app/mainframe/remindtimer.h"
#include "app/messages/httpurl.h"
#include "app/messages/servicemessenger.h"
#include "list_owner_fixture.h"
#include "platform/base/clock.h"

namespace timerruntest {

class TimerRun : public CWnd {
 public:
  TimerRun(listownertest::ListApp& app, const CMessageSettings& account) : app_(app), timer_(*this, account, popups_) {
    // The messenger as the frame is made, the session begun at the start's
    // moment, then the list for the same moment.
    const COleDateTime now = COleDateTime::GetCurrentTime();
    timer_.SetMessenger(std::make_unique<CServiceMessenger>([] { return true; }, [this] { return m_hWnd; }));
    timer_.BeginSession(now);
    app.RemindList().SetSize(0);
    app.RemindListDate() = now;
    app.tellLater = [this](const CString& text) { timer_.TellLater(text); };
    app.BuildTodayReminders(now);
    EXPECT_TRUE(CreateEx(0, AfxRegisterWndClass(0), u"Run", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    timer_.ApplyPopupSettings();
    SetTimer(CMainFrame::kReminderTimerId, CMainFrame::kReminderTimerPeriod, nullptr);
    // What the start could not read is told from the loop, as the frame
    // tells it.
    PostMessage(CMainFrame::kTellStartMessage);
  }
  ~TimerRun() override {
    app_.tellLater = nullptr;
    KillTimer(CMainFrame::kReminderTimerId);
    timer_.SetMessenger(nullptr);
    timer_.Popups().DeleteAllPopups();
    if (m_hWnd) DestroyWindow();
  }

  // The pop-ups shown and still open (they stay an hour).
  INT_PTR Popups() { return timer_.Popups().m_popups.GetCount(); }

  // The requests queued so far are made, however long they take (the
  // clock stands still meanwhile), and their replies delivered.
  void Settle() {
    if (timer_.Messenger()) timer_.Messenger()->FinishQueued(std::numeric_limits<std::uint64_t>::max());
  }

  // The quit: the timer's requests finish, then the exit's pass. With no
  // time left (`timeLeftMs` 0) the exit's bound ran out as it began: the
  // request in flight is stopped, the rest are not made.
  void Quit(CDataStore& store, const SmsServiceSettings& service,
            std::uint32_t timeLeftMs = CMainFrame::kExitTimeLimitMs) {
    KillTimer(CMainFrame::kReminderTimerId);
    CHttpUrl client(service);
    const std::uint64_t deadline = pv::Clock::TickCount64() + timeLeftMs;
    timer_.SubmitAtExit(&store, client, SubmissionLimits::AtExit(deadline), deadline - std::min(timeLeftMs, 1000u));
  }

  // A kill (kill -9, a crash, power lost) a few seconds after the last
  // tick: the requests on their way have reached the service, and nothing
  // of the exit runs. With no time left (`afterMs` 0) it comes while they
  // go: the request in flight is cut, the rest are never made.
  void Kill(std::uint32_t afterMs = 5000) {
    KillTimer(CMainFrame::kReminderTimerId);
    if (timer_.Messenger()) timer_.Messenger()->FinishQueued(pv::Clock::TickCount64() + afterMs);
  }

  // kill -9 once every queued request went, however long they took.
  void KillOnceSent() {
    KillTimer(CMainFrame::kReminderTimerId);
    Settle();
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER && wParam == CMainFrame::kReminderTimerId) timer_.Tick(COleDateTime::GetCurrentTime());
    if (message == kTextMessageReplyMessage && timer_.Messenger()) timer_.Messenger()->DeliverReplies();
    if (message == CMainFrame::kTellStartMessage) timer_.TellWhatWasNotRead();
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  listownertest::ListApp& app_;
  CPopupSettings popups_;
  CReminderTimer timer_;
};

}  // namespace timerruntest
