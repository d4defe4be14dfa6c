/*
 * Shows ribbon content in pop-up windows: the groups of a whole tab when the ribbon is minimised,
 * and a single group that was reduced to a button. Both bars work on a private copy of the tab or
 * group, built in the constructor and released in the destructor, so layout and scrolling here
 * leave the ribbon's own objects where they are. CalcDynamicLayout positions the copy and yields
 * the window size; drawing and hit testing then rely on the rectangles it left behind. Sizes,
 * heights and the paint manager come from the ribbon bar, with fallbacks when there is none.
 */
#include "toolkit/ribbon/ribbonpopups.h"

#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/common/multimonitor.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbongroups.h"
#include "toolkit/ribbon/ribbonpaintmanager.h"
#include "toolkit/ribbon/ribbontab.h"

// ---- the tab pop-up of a minimised ribbon ----

CTKRibbonTabPopupToolBar::CTKRibbonTabPopupToolBar(CTKRibbonTab* pTab) : m_pRibbonBar(pTab->GetRibbonBar()) {
  InitScrollableBar(this);
  // CreateObject on the runtime class makes the copy the same derived type as the source tab. The
  // ribbon and parent bar are set before Copy, so the content is copied into a tab that already
  // knows its owners.
  m_pTab = CTKRefPtr<CTKRibbonTab>::Adopt(static_cast<CTKRibbonTab*>(pTab->GetRuntimeClass()->CreateObject()));
  m_pTab->SetRibbonBar(m_pRibbonBar);
  m_pTab->SetParentBar(this);
  m_pTab->Copy(pTab);
  m_pTab->SetRect(pTab->GetRect());
  m_bShowShadow = FALSE;
}

CTKRibbonTabPopupToolBar::~CTKRibbonTabPopupToolBar() {
  // The copy is told of its removal while the reference still keeps it alive.
  m_pTab->OnRemoved();
  m_pTab.Reset();
}

// Taking icon and button sizes from the ribbon keeps the copied controls the same size as in the
// ribbon itself.
CSize CTKRibbonTabPopupToolBar::GetIconSize() const {
  return m_pRibbonBar ? m_pRibbonBar->GetIconSize() : CTKPopupToolBar::GetIconSize();
}

CSize CTKRibbonTabPopupToolBar::GetButtonSize() const {
  return m_pRibbonBar ? m_pRibbonBar->GetButtonSize() : CTKPopupToolBar::GetButtonSize();
}

// Ignores the requested length and mode: the place follows from the ribbon's tab strip, in screen
// coordinates. A ribbon from -8, 1936 wide, on a work area 0 to 1920 gives left 0 and right
// min(1936, 1916) = 1916.
CSize CTKRibbonTabPopupToolBar::CalcDynamicLayout(int, DWORD) {
  if (!m_pRibbonBar || !m_pRibbonBar->GetSafeHwnd()) return CSize(0, 0);
  CRect rcRibbon;
  m_pRibbonBar->GetWindowRect(&rcRibbon);
  CRect rcTabs = m_pRibbonBar->GetTabControlRect();
  m_pRibbonBar->ClientToScreen(&rcTabs);
  const CRect rcWork = GetMultiMonitor()->GetWorkAreaOfRect(rcTabs);
  const int nLeft = std::max(rcRibbon.left, rcWork.left);
  const int nRight = std::min(nLeft + rcRibbon.Width(), rcWork.right - 4);
  const int nHeight = m_pRibbonBar->GetGroupHeight();
  int nTop = rcTabs.bottom;
  // No room below the tabs, so the pop-up goes above them. With tabs from 977 to 1000, height 95
  // and a work area ending at 1040, 1095 is too low and the top becomes 882.
  if (nTop + nHeight > rcWork.bottom) nTop = rcTabs.top - nHeight;
  m_rcPopup = CRect(nLeft, nTop, nRight, nTop + nHeight);
  m_rcGroups = CRect(0, 0, m_rcPopup.Width(), nHeight);
  LayoutGroups();
  return m_rcPopup.Size();
}

// Both arguments are ignored; the result is valid only after CalcDynamicLayout has run.
CRect CTKRibbonTabPopupToolBar::CalcPopupRect(CPoint, CSize) { return m_rcPopup; }

