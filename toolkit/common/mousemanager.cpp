/*
 * Routes a thread's mouse input while popup bars are tracked, and separately polls a hovered
 * window to report when the cursor leaves it. MouseHookProc drops swallowed releases and repeated
 * moves, then hands the rest to DispatchTrackedMessage, which stops at the newest bar under the
 * point or, outside them, passes the message to each tracked bar through DispatchBarMessage. Calls
 * into a bar can change m_arrTracked, so the loops that make them walk a copy or restart from the
 * front. A bar's lock count separates locked bars from the unlocked popups that
 * CloseUnlockedTracked ends.
 */
#include "toolkit/common/mousemanager.h"

#include "platform/framework/afxwnd.h"
#include "platform/window/winuser.h"
#include "toolkit/common/drawhelpers.h"

#ifndef CS_IME
#define CS_IME 0x00010000
#endif

POINT CTKMouseManager::s_ptLastMouse = {0, 0};

namespace {

CThreadLocal<CTKMouseManager> g_mouseManager;

bool IsButtonDown(UINT nMessage) {
  switch (nMessage) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      return true;
    default:
      return false;
  }
}

bool IsLocked(const CTKTrackedBar* pBar) { return pBar && pBar->m_nLockCount > 0; }

}  // namespace

CTKMouseManager* GetMouseManager() { return g_mouseManager.GetData(); }

CTKMouseManager::CTKMouseManager() { SetHook(TRUE); }

CTKMouseManager::~CTKMouseManager() { SetHook(FALSE); }

void CTKMouseManager::SetHook(BOOL bInstall) {
  if (bInstall) {
    // A second install would overwrite the first handle, which could then no longer be unhooked.
    // The hook covers the calling thread, so the manager has to be made on the thread it serves.
    if (!m_hHook)
      m_hHook = ::SetWindowsHookExW(WH_MOUSE, &CTKMouseManager::MouseHookProc, nullptr, ::GetCurrentThreadId());
  } else if (m_hHook) {
    ::UnhookWindowsHookEx(m_hHook);
    m_hHook = nullptr;
  }
}

CTKTrackedBar* CTKMouseManager::GetTrackedBar(INT_PTR nIndex) const {
  return nIndex >= 0 && nIndex < m_arrTracked.GetSize() ? m_arrTracked[nIndex] : nullptr;
}

BOOL CTKMouseManager::IsTracked(const CTKTrackedBar* pBar) const {
  for (INT_PTR i = 0; i < m_arrTracked.GetSize(); ++i)
    if (m_arrTracked[i] == pBar) return TRUE;
  return FALSE;
}

void CTKMouseManager::TrackBar(CTKTrackedBar* pBar) {
  if (!pBar) return;
  // Only the first popup takes the selection from another active bar; popups tracked after it
  // leave that selection alone.
  if (m_arrTracked.GetSize() == 0 && m_pActiveBar && m_pActiveBar != pBar) m_pActiveBar->ClearSelection();
  if (!IsTracked(pBar)) m_arrTracked.Add(pBar);
}

// The expanded switch outlives this call while other bars remain tracked, because
// IsMouseLocked(nullptr) is TRUE until the array is empty.
void CTKMouseManager::UntrackBar(CTKTrackedBar* pBar) {
  for (INT_PTR i = 0; i < m_arrTracked.GetSize(); ++i) {
    if (m_arrTracked[i] == pBar) {
      m_arrTracked.RemoveAt(i);
      m_bSecondTracking = FALSE;
      // Menu tracking is over: the next menu opens with its rarely used
      // commands hidden again.
      if (!IsMouseLocked(nullptr)) m_bExpanded = FALSE;
      if (m_arrTracked.GetSize() == 0) RepeatMouseMove();
      break;
    }
  }
  // This runs even for a bar that was not tracked, so a caller that wants the next release
  // swallowed has to set the flag after untracking.
  m_bSwallowNextButtonUp = FALSE;
}

void CTKMouseManager::SetExpandedMenus(BOOL bExpanded) {
  m_bExpanded = bExpanded;
  // Switching expansion off leaves the second switch as it is; UntrackBar or SetSecondTracking
  // clears it.
  if (bExpanded) m_bSecondTracking = TRUE;
}

