/*
 * Draws three tab shapes whose slanted edges reach outside the item's own rectangle. Each
 * DrawItemShape takes the top view from CTKTabTurn, builds its points from the edges of that view,
 * fills the polygon and then traces border and highlight lines over the fill. The slants depend on
 * the tab's height, so a taller tab reaches further over its neighbours. Without a colour set
 * nothing is drawn.
 */
#include "toolkit/tabmanager/tabappearanceslanted.h"

#include "toolkit/tabmanager/tabcolorset.h"
#include "toolkit/tabmanager/tabturn.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The number of entries in an Excel colour group, and the entries the
// bottom header draws its flat edges with instead of the top ones.
constexpr int kOuterStartAndTop = 0;
// Only the flat edge has a separate colour for bottom headers; the slanted edges use the same
// entries on every header.
constexpr int kOuterBottom = 1;
constexpr int kOuterEnd = 2;
constexpr int kInnerStartAndTop = 3;
constexpr int kInnerEnd = 4;
constexpr int kInnerBottom = 5;

}  // namespace

// The start edge leans out by the height: with L = 100, T = 0 and B = 20 the outline runs from
// (102, 2) down to (86, 18) and ends at (84, 18), 16 pixels before the item.
void CTKTabAppearancePropertyPage2003::DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return;
  const CTKTabTurn turn(pDC, rcItem, static_cast<TKTabPosition>(look.nPosition));
  const CRect& rc = turn.View();
  const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom, H = B - T;
  const POINT fill[] = {{R - 1, B - 1}, {R - 1, T + 2}, {L + 4, T + 2}, {L + 8 - H, B - 2}};
  const COLORREF clrFill = FillPolygon(turn, fill, 4, look);

  COLORREF clrBorder = look.bSelected ? pColors->m_clrTabSelectedBorder.GetColor() : pColors->m_clrTabBorder.GetColor();
  COLORREF clrHighlight = look.bSelected ? kWhite : pColors->m_clrTabHighlight.GetColor();
  COLORREF clrInner = look.bSelected ? kWhite : pColors->m_clrTabInnerHighlight.GetColor();
  // Comes after the normal choice because it replaces all three colours, for a selected item as
  // well.
  if (m_bDrawHotFrame && look.bHot) clrBorder = clrHighlight = clrInner = pColors->m_clrStateButtonFrame.clrDark.GetColor();

  const POINT outline[] = {{R, B - 2},     {R, T + 2},         {R - 2, T},        {L + 7, T},
                           {L + 2, T + 2}, {L + 6 - H, B - 2}, {L + 4 - H, B - 2}};
  turn.Lines(outline, 7, clrBorder);
  const POINT right[] = {{R - 1, B - 2}, {R - 1, T + 2}, {R - 3, T}};
  turn.Lines(right, 3, clrHighlight);
  const POINT inner[] = {{R - 3, T + 1}, {L + 6, T + 1}, {L + 1, T + 4}, {L + 6 - H, B - 1}};
  turn.Lines(inner, 4, clrInner);
  // The outline ends at B - 2, so a selected tab fills the last row in its own colour to open
  // toward the client.
  if (look.bSelected) turn.Fill(CRect(L + 5 - H, B - 1, R + 1, B), clrFill);
}

void CTKTabAppearanceVisualStudio2005::DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return;
  const CTKTabTurn turn(pDC, rcItem, static_cast<TKTabPosition>(look.nPosition));
  const CRect& rc = turn.View();
  // T is computed from B so that the height is even: a height of 21 gives g = 10 and a top one
  // pixel below the view's. The feet then lie at R + 6 and L - 6, so both ends spread beyond the
  // item.
  const int L = rc.left, R = rc.right, B = rc.bottom, g = rc.Height() / 2, T = B - 2 * g;
  const POINT outline[] = {{R - 4 + g, B - 1}, {R - 1, T + 5}, {R - 5, T + 1}, {R - 8, T},
                           {L + 8, T},          {L + 5, T + 1}, {L + 2, T + 4}, {L + 4 - g, B}};
  FillPolygon(turn, outline, 8, look);
  turn.Lines(outline, 8,
             look.bSelected ? pColors->m_clrTabSelectedBorder.GetColor() : pColors->m_clrTabBorder.GetColor());
  const POINT right[] = {{R - 5 + g, B - 1}, {R - 2, T + 5}, {R - 5, T + 2}, {R - 8, T + 1}};
  turn.Lines(right, 4, look.bSelected ? kWhite : pColors->m_clrTabHighlight.GetColor());
  const POINT inner[] = {{R - 7, T + 1}, {L + 8, T + 1}, {L + 5, T + 2}, {L + 3, T + 4}, {L + 5 - g, B}};
  turn.Lines(inner, 5, look.bSelected ? kWhite : pColors->m_clrTabInnerHighlight.GetColor());
}

void CTKTabAppearanceExcel::DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return;
  const auto position = static_cast<TKTabPosition>(look.nPosition);
  // Left and right headers keep the top header's colours; a right header
  // is mirrored as well, so that the join line meets its client.
  const CTKTabTurn turn(pDC, rcItem, position);
  const BOOL bBottom = position == TKTabPosition::Bottom;
  const CRect& rc = turn.View();
  const int B = rc.bottom - 1, T = rc.top, K = B - T, C = K / 2;
  // Shifting both edges back by a quarter of the height centres the slants on the item's borders.
  // For a view 21 high, K = 20 and C = 10: the foot runs from left - 5 to right + 5 and the flat
  // edge from left + 5 to right - 5, so adjoining tabs overlap.
  const int L = rc.left - K / 4, R = rc.right - K / 4;
  const POINT fill[] = {{L, B}, {L + C, B - 2 * C}, {R, B - 2 * C}, {R + C, B}};
  const COLORREF clrFill = FillPolygon(turn, fill, 4, look);
  const CTKPaintManagerColor* group = look.bSelected ? pColors->m_csExcelSelected : pColors->m_csExcelNormal;
  const COLORREF clrOuterFlat = group[bBottom ? kOuterBottom : kOuterStartAndTop];
  const COLORREF clrInnerFlat = group[bBottom ? kInnerBottom : kInnerStartAndTop];
  // The inner lines go first so that the outer lines win wherever they meet.
  turn.Line(L + 1, B - 1, L + C + 1, T, group[kInnerStartAndTop]);
  turn.Line(L + C, T + 1, R, T + 1, clrInnerFlat);
  turn.Line(R - 1, T, R + C - 1, B, group[kInnerEnd]);
  turn.Line(L, B - 1, L + C, T, group[kOuterStartAndTop]);
  turn.Line(L + C, T, R, T, clrOuterFlat);
  turn.Line(R, T, R + C, B, group[kOuterEnd]);
  // Covers the foot line across its whole width so that a selected sheet opens into the client;
  // kNone means there is no colour to paint.
  if (look.bSelected && clrFill != CTKPaintManagerColor::kNone) turn.Fill(CRect(L, B, R + C, B + 1), clrFill);
}
