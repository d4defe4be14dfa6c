/*
 * Takes over the non-client area of a site window: its client rectangle, region, hit testing,
 * caption buttons and drawing. Messages reach HandleHookedMessage from EnableFrameTheme until
 * DisableFrameTheme or the window's destruction. While desktop composition is on, most handlers
 * step aside and the system draws the frame. m_szFrameRegion, the size the region was last built
 * for, tells whether a resize still needs work, and m_nLockCount marks the moments when style bits
 * are taken off temporarily. A window-event hook shared by all enabled frames starts a timer that
 * leads back to ResetSystemFrame.
 */
#include "toolkit/commandbars/framehook.h"

#include <algorithm>

#include "platform/framework/afxframe.h"
#include "platform/framework/afxgdi.h"
#include "platform/shell/shellapi.h"
#include "platform/system/modules.h"
#include "platform/window/captureloop.h"
#include "toolkit/commandbars/barframepaintmanager.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/notifyconnection.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/common/systemservices.h"
#include "toolkit/common/winthemewrapper.h"

namespace {

// Style bits for which the system's own procedure reserves or draws frame parts. ResetSystemFrame
// takes them off for a moment, and OnWinEvent looks for them.
constexpr DWORD kSystemFrameBits = WS_DLGFRAME | WS_VSCROLL | WS_HSCROLL;
// Size, place, z-order and activation stay as they are; SWP_FRAMECHANGED alone makes the window
// calculate its frame again.
constexpr DWORD kFrameRefreshFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
// Milliseconds. The hot button is polled because a pointer that leaves the frame quickly need not
// cause another WM_NCMOUSEMOVE.
constexpr UINT kHotTimerDelay = 50;
// Setting a timer that is already running restarts it, so a burst of reorder events ends in one
// reset after the last of them.
constexpr UINT kResetTimerDelay = 100;

// What all hooks of the process share. UI thread only.
struct SharedState {
  UINT nGetFrameHookMessage = 0;
  HWINEVENTHOOK hWinEventHook = nullptr;
  using SetWinEventHookFn = HWINEVENTHOOK (*)(DWORD, DWORD, HMODULE, WINEVENTPROC, DWORD, DWORD, DWORD);
  using UnhookWinEventFn = BOOL (*)(HWINEVENTHOOK);
  SetWinEventHookFn pfnSetWinEventHook = nullptr;
  UnhookWinEventFn pfnUnhookWinEvent = nullptr;
  // The number of enabled frames. The event hook is set when it leaves 0 and removed when it
  // returns there.
  int nWinEventRefs = 0;
  BOOL bAllowComposition = TRUE;
  // Borrowed, not owned; null selects the system's implementation in Composition().
  CTKCommandBarsFrameHook::CCompositionApi* pComposition = nullptr;
};

// Allocated once and not freed, so it is still there for hooks destroyed during process exit.
SharedState& Shared() {
  static auto* state = new SharedState();
  return *state;
}

CTKCommandBarsFrameHook::CCompositionApi* Composition() {
  static CTKCommandBarsFrameHook::CCompositionApi systemApi;
  return Shared().pComposition ? Shared().pComposition : &systemApi;
}

}  // namespace

// ---- composition ----

BOOL CTKCommandBarsFrameHook::CCompositionApi::IsCompositionEnabled() {
  return CTKDwmApiWrapper().DwmIsCompositionEnabled();
}

BOOL CTKCommandBarsFrameHook::CCompositionApi::DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                             LRESULT* pResult) {
  // The desktop's procedure answers TRUE when it handled the message.
  return CTKDwmApiWrapper().DwmDefWindowProc(hwnd, message, wParam, lParam, pResult) == TRUE;
}

void CTKCommandBarsFrameHook::CCompositionApi::ExtendFrameIntoClientArea(HWND hwnd, int nLeft, int nRight, int nTop,
                                                                         int nBottom) {
  // The margins go in the order left, right, top, bottom, not clockwise.
  CTKDwmApiWrapper().DwmExtendFrameIntoClientArea(hwnd, nLeft, nRight, nTop, nBottom);
}

void CTKCommandBarsFrameHook::SetCompositionApi(CCompositionApi* pApi) { Shared().pComposition = pApi; }
// A frame already enabled keeps its mode until ComputeComposition runs again, which happens on the
// next enabling or on WM_DWMCOMPOSITIONCHANGED.
void CTKCommandBarsFrameHook::AllowComposition(BOOL bAllow) { Shared().bAllowComposition = bAllow; }

UINT CTKCommandBarsFrameHook::GetFrameHookMessage() {
  // The same string gives the same number throughout the session. It is kept after the first
  // success; a failed registration leaves 0 and is tried again.
  if (!Shared().nGetFrameHookMessage) Shared().nGetFrameHookMessage = ::RegisterWindowMessageW(u"WM_GETFRAMEHOOK");
  return Shared().nGetFrameHookMessage;
}

// ---- caption buttons ----

int CTKCommandBarsFrameHook::CControlCaptionButton::GetSelected() const {
  return m_pHook->m_pHotButton == this ? kTKSelectedMouse : kTKSelectedNone;
}

int CTKCommandBarsFrameHook::CControlCaptionButton::GetPressed() const {
  // A button dragged off during a press stays the hot one but shows as released, because
  // TrackCaptionButton clears m_bButtonPressed then.
  return m_pHook->m_pHotButton == this && m_pHook->m_bButtonPressed;
}

// ---- life ----

CTKCommandBarsFrameHook::CTKCommandBarsFrameHook() {
  m_pSink = new CTKNotifySink;
  m_nMsgUpdateSkinState = ::RegisterWindowMessageW(u"WM_SKINFRAMEWORK_UPDATESTATE");
  m_nMsgQuerySkinState = ::RegisterWindowMessageW(u"WM_SKINFRAMEWORK_QUERYSTATE");
  GetFrameHookMessage();

  m_pCaptionButtons = CTKRefPtr<CTKControls>::Adopt(new CTKControls());
  // The order of appending is the order of layout from the right edge, so close comes first.
  // Maximise and restore start with the same hit code because they share one place;
  // UpdateCaptionButtons changes restore's code for a minimised window.
  AddCaptionButton(SC_CLOSE, HTCLOSE);
  AddCaptionButton(SC_MAXIMIZE, HTMAXBUTTON);
  AddCaptionButton(SC_RESTORE, HTMAXBUTTON);
  AddCaptionButton(SC_MINIMIZE, HTMINBUTTON);

  if (CTKResourceImages* pImages = GetResourceImages())
    if (CTKNotifyConnection* pConnection = pImages->GetConnection())
      m_pSink->Advise(pConnection, CTKResourceImages::kEventImagesChanged,
                      new CTKNotifySinkClassDelegate<CTKCommandBarsFrameHook>(
                          this, &CTKCommandBarsFrameHook::OnResourceImagesChanged));
}

