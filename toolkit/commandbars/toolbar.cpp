#include "toolkit/commandbars/toolbar.h"

#include "platform/framework/afxframe.h"
#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/dockbar.h"
#include "toolkit/commandbars/dockcontext.h"

namespace {

// The style bit that makes a bar follow its frame's active state.
constexpr DWORD kSyncActiveStyle = 0x100;
constexpr DWORD kBarWindowStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | kSyncActiveStyle;

BOOL RegisterToolBarClass() {
  WNDCLASS wc{};
  HINSTANCE hInstance = AfxGetInstanceHandle();
  if (::GetClassInfo(hInstance, CTKToolBar::kWindowClass, &wc)) return TRUE;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = hInstance;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = CTKToolBar::kWindowClass;
  return AfxRegisterClass(&wc);
}

}  // namespace

IMPLEMENT_DYNCREATE(CTKToolBar, CTKCommandBar)

BEGIN_MESSAGE_MAP(CTKToolBar, CTKCommandBar)
END_MESSAGE_MAP()

CTKToolBar::CTKToolBar() {
  m_dwFlags = kDefaultFlags;
  m_pDockContext = new CTKDockContext(this);
  RegisterToolBarClass();
}

CTKToolBar::~CTKToolBar() { delete m_pDockContext; }

BOOL CTKToolBar::CreateBarWindow(CWnd* pParent, BOOL bFloating) {
  const HWND hwndParent = pParent ? pParent->GetSafeHwnd() : nullptr;
  // The window manager keeps a window a child or a pop-up as it was made:
  // a bar changing between docked and floating gets a new window.
  if (GetSafeHwnd() && ((GetStyle() & WS_CHILD) != 0) == (bFloating != FALSE)) {
    SetTrackingMode(TKTrackingMode::Off);
    DestroyWindow();
  }
  if (!GetSafeHwnd()) {
    if (!bFloating && !hwndParent) return FALSE;
    CTKCommandBars* pCommandBars = GetCommandBars();
    const DWORD dwExStyle = pCommandBars && pCommandBars->IsLayoutRTL() ? WS_EX_LAYOUTRTL : 0;
    const DWORD dwStyle = (bFloating ? WS_POPUP : WS_CHILD) | kBarWindowStyle;
    if (!CreateEx(dwExStyle, kWindowClass, m_strTitle, dwStyle, m_pDockContext->m_ptMRUFloatPos.x,
                  m_pDockContext->m_ptMRUFloatPos.y, 0, 0, hwndParent, nullptr))
      return FALSE;
    if (m_bVisible) ::ShowWindow(m_hWnd, SW_SHOWNA);
  }
  if (bFloating && hwndParent && (::GetWindowLong(hwndParent, GWL_EXSTYLE) & WS_EX_TOPMOST))
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return TRUE;
}

BOOL CTKToolBar::SetPosition(TKBarPosition position) {
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (!pCommandBars) return FALSE;
  switch (position) {
    case TKBarPosition::Top:
    case TKBarPosition::Bottom:
    case TKBarPosition::Left:
    case TKBarPosition::Right:
      return pCommandBars->DockCommandBar(this, position);
    case TKBarPosition::Floating:
      return pCommandBars->FloatCommandBar(this);
    default:
      return FALSE;
  }
}

void CTKToolBar::SetVisible(BOOL bVisible) {
  bVisible = bVisible ? TRUE : FALSE;
  if (bVisible == m_bVisible) return;
  if (!bVisible) SetTrackingMode(TKTrackingMode::Off);
  m_bVisible = bVisible;
  // The site's handlers may remove the bar.
  InternalAddRef();
  if (GetSafeHwnd()) ::ShowWindow(m_hWnd, bVisible ? SW_SHOWNA : SW_HIDE);
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (bVisible) OnRecalcLayout();
  else if (m_pDockBar) {
    if (pCommandBars) pCommandBars->RecalcFrameLayout();
  }
  if (pCommandBars) {
    if (CWnd* pSite = pCommandBars->GetSite(); pSite && pSite->GetSafeHwnd())
      ::SendMessage(pSite->GetSafeHwnd(), TK_CBM_TOOLBARVISIBLECHANGED, reinterpret_cast<WPARAM>(this), bVisible);
    pCommandBars->GetCommandBarsOptions()->bDirty = TRUE;
    // A bar torn off a popup lives only while it shows.
    if (!bVisible && m_bTearOff && pCommandBars->IndexOf(this) != -1) pCommandBars->Remove(this);
  }
  InternalRelease();
}

BOOL CTKToolBar::IsVisibleOnScreen() const {
  if (!GetSafeHwnd() || !m_bVisible || !::IsWindowVisible(m_hWnd)) return FALSE;
  CRect rc;
  ::GetWindowRect(m_hWnd, &rc);
  return !rc.IsRectEmpty();
}

