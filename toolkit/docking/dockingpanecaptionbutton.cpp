// The caption button: hover and the modal press. The press loop holds a
// token of the button's life, so a handler that deletes the button (its
// container closed) ends the loop instead of leaving it on a dead object;
// it ends on WM_QUIT, which it posts again for the outer loop.
#include "toolkit/docking/dockingpanecaptionbutton.h"

#include "platform/window/captureloop.h"
#include "platform/window/winuser.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanebase.h"
#include "toolkit/docking/dockingpanesidepanel.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

CTKDockingPaneCaptionButton::~CTKDockingPaneCaptionButton() { *m_pAlive = false; }

void CTKDockingPaneCaptionButton::SetRect(const CRect& rc) {
  if (rc == m_rcButton) return;
  m_rcButton = rc;
  if (m_pOwner) Redraw();
}

void CTKDockingPaneCaptionButton::SetPressed(BOOL bPressed) {
  if (bPressed == m_bPressed) return;
  m_bPressed = bPressed;
  Redraw();
}

BOOL CTKDockingPaneCaptionButton::IsVisible() const {
  return m_pOwner && m_pOwner->IsCaptionButtonVisible(const_cast<CTKDockingPaneCaptionButton*>(this));
}

CTKDockingPane* CTKDockingPaneCaptionButton::PaneOf(CTKDockingPaneBase* pOwner) {
  if (!pOwner) return nullptr;
  switch (pOwner->GetType()) {
    case TKDockingPaneType::TabbedContainer:
      return static_cast<CTKDockingPaneTabbedContainer*>(pOwner)->GetSelected();
    case TKDockingPaneType::SidePanel: {
      CTKDockingPaneTabbedContainer* pTabbed = static_cast<CTKDockingPaneSidePanel*>(pOwner)->GetTabbedContainer();
      return pTabbed ? pTabbed->GetSelected() : nullptr;
    }
    default:
      // Floating frames come with their own part.
      return nullptr;
  }
}

CTKDockingPane* CTKDockingPaneCaptionButton::GetPane() const { return PaneOf(m_pOwner); }

BOOL CTKDockingPaneCaptionButton::IsEnabled() const {
  CTKDockingPane* pPane = GetPane();
  return !pPane || (pPane->GetEnabledState() & TKDockingPaneEnabledActions) != 0;
}

void CTKDockingPaneCaptionButton::Redraw() {
  if (m_pOwner) m_pOwner->Invalidate();
}

BOOL CTKDockingPaneCaptionButton::OnMouseMove(CPoint pt) {
  const BOOL bInside = m_rcButton.PtInRect(pt);
  if (bInside && m_bHot) return 0;
  if (!bInside && m_bHot) {
    m_bHot = FALSE;
    Redraw();
    return 0;
  }
  if (bInside && IsEnabled()) {
    HWND hWnd = m_pOwner ? m_pOwner->GetPaneHwnd() : nullptr;
    if (hWnd) {
      TRACKMOUSEEVENT tme = {sizeof(TRACKMOUSEEVENT), TME_LEAVE, hWnd, 0};
      ::TrackMouseEvent(&tme);
    }
    m_bHot = TRUE;
    Redraw();
    return 1;
  }
  return 0;
}

BOOL CTKDockingPaneCaptionButton::TrackClick(HWND hWnd, CPoint pt, BOOL bClient) {
  if (!hWnd || ::GetCapture()) return FALSE;
  const std::shared_ptr<bool> alive = m_pAlive;
  BOOL bResult = FALSE;
  // The button shows pressed while the pointer is over it.
  auto follow = [&]() {
    const BOOL bPressed = m_rcButton.PtInRect(pt);
    if (bPressed != m_bPressed) {
      m_bPressed = bPressed;
      Redraw();
    }
  };
  {
    pv::CaptureLoop loop(hWnd, pv::CaptureRules{.check = pv::CaptureCheck::BeforeEachMessage});
    follow();
    const pv::CaptureEnd end = loop.Run([&](MSG& msg) {
      if (msg.message == WM_CANCELMODE || msg.message == WM_RBUTTONDOWN) return pv::CaptureStep::Stop;
      if (msg.message == WM_MOUSEMOVE) {
        pt = CPoint(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
        if (!bClient) {
          // Buttons of a non-client caption lie in window coordinates.
          POINT ptScreen = pt;
          ::ClientToScreen(hWnd, &ptScreen);
          RECT rcWindow;
          ::GetWindowRect(hWnd, &rcWindow);
          pt = CPoint(ptScreen.x - rcWindow.left, ptScreen.y - rcWindow.top);
        }
      } else if (msg.message != WM_KEYDOWN && msg.message != WM_NCMOUSEMOVE) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
        // A handler deleted the button (its container closed): nothing of it is touched.
        if (!*alive) return pv::CaptureStep::Stop;
      }
      follow();
      return pv::CaptureStep::Swallow;
    });
    if (!*alive) return FALSE;
    if (end == pv::CaptureEnd::ButtonUp) bResult = m_bPressed;
    loop.ReleaseCapture();
  }
  if (!*alive) return FALSE;
  m_bPressed = FALSE;
  OnMouseMove(pt);
  Redraw();
  return bResult;
}