CTKCommandBarsFrameHook::~CTKCommandBarsFrameHook() {
  // Tells a TrackCaptionButton loop still on the stack that its hook is gone.
  if (m_pAlive) *m_pAlive = false;
  if (m_bEnabled) DisableFrameTheme();
  // A bare pointer into the collection released next, so it is cleared first.
  m_pHotButton = nullptr;
  m_pCaptionButtons.Reset();
  m_pSink->Delete();
}

void CTKCommandBarsFrameHook::AddCaptionButton(int nId, int nHitCode) {
  auto* pButton = new CControlCaptionButton(this);
  // The id is the system command sent on a click, and the help id holds the hit-test code reported
  // for the button.
  pButton->SetID(nId);
  pButton->SetHelpId(nHitCode);
  m_pCaptionButtons->Append(pButton);
}

void CTKCommandBarsFrameHook::EnableFrameTheme(CTKCommandBars* pCommandBars) {
  if (!pCommandBars) {
    DisableFrameTheme();
    return;
  }
  // An enabled hook ignores further calls, even with other command bars; it has to be disabled
  // before it can change its site.
  if (m_bEnabled) return;
  CWnd* pSite = pCommandBars->GetSite();
  if (!pSite || !::IsWindow(pSite->GetSafeHwnd())) return;
  m_pCommandBars = pCommandBars;
  m_hwndSite = pSite->GetSafeHwnd();
  m_bActive = TRUE;
  m_szFrameRegion = CSize(0, 0);
  m_pHotButton = nullptr;
  m_bDelayReloadFrame = FALSE;
  m_bButtonPressed = FALSE;
  // Flag and window handle are set before the hook goes in: HandleHookedMessage ignores messages
  // without them, and the calls below already send some.
  m_bEnabled = TRUE;

  GetHookManager()->AddHook(m_hwndSite, this);
  ::SendMessageW(m_hwndSite, m_nMsgUpdateSkinState, 0, 0);
  // Decided before any geometry, since the border width and the choice between region and margins
  // both depend on it.
  m_bDwmEnabled = ComputeComposition();
  if (!m_bDwmEnabled) ResetSystemFrame();
  else ::SetWindowRgn(m_hwndSite, nullptr, TRUE);

  RefreshFrameRegion();
  // FrameRefresh comes back as WM_WINDOWPOSCHANGED, which would build the same region a second
  // time. The flag lets that handler skip it if size and styles are unchanged.
  m_bRegionJustMade = TRUE;
  FrameRefresh();
  m_bRegionJustMade = FALSE;
  AddWinEventHookRef();
}

void CTKCommandBarsFrameHook::DisableFrameTheme() {
  if (!m_bEnabled) return;
  m_pCommandBars = nullptr;
  m_pHotButton = nullptr;
  m_bDelayReloadFrame = FALSE;
  m_bButtonPressed = FALSE;
  m_bEnabled = FALSE;
  // Unhooked before the messages below, so they reach the window's own procedure and the system's
  // frame comes back.
  GetHookManager()->RemoveClient(this);
  if (::IsWindow(m_hwndSite)) {
    if (m_bDwmEnabled) Composition()->ExtendFrameIntoClientArea(m_hwndSite, 0, 0, 0, 0);
    ::SendMessageW(m_hwndSite, m_nMsgUpdateSkinState, 0, 0);
    ::SetWindowRgn(m_hwndSite, nullptr, TRUE);
    FrameRefresh();
  }
  // Cleared only now, because FrameRefresh and the calls above still need the handle.
  m_hwndSite = nullptr;
  m_bDwmEnabled = FALSE;
  ReleaseWinEventHookRef();
}

// The short way out for a window being destroyed: timers, hook and event reference are given up,
// but no region or frame is restored. With m_bEnabled cleared, the destructor does not release the
// reference again.
void CTKCommandBarsFrameHook::ForgetFrame() {
  ::KillTimer(m_hwndSite, kTKFrameHookHotTimer);
  ::KillTimer(m_hwndSite, kTKFrameHookResetTimer);
  GetHookManager()->RemoveClient(this);
  m_pCommandBars = nullptr;
  m_pHotButton = nullptr;
  m_bDelayReloadFrame = FALSE;
  m_bButtonPressed = FALSE;
  m_bEnabled = FALSE;
  m_hwndSite = nullptr;
  m_bDwmEnabled = FALSE;
  ReleaseWinEventHookRef();
}

// ---- queries ----

DWORD CTKCommandBarsFrameHook::GetStyle(BOOL bExStyle) const {
  // A missing window reads as style 0, so the callers' bit tests simply fail.
  if (!::IsWindow(m_hwndSite)) return 0;
  return static_cast<DWORD>(::GetWindowLongW(m_hwndSite, bExStyle ? GWL_EXSTYLE : GWL_STYLE));
}

BOOL CTKCommandBarsFrameHook::IsMDIMaximized() const {
  // A maximised MDI child shows no frame of its own. It gets no region, and its WM_NCPAINT draws
  // nothing.
  return (GetStyle() & WS_MAXIMIZE) && (GetStyle(TRUE) & WS_EX_MDICHILD);
}

BOOL CTKCommandBarsFrameHook::IsCaptionVisible() const {
  // Only a ribbon docked at the top draws the caption instead.
  CTKToolBar* pMenuBar = m_pCommandBars ? m_pCommandBars->GetMenuBar() : nullptr;
  return !(pMenuBar && pMenuBar->IsFrameCaptionDrawn());
}