void CTKRibbonTabPopupToolBar::LayoutGroups() {
  if (!GetSafeHwnd() && !m_pRibbonBar) return;
  // The first layout may come before this window exists, so the ribbon's DC serves for measuring.
  // The regular font must be selected, as the drawing uses it too.
  CClientDC dc(GetSafeHwnd() ? static_cast<CWnd*>(this) : static_cast<CWnd*>(m_pRibbonBar));
  CTKBarPaintManager* pTheme = GetPaintManager();
  CFont* pOld = pTheme ? dc.SelectObject(pTheme->GetRegularFont()) : nullptr;
  CTKRibbonGroups* pGroups = m_pTab->GetGroups();
  pGroups->RepositionGroups(&dc, m_rcGroups.Width(), CRect(4, 3, 6, 3), m_nScrollOffset);
  ShowScrollButtons(pGroups->GetScrollPos() > 0, pGroups->GetScrollOverflow() > 0);
  if (pOld) dc.SelectObject(pOld);
}

void CTKRibbonTabPopupToolBar::OnScrollLayout() {
  LayoutGroups();
  Redraw();
}

void CTKRibbonTabPopupToolBar::OnGroupsScroll(BOOL bLeft) {
  // The selection is dropped before the groups move.
  SetSelected(-1);
  ScrollGroups(m_pTab->GetGroups(), bLeft);
}

CTKRibbonGroup* CTKRibbonTabPopupToolBar::HitTestGroup(CPoint point) const {
  return m_rcGroups.PtInRect(point) ? m_pTab->GetGroups()->HitTest(point) : nullptr;
}

BOOL CTKRibbonTabPopupToolBar::Popup(CTKControl* pControlPopup, BOOL bSelectFirst) {
  return CTKPopupToolBar::Popup(pControlPopup, bSelectFirst);
}

BOOL CTKRibbonTabPopupToolBar::SetTrackingMode(TKTrackingMode mode, BOOL bSelectFirst, BOOL bKeyboard) {
  SetHighlightedGroup(nullptr);
  return CTKPopupToolBar::SetTrackingMode(mode, bSelectFirst, bKeyboard);
}

void CTKRibbonTabPopupToolBar::DrawCommandBar(CDC* pDC, CRect rcClipBox) {
  CTKRibbonPaintManager* pPaintManager = m_pRibbonBar ? m_pRibbonBar->GetRibbonPaintManager() : nullptr;
  if (!pPaintManager) return;
  CRect rcClient;
  GetClientRect(&rcClient);
  pDC->FillSolidRect(rcClient, pPaintManager->GetRibbonFace());
  pPaintManager->DrawGroupsBackground(pDC, m_pTab.Get(), m_rcGroups);
  pDC->SetBkMode(TRANSPARENT);
  CTKBarPaintManager* pTheme = GetPaintManager();
  CFont* pOld = pTheme ? pDC->SelectObject(pTheme->GetRegularFont()) : nullptr;
  CTKRibbonGroups* pGroups = m_pTab->GetGroups();
  CRect rcInter;
  for (int i = 0; i < pGroups->GetCount(); ++i) {
    CTKRibbonGroup* pGroup = pGroups->GetAt(i);
    // Groups outside the clip box are skipped, since IntersectRect fails on an empty intersection.
    if (pGroup->IsVisible() && rcInter.IntersectRect(pGroup->GetRect(), rcClipBox)) pGroup->Draw(pDC, rcClipBox);
  }
  // Drawn after the groups, so that the scroll buttons stay on top where they overlap.
  for (BOOL bLeft : {TRUE, FALSE})
    if (GetScrollButton(bLeft)->IsVisible()) GetScrollButton(bLeft)->Draw(pDC);
  if (pOld) pDC->SelectObject(pOld);
}

// ---- the pop-up of a reduced group ----

