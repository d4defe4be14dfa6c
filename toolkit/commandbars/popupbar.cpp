/*
 * Runs a popup menu window: it opens from a control or at a point, measures its controls, fits
 * itself on the monitor, draws and closes again. Popup creates the window, UpdateLocation turns
 * the opening control into a side and an exclude rectangle, CalcDynamicLayout measures, and
 * CalcPopupRect fits the size in and may start scrolling. m_ptPopup, m_rcExclude and
 * m_dwPopupFlags carry the placement between these steps, so the location has to be updated before
 * the rectangle is calculated. Tracking, animation and shadows follow once the window has its
 * place. OnRecalcLayout repeats the chain when the controls change, and SetTrackingMode with Off
 * is the closing path, which destroys the window but not the object.
 */
#include "toolkit/commandbars/popupbar.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/threads.h"
#include "platform/framework/afxframe.h"
#include "platform/framework/afxgdi.h"
#include "platform/framework/afxmsg.h"
#include "platform/window/winuser.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsoptions.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/shortcutmanager.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/menusoundplayer.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/multimonitor.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/shadowmanager.h"

namespace {

constexpr LPCTSTR kPopupBarClass = u"TKPopupBar";
// The style bit that makes a popup follow its frame's active state.
constexpr DWORD kSyncActiveStyle = 0x100;
// The expand button: a button kept out of customisation and moving.
constexpr DWORD kExpandButtonFlags = 0x5A;

// A DC for measuring when the bar has no window yet.
class MeasureDC : public CDC {
 public:
  // A null DC gives a memory DC compatible with the screen, so a layout can be measured before a
  // window exists.
  MeasureDC() { CreateCompatibleDC(nullptr); }
  ~MeasureDC() override { DeleteDC(); }
  MeasureDC(const MeasureDC&) = delete;
  MeasureDC& operator=(const MeasureDC&) = delete;
};

}  // namespace

// ---- the expand button ----

CTKPopupBar::CControlExpandButton::CControlExpandButton() {
  m_controlType = TKControlType::Button;
  m_dwFlags = kExpandButtonFlags;
}

// Measures with the same paint manager call that Draw uses, with FALSE in place of TRUE, so the
// reserved and the drawn size come from one place.
CSize CTKPopupBar::CControlExpandButton::GetSize(CDC* pDC) {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  return pPaintManager ? pPaintManager->DrawSpecialButton(pDC, kTKSpecialPopupExpand, this, GetParent(), FALSE, nullptr)
                       : CSize(0, 0);
}

void CTKPopupBar::CControlExpandButton::Draw(CDC* pDC) {
  if (CTKBarPaintManager* pPaintManager = GetPaintManager())
    pPaintManager->DrawSpecialButton(pDC, kTKSpecialPopupExpand, this, GetParent(), TRUE, nullptr);
}

void CTKPopupBar::CControlExpandButton::OnExecute() {
  // Expanding lays the menu out again with nothing held back; the button stays among the controls
  // and CalcDynamicLayout hides it.
  if (auto* pBar = dynamic_cast<CTKPopupBar*>(GetParent())) pBar->ExpandBar();
}

// ---- creation ----

IMPLEMENT_SERIAL(CTKPopupBar, CTKCommandBar, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKPopupToolBar, CTKPopupBar, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

BEGIN_MESSAGE_MAP(CTKPopupBar, CTKCommandBar)
ON_WM_MOUSEACTIVATE()
ON_WM_NCACTIVATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatus)
END_MESSAGE_MAP()

CTKPopupBar::CTKPopupBar() {
  m_barType = TKBarType::Popup;
  m_barPosition = TKBarPosition::Popup;
  m_nMRUWidth = 0;
}

CTKPopupBar::~CTKPopupBar() {
  // The shadows go first, while the window they belong to still exists.
  RemoveShadows();
  ReleaseScreenBelow();
  if (GetSafeHwnd()) CWnd::DestroyWindow();
}

CTKPopupBar* CTKPopupBar::CreatePopupBar(CTKCommandBars* pCommandBars) {
  auto* pBar = new CTKPopupBar();
  pBar->SetCommandBars(pCommandBars);
  return pBar;
}

