// The paint manager's part that walks a tabbed container or a splitter
// bar: the caption's place, the client area inside caption and tabs, the
// whole container's drawing and the splitter's.
#include "platform/framework/afxframe.h"
#include "platform/window/winuser.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpanesidepanel.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"
#include "toolkit/tabmanager/tablayout.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

BOOL CTKDockingPanePaintManager::IsCaptionActive(const CTKDockingPaneTabbedContainer* pPane) const {
  return m_bHighlightActiveCaption && pPane->IsActive();
}

BOOL CTKDockingPanePaintManager::IsSidePanelActive(const CTKDockingPaneSidePanel* pPanel) const {
  return m_bHighlightActiveCaption && pPanel->IsActive();
}

void CTKDockingPanePaintManager::DrawPane(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) {
  pDC->FillSolidRect(rc, GetColor(COLOR_BTNFACE));
  pDC->SetBkMode(TRANSPARENT);
  if (pPane->IsTabsVisible()) {
    CRect rcTabs = rc;
    AdjustCaptionRect(pPane, rcTabs);
    // Laid out as drawn: the tab items are rebuilt whenever the panes
    // change, and their places must be those the user sees and clicks.
    m_pTabPaintManager->RepositionTabControl(pPane, pDC, rcTabs);
    m_pTabPaintManager->DrawTabControl(pPane, pDC, rcTabs);
  }
  if (pPane->IsCaptionVisible()) DrawCaption(pDC, pPane, rc);
}

void CTKDockingPanePaintManager::AdjustCaptionRect(const CTKDockingPaneTabbedContainer* pPane, CRect& rc) {
  if (!pPane->IsCaptionVisible()) return;
  const int nDepth = m_nCaptionHeight + m_rcCaptionMargin.top + m_rcCaptionMargin.bottom;
  if (pPane->IsCaptionVertical())
    rc.left += nDepth;
  else
    rc.top += nDepth;
}

void CTKDockingPanePaintManager::AdjustClientRect(CTKDockingPaneTabbedContainer* pPane, CRect& rect,
                                                  BOOL bReposition) {
  AdjustCaptionRect(pPane, rect);
  if (!pPane->IsTabsVisible()) return;
  if (bReposition && pPane->GetSafeHwnd()) {
    // The strip is laid out relative to the rectangle, as it is drawn, and
    // on a memory DC as the drawing's buffer is: laying out only measures,
    // so the window's DC (its visible region, its top-level's backing
    // bitmap made and presented again when released) is not needed.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    m_pTabPaintManager->RepositionTabControl(pPane, &dc, rect);
    rect = pPane->CTKTabManager::GetClientRect();
    return;
  }
  CTKTabLayout::AdjustClientRect(pPane, rect);
}

CRect CTKDockingPanePaintManager::GetCaptionRect(const CTKDockingPaneTabbedContainer* pPane) {
  if (!pPane->IsCaptionVisible()) return CRect(0, 0, 0, 0);
  CRect rc;
  ::GetClientRect(pPane->GetSafeHwnd(), &rc);
  const int nDepth = m_nCaptionHeight + m_rcCaptionMargin.top + m_rcCaptionMargin.bottom;
  if (pPane->IsCaptionVertical())
    rc.right = rc.left + nDepth;
  else
    rc.bottom = rc.top + nDepth;
  return rc;
}

CRect CTKDockingPanePaintManager::GetCaptionGripperRect(const CTKDockingPaneTabbedContainer* /*pPane*/) {
  return CRect(0, 0, 0, 0);
}

void CTKDockingPanePaintManager::DrawSplitter(CDC* pDC, CTKDockingPaneSplitterWnd* pSplitter) {
  HWND hWnd = pSplitter->GetSafeHwnd();
  CRect rc;
  ::GetClientRect(hWnd, &rc);
  CRect rcParent(0, 0, 0, 0);
  if (HWND hParent = ::GetParent(hWnd)) {
    ::GetClientRect(hParent, &rcParent);
    ::MapWindowPoints(hParent, hWnd, reinterpret_cast<POINT*>(&rcParent), 2);
  }
  DrawSplitterBar(pDC, rc, pSplitter->IsHorizontal(), rcParent);
}

// ---- side panels ----

CRect CTKDockingPanePaintManager::GetSidePanelCaptionRect(const CTKDockingPaneSidePanel* pPanel) {
  CRect rc(0, 0, 0, 0);
  if (HWND hWnd = pPanel->GetSafeHwnd()) ::GetClientRect(hWnd, &rc);
  rc.DeflateRect(1, 1);
  switch (pPanel->GetDirection()) {
    case TKDockingDirection::Left: rc.right = rc.left + m_nCaptionHeight; break;
    case TKDockingDirection::Right: rc.left = rc.right - m_nCaptionHeight; break;
    case TKDockingDirection::Bottom: rc.top = rc.bottom - m_nCaptionHeight; break;
    default: rc.bottom = rc.top + m_nCaptionHeight; break;
  }
  return rc;
}

void CTKDockingPanePaintManager::AdjustSidePanelClientRect(const CTKDockingPaneSidePanel* pPanel, CRect& rc) {
  rc.DeflateRect(3, 3);
  AdjustSidePanelCaptionRect(pPanel, rc);
}

int CTKDockingPanePaintManager::AdjustSidePanelCaptionRect(const CTKDockingPaneSidePanel* pPanel, CRect& rc) {
  switch (pPanel->GetDirection()) {
    case TKDockingDirection::Left: rc.left += m_nCaptionHeight; break;
    case TKDockingDirection::Right: rc.right -= m_nCaptionHeight; break;
    case TKDockingDirection::Bottom: rc.bottom -= m_nCaptionHeight; break;
    default: rc.top += m_nCaptionHeight; break;
  }
  return m_nCaptionHeight;
}
