#include "toolkit/commandbars/minitoolbar.h"

#include <algorithm>

#include "platform/framework/afxapp.h"
#include "platform/gdi/wingdi.h"
#include "platform/system/modules.h"
#include "platform/window/desktopcaps.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/common/hookmanager.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/multimonitor.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/shadowmanager.h"
#include "toolkit/common/systemservices.h"

IMPLEMENT_SERIAL(CTKMiniToolBar, CTKPopupToolBar, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

namespace {

// The opacity rule: before the cursor has reached the bar it shows only
// within 16 pixels and the bar closes beyond 110; once reached it fades
// out over 90 pixels and closes beyond 180.
constexpr int kNearReach = 16;
constexpr int kNearCloseDistance = 110;
constexpr int kStickyFade = 90;
constexpr int kStickyCloseDistance = 180;
constexpr int kOpaque = 255;
// Without blending the bar shows only above this opacity.
constexpr int kHiddenAtOrBelow = 20;

// Which way the bar and its context menu open (popup direction bits).
constexpr DWORD kMiniAbove = kTKPopupBottomAligned;
constexpr DWORD kMiniAboveRight = kTKPopupBottomAligned | kTKPopupLeft;
constexpr DWORD kMenuBelow = kTKPopupBelow;
constexpr DWORD kMenuBelowLeft = kTKPopupBelow | kTKPopupLeft;

// How far a point lies outside a rectangle: the larger of the two
// distances, counting the first pixel outside as 1.
int DistanceOutside(const CRect& rc, POINT pt) {
  const int dx = pt.x < rc.left ? rc.left - pt.x : (pt.x >= rc.right ? pt.x - rc.right + 1 : 0);
  const int dy = pt.y < rc.top ? rc.top - pt.y : (pt.y >= rc.bottom ? pt.y - rc.bottom + 1 : 0);
  return std::max(dx, dy);
}

bool IsButtonPress(UINT nMessage) {
  return nMessage == WM_NCLBUTTONDOWN || nMessage == WM_NCRBUTTONDOWN || nMessage == WM_LBUTTONDOWN ||
         nMessage == WM_RBUTTONDOWN || nMessage == WM_MBUTTONDOWN;
}

BOOL IsRightToLeftSite(const CWnd* pSite) {
  return pSite && pSite->GetSafeHwnd() &&
         (::GetWindowLong(pSite->GetSafeHwnd(), GWL_EXSTYLE) & (WS_EX_LAYOUTRTL | WS_EX_RIGHT)) != 0;
}

}  // namespace

CTKMiniToolBar::CTKMiniToolBar() {
  m_rcBorders = CRect(2, 2, 2, 2);
  m_bPopupOnHover = FALSE;
  SetSpacing(0, 3);
  // Looked up by name: without them the bar shows or hides instead of
  // fading.
  TKEnsureUser32Module();
  if (HMODULE user32 = ::GetModuleHandleW(u"USER32")) {
    m_pfnSetLayeredWindowAttributes =
        pv::ProcAs<BOOL(HWND, COLORREF, BYTE, DWORD)>(::GetProcAddress(user32, "SetLayeredWindowAttributes"));
    m_pfnUpdateLayeredWindow = pv::ProcAs<BOOL(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD)>(
        ::GetProcAddress(user32, "UpdateLayeredWindow"));
  }
}

CTKMiniToolBar::~CTKMiniToolBar() { ForgetContextMenu(); }

CTKMiniToolBar* CTKMiniToolBar::CreateMiniToolBar(CTKCommandBars* pCommandBars) {
  auto* pBar = new CTKMiniToolBar();
  pBar->SetCommandBars(pCommandBars);
  return pBar;
}

CTKPopupBar* CTKMiniToolBar::Clone(BOOL bRecursive) {
  CTKMiniToolBar* pBar = CreateMiniToolBar(GetCommandBars());
  pBar->Copy(this, bRecursive);
  return pBar;
}

INT_PTR CTKMiniToolBar::OnToolHitTest(CPoint, TOOLINFOW*) const { return -1; }

BOOL CTKMiniToolBar::SetTrackingMode(TKTrackingMode mode, BOOL bSelectFirst, BOOL bKeyboard) {
  return CTKCommandBar::SetTrackingMode(mode, bSelectFirst, bKeyboard);
}

int CTKMiniToolBar::OnHookKeyDown(UINT nChar, LPARAM lParam) {
  // The context menu takes the keys while it shows.
  if (m_pContextMenu) return kTKKeyRefused;
  return CTKPopupBar::OnHookKeyDown(nChar, lParam);
}

CSize CTKMiniToolBar::CalcDynamicLayout(int nLength, DWORD dwMode) {
  CSize sz = CTKPopupToolBar::CalcDynamicLayout(nLength, dwMode);
  if (m_nMRUWidth > sz.cx && m_nMRUWidth < kTKNoMRUWidth) sz.cx = m_nMRUWidth;
  return sz;
}

void CTKMiniToolBar::Animate() {
  m_pendingAnimation = TKPopupAnimation::None;
  ReleaseScreenBelow();
  if (CTKBarPaintManager* pPaintManager = GetPaintManager()) pPaintManager->SetCommandBarRegion(this);
  if (IsAlphaShown() && GetSafeHwnd())
    ::SetWindowLong(m_hWnd, GWL_EXSTYLE, ::GetWindowLong(m_hWnd, GWL_EXSTYLE) | WS_EX_LAYERED);
  if (CTKCommandBar* pParentBar = GetParentCommandBar()) pParentBar->ClearMouseTrackingEntered();
}

int CTKMiniToolBar::HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam,
                                        LRESULT& lResult) {
  // A window the loop watches was disabled or the program lost activation.
  if (hWnd && m_bRunning && (nMessage == WM_ENABLE || nMessage == WM_ACTIVATEAPP)) {
    if (GetSafeHwnd()) ::ShowWindow(m_hWnd, SW_HIDE);
    Stop();
    return 0;
  }
  return CTKPopupToolBar::HandleHookedMessage(hWnd, nMessage, wParam, lParam, lResult);
}