// Makes the window empty and hidden; MoveToPoint later gives it its size and shows it. A bar that
// already has a window keeps it.
BOOL CTKPopupBar::CreatePopupWindow() {
  if (GetSafeHwnd()) return TRUE;
  CTKCommandBars* pCommandBars = GetCommandBars();
  const CTKCommandBarsOptions* pOptions = pCommandBars ? pCommandBars->GetCommandBarsOptions() : nullptr;
  UINT nClassStyle = CS_DBLCLKS;
  // This counts only when the class is first registered; later popups find the class and share its
  // style.
  if (!pOptions || pOptions->bPopupSaveBits) nClassStyle |= CS_SAVEBITS;
  WNDCLASS wc{};
  HINSTANCE hInstance = AfxGetInstanceHandle();
  if (!::GetClassInfo(hInstance, kPopupBarClass, &wc)) {
    wc.style = nClassStyle;
    // The framework puts its own window procedure in place as each window is created, so the class
    // needs only the default one.
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = hInstance;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kPopupBarClass;
    if (!AfxRegisterClass(&wc)) return FALSE;
  }
  CWnd* pSite = GetSite();
  BOOL bRightToLeft = FALSE;
  // The option decides when there are options; otherwise the popup mirrors itself when its site
  // window is mirrored.
  if (pOptions) bRightToLeft = pOptions->bPopupsRightToLeft;
  else if (pSite && pSite->GetSafeHwnd())
    bRightToLeft = (::GetWindowLong(pSite->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
  const DWORD dwExStyle = WS_EX_TOOLWINDOW | (bRightToLeft ? WS_EX_LAYOUTRTL : 0);
  const DWORD dwStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | kSyncActiveStyle;
  // For a WS_POPUP window the site is the owner, not a parent: the popup stays above it and is
  // destroyed with it, but is placed in screen coordinates.
  return CreateEx(dwExStyle, kPopupBarClass, m_strTitle, dwStyle, CRect(0, 0, 0, 0), pSite, 0);
}

// ---- showing ----

BOOL CTKPopupBar::PopupAt(int x, int y, const CRect* prcExclude) {
  // With no opening control UpdateLocation returns early, so this point, m_rcExclude and
  // m_dwPopupFlags reach CalcPopupRect as they stand. A null prcExclude leaves m_rcExclude
  // unchanged.
  m_ptPopup = CPoint(x, y);
  if (prcExclude) m_rcExclude = *prcExclude;
  return Popup(nullptr, FALSE);
}

// Opens the bar from the control, or at m_ptPopup when pControlPopup is null. Window and parent
// are tested again after the steps that can run outside code, and each exit after LockRedraw is
// paired with Unlock.
BOOL CTKPopupBar::Popup(CTKControl* pControlPopup, BOOL bSelectFirst) {
  // The owner's handlers and the idle update run application code that may
  // remove the opening control or release this bar.
  const CTKRefPtr<CTKPopupBar> holdBar(this);
  const CTKRefPtr<CTKControl> holdControl(pControlPopup);
  m_pControlPopup = pControlPopup;
  if (!CreatePopupWindow()) {
    m_pControlPopup = nullptr;
    return FALSE;
  }
  // Redraw requests made during the handlers and the layout are gathered until Unlock, which draws
  // once.
  LockRedraw();
  // Sent and answered before the first measurement, so controls that the owner adds or removes in
  // its handler already count in the size.
  if (CWnd* pOwner = GetOwnerWindow(); pOwner && pOwner->GetSafeHwnd())
    ::SendMessage(pOwner->GetSafeHwnd(), TK_CBM_POPUPSHOWING, 0, reinterpret_cast<LPARAM>(this));

  m_bGripperHot = FALSE;
  m_bHiddenCommands = FALSE;
  // ExpandBar sets the mouse manager's state, so once one menu has been expanded the next ones
  // open in full while that state lasts.
  m_bExpanded = IsCustomizeMode() || GetMouseManager()->IsExpandedMenus();

  // The parent control must still sit on a bar with a window.
  auto lostParent = [this]() {
    // A popup opened at a point has no parent to lose.
    if (!m_pControlPopup) return false;
    CTKCommandBar* pParentBar = m_pControlPopup->GetParent();
    return !pParentBar || !pParentBar->GetSafeHwnd();
  };
  if (GetSafeHwnd() && !lostParent()) {
    UpdateLocation();
    MoveToPoint(CalcDynamicLayout(0, 0));
  }
  // The owner's handler can have closed the window, so the handle is tested before anything else
  // uses it.
  if (!GetSafeHwnd()) {
    Unlock();
    m_pControlPopup = nullptr;
    return FALSE;
  }
  if (lostParent()) {
    Unlock();
    // Tracking has not begun yet, so there is nothing for SetTrackingMode to undo and the window
    // is destroyed directly.
    CWnd::DestroyWindow();
    m_pControlPopup = nullptr;
    return FALSE;
  }
  // bSelectFirst is passed twice: opening with the first control selected counts as opening by
  // keyboard.
  SetTrackingMode(TKTrackingMode::Tracking, bSelectFirst, bSelectFirst);

  // The layout was calculated just above, so the dirty mark no longer holds.
  m_dwLayoutState &= ~kTKBarLayoutDirty;
  OnIdleUpdate();
  if (!GetSafeHwnd()) {
    Unlock();
    return FALSE;
  }
  // Uses up the picture that MoveToPoint took. The shadows come afterwards, when the menu has its
  // final look.
  Animate();
  GetMenuSoundPlayer()->RequestSound(CTKMenuSoundPlayer::tkSoundMenuPopup);
  AddShadows();
  DelayLayout();
  Unlock();
  return TRUE;
}

// Sizes and shows the window without activating it, so the focus stays where it was. Only a window
// that is still hidden goes to the top of the topmost windows and may animate; a visible one just
// moves.
void CTKPopupBar::MoveToPoint(CSize sz) {
  const CRect rc = CalcPopupRect(m_ptPopup, sz);
  UINT nFlags = SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER;
  if (::IsWindowVisible(m_hWnd)) nFlags |= SWP_NOZORDER;
  // An animation starts from what the screen shows before the popup covers it.
  m_pendingAnimation = ::IsWindowVisible(m_hWnd) ? TKPopupAnimation::None : ChooseAnimation();
  if (m_pendingAnimation != TKPopupAnimation::None) CaptureScreenBelow(rc);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, rc.left, rc.top, rc.Width(), rc.Height(), nFlags);
}

// Under a lock the request goes to the base class and waits for Unlock; without one the bar is
// redrawn at once.
void CTKPopupBar::DelayRedraw() {
  if (m_nLockRedraw > 0) CTKCommandBar::DelayRedraw();
  else Redraw(nullptr, TRUE);
}

void CTKPopupBar::Unlock() {
  UnlockRedraw();
  // Locks nest: only the release that brings the count to 0 draws what is pending.
  if (m_nLockRedraw == 0 && IsRedrawPending()) Redraw(nullptr);
}

BOOL CTKPopupBar::IsVisible() const { return GetSafeHwnd() && ::IsWindowVisible(m_hWnd); }

CTKCommandBar* CTKPopupBar::GetParentCommandBar() const {
  return m_pControlPopup ? m_pControlPopup->GetParent() : nullptr;
}

// Any mode but Off starts tracking and may select the first control. Off closes the popup: timers,
// shadows and embedded windows are dealt with while the window exists, then it is destroyed, and
// only then are the parent bar and the site told. If the base class refuses, nothing is started or
// torn down.
BOOL CTKPopupBar::SetTrackingMode(TKTrackingMode mode, BOOL bSelectFirst, BOOL bKeyboard) {
  if (mode != TKTrackingMode::Off) {
    if (!CTKCommandBar::SetTrackingMode(mode, bSelectFirst, bKeyboard)) return FALSE;
    ::NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPSTART, m_hWnd, OBJID_MENU, CHILDID_SELF);
    // Searching forward from -1 finds the first control that can be selected.
    if (bSelectFirst && m_pControls) SetSelected(m_pControls->GetNext(-1, +1), TRUE);
    if (CWnd* pSite = GetSite(); pSite && pSite->GetSafeHwnd()) ::UpdateWindow(pSite->GetSafeHwnd());
    return TRUE;
  }
  if (!CTKCommandBar::SetTrackingMode(mode, bSelectFirst, bKeyboard)) return FALSE;
  // Closing tells the site and the parent bar: hold the bar meanwhile.
  const CTKRefPtr<CTKPopupBar> holdBar(this);
  HWND hWnd = m_hWnd;
  ::NotifyWinEvent(EVENT_SYSTEM_MENUPOPUPEND, hWnd, OBJID_MENU, CHILDID_SELF);
  ::KillTimer(hWnd, kExpandDelayTimerId);
  KillScrollTimers();
  RemoveShadows();
  CWnd* pSite = GetSite();
  if (hWnd) {
    // Embedded windows survive the popup: they go back to the site.
    for (HWND hChild = ::GetWindow(hWnd, GW_CHILD); hChild;) {
      // Read before SetParent: afterwards the child's next sibling would be one of the site's
      // windows.
      HWND hNext = ::GetWindow(hChild, GW_HWNDNEXT);
      ::ShowWindow(hChild, SW_HIDE);
      ::SetParent(hChild, pSite ? pSite->GetSafeHwnd() : nullptr);
      hChild = hNext;
    }
    CWnd::DestroyWindow();
  }
  m_bScrolling = FALSE;
  // The parent bar is found through m_pControlPopup, so that pointer is cleared only further down.
  // The parent has let go of its open item before the site hears of the closing.
  if (CTKCommandBar* pParentBar = GetParentCommandBar()) pParentBar->SetPopupedControl(-1);
  if (pSite && pSite->GetSafeHwnd()) {
    ::SendMessage(pSite->GetSafeHwnd(), TK_CBM_POPUPCLOSED, 0, reinterpret_cast<LPARAM>(this));
  }
  ::Sleep(1);
  if (m_pControlPopup) {
    // The side and the rectangle came from the control: a later opening at
    // a point must not keep clear of where that control was.
    m_rcExclude.SetRectEmpty();
    // A bar opened at a point skips this and keeps the flags its caller set, such as
    // kTKPopupBottomAligned, for the next opening.
    m_dwPopupFlags = 0;
  }
  m_pControlPopup = nullptr;
  // Repaints at once the part of the site that the popup covered.
  if (pSite && pSite->GetSafeHwnd()) ::UpdateWindow(pSite->GetSafeHwnd());
  return TRUE;
}