void CTKMouseManager::ForgetBar(CTKTrackedBar* pBar) {
  if (!pBar) return;
  if (m_pActiveBar == pBar) m_pActiveBar = nullptr;
  if (m_pRememberedBar == pBar) m_pRememberedBar = nullptr;
  if (IsTracked(pBar)) UntrackBar(pBar);
}

void CTKMouseManager::RefreshTrackingState() {
  // Walk a copy: untracking changes the array.
  CTrackArray bars;
  bars.Copy(m_arrTracked);
  for (INT_PTR i = 0; i < bars.GetSize(); ++i) {
    const HWND hWnd = bars[i]->GetTrackedBarWindow();
    if (!hWnd || !::IsWindow(hWnd)) UntrackBar(bars[i]);
  }
  RepeatMouseMove();
}

void CTKMouseManager::CloseAllTracked() {
  while (m_arrTracked.GetSize() > 0) {
    CTKTrackedBar* bar = m_arrTracked[0];
    // The call may untrack this bar and others, and may destroy it, so afterwards the pointer is
    // only compared, not followed.
    bar->OnTrackLost();
    // A bar that stayed tracked would keep this loop going for ever.
    if (m_arrTracked.GetSize() > 0 && m_arrTracked[0] == bar) UntrackBar(bar);
  }
}

// Touches just the bars tracked at this moment. A lock and its unlock must meet the same bars for
// the counts to come back to where they were.
void CTKMouseManager::LockTrackedBars(BOOL bLock) {
  for (INT_PTR i = 0; i < m_arrTracked.GetSize(); ++i) m_arrTracked[i]->m_nLockCount += bLock ? 1 : -1;
}

void CTKMouseManager::CloseUnlockedTracked() {
  // The oldest bar stands for the whole lock: if it is unlocked, nothing is closed. With counts 1,
  // 1, 0 only the third bar loses tracking.
  if (m_arrTracked.GetSize() == 0 || !IsLocked(m_arrTracked[0])) return;
  // Each loss of tracking changes the array: walk a copy.
  CTrackArray bars;
  bars.Copy(m_arrTracked);
  for (INT_PTR i = 0; i < bars.GetSize(); ++i) {
    CTKTrackedBar* bar = bars[i];
    // The tracked test comes first, since closing an earlier bar may have removed this one and its
    // count must not be read then.
    if (IsTracked(bar) && bar->m_nLockCount == 0) bar->OnTrackLost();
  }
}

BOOL CTKMouseManager::IsMouseLocked(CTKTrackedBar* pBar) const {
  if (m_arrTracked.GetSize() == 0) return FALSE;
  return !pBar || IsLocked(pBar) || !IsTracked(pBar);
}

BOOL CTKMouseManager::IsOverBar(const CTKTrackedBar* pBar, POINT ptScreen, HWND hWndAtPoint) {
  const HWND hWndBar = pBar->GetTrackedBarWindow();
  if (!hWndBar) return FALSE;
  const int inBar = pBar->IsPointInBar(ptScreen);
  if (inBar == 1) return TRUE;
  // IsChild is false for the bar's own window, so a point straight on that window counts only when
  // IsPointInBar answered 1.
  return inBar != CTKTrackedBar::kPointNeverInBar && hWndAtPoint && ::IsChild(hWndBar, hWndAtPoint);
}

CTKTrackedBar* CTKMouseManager::FindTrackedBarAt(POINT ptScreen) const {
  const HWND hWndAtPoint = ::WindowFromPoint(ptScreen);
  for (INT_PTR i = m_arrTracked.GetSize() - 1; i >= 0; --i)
    if (IsOverBar(m_arrTracked[i], ptScreen, hWndAtPoint)) return m_arrTracked[i];
  return nullptr;
}