void CTKToolBar::OnSetPreviewMode(BOOL bPreview) {
  if (bPreview) {
    if (m_bPreviewHidden) return;
    m_bPreviewHidden = TRUE;
    m_bPreviewVisible = m_bVisible;
    if (m_bVisible) {
      m_bVisible = FALSE;
      if (GetSafeHwnd()) ::ShowWindow(m_hWnd, SW_HIDE);
    }
    return;
  }
  if (!m_bPreviewHidden) return;
  m_bPreviewHidden = FALSE;
  if (m_bPreviewVisible) {
    m_bVisible = TRUE;
    if (GetSafeHwnd()) ::ShowWindow(m_hWnd, SW_SHOWNA);
    if (m_barType == TKBarType::MenuBar)
      if (CTKCommandBars* pCommandBars = GetCommandBars()) pCommandBars->RecalcFrameLayout();
  }
}

CSize CTKToolBar::CalcDockingLayout(int nLength, DWORD dwMode, int /*nMinThickness*/) {
  CClientDC dc(GetSafeHwnd() ? this : nullptr);
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  const CRect rcBorders = pPaintManager ? pPaintManager->GetCommandBarBorders(this) : CRect();
  return m_pControls->CalcDynamicSize(&dc, nLength, dwMode, rcBorders);
}

void CTKToolBar::OnRecalcLayout() {
  if (!GetSafeHwnd() || !m_bVisible || m_bInRecalcLayout) return;
  m_bInRecalcLayout = TRUE;
  if (m_barPosition == TKBarPosition::Floating) {
    const CSize sz = CalcDockingLayout(32767, LM_HORZ | LM_MRUWIDTH | LM_COMMIT);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, sz.cx, sz.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (CTKCommandBars* pCommandBars = GetCommandBars()) {
    pCommandBars->RecalcFrameLayout(TRUE);
  }
  m_bInRecalcLayout = FALSE;
  Redraw();
}

CRect CTKToolBar::GetBorders() { return CTKCommandBar::GetBorders(); }
CSize CTKToolBar::CalcDynamicLayout(int nLength, DWORD dwMode) { return CalcDockingLayout(nLength, dwMode); }
BOOL CTKToolBar::LoadToolBar(UINT nIDResource, BOOL bLoadIcons) {
  return CTKCommandBar::LoadToolBar(nIDResource, bLoadIcons);
}
void CTKToolBar::Reset(BOOL) {}
BOOL CTKToolBar::IsChanged() { return FALSE; }
void CTKToolBar::BuildCustomizePopup(CTKPopupBar*) {}
void CTKToolBar::Copy(CTKCommandBar* pSource, BOOL bRecursive) { CTKCommandBar::Copy(pSource, bRecursive); }
CTKCommandBar* CTKToolBar::Clone(BOOL bRecursive) {
  auto* pBar = static_cast<CTKToolBar*>(GetRuntimeClass()->CreateObject());
  pBar->Copy(this, bRecursive);
  return pBar;
}
int CTKToolBar::OnHookKeyDown(UINT nChar, LPARAM lParam) { return CTKCommandBar::OnHookKeyDown(nChar, lParam); }
CTKControl* CTKToolBar::FindOrCreateExpandButton() { return nullptr; }
CTKControl* CTKToolBar::FindOrCreateHideButton() { return nullptr; }
BOOL CTKToolBar::OnSetCursor(CWnd*, UINT, UINT) { return FALSE; }
void CTKToolBar::OnRButtonDown(UINT nFlags, CPoint point) { CTKCommandBar::OnRButtonDown(nFlags, point); }
BOOL CTKToolBar::OnNcCreate(LPCREATESTRUCT) { return TRUE; }
BOOL CTKToolBar::OnNcActivate(BOOL bActive) { return CTKCommandBar::OnNcActivate(bActive); }
LRESULT CTKToolBar::OnFloatStatus(WPARAM, LPARAM) { return 0; }
int CTKToolBar::OnMouseActivate(CWnd*, UINT, UINT) { return MA_NOACTIVATE; }
void CTKToolBar::OnLButtonDown(UINT nFlags, CPoint point) { CTKCommandBar::OnLButtonDown(nFlags, point); }
LRESULT CTKToolBar::OnNcHitTest(CPoint point) { return CTKCommandBar::OnNcHitTest(point); }
void CTKToolBar::OnNcLButtonDown(UINT nHitTest, CPoint point) { CTKCommandBar::OnNcLButtonDown(nHitTest, point); }
void CTKToolBar::OnSetFocus(CWnd*) {}
void CTKToolBar::OnClose() {}
LRESULT CTKToolBar::OnSizeParent(WPARAM, LPARAM) { return 0; }
void CTKToolBar::OnLButtonDblClk(UINT nFlags, CPoint point) { CTKCommandBar::OnLButtonDblClk(nFlags, point); }
#ifndef NDEBUG
std::string CTKToolBar::CheckToolBarInvariants() const { return {}; }
#endif

void CTKCommandBars::FillCustomizePopup(CTKToolBar*, CTKPopupBar*) {}