// Resting the mouse on the expand button starts a timer that expands the menu in OnTimer;
// selecting anything else, or selecting by keyboard, stops it. In a scrolled menu the selected
// control is also brought into view.
BOOL CTKPopupBar::SetSelected(int nSelected, BOOL bKeyboard) {
  if (!CTKCommandBar::SetSelected(nSelected, bKeyboard)) return FALSE;
  CTKControl* pSelected = GetControl(nSelected);
  CTKCommandBars* pCommandBars = GetCommandBars();
  const BOOL bDelay = pCommandBars && pCommandBars->GetCommandBarsOptions()->bShowFullAfterDelay;
  if (pSelected && pSelected->GetID() == kExpandButtonId && !bKeyboard && bDelay)
    ::SetTimer(m_hWnd, kExpandDelayTimerId, kExpandDelay, nullptr);
  else ::KillTimer(m_hWnd, kExpandDelayTimerId);

  // A control scrolled out of sight scrolls in.
  if (m_bScrolling && pSelected && (pSelected->GetHideFlags() & kTKHideScroll)) {
    // The visible run goes from m_nFirstVisible up to, but not including, m_nEndIndex. With
    // controls 2 to 7 in sight the end is 8: selecting 9 moves the end to 10, while selecting 0
    // makes 0 the first visible.
    if (nSelected >= m_nEndIndex) {
      m_nEndIndex = nSelected + 1;
      ScrollLayout(nullptr, TRUE, TRUE);
    } else {
      m_nFirstVisible = nSelected;
      ScrollLayout(nullptr, FALSE, TRUE);
    }
  }
  return TRUE;
}

int CTKPopupBar::OnControlsChanged() {
  // Both are indexes into the controls, so after an insertion or removal they could point at
  // another control.
  m_nSelected = -1;
  m_nPopuped = -1;
  OnRecalcLayout();
  return -1;
}

// ---- direction and placement ----

void CTKPopupBar::AdjustExcludeRect(CRect& rc, BOOL bVertical) {
  // The parent control's own adjustment comes with the popup controls; a
  // plain control excludes its whole rectangle.
  if (m_pControlPopup) m_pControlPopup->AdjustDropDownRect(rc, bVertical);
}

