/*
 * Shows a full-frame menu page over the ribbon's site window: a column of commands and tabs on the
 * left and the active tab's own window beside it. Popup ties the view to the ribbon through the
 * system button, creates the window, hooks the site and hides the site's other children. OnDestroy
 * undoes all of that, whichever way the window goes. Between the two, mouse and keys change the
 * selection; selecting a tab swaps the page, while a command runs only after the view has closed.
 * RecalcLayout sets the item rectangles that hit testing and drawing rely on.
 */
#include "toolkit/ribbon/ribbonbackstageview.h"

#include <algorithm>

#include "platform/framework/afxdlg.h"
#include "platform/framework/afxframe.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/common/hookmanager.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/resourceimages.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbonpaintmanager.h"
#include "toolkit/ribbon/ribbonsystembutton.h"
#include "toolkit/themes/paintmanager.h"

IMPLEMENT_SERIAL(CTKRibbonBackstageTab, CTKControl, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_SERIAL(CTKRibbonBackstageCommand, CTKControl, VERSIONABLE_SCHEMA | kTKSchemaCurrent)
IMPLEMENT_DYNCREATE(CTKRibbonBackstageView, CTKCommandBar)

BEGIN_MESSAGE_MAP(CTKRibbonBackstageView, CTKCommandBar)
ON_WM_GETDLGCODE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_KEYDOWN()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// Negative heights ask GDI for a character height rather than a cell height.
constexpr int kCommandFontHeight = -11;
constexpr int kTabFontHeight = -12;
constexpr int kItemTop = 7;
constexpr int kIconSize = 16;
constexpr int kTopBorderHeight = 2;
// What a page of the property-sheet kind answers to being shown and left.
constexpr UINT kPageSetActive = static_cast<UINT>(-(100 + 11));
constexpr UINT kPageKillActive = static_cast<UINT>(-(100 + 12));
constexpr UINT kItemTextFormat = DT_SINGLELINE | DT_VCENTER | DT_HIDEPREFIX;
// The colour of disabled items in the look's table.
constexpr int kDisabledTextColor = 35;

// A page window of the property-page kind hears of its activation.
void NotifyPage(HWND hwndPage, UINT nCode) {
  // FromHandlePermanent finds only windows already attached to a CWnd and makes no temporary
  // wrapper, so the cast sees the page's real class. A page of another kind is left alone. The
  // results of both calls are ignored, so a page cannot refuse the switch.
  if (!hwndPage || !::IsWindow(hwndPage)) return;
  auto* pPage = dynamic_cast<CPropertyPage*>(CWnd::FromHandlePermanent(hwndPage));
  if (!pPage) return;
  if (nCode == kPageSetActive) pPage->OnSetActive();
  else pPage->OnKillActive();
}

}  // namespace

// ---- items ----

CTKRibbonBackstageTab::CTKRibbonBackstageTab(HWND hwndPage) : m_hwndPage(hwndPage) {
  m_controlType = TKControlType::Button;
}

// The copy shares the source's page window; no second window is made. A source of another class
// gives only the base part.
void CTKRibbonBackstageTab::Copy(CTKControl* pSource, BOOL bRecursive) {
  CTKControl::Copy(pSource, bRecursive);
  if (auto* pTab = dynamic_cast<CTKRibbonBackstageTab*>(pSource)) {
    m_hwndPage = pTab->m_hwndPage;
    m_nMinWidth = pTab->m_nMinWidth;
    m_nMinHeight = pTab->m_nMinHeight;
  }
}

CTKRibbonBackstageCommand::CTKRibbonBackstageCommand() { m_controlType = TKControlType::Button; }

// ---- the view ----

CTKRibbonBackstageView::CTKRibbonBackstageView() {
  // Both fonts take the face and weight of the system's icon titles and differ only in height.
  LOGFONT lf{};
  ::SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(lf), &lf, 0);
  lf.lfHeight = kCommandFontHeight;
  m_fntCommand.CreateFontIndirect(&lf);
  lf.lfHeight = kTabFontHeight;
  m_fntTab.CreateFontIndirect(&lf);
  m_barType = TKBarType::Normal;
  m_barPosition = TKBarPosition::None;
}

