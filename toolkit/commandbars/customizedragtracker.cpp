/*
 * Runs the drag and drop of command bar controls during customization. Bars register as targets,
 * and DoDragDrop then holds the mouse in a capture loop until release or cancellation. Each mouse
 * move goes through TrackStep, which finds the bar under the cursor and sends it enter, over or
 * leave calls, while m_pTarget remembers the bar that accepted. On release that bar receives the
 * drop, and the caller gets the resulting effect. Handlers may unregister bars or drop references
 * midway, so the code holds references around callbacks and rechecks registration.
 */
#include "toolkit/commandbars/customizedragtracker.h"

#include "platform/framework/afxwnd.h"
#include "platform/window/captureloop.h"
#include "platform/window/winuser.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/commonres.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/resourcemanager.h"

namespace {

// Client coordinates are converted through the message's window; a message without one is taken to
// carry screen coordinates already. The GET_X_LPARAM and GET_Y_LPARAM macros keep the sign, which
// matters on monitors left of or above the primary one.
CPoint ScreenPointOf(const MSG& msg) {
  CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
  if (msg.hwnd) ::ClientToScreen(msg.hwnd, &pt);
  return pt;
}

}  // namespace

CTKCustomizeDragTracker::CTKCustomizeDragTracker(CTKCommandBars* pCommandBars) : m_pCommandBars(pCommandBars) {
  CTKResourceManager* pResources = GetResourceManager();
  m_hcurNoDrop = pResources->LoadCursor(TK_IDC_CUSTOMIZE_NODROP);
  m_hcurMove = pResources->LoadCursor(TK_IDC_CUSTOMIZE_MOVE);
  m_hcurCopy = pResources->LoadCursor(TK_IDC_CUSTOMIZE_COPY);
  m_hcurResize = pResources->LoadCursor(TK_IDC_HRESIZE);
}

CTKCustomizeDragTracker::~CTKCustomizeDragTracker() = default;

void CTKCustomizeDragTracker::Register(CTKCommandBar* pBar) {
  if (pBar) m_arrTargets.Add(pBar);
}

void CTKCustomizeDragTracker::Unregister(CTKCommandBar* pBar) {
  // Walks backwards so that RemoveAt doesn't shift unvisited entries past the index. Register
  // doesn't filter duplicates, so the loop goes on after a match.
  for (INT_PTR i = m_arrTargets.GetSize() - 1; i >= 0; --i)
    if (m_arrTargets[i] == pBar) m_arrTargets.RemoveAt(i);
  // A bar going in the middle of a drag is no target any more.
  if (m_pTarget == pBar) m_pTarget = nullptr;
}

CTKCommandBar* CTKCustomizeDragTracker::GetTarget(int nIndex) const {
  return nIndex >= 0 && nIndex < m_arrTargets.GetSize() ? m_arrTargets[nIndex] : nullptr;
}

// The menu is held by reference but the window only by handle, which is why users of the handle
// test it with IsWindow first.
void CTKCustomizeDragTracker::SetCustomizeWindow(HWND hwnd, CTKPopupBar* pContextMenu) {
  m_pContextMenu = CTKRefPtr<CTKPopupBar>(pContextMenu);
  m_hwndCustomize = hwnd;
}

BOOL CTKCustomizeDragTracker::ShowCustomizeMenu(CPoint ptScreen) {
  if (!m_pContextMenu || !m_hwndCustomize || !::IsWindow(m_hwndCustomize)) return FALSE;
  CTKPopupBar* pMenu = m_pContextMenu.Get();
  // The window may clear itself while its menu runs.
  const CTKRefPtr<CTKPopupBar> hold(pMenu);
  UINT nFlags = TPM_RECURSE;
  if (m_pCommandBars && m_pCommandBars->IsLayoutRTL()) nFlags |= TPM_RIGHTALIGN;
  return CTKCommandBars::TrackPopupMenu(pMenu, nFlags, ptScreen.x, ptScreen.y, CWnd::FromHandle(m_hwndCustomize)) != 0;
}