// Derives the side, the exclude rectangle and the starting point from the opening control. It runs
// again on each new layout, which also discards the changes CalcPopupRect made to the flags for
// the previous size.
void CTKPopupBar::UpdateLocation() {
  CTKCommandBar* pParentBar = GetParentCommandBar();
  if (!m_pControlPopup || !pParentBar) return;
  const BOOL bParentRtl =
      pParentBar->GetSafeHwnd() && (::GetWindowLong(pParentBar->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  m_dwPopupFlags = ((m_pControlPopup->GetFlags() & kTKControlFlagNoMovable) || bParentRtl) ? kTKPopupLeft : 0;

  const TKBarPosition position = pParentBar->GetPosition();
  const BOOL bParentIsMenu = pParentBar->GetType() == TKBarType::Popup;
  // True where the items lie one under another, so that the popup opens beside its control; from a
  // horizontal bar it opens below.
  const BOOL bVerticalParent = TKIsVertical(position) || position == TKBarPosition::Popup ||
                               (position == TKBarPosition::Floating && bParentIsMenu);
  if ((pParentBar->GetFlags() & kTKBarFlagSmartLayout) && position == TKBarPosition::Popup) {
    m_dwPopupFlags |= kTKPopupBelow;
  } else if (position == TKBarPosition::Right) {
    // Plain assignment: from a bar docked at the right the popup opens to the left, whatever was
    // set above.
    m_dwPopupFlags = kTKPopupLeft;
  } else if (bVerticalParent) {
    // A sub-menu of a menu that opened to the left continues to the left.
    auto* pParentPopup = dynamic_cast<CTKPopupBar*>(pParentBar);
    if (pParentPopup && bParentIsMenu && (pParentPopup->m_dwPopupFlags & kTKPopupLeft)) m_dwPopupFlags = kTKPopupLeft;
  } else {
    m_dwPopupFlags |= kTKPopupBelow;
  }

  // In the parent bar's client coordinates until ClientToScreen below; the adjustment has to come
  // before that conversion.
  m_rcExclude = m_pControlPopup->GetRect();
  // A combo box outside a menu drops below its own unadjusted rectangle, even on a vertical bar.
  if (m_pControlPopup->GetType() == TKControlType::ComboBox && !bParentIsMenu) m_dwPopupFlags |= kTKPopupBelow;
  else AdjustExcludeRect(m_rcExclude, bVerticalParent);
  if (pParentBar->GetSafeHwnd()) pParentBar->ClientToScreen(&m_rcExclude);
  // Below starts at the control's bottom left corner, beside at its top right one. Opening to the
  // left is worked out in CalcPopupRect, where the width is known.
  m_ptPopup = (m_dwPopupFlags & kTKPopupBelow) ? CPoint(m_rcExclude.left, m_rcExclude.bottom)
                                               : CPoint(m_rcExclude.right, m_rcExclude.top);
}

// Fits a popup of size sz to the monitor and returns its screen rectangle: first vertically, then
// horizontally, then the scrolling. It also changes state: the side flags, sometimes m_rcExclude,
// and which controls are scrolled out. It can even measure the menu again, so it is not a plain
// query.
CRect CTKPopupBar::CalcPopupRect(CPoint pt, CSize sz) {
  int x = pt.x, y = pt.y, cx = sz.cx, cy = sz.cy;
  CTKMultiMonitor* pMonitors = GetMultiMonitor();
  CRect rcWork, rcScreen;
  if (m_rcExclude.IsRectEmpty()) {
    rcWork = pMonitors->GetWorkAreaAtPoint(pt);
    rcScreen = pMonitors->GetScreenAreaAtPoint(pt);
    // A point on a task bar: the whole monitor is the room.
    if (rcScreen.PtInRect(pt) && !rcWork.PtInRect(pt)) rcWork = rcScreen;
  } else {
    rcWork = pMonitors->GetWorkAreaOfRect(m_rcExclude);
    rcScreen = pMonitors->GetScreenAreaOfRect(m_rcExclude);
    CRect rcMeet;
    // The same task bar rule for a rectangle: a control wholly outside the work area but on the
    // screen gets the whole monitor.
    if (!rcMeet.IntersectRect(rcWork, m_rcExclude) && rcMeet.IntersectRect(rcScreen, m_rcExclude)) rcWork = rcScreen;
  }
  const CRect& rcBounds = rcWork;
  const int nBottom = rcBounds.bottom - kBottomMargin;
  const int nMiddle = (m_rcExclude.top + m_rcExclude.bottom) / 2;
  // Both tests use half the area's height, not its middle line.
  const int nHalfHeight = (nBottom - rcBounds.top) / 2;
  CTKCommandBars* pCommandBars = GetCommandBars();
  // Decides what happens to a menu taller than the room: it is wrapped to a wider size, or cut off
  // and scrolled.
  const BOOL bWrap = (pCommandBars && pCommandBars->GetCommandBarsOptions()->bWrapLargePopups) || m_bMultiLine;
  // Without a height there is no control to keep clear of, so the popup may be moved over the
  // point.
  const BOOL bPointPopup = m_rcExclude.Height() == 0;
  const BOOL bComboOnBar = m_pControlPopup && m_pControlPopup->GetType() == TKControlType::ComboBox &&
                           GetParentCommandBar() && GetParentCommandBar()->GetType() != TKBarType::Popup;
  BOOL bScroll = FALSE;

  // A set maximum height makes the menu scroll even where the screen has room for all of it.
  if (m_nMaxHeight > 0 && m_nMaxHeight < cy) {
    cy = m_nMaxHeight;
    bScroll = TRUE;
  }
  // The point is the popup's bottom here: at y 500 a height of 200 puts the top at 300.
  if (bPointPopup && (m_dwPopupFlags & kTKPopupBottomAligned)) y -= cy;

  if (bPointPopup && y > nBottom) {
    y -= cy;
  } else if (y + cy > nBottom) {
    if (bPointPopup) {
      // In the lower half the popup opens upwards from the point; in the upper half it moves up
      // until it ends at the bottom. With an area from 0 to 1000, y 900 and height 300 give a top
      // of 600, while y 400 and height 700 give 300.
      if (y < nHalfHeight) y = nBottom;
      y -= cy;
    } else if (!(m_dwPopupFlags & kTKPopupBelow)) {
      // Beside its control the popup can slide up without covering it.
      y = nBottom - cy;
    } else {
      // Below its control there is no room, so it goes above; only if that fails too does it wrap
      // or scroll.
      y = m_rcExclude.top - cy;
      if (y < rcBounds.top) {
        if (bWrap) {
          // A wrapped menu opens beside its control and ends at the bottom of the area. The
          // exclude rectangle is therefore taken again with the adjustment for a vertical parent.
          m_dwPopupFlags &= ~kTKPopupBelow;
          if (!bComboOnBar && m_pControlPopup) {
            m_rcExclude = m_pControlPopup->GetRect();
            AdjustExcludeRect(m_rcExclude, TRUE);
            if (CTKCommandBar* pParentBar = GetParentCommandBar(); pParentBar && pParentBar->GetSafeHwnd())
              pParentBar->ClientToScreen(&m_rcExclude);
          }
          if (!(m_dwPopupFlags & kTKPopupLeft)) x = m_rcExclude.right;
          y = nBottom - cy;
        } else {
          bScroll = TRUE;
          // The scrolled menu takes the roomier side. With an area from 0 to 1000 and a control
          // from 300 to 320, the middle 310 is not past 500, so the menu starts at 320 and is 680
          // high.
          if (nMiddle <= nHalfHeight) {
            y = m_rcExclude.bottom;
            cy = nBottom - y;
          } else {
            cy = m_rcExclude.top - rcBounds.top;
            y = rcBounds.top;
          }
        }
      }
    }
    // The top wins over the bottom: a menu that still does not fit starts at the top edge and is
    // then wrapped or cut below.
    if (y < rcBounds.top) y = rcBounds.top;
    if (y + cy > nBottom && y == rcBounds.top) {
      if (bWrap) {
        if (m_barType == TKBarType::Popup && !m_bMultiLine) {
          // A length other than 0 is a height limit: the menu is measured again within it, without
          // renewing the expanding state and the shortcuts.
          const CSize szWrapped = CalcDynamicLayout(nBottom - rcBounds.top, 0);
          cx = szWrapped.cx;
          cy = szWrapped.cy;
        }
      } else {
        cy = nBottom - y;
        bScroll = TRUE;
      }
    }
  }

  // Horizontal.
  if (m_dwPopupFlags == (kTKPopupLeft | kTKPopupBelow) && m_rcExclude.Width() != 0) {
    // Below and to the left, the right edges line up: for a control from 100 to 300 and a width of
    // 250, x is 50.
    x = m_rcExclude.right - cx;
  } else if (m_dwPopupFlags & kTKPopupLeft) {
    if (m_rcExclude.Width() != 0) x = m_rcExclude.left - cx;
    else x -= cx;
  }
  if (x + cx > rcBounds.right) {
    if (bPointPopup) {
      x = x > rcBounds.right ? x - cx : rcBounds.right - cx;
    } else {
      // A popup below its control slides left along it; one beside it changes to the other side.
      x = (m_dwPopupFlags & kTKPopupBelow) ? rcBounds.right - cx : m_rcExclude.left - cx;
      // UpdateLocation reads this flag from the parent popup, so sub-menus go on to the left as
      // well.
      m_dwPopupFlags |= kTKPopupLeft;
    }
    // A popup wider than the area keeps its left edge in sight.
    if (x < rcBounds.left) x = rcBounds.left;
  } else if (x < rcBounds.left) {
    if (bPointPopup) {
      if (m_dwPopupFlags & kTKPopupLeft) x = rcBounds.left;
    } else {
      x = (m_dwPopupFlags & kTKPopupBelow) ? rcBounds.left : m_rcExclude.right;
    }
    // The popup did not fit on the left, so its sub-menus open to the right again.
    m_dwPopupFlags &= ~kTKPopupLeft;
  }

  // Only a true menu scrolls; a popup tool bar has the type Normal and takes the other branch.
  if (bScroll && m_barType == TKBarType::Popup && m_barPosition == TKBarPosition::Popup) {
    m_bScrolling = TRUE;
    m_nFirstVisible = 0;
    const CSize szScroll(cx, cy);
    ScrollLayout(&szScroll, FALSE, FALSE);
  } else {
    if (m_bScrolling) {
      // A menu that scrolled before and now fits gets back the controls that were scrolled out.
      for (int i = 0; i < GetControlCount(); ++i) GetControl(i)->SetHideFlag(kTKHideScroll, FALSE);
    }
    m_bScrolling = FALSE;
    m_scrollUp.rc.SetRectEmpty();
    m_scrollDown.rc.SetRectEmpty();
  }
  return CRect(x, y, x + cx, y + cy);
}

// ---- size ----

CRect CTKPopupBar::GetBorders() {
  // A popup tool bar carries its own borders; a menu takes those of the current look.
  if (m_barType == TKBarType::Normal) return m_rcBorders;
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  return pPaintManager ? pPaintManager->GetCommandBarBorders(this) : CRect(2, 2, 2, 2);
}

CTKControl* CTKPopupBar::FindExpandButton() const {
  // The button is added at the end, so the search starts there. The type is tested as well as the
  // ID, since another control could carry the same number.
  for (int i = GetControlCount() - 1; i >= 0; --i)
    if (GetControl(i)->GetID() == kExpandButtonId && dynamic_cast<CControlExpandButton*>(GetControl(i)))
      return GetControl(i);
  return nullptr;
}

CTKControl* CTKPopupBar::FirstVisibleGallery() const {
  for (int i = 0; i < GetControlCount(); ++i) {
    CTKControl* pControl = GetControl(i);
    if (pControl->GetType() == TKControlType::Gallery && pControl->IsVisible(kTKHideScroll)) return pControl;
  }
  return nullptr;
}

// Measures the menu and places its controls, the expand button and the grips. Length 0 is the full
// pass, which first renews sizes, hidden commands and shortcuts; any other length is the height
// within which CalcPopupRect wants the menu wrapped.
CSize CTKPopupBar::CalcDynamicLayout(int nLength, DWORD /*dwMode*/) {
  // OnRecalcLayout returns while this is set, so adding the expand button or hiding controls in
  // here does not start a second layout.
  m_bInLayout = TRUE;
  MeasureDC dc;
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  CFont* pFont = pPaintManager ? pPaintManager->GetCommandBarFont(this) : nullptr;
  CGdiObject* pOldFont = pFont ? dc.SelectObject(pFont) : nullptr;
  // A working copy: grip, tear-off strip and expand button are added to it as extra border, so the
  // controls are laid out clear of all three.
  CRect rcBorders = GetBorders();

  m_nResizeMode = kTKResizeNone;
  if (CTKControl* pGallery = FirstVisibleGallery()) m_nResizeMode = pGallery->IsCustomizeResizeAllow();
  int nGripHeight = 0;
  if (m_nResizeMode != kTKResizeNone)
    nGripHeight = m_nResizeMode == kTKResizeHeight ? kResizeGripHeightOnly : kResizeGripBoth;
  rcBorders.bottom += nGripHeight;
  // The tear-off strip sits inside the top border.
  int nTearOffHeight = 0;
  if (m_bTearOffPopup && pPaintManager)
    nTearOffHeight = pPaintManager->DrawTearOffGripper(nullptr, CRect(), FALSE, FALSE).cy;
  rcBorders.top += nTearOffHeight;

  if (nLength == 0) {
    for (int i = 0; i < GetControlCount(); ++i) GetControl(i)->OnCalcDynamicSize(0);
    UpdateExpandingState();
    UpdateShortcuts();
  }
  CTKControl* pExpand = FindExpandButton();
  int nExpandHeight = 0;
  if (m_bHiddenCommands) {
    if (!pExpand) {
      pExpand = m_pControls->Add(new CControlExpandButton(), kExpandButtonId, CString(), -1, TRUE);
    }
    nExpandHeight = pExpand->GetSize(&dc).cy;
    rcBorders.bottom += nExpandHeight;
    // Hidden while the controls are measured, because its height is already in the bottom border
    // and would otherwise count twice.
    pExpand->SetHideFlag(kTKHideGeneric, TRUE);
  } else if (pExpand) {
    pExpand->SetHideFlag(kTKHideGeneric, TRUE);
  }

  const CSize sz = m_pControls->CalcPopupSize(&dc, nLength, m_nMRUWidth, rcBorders);

  if (m_bHiddenCommands && pExpand) {
    pExpand->SetHideFlag(kTKHideGeneric, FALSE);
    // The first line under the controls. With a border of 2, a button 14 high, no grip and a total
    // height of 200, the enlarged border is 16, so the button runs from 184 to 198.
    const int nTop = sz.cy - rcBorders.bottom;
    pExpand->SetRect(CRect(rcBorders.left, nTop, sz.cx - rcBorders.right, nTop + nExpandHeight));
  }
  m_rcGripper.SetRect(rcBorders.left, rcBorders.top - nTearOffHeight, sz.cx - rcBorders.right, rcBorders.top);
  // The grip follows the expand button. Without a resizable gallery its height is 0, and the empty
  // rectangle keeps it from being drawn or hit.
  const int nGripTop = sz.cy - rcBorders.bottom + nExpandHeight;
  m_rcResizeGrip.SetRect(rcBorders.left, nGripTop, sz.cx - rcBorders.right, nGripTop + nGripHeight);
  // The font belongs to the paint manager and must leave the DC before the DC is deleted.
  if (pOldFont) dc.SelectObject(pOldFont);
  m_bInLayout = FALSE;
  return sz;
}

// Picks the rarely used commands to hold back. The first pass marks them and notes whether any
// other command would still show; the second hides them only in that case, as the menu would
// otherwise open empty.
void CTKPopupBar::UpdateExpandingState() {
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (!pCommandBars) return;
  if (pCommandBars->GetCommandBarsOptions()->bAlwaysShowFullMenus) {
    for (int i = 0; i < GetControlCount(); ++i) GetControl(i)->SetRarelyUsed(FALSE);
    m_bExpanded = TRUE;
    m_bHiddenCommands = FALSE;
    return;
  }
  BOOL bFrequentVisible = FALSE;
  for (int i = 0; i < GetControlCount(); ++i) {
    CTKControl* pControl = GetControl(i);
    const BOOL bVisible = pControl->IsVisible(kTKHideExpand | kTKHideScroll);
    if (pCommandBars->IsControlHidden(pControl)) {
      // A command that is hidden for another reason is not marked, so it cannot bring up an expand
      // button with nothing behind it.
      pControl->SetRarelyUsed(bVisible);
    } else {
      pControl->SetRarelyUsed(FALSE);
      // The expand button alone does not make a menu worth showing in short form.
      if (bVisible && pControl->GetID() != kExpandButtonId) bFrequentVisible = TRUE;
    }
  }
  m_bHiddenCommands = FALSE;
  for (int i = 0; i < GetControlCount(); ++i) {
    CTKControl* pControl = GetControl(i);
    pControl->SetHideFlag(kTKHideExpand, FALSE);
    if (pControl->GetRarelyUsed() && !m_bExpanded && bFrequentVisible) {
      pControl->SetHideFlag(kTKHideExpand, TRUE);
      m_bHiddenCommands = TRUE;
    }
  }
}

// Shows the held-back commands in place. It returns FALSE when the menu is already full or hides
// nothing.
BOOL CTKPopupBar::ExpandBar() {
  if (m_bExpanded || !m_bHiddenCommands) return FALSE;
  // Tells OnRecalcLayout to animate, and to carry on even if the rectangle comes out the same.
  m_bExpanding = TRUE;
  m_bExpanded = TRUE;
  // An open sub-menu and the selection go first, since the controls are about to move.
  SetPopupedControl(-1);
  SetSelected(-1);
  OnRecalcLayout();
  m_bExpanding = FALSE;
  GetMouseManager()->SetExpandedMenus(TRUE);
  return TRUE;
}

int CTKPopupBar::GetDefaultItem(BOOL bByIndex) const {
  for (int i = 0; i < GetControlCount(); ++i) {
    CTKControl* pControl = GetControl(i);
    if (pControl->IsVisible() && pControl->GetDefaultItem()) return bByIndex ? i : pControl->GetID();
  }
  return -1;
}

void CTKPopupBar::UpdateShortcuts() {
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (!pCommandBars || !pCommandBars->GetCommandBarsOptions()->bShowMenuShortcuts) return;
  CTKShortcutManager* pShortcuts = pCommandBars->GetShortcutManager();
  const CTKCommandBar* pTop = GetTopParentBar();
  // The whole chain counts: a sub-menu of a context menu has a popup as its top bar and follows
  // the context menu option too.
  const BOOL bContextMenu = pTop && pTop->IsPopupBar();
  const BOOL bClear = bContextMenu && !pCommandBars->GetCommandBarsOptions()->bShowContextMenuShortcuts;
  for (int i = 0; i < GetControlCount(); ++i) {
    CTKControl* pControl = GetControl(i);
    if (!pControl->IsVisible()) continue;
    if (bClear) {
      // Empties the text instead of skipping the control, because it may still hold one from an
      // earlier showing.
      pControl->SetShortcutTextAuto(CString());
    } else if (pControl->GetID() > 0 && pShortcuts) {
      // The control's own text is kept when it names one of the command's
      // shortcuts; a command without one shows none.
      CString strShortcut = pControl->GetShortcutTextAuto();
      pShortcuts->FindDefaultAccelerator(pControl->GetID(), strShortcut);
      pControl->SetShortcutTextAuto(strShortcut);
    }
  }
}

// Places the open popup anew after a change. Before tracking starts it does nothing, so changes
// made in the owner's showing handler wait for the first layout in Popup.
void CTKPopupBar::OnRecalcLayout() {
  if (m_bInLayout || !GetSafeHwnd() || !IsTrackingMode()) return;
  UpdateShortcuts();
  UpdateLocation();
  const CRect rc = CalcPopupRect(m_ptPopup, CalcDynamicLayout(0, 0));
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  if (!m_bExpanding && rc == rcWindow) {
    Redraw(nullptr);
    return;
  }
  // The shadows fit the old rectangle; they are added again at the end for the new one.
  RemoveShadows();
  if (m_bExpanding) GetMenuSoundPlayer()->RequestSound(CTKMenuSoundPlayer::tkSoundMenuPopup);
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  // Only an expansion is animated; other changes of size take effect at once.
  const TKPopupAnimation kind = m_bExpanding && pPaintManager ? GetAnimationType() : TKPopupAnimation::None;
  if (kind == TKPopupAnimation::Unfold || kind == TKPopupAnimation::Slide || kind == TKPopupAnimation::Fade) {
    // The screen under the new place, the short menu in it, is where the
    // expansion starts from.
    CaptureScreenBelow(rc);
    ::ShowWindow(m_hWnd, SW_HIDE);
    // Repaints the site where the short menu stood, before the larger window covers it.
    if (CWnd* pSite = GetSite(); pSite && pSite->GetSafeHwnd()) ::UpdateWindow(pSite->GetSafeHwnd());
    ::SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
    pPaintManager->SetCommandBarRegion(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    CClientDC dcWindow(this);
    // The window was placed without a redraw, so the captured picture is copied in first and the
    // expansion starts from what was on the screen.
    if (m_hbmScreenBelow) {
      CDC dcScreen;
      dcScreen.CreateCompatibleDC(&dcWindow);
      HGDIOBJ hOld = ::SelectObject(dcScreen.GetSafeHdc(), m_hbmScreenBelow);
      dcWindow.BitBlt(0, 0, rcClient.Width(), rcClient.Height(), &dcScreen, 0, 0, SRCCOPY);
      ::SelectObject(dcScreen.GetSafeHdc(), hOld);
    }
    ReleaseScreenBelow();
    {
      CTKBufferDC dcBuffer(dcWindow.GetSafeHdc(), rcClient);
      DrawCommandBar(&dcBuffer, rcClient);
      // The last argument tells whether the bottom edge moved down, that is, whether the menu grew
      // downwards.
      pPaintManager->AnimateExpanding(this, &dcWindow, &dcBuffer, rc.bottom > rcWindow.bottom);
    }
    ::ValidateRect(m_hWnd, nullptr);
  } else {
    ::SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
    if (pPaintManager) pPaintManager->SetCommandBarRegion(this);
    Redraw(nullptr);
  }
  AddShadows();
}

// ---- shadows ----

void CTKPopupBar::AddShadows() {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  // Both the bar and the look can turn the shadow off; a docked or floating bar has none, nor does
  // one being customised.
  if (m_barPosition != TKBarPosition::Popup || !m_bShowShadow || !pPaintManager || !pPaintManager->m_bShowShadow ||
      IsCustomizeMode() || !GetSafeHwnd())
    return;
  CTKShadowManager* pShadows = pPaintManager->GetShadowManager();
  // Any earlier shadows go first, so a second call does not leave two sets.
  pShadows->RemoveWindowShadows(this);
  pShadows->AddWindowShadows(this, m_rcExclude);
  m_bShadowsAdded = TRUE;
}

void CTKPopupBar::RemoveShadows() {
  // Closing, a new layout and the destructor all come here; the flag makes the later calls do
  // nothing.
  if (!m_bShadowsAdded) return;
  m_bShadowsAdded = FALSE;
  if (CTKBarPaintManager* pPaintManager = GetPaintManager())
    pPaintManager->GetShadowManager()->RemoveWindowShadows(this);
}

// ---- animation ----

TKPopupAnimation CTKPopupBar::GetAnimationType() const {
  CTKCommandBars* pCommandBars = GetCommandBars();
  // The animation shows a picture drawn from the bar's own controls, which would lack any embedded
  // child windows.
  if (!pCommandBars || (GetSafeHwnd() && ::GetWindow(m_hWnd, GW_CHILD))) return TKPopupAnimation::None;
  const int nOption = pCommandBars->GetCommandBarsOptions()->nAnimationType;
  if (nOption == static_cast<int>(TKPopupAnimation::System)) {
    BOOL bAnimation = FALSE;
    // The system setting for menu animation comes first; only when it is on does the fade setting
    // choose between Fade and Slide.
    if (!::SystemParametersInfo(SPI_GETMENUANIMATION, 0, &bAnimation, 0) || !bAnimation) return TKPopupAnimation::None;
    BOOL bFade = FALSE;
    return ::SystemParametersInfo(SPI_GETMENUFADE, 0, &bFade, 0) && bFade ? TKPopupAnimation::Fade
                                                                          : TKPopupAnimation::Slide;
  }
  if (nOption == static_cast<int>(TKPopupAnimation::Random)) {
    static constexpr TKPopupAnimation kRandomKinds[] = {TKPopupAnimation::Fade, TKPopupAnimation::Slide,
                                                        TKPopupAnimation::Unfold};
    return kRandomKinds[std::rand() % 3];
  }
  // Other option values pass through unchanged; ChooseAnimation and OnRecalcLayout act only on
  // Unfold, Slide and Fade.
  return static_cast<TKPopupAnimation>(nOption);
}

// A popup from a bar animates only while that bar's entered mark is set. Animate clears the mark,
// so moving on to the neighbouring menu opens it without animation.
TKPopupAnimation CTKPopupBar::ChooseAnimation() const {
  CTKCommandBar* pParentBar = GetParentCommandBar();
  const BOOL bAllowed = (!pParentBar || pParentBar->IsMouseTrackingEntered()) && !IsCustomizeMode() && GetSafeHwnd() &&
                        !::GetWindow(m_hWnd, GW_CHILD) && GetPaintManager();
  const TKPopupAnimation kind = bAllowed ? GetAnimationType() : TKPopupAnimation::None;
  return kind == TKPopupAnimation::Unfold || kind == TKPopupAnimation::Slide || kind == TKPopupAnimation::Fade
             ? kind
             : TKPopupAnimation::None;
}

void CTKPopupBar::CaptureScreenBelow(CRect rcScreen) {
  // Frees the picture of an earlier showing before its handle is overwritten.
  ReleaseScreenBelow();
  // The opening control shows its new state in the picture.
  CTKCommandBar* pParentBar = GetParentCommandBar();
  if (m_pControlPopup) m_pControlPopup->RedrawParent(FALSE);
  if (pParentBar && pParentBar->GetSafeHwnd()) ::UpdateWindow(pParentBar->GetSafeHwnd());
  if (CWnd* pSite = GetSite(); pSite && pSite->GetSafeHwnd()) ::UpdateWindow(pSite->GetSafeHwnd());
  HDC hScreen = ::GetDC(nullptr);
  // Without a screen DC there is no picture, and Animate then only sets the window's region.
  if (!hScreen) return;
  m_hbmScreenBelow = ::CreateCompatibleBitmap(hScreen, rcScreen.Width(), rcScreen.Height());
  HDC hMem = ::CreateCompatibleDC(hScreen);
  HGDIOBJ hOld = ::SelectObject(hMem, m_hbmScreenBelow);
  ::BitBlt(hMem, 0, 0, rcScreen.Width(), rcScreen.Height(), hScreen, rcScreen.left, rcScreen.top, SRCCOPY);
  ::SelectObject(hMem, hOld);
  ::DeleteDC(hMem);
  ::ReleaseDC(nullptr, hScreen);
}

void CTKPopupBar::ReleaseScreenBelow() {
  if (m_hbmScreenBelow) ::DeleteObject(m_hbmScreenBelow);
  // Reset so that a second call, or the test in Animate, finds no stale handle.
  m_hbmScreenBelow = nullptr;
}

void CTKPopupBar::Animate() {
  CTKCommandBar* pParentBar = GetParentCommandBar();
  const TKPopupAnimation kind = m_pendingAnimation;
  // Used once: a later call without a new MoveToPoint does not animate again.
  m_pendingAnimation = TKPopupAnimation::None;
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  if (pPaintManager && kind != TKPopupAnimation::None && m_hbmScreenBelow) {
    CRect rcClient;
    GetClientRect(&rcClient);
    CClientDC dcWindow(this);
    // The screen as it was under the popup first, so the animation starts from it.
    CDC dcScreen;
    dcScreen.CreateCompatibleDC(&dcWindow);
    HGDIOBJ hOld = ::SelectObject(dcScreen.GetSafeHdc(), m_hbmScreenBelow);
    dcWindow.BitBlt(0, 0, rcClient.Width(), rcClient.Height(), &dcScreen, 0, 0, SRCCOPY);
    ::SelectObject(dcScreen.GetSafeHdc(), hOld);
    // The region has to be in place before the first frame, or the corners outside it would be
    // painted too.
    pPaintManager->SetCommandBarRegion(this);
    {
      CTKBufferDC dcBuffer(dcWindow.GetSafeHdc(), rcClient);
      DrawCommandBar(&dcBuffer, rcClient);
      pPaintManager->AnimatePopupBar(&dcWindow, &dcBuffer, rcClient, static_cast<int>(kind));
    }
    ::ValidateRect(m_hWnd, nullptr);
  } else if (pPaintManager) {
    pPaintManager->SetCommandBarRegion(this);
  }
  ReleaseScreenBelow();
  // Done even when nothing was animated, so the next popup from the same bar opens at once.
  if (pParentBar) pParentBar->ClearMouseTrackingEntered();
}

// ---- keys and mouse ----

int CTKPopupBar::HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) {
  // The drag loops read their keys themselves.
  if (m_bTrackingResize || m_bTearOffDragging) return kTKKeyToWindow;
  return CTKCommandBar::HandleHookedMessage(hWnd, nMessage, wParam, lParam, lResult);
}

int CTKPopupBar::OnHookKeyDown(UINT nChar, LPARAM lParam) {
  if (m_bHiddenCommands && nChar == VK_DOWN) {
    const BOOL bCtrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    // The next command wraps round to the top: the selection is the last.
    const int nNext = m_pControls->GetNext(m_nSelected, +1);
    // Ctrl+Down expands at once, plain Down only when it would wrap: from control 5 the next being
    // 0 counts, and so does a lone command whose next is itself. The base class then handles the
    // key on the full menu.
    if (bCtrl || (m_nSelected != -1 && nNext != -1 && nNext <= m_nSelected)) ExpandBar();
  }
  return CTKCommandBar::OnHookKeyDown(nChar, lParam);
}

void CTKPopupBar::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_nLockCount > 0 || GetMouseManager()->IsMouseMoveLocked()) return;
  CRect rcClient;
  GetClientRect(&rcClient);
  if (rcClient.PtInRect(point)) {
    // The item that opened the popup stays highlighted.
    if (CTKCommandBar* pParentBar = GetParentCommandBar(); pParentBar && m_pControlPopup)
      pParentBar->SetSelected(m_pControlPopup->GetIndex(), FALSE);
  }
  if (m_bScrolling) OnScrollButtonsHover(point);
  if (m_bTearOffPopup) OnTearOffHover(point);
  CTKCommandBar::OnMouseMove(nFlags, point);
}