CTKBarPaintManager* CTKCommandBarsFrameHook::GetPaintManager() const {
  // Without command bars, as after disabling, the current global look is used.
  return m_pCommandBars ? m_pCommandBars->GetPaintManager() : CTKBarPaintManager::GetCurrent();
}

CTKBarFramePaintManager* CTKCommandBarsFrameHook::GetFramePaintManager() const {
  CTKBarPaintManager* pLook = GetPaintManager();
  return pLook ? pLook->GetFramePaintManager() : nullptr;
}

int CTKCommandBarsFrameHook::GetCaptionHeight() const {
  CTKBarFramePaintManager* pPainter = GetFramePaintManager();
  const int nCaption = pPainter ? pPainter->GetCaptionHeight() : ::GetSystemMetrics(SM_CYCAPTION);
  // Counted from the window's top edge, so the upper border is included: a caption of 22 with a
  // border of 8 gives 30. Callers that have already removed the border subtract it again.
  return nCaption + m_nFrameBorder;
}

// The height is written only when the answer is TRUE.
BOOL CTKCommandBarsFrameHook::HasStatusBar(int* pHeight) const {
  CTKBarFramePaintManager* pPainter = GetFramePaintManager();
  if (!pPainter || !pPainter->IsStatusBarInFrame() || !::IsWindow(m_hwndSite)) return FALSE;
  // The status bar is optional and known only by its window: its id and
  // its class.
  const HWND hwndStatus = ::GetDlgItem(m_hwndSite, AFX_IDW_STATUS_BAR);
  if (!hwndStatus || !(::GetWindowLongW(hwndStatus, GWL_STYLE) & WS_VISIBLE)) return FALSE;
  WCHAR szClass[32] = {};
  ::GetClassNameW(hwndStatus, szClass, 32);
  // Another window may carry the same id; without this class it does not count as part of the
  // frame.
  if (CString(szClass) != CString(u"TKStatusBar")) return FALSE;
  CTKBarPaintManager* pLook = GetPaintManager();
  if (!pLook || !pLook->m_bThemedStatusBar) return FALSE;
  if (pHeight) {
    CRect rc;
    ::GetWindowRect(hwndStatus, &rc);
    *pHeight = rc.Height();
  }
  return TRUE;
}

CSize CTKCommandBarsFrameHook::WindowSize() const {
  CRect rc;
  ::GetWindowRect(m_hwndSite, &rc);
  return rc.Size();
}

CPoint CTKCommandBarsFrameHook::ScreenToFrame(CPoint pt) const {
  // Frame coordinates start at the window's top-left corner, not the client area's. Button
  // rectangles use the same origin.
  CTKDrawHelpers::ScreenToWindow(CWnd::FromHandle(m_hwndSite), &pt);
  return pt;
}

BOOL CTKCommandBarsFrameHook::ComputeComposition() const {
  // Child windows are left out because composition draws frames for top-level windows only.
  if (!Shared().bAllowComposition || (GetStyle() & WS_CHILD)) return FALSE;
  return Composition()->IsCompositionEnabled();
}

// ---- geometry and drawing ----

void CTKCommandBarsFrameHook::FrameRefresh() {
  if (::IsWindow(m_hwndSite)) ::SetWindowPos(m_hwndSite, nullptr, 0, 0, 0, 0, kFrameRefreshFlags);
}

void CTKCommandBarsFrameHook::UpdateFrameRegion(int cx, int cy, BOOL bForce) {
  // Setting a region sends position messages back to this window, and the flag stops them from
  // starting another update.
  if (m_bInUpdateRegion || !::IsWindow(m_hwndSite)) return;
  // A style change can alter the border at the same size, so such callers pass bForce.
  if (!bForce && m_szFrameRegion == CSize(cx, cy)) return;
  m_bInUpdateRegion = TRUE;

  CRect rcAdjusted(0, 0, cx, cy);
  ::AdjustWindowRectEx(&rcAdjusted, GetStyle(), FALSE, GetStyle(TRUE));
  // The adjustment grows an empty frame outwards from 0, so the left edge becomes minus the border
  // width: -8 gives 8.
  m_nFrameBorder = -rcAdjusted.left;

  if (m_bDwmEnabled) {
    if (!(GetStyle() & WS_MAXIMIZE)) m_nFrameBorder = 4;
    UpdateDwmFrame();
  } else {
    HRGN hRegion = nullptr;
    if (IsMDIMaximized()) {
      hRegion = nullptr;
    } else if (GetStyle() & WS_MAXIMIZE) {
      // A maximised window reaches past the screen by its border, and the region cuts that off.
      // With a border of 8 and a width of 1936, columns 8 to 1928 remain, which is 1920. With a
      // client edge, 2 of the border belong to that edge and are kept.
      const int d = m_nFrameBorder - ((GetStyle(TRUE) & WS_EX_CLIENTEDGE) ? 2 : 0);
      hRegion = ::CreateRectRgn(d, d, cx - d, cy - d);
    } else if (CTKBarFramePaintManager* pPainter = GetFramePaintManager()) {
      hRegion = pPainter->CalcFrameRegion(this, cx, cy);
    }
    // The window takes the region over.
    ::SetWindowRgn(m_hwndSite, hRegion, TRUE);
  }
  m_szFrameRegion = CSize(cx, cy);
  // Kept for WM_WINDOWPOSCHANGED, which compares them to see whether the region still fits.
  m_dwRegionStyle = GetStyle();
  m_dwRegionExStyle = GetStyle(TRUE);
  m_bInUpdateRegion = FALSE;
}

void CTKCommandBarsFrameHook::RefreshFrameRegion() {
  if (!::IsWindow(m_hwndSite)) return;
  const CSize sz = WindowSize();
  UpdateFrameRegion(sz.cx, sz.cy, TRUE);
}

void CTKCommandBarsFrameHook::UpdateDwmFrame() {
  if (!::IsWindow(m_hwndSite)) return;
  // When the ribbon draws the caption, the system's frame is extended down over that band;
  // otherwise the system keeps its own caption and needs no margin.
  const int nTop = IsCaptionVisible() ? 0 : GetCaptionHeight();
  Composition()->ExtendFrameIntoClientArea(m_hwndSite, 0, 0, nTop, 0);
}