CTKRibbonGroupPopupToolBar::CTKRibbonGroupPopupToolBar(CTKRibbonGroup* pGroup) {
  InitScrollableBar(this);
  // A null group leaves m_pGroup empty, which the other methods and the destructor must allow for.
  if (!pGroup) return;
  // The original group is remembered here, while m_pGroup holds the copy that is laid out and
  // drawn.
  m_pShownGroup = pGroup;
  m_pRibbonBar = pGroup->GetRibbonBar();
  m_pGroup = CTKRefPtr<CTKRibbonGroup>::Adopt(static_cast<CTKRibbonGroup*>(pGroup->GetRuntimeClass()->CreateObject()));
  m_pGroup->SetBars(this, m_pRibbonBar);
  m_pGroup->OnGroupAdded();
  m_pGroup->Copy(pGroup);
  CTKRibbonPaintManager* pPaintManager = m_pRibbonBar ? m_pRibbonBar->GetRibbonPaintManager() : nullptr;
  // The bottom border makes room for the group caption plus one pixel: 18 for a caption height of
  // 17.
  m_rcBorders = CRect(2, 2, 3, (pPaintManager ? pPaintManager->GetGroupCaptionHeight() : 17) + 1);
}

CTKRibbonGroupPopupToolBar::~CTKRibbonGroupPopupToolBar() {
  if (!m_pGroup) return;
  m_pGroup->OnGroupRemoved();
  m_pGroup.Reset();
}

CSize CTKRibbonGroupPopupToolBar::GetIconSize() const {
  return m_pRibbonBar ? m_pRibbonBar->GetIconSize() : CTKPopupToolBar::GetIconSize();
}

CSize CTKRibbonGroupPopupToolBar::GetButtonSize() const {
  return m_pRibbonBar ? m_pRibbonBar->GetButtonSize() : CTKPopupToolBar::GetButtonSize();
}

CRect CTKRibbonGroupPopupToolBar::GetGroupsRect() const {
  CRect rc;
  if (GetSafeHwnd()) GetClientRect(&rc);
  return rc;
}

CTKRibbonGroup* CTKRibbonGroupPopupToolBar::HitTestGroup(CPoint point) const {
  return m_pGroup && m_pGroup->GetRect().PtInRect(point) ? m_pGroup.Get() : nullptr;
}

CSize CTKRibbonGroupPopupToolBar::CalcDynamicLayout(int nLength, DWORD dwMode) {
  if (!m_pGroup || !m_pRibbonBar) return CTKPopupToolBar::CalcDynamicLayout(nLength, dwMode);
  CClientDC dc(GetSafeHwnd() ? static_cast<CWnd*>(this) : static_cast<CWnd*>(m_pRibbonBar));
  CTKBarPaintManager* pTheme = GetPaintManager();
  CFont* pOld = pTheme ? dc.SelectObject(pTheme->GetRegularFont()) : nullptr;
  // The width is measured between the two reposition calls and with the font selected, then fixed
  // by SetPosition.
  m_pGroup->OnBeforeReposition(&dc);
  const int nWidth = m_pGroup->CalcWidth(&dc);
  m_pGroup->SetPosition(nWidth, 0, 0);
  m_pGroup->OnAfterReposition();
  if (pOld) dc.SelectObject(pOld);
  // Only the side borders are added: a group 120 wide gives 2 + 3 + 120 = 125. The height depends
  // on the ribbon alone, so 95 there gives 88 here.
  return CSize(m_rcBorders.left + m_rcBorders.right + nWidth, m_pRibbonBar->GetGroupHeight() - 7);
}

void CTKRibbonGroupPopupToolBar::DrawCommandBar(CDC* pDC, CRect rcClipBox) {
  CTKRibbonPaintManager* pPaintManager = m_pRibbonBar ? m_pRibbonBar->GetRibbonPaintManager() : nullptr;
  if (!m_pGroup || !pPaintManager) {
    CTKPopupToolBar::DrawCommandBar(pDC, rcClipBox);
    return;
  }
  pPaintManager->FillGroupPopupToolBar(pDC, m_pGroup.Get(), this);
  pDC->SetBkMode(TRANSPARENT);
  CTKBarPaintManager* pTheme = GetPaintManager();
  CFont* pOld = pTheme ? pDC->SelectObject(pTheme->GetRegularFont()) : nullptr;
  m_pGroup->Draw(pDC, rcClipBox);
  if (pOld) pDC->SelectObject(pOld);
}