CTKRibbonBackstageView::~CTKRibbonBackstageView() {
  m_pSystemButton.Reset();
}

// Makes the object only. The window comes with Popup and goes with each close, so one view can be
// opened repeatedly.
CTKRibbonBackstageView* CTKRibbonBackstageView::CreateBackstageView(CTKCommandBars* pCommandBars) {
  auto* pView = new CTKRibbonBackstageView();
  pView->SetCommandBars(pCommandBars);
  return pView;
}

BOOL CTKRibbonBackstageView::IsCommand(const CTKControl* pItem) {
  return dynamic_cast<const CTKRibbonBackstageCommand*>(pItem) != nullptr;
}

// The ribbon is reached only through the button held while open, so this is null on a closed view
// and callers must test it.
CTKRibbonBar* CTKRibbonBackstageView::GetRibbonBar() const {
  return m_pSystemButton ? m_pSystemButton->GetRibbonBar() : nullptr;
}

CWnd* CTKRibbonBackstageView::GetSiteFrame() const {
  CTKRibbonBar* pRibbon = GetRibbonBar();
  return pRibbon ? pRibbon->GetSite() : nullptr;
}

void CTKRibbonBackstageView::RefreshRibbonEnabledState() {
  if (CTKRibbonBar* pRibbon = GetRibbonBar(); pRibbon && pRibbon->GetSafeHwnd()) pRibbon->Redraw();
}

