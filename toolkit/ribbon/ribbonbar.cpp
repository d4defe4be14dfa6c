// The ribbon bar: its tabs, size and layout, drawing and minimised state.
// Mouse handling is in ribbonbar_mouse.cpp, the stored form and copies in
// ribbonbar_exchange.cpp.
#include "toolkit/ribbon/ribbonbar.h"

#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barframepaintmanager.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsoptions.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/ribbon/ribboncontrols.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbongroups.h"
#include "toolkit/ribbon/ribbonpaintmanager.h"
#include "toolkit/ribbon/ribbonpopups.h"
#include "toolkit/ribbon/ribbonquickaccess.h"
#include "toolkit/ribbon/ribbonres.h"
#include "toolkit/ribbon/ribbonsystembutton.h"
#include "toolkit/ribbon/ribbontab.h"
#include "toolkit/tabmanager/tabpaintmanager.h"
#include "toolkit/themes/paintmanager.h"

// Lays out, draws and keeps the state of a ribbon whose tabs, groups, loose controls and
// quick-access controls share one bar window. CalcDockingLayout works out the height and, for a
// committed layout, hands over to RepositionControls, which places the parts one after another
// from the room left by those before. The rectangles it stores are what DrawCommandBar and
// HitTestGroup read later, so they are valid only after a committed layout. Setters change a flag
// and delay the layout. RefreshGroupControlsVisibility must follow a change of the selected tab or
// of the minimised state.
IMPLEMENT_SERIAL(CTKRibbonBar, CTKMenuBar, 1)

BEGIN_MESSAGE_MAP(CTKRibbonBar, CTKMenuBar)
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_SETCURSOR()
ON_WM_SYSCOLORCHANGE()
ON_WM_NCHITTEST()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(TK_CBM_CONTROLNOTIFY, OnControlNotify)
ON_COMMAND_RANGE(TK_ID_RIBBONCUSTOMIZE_QUICKACCESSBELOW, TK_ID_RIBBONCUSTOMIZE_QUICKACCESSABOVE2,
                 OnQuickAccessPlacement)
END_MESSAGE_MAP()

namespace {

// The smallest width the tab strip is shown in.
constexpr int kMinTabStripWidth = 6;
// The strip's notifications travel in the header's code.
UINT NotifyCode(int nCode) { return static_cast<UINT>(nCode); }

}  // namespace

CTKRibbonBar::CTKRibbonBar() {
  CTKRibbonPaintManager::RegisterWithLooks();
  m_dwFlags = kRibbonBarFlags;
  // The ribbon stands in for the menus: nothing hides it.
  m_bCloseable = FALSE;
  m_bCustomizable = FALSE;
  m_bShowExpandButton = FALSE;
  // The collection is installed before the built-in controls are added. Installing another one
  // later would leave them in a collection that is no longer the bar's, a state CheckInvariants
  // reports.
  SetControls(new CTKRibbonControls());
  InitScrollableBar(this);

  m_pControlQuickAccess = new CTKRibbonBarControlQuickAccessPopup();
  m_pControls->Add(m_pControlQuickAccess, static_cast<int>(TK_ID_RIBBONCUSTOMIZE), CString(), -1, TRUE);
  m_pControlQuickAccessMore = new CControlQuickAccessMorePopup();
  m_pControls->Add(m_pControlQuickAccessMore, static_cast<int>(TK_ID_RIBBONQUICKACCESSMORE), CString(), -1, TRUE);
  // The overflow button starts hidden. RepositionControls hides it again at the start of each
  // placement and shows it when a quick-access control does not fit.
  m_pControlQuickAccessMore->SetHideFlag(kTKHideGeneric, TRUE);
  m_pControlTab = new CTKRibbonControlTab();
  m_pControls->Add(m_pControlTab, static_cast<int>(TK_ID_RIBBONCONTROLTAB), CString(), -1, TRUE);
  m_pQuickAccessControls = CTKRefPtr<CTKRibbonQuickAccessControls>::Adopt(new CTKRibbonQuickAccessControls(this));
}

CTKRibbonBar::~CTKRibbonBar() {
  // The pop-ups of the strip and of the groups show copies that point at
  // this ribbon: they go while it still is one.
  for (int i = 0; i < GetControlCount(); ++i)
    if (auto* pPopup = dynamic_cast<CTKControlPopup*>(GetControl(i));
        pPopup && (pPopup == m_pControlTab || pPopup == m_pControlQuickAccess || pPopup == m_pControlQuickAccessMore ||
                   dynamic_cast<CTKRibbonGroupControlPopup*>(pPopup)))
      pPopup->SetCommandBar(nullptr);
  // This walks the tabs to clear their header pointers before it deletes the headers, so it has to
  // run while the tabs exist, before DeleteAllItems below.
  RemoveContextHeaders();
  CTKCommandBarsFrameHook* pHook = m_pFrameHook;
  // The member is cleared before the delete, so code that runs during the hook's destruction and
  // tests m_pFrameHook finds none instead of a half-destroyed object.
  m_pFrameHook = nullptr;
  delete pHook;
  // The tabs' groups and the quick-access controls leave the bar's
  // collection before it goes.
  if (m_pControlTab) m_pControlTab->DeleteAllItems();
  m_pQuickAccessControls->RemoveAll();
  // The collection was given this ribbon in the constructor and is reference counted, so Reset may
  // not end its life if something else still holds it. It is therefore detached from the ribbon
  // before the reference is dropped.
  m_pQuickAccessControls->DetachRibbon();
  m_pQuickAccessControls.Reset();
  m_pContextMenuSubject.Reset();
}

int CTKRibbonBar::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CTKMenuBar::OnCreate(lpCreateStruct) == -1) return -1;
  // The hook is set up only after the base class has created the window. A result of -1 from
  // WM_CREATE makes Windows abandon the creation, so a failed bar hooks nothing.
  HookFrameWindows();
  return 0;
}

// ---- the quick-access customise button ----

