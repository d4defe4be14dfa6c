/*
 * Moves and resizes one tool bar with the mouse, and switches it between its docked and floating
 * places on a double click. StartDrag and StartResize set a mode and a starting rectangle, then
 * block in Track, whose modal loop turns each mouse movement into one step chosen by that mode.
 * The steps share the last cursor point and the drag rectangles, all in screen coordinates, and
 * keep them up to date even when the bar itself can't follow. The remembered places are written
 * once tracking has ended, and ToggleDocking reads them later without any loop.
 */
#include "toolkit/commandbars/dockcontext.h"

#include <algorithm>

#include "platform/framework/afxframe.h"
#include "platform/window/captureloop.h"
#include "platform/window/winuser.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/commandbars/commandbarsoptions.h"
#include "toolkit/commandbars/dialogbar.h"
#include "toolkit/commandbars/dockbar.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/refptr.h"

namespace {

// The mode while the bar moves; while it is resized the mode is the hit code.
constexpr int kModeMove = 1;
// What a floating bar keeps of itself on the work area in each direction.
constexpr int kOnScreenMargin = 10;
// The layout modes of the steps.
constexpr DWORD kFloatMode = LM_HORZ | LM_MRUWIDTH | LM_COMMIT;
constexpr DWORD kResizeWidthMode = LM_HORZ | LM_COMMIT;
// LM_LENGTHY makes the layout take the length it is given as a height instead of a width.
constexpr DWORD kResizeHeightMode = LM_HORZ | LM_LENGTHY | LM_COMMIT;
// The bar flags that let a bar dock anywhere.
constexpr DWORD kAnySideFlags = kTKBarFlagAlignTop | kTKBarFlagAlignBottom | kTKBarFlagAlignLeft | kTKBarFlagAlignRight;

// Any other position, floating included, gives 0, so a test of the bar's flags against it fails.
DWORD SideFlag(TKBarPosition position) {
  switch (position) {
    case TKBarPosition::Top:
      return kTKBarFlagAlignTop;
    case TKBarPosition::Bottom:
      return kTKBarFlagAlignBottom;
    case TKBarPosition::Left:
      return kTKBarFlagAlignLeft;
    case TKBarPosition::Right:
      return kTKBarFlagAlignRight;
    default:
      return 0;
  }
}

CRect WindowRectOf(HWND hwnd) {
  CRect rc;
  if (hwnd) ::GetWindowRect(hwnd, &rc);
  return rc;
}

// On failure the result is a null rectangle, which the steps test for before they hold a bar on
// the screen.
CRect WorkAreaOf(HMONITOR hMonitor) {
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  if (!hMonitor || !::GetMonitorInfo(hMonitor, &mi)) return CRect();
  return CRect(mi.rcWork);
}

// The rectangle moved just enough to hold the point.
CRect ShiftToContain(CRect rc, CPoint pt) {
  if (pt.x < rc.left) rc.OffsetRect(pt.x - rc.left, 0);
  else if (pt.x > rc.right) rc.OffsetRect(pt.x - rc.right, 0);
  if (pt.y < rc.top) rc.OffsetRect(0, pt.y - rc.top);
  else if (pt.y > rc.bottom) rc.OffsetRect(0, pt.y - rc.bottom);
  return rc;
}

// Relies on the hit codes of the sizing borders and corners being consecutive, from HTLEFT (10) to
// HTBOTTOMRIGHT (17).
BOOL IsResizeHit(int nHitTest) { return nHitTest >= HTLEFT && nHitTest <= HTBOTTOMRIGHT; }

}  // namespace

void CTKDockContext::StartDrag(CPoint ptScreen) {
  // Track dispatches messages that may remove the bar; this reference keeps the object alive for
  // the questions asked after it.
  const CTKRefPtr<CTKToolBar> hold(m_pBar);
  // A drag that ends floating leaves the docked memory as it was.
  const CRect rectSavedDock = m_rectMRUDockPos;
  const TKBarPosition savedDockPosition = m_uMRUDockPosition;
  const BOOL bWasFloating = m_pBar->GetPosition() == TKBarPosition::Floating;

  m_nMode = kModeMove;
  m_ptLast = ptScreen;
  // Both rectangles start from the window but part later: one is offered to the dock bars, the
  // other becomes the floating window's place.
  m_rectDragDock = m_rectDragFloat = ShiftToContain(WindowRectOf(m_pBar->GetSafeHwnd()), ptScreen);
  ::SetCursor(::LoadCursor(nullptr, IDC_SIZEALL));
  Track();
  m_nMode = 0;

  if (m_pBar->GetSafeHwnd() && m_pBar->GetPosition() == TKBarPosition::Floating) {
    m_ptMRUFloatPos = m_rectDragFloat.TopLeft();
    // Docking on the way overwrites the docked memory, so a bar that began docked gets its old
    // values back here.
    if (!bWasFloating) {
      m_rectMRUDockPos = rectSavedDock;
      m_uMRUDockPosition = savedDockPosition;
    }
  }
}