// Opens the view for a system button. It returns FALSE without changing anything when the control
// is no system button, the ribbon has no site window or the view is already open.
BOOL CTKRibbonBackstageView::Popup(CTKControl* pControlPopup, BOOL) {
  auto* pButton = dynamic_cast<CTKRibbonControlSystemButton*>(pControlPopup);
  CTKRibbonBar* pRibbon = pButton ? pButton->GetRibbonBar() : nullptr;
  CWnd* pSite = pRibbon ? pRibbon->GetSite() : nullptr;
  if (!pSite || !pSite->GetSafeHwnd() || m_bOpen) return FALSE;
  // The view and the button stay while application code runs below.
  const CTKRefPtr holdSelf(this);
  const CTKRefPtr holdButton(pButton);
  // The view keeps its own reference on the button while it is open.
  m_pSystemButton = CTKRefPtr(pButton);
  CTKCommandBars::ClosePopups();
  // Set before the opening message is sent, so a nested Popup from its handler returns at the test
  // above.
  m_bOpen = TRUE;
  pButton->ShowPopuped(TRUE);

  m_pHighlighted = m_pSelected = nullptr;
  const HWND hwndSite = pSite->GetSafeHwnd();
  // A site that is itself owned by another window reports to that owner; otherwise the site gets
  // the message.
  const HWND hwndOwner = ::GetWindow(hwndSite, GW_OWNER) ? ::GetWindow(hwndSite, GW_OWNER) : hwndSite;
  ::SendMessage(hwndOwner, kTKRibbonBackstageOpening, 0, reinterpret_cast<LPARAM>(this));

  // Tested again because the handler of the opening message may have destroyed the site.
  BOOL bShown = m_bOpen && ::IsWindow(hwndSite);
  if (bShown && !GetSafeHwnd()) {
    LPCTSTR pszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    // Created with an empty rectangle; RecalcLayout gives it its place and shows it.
    bShown = CreateEx(0, pszClass, u"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), pSite, 0);
  }
  if (bShown) {
    // Must be set before RecalcLayout, which returns at once without it, and before OnDestroy can
    // run, which needs it to remove the hook.
    m_hwndSite = hwndSite;
    GetHookManager()->AddHook(hwndSite, this);
    RecalcLayout();
    // The frame's other windows make room; the ribbon's dock bar stays.
    m_arrHiddenWindows.clear();
    // Only windows that are visible and enabled now are noted, so closing does not bring up one
    // that was hidden beforehand. They are collected first and hidden in a second pass.
    for (HWND hwnd = ::GetWindow(hwndSite, GW_CHILD); hwnd; hwnd = ::GetWindow(hwnd, GW_HWNDNEXT)) {
      if (hwnd == m_hWnd || ::GetDlgCtrlID(hwnd) == kTopDockBarId) continue;
      if (::IsWindowVisible(hwnd) && ::IsWindowEnabled(hwnd)) m_arrHiddenWindows.push_back(hwnd);
    }
    for (HWND hwnd : m_arrHiddenWindows) ::ShowWindow(hwnd, SW_HIDE);
    ::SetFocus(m_hWnd);
    // The first default item wins. A tab among them also opens its page; a command is merely
    // selected.
    for (int i = 0; i < GetControlCount(); ++i)
      if (GetControl(i)->GetDefaultItem()) {
        SetSelectedItem(GetControl(i));
        break;
      }
    SetTrackingMode(TKTrackingMode::Tracking);
  } else {
    // With no window there will be no OnDestroy, so the flag, the button's state and the reference
    // are taken back here.
    m_bOpen = FALSE;
    pButton->ShowPopuped(FALSE);
    m_pSystemButton.Reset();
  }
  return bShown;
}

void CTKRibbonBackstageView::Close() { SetTrackingMode(TKTrackingMode::Off); }

// Switching off destroys the window, and OnDestroy does the real clean-up. Asking for the state
// already in force does nothing and returns FALSE. The ribbon is redrawn before the window goes
// because OnDestroy drops the button that leads to it.
BOOL CTKRibbonBackstageView::SetTrackingMode(TKTrackingMode mode, BOOL, BOOL) {
  const BOOL bTracking = mode != TKTrackingMode::Off;
  if (bTracking == IsTrackingMode()) return FALSE;
  // The view tracks on its own: clicks elsewhere on the frame must not
  // close it as they close menus.
  m_tracking = mode;
  m_bOpen = bTracking;
  RefreshRibbonEnabledState();
  if (!bTracking && GetSafeHwnd()) DestroyWindow();
  return TRUE;
}

// Also runs when the window is destroyed without Close, for instance along with its parent, so it
// resets the flags itself. The order matters: m_hwndSite and m_pSystemButton are still needed by
// the steps in between and are cleared after them.
void CTKRibbonBackstageView::OnDestroy() {
  const CTKRefPtr holdSelf(this);
  m_bOpen = FALSE;
  m_tracking = TKTrackingMode::Off;
  if (m_hwndSite) GetHookManager()->RemoveHook(m_hwndSite, this);
  for (HWND hwnd : m_arrHiddenWindows)
    if (::IsWindow(hwnd)) ::ShowWindow(hwnd, SW_SHOWNA);
  m_arrHiddenWindows.clear();
  // Hands the page window back to the site. WM_DESTROY reaches a parent before its children are
  // destroyed, so a page moved out here outlives the view; if m_hwndSite were cleared earlier, the
  // page would stay a child and be destroyed too.
  SetActiveTab(nullptr);
  if (m_pSystemButton) {
    m_pSystemButton->ShowPopuped(FALSE);
    if (CTKRibbonBar* pRibbon = GetRibbonBar()) {
      pRibbon->Redraw();
      if (CWnd* pSite = pRibbon->GetSite(); pSite && pSite->GetSafeHwnd()) {
        // The windows shown again may have missed a change of the frame's size, so the frame lays
        // them out anew.
        if (auto* pFrame = dynamic_cast<CFrameWnd*>(pSite)) pFrame->RecalcLayout();
      }
    }
    m_pSystemButton.Reset();
  }
  m_hwndSite = nullptr;
  m_pHighlighted = m_pSelected = nullptr;
  CTKCommandBar::OnDestroy();
}

// The three item pointers hold no reference. Any that is no longer in the list is dropped before
// the layout and painting can use it.
int CTKRibbonBackstageView::OnControlsChanged() {
  const int nResult = CTKCommandBar::OnControlsChanged();
  if (IndexOf(m_pHighlighted) < 0) m_pHighlighted = nullptr;
  if (IndexOf(m_pSelected) < 0) m_pSelected = nullptr;
  if (IndexOf(m_pActiveTab) < 0) m_pActiveTab = nullptr;
  if (GetSafeHwnd()) RecalcLayout();
  return nResult;
}

#ifndef NDEBUG
// Returns the first broken rule as text. The rules hold between operations, not in the middle of
// Popup, where m_bOpen is set before the window exists.
std::string CTKRibbonBackstageView::CheckInvariants() const {
  if (std::string error = CTKCommandBar::CheckInvariants(); !error.empty()) return error;
  if (m_pHighlighted && IndexOf(m_pHighlighted) < 0) return "the hot item is no item of the view";
  if (m_pSelected && IndexOf(m_pSelected) < 0) return "the selected item is no item of the view";
  if (m_pActiveTab && (IndexOf(m_pActiveTab) < 0 || IsCommand(m_pActiveTab))) return "the active item is no tab";
  if (m_bOpen) {
    if (!GetSafeHwnd() || !m_pSystemButton) return "open without its window or button";
    for (HWND hwnd : m_arrHiddenWindows)
      if (::IsWindow(hwnd) && ::IsWindowVisible(hwnd)) return "a window it hid shows";
  } else if (GetSafeHwnd() || m_pSystemButton || !m_arrHiddenWindows.empty()) {
    return "closed but holding its window, button or hidden windows";
  }
  return "";
}
#endif

// Compares addresses only and never looks into pItem, so it can be asked about an item that has
// already been removed. Null gives -1.
int CTKRibbonBackstageView::IndexOf(const CTKControl* pItem) const {
  if (!pItem) return -1;
  for (int i = 0; i < GetControlCount(); ++i)
    if (GetControl(i) == pItem) return i;
  return -1;
}

CTKControl* CTKRibbonBackstageView::HitTestItem(CPoint point) const {
  return m_pControls ? m_pControls->HitTest(point) : nullptr;
}

void CTKRibbonBackstageView::OnExecuteCommand(CTKControl* pItem) {
  if (!pItem) return;
  // The command runs with the view gone; the item lives until it is done.
  const CTKRefPtr holdItem(pItem);
  // OnDestroy runs inside this call: the frame's windows are back and m_pSelected is null before
  // the command starts.
  Close();
  pItem->OnExecute();
}

// Swaps the page windows; null leaves no active tab. The new page is moved into the view before
// the old one is hidden and returned to the site. When both tabs name the same window, it is told
// of being left and then shown, but is neither hidden nor moved.
void CTKRibbonBackstageView::SetActiveTab(CTKRibbonBackstageTab* pTab) {
  const HWND hwndOld = m_pActiveTab ? m_pActiveTab->GetPageWindow() : nullptr;
  m_pActiveTab = pTab;
  const HWND hwndNew = pTab ? pTab->GetPageWindow() : nullptr;
  // The child style is set before SetParent, which does not change WS_POPUP or WS_CHILD itself.
  // WS_EX_CONTROLPARENT lets dialog navigation go into the page's controls.
  if (hwndNew && ::IsWindow(hwndNew) && GetSafeHwnd()) {
    ::SetWindowLong(hwndNew, GWL_STYLE, (::GetWindowLong(hwndNew, GWL_STYLE) & ~WS_POPUP) | WS_CHILD);
    ::SetWindowLong(hwndNew, GWL_EXSTYLE, ::GetWindowLong(hwndNew, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    ::SetParent(hwndNew, m_hWnd);
  }
  if (hwndOld && ::IsWindow(hwndOld)) {
    NotifyPage(hwndOld, kPageKillActive);
    if (hwndOld != hwndNew) {
      ::ShowWindow(hwndOld, SW_HIDE);
      if (m_hwndSite && ::IsWindow(m_hwndSite)) ::SetParent(hwndOld, m_hwndSite);
    }
  }
  if (pTab) pTab->NotifySite(kTabActivated);
  if (hwndNew) NotifyPage(hwndNew, kPageSetActive);
  if (GetSafeHwnd()) RecalcLayout();
}

// Selection and active tab are separate: selecting a command or nothing leaves the current page in
// place, and only an enabled tab replaces it.
void CTKRibbonBackstageView::SetSelectedItem(CTKControl* pItem) {
  if (pItem == m_pSelected) return;
  m_pSelected = pItem;
  if (auto* pTab = dynamic_cast<CTKRibbonBackstageTab*>(pItem); pTab && !IsCommand(pItem) && pTab->GetEnabled())
    SetActiveTab(pTab);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CTKRibbonBackstageView::RecalcLayout() {
  if (!GetSafeHwnd() || !m_hwndSite) return;
  CTKRibbonBar* pRibbon = GetRibbonBar();
  int nTop = 0;
  if (pRibbon && pRibbon->GetSafeHwnd() && pRibbon->IsWindowVisible()) {
    const int nDwm = pRibbon->IsDwmEnabled() ? pRibbon->GetFrameHook()->GetFrameBorder() : 0;
    // The view starts just under the tab strip. With a caption of 30, tabs of 24 and a DWM border
    // of 8, the top is 30 + 24 + 8 + 1 = 63, plus the ribbon's own offset in the site if that is
    // positive.
    nTop = pRibbon->GetCaptionHeight() + pRibbon->GetTabsHeight() + nDwm + 1;
    // The ribbon's window may stand lower than the frame's client top.
    CRect rcRibbon;
    pRibbon->GetWindowRect(&rcRibbon);
    CPoint ptRibbon = rcRibbon.TopLeft();
    ::ScreenToClient(m_hwndSite, &ptRibbon);
    nTop += std::max(0, static_cast<int>(ptRibbon.y));
  }
  CRect rcClient;
  ::GetClientRect(m_hwndSite, &rcClient);
  // In a frame too low for the ribbon, the height becomes 0 and not negative.
  rcClient.top = std::min(static_cast<int>(rcClient.bottom), nTop);
  ::SetWindowPos(m_hWnd, HWND_TOP, rcClient.left, rcClient.top, rcClient.Width(), rcClient.Height(), SWP_SHOWWINDOW);

  // The menu column: wide enough for every caption.
  CClientDC dc(this);
  CGdiObject* pOldFont = dc.SelectObject(&m_fntCommand);
  const int h = static_cast<int>(dc.GetTextExtent(CString(u"X")).cy);
  // One line height, measured in the command font, serves both kinds. With h = 15 the minimums 26
  // and 37 apply; with h = 30 the heights are 36 and 40.
  const int nCommandHeight = std::max(26, h + 6);
  const int nTabHeight = std::max(37, h + 10);
  m_nMenuWidth = kMinMenuWidth;
  for (int i = 0; i < GetControlCount(); ++i) {
    CTKControl* pItem = GetControl(i);
    if (!pItem->IsVisible()) continue;
    dc.SelectObject(IsCommand(pItem) ? &m_fntCommand : &m_fntTab);
    // The 33 covers the insets used in DrawItems. A command caption of 100 with an icon asks for
    // 100 + 33 + 23 = 156; its rectangle is then 6 to 150 and its text runs from 44 to 148, which
    // leaves 4 to spare.
    int nWidth = static_cast<int>(dc.GetTextExtent(pItem->GetCaption()).cx) + 33;
    if (pItem->GetIconId() > 0 && pItem->GetImage(kIconSize)) nWidth += kIconSize + 7;
    m_nMenuWidth = std::max(m_nMenuWidth, nWidth);
  }
  if (pOldFont) dc.SelectObject(pOldFont);
  int y = kItemTop;
  for (int i = 0; i < GetControlCount(); ++i) {
    CTKControl* pItem = GetControl(i);
    // A hidden item takes no room and loses its old rectangle.
    if (!pItem->IsVisible()) {
      pItem->SetRect(CRect());
      continue;
    }
    if (IsCommand(pItem)) {
      pItem->SetRect(CRect(6, y, m_nMenuWidth - 6, y + nCommandHeight));
      // From the top at 7, a command 26 high ends at 33 and the next item starts at 35; a tab 37
      // high there ends at 72 and is followed at 73.
      y += nCommandHeight + 2;
    } else {
      pItem->SetRect(CRect(0, y, m_nMenuWidth, y + nTabHeight));
      y += nTabHeight + 1;
    }
  }
  // The active tab's page beside the menu, when its window still exists.
  if (m_pActiveTab && m_pActiveTab->GetPageWindow() && ::IsWindow(m_pActiveTab->GetPageWindow())) {
    // A page never gets less than its minimum size; the view clips what sticks out. With a client
    // width of 500, a menu of 156 and a minimum of 400, the larger value is 556 and the page is
    // 400 wide. The 2 added to the height makes up for the top border subtracted below.
    const int nWidth = std::max(static_cast<int>(rcClient.Width()), m_nMenuWidth + m_pActiveTab->GetMinimumWidth());
    const int nHeight = std::max(static_cast<int>(rcClient.Height()), m_pActiveTab->GetMinimumHeight() + 2);
    ::SetWindowPos(m_pActiveTab->GetPageWindow(), nullptr, m_nMenuWidth, kTopBorderHeight, nWidth - m_nMenuWidth,
                   nHeight - kTopBorderHeight, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  Invalidate(FALSE);
}

// ---- painting ----

BOOL CTKRibbonBackstageView::OnEraseBkgnd(CDC*) { return TRUE; }

void CTKRibbonBackstageView::OnPaint() {
  CPaintDC paintDC(this);
  CRect rcClient;
  GetClientRect(&rcClient);
  CTKBufferDC dc(paintDC.GetSafeHdc(), rcClient);
  // The fill covers the whole client area, which is why OnEraseBkgnd can report the background as
  // done.
  dc.FillSolidRect(rcClient, RGB(255, 255, 255));
  dc.SetBkMode(TRANSPARENT);
  CTKRibbonPaintManager::DrawImage(&dc, u"BACKSTAGETOPBORDER", CRect(0, 0, rcClient.right, kTopBorderHeight), 0, 1,
                                   CRect());
  CTKRibbonPaintManager::DrawImage(&dc, u"BACKSTAGEMENUBACKGROUND",
                                   CRect(0, kTopBorderHeight, m_nMenuWidth, rcClient.bottom), 0, 1, CRect());
  DrawItems(&dc);
}

// Draws each visible item in the rectangle RecalcLayout gave it. For the text colour, active wins
// over disabled; for the tab's background, disabled wins over active.
void CTKRibbonBackstageView::DrawItems(CDC* pDC) {
  auto* pTheme = dynamic_cast<CTKPaintManager*>(GetPaintManager());
  const COLORREF clrText =
      GetResourceImages()->GetIniColor(u"Ribbon", u"BackstageMenuTextColor", ::GetSysColor(COLOR_BTNTEXT));
  for (int i = 0; i < GetControlCount(); ++i) {
    CTKControl* pItem = GetControl(i);
    if (!pItem->IsVisible()) continue;
    const CRect rc = pItem->GetRect();
    const BOOL bEnabled = pItem->GetEnabled();
    const BOOL bCommand = IsCommand(pItem);
    const BOOL bActive = !bCommand && pItem == m_pActiveTab;
    COLORREF clr = clrText;
    if (!bEnabled && pTheme) clr = pTheme->GetColor(kDisabledTextColor);
    if (bActive) clr = RGB(255, 255, 255);
    const BOOL bLit = pItem == m_pHighlighted || pItem == m_pSelected;
    int nLeft = rc.left + 15;
    if (bCommand) {
      if (bLit)
        CTKRibbonPaintManager::DrawImage(pDC, u"BACKSTAGEMENUCOMMAND", rc, bEnabled ? 0 : 2, 3, CRect(2, 2, 2, 2));
      pDC->SelectObject(&m_fntCommand);
    } else {
      nLeft = rc.left + 21;
      if (bLit || bActive)
        CTKRibbonPaintManager::DrawImage(pDC, u"BACKSTAGEMENUPAGE", rc,
                                         !bEnabled ? 3
                                         : bActive ? 1
                                                   : 0,
                                         4, CRect(2, 2, 2, 2));
      if (bActive) {
        // The glyph sits flush with the tab's right edge, centred vertically.
        const CSize sz = CTKRibbonPaintManager::GetImageSize(u"BACKSTAGEMENUPAGEGLYPH");
        CTKRibbonPaintManager::DrawImage(pDC, u"BACKSTAGEMENUPAGEGLYPH",
                                         CRect(CPoint(rc.right - sz.cx, rc.CenterPoint().y - sz.cy / 2), sz), 0, 1,
                                         CRect());
      }
      pDC->SelectObject(&m_fntTab);
    }
    // Same condition and same 23 pixels as in RecalcLayout's width; the two must change together
    // or captions get cut off.
    if (CTKImageManagerIcon* pIcon = pItem->GetIconId() > 0 ? pItem->GetImage(kIconSize) : nullptr) {
      pIcon->DrawNormal(pDC, CPoint(nLeft, rc.CenterPoint().y - kIconSize / 2), CSize(kIconSize, kIconSize));
      nLeft += kIconSize + 7;
    }
    pDC->SetTextColor(clr);
    CRect rcText(nLeft, rc.top + 2, rc.right - 2, rc.bottom - 2);
    pDC->DrawText(pItem->GetCaption(), &rcText, kItemTextFormat);
  }
}

// ---- mouse and keys ----

UINT CTKRibbonBackstageView::OnGetDlgCode() { return DLGC_WANTALLKEYS; }

BOOL CTKRibbonBackstageView::OnCommand(WPARAM wParam, LPARAM lParam) {
  // PreTranslateMessage sends this for Escape in a multi-line edit.
  if (LOWORD(wParam) == IDCANCEL) {
    Close();
    return TRUE;
  }
  return CTKCommandBar::OnCommand(wParam, lParam);
}

void CTKRibbonBackstageView::OnMouseMove(UINT, CPoint point) {
  CTKControl* pItem = HitTestItem(point);
  // A disabled item counts as none, so moving onto it clears the highlight.
  if (pItem && !pItem->GetEnabled()) pItem = nullptr;
  if (pItem == m_pHighlighted) return;
  m_pHighlighted = pItem;
  // TrackMouseEvent reports one leave per request. The flag avoids asking again while a request is
  // pending, and OnMouseLeave clears it.
  if (pItem && !m_bTrackingLeave) {
    TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    m_bTrackingLeave = ::TrackMouseEvent(&tme);
  }
  Invalidate(FALSE);
}

void CTKRibbonBackstageView::OnMouseLeave() {
  m_bTrackingLeave = FALSE;
  if (!m_pHighlighted) return;
  m_pHighlighted = nullptr;
  Invalidate(FALSE);
}

void CTKRibbonBackstageView::OnLButtonDown(UINT, CPoint point) {
  ::SetFocus(m_hWnd);
  CTKControl* pItem = HitTestItem(point);
  // A tab opens on the press already; a command waits for the release. A press on empty space or a
  // disabled item clears the selection but keeps the page.
  SetSelectedItem(pItem && pItem->GetEnabled() ? pItem : nullptr);
}

void CTKRibbonBackstageView::OnLButtonUp(UINT, CPoint point) {
  CTKControl* pItem = HitTestItem(point);
  // The release must be on the command that the press selected, so dragging off it before letting
  // go does not run it.
  if (pItem && IsCommand(pItem) && pItem->GetEnabled() && pItem == m_pSelected) OnExecuteCommand(pItem);
}

void CTKRibbonBackstageView::OnKeyDown(UINT nChar, UINT, UINT) {
  switch (nChar) {
    case VK_TAB:
      // Focus goes to the page first, then WM_NEXTDLGCTL moves it on to the next control there.
      if (HWND hwndPage = m_pActiveTab ? m_pActiveTab->GetPageWindow() : nullptr; hwndPage && ::IsWindow(hwndPage)) {
        ::SetFocus(hwndPage);
        ::SendMessage(hwndPage, WM_NEXTDLGCTL, 0, FALSE);
      }
      break;
    case VK_RETURN:
    case VK_SPACE:
      if (m_pSelected && IsCommand(m_pSelected) && m_pSelected->GetEnabled()) OnExecuteCommand(m_pSelected);
      break;
    case VK_ESCAPE:
      Close();
      break;
    case VK_UP:
    case VK_DOWN: {
      // With nothing selected, the arrows start from the active tab. Reaching an enabled tab opens
      // its page at once; a command still needs Return or Space.
      const CTKControl* pFrom = m_pSelected ? m_pSelected : m_pActiveTab;
      const int nNext = m_pControls->GetNext(IndexOf(pFrom), nChar == VK_DOWN ? +1 : -1);
      if (CTKControl* pNext = m_pControls->GetAt(nNext)) SetSelectedItem(pNext);
      break;
    }
    default:
      break;
  }
}

BOOL CTKRibbonBackstageView::PreTranslateMessage(MSG* pMsg) {
  if (CTKCommandBar::PreTranslateMessage(pMsg)) return TRUE;
  CWnd* pTop = GetTopLevelParent();
  // A disabled top-level window usually means a modal dialog is up, so the view leaves the keys
  // alone.
  if (pTop && pTop->GetSafeHwnd() && !::IsWindowEnabled(pTop->GetSafeHwnd())) return FALSE;
  if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_ESCAPE || pMsg->wParam == VK_CANCEL)) {
    char16_t szClass[16] = {};
    ::GetClassName(pMsg->hwnd, szClass, 16);
    const BOOL bMultiLineEdit =
        CString(szClass).CompareNoCase(u"Edit") == 0 && (::GetWindowLong(pMsg->hwnd, GWL_STYLE) & ES_MULTILINE);
    if (bMultiLineEdit) {
      // The view closes unless it has a Cancel child that is disabled. The key is swallowed in
      // both cases and does not reach the edit control.
      HWND hwndCancel = ::GetDlgItem(m_hWnd, IDCANCEL);
      if (!hwndCancel || ::IsWindowEnabled(hwndCancel)) SendMessage(WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    }
  }
  // Keys of the page move between its controls, as in a dialog.
  const HWND hwndPage = m_pActiveTab ? m_pActiveTab->GetPageWindow() : nullptr;
  // Only messages for the page or its descendants go through dialog handling; the view's own keys
  // arrive in OnKeyDown.
  return hwndPage && ::IsWindow(hwndPage) && (pMsg->hwnd == hwndPage || ::IsChild(hwndPage, pMsg->hwnd)) &&
         ::IsDialogMessage(hwndPage, pMsg);
}

// Sees the site's messages while the view is open; other windows go to the base class. Returning 0
// lets the site handle the message as well, as WM_CLOSE needs.
int CTKRibbonBackstageView::HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam,
                                                LRESULT& lResult) {
  if (hWnd != m_hwndSite) return CTKCommandBar::HandleHookedMessage(hWnd, nMessage, wParam, lParam, lResult);
  switch (nMessage) {
    case WM_WINDOWPOSCHANGED:
      RecalcLayout();
      return 0;
    case WM_CLOSE:
      // The frame's own close follows.
      Close();
      return 0;
    case WM_ACTIVATEAPP:
      if (GetSafeHwnd()) ::SetFocus(m_hWnd);
      return 0;
    case WM_KEYDOWN:
      // Escape with the focus on the frame closes the view too, but not while the frame is
      // disabled. The 1 goes with the result set in lResult.
      if (wParam == VK_ESCAPE && ::IsWindowEnabled(hWnd)) {
        Close();
        lResult = 0;
        return 1;
      }
      return 2;
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_MOUSEWHEEL:
      return 2;
    default:
      return 0;
  }
}
