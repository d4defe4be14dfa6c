#include "toolkit/tabmanager/tabappearancepropertypage.h"

#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/tabmanager/tabcolorset.h"
#include "toolkit/tabmanager/tabmanager.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace {

constexpr COLORREF kNone = CTKPaintManagerColor::kNone;

// Softens a pixel toward a colour by a weight out of 255.
void BlendPixel(CDC* pDC, int x, int y, COLORREF clr, int nWeight) {
  if (clr == kNone) return;
  const COLORREF clrOld = pDC->GetPixel(x, y);
  pDC->SetPixel(x, y, CTKDrawHelpers::BlendColors(clr, clrOld, nWeight / 255.0));
}

}  // namespace

CRect CTKTabAppearancePropertyPage::FillTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect /*rcControl*/) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return CRect(0, 0, 0, 0);
  const CRect rcHeader = pTabManager->GetHeaderRect();
  const int nPosition = m_pPaintManager->GetPosition();
  const auto position = static_cast<TKTabPosition>(nPosition);
  // The rows keep the content area: the frame lies around it, outside the
  // client margin.
  CRect rcClient = pTabManager->GetClientRect();
  const CRect& rcMargin = m_pPaintManager->m_rcClientMargin;
  CTKTabLayout::DeflateTurned(rcClient, TKTabMargin{-rcMargin.left, -rcMargin.top, -rcMargin.right, -rcMargin.bottom},
                              position);
  if (m_pPaintManager->m_clientFrame == TKTabClientFrame::Border)
    rcClient.InflateRect(2, 2);
  else if (m_pPaintManager->m_clientFrame == TKTabClientFrame::SingleLine)
    CTKTabLayout::DeflateTurned(rcClient, TKTabMargin{0, -2, 0, 0}, position);
  pColors->FillGradient(pDC, rcHeader, pColors->m_clrHeaderFace.clrLight, pColors->m_clrHeaderFace.clrDark, nPosition);
  TKTabItemLook selected;
  selected.bSelected = TRUE;
  if (CTKTabManagerItem* pItem = pTabManager->GetSelectedItem()) selected.clrItem = pItem->GetColor();
  const COLORREF clrClient = pColors->GetItemColor(selected);
  if (clrClient != kNone && !rcClient.IsRectEmpty()) pDC->FillSolidRect(rcClient, clrClient);
  const COLORREF clrHighlight = pColors->m_csPropertyPage[0].GetColor();
  const COLORREF clrShadow = pColors->m_csPropertyPage[1].GetColor();
  const COLORREF clrDarkShadow = pColors->m_csPropertyPage[2].GetColor();
  const CRect& r = rcClient;
  switch (m_pPaintManager->m_clientFrame) {
    case TKTabClientFrame::Border:
      if (clrHighlight != kNone && clrDarkShadow != kNone) pDC->Draw3dRect(r, clrHighlight, clrDarkShadow);
      Line(pDC, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 2, clrShadow);
      Line(pDC, r.right - 2, r.top + 1, r.right - 2, r.bottom - 1, clrShadow);
      break;
    case TKTabClientFrame::SingleLine:
      Line(pDC, r.left, r.top, r.right, r.top, clrHighlight);
      break;
    case TKTabClientFrame::None: break;
  }
  return rcHeader;
}

void CTKTabAppearancePropertyPage::DrawItemShape(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return;
  if (m_appearance == TKTabAppearance::PropertyPageSelected && !look.bSelected && !look.bHot) return;
  if (look.bSelected) {
    rc.left -= 2;
    rc.top -= 2;
    rc.right += 2;
  }
  const COLORREF clrFill = pColors->FillItem(pDC, CRect(rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1), look);
  const COLORREF clrHighlight = pColors->m_csPropertyPage[0].GetColor();
  const COLORREF clrShadow = pColors->m_csPropertyPage[1].GetColor();
  const COLORREF clrDarkShadow = pColors->m_csPropertyPage[2].GetColor();
  Line(pDC, rc.left, rc.top + 2, rc.left, rc.bottom, clrHighlight);
  Line(pDC, rc.left + 2, rc.top, rc.right - 2, rc.top, clrHighlight);
  if (clrHighlight != kNone) pDC->SetPixel(rc.left + 1, rc.top + 1, clrHighlight);
  Line(pDC, rc.right - 1, rc.top + 2, rc.right - 1, rc.bottom, clrDarkShadow);
  if (clrDarkShadow != kNone) pDC->SetPixel(rc.right - 2, rc.top + 1, clrDarkShadow);
  Line(pDC, rc.right - 2, rc.top + 2, rc.right - 2, rc.bottom, clrShadow);
  if (look.bSelected && look.bFirstRow && clrFill != kNone)
    pDC->FillSolidRect(rc.left + 1, rc.bottom - 1, rc.Width() - 3, 1, clrFill);
}

void CTKTabAppearancePropertyPageFlat::DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return;
  if (!m_bFrameEveryItem && !look.bSelected && !look.bHot) return;
  CRect rc(rcItem.left, rcItem.top, rcItem.right + 1, rcItem.bottom);
  const CRect rcQ(rc.left, rc.top, rc.right, rc.bottom + 1);
  const CRect rcF(rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom);
  COLORREF clr = pColors->m_clrFrameBorder.GetColor();
  if (look.bHot && !look.bSelected && pColors->m_clrHotFrame.GetColor() != kNone)
    clr = pColors->m_clrHotFrame.GetColor();

  const int nSaved = pDC->SaveDC();
  CTKDrawHelpers::ExcludeCorners(pDC, rcQ);
  pColors->FillItem(pDC, rcF, look);
  if (m_bBlendCorners) {
    if (look.bSelected) rc.bottom += 1;
    if (clr != kNone) pDC->Draw3dRect(rc, clr, clr);
  } else {
    if (!look.bSelected && m_pPaintManager && m_pPaintManager->m_clientFrame != TKTabClientFrame::None)
      Line(pDC, rcF.left, rcF.bottom - 1, rcF.right, rcF.bottom - 1, clr);
    if (clr != kNone) {
      CTKPenDC pen(pDC, clr);
      CGdiObject* pOldBrush = pDC->SelectStockObject(NULL_BRUSH);
      pDC->RoundRect(rc.left, rc.top, rc.right, rc.bottom + 2, 6, 6);
      pDC->SelectObject(pOldBrush);
    }
  }
  pDC->RestoreDC(nSaved);

  if (m_bBlendCorners) {
    const COLORREF clrHeader = pColors->m_clrHeaderFace.clrDark.GetColor();
    const int x0 = rcQ.left, y0 = rcQ.top, x1 = rcQ.right;
    BlendPixel(pDC, x0, y0 + 1, clrHeader, 120);
    BlendPixel(pDC, x0 + 1, y0, clrHeader, 120);
    BlendPixel(pDC, x0 + 1, y0 + 1, clr, 180);
    BlendPixel(pDC, x0 + 2, y0 + 1, clr, 60);
    BlendPixel(pDC, x0 + 1, y0 + 2, clr, 60);
    BlendPixel(pDC, x1 - 1, y0 + 1, clrHeader, 120);
    BlendPixel(pDC, x1 - 2, y0, clrHeader, 120);
    BlendPixel(pDC, x1 - 2, y0 + 1, clr, 180);
    BlendPixel(pDC, x1 - 3, y0 + 1, clr, 60);
    BlendPixel(pDC, x1 - 2, y0 + 2, clr, 60);
  }
}