void CTKPopupBar::OnLButtonDown(UINT nFlags, CPoint point) {
  // The tear-off strip is asked first, then the resize grip; only a press outside both reaches the
  // controls.
  if (m_bTearOffPopup && OnTearOffButtonDown(point)) return;
  if (m_nResizeMode != kTKResizeNone && !m_rcResizeGrip.IsRectEmpty()) {
    CRect rcActive = m_rcResizeGrip;
    // When both directions can be resized only a square at the right end reacts: a grip from 2 to
    // 198 that is 12 high is active from 186.
    if (m_nResizeMode != kTKResizeHeight) rcActive.left = rcActive.right - rcActive.Height();
    if (rcActive.PtInRect(point)) {
      // The loop dispatches messages whose handlers may let go of the bar.
      const CTKRefPtr<CTKPopupBar> hold(this);
      {
        // Ends with this block, so the repeated mouse move below is handled again and the
        // selection catches up with the cursor.
        const auto suspend = GetMouseManager()->Suspend();
        TrackResize();
      }
      CTKMouseManager::RepeatMouseMove();
      return;
    }
  }
  CTKCommandBar::OnLButtonDown(nFlags, point);
}

BOOL CTKPopupBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (m_nResizeMode != kTKResizeNone && !m_rcResizeGrip.IsRectEmpty()) {
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    if (m_rcResizeGrip.PtInRect(pt)) {
      // In a mirrored window the grip's corner is at the bottom left, which needs the other
      // diagonal cursor.
      const BOOL bRtl = (::GetWindowLong(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
      LPCTSTR cursor = m_nResizeMode == kTKResizeHeight ? IDC_SIZENS : bRtl ? IDC_SIZENESW : IDC_SIZENWSE;
      ::SetCursor(::LoadCursor(nullptr, cursor));
      return TRUE;
    }
  }
  return CTKCommandBar::OnSetCursor(pWnd, nHitTest, message);
}

void CTKPopupBar::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kScrollDownTimerId || nIDEvent == kScrollUpTimerId) {
    StepScroll(nIDEvent);
    return;
  }
  if (OnTearOffTimer(nIDEvent)) return;
  if (nIDEvent == kExpandDelayTimerId) {
    ::KillTimer(m_hWnd, kExpandDelayTimerId);
    CTKControl* pSelected = GetControl(m_nSelected);
    // The selection may have moved on since the timer was set, so the menu expands only if the
    // button is still selected.
    if (pSelected && pSelected->GetID() == kExpandButtonId) {
      const CTKRefPtr<CTKControl> hold(pSelected);
      pSelected->OnExecute();
    }
    return;
  }
  CTKCommandBar::OnTimer(nIDEvent);
}