void CTKCommandBarsFrameHook::ResetSystemFrame() {
  if (m_bDwmEnabled || !::IsWindow(m_hwndSite)) return;
  const DWORD dwStyle = GetStyle();
  if (!(dwStyle & kSystemFrameBits)) return;
  // While the count is raised, HandleHookedMessage swallows style and paint messages but lets
  // WM_NCCALCSIZE through. The window's own procedure thus calculates a frame without these bits.
  ++m_nLockCount;
  ::SetWindowLongW(m_hwndSite, GWL_STYLE, static_cast<LONG>(dwStyle & ~kSystemFrameBits));
  // A working copy only: the result of the calculation is dropped and the window does not move.
  CRect rc;
  ::GetWindowRect(m_hwndSite, &rc);
  ::SendMessageW(m_hwndSite, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
  // The message may have destroyed the window, so it is checked before the bits go back.
  if (::IsWindow(m_hwndSite)) ::SetWindowLongW(m_hwndSite, GWL_STYLE, static_cast<LONG>(dwStyle));
  --m_nLockCount;
  RedrawFrame();
}

void CTKCommandBarsFrameHook::DrawFrameNow(HDC hdc) {
  CTKBarFramePaintManager* pPainter = GetFramePaintManager();
  if (!pPainter || !hdc) return;
  CDC dc;
  dc.Attach(hdc);
  pPainter->DrawFrame(&dc, this);
  // The device context belongs to the caller; left attached, the CDC would delete it on return.
  dc.Detach();
}

void CTKCommandBarsFrameHook::RedrawFrame() {
  if (m_bDwmEnabled || !::IsWindow(m_hwndSite)) return;
  // A hidden frame is drawn when it is shown (its whole frame is painted
  // then): the next frame paint must not be skipped.
  if (!(GetStyle() & WS_VISIBLE)) {
    m_nSkipNCPaint = 0;
    return;
  }
  if (HDC hdc = ::GetWindowDC(m_hwndSite)) {
    DrawFrameNow(hdc);
    ::ReleaseDC(m_hwndSite, hdc);
  }
}

void CTKCommandBarsFrameHook::RecalcFrameLayout() {
  // No real size matches 0 by 0, so the WM_WINDOWPOSCHANGED caused by FrameRefresh takes the
  // window as resized, builds the region anew and redraws.
  m_szFrameRegion = CSize(0, 0);
  m_bDelayReloadFrame = FALSE;
  if (!::IsWindow(m_hwndSite)) return;
  FrameRefresh();
  RecalcSiteLayout();
}

void CTKCommandBarsFrameHook::RecalcSiteLayout() {
  if (!::IsWindow(m_hwndSite)) return;
  // Only a lasting wrapper can be a frame class. Other windows get a WM_SIZE with their present
  // client size, which makes them lay out as after a resize.
  if (auto* pFrame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(m_hwndSite))) {
    pFrame->RecalcLayout(FALSE);
  } else {
    CRect rc;
    ::GetClientRect(m_hwndSite, &rc);
    ::SendMessageW(m_hwndSite, WM_SIZE, 0, MAKELPARAM(rc.Width(), rc.Height()));
  }
  RedrawRibbon();
}

CTKCommandBar* CTKCommandBarsFrameHook::GetRibbonBar() const {
  CTKToolBar* pMenuBar = m_pCommandBars ? m_pCommandBars->GetMenuBar() : nullptr;
  return pMenuBar && pMenuBar->IsRibbonBar() ? pMenuBar : nullptr;
}

void CTKCommandBarsFrameHook::DrawRibbonFrameBorder(CDC* pDC) {
  if (CTKCommandBar* pRibbon = GetRibbonBar(); pRibbon && pDC) pRibbon->DrawFrameBorders(pDC);
}

void CTKCommandBarsFrameHook::RedrawRibbon() {
  if (CTKCommandBar* pRibbon = GetRibbonBar()) pRibbon->Redraw();
}

void CTKCommandBarsFrameHook::PostFrameUpdate() {
  // The work waits for the idle message. Several requests before it lead to one layout, because
  // RecalcFrameLayout clears the flag.
  m_bDelayReloadFrame = TRUE;
  if (::IsWindow(m_hwndSite)) ::PostMessageW(m_hwndSite, WM_IDLEUPDATECMDUI, 0, 0);
}

// First decides for each button whether it shows and is enabled, from the window's styles and
// system menu, then places the visible ones. Needs a current m_nFrameBorder, so it runs after
// UpdateFrameRegion.
void CTKCommandBarsFrameHook::UpdateCaptionButtons() {
  if (!::IsWindow(m_hwndSite)) return;
  const DWORD dwStyle = GetStyle();
  const DWORD dwExStyle = GetStyle(TRUE);
  const BOOL bMinimized = (dwStyle & WS_MINIMIZE) != 0;
  const BOOL bMaximized = (dwStyle & WS_MAXIMIZE) != 0;
  const BOOL bSysMenu = (dwStyle & WS_SYSMENU) != 0;
  const BOOL bToolWindow = (dwExStyle & WS_EX_TOOLWINDOW) != 0;
  // One of the two box styles is enough to show both buttons; the one whose style is missing
  // appears disabled.
  const BOOL bMinMax = !bToolWindow && bSysMenu && (dwStyle & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX));

  BOOL bCloseEnabled = TRUE;
  if (bSysMenu && !bToolWindow)
    if (HMENU hMenu = ::GetSystemMenu(m_hwndSite, FALSE)) {
      const UINT nState = ::GetMenuState(hMenu, SC_CLOSE, MF_BYCOMMAND);
      // The value -1 means the menu has no close item, which leaves the button enabled.
      if (nState != static_cast<UINT>(-1) && (nState & (MF_GRAYED | MF_DISABLED))) bCloseEnabled = FALSE;
    }

  for (int i = 0; i < m_pCaptionButtons->GetCount(); ++i) {
    CTKControl* pButton = m_pCaptionButtons->GetAt(i);
    BOOL bHide = FALSE;
    BOOL bEnabled = TRUE;
    switch (pButton->GetID()) {
      case SC_CLOSE:
        bHide = !bSysMenu;
        bEnabled = bCloseEnabled;
        break;
      case SC_MAXIMIZE:
        bHide = bMaximized || !bMinMax;
        bEnabled = (dwStyle & WS_MAXIMIZEBOX) != 0;
        break;
      case SC_RESTORE:
        // A minimised window shows restore where minimise would be, so it also reports that
        // button's hit code.
        pButton->SetHelpId(bMinimized ? HTMINBUTTON : HTMAXBUTTON);
        if (bMinimized) {
          bHide = !bMinMax;
          bEnabled = (dwStyle & WS_MINIMIZEBOX) != 0;
        } else {
          bHide = !(bMaximized && bMinMax);
          bEnabled = (dwStyle & WS_MAXIMIZEBOX) != 0;
        }
        break;
      case SC_MINIMIZE:
        bHide = bMinimized || !bMinMax;
        bEnabled = (dwStyle & WS_MINIMIZEBOX) != 0;
        break;
      default:
        break;
    }
    pButton->SetHideFlag(kTKHideGeneric, bHide);
    pButton->SetEnabled(bEnabled);
  }

  // Right to left from the top-right corner, square, one after another.
  const int nTop = m_nFrameBorder;
  const int nBottom = GetCaptionHeight() - 3;
  int nRight = WindowSize().cx - 4;
  for (int i = 0; i < m_pCaptionButtons->GetCount(); ++i) {
    CTKControl* pButton = m_pCaptionButtons->GetAt(i);
    // Hidden buttons take no room but keep their old rectangle, which is why hit testing checks
    // visibility first.
    if (!pButton->IsVisible()) continue;
    // With a border of 4 and a caption height of 29 the sides are 26 - 4 = 22. In a window 400
    // wide, close spans 374 to 396 and the next button 352 to 374.
    const CRect rc(nRight - (nBottom - nTop), nTop, nRight, nBottom);
    pButton->SetRect(rc);
    nRight = rc.left;
  }
}

