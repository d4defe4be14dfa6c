// The plain look every docking look starts from: flat captions in the
// system caption colours, tabs at the bottom, flat splitters.
#include "toolkit/docking/dockingpanepaintmanager.h"

#include <algorithm>

#include "toolkit/common/colormanager.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"
#include "toolkit/tabmanager/tablayout.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace {

constexpr int kColorButtonFace = 15;
constexpr int kColorActiveCaption = 2;
constexpr int kColorInactiveCaption = 3;
constexpr int kColorCaptionText = 9;
constexpr int kColorInactiveCaptionText = 19;
constexpr int kCaptionButtonSize = 14;

}  // namespace

CTKDockingPanePaintManager::CTKDockingPanePaintManager() {
  m_pTabPaintManager = new CTKTabPaintManager();
  m_pTabPaintManager->SetAppearance(0);
  m_pTabPaintManager->SetPosition(static_cast<int>(TKTabPosition::Bottom));
  m_pPanelPaintManager = new CTKTabPaintManager();
  m_pPanelPaintManager->SetAppearance(0);
}

CTKDockingPanePaintManager::~CTKDockingPanePaintManager() {
  m_pTabPaintManager->InternalRelease();
  m_pPanelPaintManager->InternalRelease();
}

CTKDockingPanePaintManager* CTKDockingPanePaintManager::CreateTheme(int nTheme) {
  auto* pPaintManager = new CTKDockingPanePaintManager();
  pPaintManager->m_nTheme = nTheme >= 1 && nTheme <= 18 ? nTheme : 0;
  return pPaintManager;
}

COLORREF CTKDockingPanePaintManager::GetColor(int nIndex) const {
  if (nIndex > 62) return static_cast<COLORREF>(nIndex);
  return GetColorManager()->GetColor(nIndex);
}

void CTKDockingPanePaintManager::RefreshMetrics() {
  m_pTabPaintManager->RefreshMetrics();
  m_pPanelPaintManager->RefreshMetrics();
  LOGFONT lf{};
  if (CFont* pFont = m_pTabPaintManager->GetFont()) pFont->GetLogFont(&lf);
  if (m_bBoldCaptionFont) lf.lfWeight = FW_BOLD;
  m_fntTitle.DeleteObject();
  m_fntTitle.CreateFontIndirect(&lf);
  HDC hDC = ::GetDC(nullptr);
  HGDIOBJ hOld = ::SelectObject(hDC, m_fntTitle.GetSafeHandle());
  TEXTMETRICW tm{};
  ::GetTextMetricsW(hDC, &tm);
  SIZE sz{};
  ::SelectObject(hDC, m_pTabPaintManager->GetFont()->GetSafeHandle());
  ::GetTextExtentPoint32W(hDC, u" ", 1, &sz);
  ::SelectObject(hDC, hOld);
  ::ReleaseDC(nullptr, hDC);
  m_nTitleHeight = std::max<int>(kCaptionButtonSize, tm.tmHeight) + m_nCaptionSpacing;
  m_nTabsHeight = sz.cy < 14 ? 24 : sz.cy + 10;
}

void CTKDockingPanePaintManager::AdjustCaptionRect(const CTKDockingPaneTabbedContainer* pPane, CRect& rc) {
  if (!pPane->IsCaptionVisible()) return;
  const int nCaption = m_nTitleHeight + m_rcCaptionMargin.top + m_rcCaptionMargin.bottom;
  if (pPane->IsCaptionVertical()) rc.left += nCaption;
  else rc.top += nCaption;
}

void CTKDockingPanePaintManager::AdjustClientRect(CTKDockingPaneTabbedContainer* pPane, CRect& rect, BOOL bReposition) {
  AdjustCaptionRect(pPane, rect);
  if (!pPane->IsTabsVisible()) return;
  if (bReposition && pPane->GetSafeHwnd()) {
    CClientDC dc(pPane);
    m_pTabPaintManager->RepositionTabControl(pPane, &dc, rect);
    rect = pPane->CTKTabManager::GetClientRect();
    return;
  }
  CTKTabLayout::AdjustClientRect(pPane, rect);
}

