// The slide-out window: placing it for each step, its timers, painting the
// resize edge, resizing, and closing (deleted on its last release).
#include "toolkit/docking/dockingpaneautohidewnd.h"

#include <algorithm>

#include "platform/framework/afxmsg.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/common/splittertracker.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpaneautohidepanel.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpaneres.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

double CTKDockingPaneAutoHideWnd::m_dAnimationSpeed = -1.0;
UINT CTKDockingPaneAutoHideWnd::m_nAnimationInterval = 16;
// With these defaults a slide takes 128 / 16 = 8 steps, because the negative speed selects the
// duration formula in the constructor.
UINT CTKDockingPaneAutoHideWnd::m_nAnimationDuration = 128;
BOOL CTKDockingPaneAutoHideWnd::m_bCloseAutomatically = TRUE;
int CTKDockingPaneAutoHideWnd::m_nMouseHoverDelay = -1;
UINT CTKDockingPaneAutoHideWnd::m_nMouseCheckInterval = 100;

namespace {

// Colours of the docking look's table the window is painted with.
constexpr int kColorClient = 51;
constexpr int kColorEdgeDark = 18;
constexpr int kColorEdgeShadow = 16;
constexpr int kColorEdgeLight = 20;

CTKDockingPaneManager* ManagerOf(const CTKDockingPaneAutoHidePanel* pPanel) {
  return pPanel ? pPanel->GetDockingPaneManager() : nullptr;
}

// The strip `nExtent` deep along one side of rc (the panel's direction:
// 0 left, 1 right, 2 top, 3 bottom).
CRect SideStrip(CRect rc, int nSide, int nExtent) {
  switch (nSide) {
    case 1:
      rc.left = rc.right - nExtent;
      break;
    case 2:
      rc.bottom = rc.top + nExtent;
      break;
    case 3:
      rc.top = rc.bottom - nExtent;
      break;
    default:
      rc.right = rc.left + nExtent;
      break;
  }
  return rc;
}

}  // namespace