CSize CTKRibbonBarControlQuickAccessPopup::GetSize(CDC*) {
  // As high as a control of the look, so that the toolbar's row is as high
  // before its first control as after it.
  CTKRibbonBar* pRibbon = CTKRibbonBar::FindRibbonBar(m_pParent);
  CTKRibbonPaintManager* pPaintManager = pRibbon ? pRibbon->GetRibbonPaintManager() : nullptr;
  const int nHeight = std::max(pPaintManager ? pPaintManager->GetControlHeight() : 22, 1);
  // The width keeps a ratio of 13 to 22 with the height: a control height of 22 gives 13, and 44
  // gives 26. The division truncates, so a height of 1 would give 0, and the lower bound keeps the
  // button at least one pixel wide.
  return CSize(std::max(nHeight * 13 / 22, 1), nHeight);
}

void CTKRibbonBarControlQuickAccessPopup::Draw(CDC* pDC) {
  CTKRibbonBar* pRibbon = CTKRibbonBar::FindRibbonBar(m_pParent);
  if (CTKRibbonPaintManager* pPaintManager = pRibbon ? pRibbon->GetRibbonPaintManager() : nullptr)
    pPaintManager->DrawRibbonQuickAccessButton(pDC, this);
}

// Climbs from the given bar through its parents, so a pop-up opened from the ribbon finds it too.
// The result is null when the chain has no ribbon or the argument is null. The cast is unchecked
// and relies on IsRibbonBar being true only for objects of this class.
CTKRibbonBar* CTKRibbonBar::FindRibbonBar(CTKCommandBar* pBar) {
  while (pBar && !pBar->IsRibbonBar()) pBar = pBar->GetParentCommandBar();
  return static_cast<CTKRibbonBar*>(pBar);
}

// ---- tabs ----

CTKRibbonTab* CTKRibbonBar::AddTab(int nId) { return InsertTab(GetTabCount(), nId); }

CTKRibbonTab* CTKRibbonBar::InsertTab(int nIndex, int nId) {
  CString strText;
  if (nId > 0) GetResourceManager()->LoadString(&strText, static_cast<UINT>(nId));
  auto* pTab = new CTKRibbonTab();
  pTab->SetRibbonBar(this);
  pTab->SetID(nId);
  // An index outside the range appends the tab, so no index is an error. The clamped value is also
  // what the selection test further down compares with 0.
  if (nIndex < 0 || nIndex > GetTabCount()) nIndex = GetTabCount();
  m_pControlTab->AddItem(nIndex, pTab);
  CString strCaption = strText;
  // A resource string with line breaks is split into at most four parts, of which the first is not
  // used. "a\nb\nc\nd" gives the tooltip b, the caption c and the keyboard tip d. With an empty
  // third part the caption is b, and text after a fourth break is dropped. A string without breaks
  // is the caption as it stands.
  if (strText.Find(u'\n') >= 0) {
    CString parts[4];
    int nPart = 0;
    for (int i = 0; i < strText.GetLength(); ++i) {
      if (strText[i] == u'\n') {
        if (++nPart > 3) break;
      } else {
        parts[nPart] += strText[i];
      }
    }
    strCaption = parts[2].IsEmpty() ? parts[1] : parts[2];
    pTab->SetTooltip(parts[1]);
    pTab->SetKeyboardTip(parts[3]);
  }
  pTab->SetCaption(strCaption);
  m_barType = TKBarType::Ribbon;
  // The first tab put into a ribbon without a selection becomes the selected one. The qualified
  // call goes straight to the tab manager's version and bypasses an override in the tab control.
  // The groups' hide flags are therefore brought up to date here.
  if (nIndex == 0 && !GetSelectedTab()) {
    m_pControlTab->CTKTabManager::SetSelectedItem(pTab);
    RefreshGroupControlsVisibility();
  }
  DelayLayout();
  return pTab;
}

CTKRibbonTab* CTKRibbonBar::GetTab(int nIndex) const { return m_pControlTab->GetTab(nIndex); }
int CTKRibbonBar::GetTabCount() const { return m_pControlTab->GetItemCount(); }
CTKRibbonTab* CTKRibbonBar::GetSelectedTab() const { return m_pControlTab->GetSelectedTab(); }
int CTKRibbonBar::GetCurSel() const { return m_pControlTab->GetCurSel(); }
void CTKRibbonBar::SetCurSel(int nIndex) { m_pControlTab->SetCurSel(nIndex); }

// Searches the tabs in order, whether or not they are selected or visible, and returns the first
// match, so with duplicate ids the group on the earliest tab wins.
CTKRibbonGroup* CTKRibbonBar::FindGroup(int nId) const {
  for (int i = 0; i < GetTabCount(); ++i)
    if (CTKRibbonGroup* pGroup = GetTab(i)->FindGroup(nId)) return pGroup;
  return nullptr;
}

// The site can refuse the change: a reply of 0 lets it go ahead and another value makes this
// return FALSE. OnTabChanged sends the same kind of header afterwards but ignores the reply.
BOOL CTKRibbonBar::OnTabChanging(CTKRibbonTab* pTab) {
  TK_NMRIBBONTAB header;
  header.pTab = pTab;
  return m_pControlTab->NotifySiteWithHeader(nullptr, NotifyCode(kTKRibbonNotifyTabChanging), &header.base) == 0;
}

void CTKRibbonBar::OnTabChanged(CTKRibbonTab* pTab) {
  TK_NMRIBBONTAB header;
  header.pTab = pTab;
  m_pControlTab->NotifySiteWithHeader(nullptr, NotifyCode(kTKRibbonNotifyTabChanged), &header.base);
}

CTKPopupBar* CTKRibbonBar::CreateTabPopupToolBar(CTKRibbonTab* pTab) { return new CTKRibbonTabPopupToolBar(pTab); }