// Hit testing counts disabled buttons too, so that the caption cannot be dragged by them; hovering
// and pressing ask for enabled ones only.
CTKControl* CTKCommandBarsFrameHook::HitTestCaptionButton(CPoint pt, BOOL bEnabledOnly) const {
  for (int i = 0; i < m_pCaptionButtons->GetCount(); ++i) {
    CTKControl* pButton = m_pCaptionButtons->GetAt(i);
    if (!pButton->IsVisible() || (bEnabledOnly && !pButton->GetEnabled())) continue;
    if (pButton->GetRect().PtInRect(pt)) return pButton;
  }
  return nullptr;
}

void CTKCommandBarsFrameHook::SetHotButton(CTKControl* pButton) {
  // Moves within one button end here and cause no repaint.
  if (pButton == m_pHotButton) return;
  m_pHotButton = pButton;
  RedrawFrame();
}

// ---- the caption button's press ----

void CTKCommandBarsFrameHook::TrackCaptionButton(CTKControl* pButton) {
  // Copied because the member may be cleared, or the whole hook deleted, while the loop runs.
  const HWND hwnd = m_hwndSite;
  if (!::IsWindow(hwnd)) return;
  // A flag on the stack survives the hook. After a message has been dispatched it has to be asked
  // before any member is read.
  bool bAlive = true;
  bool* pOuterAlive = m_pAlive;
  m_pAlive = &bAlive;
  // Escape is the window's (the loop ends on the button only).
  pv::CaptureLoop loop(hwnd, pv::CaptureRules{.escapeCancels = false, .check = pv::CaptureCheck::BeforeEachMessage});
  m_pHotButton = pButton;
  m_bButtonPressed = TRUE;
  RedrawFrame();
  GetMouseManager()->LockMouseMove(TRUE);

  const pv::CaptureEnd end = loop.Run([&](MSG& msg) {
    if (msg.message == WM_MOUSEMOVE) {
      const BOOL bInside = pButton->GetRect().PtInRect(ScreenToFrame(CPoint(msg.pt)));
      // Redraws only when the pointer crosses the button's edge, not on each move.
      if (bInside != m_bButtonPressed) {
        m_bButtonPressed = bInside;
        RedrawFrame();
      }
    } else {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    // A handler may have destroyed the frame (and this hook).
    return bAlive ? pv::CaptureStep::Swallow : pv::CaptureStep::Stop;
  });
  // A click needs the button released while the pointer is inside. bAlive is tested before
  // m_bButtonPressed, since the member cannot be read once the hook is gone.
  const BOOL bClick = end == pv::CaptureEnd::ButtonUp && bAlive && m_bButtonPressed;

  // Undone before the test of bAlive, because the lock would otherwise outlast a deleted hook.
  GetMouseManager()->LockMouseMove(FALSE);
  loop.ReleaseCapture();
  if (!bAlive) return;
  m_pAlive = pOuterAlive;
  m_bButtonPressed = FALSE;
  m_pHotButton = nullptr;
  RedrawFrame();
  // Sent last, with the press state already reset: closing can destroy the window and this hook,
  // and no member is used afterwards.
  if (bClick && ::IsWindow(hwnd)) ::SendMessageW(hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(pButton->GetID()), 0);
}

// ---- the message filter ----

LRESULT CTKCommandBarsFrameHook::OnNcHitTest(LPARAM lParam) {
  CTKHookManager* pManager = GetHookManager();
  const CPoint pt = ScreenToFrame(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
  LRESULT lHit = pManager->CallOriginalProc();
  if (!IsCaptionVisible()) {
    if (!m_bDwmEnabled) {
      const DWORD dwStyle = GetStyle();
      // With a client edge the lowest pixel row is reported as a plain border; it is turned into
      // the bottom sizing edge so that the window can be resized there.
      if ((GetStyle(TRUE) & WS_EX_CLIENTEDGE) && (dwStyle & WS_THICKFRAME) && !(dwStyle & WS_MINIMIZE) &&
          pt.y == m_szFrameRegion.cy - 1 && lHit == HTBORDER)
        lHit = HTBOTTOM;
    } else if (pt.y < GetCaptionHeight()) {
      LRESULT lDwm = 0;
      // The composed caption buttons are the desktop's own, so its answer replaces the window's
      // when it has one.
      if (Composition()->DefWindowProc(m_hwndSite, WM_NCHITTEST, 0, lParam, &lDwm)) lHit = lDwm;
    }
    return lHit;
  }
  // The system's button places do not match ours. Its codes become caption here, and the test
  // below then finds the real buttons.
  if (lHit == HTMINBUTTON || lHit == HTMAXBUTTON || lHit == HTCLOSE || lHit == HTHELP) lHit = HTCAPTION;
  if (CTKControl* pButton = HitTestCaptionButton(pt, FALSE)) return pButton->GetHelpId();
  // A point in our caption that the system assigns to nothing. With a small icon 16 wide, x below
  // 23 counts as the system menu if the window has one, and the rest as caption.
  if (lHit == HTNOWHERE && pt.y < GetCaptionHeight())
    lHit = (pt.x < ::GetSystemMetrics(SM_CXSMICON) + 7 && (GetStyle() & WS_SYSMENU)) ? HTSYSMENU : HTCAPTION;
  return lHit;
}

void CTKCommandBarsFrameHook::OnNcCalcSize(WPARAM wParam, LPARAM lParam, LRESULT& lResult) {
  // Both forms start with the rectangle that becomes the client area.
  RECT* pRect = reinterpret_cast<RECT*>(lParam);
  if (!pRect) return;
  // Saved because the original procedure overwrites the rectangle in place.
  const CRect rcWindow(*pRect);
  const DWORD dwStyle = GetStyle();
  if (m_bDwmEnabled) {
    lResult = GetHookManager()->CallOriginalProcWithParams(wParam, lParam);
    // The original procedure has taken the caption off the top; putting it back makes that band
    // client area for the ribbon to draw in.
    if (!IsCaptionVisible()) pRect->top = rcWindow.top;
  } else {
    CRect rc = rcWindow;
    rc.DeflateRect(m_nFrameBorder, m_nFrameBorder);
    if (IsCaptionVisible()) rc.top += GetCaptionHeight() - m_nFrameBorder;
    // A status bar drawn into the frame leaves a thinner lower border. For a window of 800 by 600
    // with border 8 and caption height 30, the client area is 8, 30, 792, 592, and with the status
    // bar its bottom becomes 600 - 5 = 595.
    if (HasStatusBar() && !(dwStyle & WS_MAXIMIZE)) rc.bottom = rcWindow.bottom - std::max(m_nFrameBorder - 3, 1);
    *pRect = rc;
    lResult = 0;
  }
  if ((dwStyle & WS_MAXIMIZE) && !(dwStyle & WS_CHILD)) {
    APPBARDATA abd{};
    abd.cbSize = sizeof(abd);
    // A maximised window covering the full screen would keep an auto-hidden taskbar from noticing
    // the pointer, so one row is left free.
    if (::SHAppBarMessage(ABM_GETSTATE, &abd) & ABS_AUTOHIDE) pRect->bottom -= 1;
  }
}

BOOL CTKCommandBarsFrameHook::OnNcActivate(WPARAM wParam, LPARAM lParam, LRESULT& lResult) {
  BOOL bActive = wParam != FALSE;
  CWnd* pFrame = CWnd::FromHandlePermanent(m_hwndSite);
  // The framework sets this flag to keep a frame looking active while one of its popups has the
  // focus. A disabled window overrides it in the next step.
  if (pFrame && (pFrame->m_nFlags & WF_STAYACTIVE)) bActive = TRUE;
  if (!::IsWindowEnabled(m_hwndSite)) bActive = FALSE;
  const DWORD dwStyle = GetStyle();
  // The system's frame and caption are not drawn under ours: ours, drawn
  // below (or when a hidden frame is shown), covers the whole of them.
  const DWORD dwHidden = dwStyle & (WS_THICKFRAME | WS_CAPTION);
  // Makes HandleHookedMessage swallow the style and paint messages caused by the changes below.
  m_nLockCount = 1;
  if (dwHidden) ::SetWindowLongW(m_hwndSite, GWL_STYLE, static_cast<LONG>(dwStyle & ~dwHidden));
  if (::IsWindowEnabled(m_hwndSite) && (dwStyle & WS_VISIBLE))
    lResult = GetHookManager()->CallOriginalProcWithParams(bActive, 0);
  else lResult = GetHookManager()->CallOriginalProcWithParams(wParam, lParam);
  // The style is read again, since handlers may have changed other bits meanwhile; only the hidden
  // ones are added back.
  if (dwHidden && ::IsWindow(m_hwndSite))
    ::SetWindowLongW(m_hwndSite, GWL_STYLE, static_cast<LONG>(GetStyle() | dwHidden));
  m_nLockCount = 0;
  const BOOL bChanged = bActive != m_bActive;
  if (bChanged) {
    m_bActive = bActive;
    UpdateCaptionButtons();
  }
  // The window manager draws its own frame on activation: ours goes back
  // over it whether or not the state changed.
  RedrawFrame();
  // The ribbon's caption band is the rest of the caption.
  if (bChanged) RedrawRibbon();
  return TRUE;
}

// Has to stay in step with the cases of HandleHookedMessage. Two of the numbers are registered at
// run time, so the set is built on request.
CTKHookMessageSet CTKCommandBarsFrameHook::GetHookedMessages() const {
  return {GetFrameHookMessage(),  m_nMsgQuerySkinState, WM_STYLECHANGING, WM_STYLECHANGED, WM_WINDOWPOSCHANGING,
          WM_WINDOWPOSCHANGED,    WM_NCPAINT,           WM_SIZE,          WM_NCRBUTTONUP,  WM_NCLBUTTONDOWN,
          WM_NCMOUSEMOVE,         WM_TIMER,             WM_NCHITTEST,     WM_SETTEXT,      WM_NCACTIVATE,
          WM_DWMCOMPOSITIONCHANGED, WM_NCCALCSIZE,      WM_GETMINMAXINFO, WM_SYSCOMMAND,   WM_PRINT,
          WM_IDLEUPDATECMDUI,     WM_DESTROY};
}

// Returns 1 when the message is answered here with lResult, and 0 to let it go on to the window's
// own procedure. Cases that need that procedure's work first call it themselves and then return 1,
// so it does not run twice.
int CTKCommandBarsFrameHook::HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam,
                                                 LRESULT& lResult) {
  if (!m_bEnabled || hWnd != m_hwndSite) return 0;
  CTKHookManager* pManager = GetHookManager();

  if (!m_bDwmEnabled && m_nLockCount > 0) {
    switch (nMessage) {
      case WM_STYLECHANGING:
      case WM_STYLECHANGED:
      case WM_WINDOWPOSCHANGED:
      case WM_NCPAINT:
        lResult = 0;
        return 1;
      case WM_WINDOWPOSCHANGING:
        // Without this flag the temporary style does not lead to a new frame calculation.
        if (auto* pPos = reinterpret_cast<WINDOWPOS*>(lParam)) pPos->flags &= ~SWP_FRAMECHANGED;
        lResult = 0;
        return 1;
      default:
        break;
    }
  }

  if (nMessage == GetFrameHookMessage()) {
    // OnWinEvent gets from a window to its hook through this answer.
    lResult = reinterpret_cast<LRESULT>(this);
    return 1;
  }
  if (nMessage == m_nMsgQuerySkinState) {
    lResult = 1;
    return 1;
  }

  const DWORD dwStyle = GetStyle();
  switch (nMessage) {
    case WM_WINDOWPOSCHANGING: {
      const auto* pPos = reinterpret_cast<const WINDOWPOS*>(lParam);
      // The system would paint the frame before the new region exists. One WM_NCPAINT is skipped,
      // and the frame is drawn when WM_SIZE or the frame change is handled.
      if (pPos && !(pPos->flags & SWP_NOSIZE) && CSize(pPos->cx, pPos->cy) != m_szFrameRegion && !(dwStyle & WS_CHILD))
        m_nSkipNCPaint = 1;
      return 0;
    }
    case WM_WINDOWPOSCHANGED: {
      const auto* pPos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (pPos && (pPos->flags & SWP_FRAMECHANGED) && !m_bInUpdateRegion) {
        // A resize with a frame change (maximising, restoring) takes its
        // new region here, so WM_SIZE finds nothing to do and the paint
        // after the resize is swallowed: the frame is drawn in its new size
        // now.
        const BOOL bResized = WindowSize() != m_szFrameRegion;
        // True just for the refresh EnableFrameTheme makes right after building the region,
        // provided neither size nor styles changed in between.
        const BOOL bSameFrame = m_bRegionJustMade && !bResized && GetStyle() == m_dwRegionStyle &&
                                GetStyle(TRUE) == m_dwRegionExStyle;
        if (!bSameFrame) RefreshFrameRegion();
        if (bResized) {
          UpdateCaptionButtons();
          RedrawFrame();
        }
      }
      return 0;
    }
    case WM_SIZE:
    case WM_STYLECHANGED: {
      const CSize sz = WindowSize();
      if (sz != m_szFrameRegion || nMessage == WM_STYLECHANGED) {
        UpdateFrameRegion(sz.cx, sz.cy, nMessage == WM_STYLECHANGED);
        UpdateCaptionButtons();
        RedrawFrame();
      }
      // A window can arrive here minimised with WS_MAXIMIZE still set; the bit is cleared so that
      // later style checks do not treat it as maximised.
      if (nMessage == WM_SIZE && wParam == SIZE_MINIMIZED && (GetStyle() & WS_MAXIMIZE))
        ::SetWindowLongW(m_hwndSite, GWL_STYLE, static_cast<LONG>(GetStyle() & ~WS_MAXIMIZE));
      return 0;
    }
    case WM_NCRBUTTONUP:
      if (!IsCaptionVisible() || m_bDwmEnabled || wParam != HTCAPTION) return 0;
      // The menu holds the capture while open, and the hot timer leaves the button alone then, so
      // it would stay lit.
      SetHotButton(nullptr);
      ::SendMessageW(m_hwndSite, WM_POPUPSYSTEMMENU, reinterpret_cast<WPARAM>(m_hwndSite), lParam);
      lResult = 0;
      return 1;
    case WM_NCLBUTTONDOWN: {
      if (!IsCaptionVisible() || m_bDwmEnabled) return 0;
      CTKControl* pButton = HitTestCaptionButton(ScreenToFrame(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))), TRUE);
      if (!pButton) return 0;
      // The hook may no longer exist after this call; what follows touches only the caller's
      // lResult.
      TrackCaptionButton(pButton);
      lResult = 0;
      return 1;
    }
    case WM_NCMOUSEMOVE: {
      if (!IsCaptionVisible() || m_bDwmEnabled) return 0;
      CTKControl* pButton = HitTestCaptionButton(ScreenToFrame(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))), TRUE);
      if (pButton != m_pHotButton) {
        SetHotButton(pButton);
        if (pButton) ::SetTimer(m_hwndSite, kTKFrameHookHotTimer, kHotTimerDelay, nullptr);
        else ::KillTimer(m_hwndSite, kTKFrameHookHotTimer);
      }
      return 0;
    }
    case WM_TIMER:
      if (wParam == kTKFrameHookResetTimer) {
        ResetSystemFrame();
        // A window timer repeats until it is killed, and one reset is enough.
        if (::IsWindow(m_hwndSite)) ::KillTimer(m_hwndSite, kTKFrameHookResetTimer);
        lResult = 0;
        return 1;
      }
      if (wParam == kTKFrameHookHotTimer && !m_bDwmEnabled) {
        // During a press or an open menu the hot button stays as it is, and the timer keeps
        // running to look again later.
        if (::GetCapture()) return 1;
        POINT pt{};
        ::GetCursorPos(&pt);
        if (HitTestCaptionButton(ScreenToFrame(CPoint(pt)), FALSE)) return 1;
        SetHotButton(nullptr);
        ::KillTimer(m_hwndSite, kTKFrameHookHotTimer);
        lResult = 0;
        return 1;
      }
      return 0;
    case WM_NCHITTEST:
      if (IsCaptionVisible() && m_bDwmEnabled) return 0;
      lResult = OnNcHitTest(lParam);
      return 1;
    case WM_SETTEXT:
      // The new title has to be in place before the caption is drawn with it.
      lResult = pManager->CallOriginalProc();
      // The ribbon gives the title its room only while it lays out. The
      // frame's edges around the ribbon's caption show no title: its
      // shape and edges stay as they are.
      if (IsCaptionVisible()) RedrawFrame();
      else if (GetRibbonBar()) RecalcSiteLayout();
      return 1;
    case WM_NCACTIVATE:
      if (m_bDwmEnabled) return 0;
      return OnNcActivate(wParam, lParam, lResult) ? 1 : 0;
    case WM_DWMCOMPOSITIONCHANGED: {
      const BOOL bComposition = ComputeComposition();
      if (bComposition != m_bDwmEnabled) {
        m_bDwmEnabled = bComposition;
        ::SetWindowRgn(m_hwndSite, nullptr, TRUE);
        if (!bComposition) ResetSystemFrame();
        // The frame change comes back as WM_WINDOWPOSCHANGED, which builds the region or extends
        // the margins for the new mode.
        FrameRefresh();
      }
      return 0;
    }
    case WM_NCCALCSIZE:
      if (m_nLockCount != 0) return 0;
      OnNcCalcSize(wParam, lParam, lResult);
      return 1;
    case WM_GETMINMAXINFO: {
      if (m_bDwmEnabled) return 0;
      lResult = pManager->CallOriginalProc();
      if (auto* pInfo = reinterpret_cast<MINMAXINFO*>(lParam)) {
        const int h = GetCaptionHeight() + m_nFrameBorder;
        // Room for three squares of the frame's height plus edges and one system button. With a
        // caption height of 30 and a border of 8, h is 38; edges of 2 and a button size of 22 give
        // 114 + 4 + 22 = 140. The window's own limits are only raised.
        const int nMinWidth = 3 * h + 2 * ::GetSystemMetrics(SM_CXEDGE) + ::GetSystemMetrics(SM_CYSIZE);
        pInfo->ptMinTrackSize.x = std::max<LONG>(pInfo->ptMinTrackSize.x, nMinWidth);
        pInfo->ptMinTrackSize.y = std::max<LONG>(pInfo->ptMinTrackSize.y, h);
      }
      return 1;
    }
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off. Only a
      // child being minimised needs our frame drawn again afterwards.
      if (m_bDwmEnabled || (wParam & 0xFFF0) != SC_MINIMIZE || !(dwStyle & WS_CHILD)) return 0;
      lResult = pManager->CallOriginalProc();
      RedrawFrame();
      return 1;
    case WM_NCPAINT:
      if (m_bDwmEnabled) return 0;
      if (m_nSkipNCPaint > 0) {
        --m_nSkipNCPaint;
      } else if (!IsMDIMaximized()) {
        // States and rectangles are brought up to date first, because the drawing relies on them.
        UpdateCaptionButtons();
        RedrawFrame();
      }
      lResult = 0;
      return 1;
    case WM_PRINT:
      if (m_bDwmEnabled) return 0;
      lResult = pManager->CallOriginalProc();
      // The original procedure has printed the system's frame, and ours goes over it into the same
      // device context.
      if ((lParam & PRF_NONCLIENT) && wParam) DrawFrameNow(reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_IDLEUPDATECMDUI:
      if (m_bDelayReloadFrame) RecalcFrameLayout();
      return 0;
    case WM_DESTROY:
      ForgetFrame();
      return 0;
    default:
      return 0;
  }
}