// The click is still delivered, but the frame keeps the activation and the keyboard focus.
int CTKPopupBar::OnMouseActivate(CWnd*, UINT, UINT) { return MA_NOACTIVATE; }

BOOL CTKPopupBar::OnNcActivate(BOOL bActive) {
  // The popup's frame never shows as active.
  if (bActive) return TRUE;
  return CTKCommandBar::OnNcActivate(bActive);
}

LRESULT CTKPopupBar::OnFloatStatus(WPARAM wParam, LPARAM) {
  // Answers the framework's question whether the frame should be drawn active along with this
  // popup; the style bit from CreatePopupWindow makes the answer yes.
  return (wParam & FS_SYNCACTIVE) && (::GetWindowLong(m_hWnd, GWL_STYLE) & kSyncActiveStyle) ? 1 : 0;
}

// ---- drawing ----

BOOL CTKPopupBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CTKPopupBar::OnPaint() {
  // Through the bar's image, so that menus cross-fade like every bar.
  CTKCommandBar::OnPaint();
}

// Paints from back to front: background, gripper, controls, then the tear-off and resize grips.
// The animations call it with a buffer DC, so it must draw only through pDC.
void CTKPopupBar::DrawCommandBar(CDC* pDC, CRect /*rcClipBox*/) {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  if (!pPaintManager) return;
  // A control's drawing may change the look; this one lives until the end.
  const CTKRefPtr<CTKBarPaintManager> hold(pPaintManager);
  CFont* pFont = pPaintManager->GetCommandBarFont(this);
  CGdiObject* pOldFont = pFont ? pDC->SelectObject(pFont) : nullptr;
  pDC->SetBkMode(TRANSPARENT);
  // Through the bar, so that a bar with a background of its own gets it.
  FillCommandBarEntry(pDC);
  // A menu's gripper is its icon column in the looks that shade one.
  if (GetShowGripper() || m_barPosition == TKBarPosition::Floating)
    pPaintManager->DrawCommandBarGripper(pDC, this, TRUE);
  DrawControls(pDC, pPaintManager);
  if (m_bTearOffPopup && GetControlCount() > 0 && !m_rcGripper.IsRectEmpty())
    pPaintManager->DrawTearOffGripper(pDC, m_rcGripper, m_bGripperHot, TRUE);
  if (!m_rcResizeGrip.IsRectEmpty() && m_nResizeMode != kTKResizeNone)
    pPaintManager->DrawResizeGripper(pDC, m_rcResizeGrip, m_nResizeMode);
  if (pOldFont) pDC->SelectObject(pOldFont);
}