void CTKDockContext::StartResize(int nHitTest, CPoint ptScreen) {
  if (!IsResizeHit(nHitTest)) return;
  const CTKRefPtr<CTKToolBar> hold(m_pBar);
  m_nMode = nHitTest;
  m_ptLast = ptScreen;
  m_rectDragFloat = WindowRectOf(m_pBar->GetSafeHwnd());
  Track();
  m_nMode = 0;
  // A bar taken away meanwhile has no size to remember.
  if (!m_pBar->GetSafeHwnd()) return;
  const CRect rcWindow = WindowRectOf(m_pBar->GetSafeHwnd());
  if (m_pBar->GetPosition() == TKBarPosition::Floating) m_ptMRUFloatPos = rcWindow.TopLeft();
  // The width is taken from the window and not from the drag rectangle, because a tool bar's
  // layout may settle on another size than the one dragged.
  m_pBar->SetMRUWidth(rcWindow.Width());
}

void CTKDockContext::Track() {
  CTKCommandBars* pCommandBars = m_pBar->GetCommandBars();
  HWND hwnd = m_pBar->GetSafeHwnd();
  // With the capture already held, no command bars or no window there is no tracking, and the
  // callers simply carry on.
  if (::GetCapture() || !pCommandBars || !hwnd) return;
  // The steps and the messages dispatched here may take the bar away.
  const CTKRefPtr<CTKToolBar> hold(m_pBar);
  // Held until Track returns, so it spans every window the loop moves to.
  const auto suspend = GetMouseManager()->Suspend();
  // Docking or floating gives the bar a new window: the capture and the
  // loop move to it.
  while (hwnd) {
    pv::CaptureLoop loop(hwnd, pv::CaptureRules{.check = pv::CaptureCheck::BeforeEachMessage});
    HWND hwndNext = nullptr;
    loop.Run([&](MSG& msg) {
      if (msg.message != WM_MOUSEMOVE) return pv::CaptureStep::Dispatch;
      CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
      // Mouse messages carry client coordinates of a window that itself moves during the drag;
      // only screen points can be compared from one step to the next.
      if (msg.hwnd) ::ClientToScreen(msg.hwnd, &pt);
      // Windows also sends mouse moves when a window shifts under a resting cursor; without this
      // test a step could set off the next one.
      if (pt == m_ptLast) return pv::CaptureStep::Dispatch;
      if (m_nMode == kModeMove) MoveStep(pt);
      else if (m_pBar->IsDialogBar()) ResizeDialogBarStep(pt);
      else ResizeToolBarStep(pt);
      pCommandBars->FlushDelayedLayout();
      // Compared after the flush, so that a window replaced by either the step or the flush is
      // noticed.
      if (const HWND hwndNow = m_pBar->GetSafeHwnd(); hwndNow && hwndNow != hwnd) {
        hwndNext = hwndNow;
        return pv::CaptureStep::Stop;
      }
      return pv::CaptureStep::Swallow;
    });
    if (!hwndNext) {
      loop.ReleaseCapture();
      break;
    }
    hwnd = hwndNext;
  }
  pCommandBars->GetCommandBarsOptions()->bDirty = TRUE;
}

BOOL CTKDockContext::MayFloat() const { return (m_pBar->GetFlags() & kTKBarFlagFloating) != 0; }

BOOL CTKDockContext::MayDockAt(TKBarPosition side) const {
  return (m_pBar->GetFlags() & SideFlag(side)) != 0 ||
         (m_pBar->GetDockBar() && m_pBar->GetPosition() == side);
}