BOOL CTKMouseManager::IsPassThroughWindow(POINT ptScreen, HWND hWndAtPoint) const {
  for (INT_PTR i = 0; i < m_arrTrusted.GetSize(); ++i) {
    const HWND trusted = m_arrTrusted[i];
    if (!::IsWindow(trusted) || !::IsWindowVisible(trusted)) continue;
    RECT rc{};
    ::GetWindowRect(trusted, &rc);
    // Tests the rectangle alone, so a trusted window counts even where another window covers it.
    if (::PtInRect(&rc, ptScreen)) return TRUE;
  }
  // Input-method windows count as well, so that choosing a candidate while typing does not close
  // the popups.
  return hWndAtPoint && (::GetClassLongW(hWndAtPoint, GCL_STYLE) & CS_IME) != 0;
}

BOOL CTKMouseManager::IsClickOutsideTracked(CTKTrackedBar* pBar, const MSG* pMsg) const {
  if (!pMsg || !IsButtonDown(pMsg->message)) return FALSE;
  if (m_arrTracked.GetSize() == 0) return TRUE;
  POINT pt{};
  ::GetCursorPos(&pt);
  if (CTKTrackedBar* under = FindTrackedBarAt(pt)) {
    // A press on an unlocked bar never closes the popups, nor does one on a locked bar when pBar
    // is locked too. If pBar is unlocked and the press lands on a locked bar, it counts as outside
    // unless a pass-through window is there.
    if (!IsLocked(under) || IsLocked(pBar)) return FALSE;
  }
  return !IsPassThroughWindow(pt, ::WindowFromPoint(pt));
}

void CTKMouseManager::TrustWindow(HWND hWnd) { m_arrTrusted.Add(hWnd); }

void CTKMouseManager::UntrustWindow(HWND hWnd) {
  for (INT_PTR i = 0; i < m_arrTrusted.GetSize(); ++i) {
    if (m_arrTrusted[i] == hWnd) {
      m_arrTrusted.RemoveAt(i);
      return;
    }
  }
}

void CTKMouseManager::RepeatMouseMove() {
  // Must come before the cursor is set: while bars are tracked, the hook drops a move at the point
  // it saw last, and this one is at the same place.
  s_ptLastMouse = POINT{-1, -1};
  POINT pt{};
  ::GetCursorPos(&pt);
  ::SetCursorPos(pt.x, pt.y);
}

void CTKMouseManager::WatchMouseLeave(HWND hWnd) {
  if (hWnd == m_hWndHovered) return;
  const HWND previous = m_hWndHovered;
  // Stored before the previous window is told, because its handler runs inside SendMessageW and
  // may call back here to watch yet another window.
  m_hWndHovered = hWnd;
  if (previous && ::IsWindow(previous)) {
    // The previous window is told now; its poll must not tell it again.
    ::KillTimer(previous, kMouseLeaveTimerId);
    ::SendMessageW(previous, WM_MOUSELEAVE, 0, 0);
  }
  // The second test skips the timer when such a nested call has moved the watch on.
  if (hWnd && m_hWndHovered == hWnd) ::SetTimer(hWnd, kMouseLeaveTimerId, 50, &CTKMouseManager::MouseLeaveTimerProc);
}

BOOL CTKMouseManager::IsOwnerForeground(CWnd* pWnd) { return CTKDrawHelpers::IsTopParentActive(pWnd); }

void CTKMouseManager::MouseLeaveTimerProc(HWND hWnd, UINT, UINT_PTR nIDEvent, DWORD) {
  CTKMouseManager* manager = GetMouseManager();
  if (!::IsWindow(hWnd)) {
    if (manager->m_hWndHovered == hWnd) manager->m_hWndHovered = nullptr;
    return;
  }
  if (hWnd != manager->m_hWndHovered) {
    // A window no longer watched was told when the watch moved on.
    ::KillTimer(hWnd, nIDEvent);
    return;
  }
  POINT pt{};
  ::GetCursorPos(&pt);
  RECT rc{};
  ::GetWindowRect(hWnd, &rc);
  if (::PtInRect(&rc, pt)) {
    const bool topLevel = ::GetParent(hWnd) == nullptr;
    const bool popup = (::GetWindowLongW(hWnd, GWL_STYLE) & WS_POPUP) != 0;
    // Inside the rectangle the watch goes on for top-level and popup windows. Another child window
    // must also belong to the foreground window's owner chain; otherwise it is told the mouse left
    // although the cursor is still over it.
    if (topLevel || popup || ::GetAncestor(hWnd, GA_ROOTOWNER) == ::GetForegroundWindow()) return;
  }
  ::KillTimer(hWnd, nIDEvent);
  // Cleared before the message is handled, or WatchMouseLeave would take the same window for
  // already watched and start no new timer.
  manager->m_hWndHovered = nullptr;
  ::PostMessageW(hWnd, WM_MOUSELEAVE, 0, 0);
}