// ---- opacity ----

BOOL CTKMiniToolBar::IsAlphaShown() const {
  return m_pfnSetLayeredWindowAttributes != nullptr && pv::DesktopShowsWindowAlpha();
}

BOOL CTKMiniToolBar::IsPointOverBar(POINT ptScreen) const {
  if (!GetSafeHwnd()) return FALSE;
  CRect rc;
  ::GetWindowRect(m_hWnd, &rc);
  if (rc.PtInRect(ptScreen)) return TRUE;
  auto* pBar = dynamic_cast<CTKCommandBar*>(GetMouseManager()->FindTrackedBarAt(ptScreen));
  return pBar && pBar->GetTopParentBar() == this;
}

BOOL CTKMiniToolBar::IsCursorOverBar() const {
  POINT pt{};
  ::GetCursorPos(&pt);
  return IsPointOverBar(pt);
}

void CTKMiniToolBar::UpdateOpacity() {
  POINT pt{};
  ::GetCursorPos(&pt);
  UpdateOpacityAt(pt);
}

void CTKMiniToolBar::UpdateOpacityAt(POINT pt) {
  if (!GetSafeHwnd()) return;
  CRect rc;
  ::GetWindowRect(m_hWnd, &rc);
  int d = DistanceOutside(rc, pt);
  int nAlpha = 0;
  if (m_nPopuped != -1 || m_pContextMenu || IsTrackingMode() || d == 0) {
    d = 0;
    nAlpha = kOpaque;
  } else if (m_bSticky) {
    nAlpha = d >= kStickyFade ? 0 : ::MulDiv(kOpaque, kStickyFade - d, kStickyFade);
  } else {
    nAlpha = d > kNearReach ? 0 : 241 - 14 * d;
  }
  if (nAlpha != m_nOpacity) ApplyOpacity(nAlpha);
  if (nAlpha == kOpaque) m_bSticky = TRUE;
  if (d > (m_bSticky ? kStickyCloseDistance : kNearCloseDistance)) Stop();
}

void CTKMiniToolBar::ApplyOpacity(int nAlpha) {
  m_nOpacity = nAlpha;
  const BOOL bAlpha = IsAlphaShown();
  const UINT nShowFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER |
                          (nAlpha <= kHiddenAtOrBelow ? SWP_HIDEWINDOW : SWP_SHOWWINDOW);
  if (bAlpha) m_pfnSetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(nAlpha), LWA_ALPHA);
  else ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, nShowFlags);

  // The bar's shadows fade with it.
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  if (!pPaintManager) return;
  const CTKShadowManager::CShadowList& shadows = pPaintManager->GetShadowManager()->GetShadows();
  for (POSITION pos = shadows.GetHeadPosition(); pos;) {
    CTKShadowManager::CShadowWnd* pShadow = shadows.GetNext(pos);
    if (pShadow->m_pOwner != this || !pShadow->GetSafeHwnd()) continue;
    if (bAlpha && m_pfnUpdateLayeredWindow) {
      BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(nAlpha), AC_SRC_ALPHA};
      m_pfnUpdateLayeredWindow(pShadow->GetSafeHwnd(), nullptr, nullptr, nullptr, nullptr, nullptr, 0, &blend,
                               ULW_ALPHA);
    } else {
      ::SetWindowPos(pShadow->GetSafeHwnd(), nullptr, 0, 0, 0, 0, nShowFlags);
    }
  }
}