CTKDockingPaneAutoHideWnd::CTKDockingPaneAutoHideWnd(CTKDockingPaneAutoHidePanel* pPanel,
                                                     CTKDockingPaneTabbedContainer* pContainer)
    : m_pPanel(pPanel), m_pContainer(pContainer) {
  m_nDirection = pPanel->GetDirection();
  m_bHoriz = m_nDirection == 2 || m_nDirection == 3;
  CTKDockingPaneManager* pManager = ManagerOf(pPanel);
  CWnd* pSite = GetSiteWnd();
  // Returning here leaves m_hWnd null and m_rcFull empty. PlaceStep, RecalcLayout, CheckMouse and
  // CloseWindow all test m_hWnd first, so such an object stays inert.
  if (!pManager || !pSite || !pManager->GetTopContainer()) return;

  // The wanted extent: the container's docking size and the resize edge,
  // within what the limits leave.
  int nMin = 0, nMax = 0;
  GetLimits(&nMin, &nMax, FALSE);
  const CSize szDocking = pContainer->GetDockingSize();
  const CRect rcLast = pContainer->GetPaneWindowRect();
  int nWanted = static_cast<int>(m_bHoriz ? szDocking.cy : szDocking.cx);
  // Without a stored docking size the container's last rectangle decides, and 200 pixels serve
  // when that is empty too.
  if (nWanted <= 0) nWanted = static_cast<int>(m_bHoriz ? rcLast.Height() : rcLast.Width());
  if (nWanted <= 0) nWanted = 200;
  // The upper limit wins when the two conflict, which std::clamp could not express because it
  // needs an ordered range. A wanted 200 becomes 204 with the edge, and a limit of 150 cuts it to
  // 150 even if nMin is larger.
  const int nExtent = std::max(std::min(nWanted + kResizeEdge, nMax), std::min(nMin, nMax));

  CRect rcTop = pManager->GetTopContainer()->GetPaneWindowRect();
  int nSide = m_nDirection;
  // In a right-to-left layout left and right trade places (1 - 0 = 1, 1 - 1 = 0), while top and
  // bottom stay as they are.
  if (pManager->IsLayoutRTL() && (nSide == 0 || nSide == 1)) nSide = 1 - nSide;
  m_rcFull = SideStrip(rcTop, nSide, nExtent);
  // The sizing cursor only where the edge can be dragged.
  const BOOL bCanResize = !pManager->m_bLockSplitters && nMin < nMax;
  m_hCursor = bCanResize ? GetResourceManager()->LoadCursor(m_bHoriz ? TK_IDC_DOCKINGPANE_HSPLITBAR
                                                                       : TK_IDC_DOCKINGPANE_VSPLITBAR)
                         : ::LoadCursorW(nullptr, IDC_ARROW);
  const DWORD dwExStyle = pSite->GetExStyle() & WS_EX_LAYOUTRTL;
  // The window starts hidden and with no area; PlaceStep gives it its first rectangle and shows
  // it.
  if (!CreateEx(dwExStyle, nullptr, u"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), pSite, 0))
    return;

  if (m_dAnimationSpeed == 0) {
    m_nStepsCount = 1;
  } else if (m_dAnimationSpeed > 0) {
    const int nLength = m_bHoriz ? m_rcFull.Height() : m_rcFull.Width();
    // The step count grows with the distance: speed 0.02 over 204 pixels at a 16 ms interval gives
    // 0.02 * 204 * 50 / 16 = 12.75, cut to 12. The std::max keeps a zero interval from dividing by
    // zero.
    m_nStepsCount = static_cast<int>(m_dAnimationSpeed * nLength * 50 / std::max<UINT>(1, m_nAnimationInterval));
  } else {
    m_nStepsCount = static_cast<int>(m_nAnimationDuration / std::max<UINT>(1, m_nAnimationInterval));
  }
  // The divisions above can truncate to 0, for instance a duration of 10 with an interval of 16,
  // and PlaceStep needs at least one step to divide by.
  m_nStepsCount = std::max(1, m_nStepsCount);
  m_nStep = 0;
  m_bClosing = FALSE;
  if (m_nStepsCount > 1) SetTimer(kTimerSlideOut, m_nAnimationInterval, nullptr);
  // The container is laid out while the window is still hidden, so the first visible step already
  // has its content in place.
  RecalcLayout(FALSE);
  PlaceStep();
  if (pContainer->GetSafeHwnd()) ::ShowWindow(pContainer->GetSafeHwnd(), SW_SHOWNA);
  SetTimer(kTimerMouseCheck, m_nMouseCheckInterval, nullptr);
  m_nCountdown = kCountdown;
}

CTKDockingPaneAutoHideWnd::~CTKDockingPaneAutoHideWnd() {
  // A window that was given its own reference through HoldUntilDestroyed has already gone by now,
  // since that reference is dropped only in PostNcDestroy. This covers an object released without
  // that hold.
  if (m_hWnd) DestroyWindow();
}

CWnd* CTKDockingPaneAutoHideWnd::GetSiteWnd() const {
  CTKDockingPaneManager* pManager = ManagerOf(m_pPanel);
  return pManager ? pManager->GetSite() : nullptr;
}

void CTKDockingPaneAutoHideWnd::PostNcDestroy() {
  // The window's own reference: the object goes with the last one.
  m_pWindowHold.Reset();
}

// ---- placing -------------------------------------------------------------------------------------

BOOL CTKDockingPaneAutoHideWnd::GetLimits(int* pnMin, int* pnMax, BOOL bResizing) const {
  CTKDockingPaneManager* pManager = ManagerOf(m_pPanel);
  CTKDockingPaneBase* pTop = pManager ? pManager->GetTopContainer() : nullptr;
  // On this path the outputs are left untouched, so callers set them to 0 beforehand. A FALSE at
  // the end is different: the limits are filled in but leave no range to drag in.
  if (!pTop || !m_pContainer) return FALSE;
  const CRect rcTop = pTop->GetPaneWindowRect();
  const int nLength = m_bHoriz ? rcTop.Height() : rcTop.Width();
  // The structure starts out with the widest range, so a container that changes nothing in it
  // imposes no limit of its own.
  MINMAXINFO info{};
  info.ptMinTrackSize = {0, 0};
  info.ptMaxTrackSize = {kMaxExtent, kMaxExtent};
  m_pContainer->GetMinMaxInfo(&info);
  const int nMinTrack = static_cast<int>(m_bHoriz ? info.ptMinTrackSize.y : info.ptMinTrackSize.x);
  // A maximum of kMaxExtent or more means unlimited, so the edge is not added to it. For a frame
  // 800 wide, a splitter minimum of 30 and a container that accepts 100 upwards, the limits are
  // 100 + 4 = 104 and 800 - 30 = 770.
  const int nMaxTrack = static_cast<int>(m_bHoriz ? info.ptMaxTrackSize.y : info.ptMaxTrackSize.x);
  // The frame keeps at least a splitter's minimum pane beside the window.
  const int nKeep = pManager->m_nSplitterMinSize;
  *pnMin = std::max(nMinTrack, bResizing ? nKeep : 0) + kResizeEdge;
  *pnMax = std::min(nMaxTrack >= kMaxExtent ? kMaxExtent : nMaxTrack + kResizeEdge, nLength - nKeep);
  return *pnMin < *pnMax;
}

void CTKDockingPaneAutoHideWnd::PlaceStep() {
  if (!m_hWnd) return;
  const int n = std::max(1, m_nStepsCount);
  // Step s shows s + 1 parts out of n, so step 0 is already visible and step n - 1 is the full
  // rectangle. With a width of 204 and 8 steps the first shows 204 / 8 = 25 pixels and the last
  // all 204. Multiplying before dividing keeps the rounding from adding up.
  const int s = std::clamp(m_nStep, 0, n - 1);
  const int w = m_rcFull.Width(), h = m_rcFull.Height();
  CRect rc = m_rcFull;
  int nSide = m_nDirection;
  CTKDockingPaneManager* pManager = ManagerOf(m_pPanel);
  if (pManager && pManager->IsLayoutRTL() && (nSide == 0 || nSide == 1)) nSide = 1 - nSide;
  switch (nSide) {
    case 1:
      // The outer edge stays put and the inner one moves, here leftwards from m_rcFull.right.
      rc.left = m_rcFull.right - (s + 1) * w / n;
      break;
    case 2:
      rc.bottom = m_rcFull.top + (s + 1) * h / n;
      break;
    case 3:
      rc.top = m_rcFull.bottom - (s + 1) * h / n;
      break;
    default:
      rc.right = m_rcFull.left + (s + 1) * w / n;
      break;
  }
  ::SetWindowPos(m_hWnd, HWND_TOP, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // WM_SIZE also leads to RecalcLayout, but it is not sent when a placement keeps the size, so the
  // layout is redone here in any case.
  RecalcLayout(FALSE);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CTKDockingPaneAutoHideWnd::RecalcLayout(BOOL) {
  if (!m_hWnd || !m_pContainer) return;
  CRect rcClient;
  ::GetClientRect(m_hWnd, &rcClient);
  // The full size is used instead of the current client size, so the container keeps its
  // dimensions during the slide and its panes need not reflow at each step.
  const int w = m_rcFull.Width(), h = m_rcFull.Height();
  // The part nearest the outer edge shows first; the inner edge keeps the
  // resize strip.
  CRect rc(0, 0, w, h);
  switch (m_nDirection) {
    case 1:
      rc = CRect(kResizeEdge, 0, w, h);
      break;
    case 2:
      rc = CRect(0, rcClient.Height() - h, w, rcClient.Height() - kResizeEdge);
      break;
    case 3:
      rc = CRect(0, kResizeEdge, w, h);
      break;
    default:
      // The container hangs over the client's left edge and moves in as the window widens. At a
      // client width of 25 and a full width of 204 it spans -179 to 21: 200 pixels wide, with 4
      // left for the edge.
      rc = CRect(rcClient.Width() - w, 0, rcClient.Width() - kResizeEdge, h);
      break;
  }
  // The window is the container's site while it is out.
  AFX_SIZEPARENTPARAMS params{};
  // In the framework's size-parent protocol a null hDWP asks for measuring only, so a non-null
  // value is passed to have the container really placed. The 1 is just a marker, not a handle from
  // BeginDeferWindowPos.
  params.hDWP = reinterpret_cast<HDWP>(1);
  m_pContainer->OnSizeParent(this, rc, &params);
}

// ---- timers --------------------------------------------------------------------------------------

void CTKDockingPaneAutoHideWnd::CheckMouse() {
  // A drag may carry the cursor far outside the window, which must not count as leaving it.
  if (m_bResizing || !m_hWnd) return;
  CPoint pt;
  ::GetCursorPos(&pt);
  CRect rcWnd, rcPanel;
  ::GetWindowRect(m_hWnd, &rcWnd);
  // The comma expression fills rcPanel just before testing it, and only when the panel has a
  // window.
  const BOOL bInPanel = m_pPanel && m_pPanel->GetSafeHwnd() && (::GetWindowRect(m_pPanel->GetSafeHwnd(), &rcPanel), rcPanel.PtInRect(pt));
  // An active container keeps the window out wherever the mouse is.
  const BOOL bActive = m_pContainer && m_pContainer->IsActive();
  if (!bActive && !rcWnd.PtInRect(pt) && !bInPanel) {
    // While another application's or frame's window is active the countdown stands still; it is
    // neither lowered nor refilled.
    if (m_bClosing || !CTKDrawHelpers::IsTopParentActive(this)) return;
    // With the defaults, six checks 100 ms apart pass before the slide back, about 600 ms. A check
    // that finds the mouse inside refills the count.
    if (--m_nCountdown > 0) return;
    CTKDockingPaneManager* pManager = ManagerOf(m_pPanel);
    CTKDockingPane* pPane = m_pContainer ? m_pContainer->GetSelected() : nullptr;
    // A nonzero answer to Collapsing vetoes the slide back. The refilled countdown then delays the
    // next question by another six checks, instead of asking at every one. With automatic closing
    // off the manager is not asked at all.
    if (!m_bCloseAutomatically ||
        (pManager && pPane && pManager->NotifyAction(TKDockingPaneAction::Collapsing, pPane, m_pContainer))) {
      m_nCountdown = kCountdown;
      return;
    }
    m_bClosing = TRUE;
    // Only one of the two slide timers may run, as both move m_nStep. The slide back starts from
    // the step reached so far, even if the window was not fully out.
    KillTimer(kTimerSlideOut);
    SetTimer(kTimerSlideBack, m_nAnimationInterval, nullptr);
    return;
  }
  m_nCountdown = kCountdown;
  if (m_bClosing) {
    // Back inside while sliding back: out again.
    m_bClosing = FALSE;
    KillTimer(kTimerSlideBack);
    SetTimer(kTimerSlideOut, m_nAnimationInterval, nullptr);
  }
}

void CTKDockingPaneAutoHideWnd::OnSlideTimer(UINT_PTR nIDEvent) {
  CTKDockingPaneManager* pManager = ManagerOf(m_pPanel);
  CTKDockingPane* pPane = m_pContainer ? m_pContainer->GetSelected() : nullptr;
  switch (nIDEvent) {
    case kTimerMouseCheck:
      CheckMouse();
      break;
    case kTimerSlideOut:
      if (m_bClosing) break;
      // The final step was placed on the tick before, so this one only ends the slide. With 8
      // steps the constructor places step 0, seven ticks place 1 to 7, and the eighth stops the
      // timer and reports Expanded.
      if (++m_nStep >= m_nStepsCount) {
        m_nStep = m_nStepsCount - 1;
        KillTimer(kTimerSlideOut);
        if (pManager && pPane) pManager->NotifyAction(TKDockingPaneAction::Expanded, pPane, m_pContainer);
      } else {
        PlaceStep();
      }
      break;
    case kTimerSlideBack:
      if (--m_nStep < 0) {
        KillTimer(kTimerSlideBack);
        // The notification has to come before CloseWindow, which gives up the container and clears
        // m_pContainer.
        if (pManager && pPane) pManager->NotifyAction(TKDockingPaneAction::Collapsed, pPane, m_pContainer);
        CloseWindow();
      } else {
        PlaceStep();
      }
      break;
    case kTimerClose:
      KillTimer(kTimerClose);
      CloseWindow();
      break;
    default:
      break;
  }
}

// ---- closing -------------------------------------------------------------------------------------

void CTKDockingPaneAutoHideWnd::ReturnContainer() {
  // The member is cleared first, so messages sent while hiding and moving the container find
  // nothing to lay out, and a second call does nothing.
  CTKDockingPaneTabbedContainer* pContainer = m_pContainer;
  m_pContainer = nullptr;
  if (!pContainer || !pContainer->GetSafeHwnd() || !m_hWnd) return;
  // A container that has meanwhile been given another parent is left alone, neither hidden nor
  // moved.
  if (::GetParent(pContainer->GetSafeHwnd()) != m_hWnd) return;
  ::ShowWindow(pContainer->GetSafeHwnd(), SW_HIDE);
  CTKDockingPaneManager* pManager = ManagerOf(m_pPanel);
  // This must happen before the window is destroyed, because Windows destroys child windows
  // together with their parent.
  pContainer->SetDockingSite(pManager ? pManager->GetSite() : nullptr);
}

void CTKDockingPaneAutoHideWnd::CloseWindow() {
  if (!m_hWnd) return;
  for (UINT_PTR id : {kTimerMouseCheck, kTimerSlideOut, kTimerSlideBack, kTimerClose}) KillTimer(id);
  ::ShowWindow(m_hWnd, SW_HIDE);
  // ReturnContainer finds the manager through m_pPanel, so it has to run before that pointer is
  // cleared below.
  ReturnContainer();
  if (m_pPanel) {
    m_pPanel->ForgetActiveWnd(this);
    m_pPanel->Invalidate();
  }
  // Closed, the window no longer belongs to the panel (which may go first).
  m_pPanel = nullptr;
  // Posting lets the handler that called this finish before the window is destroyed.
  PostMessage(WM_CLOSE);
}

// ---- the window ----------------------------------------------------------------------------------

LRESULT CTKDockingPaneAutoHideWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The panes' controls speak to the frame they belong to, slid out too.
  if (CTKDockingPaneManager* pManager = ManagerOf(m_pPanel)) {
    LRESULT result = 0;
    if (pManager->PassControlMessageToSite(this, message, wParam, lParam, &result)) return result;
  }
  switch (message) {
    case WM_TIMER: {
      // A handler may close the window: it stays alive to the end of this one.
      const CTKRefPtr holdThis(this);
      OnSlideTimer(static_cast<UINT_PTR>(wParam));
      return 0;
    }
    case WM_PAINT: {
      CPaintDC dc(this);
      Paint(&dc);
      return 0;
    }
    // Paint fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND:
      return TRUE;
    case WM_SETCURSOR:
      // wParam names the window under the cursor, so the sizing cursor appears over the bare edge
      // and not over the container's windows.
      if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == m_hWnd && m_hCursor) {
        ::SetCursor(m_hCursor);
        return TRUE;
      }
      break;
    case WM_SIZE:
      RecalcLayout(FALSE);
      return 0;
    case WM_MOUSEMOVE: {
      // The signed macros matter: under capture the coordinates go negative once the cursor is
      // left of or above the window.
      CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (m_bLiveResize) {
        ClientToScreen(&pt);
        ApplyEdge(ExtentFromCursor(pt));
        return 0;
      }
      // A slide back is reversed as soon as the mouse moves over the window, without waiting for
      // the next mouse check.
      if (m_bClosing) CheckMouse();
      return 0;
    }
    case WM_LBUTTONDOWN: {
      CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      ClientToScreen(&pt);
      const CTKRefPtr holdThis(this);
      BeginResize(pt);
      return 0;
    }
    case WM_LBUTTONUP:
      if (m_bLiveResize) EndResize();
      return 0;
    case WM_KEYDOWN:
      // Escape ends the drag but keeps the extent applied last; the size from before the drag is
      // not restored.
      if (m_bLiveResize && wParam == VK_ESCAPE) EndResize();
      return 0;
    case WM_CAPTURECHANGED:
      if (m_bLiveResize && reinterpret_cast<HWND>(lParam) != m_hWnd) EndResize();
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    case WM_DESTROY:
      // This covers a window destroyed without CloseWindow, for instance along with its parent.
      // After CloseWindow both pointers are null and neither call does anything. The child windows
      // still exist during WM_DESTROY, so the container can still be moved out.
      ReturnContainer();
      if (m_pPanel) m_pPanel->ForgetActiveWnd(this);
      break;
    default:
      break;
  }
  return CMiniFrameWnd::WindowProc(message, wParam, lParam);
}

void CTKDockingPaneAutoHideWnd::Paint(CDC* pDC) {
  CRect rc;
  ::GetClientRect(m_hWnd, &rc);
  CTKDockingPaneManager* pManager = ManagerOf(m_pPanel);
  CTKDockingPanePaintManager* pLook = pManager ? pManager->GetPaintManager() : nullptr;
  if (!pLook) return;
  pDC->FillSolidRect(rc, pLook->GetColor(kColorClient));
  // The lines run along the inner edge, inside the strip that RecalcLayout keeps free of the
  // container. For a left window 204 wide, the dark line is column 203 and the shadow column 202.
  switch (m_nDirection) {
    case 1:
      pDC->FillSolidRect(CRect(rc.left + 1, rc.top, rc.left + 2, rc.bottom), pLook->GetColor(kColorEdgeLight));
      break;
    case 2:
      pDC->FillSolidRect(CRect(rc.left, rc.bottom - 1, rc.right, rc.bottom), pLook->GetColor(kColorEdgeDark));
      pDC->FillSolidRect(CRect(rc.left, rc.bottom - 2, rc.right, rc.bottom - 1), pLook->GetColor(kColorEdgeShadow));
      break;
    case 3:
      pDC->FillSolidRect(CRect(rc.left, rc.top + 1, rc.right, rc.top + 2), pLook->GetColor(kColorEdgeLight));
      break;
    default:
      pDC->FillSolidRect(CRect(rc.right - 1, rc.top, rc.right, rc.bottom), pLook->GetColor(kColorEdgeDark));
      pDC->FillSolidRect(CRect(rc.right - 2, rc.top, rc.right - 1, rc.bottom), pLook->GetColor(kColorEdgeShadow));
      break;
  }
}

// ---- resizing ------------------------------------------------------------------------------------

int CTKDockingPaneAutoHideWnd::ExtentFromCursor(CPoint ptScreen) const {
  CWnd* pSite = GetSiteWnd();
  CPoint pt = ptScreen;
  // m_rcFull is in the site's client coordinates, so the cursor is converted to them before
  // measuring.
  if (pSite) ::ScreenToClient(pSite->GetSafeHwnd(), &pt);
  switch (m_nDirection) {
    case 1:
      return m_rcFull.right - pt.x + kResizeEdge / 2;
    case 2:
      return pt.y - m_rcFull.top + kResizeEdge / 2;
    case 3:
      return m_rcFull.bottom - pt.y + kResizeEdge / 2;
    default:
      // Half the edge is added as if the cursor held the middle of the strip: with m_rcFull.left
      // at 0, a cursor at 250 gives 250 + 2 = 252.
      return pt.x - m_rcFull.left + kResizeEdge / 2;
  }
}

void CTKDockingPaneAutoHideWnd::BeginResize(CPoint ptScreen) {
  CTKDockingPaneManager* pManager = ManagerOf(m_pPanel);
  if (!pManager || pManager->m_bLockSplitters || !m_pContainer || m_bResizing) return;
  int nMin = 0, nMax = 0;
  if (!GetLimits(&nMin, &nMax, TRUE)) return;
  CTKDockingPane* pPane = m_pContainer->GetSelected();
  // A nonzero answer vetoes the drag before any state has changed.
  if (pPane && pManager->NotifyAction(TKDockingPaneAction::SplitterResizing, pPane, m_pContainer)) return;
  // Set before the tracker runs, because its loop still delivers the mouse-check timer and
  // CheckMouse must ignore it.
  m_bResizing = TRUE;
  if (pManager->m_bUseSplitterTracker) {
    // The outline's loop dispatches messages: a handler may close the pane.
    const CTKRefPtr holdPane(pPane);
    CWnd* pSite = GetSiteWnd();
    CRect rcFull = m_rcFull;
    ::MapWindowPoints(pSite->GetSafeHwnd(), nullptr, reinterpret_cast<LPPOINT>(&rcFull), 2);
    // rcBar is the edge where it lies now, and rcAvail is the range it may travel, both in screen
    // coordinates.
    CRect rcBar = rcFull, rcAvail = rcFull;
    switch (m_nDirection) {
      case 1:
        rcBar.right = rcBar.left + kResizeEdge;
        rcAvail.left = rcFull.right - nMax;
        rcAvail.right = rcFull.right - nMin + kResizeEdge;
        break;
      case 2:
        rcBar.top = rcBar.bottom - kResizeEdge;
        rcAvail.top = rcFull.top + nMin - kResizeEdge;
        rcAvail.bottom = rcFull.top + nMax;
        break;
      case 3:
        rcBar.bottom = rcBar.top + kResizeEdge;
        rcAvail.top = rcFull.bottom - nMax;
        rcAvail.bottom = rcFull.bottom - nMin + kResizeEdge;
        break;
      default:
        rcBar.left = rcBar.right - kResizeEdge;
        // The bar's far side marks the extent, hence the edge subtracted here. With left 0, nMin
        // 34 and nMax 770 the range is 30 to 770: the bar at its lowest covers 30 to 34, which is
        // exactly nMin.
        rcAvail.left = rcFull.left + nMin - kResizeEdge;
        rcAvail.right = rcFull.left + nMax;
        break;
    }
    CTKSplitterTracker tracker;
    const BOOL bAccepted = tracker.Track(this, rcAvail, rcBar, ptScreen, !m_bHoriz);
    // The window may have been closed inside the tracker's loop, so both members are tested again.
    // Track leaves the accepted position in rcBar.
    if (bAccepted && m_hWnd && m_pContainer) {
      int nExtent = 0;
      switch (m_nDirection) {
        case 1:
          nExtent = rcFull.right - rcBar.left;
          break;
        case 2:
          nExtent = rcBar.bottom - rcFull.top;
          break;
        case 3:
          nExtent = rcFull.bottom - rcBar.top;
          break;
        default:
          nExtent = rcBar.right - rcFull.left;
          break;
      }
      ApplyEdge(nExtent);
    }
    m_bResizing = FALSE;
    // Sent after a cancelled drag as well, so a listener told of SplitterResizing also hears of
    // the end.
    if (pPane) pManager->NotifyAction(TKDockingPaneAction::SplitterResized, pPane, m_pContainer);
    return;
  }
  // From here WM_MOUSEMOVE applies the extent continuously, and m_bResizing stays set until
  // EndResize. Capture keeps the moves coming when the cursor leaves the window.
  m_bLiveResize = TRUE;
  SetCapture();
}

void CTKDockingPaneAutoHideWnd::EndResize() {
  if (!m_bLiveResize) return;
  // The flag is cleared before the capture is released, since ReleaseCapture sends
  // WM_CAPTURECHANGED, which would otherwise call EndResize again.
  m_bLiveResize = FALSE;
  m_bResizing = FALSE;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  CTKDockingPaneManager* pManager = ManagerOf(m_pPanel);
  CTKDockingPane* pPane = m_pContainer ? m_pContainer->GetSelected() : nullptr;
  if (pManager && pPane) pManager->NotifyAction(TKDockingPaneAction::SplitterResized, pPane, m_pContainer);
}

void CTKDockingPaneAutoHideWnd::ApplyEdge(int nExtent) {
  int nMin = 0, nMax = 0;
  if (!m_pContainer || !GetLimits(&nMin, &nMax, TRUE)) return;
  // GetLimits returned TRUE, so nMin is below nMax as std::clamp requires. With a minimum of 34, a
  // cursor extent of 20 gives 34 and a stored docking size of 30.
  nExtent = std::clamp(nExtent, nMin, nMax);
  CSize sz = m_pContainer->GetDockingSize();
  // The docking size excludes the edge, which the constructor adds back next time. The other
  // dimension is kept.
  if (m_bHoriz) sz.cy = nExtent - kResizeEdge;
  else sz.cx = nExtent - kResizeEdge;
  m_pContainer->SetDockingSize(sz);
  m_rcFull = SideStrip(m_rcFull, m_nDirection, nExtent);
  // Resizing shows the window fully out at once; a slide-out still running ends on its next tick.
  m_nStep = m_nStepsCount - 1;
  PlaceStep();
}