void CTKCommandBarsFrameHook::OnResourceImagesChanged(UINT, WPARAM, LPARAM) {
  if (!::IsWindow(m_hwndSite) || !m_bEnabled || m_bDwmEnabled) return;
  if (CTKBarPaintManager* pLook = GetPaintManager()) pLook->RefreshMetrics();
  RedrawFrame();
}

// ---- the window-event hook ----

void CTKCommandBarsFrameHook::AddWinEventHookRef() {
  SharedState& shared = Shared();
  // Counted before anything can fail, so that each release has its match even if no event hook
  // could be set.
  if (shared.nWinEventRefs++ > 0) return;
  TKEnsureUser32Module();
  HMODULE hUser32 = ::GetModuleHandleW(u"USER32");
  if (!hUser32) return;
  shared.pfnSetWinEventHook = pv::ProcAs<HWINEVENTHOOK(DWORD, DWORD, HMODULE, WINEVENTPROC, DWORD, DWORD, DWORD)>(
      ::GetProcAddress(hUser32, "SetWinEventHook"));
  shared.pfnUnhookWinEvent = pv::ProcAs<BOOL(HWINEVENTHOOK)>(::GetProcAddress(hUser32, "UnhookWinEvent"));
  // Set only if it can also be removed. Events come from this process alone and, being out of
  // context, arrive through the message loop of the calling thread.
  if (shared.pfnSetWinEventHook && shared.pfnUnhookWinEvent)
    shared.hWinEventHook = shared.pfnSetWinEventHook(EVENT_OBJECT_REORDER, EVENT_OBJECT_REORDER, nullptr,
                                                     &CTKCommandBarsFrameHook::OnWinEvent, ::GetCurrentProcessId(), 0,
                                                     WINEVENT_OUTOFCONTEXT);
}