// ---- showing ----

BOOL CTKMiniToolBar::TrackMiniBar(UINT nFlags, int x, int y) {
  m_bSticky = FALSE;
  m_bRunning = TRUE;
  m_nOpacity = -1;
  if (IsRightToLeftSite(GetSite())) nFlags |= TPM_RIGHTALIGN;
  SetRightButtonTracking((nFlags & TPM_RIGHTBUTTON) != 0);
  SetDirection((nFlags & TPM_RIGHTALIGN) ? kMiniAboveRight : kMiniAbove);
  GetMouseManager()->CloseAllTracked();
  ::ReleaseCapture();
  const CRect rcNone;
  if (!PopupAt(x, y, &rcNone)) {
    m_bRunning = FALSE;
    return FALSE;
  }
  // The loop runs the owner's handlers, which may let go of the bar.
  const CTKRefPtr holdSelf(this);
  SetTrackingMode(TKTrackingMode::Off);
  UpdateOpacity();
  RunLoop();
  RemoveShadows();
  if (GetSafeHwnd()) CWnd::DestroyWindow();
  return TRUE;
}

int CTKMiniToolBar::TrackMiniBarWithContextMenu(CTKPopupBar* pContextMenu, UINT nFlags, int x, int y) {
  if (!pContextMenu) return 0;
  // Both are held for the whole call: the handlers run in the loop may let
  // go of either.
  const CTKRefPtr<CTKMiniToolBar> holdBar(this);
  const CTKRefPtr<CTKPopupBar> holdMenu(pContextMenu);
  m_bSticky = TRUE;
  m_bRunning = TRUE;
  m_nOpacity = -1;
  if (IsRightToLeftSite(GetSite())) nFlags |= TPM_RIGHTALIGN;
  int nResult = (nFlags & TPM_RETURNCMD) ? 0 : 1;
  pContextMenu->SetReturnCommand((nFlags & TPM_RETURNCMD) ? &nResult : nullptr);
  pContextMenu->SetNoNotify((nFlags & TPM_NONOTIFY) != 0);
  pContextMenu->SetRightButtonTracking((nFlags & TPM_RIGHTBUTTON) != 0);
  SetRightButtonTracking((nFlags & TPM_RIGHTBUTTON) != 0);
  const BOOL bRightAlign = (nFlags & TPM_RIGHTALIGN) != 0;
  DWORD dwMiniDirection = bRightAlign ? kMiniAboveRight : kMiniAbove;
  pContextMenu->SetDirection(bRightAlign ? kMenuBelowLeft : kMenuBelow);

  CTKMouseManager* pMouseManager = GetMouseManager();
  pMouseManager->CloseAllTracked();
  ::ReleaseCapture();
  pMouseManager->SetSecondTracking(TRUE);

  const auto fail = [&]() {
    pContextMenu->SetReturnCommand(nullptr);
    m_bRunning = FALSE;
    return 0;
  };
  if (!CreatePopupWindow() || !pContextMenu->CreatePopupWindow()) return fail();

  // Both take the wider of the two widths.
  const int nMiniWidth = GetMRUWidth();
  const int nMenuWidth = pContextMenu->GetMRUWidth();
  const CSize szMini = CalcDynamicLayout(0, 0);
  const CSize szMenu = pContextMenu->CalcDynamicLayout(0, 0);
  const CRect rcMenu = pContextMenu->CalcPopupRect(CPoint(x, y), szMenu);
  const int nWidth = std::max(szMini.cx, szMenu.cx);
  SetMRUWidth(nWidth);
  pContextMenu->SetMRUWidth(nWidth);
  const auto restoreWidths = [&]() {
    SetMRUWidth(nMiniWidth);
    pContextMenu->SetMRUWidth(nMenuWidth);
  };

  // Above the menu, or below it when the monitor has no room above.
  CPoint ptMini(x, rcMenu.top - kContextMenuGap);
  const CRect rcWork = GetMultiMonitor()->GetWorkAreaAtPoint(CPoint(x, y));
  if (ptMini.y - CalcDynamicLayout(0, 0).cy < rcWork.top) {
    dwMiniDirection &= ~kTKPopupBottomAligned;
    ptMini.y = rcMenu.bottom + kContextMenuGap;
  }
  SetDirection(dwMiniDirection);
  const CRect rcNone;
  if (!PopupAt(ptMini.x, ptMini.y, &rcNone)) {
    restoreWidths();
    return fail();
  }
  m_pContextMenu = CTKRefPtr(pContextMenu);
  UpdateOpacity();
  ::UpdateWindow(m_hWnd);
  BOOL bShown = pContextMenu->PopupAt(x, y);
  if (!bShown) ForgetContextMenu();
  else RunLoop();

  restoreWidths();
  // Nothing may write the result once this call returns, and a menu the
  // loop left open would have no loop to close it.
  ForgetContextMenu();
  pContextMenu->SetReturnCommand(nullptr);
  SetTrackingMode(TKTrackingMode::Off);
  RemoveShadows();
  if (GetSafeHwnd()) CWnd::DestroyWindow();
  m_bRunning = FALSE;
  return bShown ? nResult : 0;
}