void CTKPopupBar::DrawControls(CDC* pDC, CTKBarPaintManager* pPaintManager) {
  BOOL bFirst = TRUE;
  for (int i = 0; i < GetControlCount(); ++i) {
    CTKControl* pControl = GetControl(i);
    if (!pControl->IsVisible()) continue;
    // Separators stand only between visible controls: the first one has none, and neither does one
    // whose wrap flag is set.
    if (!bFirst && pControl->GetBeginGroup() && !pControl->GetWrap())
      pPaintManager->DrawCommandBarSeparator(pDC, this, pControl, TRUE);
    pControl->Draw(pDC);
    bFirst = FALSE;
  }
  // Drawn last, so that the arrows lie over the controls.
  if (m_bScrolling) DrawScrollArrows(pDC);
}

// ---- copies ----

void CTKPopupBar::Copy(CTKCommandBar* pSource, BOOL bRecursive) {
  if (!pSource || pSource == this) return;
  CTKCommandBar::Copy(pSource, bRecursive);
  auto* pPopup = dynamic_cast<CTKPopupBar*>(pSource);
  if (!pPopup) return;
  // Only settings are copied. Window, opening control, placement and scrolling stay with the
  // source, so the copy starts out closed.
  m_bTearOffPopup = pPopup->m_bTearOffPopup;
  m_strTearOffCaption = pPopup->m_strTearOffCaption;
  m_nTearOffId = pPopup->m_nTearOffId;
  m_nTearOffWidth = pPopup->m_nTearOffWidth;
  m_bShowShadow = pPopup->m_bShowShadow;
  m_rcBorders = pPopup->m_rcBorders;
  m_bContextMenu = pPopup->m_bContextMenu;
}

