// Tearing a popup off by its gripper into a floating tool bar.
#include <utility>

#include "platform/framework/afxframe.h"
#include "platform/window/captureloop.h"
#include "platform/window/winuser.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/refptr.h"

namespace {

constexpr UINT kTearOffHoverInterval = 80;
// The cursor may stray this far from the gripper before the bar tears off.
constexpr int kTearOffZone = 10;
// The torn-off bar hangs this far above the cursor, centred on it.
constexpr int kTornOffBarAbove = 10;
// A floating bar's size: one row at its preferred width, laid out for good.
constexpr DWORD kFloatingLayout = LM_HORZ | LM_MRUWIDTH | LM_COMMIT;
// Hidden from the popup, but the torn-off bar shows them.
constexpr DWORD kTornOffShows = kTKHideExpand | kTKHideScroll;

}  // namespace

void CTKPopupBar::OnTearOffHover(CPoint point) {
  if (IsCustomizeMode() || m_bGripperHot || !m_rcGripper.PtInRect(point)) return;
  SetPopupedControl(-1);
  SetSelected(-1);
  ::SetTimer(m_hWnd, kTearOffHoverTimerId, kTearOffHoverInterval, nullptr);
}

BOOL CTKPopupBar::OnTearOffTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kTearOffHoverTimerId) return FALSE;
  CPoint pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  if (m_rcGripper.PtInRect(pt)) {
    if (!m_bGripperHot) {
      m_bGripperHot = TRUE;
      Redraw();
    }
  } else if (!m_bTearOffDragging) {
    m_bGripperHot = FALSE;
    Redraw();
    ::KillTimer(m_hWnd, kTearOffHoverTimerId);
  }
  return TRUE;
}

BOOL CTKPopupBar::OnTearOffButtonDown(CPoint point) {
  if (!m_bTearOffPopup || IsCustomizeMode() || !m_rcGripper.PtInRect(point)) return FALSE;
  // The loop dispatches messages whose handlers may let go of the popup.
  const CTKRefPtr<CTKPopupBar> hold(this);
  ::SetCursor(::LoadCursor(nullptr, IDC_SIZEALL));
  {
    const auto suspend = GetMouseManager()->Suspend();
    m_bTearOffDragging = TRUE;
    TrackTearOff();
    m_bTearOffDragging = FALSE;
  }
  CTKMouseManager::RepeatMouseMove();
  return TRUE;
}

void CTKPopupBar::TrackTearOff() {
  const HWND hWnd = GetSafeHwnd();
  if (!hWnd || (::GetCapture() && ::GetCapture() != hWnd)) return;
  CRect rcZone = m_rcGripper;
  ClientToScreen(&rcZone);
  rcZone.InflateRect(kTearOffZone, kTearOffZone);
  BOOL bInside = TRUE;
  // Each move is taken where it happened: the cursor may be further on by
  // the time the loop reads it.
  const DWORD dwPressPos = ::GetMessagePos();
  CPoint ptLast(static_cast<short>(LOWORD(dwPressPos)), static_cast<short>(HIWORD(dwPressPos)));
  {
    // Escape keeps what the drag did so far; other keys do nothing.
    pv::CaptureLoop loop(hWnd, pv::CaptureRules{.check = pv::CaptureCheck::BeforeEachMessage});
    loop.Run([&](MSG& msg) {
      if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_ESCAPE) return pv::CaptureStep::Stop;
      if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN || msg.message == WM_KEYUP ||
          msg.message == WM_SYSKEYUP || msg.message == WM_CHAR || msg.message == WM_SYSCHAR)
        return pv::CaptureStep::Swallow;
      if (msg.message != WM_MOUSEMOVE) return pv::CaptureStep::Dispatch;
      const CPoint pt(msg.pt);
      if (pt == ptLast) return pv::CaptureStep::Dispatch;
      ptLast = pt;
      const BOOL bNowInside = rcZone.PtInRect(pt);
      if (bNowInside != bInside) {
        bInside = bNowInside;
        ShowTearOffBar(bInside, pt.x, pt.y);
      }
      if (m_pTornOffBar && m_pTornOffBar->GetSafeHwnd())
        ::SetWindowPos(m_pTornOffBar->GetSafeHwnd(), nullptr, pt.x - m_szTornOffBar.cx / 2, pt.y - kTornOffBarAbove,
                       m_szTornOffBar.cx, m_szTornOffBar.cy, SWP_NOZORDER | SWP_NOACTIVATE);
      return pv::CaptureStep::Swallow;
    });
    loop.ReleaseCapture();
  }

  // The bar stays where the drag left it; the menus it came from close.
  CTKRefPtr<CTKToolBar> pTornOff = std::move(m_pTornOffBar);
  m_takenBar = TakenBarState();
  if (pTornOff) {
    CTKCommandBars::ClosePopups();
    pTornOff.Reset();
  } else if (!bInside && ::IsWindow(hWnd)) {
    // No bar could be made: the menu comes back rather than tracking unseen.
    ::ShowWindow(hWnd, SW_SHOWNA);
  }
}

