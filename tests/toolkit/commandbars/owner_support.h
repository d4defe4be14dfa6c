// What the tests of the command bars' owner share: a frame window as the
// site, recording what it is sent, with its four dock bars made by the
// command bars, and tool bars of one-button rows.
#pragma once

#include <memory>

#include "platform/base/clock.h"
#include "platform/framework/afxframe.h"
#include "platform/window/test_input.h"
#include "tests/toolkit/commandbars/cbtest_support.h"
#include "toolkit/commandbars/dockbar.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/mousemanager.h"

namespace cbtest {

// A frame as the site: it shows its messages to its command bars first, as
// a site does, and deletes itself when its window goes.
class FrameSite : public RecordingSite<CFrameWnd> {
 public:
  FrameSite() { Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 700, 500)); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT lResult = 0;
    if (m_pCommandBars && m_pCommandBars->OnFrameWndMsg(message, wParam, lParam, &lResult)) {
      m_messages.push_back({message, wParam, lParam});
      return lResult;
    }
    return RecordingSite<CFrameWnd>::WindowProc(message, wParam, lParam);
  }
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (m_pCommandBars && m_pCommandBars->PreTranslateFrameMessage(pMsg)) return TRUE;
    return CFrameWnd::PreTranslateMessage(pMsg);
  }
  CTKCommandBars* m_pCommandBars = nullptr;
};

class OwnerTest : public CommandBarsFixture {
 protected:
  OwnerTest() {
    pv::test::SetScreen(1280, 800, 40);
    GetMouseManager()->SetHook(FALSE);
    GetMouseManager()->SetHook(TRUE);
    m_pFrame = new FrameSite();
    m_hwndFrame = m_pFrame->GetSafeHwnd();
    m_pCommandBars = std::make_unique<CTKCommandBars>();
    m_pCommandBars->SetSite(m_pFrame);
    m_pFrame->m_pCommandBars = m_pCommandBars.get();
    m_pCommandBars->CreateDockBars();
  }
  ~OwnerTest() override {
    CTKCommandBars::ClosePopups();
    if (::IsWindow(FrameHwnd())) m_pFrame->m_pCommandBars = nullptr;
    m_pCommandBars.reset();
    if (::IsWindow(FrameHwnd())) m_pFrame->DestroyWindow();
  }
  // The frame's window; the frame object goes with it.
  HWND FrameHwnd() const { return m_hwndFrame; }

  // A bar with one button of the caption, docked on the side (or floating).
  CTKToolBar* AddBar(const char16_t* title, TKBarPosition position, int nBarID = 0) {
    CTKToolBar* pBar = m_pCommandBars->Add(title, position);
    if (!pBar) return nullptr;
    pBar->SetBarID(nBarID);
    pBar->GetControls()->AddByType(TKControlType::Button, 100 + m_pCommandBars->GetCount())->SetCaption(title);
    pBar->OnRecalcLayout();
    return pBar;
  }
  // The frame lays its bars out, as at its next idle time.
  void Layout() {
    m_pCommandBars->FlushDelayedLayout();
    pv::test::PumpUntilIdle();
  }
  // The program's loop: the frame sees each message before it is
  // dispatched.
  void RunProgramLoop() {
    MSG msg{};
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) break;
      if (m_pFrame->PreTranslateMessage(&msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
  static CRect ScreenRect(const CWnd* pWnd) {
    CRect rc;
    ::GetWindowRect(pWnd->GetSafeHwnd(), &rc);
    return rc;
  }

  pv::FakeClockScope m_clock;
  FrameSite* m_pFrame = nullptr;
  HWND m_hwndFrame = nullptr;
  std::unique_ptr<CTKCommandBars> m_pCommandBars;
};

}  // namespace cbtest