// Blocks until the drag ends. Cancel means it was cut short or never started, or that the button
// was released before any mouse move; None means it was released over no accepting bar. A second
// call during a drag returns Cancel, because m_pDragControl is still set.
TKCustomizeDropEffect CTKCustomizeDragTracker::DoDragDrop(CTKControl* pControl, BOOL bCopyOnly) {
  // Without a window to hold the mouse nothing is dragged, so nothing may
  // be taken away either.
  if (!m_pCommandBars || !pControl || m_pDragControl) return TKCustomizeDropEffect::Cancel;
  HWND hwndCapture = m_hwndCustomize && ::IsWindow(m_hwndCustomize) ? m_hwndCustomize : nullptr;
  if (!hwndCapture && m_pCommandBars->GetSite()) hwndCapture = m_pCommandBars->GetSite()->GetSafeHwnd();
  if (!hwndCapture) return TKCustomizeDropEffect::Cancel;

  // Handlers run by the loop may take the control off its bar.
  const CTKRefPtr<CTKControl> holdControl(pControl);
  const auto suspend = GetMouseManager()->Suspend();
  m_pDragControl = pControl;
  m_bMove = FALSE;
  m_pTarget = nullptr;
  m_bCopyOnly = bCopyOnly;
  ::GetCursorPos(&m_ptStart);
  CPoint ptLast = m_ptStart;

  TKCustomizeDropEffect result = TKCustomizeDropEffect::Cancel;
  // Stays TRUE unless a button release is seen, so every other way out of the loop, such as a
  // right click or lost capture, ends as a cancel.
  BOOL bCancelled = TRUE;
  BOOL bFirstMove = TRUE;
  {
    pv::CaptureLoop loop(hwndCapture, pv::CaptureRules{.check = pv::CaptureCheck::BeforeEachMessage});
    const pv::CaptureEnd end = loop.Run([&](MSG& msg) {
      if (msg.message == WM_RBUTTONDOWN) return pv::CaptureStep::Stop;
      // Ctrl held copies, released moves.
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_CONTROL) {
        if (m_bMove) {
          m_bMove = FALSE;
          UpdateCursor();
        }
        return pv::CaptureStep::Swallow;
      }
      if (msg.message == WM_KEYUP && msg.wParam == VK_CONTROL) {
        if (!m_bMove) {
          m_bMove = TRUE;
          UpdateCursor();
        }
        return pv::CaptureStep::Swallow;
      }
      if (msg.message == WM_MOUSEMOVE) {
        ptLast = ScreenPointOf(msg);
        if (bFirstMove) {
          bFirstMove = FALSE;
          // The control's own bar closes the popup it may have open.
          if (CTKCommandBar* pParent = pControl->GetParent()) {
            const CTKRefPtr<CTKCommandBar> holdParent(pParent);
            CPoint ptClient(ptLast);
            if (pParent->GetSafeHwnd()) pParent->ScreenToClient(&ptClient);
            TKCustomizeDropEffect effect = TKCustomizeDropEffect::Unchosen;
            pControl->OnCustomizeDragOver(pControl, ptClient, effect);
          }
        }
        // Each move reads Ctrl afresh from the message, correcting a key change that was missed. A
        // wParam of MK_LBUTTON | MK_CONTROL gives a copy, MK_LBUTTON alone a move.
        m_bMove = (msg.wParam & MK_CONTROL) == 0;
        TrackStep(ptLast);
        result = TKCustomizeDropEffect::None;
        // The button came up where no release was heard: the drop is here.
        if ((msg.wParam & MK_LBUTTON) == 0) {
          bCancelled = FALSE;
          return pv::CaptureStep::Stop;
        }
        return pv::CaptureStep::Swallow;
      }
      return pv::CaptureStep::Dispatch;
    });
    if (end == pv::CaptureEnd::ButtonUp) {
      // Only the drop point is updated here; the target remains the one chosen by the last mouse
      // move.
      ptLast = ScreenPointOf(loop.LastMessage());
      bCancelled = FALSE;
    }
  }

  if (bCancelled) {
    // Cut short: no bar takes the control, whatever lies under the cursor.
    LeaveTarget();
    result = TKCustomizeDropEffect::Cancel;
  } else if (CTKCommandBar* pTarget = m_pTarget) {
    const CTKRefPtr<CTKCommandBar> holdTarget(pTarget);
    result = m_bMove ? TKCustomizeDropEffect::Move : TKCustomizeDropEffect::Copy;
    CPoint ptClient(ptLast), ptStartClient(m_ptStart);
    pTarget->ScreenToClient(&ptClient);
    pTarget->ScreenToClient(&ptStartClient);
    pTarget->OnCustomizeDrop(pControl, result, ptClient, ptStartClient);
    // Cleared after the drop so that the LeaveTarget call below doesn't also send this bar a leave
    // notification.
    m_pTarget = nullptr;
  }
  LeaveTarget();
  // Capture is released only if this window still has it, so that a window which took it meanwhile
  // keeps it.
  if (::GetCapture() == hwndCapture) ::ReleaseCapture();
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  m_pDragControl = nullptr;
  return result;
}