// Tries docking first and floats the bar only when no permitted dock bar takes the point.
void CTKDockContext::MoveStep(CPoint ptScreen) {
  CTKCommandBars* pCommandBars = m_pBar->GetCommandBars();
  if (!pCommandBars) return;
  const CSize szMove = ptScreen - m_ptLast;
  m_rectDragDock.OffsetRect(szMove);
  m_rectDragFloat.OffsetRect(szMove);
  const DWORD dwFlags = m_pBar->GetFlags();

  CTKDockBar* pDockBar = pCommandBars->CanDock(ptScreen, m_pBar->GetDockBar());
  if (pDockBar && (dwFlags & SideFlag(pDockBar->GetPosition()))) {
    CTKDockBar* pOldDockBar = m_pBar->GetDockBar();
    pCommandBars->DockCommandBar(m_pBar, &m_rectDragDock, pDockBar);
    // Within the same dock bar the rectangle is not reset to the window, so small movements add up
    // until its centre reaches another row.
    if (m_pBar->GetDockBar() != pOldDockBar || m_pBar->GetPosition() == TKBarPosition::Floating) {
      // The user sees the bar take its place while still dragging.
      pCommandBars->RecalcFrameLayout(FALSE);
      // Read after the layout, since the bar may have another size in its new dock bar.
      m_rectDragDock = WindowRectOf(m_pBar->GetSafeHwnd());
    }
    m_ptLast = ptScreen;
    return;
  }
  // A bar that may not go there stays; the rectangles still follow the
  // cursor, or the next step would count this movement twice.
  m_ptLast = ptScreen;
  if (!MayFloat()) return;
  if (m_pBar->GetPosition() != TKBarPosition::Floating && !pCommandBars->FloatCommandBar(m_pBar)) return;

  const CSize sz = m_pBar->CalcDynamicLayout(0, kFloatMode);
  // The floating size can differ from the docked one. A bar 400 wide at x = 0, held at 350 and
  // floating 120 wide, would end at 120; it is shifted by 230 to span 230 to 350, under the
  // cursor.
  CRect rc = ShiftToContain(CRect(m_rectDragFloat.TopLeft(), sz), ptScreen);
  const CRect rcWork = WorkAreaOf(::MonitorFromPoint(ptScreen, MONITOR_DEFAULTTONEAREST));
  if (!rcWork.IsRectNull()) {
    // With a work area ending at 1040, a top of 1035 is pulled back to 1030, leaving ten pixels in
    // reach. The other three directions work alike.
    if (rc.top > rcWork.bottom - kOnScreenMargin) rc.OffsetRect(0, rcWork.bottom - kOnScreenMargin - rc.top);
    if (rc.bottom < rcWork.top + kOnScreenMargin) rc.OffsetRect(0, rcWork.top + kOnScreenMargin - rc.bottom);
    if (rc.left > rcWork.right - kOnScreenMargin) rc.OffsetRect(rcWork.right - kOnScreenMargin - rc.left, 0);
    if (rc.right < rcWork.left + kOnScreenMargin) rc.OffsetRect(rcWork.left + kOnScreenMargin - rc.right, 0);
  }
  m_rectDragFloat = rc;
  ::SetWindowPos(m_pBar->GetSafeHwnd(), nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTKDockContext::ResizeToolBarStep(CPoint ptScreen) {
  const HWND hwnd = m_pBar->GetSafeHwnd();
  if (!hwnd) return;
  // This rectangle follows the cursor, not the window, so movements too small to change the layout
  // are not lost.
  CRect& rc = m_rectDragFloat;
  switch (m_nMode) {
    case HTLEFT:
      rc.left = ptScreen.x;
      break;
    case HTRIGHT:
      rc.right = ptScreen.x;
      break;
    case HTTOP:
      rc.top = ptScreen.y;
      break;
    // The corner codes land here too, so a tool bar dragged by a corner changes its height only.
    default:
      rc.bottom = ptScreen.y;
      break;
  }
  m_ptLast = ptScreen;
  const BOOL bAlongWidth = m_nMode == HTLEFT || m_nMode == HTRIGHT;
  // An edge dragged past its opposite gives a negative length, which is raised to 0 before the
  // layout sees it.
  const CSize sz = bAlongWidth ? m_pBar->CalcDynamicLayout(std::max(rc.Width(), 0), kResizeWidthMode)
                               : m_pBar->CalcDynamicLayout(std::max(rc.Height(), 0), kResizeHeightMode);
  const CRect rcWindow = WindowRectOf(hwnd);
  if (sz == rcWindow.Size()) return;

  // The edge opposite the dragged one stays where it was.
  CRect rcNew(rcWindow.TopLeft(), sz);
  // A window from 100 to 300 that becomes 150 wide would span 100 to 250; moving it by 50 keeps
  // its right edge at 300.
  if (m_nMode == HTLEFT) rcNew.OffsetRect(rcWindow.right - rcNew.right, 0);
  else if (m_nMode == HTTOP) rcNew.OffsetRect(0, rcWindow.bottom - rcNew.bottom);

  const CRect rcWork = WorkAreaOf(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
  CRect rcMeet;
  // Only a bar lying wholly outside the work area is brought back, flush with the edge it passed.
  if (!rcWork.IsRectNull() && !rcMeet.IntersectRect(rcNew, rcWork)) {
    if (rcNew.right <= rcWork.left) rcNew.OffsetRect(rcWork.left - rcNew.left, 0);
    else if (rcNew.left >= rcWork.right) rcNew.OffsetRect(rcWork.right - rcNew.right, 0);
    if (rcNew.bottom <= rcWork.top) rcNew.OffsetRect(0, rcWork.top - rcNew.top);
    else if (rcNew.top >= rcWork.bottom) rcNew.OffsetRect(0, rcWork.bottom - rcNew.bottom);
  }
  ::SetWindowPos(hwnd, nullptr, rcNew.left, rcNew.top, rcNew.Width(), rcNew.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  m_pBar->Redraw();
}

// Unlike a tool bar, a dialog bar takes the dragged rectangle as it is, and a corner code matches
// two of the tests below, moving two edges at once.
void CTKDockContext::ResizeDialogBarStep(CPoint ptScreen) {
  const HWND hwnd = m_pBar->GetSafeHwnd();
  auto* pDialogBar = dynamic_cast<CTKDialogBar*>(m_pBar);
  if (!hwnd || !pDialogBar) return;
  CRect& rc = m_rectDragFloat;
  if (m_nMode == HTLEFT || m_nMode == HTTOPLEFT || m_nMode == HTBOTTOMLEFT) rc.left = ptScreen.x;
  if (m_nMode == HTRIGHT || m_nMode == HTTOPRIGHT || m_nMode == HTBOTTOMRIGHT) rc.right = ptScreen.x;
  if (m_nMode == HTTOP || m_nMode == HTTOPLEFT || m_nMode == HTTOPRIGHT) rc.top = ptScreen.y;
  if (m_nMode == HTBOTTOM || m_nMode == HTBOTTOMLEFT || m_nMode == HTBOTTOMRIGHT) rc.bottom = ptScreen.y;
  m_ptLast = ptScreen;
  if (rc.Size() == WindowRectOf(hwnd).Size()) return;
  const CRect rcWork = WorkAreaOf(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
  CRect rcMeet;
  // The window stays as it is while the rectangle is off the work area, but the rectangle goes on
  // following the cursor.
  if (!rcWork.IsRectNull() && !rcMeet.IntersectRect(rc, rcWork)) return;
  pDialogBar->ResizeToRect(rc.left, rc.top, rc.right, rc.bottom, m_nMode);
  m_pBar->Redraw();
}

BOOL CTKDockContext::ToggleDocking() {
  CTKCommandBars* pCommandBars = m_pBar->GetCommandBars();
  if (!pCommandBars) return FALSE;
  const DWORD dwFlags = m_pBar->GetFlags();
  if (m_pBar->GetPosition() == TKBarPosition::Floating) {
    if (!(dwFlags & kAnySideFlags)) return FALSE;
    CTKDockBar* pDockBar = pCommandBars->GetDockBar(m_uMRUDockPosition);
    if (!pDockBar) return FALSE;
    // Back where it was docked; a bar that was only ever appended opens a
    // new last row.
    CRect rcDock = m_rectMRUDockPos;
    const BOOL bHasRect = !rcDock.IsRectEmpty();
    // The docked rectangle is remembered in the dock bar's client coordinates, while docking
    // expects a screen rectangle.
    if (bHasRect && pDockBar->GetSafeHwnd()) pDockBar->ClientToScreen(&rcDock);
    if (!pCommandBars->DockCommandBar(m_pBar, bHasRect ? &rcDock : nullptr, pDockBar)) return FALSE;
    pCommandBars->RecalcFrameLayout();
  } else {
    if (!(dwFlags & kTKBarFlagFloating) || !pCommandBars->GetCommandBarsOptions()->bDblClickFloat) return FALSE;
    CPoint pt = m_ptMRUFloatPos;
    // A corner with either coordinate below 1, such as (0, 300), counts as not remembered; the bar
    // then floats over its docked place.
    if (pt.x < 1 || pt.y < 1) {
      pt = m_rectMRUDockPos.TopLeft();
      // The parent has to be asked before the bar floats, because floating gives it a new window.
      if (const HWND hwndParent = m_pBar->GetSafeHwnd() ? ::GetParent(m_pBar->GetSafeHwnd()) : nullptr)
        ::ClientToScreen(hwndParent, &pt);
    }
    if (!pCommandBars->FloatCommandBar(m_pBar)) return FALSE;
    const CSize sz = m_pBar->CalcDynamicLayout(0, kFloatMode);
    ::SetWindowPos(m_pBar->GetSafeHwnd(), nullptr, pt.x, pt.y, sz.cx, sz.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  pCommandBars->GetCommandBarsOptions()->bDirty = TRUE;
  return TRUE;
}

IMPLEMENT_SERIAL(CTKFloatingPopupBar, CTKToolBar, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

CTKFloatingPopupBar::CTKFloatingPopupBar() {
  m_barType = TKBarType::Popup;
  // Without any side flag, MoveStep finds no dock bar it may use and ToggleDocking refuses while
  // the bar floats.
  m_dwFlags = kTKBarFlagFloating;
  m_nMRUWidth = 0;
}

CTKCommandBar* CTKFloatingPopupBar::Clone(BOOL bRecursive) {
  auto* pBar = new CTKFloatingPopupBar;
  pBar->Copy(this, bRecursive);
  return pBar;
}
