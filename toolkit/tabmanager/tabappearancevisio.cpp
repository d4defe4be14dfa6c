/*
 * Lays out and paints a control whose items are full-width bars with the client area between two
 * stacks. RepositionTabControl stores the bar rectangles and the client rectangle in the manager,
 * and DrawTabControl later reads those bar rectangles, so a layout must precede painting. Both
 * derive their area from ControlArea, which keeps the frame and the bars aligned. DrawItemShape
 * paints one bar directly in screen orientation, without any turning.
 */
#include "toolkit/tabmanager/tabappearancevisio.h"

#include <algorithm>
#include <vector>

#include "toolkit/tabmanager/tabcolorset.h"
#include "toolkit/tabmanager/tabmanager.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace {

// The grip: toolkit colour, distance from the bar's right edge, line
// length and spacing, and its insets from the bar's top and bottom.
constexpr int kToolkitGrip = 38;
constexpr int kGripFromRight = 7;
constexpr int kGripLength = 3;
constexpr int kGripStep = 2;
constexpr int kGripTop = 4;
constexpr int kGripBottom = 3;

// m_rcControlMargin holds four distances, one for each side, and not the corners of a rectangle.
CRect ControlArea(CTKTabPaintManager* pPaintManager, CRect rc) {
  const CRect& m = pPaintManager->m_rcControlMargin;
  rc.DeflateRect(m.left, m.top, m.right, m.bottom);
  return rc;
}

}  // namespace

BOOL CTKTabAppearanceVisio::RepositionTabControl(CTKTabManager* pTabManager, CDC* /*pDC*/, CRect rcControl) {
  TKTabMetrics metrics;
  m_pPaintManager->FillMetrics(metrics);
  pTabManager->SetMetrics(metrics);
  pTabManager->m_rcControl = rcControl;
  pTabManager->m_rcHeader.SetRectEmpty();
  pTabManager->m_pRowIndexer->SetRowCount(1);
  CTKTabManagerNavigateButtons& buttons = pTabManager->GetNavigateButtons();
  // This style places no navigate buttons, so any rectangles left from an earlier layout are
  // emptied.
  for (INT_PTR i = 0; i < buttons.GetSize(); ++i) buttons[i]->SetRect(CRect());

  const CRect rc = ControlArea(m_pPaintManager, rcControl);
  const int nInset = m_pPaintManager->m_clientFrame == TKTabClientFrame::None ? 0 : 1;
  const int h = m_nButtonHeight;
  std::vector<CTKTabManagerItem*> bars;
  for (int i = 0; i < pTabManager->GetItemCount(); ++i) {
    CTKTabManagerItem* pItem = pTabManager->GetItem(i);
    // Hidden items get an empty rectangle and stay out of the list, so they take no space in
    // either stack.
    if (pItem->IsVisible()) bars.push_back(pItem);
    else pItem->SetRect(CRect());
  }
  // Without a selection every bar stacks from the top.
  const auto itSelected = std::find(bars.begin(), bars.end(), pTabManager->GetSelectedItem());
  // Counts the bars up to and including the selected one. With the second of five selected nTop is
  // 2; a selected item that is hidden is not found either, so all bars stack from the top.
  const size_t nTop = itSelected == bars.end() ? bars.size() : static_cast<size_t>(itSelected - bars.begin()) + 1;
  int y = rc.top + 1;
  for (size_t i = 0; i < nTop; ++i, y += h) bars[i]->SetRect(CRect(rc.left + nInset, y, rc.right - nInset, y + h));
  const int nRest = static_cast<int>(bars.size() - nTop);
  // The rest sit at the bottom, but never over the selected bar.
  const int yRest = std::max(y, rc.bottom - 1 - h * nRest);
  for (size_t i = nTop; i < bars.size(); ++i) {
    const int yBar = yRest + h * static_cast<int>(i - nTop);
    bars[i]->SetRect(CRect(rc.left + nInset, yBar, rc.right - nInset, yBar + h));
  }
  // The client fills the gap, 41 to 239 in the example above. When the stacks touch, its height is
  // zero, never negative.
  pTabManager->m_rcClient = CRect(rc.left + nInset, y, rc.right - nInset, std::max(y, yRest));
  return TRUE;
}

BOOL CTKTabAppearanceVisio::DrawTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect rcControl) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return TRUE;
  pDC->SetBkMode(TRANSPARENT);
  const COLORREF clrFace = pColors->m_clrControlFace.GetColor();
  const COLORREF clrBorder = pColors->m_clrFrameBorder.GetColor();
  if (clrFace != CTKPaintManagerColor::kNone) pDC->FillSolidRect(rcControl, clrFace);
  const CRect rc = ControlArea(m_pPaintManager, rcControl);
  if (clrBorder != CTKPaintManagerColor::kNone) {
    if (m_pPaintManager->m_clientFrame != TKTabClientFrame::None) pDC->Draw3dRect(rc, clrBorder, clrBorder);
    else if (pTabManager->GetItemCount() > 0) pDC->FillSolidRect(rc.left, rc.top, rc.Width(), 1, clrBorder);
  }
  CRect rcClip;
  pDC->GetClipBox(rcClip);
  // Going backwards puts an earlier bar on top where bars overlap. Bars outside the clip box are
  // skipped, as are empty rectangles, which intersect nothing.
  for (int i = pTabManager->GetItemCount() - 1; i >= 0; --i) {
    CTKTabManagerItem* pItem = pTabManager->GetItem(i);
    CRect rcMeet;
    if (pItem->IsVisible() && rcMeet.IntersectRect(pItem->GetRect(), rcClip))
      m_pPaintManager->DrawSingleButton(pDC, pItem);
  }
  return TRUE;
}

void CTKTabAppearanceVisio::DrawItemShape(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return;
  pColors->FillItem(pDC, rc, look);
  const COLORREF clrLight = pColors->m_csPropertyPage[0].GetColor();
  const COLORREF clrBorder = pColors->m_clrFrameBorder.GetColor();
  if (clrLight != CTKPaintManagerColor::kNone && clrBorder != CTKPaintManagerColor::kNone)
    pDC->Draw3dRect(rc, clrLight, clrBorder);
  const COLORREF clrGrip = GetColorManager()->GetColor(kToolkitGrip);
  if (clrGrip == CTKPaintManagerColor::kNone) return;
  const int x = rc.right - kGripFromRight;
  // A bar 23 pixels high with its top at 0 gets lines at y = 4, 6 and so on to 18, eight in all;
  // one of 7 pixels or less gets none.
  for (int y = rc.top + kGripTop; y < rc.bottom - kGripBottom; y += kGripStep)
    pDC->FillSolidRect(x, y, kGripLength, 1, clrGrip);
}