// Sets or clears one hide flag on the controls of every group, so reasons for hiding kept in other
// flags survive. A group's controls are free of this flag only when its tab is selected, the group
// is visible and the ribbon is not minimised. CheckInvariants tests the same condition, so a
// change to one needs the same change in the other.
void CTKRibbonBar::RefreshGroupControlsVisibility() {
  CTKRibbonTab* pSelected = GetSelectedTab();
  for (int t = 0; t < GetTabCount(); ++t) {
    CTKRibbonGroups* pGroups = GetTab(t)->GetGroups();
    for (int g = 0; g < pGroups->GetCount(); ++g) {
      CTKRibbonGroup* pGroup = pGroups->GetAt(g);
      const BOOL bShown = GetTab(t) == pSelected && pGroup->IsVisible() && !m_bMinimized;
      for (int i = 0; i < pGroup->GetCount(); ++i) pGroup->GetAt(i)->SetHideFlag(kTKHideRibbonTab, !bShown);
    }
  }
}

// ---- state ----

void CTKRibbonBar::SetMinimized(BOOL bMinimized) {
  if (m_bMinimized == bMinimized) return;
  m_bMinimized = bMinimized;
  // A ribbon that is expanded with no tab selected would still show no groups, because
  // IsGroupsVisible requires a selection. The search starts before the first tab and takes the
  // first that can have the focus. It precedes the refresh below, which depends on the selected
  // tab.
  if (!bMinimized && !GetSelectedTab())
    m_pControlTab->CTKTabManager::SetSelectedItem(m_pControlTab->FindNextFocusable(-1, +1));
  RefreshGroupControlsVisibility();
  CTKCommandBars::ClosePopups();
  DelayLayout();
  OnRecalcLayout();
  // The message is sent, not posted, so the site handles it before this method returns. It comes
  // last so that a handler asking the ribbon sees the new state and the updated hide flags.
  if (CWnd* pSite = GetSite(); pSite && pSite->GetSafeHwnd())
    ::SendMessage(pSite->GetSafeHwnd(), kTKRibbonMinimizedChanged, reinterpret_cast<WPARAM>(this), 0);
}

BOOL CTKRibbonBar::IsGroupsVisible() const { return m_bGroupsVisible && GetSelectedTab() && !m_bMinimized; }

void CTKRibbonBar::SetGroupsVisible(BOOL bVisible) {
  m_bGroupsVisible = bVisible;
  DelayLayout();
}

void CTKRibbonBar::SetTabsVisible(BOOL bVisible) {
  m_bTabsVisible = bVisible;
  DelayLayout();
}

void CTKRibbonBar::ShowCaptionAlways(BOOL bShow) {
  m_bShowCaptionAlways = bShow;
  DelayLayout();
}

void CTKRibbonBar::ShowQuickAccess(BOOL bShow) {
  m_bShowQuickAccess = bShow;
  DelayLayout();
}

// The customise and overflow buttons count as quick-access controls although they are not in the
// toolbar's collection. RepositionControls relies on this to keep both out of the loose controls
// of the tab row.
BOOL CTKRibbonBar::IsQuickAccessControl(const CTKControl* pControl) const {
  if (!pControl) return FALSE;
  if (pControl == m_pControlQuickAccess || pControl == m_pControlQuickAccessMore) return TRUE;
  for (int i = 0; i < m_pQuickAccessControls->GetCount(); ++i)
    if (m_pQuickAccessControls->GetAt(i) == pControl) return TRUE;
  return FALSE;
}

// ---- metrics ----

CTKRibbonPaintManager* CTKRibbonBar::GetRibbonPaintManager() const {
  CTKBarPaintManager* pLook = GetPaintManager();
  return pLook ? static_cast<CTKRibbonPaintManager*>(pLook->GetRibbonPaintManager()) : nullptr;
}

int CTKRibbonBar::GetTabsHeight() const {
  CTKRibbonPaintManager* pPaintManager = GetRibbonPaintManager();
  return m_bTabsVisible && pPaintManager ? pPaintManager->GetTabHeight() : 2;
}

int CTKRibbonBar::GetGroupsHeight() const { return IsGroupsVisible() ? GetGroupHeight() : 0; }

// An explicit height wins; otherwise there is room for three rows of controls, 66 with the
// fallback height of 22.
int CTKRibbonBar::GetControlsAreaHeight() const {
  if (m_nControlsAreaHeight > 0) return m_nControlsAreaHeight;
  CTKRibbonPaintManager* pPaintManager = GetRibbonPaintManager();
  return 3 * (pPaintManager ? pPaintManager->GetControlHeight() : 22);
}

// Adds the group caption and 10 pixels to the controls' area. With the fallback values that is 66
// + 17 + 10 = 93. A positive m_nGroupHeight replaces the whole sum.
int CTKRibbonBar::GetGroupHeight() const {
  if (m_nGroupHeight > 0) return m_nGroupHeight;
  CTKRibbonPaintManager* pPaintManager = GetRibbonPaintManager();
  return GetControlsAreaHeight() + (pPaintManager ? pPaintManager->GetGroupCaptionHeight() : 17) + 10;
}

// With the quick-access toolbar in the caption row, the row grows to hold it. A look's caption of
// 20, a toolbar of 26 and tabs of 24 give max(20, 26, 22) = 26. The toolbar's height is the one
// CalcDockingLayout stored last, so that must be up to date before this is called.
int CTKRibbonBar::GetCaptionHeight() const {
  if (!IsCaptionBarVisible()) return 0;
  CTKRibbonPaintManager* pPaintManager = GetRibbonPaintManager();
  int nHeight = pPaintManager ? pPaintManager->GetCaptionHeight() : 0;
  if (m_bShowQuickAccess && !m_bShowQuickAccessBelow)
    nHeight = std::max(nHeight, std::max(m_nQuickAccessHeight, GetTabsHeight() - 2));
  return nHeight;
}

// A size of (0, 0) means not set. The ribbon's own size comes first, then the one in the command
// bars' options, then the automatic size.
CSize CTKRibbonBar::GetIconSize() const {
  if (m_szIcons != CSize(0, 0)) return m_szIcons;
  if (CTKCommandBars* pCommandBars = GetCommandBars()) {
    const CSize sz = pCommandBars->GetCommandBarsOptions()->szIcons;
    if (sz != CSize(0, 0)) return sz;
  }
  return GetAutoIconSize(FALSE);
}

