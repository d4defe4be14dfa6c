// What the status-bar tests share: a frame with the status bar the program
// makes (at the bottom, a sizing frame, the four indicators), laid out and
// painted by the window manager, and where a user would look and point.
#pragma once

#include <memory>

#include "platform/framework/afxframe.h"
#include "platform/window/test_input.h"
#include "tests/toolkit/commandbars/frameloop_support.h"
#include "tests/toolkit/commandbars/owner_support.h"
#include "toolkit/commandbars/statusbar.h"

namespace cbtest {

// The program's status bar style and its indicators.
constexpr DWORD kStatusBarStyle = 0x56008200;
constexpr UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// Width of a text in the font the bar draws with (the test look names
// none: the screen's).
inline int TextExtent(const CString& strText) {
  CWindowDC dc(nullptr);
  return dc.GetTextExtent(strText).cx;
}

// The test look's sizes in the system's colours, so that only text and
// lines are dark.
class StatusLook : public TestPaintManager {
 public:
  COLORREF GetColor(int nIndex) override {
    return nIndex >= 0 && nIndex < 63 ? ::GetSysColor(nIndex) : static_cast<COLORREF>(nIndex);
  }
};

class StatusBarFixture : public CommandBarsFixture {
 protected:
  StatusBarFixture() {
    CTKBarPaintManager::SetCurrent(new StatusLook());
    pv::test::SetScreen(1280, 800, 40);
    GetMouseManager()->SetHook(FALSE);
    GetMouseManager()->SetHook(TRUE);
    pv::test::MouseMove(0, 0);
    MakeFrame();
  }
  ~StatusBarFixture() override { DestroyFrame(); }

  void MakeFrame(CRect rcFrame = CRect(100, 100, 700, 500), DWORD dwFrameStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE) {
    m_pFrame = new FrameSite();
    m_pFrame->SetWindowPos(nullptr, rcFrame.left, rcFrame.top, rcFrame.Width(), rcFrame.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE);
    if (dwFrameStyle != (WS_OVERLAPPEDWINDOW | WS_VISIBLE)) {
      m_pFrame->ModifyStyle(WS_OVERLAPPEDWINDOW, dwFrameStyle & WS_OVERLAPPEDWINDOW);
    }
    m_hwndFrame = m_pFrame->GetSafeHwnd();
    m_pBar = std::make_unique<CTKStatusBar>();
    ASSERT_TRUE(m_pBar->Create(m_pFrame, kStatusBarStyle, AFX_IDW_STATUS_BAR));
    ASSERT_TRUE(m_pBar->SetIndicators(kIndicators, 4));
    Layout();
  }
  void DestroyFrame() {
    if (::IsWindow(m_hwndFrame)) ::DestroyWindow(m_hwndFrame);
    m_pBar.reset();
    pv::test::PumpUntilIdle();
  }
  // The frame lays its bars out and everything is painted.
  void Layout() {
    m_pFrame->RecalcLayout();
    pv::test::PumpUntilIdle();
  }
  // The frame's idle time: the panes ask the frame for their state.
  void IdleUpdate() {
    m_pBar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    pv::test::PumpUntilIdle();
  }
  // The frame takes the width; the bar follows.
  void SetFrameWidth(int cx) {
    CRect rc;
    m_pFrame->GetWindowRect(&rc);
    m_pFrame->SetWindowPos(nullptr, 0, 0, cx, rc.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Layout();
  }
  HWND BarHwnd() const { return m_pBar->GetSafeHwnd(); }
  CRect PaneRect(int nIndex) const { return m_pBar->GetPane(nIndex)->GetRect(); }
  CRect BarClient() const {
    CRect rc;
    m_pBar->GetClientRect(&rc);
    return rc;
  }
  // The screen point at the centre of a pane.
  POINT PaneScreenPoint(int nIndex) const {
    CPoint pt = PaneRect(nIndex).CenterPoint();
    m_pBar->ClientToScreen(&pt);
    return pt;
  }
  // The pane's inside, where its text is drawn.
  bool PaneHasInk(int nIndex) const {
    CRect rc = PaneRect(nIndex);
    rc.DeflateRect(1, 1);
    return HasInk(BarHwnd(), rc);
  }

  FrameSite* m_pFrame = nullptr;
  HWND m_hwndFrame = nullptr;
  std::unique_ptr<CTKStatusBar> m_pBar;
};

}  // namespace cbtest