// A bar qualifies only if the topmost window at the point is the bar itself or a direct child of
// it, so a bar covered by another window isn't hit. The search runs from the last registered bar
// to the first.
CTKCommandBar* CTKCustomizeDragTracker::FindTargetAt(CPoint ptScreen) const {
  const HWND hwndAt = ::WindowFromPoint(ptScreen);
  if (!hwndAt) return nullptr;
  const HWND hwndParent = ::GetParent(hwndAt);
  for (INT_PTR i = m_arrTargets.GetSize() - 1; i >= 0; --i) {
    CTKCommandBar* pBar = m_arrTargets[i];
    const HWND hwndBar = pBar->GetSafeHwnd();
    if (!hwndBar || !pBar->IsVisible()) continue;
    CRect rcWindow;
    ::GetWindowRect(hwndBar, &rcWindow);
    if (!rcWindow.PtInRect(ptScreen)) continue;
    if (hwndBar == hwndAt || hwndBar == hwndParent) return pBar;
  }
  return nullptr;
}

void CTKCustomizeDragTracker::TrackStep(CPoint ptScreen) {
  CTKCommandBar* pCandidate = FindTargetAt(ptScreen);
  // Staying on the accepted bar sends only an over call. Otherwise the old target is left before
  // the new one is entered, and a bar that refused is asked again on each move, since m_pTarget
  // stays null.
  if (pCandidate && pCandidate == m_pTarget) {
    const CTKRefPtr<CTKCommandBar> hold(pCandidate);
    CPoint ptClient(ptScreen);
    pCandidate->ScreenToClient(&ptClient);
    pCandidate->OnCustomizeDragOver(m_pDragControl, ptClient);
  } else {
    LeaveTarget();
    if (pCandidate) {
      const CTKRefPtr<CTKCommandBar> hold(pCandidate);
      CPoint ptClient(ptScreen);
      pCandidate->ScreenToClient(&ptClient);
      const BOOL bAccepted = pCandidate->OnCustomizeDragEnter(m_pDragControl, ptClient);
      // A bar that went while it was asked is no target.
      BOOL bRegistered = FALSE;
      // The handler may have unregistered the bar or destroyed its window. The reference above
      // keeps the object valid for these checks.
      for (INT_PTR i = 0; i < m_arrTargets.GetSize() && !bRegistered; ++i) bRegistered = m_arrTargets[i] == pCandidate;
      if (bAccepted && bRegistered && pCandidate->GetSafeHwnd()) m_pTarget = pCandidate;
    }
  }
  UpdateCursor();
}

void CTKCustomizeDragTracker::LeaveTarget() {
  CTKCommandBar* pTarget = m_pTarget;
  if (!pTarget) return;
  // Cleared before the callback, so a nested call from the handler finds no target and the bar is
  // told only once.
  m_pTarget = nullptr;
  const CTKRefPtr<CTKCommandBar> hold(pTarget);
  pTarget->OnCustomizeDragLeave();
}

void CTKCustomizeDragTracker::UpdateCursor() {
  // No target wins over everything else; a copy-only drag shows the copy cursor even while m_bMove
  // is TRUE.
  HCURSOR hCursor = !m_pTarget ? m_hcurNoDrop : (!m_bMove || m_bCopyOnly) ? m_hcurCopy : m_hcurMove;
  ::SetCursor(hCursor);
}