void CTKMiniToolBar::ForgetContextMenu() {
  const CTKRefPtr<CTKPopupBar> pMenu = std::move(m_pContextMenu);
  if (!pMenu) return;
  if (pMenu->IsTrackingMode()) pMenu->SetTrackingMode(TKTrackingMode::Off);
}

// ---- the loop ----

void CTKMiniToolBar::CheckMessage(const MSG& msg) {
  const bool bPress = IsButtonPress(msg.message);
  if (m_pContextMenu) {
    if (bPress) {
      if (IsPointOverBar(msg.pt)) {
        // The bar is wanted for itself: the menu goes, the bar stays.
        ForgetContextMenu();
        SetTrackingMode(TKTrackingMode::Off);
      } else if (!GetMouseManager()->FindTrackedBarAt(msg.pt)) {
        Stop();
      }
    }
  } else {
    switch (msg.message) {
      case WM_MOUSEMOVE:
        // Where the cursor was when it moved: later moves may be queued.
        UpdateOpacityAt(msg.pt);
        break;
      case WM_KEYDOWN:
      case WM_CHAR:
      case WM_SYSKEYDOWN:
      case WM_MOUSEWHEEL:
        if (!IsTrackingMode()) Stop();
        break;
      case WM_CLOSE:
      case WM_SYSCOMMAND:
        Stop();
        break;
      default:
        if (bPress && !IsPointOverBar(msg.pt)) Stop();
        break;
    }
  }
  if (msg.message == WM_ACTIVATE || msg.message == WM_ACTIVATEAPP || msg.message == WM_CAPTURECHANGED) Stop();
}

void CTKMiniToolBar::RunLoop() {
  // Watched while the loop runs: the site, and its top-level window when
  // the site is a child.
  CWnd* pSite = GetSite();
  const HWND hwndSite = pSite ? pSite->GetSafeHwnd() : nullptr;
  HWND hwndTop = nullptr;
  if (hwndSite && (::GetWindowLong(hwndSite, GWL_STYLE) & WS_CHILD)) hwndTop = ::GetAncestor(hwndSite, GA_ROOT);
  if (hwndSite) GetHookManager()->AddHook(hwndSite, this);
  if (hwndTop && hwndTop != hwndSite) GetHookManager()->AddHook(hwndTop, this);

  CWinThread* pThread = AfxGetThread();
  MSG msg{};
  while (m_bRunning) {
    BOOL bPeeked = ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    if (!bPeeked) {
      ::WaitMessage();
      bPeeked = ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
    // What stops the loop stays queued for its window.
    if (bPeeked) CheckMessage(msg);
    if (!m_bRunning) break;
    if (m_pContextMenu && !m_pContextMenu->IsTrackingMode()) {
      if (GetSafeHwnd()) ::ShowWindow(m_hWnd, SW_HIDE);
      break;
    }
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      // The quit belongs to the program's loop.
      m_bRunning = FALSE;
      if (msg.lParam != PV_DRY_CANCEL) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!m_bRunning) {
      // Stopped by a watched window while the message was taken: it goes
      // back for whoever reads the queue next.
      ::PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
      break;
    }
    if (msg.message != WM_KICKIDLE && !(pThread && pThread->PreTranslateMessage(&msg))) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    if (pThread) pThread->OnIdle(-1);
    if (GetSafeHwnd()) OnIdleUpdate();
  }
  m_bRunning = FALSE;
  if (hwndSite) GetHookManager()->RemoveHook(hwndSite, this);
  if (hwndTop && hwndTop != hwndSite) GetHookManager()->RemoveHook(hwndTop, this);
}
