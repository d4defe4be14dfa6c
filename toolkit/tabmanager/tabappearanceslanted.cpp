#include "toolkit/tabmanager/tabappearanceslanted.h"

#include "toolkit/tabmanager/tabcolorset.h"

namespace {

constexpr COLORREF kNone = CTKPaintManagerColor::kNone;
constexpr COLORREF kWhite = RGB(255, 255, 255);

}  // namespace

void CTKTabAppearancePropertyPage2003::DrawItemShape(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return;
  const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom, H = B - T;
  const POINT fill[] = {{R - 1, B - 1}, {R - 1, T + 2}, {L + 4, T + 2}, {L + 8 - H, B - 2}};
  const COLORREF clrFill = FillPolygon(pDC, fill, 4, look);

  COLORREF clrBorder = look.bSelected ? pColors->m_clrTabSelectedBorder.GetColor() : pColors->m_clrTabBorder.GetColor();
  COLORREF clrHighlight = look.bSelected ? kWhite : pColors->m_clrTabHighlight.GetColor();
  COLORREF clrInner = look.bSelected ? kWhite : pColors->m_clrTabInnerHighlight.GetColor();
  if (m_bDrawHotFrame && look.bHot) clrBorder = clrHighlight = clrInner = pColors->m_clrStateButtonFrame.clrDark.GetColor();

  const POINT outline[] = {{R, B - 2},     {R, T + 2},         {R - 2, T},        {L + 7, T},
                           {L + 2, T + 2}, {L + 6 - H, B - 2}, {L + 4 - H, B - 2}};
  Lines(pDC, outline, 7, clrBorder);
  const POINT right[] = {{R - 1, B - 2}, {R - 1, T + 2}, {R - 3, T}};
  Lines(pDC, right, 3, clrHighlight);
  const POINT inner[] = {{R - 3, T + 1}, {L + 6, T + 1}, {L + 1, T + 4}, {L + 6 - H, B - 1}};
  Lines(pDC, inner, 4, clrInner);
  if (look.bSelected && clrFill != kNone) pDC->FillSolidRect(L + 5 - H, B - 1, R - L + H - 4, 1, clrFill);
}

void CTKTabAppearanceVisualStudio2005::DrawItemShape(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return;
  const int L = rc.left, R = rc.right, B = rc.bottom, g = rc.Height() / 2, T = B - 2 * g;
  const POINT outline[] = {{R - 4 + g, B - 1}, {R - 1, T + 5}, {R - 5, T + 1}, {R - 8, T},
                           {L + 8, T},          {L + 5, T + 1}, {L + 2, T + 4}, {L + 4 - g, B}};
  FillPolygon(pDC, outline, 8, look);
  Lines(pDC, outline, 8, look.bSelected ? pColors->m_clrTabSelectedBorder.GetColor() : pColors->m_clrTabBorder.GetColor());
  const POINT right[] = {{R - 5 + g, B - 1}, {R - 2, T + 5}, {R - 5, T + 2}, {R - 8, T + 1}};
  Lines(pDC, right, 4, look.bSelected ? kWhite : pColors->m_clrTabHighlight.GetColor());
  const POINT inner[] = {{R - 7, T + 1}, {L + 8, T + 1}, {L + 5, T + 2}, {L + 3, T + 4}, {L + 5 - g, B}};
  Lines(pDC, inner, 5, look.bSelected ? kWhite : pColors->m_clrTabInnerHighlight.GetColor());
}

void CTKTabAppearanceExcel::DrawItemShape(CDC* pDC, CRect rc, const TKTabItemLook& look) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return;
  const int B = rc.bottom - 1, T = rc.top, K = B - T, C = K / 2;
  const int L = rc.left - K / 4, R = rc.right - K / 4;
  const POINT fill[] = {{L, B}, {L + C, B - 2 * C}, {R, B - 2 * C}, {R + C, B}};
  const COLORREF clrFill = FillPolygon(pDC, fill, 4, look);
  const CTKPaintManagerColor* group = look.bSelected ? pColors->m_csExcelSelected : pColors->m_csExcelNormal;
  Line(pDC, L + 1, B - 1, L + C + 1, T, group[3]);
  Line(pDC, L + C, T + 1, R, T + 1, group[3]);
  Line(pDC, R - 1, T, R + C - 1, B, group[4]);
  Line(pDC, L, B - 1, L + C, T, group[0]);
  Line(pDC, L + C, T, R, T, group[0]);
  Line(pDC, R, T, R + C, B, group[2]);
  if (look.bSelected && clrFill != kNone) pDC->FillSolidRect(L, B, R + C - L, 1, clrFill);
}