// Makes a plain popup bar; a derived class has to override it so that the copy gets its own type.
CTKPopupBar* CTKPopupBar::Clone(BOOL bRecursive) {
  CTKPopupBar* pBar = CreatePopupBar(GetCommandBars());
  pBar->Copy(this, bRecursive);
  return pBar;
}

#ifndef NDEBUG
// Returns an empty string when all is consistent. In a scrolled menu exactly the controls outside
// the run carry the scroll flag: with 10 controls, first 2 and end 8, those are 0, 1, 8 and 9.
std::string CTKPopupBar::CheckInvariants() const {
  if (std::string s = CTKCommandBar::CheckInvariants(); !s.empty()) return s;
  if (!m_bScrolling) return "";
  if (m_nFirstVisible < 0 || m_nEndIndex > GetControlCount() || m_nFirstVisible > m_nEndIndex)
    return "the scrolled run lies outside the controls";
  for (int i = 0; i < GetControlCount(); ++i) {
    const BOOL bInRun = i >= m_nFirstVisible && i < m_nEndIndex;
    const BOOL bScrolledOut = (GetControl(i)->GetHideFlags() & kTKHideScroll) != 0;
    if (bInRun == bScrolledOut) return "a control's scroll flag disagrees with the scrolled run";
  }
  return "";
}
#endif

// ---- the popup tool bar ----

CTKPopupToolBar::CTKPopupToolBar() { m_barType = TKBarType::Normal; }

CTKPopupToolBar* CTKPopupToolBar::CreatePopupToolBar(CTKCommandBars* pCommandBars) {
  auto* pBar = new CTKPopupToolBar();
  pBar->SetCommandBars(pCommandBars);
  return pBar;
}

// Lays the controls out as a horizontal tool bar instead of a menu column. The length is ignored,
// and no expand button, tear-off strip or resize grip is made.
CSize CTKPopupToolBar::CalcDynamicLayout(int /*nLength*/, DWORD /*dwMode*/) {
  m_bInLayout = TRUE;
  MeasureDC dc;
  UpdateShortcuts();
  const CRect rcBorders = GetBorders();
  // LM_COMMIT makes the controls keep the calculated positions; without it this would only
  // measure.
  const CSize sz = m_pControls->CalcDynamicSize(&dc, m_nMRUWidth, LM_HORZ | LM_COMMIT | kTKLayoutGroups, rcBorders);
  m_rcGripper.SetRect(rcBorders.left, 0, sz.cx - rcBorders.right, rcBorders.top);
  // Cleared so that the inherited mouse, cursor and drawing code finds no resize grip.
  m_rcResizeGrip.SetRectEmpty();
  m_nResizeMode = kTKResizeNone;
  m_bInLayout = FALSE;
  return sz;
}

// Overridden so that the copy is a popup tool bar with this layout and not a plain menu.
CTKPopupBar* CTKPopupToolBar::Clone(BOOL bRecursive) {
  CTKPopupToolBar* pBar = CreatePopupToolBar(GetCommandBars());
  pBar->Copy(this, bRecursive);
  return pBar;
}
