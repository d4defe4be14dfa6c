#include "toolkit/docking/dockingpanecaptionbutton.h"

#include "platform/window/winuser.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanebase.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

CTKDockingPaneCaptionButton::CTKDockingPaneCaptionButton(int nID, CTKDockingPaneBase* pOwner)
    : m_nID(nID), m_pOwner(pOwner) {}

void CTKDockingPaneCaptionButton::SetRect(CRect rc) {
  if (!m_pOwner || rc == m_rcButton) return;
  m_rcButton = rc;
  Redraw();
}

CTKDockingPane* CTKDockingPaneCaptionButton::GetPane() const {
  if (m_pOwner && m_pOwner->IsType(TKDockingPaneType::TabbedContainer))
    return static_cast<CTKDockingPaneTabbedContainer*>(m_pOwner)->GetSelected();
  return nullptr;
}

BOOL CTKDockingPaneCaptionButton::IsEnabled() const {
  CTKDockingPane* pPane = GetPane();
  return !pPane || (pPane->GetEnabledState() & TKDockingPaneEnabledActions) != 0;
}

BOOL CTKDockingPaneCaptionButton::IsVisible() const { return m_pOwner && m_pOwner->IsCaptionButtonVisible(const_cast<CTKDockingPaneCaptionButton*>(this)); }

BOOL CTKDockingPaneCaptionButton::OnMouseMove(CPoint pt) {
  const BOOL bInside = m_rcButton.PtInRect(pt);
  if (bInside && m_bSelected) return FALSE;
  if (!bInside && m_bSelected) {
    m_bSelected = FALSE;
    Redraw();
    return FALSE;
  }
  if (bInside && IsEnabled()) {
    m_bSelected = TRUE;
    Redraw();
    return TRUE;
  }
  return FALSE;
}

BOOL CTKDockingPaneCaptionButton::TrackClick(HWND hWnd, CPoint pt, BOOL) {
  if (::GetCapture()) return FALSE;
  ::SetCapture(hWnd);
  BOOL bResult = FALSE;
  while (::GetCapture() == hWnd) {
    const BOOL bPressed = m_rcButton.PtInRect(pt);
    if (bPressed != m_bPressed) {
      m_bPressed = bPressed;
      Redraw();
    }
    MSG msg;
    if (!::GetMessageW(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_CANCELMODE || msg.message == WM_RBUTTONDOWN) break;
    if (msg.message == WM_KEYDOWN) {
      if (msg.wParam == VK_ESCAPE) break;
      continue;
    }
    if (msg.message == WM_MOUSEMOVE) {
      pt = CPoint(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
      continue;
    }
    if (msg.message == WM_LBUTTONUP) {
      bResult = m_rcButton.PtInRect(CPoint(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))));
      break;
    }
    if (msg.message == WM_NCMOUSEMOVE) continue;
    ::DispatchMessageW(&msg);
  }
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  m_bPressed = FALSE;
  OnMouseMove(pt);
  Redraw();
  return bResult;
}

void CTKDockingPaneCaptionButton::Redraw() {
  if (m_pOwner) m_pOwner->Invalidate();
}