// ---- the hook ------------------------------------------------------------------------------------

LRESULT CTKMouseManager::MouseHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
  CTKMouseManager* manager = GetMouseManager();
  const HHOOK hook = manager->m_hHook;
  // Other codes include HC_NOREMOVE, a message merely peeked at; acting on it would handle the
  // same message again when it is removed.
  if (nCode != HC_ACTION || !lParam) return ::CallNextHookEx(hook, nCode, wParam, lParam);
  const UINT message = static_cast<UINT>(wParam);
  const POINT pt = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam)->pt;

  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
    // A new press drops a swallow request whose release never came, so its own release gets
    // through.
    manager->m_bSwallowNextButtonUp = FALSE;
  } else if ((message == WM_LBUTTONUP || message == WM_NCLBUTTONUP) && manager->m_bSwallowNextButtonUp) {
    manager->m_bSwallowNextButtonUp = FALSE;
    return 1;
  }
  const bool tracking = manager->m_arrTracked.GetSize() > 0;
  // Windows also sends moves to a cursor at rest, for instance when a window opens beneath it;
  // such moves must not change a popup's selection.
  if (tracking && (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE) && pt.x == s_ptLastMouse.x &&
      pt.y == s_ptLastMouse.y)
    return 1;
  // Stored before dispatching, because the dispatch may reset the point to let the next move
  // through, and a later store would undo that.
  s_ptLastMouse = pt;
  if (tracking) manager->DispatchTrackedMessage(message, pt);
  return ::CallNextHookEx(hook, nCode, wParam, lParam);
}

void CTKMouseManager::DispatchTrackedMessage(UINT nMessage, POINT ptScreen) {
  const HWND hWndAtPoint = ::WindowFromPoint(ptScreen);
  for (INT_PTR i = m_arrTracked.GetSize() - 1; i >= 0; --i) {
    CTKTrackedBar* bar = m_arrTracked[i];
    if (!IsOverBar(bar, ptScreen, hWndAtPoint)) continue;
    // A press or other non-move message on a locked bar ends the unlocked popups. Moves over any
    // tracked bar need nothing here, as the message still travels on to its window.
    if (IsLocked(bar) && nMessage != WM_MOUSEMOVE && nMessage != WM_NCMOUSEMOVE && !m_bSwallowNextButtonUp) {
      CloseUnlockedTracked();
      s_ptLastMouse = POINT{0, 0};
    }
    return;
  }
  if (IsPassThroughWindow(ptScreen, hWndAtPoint)) return;
  // Closing a bar changes the array: walk a copy, skipping bars already gone.
  CTrackArray bars;
  bars.Copy(m_arrTracked);
  // The first bar's button press already closes every tracked bar, so the test skips the remaining
  // ones; a move reaches each bar in turn.
  for (INT_PTR i = 0; i < bars.GetSize(); ++i)
    if (IsTracked(bars[i])) DispatchBarMessage(bars[i], nMessage, ptScreen);
}

void CTKMouseManager::DispatchBarMessage(CTKTrackedBar* pBar, UINT nMessage, POINT ptScreen) {
  switch (nMessage) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      if (!IsLocked(pBar) && pBar->GetTrackedBarWindow()) {
        CPoint pt(ptScreen);
        ::ScreenToClient(pBar->GetTrackedBarWindow(), &pt);
        // The point is outside the bar and may be negative: with the client area's corner at (300,
        // 200), a cursor at (280, 210) arrives as (-20, 10).
        pBar->OnTrackedMouseMove(0, pt);
      }
      break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
      // A suspension holds back only releases; a press outside closes the popups even while
      // suspended.
      if (!IsSuspended()) CloseAllTracked();
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      CloseAllTracked();
      break;
    default:
      break;
  }
}