CRect CTKDockingPanePaintManager::GetCaptionRect(const CTKDockingPaneTabbedContainer* pPane) {
  if (!pPane->IsCaptionVisible() || !pPane->GetSafeHwnd()) return CRect(0, 0, 0, 0);
  CRect rc;
  ::GetClientRect(pPane->GetSafeHwnd(), &rc);
  const int nCaption = m_nTitleHeight + m_rcCaptionMargin.top + m_rcCaptionMargin.bottom;
  if (pPane->IsCaptionVertical()) rc.right = rc.left + nCaption;
  else rc.bottom = rc.top + nCaption;
  return rc;
}

CRect CTKDockingPanePaintManager::GetCaptionGripperRect(const CTKDockingPaneTabbedContainer*) { return CRect(0, 0, 0, 0); }

void CTKDockingPanePaintManager::DrawPane(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) {
  pDC->FillSolidRect(rc, GetColor(kColorButtonFace));
  pDC->SetBkMode(TRANSPARENT);
  if (pPane->IsTabsVisible()) {
    CRect rcTabs = rc;
    AdjustCaptionRect(pPane, rcTabs);
    m_pTabPaintManager->DrawTabControl(pPane, pDC, rcTabs);
  }
  if (pPane->IsCaptionVisible()) DrawCaption(pDC, pPane, rc);
}

void CTKDockingPanePaintManager::DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) {
  CRect rcCaption = GetCaptionRect(pPane);
  rcCaption.DeflateRect(0, m_rcCaptionMargin.top, 0, m_rcCaptionMargin.bottom);
  const BOOL bActive = m_bHighlightActiveCaption && pPane->IsActive();
  pDC->FillSolidRect(rcCaption, GetColor(bActive ? kColorActiveCaption : kColorInactiveCaption));
  // The buttons from the right end, then the title in what is left.
  CRect rcButton(rcCaption.right - kCaptionButtonSize - 2, rcCaption.CenterPoint().y - kCaptionButtonSize / 2,
                 rcCaption.right - 2, rcCaption.CenterPoint().y - kCaptionButtonSize / 2 + kCaptionButtonSize);
  const COLORREF clrText = GetColor(bActive ? kColorCaptionText : kColorInactiveCaptionText);
  for (CTKDockingPaneCaptionButton* pButton : pPane->GetCaptionButtons()) {
    if (!pPane->IsCaptionButtonVisible(pButton)) {
      pButton->SetRect(CRect(0, 0, 0, 0));
      continue;
    }
    pButton->SetRect(rcButton);
    CPen pen(PS_SOLID, 1, clrText);
    CPen* pOldPen = pDC->SelectObject(&pen);
    const CPoint c = rcButton.CenterPoint();
    pDC->MoveTo(c.x - 3, c.y - 3);
    pDC->LineTo(c.x + 4, c.y + 4);
    pDC->MoveTo(c.x + 3, c.y - 3);
    pDC->LineTo(c.x - 4, c.y + 4);
    pDC->SelectObject(pOldPen);
    rcButton.OffsetRect(-(kCaptionButtonSize + 2), 0);
  }
  CRect rcText = rcCaption;
  rcText.left += 4;
  rcText.right = rcButton.right;
  CFont* pOldFont = pDC->SelectObject(&m_fntTitle);
  pDC->SetTextColor(clrText);
  pDC->DrawText(pPane->GetTitle(), rcText, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  pDC->SelectObject(pOldFont);
}

void CTKDockingPanePaintManager::DrawSplitter(CDC* pDC, CTKDockingPaneSplitterWnd* pSplitter) {
  CRect rc;
  pSplitter->GetClientRect(&rc);
  pDC->FillSolidRect(rc, GetColor(kColorButtonFace));
}
