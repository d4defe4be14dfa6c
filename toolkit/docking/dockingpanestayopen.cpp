/*
 * Counts quiet timer ticks over an open rolled-up window and reports when the count has run out.
 * Watch starts the count, OnLeaveTimer spends it, and BeginCollapse replaces the leave timer with
 * the step timer.
 */
#include "toolkit/docking/dockingpanestayopen.h"

#include "platform/base/geometry.h"
#include "platform/window/winuser.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpaneres.h"

void CTKDockingPaneStayOpen::OnCaptionButtonClick(CTKDockingPaneCaptionButton* pButton, Node& node) {
  switch (static_cast<UINT>(pButton->GetID())) {
    case TK_IDS_DOCKINGPANE_CLOSE:
      node.CloseFromCaption();
      break;
    case TK_IDS_DOCKINGPANE_AUTOHIDE:
      node.ToggleRollUp();
      break;
    default:
      break;
  }
}

void CTKDockingPaneStayOpen::Watch(HWND hwnd, int nTicks) {
  m_nTicksLeft = nTicks;
  if (hwnd) ::SetTimer(hwnd, kTimerLeave, kLeaveInterval, nullptr);
}

CTKDockingPaneStayOpen::Tick CTKDockingPaneStayOpen::OnLeaveTimer(HWND hwnd, BOOL bOpen, BOOL bCollapsing) {
  if (!bOpen) {
    ::KillTimer(hwnd, kTimerLeave);
    return Tick::Stopped;
  }
  // A held tick leaves the count where it is; it does not restart it.
  if (bCollapsing || IsHeldOpen(hwnd)) return Tick::Waiting;
  // From a count of 6, five quiet ticks give Waiting and the sixth gives Due.
  return --m_nTicksLeft > 0 ? Tick::Waiting : Tick::Due;
}

BOOL CTKDockingPaneStayOpen::IsHeldOpen(HWND hwnd) {
  const HWND hwndFocus = ::GetFocus();
  if (hwndFocus && (hwndFocus == hwnd || ::IsChild(hwnd, hwndFocus))) return TRUE;
  CPoint pt;
  ::GetCursorPos(&pt);
  CRect rc;
  ::GetWindowRect(hwnd, &rc);
  // The capture may belong to any window of this thread, not just this one.
  return rc.PtInRect(pt) || ::GetCapture();
}

void CTKDockingPaneStayOpen::BeginCollapse(HWND hwnd) {
  ::SetTimer(hwnd, kTimerCollapse, kStepInterval, nullptr);
  ::KillTimer(hwnd, kTimerLeave);
}