void CTKCommandBarsFrameHook::ReleaseWinEventHookRef() {
  SharedState& shared = Shared();
  if (shared.nWinEventRefs <= 0 || --shared.nWinEventRefs > 0) return;
  if (shared.hWinEventHook && ::GetModuleHandleW(u"USER32") && shared.pfnUnhookWinEvent)
    shared.pfnUnhookWinEvent(shared.hWinEventHook);
  shared.hWinEventHook = nullptr;
}

void CTKCommandBarsFrameHook::OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hWnd, LONG idObject, LONG, DWORD, DWORD) {
  if (event != EVENT_OBJECT_REORDER || idObject != OBJID_WINDOW || !hWnd) return;
  // Narrows the events to windows known to the hook manager before any message is sent to them.
  if (!GetHookManager()->FindSink(hWnd)) return;
  auto* pHook = reinterpret_cast<CTKCommandBarsFrameHook*>(::SendMessageW(hWnd, GetFrameHookMessage(), 0, 0));
  if (!pHook || pHook->m_bDwmEnabled) return;
  // Deferred by a timer instead of resetting the frame here, so that a series of reordered
  // children costs a single pass.
  if (pHook->GetStyle() & (WS_BORDER | kSystemFrameBits))
    ::SetTimer(hWnd, kTKFrameHookResetTimer, kResetTimerDelay, nullptr);
}