CSize CTKRibbonBar::GetButtonSize() const {
  if (m_szButtons != CSize(0, 0)) return m_szButtons;
  CTKRibbonPaintManager* pPaintManager = GetRibbonPaintManager();
  const int nHeight = pPaintManager ? pPaintManager->GetControlHeight() : 22;
  return CSize(nHeight, nHeight);
}

// ---- size and layout ----

void CTKRibbonBar::UpdateVisibilityOnFrame(BOOL bVisible) {
  // CalcDockingLayout calls this at every layout, so the early return is what keeps repeated
  // layouts from updating the frame again and again. Without a hook, SWP_FRAMECHANGED makes
  // Windows recalculate the non-client area while the other flags leave position, size and order
  // alone.
  if (m_bRibbonBarVisible == bVisible) return;
  m_bRibbonBarVisible = bVisible;
  // The frame's non-client area follows the ribbon's: one update per change.
  ++m_nFrameUpdates;
  if (m_pFrameHook) m_pFrameHook->PostFrameUpdate();
  else if (CWnd* pSite = GetSite(); pSite && pSite->GetSafeHwnd())
    ::SetWindowPos(pSite->GetSafeHwnd(), nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Returns the size for the given width, and places the controls only when LM_COMMIT is set. A call
// that only measures still updates the stored quick-access height and the ribbon's visibility on
// the frame.
CSize CTKRibbonBar::CalcDockingLayout(int nLength, DWORD dwMode, int) {
  const int nWidth = nLength;
  int nFrameHeight = INT_MAX;
  if (CWnd* pSite = GetSite(); pSite && pSite->GetSafeHwnd()) {
    CRect rcFrame;
    ::GetWindowRect(pSite->GetSafeHwnd(), &rcFrame);
    nFrameHeight = rcFrame.Height();
  }
  // A minimum height of -1 means that the minimum width serves for both directions. Without a site
  // window the frame height stays INT_MAX, so only the width can hide the ribbon.
  const int nMinHeight = m_nMinVisibleHeight == -1 ? m_nMinVisibleWidth : m_nMinVisibleHeight;
  UpdateVisibilityOnFrame(nFrameHeight >= nMinHeight && nWidth >= m_nMinVisibleWidth);
  if (!m_bRibbonBarVisible) {
    // Nothing of the ribbon may be hit or drawn while it has no height.
    if (dwMode & LM_COMMIT) {
      for (int i = 0; i < GetControlCount(); ++i) GetControl(i)->SetRect(CRect());
      m_rcTabControl = m_rcGroups = m_rcCaption = m_rcQuickAccess = CRect();
    }
    return CSize(nWidth, 0);
  }

  // The quick-access row's height comes first: the caption row uses it.
  // Each control is measured as it will be placed (a control added since
  // the last layout has no rectangle yet, and the ribbon would change its
  // height at the next layout). The customise button counts as one of the
  // toolbar's controls: the row is as high with no control as with one.
  int nQuickAccess = GetIconSize().cy + 4;
  if (GetSafeHwnd()) {
    CClientDC dc(this);
    CTKBarPaintManager* pTheme = GetPaintManager();
    CFont* pOldFont = pTheme ? dc.SelectObject(pTheme->GetRegularFont()) : nullptr;
    auto measure = [&](CTKControl* pControl) {
      if (pControl && pControl->IsVisible(kTKHidePlacement))
        nQuickAccess = std::max(nQuickAccess, pControl->GetSize(&dc).cy + 4);
    };
    for (int i = 0; i < m_pQuickAccessControls->GetCount(); ++i) measure(m_pQuickAccessControls->GetAt(i));
    measure(m_pControlQuickAccess);
    if (pOldFont) dc.SelectObject(pOldFont);
  }
  // Stored before the sum below, because GetCaptionHeight reads it. In the other order the caption
  // would use the height of the previous layout and the ribbon would change size one layout late.
  m_nQuickAccessHeight = nQuickAccess;
  int nHeight = GetTabsHeight() + GetGroupsHeight() + GetCaptionHeight();
  if (IsDwmEnabled()) nHeight += m_pFrameHook->GetFrameBorder();
  if (m_bShowQuickAccess && m_bShowQuickAccessBelow) nHeight += nQuickAccess + 1;
  // Two extra pixels close the bar when no groups are shown under the tabs. With tabs of 24,
  // groups of 93 and no caption or composited border, the height is 117 expanded and 24 + 2 = 26
  // minimised. A toolbar of 26 below the groups adds 27 in either state, and then these two pixels
  // are left out.
  if (!IsGroupsVisible() && !m_bShowQuickAccessBelow) nHeight += 2;

  if (dwMode & LM_COMMIT) {
    ++m_nLayoutCount;
    CClientDC dc(this);
    CTKBarPaintManager* pTheme = GetPaintManager();
    CFont* pOldFont = pTheme ? dc.SelectObject(pTheme->GetRegularFont()) : nullptr;
    // While this is set, OnRecalcLayout ignores requests, so controls that change during placement
    // cannot ask the frame for yet another layout.
    m_bInLayout = TRUE;
    RepositionControls(&dc, nWidth, nHeight);
    m_bInLayout = FALSE;
    if (pOldFont) dc.SelectObject(pOldFont);
  }
  return CSize(nWidth, nHeight);
}

void CTKRibbonBar::RecalcRibbonLayout() {
  if (!GetSafeHwnd()) return;
  CRect rc;
  GetClientRect(&rc);
  CalcDockingLayout(rc.Width(), LM_HORZ | LM_HORZDOCK | LM_COMMIT);
  Redraw();
}

void CTKRibbonBar::OnRecalcLayout() {
  if (m_bInLayout) return;
  // The frame lays the ribbon out (at its next idle time).
  CTKMenuBar::OnRecalcLayout();
}

// The order of the steps matters. The system button and the loose controls narrow the tab row from
// both sides, the quick-access toolbar may take more of it, and the tab strip gets what is left
// between xLeft and xRight. The context headers come last because they read the tabs' rectangles.
void CTKRibbonBar::RepositionControls(CDC* pDC, int nWidth, int) {
  CTKRibbonPaintManager* pPaintManager = GetRibbonPaintManager();
  const int T = GetTabsHeight();
  const int G = GetGroupsHeight();
  CRect rcTabs(2, 0, nWidth - 2, T);
  m_rcGroups = CRect(0, T, nWidth, T + G);

  // The caption row.
  const int C = IsCaptionBarVisible() ? GetCaptionHeight() : 0;
  // The frame border the hook reports, and the offset of a composited
  // frame (whose border lies over the client area).
  const int B = m_pFrameHook ? m_pFrameHook->GetFrameBorder() : 0;
  const int D = IsDwmEnabled() ? B : 0;
  if (IsCaptionBarVisible()) {
    // The caption reaches over the frame border on three sides. With a border of 8 and a caption
    // height of 30 it spans -8 to 30 vertically on an ordinary frame. On a composited one D is 8
    // and it spans 0 to 38. Tabs and groups then move down by D + C to start at its lower edge.
    m_rcCaption = CRect(-B, D - B, nWidth + B, D + C);
    rcTabs.OffsetRect(0, D + C);
    m_rcGroups.OffsetRect(0, D + C);
    m_rcHeader = CRect(0, 0, nWidth, m_rcCaption.bottom);
    m_rcCaptionText = m_pFrameHook ? m_rcHeader : CRect();
  } else {
    m_rcCaption = m_rcHeader = m_rcCaptionText = CRect();
  }

  // Quick-access toolbar: in the caption row, or below the groups.
  // It starts after the room of the system button.
  CTKRibbonControlSystemButton* pSystemButton = GetSystemButton();
  const int nSmallIcon = ::GetSystemMetrics(SM_CXSMICON);
  // The room kept for the system button depends on its style. Without a button or with one in
  // caption style it is the small icon plus 10, so 26 for a 16-pixel icon. Otherwise it follows
  // the two rows' heights: tabs of 24 and a toolbar of 26 give 47.
  const int X0 = !pSystemButton || pSystemButton->IsCaptionStyle() ? nSmallIcon + 10 : T + m_nQuickAccessHeight - 3;
  if (m_bShowQuickAccessBelow)
    m_rcQuickAccess = CRect(0, m_rcGroups.bottom, nWidth, m_rcGroups.bottom + m_nQuickAccessHeight);
  else
    m_rcQuickAccess = CRect(X0 + 3, m_rcCaption.top + B - 2, m_rcCaption.right,
                            m_rcCaption.top + B - 3 + m_nQuickAccessHeight);
  const BOOL bQuickAccessInTabRow = m_bShowQuickAccess && !m_bShowQuickAccessBelow && !IsCaptionBarVisible();
  int xLeft = rcTabs.left;
  int xRight = nWidth;
  if (pSystemButton) xLeft = RepositionSystemButton(pDC, pSystemButton, rcTabs, X0, B);

  // Loose controls of the tab row: left-aligned from the left, the others
  // from the right.
  for (int i = 0; i < GetControlCount(); ++i) {
    CTKControl* pControl = GetControl(i);
    if (pControl->GetRibbonGroup() || pControl == m_pControlTab || IsQuickAccessControl(pControl) ||
        pControl == pSystemButton ||
        dynamic_cast<CControlGroupsScroll*>(pControl) || CTKRibbonBarControlCaptionButton::IsCaptionButtonId(pControl->GetID()))
      continue;
    pControl->SetHideFlag(kTKHideVertical, !m_bTabsVisible);
    if (!pControl->IsVisible()) continue;
    const CSize sz = pControl->GetSize(pDC);
    // Right-aligned controls are stacked inwards, so the first in the collection ends up
    // rightmost: in a width of 800, controls 20 and 30 wide start at 780 and 750. Their group mark
    // is cleared because DrawCommandBar would otherwise draw a separator for which no gap is left
    // here.
    if (pControl->GetFlags() & kTKControlFlagRightAlign) {
      pControl->SetBeginGroup(FALSE);
      xRight -= sz.cx;
      pControl->SetRect(CRect(CPoint(xRight, rcTabs.top + (T - sz.cy) / 2), sz));
    } else {
      if (pControl->GetBeginGroup()) xLeft += 6;
      pControl->SetRect(CRect(CPoint(xLeft, rcTabs.top + (T - sz.cy) / 2), sz));
      xLeft += sz.cx;
    }
  }

  // Quick-access controls.
  if (bQuickAccessInTabRow) m_rcQuickAccess = CRect(xLeft + 5, rcTabs.top, xLeft + 5, rcTabs.bottom);
  // Where the quick-access controls must end. In the caption row, space of three times its height
  // is kept at the right: a width of 800 and a caption of 30 give 710. Below the groups the limit
  // is 785. The lower bound of 1 covers a ribbon without a caption, where C is 0.
  const int nLimit = m_bShowQuickAccessBelow ? nWidth - 15 : nWidth - 3 * std::max(C, 1);
  int x = m_rcQuickAccess.left;
  // The previous layout may have shown the overflow button, so it is hidden afresh and has to be
  // earned again by a control that does not fit.
  m_pControlQuickAccessMore->SetHideFlag(kTKHideGeneric, TRUE);
  BOOL bOverflow = FALSE;
  // Places one control at x and moves x on. Overflow is sticky: after the first control that does
  // not fit, all later ones are hidden too, even narrower ones, so the toolbar shows an unbroken
  // beginning of its order.
  auto placeQuickAccess = [&](CTKControl* pControl) {
    const BOOL bShown = m_bShowQuickAccess && (IsCaptionBarVisible() || m_bTabsVisible);
    pControl->SetHideFlag(kTKHideWrap, !bShown || bOverflow);
    if (!bShown || bOverflow || !pControl->IsVisible()) return;
    const CSize sz = pControl->GetSize(pDC);
    const int y = m_rcQuickAccess.top + (m_rcQuickAccess.Height() - sz.cy) / 2;
    if (pControl != m_pControlQuickAccess && x + sz.cx > nLimit) {
      bOverflow = TRUE;
      pControl->SetHideFlag(kTKHideWrap, TRUE);
      m_pControlQuickAccessMore->SetHideFlag(kTKHideGeneric, FALSE);
      return;
    }
    if (pControl->GetBeginGroup()) x += 6;
    pControl->SetRect(CRect(CPoint(x, y), sz));
    // The two pop-up buttons take no room of the toolbar, except in the tab
    // row.
    if (pControl != m_pControlQuickAccess || bQuickAccessInTabRow) x += sz.cx;
  };
  for (int i = 0; i < m_pQuickAccessControls->GetCount(); ++i) placeQuickAccess(m_pQuickAccessControls->GetAt(i));
  // The customise button goes last and is exempt from the width test. It still obeys an earlier
  // overflow: it is then hidden, and the overflow button takes its place at x.
  placeQuickAccess(m_pControlQuickAccess);
  if (!m_pControlQuickAccessMore->GetHideFlags()) {
    const CSize sz = m_pControlQuickAccessMore->GetSize(pDC);
    m_pControlQuickAccessMore->SetRect(CRect(CPoint(x, m_rcQuickAccess.top), sz));
  }
  // The rectangle ends where the toolbar's controls end. Outside the tab row this leaves out the
  // customise button, whose width RepositionContextHeaders adds itself when it needs the free
  // caption area.
  if (!m_bShowQuickAccessBelow) m_rcQuickAccess.right = x;
  if (bQuickAccessInTabRow) xLeft = x;

  // The tab strip takes the rest of the tab row.
  m_rcTabControl = CRect(xLeft, rcTabs.top, xRight, rcTabs.bottom + 1);
  // A strip too narrow to be useful collapses to zero width instead of staying as a sliver. The
  // same line covers xRight lying left of xLeft, where the width would be negative.
  if (m_rcTabControl.Width() < kMinTabStripWidth || !m_bTabsVisible)
    m_rcTabControl.right = m_rcTabControl.left;
  m_pControlTab->SetHideFlag(kTKHideGeneric, !m_bTabsVisible);
  m_pControlTab->SetRect(m_rcTabControl);
  if (pPaintManager && pPaintManager->GetTabPaintManager())
    pPaintManager->GetTabPaintManager()->RepositionTabControl(m_pControlTab, pDC, m_rcTabControl);

  // The groups of the selected tab.
  CTKRibbonTab* pSelected = GetSelectedTab();
  if (IsGroupsVisible() && pSelected) {
    const int nSpacing = pPaintManager ? pPaintManager->GetGroupSpacing() : 2;
    const int nLeft = nSpacing > 0 ? 4 : 0;
    CTKRibbonGroups* pGroups = pSelected->GetGroups();
    pGroups->RepositionGroups(pDC, nWidth, CRect(m_rcGroups.left + nLeft, m_rcGroups.top + 3, nLeft + 4, 3),
                              m_nScrollOffset);
    // Asked only after RepositionGroups, which lays the groups out for the current width and
    // scroll offset. The left button shows when something is scrolled out on the left, the right
    // one when groups extend past the right end.
    ShowScrollButtons(pGroups->GetScrollPos() > 0, pGroups->GetScrollOverflow() > 0);
  } else {
    ShowScrollButtons(FALSE, FALSE);
  }

  if (m_pFrameHook) RepositionCaptionButtons(pDC);
  if (IsCaptionBarVisible()) RepositionContextHeaders();
  else RemoveContextHeaders();
}

// ---- context headers ----

void CTKRibbonBar::RemoveContextHeaders() {
  // The tabs hold plain pointers to headers owned by the array, so these are cleared before the
  // headers are deleted.
  for (int i = 0; i < GetTabCount(); ++i) GetTab(i)->SetContextHeader(nullptr);
  for (CTKRibbonTabContextHeader* pHeader : m_arrContextHeaders) delete pHeader;
  m_arrContextHeaders.clear();
}

// Builds the headers anew from the tabs' current rectangles at each call, so a header pointer must
// not be kept across a layout. Neighbouring tabs with the same colour and caption share a header,
// and the headers are then fitted into the free caption area.
void CTKRibbonBar::RepositionContextHeaders() {
  RemoveContextHeaders();
  if (GetTabCount() == 0) return;
  constexpr int kMinHeaderWidth = 40;
  // The free caption area: after the quick-access toolbar when it is in
  // the caption row.
  int nFreeLeft = m_rcHeader.left;
  int nFreeRight = m_rcHeader.right;
  if (!m_pFrameHook && m_bShowQuickAccess && !m_bShowQuickAccessBelow)
    nFreeLeft = m_rcQuickAccess.right +
                (m_pControlQuickAccess->IsVisible() ? m_pControlQuickAccess->GetRect().Width() + 2 : 12);
  CTKRibbonTabContextHeader* pLast = nullptr;
  for (int i = 0; i < GetTabCount(); ++i) {
    CTKRibbonTab* pTab = GetTab(i);
    // A hidden tab, or one without a context colour or caption, ends the current run. Two matching
    // tabs with such a tab between them therefore get a header each.
    if (!pTab->IsVisible() || pTab->GetContextColor() == 0 || pTab->GetContextCaption().IsEmpty()) {
      pLast = nullptr;
      continue;
    }
    const CRect rcTab = pTab->GetRect();
    // The existing header is stretched over the next tab: tabs at 100 to 160 and 160 to 230 give
    // one header from 100 to 230.
    if (pLast && pLast->m_nColor == pTab->GetContextColor() && pLast->m_strCaption == pTab->GetContextCaption()) {
      pLast->m_pLastTab = pTab;
      pLast->m_rcRect.right = rcTab.right;
    } else {
      pLast = new CTKRibbonTabContextHeader();
      pLast->m_pFirstTab = pLast->m_pLastTab = pTab;
      pLast->m_strCaption = pTab->GetContextCaption();
      pLast->m_nColor = pTab->GetContextColor();
      pLast->m_rcRect = CRect(rcTab.left, m_rcCaption.top + 4, rcTab.right, m_rcCaption.bottom);
      m_arrContextHeaders.push_back(pLast);
    }
    pTab->SetContextHeader(pLast);
  }
  if (m_arrContextHeaders.empty()) return;
  // Forwards: no header starts left of the previous one's end, each at
  // least 40 wide; backwards: none ends right of the next one's start.
  int nPrevRight = nFreeLeft;
  // Suppose the free area is 0 to 100 and three headers stand at 10 to 50, 50 to 90 and 90 to 130.
  // This pass changes nothing. The backward pass moves them to 60 to 100, 20 to 60 and -20 to 20,
  // since each keeps its 40 pixels.
  for (CTKRibbonTabContextHeader* pHeader : m_arrContextHeaders) {
    if (pHeader->m_rcRect.left < nPrevRight) pHeader->m_rcRect.left = nPrevRight;
    pHeader->m_rcRect.right = std::max(pHeader->m_rcRect.right, pHeader->m_rcRect.left + kMinHeaderWidth);
    nPrevRight = pHeader->m_rcRect.right;
  }
  int nNextLeft = nFreeRight;
  for (auto it = m_arrContextHeaders.rbegin(); it != m_arrContextHeaders.rend(); ++it) {
    CTKRibbonTabContextHeader* pHeader = *it;
    if (pHeader->m_rcRect.right > nNextLeft) pHeader->m_rcRect.right = nNextLeft;
    pHeader->m_rcRect.left = std::min(pHeader->m_rcRect.left, pHeader->m_rcRect.right - kMinHeaderWidth);
    nNextLeft = pHeader->m_rcRect.left;
  }
  // Only the first header needs testing, as the backward pass leaves it leftmost. If it was pushed
  // out of the free area there is no room for all of them, and none is shown.
  if (m_arrContextHeaders.front()->m_rcRect.left < nFreeLeft) {
    RemoveContextHeaders();
    return;
  }
  MoveCaptionTextAsideOfHeaders();
}

void CTKRibbonBar::MoveCaptionTextAsideOfHeaders() {
  // The caption text's rectangle is empty without a frame hook, and then there is no text to move.
  // The text also stays put when the headers do not overlap it.
  if (m_rcCaptionText.IsRectEmpty() || m_arrContextHeaders.empty()) return;
  const int nLeft = m_arrContextHeaders.front()->m_rcRect.left;
  const int nRight = m_arrContextHeaders.back()->m_rcRect.right;
  if (m_rcCaptionText.right <= nLeft || m_rcCaptionText.left >= nRight) return;
  // The text goes to the side of the headers farther from its centre.
  const int nCentre = m_rcCaptionText.CenterPoint().x;
  if (nRight - nCentre >= nCentre - nLeft) {
    m_rcCaptionText.left = nRight;
    m_rcCaptionText.right = std::min(nRight + m_nCaptionTextWidth, static_cast<int>(m_rcHeader.right));
  } else {
    m_rcCaptionText.right = nLeft;
    m_rcCaptionText.left = std::max(nLeft - m_nCaptionTextWidth, static_cast<int>(m_rcHeader.left));
  }
  // Where no room is left beside the headers the text gets zero width, so the rectangle never
  // becomes inverted.
  if (m_rcCaptionText.right < m_rcCaptionText.left) m_rcCaptionText.right = m_rcCaptionText.left;
}

// ---- drawing ----

void CTKRibbonBar::DrawCommandBar(CDC* pDC, CRect rcClipBox) {
  CTKRibbonPaintManager* pPaintManager = GetRibbonPaintManager();
  if (!pPaintManager) return;
  CTKBarPaintManager* pTheme = GetPaintManager();
  pDC->SetBkMode(TRANSPARENT);
  CFont* pOldFont = pTheme ? pDC->SelectObject(pTheme->GetRegularFont()) : nullptr;
  CTKRibbonTab* pSelected = GetSelectedTab();
  {
    // The face is not filled where the groups' background covers it.
    const int nSaved = pDC->SaveDC();
    // ExcludeClipRect lasts until the saved state is restored. Without the SaveDC and RestoreDC
    // pair, the groups' background and the groups themselves would be clipped away from this area
    // too.
    if (IsGroupsVisible() && pSelected) {
      const CRect rcOpaque = pPaintManager->GetGroupsBackgroundOpaqueRect(pSelected, m_rcGroups);
      if (!rcOpaque.IsRectEmpty()) pDC->ExcludeClipRect(rcOpaque);
    }
    pPaintManager->FillRibbonBar(pDC, this);
    pDC->RestoreDC(nSaved);
  }
  CRect rcInter;
  if (IsCaptionBarVisible() && rcInter.IntersectRect(m_rcCaption, rcClipBox)) {
    if (m_pFrameHook) pPaintManager->DrawRibbonFrameCaption(pDC, this, m_pFrameHook->IsFrameActive());
    else pPaintManager->DrawRibbonCaptionBar(pDC, this);
  }
  if (IsGroupsVisible() && pSelected) {
    // The groups' background shows only around the groups whose own
    // pictures are opaque: under them it would be blended for nothing.
    const int nSaved = pDC->SaveDC();
    // The exclusions build up over all groups before the background is drawn once. They are undone
    // before the groups draw themselves, which must reach exactly the areas excluded here.
    CTKRibbonGroups* pGroups = pSelected->GetGroups();
    for (int i = 0; i < pGroups->GetCount(); ++i) {
      CTKRibbonGroup* pGroup = pGroups->GetAt(i);
      if (!pGroup->IsVisible() || !rcInter.IntersectRect(pGroup->GetRect(), rcClipBox)) continue;
      const CRect rcOpaque = pPaintManager->GetGroupOpaqueRect(pGroup);
      if (!rcOpaque.IsRectEmpty()) pDC->ExcludeClipRect(rcOpaque);
    }
    pPaintManager->DrawGroupsBackground(pDC, pSelected, m_rcGroups);
    pDC->RestoreDC(nSaved);
  }
  if (m_bTabsVisible && rcInter.IntersectRect(m_rcTabControl, rcClipBox) && pPaintManager->GetTabPaintManager())
    pPaintManager->GetTabPaintManager()->DrawTabControl(m_pControlTab, pDC, m_rcTabControl);
  if (IsGroupsVisible() && pSelected) {
    CTKRibbonGroups* pGroups = pSelected->GetGroups();
    for (int i = 0; i < pGroups->GetCount(); ++i) {
      CTKRibbonGroup* pGroup = pGroups->GetAt(i);
      if (pGroup->IsVisible() && rcInter.IntersectRect(pGroup->GetRect(), rcClipBox)) pGroup->Draw(pDC, rcClipBox);
    }
  }
  // Suppresses the separator before the first visible control, which has nothing to be separated
  // from. Controls belonging to a group are passed over in this loop because their groups are
  // drawn above.
  BOOL bFirst = TRUE;
  for (int i = 0; i < GetControlCount(); ++i) {
    CTKControl* pControl = GetControl(i);
    if (pControl->GetRibbonGroup() || !pControl->IsVisible()) continue;
    if (pControl->GetBeginGroup() && !bFirst && pTheme) pTheme->DrawCommandBarSeparator(pDC, this, pControl, TRUE);
    bFirst = FALSE;
    if (rcInter.IntersectRect(pControl->GetRect(), rcClipBox)) pControl->Draw(pDC);
  }
  if (pOldFont) pDC->SelectObject(pOldFont);
}

LRESULT CTKRibbonBar::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  // The frame's idle time reaches the ribbon itself: the layout it delayed
  // is applied here.
  OnIdleUpdate();
  return 0;
}

void CTKRibbonBar::OnSysColorChange() {
  if (CTKRibbonPaintManager* pPaintManager = GetRibbonPaintManager()) pPaintManager->RefreshMetrics();
  Redraw();
}

// ---- the scrollable part ----

void CTKRibbonBar::OnGroupsScroll(BOOL bLeft) {
  CTKRibbonTab* pSelected = GetSelectedTab();
  if (!pSelected) return;
  ScrollGroups(pSelected->GetGroups(), bLeft);
}

// The scroll buttons lie within the groups' area, so a point on a visible one is reported as no
// group. Otherwise a click on a button could also count for the group beneath it.
CTKRibbonGroup* CTKRibbonBar::HitTestGroup(CPoint point) const {
  if (!IsGroupsVisible() || !m_rcGroups.PtInRect(point)) return nullptr;
  for (BOOL bLeft : {TRUE, FALSE}) {
    CControlGroupsScroll* pButton = GetScrollButton(bLeft);
    if (pButton && pButton->IsVisible() && pButton->GetRect().PtInRect(point)) return nullptr;
  }
  CTKRibbonTab* pSelected = GetSelectedTab();
  return pSelected ? pSelected->GetGroups()->HitTest(point) : nullptr;
}

// The control's tab is selected first, because only the selected tab's groups are laid out and can
// be scrolled. A null control, or one whose group is not on a tab, is ignored.
void CTKRibbonBar::EnsureVisible(CTKControl* pControl) {
  auto* pGroup = pControl ? static_cast<CTKRibbonGroup*>(pControl->GetRibbonGroup()) : nullptr;
  if (!pGroup || !pGroup->GetParentTab()) return;
  if (pGroup->GetParentTab() != GetSelectedTab()) m_pControlTab->SetSelectedItem(pGroup->GetParentTab());
  CTKRibbonScrollableBar::EnsureVisible(pGroup->GetGroups(), pControl);
}

#ifndef NDEBUG
// Returns a description of the first broken rule, or the base class's result when the ribbon's own
// rules hold. An empty string means that nothing was found.
std::string CTKRibbonBar::CheckInvariants() const {
  CTKRibbonTab* pSelected = GetSelectedTab();
  for (CTKControl* pControl : {static_cast<CTKControl*>(m_pControlTab), static_cast<CTKControl*>(m_pScrollLeft),
                               static_cast<CTKControl*>(m_pScrollRight)})
    if (pControl->GetControls() != m_pControls.Get()) return "a built-in control left the bar";
  // The quick-access controls stand in the bar in the toolbar's order,
  // before its customise button.
  int nPrevious = -1;
  for (int i = 0; i < m_pQuickAccessControls->GetCount(); ++i) {
    CTKControl* pControl = m_pQuickAccessControls->GetAt(i);
    if (pControl->GetControls() != m_pControls.Get() || GetControl(pControl->GetIndex()) != pControl ||
        pControl->GetParent() != this)
      return "a quick-access control is not in the bar";
    // Indexes must rise strictly, so a control listed twice in the toolbar fails as well. With the
    // customise button at 5, toolbar controls at 3 and 4 pass, while 4 followed by 3 fails.
    if (pControl->GetIndex() <= nPrevious || pControl->GetIndex() > m_pControlQuickAccess->GetIndex())
      return "quick-access controls out of order";
    if (pControl->GetRibbonGroup()) return "a quick-access control in a group";
    nPrevious = pControl->GetIndex();
  }
  for (int t = 0; t < GetTabCount(); ++t) {
    CTKRibbonGroups* pGroups = GetTab(t)->GetGroups();
    for (int g = 0; g < pGroups->GetCount(); ++g) {
      CTKRibbonGroup* pGroup = pGroups->GetAt(g);
      if (std::string error = pGroup->CheckInvariants(); !error.empty()) return error;
      // This holds only if RefreshGroupControlsVisibility has run since the last change of the
      // selected tab, of a group's visibility or of the minimised state.
      const BOOL bShown = GetTab(t) == pSelected && !m_bMinimized && pGroup->IsVisible();
      for (int i = 0; i < pGroup->GetCount(); ++i)
        if (((pGroup->GetAt(i)->GetHideFlags() & kTKHideRibbonTab) == 0) != bShown)
          return "group control shown off its tab";
    }
  }
  return CTKCommandBar::CheckInvariants();
}
#endif