void CTKPopupBar::DropTornOffBar() {
  const CTKRefPtr<CTKToolBar> pBar = std::move(m_pTornOffBar);
  if (!pBar) return;
  const TakenBarState taken = m_takenBar;
  m_takenBar = TakenBarState();
  CTKCommandBars* pCommandBars = GetCommandBars();
  // A bar that left the command bars meanwhile is only let go.
  if (pCommandBars && pCommandBars->IndexOf(pBar.Get()) != -1) {
    if (!taken.bTaken) {
      // Hiding a torn-off bar destroys it.
      pBar->SetVisible(FALSE);
    } else {
      // The user's own bar goes back to its side and place, or to where it
      // floated, shown or hidden as it was.
      if (TKIsDocked(taken.position)) {
        CRect rc = taken.rcWindow;
        pCommandBars->DockCommandBar(pBar.Get(), &rc, pCommandBars->GetDockBar(taken.position));
      } else if (taken.position == TKBarPosition::Floating && pBar->GetSafeHwnd()) {
        ::SetWindowPos(pBar->GetSafeHwnd(), nullptr, taken.rcWindow.left, taken.rcWindow.top, taken.rcWindow.Width(),
                       taken.rcWindow.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      }
      pBar->SetVisible(taken.bVisible);
      pCommandBars->RecalcFrameLayout();
    }
  }
}

void CTKPopupBar::ShowTearOffBar(BOOL bInside, int x, int y) {
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (!pCommandBars) return;
  if (GetSafeHwnd()) ::ShowWindow(m_hWnd, bInside ? SW_SHOWNA : SW_HIDE);
  if (bInside) {
    DropTornOffBar();
    return;
  }
  if (m_pTornOffBar) return;

  CTKToolBar* pBar = pCommandBars->FindToolBar(m_nTearOffId);
  if (pBar) {
    m_takenBar.bTaken = TRUE;
    m_takenBar.position = pBar->GetPosition();
    m_takenBar.bVisible = pBar->IsVisible();
    if (pBar->GetSafeHwnd()) ::GetWindowRect(pBar->GetSafeHwnd(), &m_takenBar.rcWindow);
    if (pBar->GetPosition() != TKBarPosition::Floating) pCommandBars->FloatCommandBar(pBar);
    pBar->SetVisible(TRUE);
    pCommandBars->RecalcFrameLayout();
  } else {
    pBar = pCommandBars->AddCustomToolBar(m_strTearOffCaption, m_nTearOffId, TRUE);
    if (!pBar) return;
    pBar->SetMRUWidth(m_nTearOffWidth);
    CTKControl* pExpand = FindExpandButton();
    for (int i = 0; i < GetControlCount(); ++i) {
      CTKControl* pControl = GetControl(i);
      if (pControl == pExpand) continue;
      if (CTKControl* pCopy = pBar->GetControls()->AddClone(pControl))
        pCopy->SetHideFlags(pCopy->GetHideFlags() & ~kTornOffShows);
    }
  }
  // The drag keeps its own reference: the site or the bar's own handlers
  // may take it from the command bars at any time.
  m_pTornOffBar = CTKRefPtr<CTKToolBar>(pBar);
  if (CWnd* pSite = pCommandBars->GetSite(); pSite && pSite->GetSafeHwnd())
    ::SendMessage(pSite->GetSafeHwnd(), TK_CBM_TEAROFF, reinterpret_cast<WPARAM>(pBar), reinterpret_cast<LPARAM>(this));
  if (!pBar->GetSafeHwnd()) return;
  m_szTornOffBar = pBar->CalcDynamicLayout(-1, kFloatingLayout);
  ::SetWindowPos(pBar->GetSafeHwnd(), nullptr, x - m_szTornOffBar.cx / 2, y - kTornOffBarAbove, m_szTornOffBar.cx,
                 m_szTornOffBar.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  pBar->OnIdleUpdate();
  pBar->Redraw();
}
