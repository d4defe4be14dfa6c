/*
 * Draws the flat family of tab styles: the header and client frame in FillTabControl, and the fill
 * and frame of one item in DrawItemShape. Item shapes are worked out as if the tabs stood on top,
 * and a CTKTabTurn maps them to the real side, so the same code serves all four positions. The
 * corner flags set in the base class choose between softened, rounded and plain outlines. Without
 * a colour set nothing is drawn.
 */
#include "toolkit/tabmanager/tabappearanceflat.h"

#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/tabmanager/tabcolorset.h"
#include "toolkit/tabmanager/tabmanager.h"
#include "toolkit/tabmanager/tabpaintmanager.h"
#include "toolkit/tabmanager/tabturn.h"

namespace {

// RoundRect takes the width and height of the corner ellipse, so 6 means a radius of 3.
constexpr int kRoundCorner = 6;

// Weights (out of 255) of the softened corner pixels.
constexpr int kCornerOuter = 120;
constexpr int kCornerInner = 180;
constexpr int kCornerEdge = 60;

// Excludes the four corner pixels of a turned top-view rectangle.
void ExcludeCorners(const CTKTabTurn& turn, const CRect& rc) {
  // The corners are found after the turn, because the clip applies to the real rectangle on the
  // device context.
  const CRect r = turn.Rect(rc);
  CTKDrawHelpers::ExcludeCorners(turn.DC(), r);
}

}  // namespace

// ---- flat (6) ----

CRect CTKTabAppearanceFlat::FillTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect /*rcControl*/) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return CRect(0, 0, 0, 0);
  const CRect rcHeader = pTabManager->GetHeaderRect();
  pColors->FillHeader(pDC, pTabManager->GetHeaderBandRect(), pTabManager);
  const CRect r = ClientFrameRect(pTabManager);
  const COLORREF clrBorder = pColors->m_clrFrameBorder.GetColor();
  // A colour set is found just through an owner, so m_pPaintManager is known to be set once
  // pColors is.
  switch (m_pPaintManager->m_clientFrame) {
    case TKTabClientFrame::Border:
      // The client is filled first, since the fill covers the whole of r and would paint over the
      // border.
      pColors->FillClient(pDC, r, pTabManager);
      if (clrBorder != CTKPaintManagerColor::kNone) pDC->Draw3dRect(r, clrBorder, clrBorder);
      break;
    case TKTabClientFrame::SingleLine:
      pColors->FillClient(pDC, r, pTabManager);
      HeaderSideLine(pDC, r, 0, clrBorder);
      break;
    case TKTabClientFrame::None:
      break;
  }
  return rcHeader;
}

void CTKTabAppearanceFlat::DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return;
  const CTKTabTurn turn(pDC, rcItem, static_cast<TKTabPosition>(look.nPosition));
  CRect r = turn.View();
  // Widens the item by one pixel: a view from 0 to 50 becomes 0 to 51 and reaches the first column
  // of a neighbour that starts at 50.
  r.right += 1;
  pColors->FillItem(pDC, turn.Rect(r), look);
  // Done after the fill, so just the frame grows. The selected item's lower edge moves one pixel
  // toward the client, off the filled area.
  if (look.bSelected) r.bottom += 1;
  turn.Frame(r, pColors->m_clrFrameBorder.GetColor());
}

// ---- property page flat (2) ----

COLORREF CTKTabAppearancePropertyPageFlat::FrameColor(const TKTabItemLook& look) const {
  // The colour set is not checked here or in BlendOuterCorners; a caller must have made sure of
  // it, as both DrawItemShape methods do.
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (look.bHot && !look.bSelected && pColors->m_clrHotFrame.GetColor() != CTKPaintManagerColor::kNone)
    return pColors->m_clrHotFrame.GetColor();
  return pColors->m_clrFrameBorder.GetColor();
}

// Softens five pixels at each of the two corners away from the client, the second five mirroring
// the first. The right edge is exclusive: for q from 0 to 50 with top 0, the left pixel (0, 1)
// pairs with (49, 1) and (1, 0) with (48, 0). The corner pixels themselves, such as (0, 0), are
// left alone.
void CTKTabAppearancePropertyPageFlat::BlendOuterCorners(const CTKTabTurn& turn, const CRect& q,
                                                         COLORREF clrFrame) const {
  const COLORREF clrHeader = ColorSet()->m_clrHeaderFace.clrDark.GetColor();
  const int x0 = q.left, y0 = q.top, x1 = q.right;
  turn.Blend(x0, y0 + 1, clrHeader, kCornerOuter);
  turn.Blend(x0 + 1, y0, clrHeader, kCornerOuter);
  turn.Blend(x0 + 1, y0 + 1, clrFrame, kCornerInner);
  turn.Blend(x0 + 2, y0 + 1, clrFrame, kCornerEdge);
  turn.Blend(x0 + 1, y0 + 2, clrFrame, kCornerEdge);
  turn.Blend(x1 - 1, y0 + 1, clrHeader, kCornerOuter);
  turn.Blend(x1 - 2, y0, clrHeader, kCornerOuter);
  turn.Blend(x1 - 2, y0 + 1, clrFrame, kCornerInner);
  turn.Blend(x1 - 3, y0 + 1, clrFrame, kCornerEdge);
  turn.Blend(x1 - 2, y0 + 2, clrFrame, kCornerEdge);
}

void CTKTabAppearancePropertyPageFlat::DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return;
  if (!m_bFrameEveryItem && !look.bSelected && !look.bHot) return;
  const CTKTabTurn turn(pDC, rcItem, static_cast<TKTabPosition>(look.nPosition));
  const CRect& rcI = turn.View();
  // Three rectangles share this base. For a view of (0, 0, 50, 20), rc is (0, 0, 51, 20) for the
  // outline, rcQ is (0, 0, 51, 21) for the corners, and rcF is (1, 1, 50, 20) for the fill inside
  // the outline.
  CRect rc(rcI.left, rcI.top, rcI.right + 1, rcI.bottom);
  const CRect rcQ(rc.left, rc.top, rc.right, rc.bottom + 1);
  const CRect rcF(rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom);
  const COLORREF clr = FrameColor(look);

  const int nSaved = pDC->SaveDC();
  ExcludeCorners(turn, rcQ);
  // In this mode just the selected item gets a fill and an outline. The others get a separator
  // line at their end, except the last one, which has no neighbour to be set apart from.
  if (m_bRoundedSelected) {
    if (look.bSelected) {
      pColors->FillItem(pDC, turn.Rect(rcF), look);
      if (clr != CTKPaintManagerColor::kNone) {
        CTKPenDC pen(pDC, clr);
        // RoundRect fills its inside with the current brush. The null brush keeps the item fill
        // drawn just before.
        CGdiObject* pOldBrush = pDC->SelectStockObject(NULL_BRUSH);
        const CRect rcRound = turn.Rect(CRect(rc.left, rc.top, rc.right, rc.bottom + 2));
        pDC->RoundRect(rcRound.left, rcRound.top, rcRound.right, rcRound.bottom, kRoundCorner, kRoundCorner);
        pDC->SelectObject(pOldBrush);
      }
    } else if (!look.bLast) {
      // The separator stops 3 pixels short at both ends: in a view 20 high it runs from 3 to 17.
      turn.Line(rc.right - 1, rc.top + 3, rc.right - 1, rc.bottom - 3, clr);
    }
  } else {
    pColors->FillItem(pDC, turn.Rect(rcF), look);
    if (m_bBlendCorners) {
      if (look.bSelected) rc.bottom += 1;
      turn.Frame(rc, clr);
    } else {
      // An unselected item is closed off by a line on its client side when the client has a frame;
      // the selected item stays open toward its page.
      if (!look.bSelected && m_pPaintManager && m_pPaintManager->m_clientFrame != TKTabClientFrame::None)
        turn.Line(rcF.left, rcF.bottom - 1, rcF.right, rcF.bottom - 1, clr);
      if (clr != CTKPaintManagerColor::kNone) {
        CTKPenDC pen(pDC, clr);
        CGdiObject* pOldBrush = pDC->SelectStockObject(NULL_BRUSH);
        // The 2 extra pixels push the lower edge and its rounded corners toward the client: with a
        // bottom of 20 that edge falls on row 21, past the item.
        const CRect rcRound = turn.Rect(CRect(rc.left, rc.top, rc.right, rc.bottom + 2));
        pDC->RoundRect(rcRound.left, rcRound.top, rcRound.right, rcRound.bottom, kRoundCorner, kRoundCorner);
        pDC->SelectObject(pOldBrush);
      }
    }
  }
  pDC->RestoreDC(nSaved);
  // Comes last, because the fill and the frame would paint over the softened pixels.
  if (m_bBlendCorners) BlendOuterCorners(turn, rcQ, clr);
}

// ---- Visual Studio 2010 (12) ----

void CTKTabAppearanceVisualStudio2010::DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return;
  if (!m_bFrameEveryItem && !look.bSelected && !look.bHot) return;
  const CTKTabTurn turn(pDC, rcItem, static_cast<TKTabPosition>(look.nPosition));
  const CRect& rcI = turn.View();
  // Unlike the flat property page, the item is not widened by a pixel, so it stays within its own
  // columns.
  CRect rcQ(rcI.left, rcI.top, rcI.right, rcI.bottom + 1);
  const COLORREF clr = FrameColor(look);
  // The corners stay out only while this item draws: later items and the
  // content must not lose those pixels.
  const int nSaved = pDC->SaveDC();
  ExcludeCorners(turn, rcQ);
  pColors->FillItem(pDC, turn.Rect(rcI), look);
  if (!look.bSelected || pColors->m_clrHotFrame.GetColor() == CTKPaintManagerColor::kNone) {
    turn.Frame(rcQ, clr);
  } else {
    // A selected item with a hot frame colour gets no frame line, and the larger rectangle serves
    // just the blending below. For a view that starts at (0, 0), the frame-coloured pixels then
    // land on (0, 0), (1, 0) and (0, 1), the corner of the fill itself.
    rcQ.left -= 1;
    rcQ.top -= 1;
    rcQ.right += 1;
  }
  pDC->RestoreDC(nSaved);
  if (m_bBlendCorners) BlendOuterCorners(turn, rcQ, clr);
}

// ---- Visual Studio (5) ----

CRect CTKTabAppearanceVisualStudio::FillTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect /*rcControl*/) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return CRect(0, 0, 0, 0);
  const CRect rcHeader = pTabManager->GetHeaderRect();
  pColors->FillHeader(pDC, pTabManager->GetHeaderBandRect(), pTabManager);
  const CRect r = ClientFrameRect(pTabManager);
  const COLORREF clrLight = pColors->m_clrButtonHighlight.GetColor();
  // The dark edge borrows the selected text colour, so a colour set that changes that text changes
  // this frame as well.
  const COLORREF clrDark = pColors->m_clrSelectedText.GetColor();
  const TKTabPosition position = Position();
  switch (m_pPaintManager->m_clientFrame) {
    case TKTabClientFrame::Border:
      pColors->FillClient(pDC, r, pTabManager);
      if (clrLight != CTKPaintManagerColor::kNone && clrDark != CTKPaintManagerColor::kNone)
        pDC->Draw3dRect(r, clrLight, clrDark);
      break;
    case TKTabClientFrame::SingleLine:
      // Matches the side of the Border frame that faces the header: Draw3dRect uses the light
      // colour at the top and left and the dark one at the bottom and right. The client is not
      // filled in this case.
      HeaderSideLine(pDC, r, 0, position == TKTabPosition::Top || position == TKTabPosition::Left ? clrLight : clrDark);
      break;
    case TKTabClientFrame::None:
      break;
  }
  return rcHeader;
}

void CTKTabAppearanceVisualStudio::DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return;
  const CTKTabTurn turn(pDC, rcItem, static_cast<TKTabPosition>(look.nPosition));
  const CRect& rc = turn.View();
  if (look.bSelected) {
    // One pixel longer toward the client; fill and frame use the same rectangle, so the frame lies
    // on the edge of the fill.
    const CRect rcFrame = turn.Rect(CRect(rc.left, rc.top, rc.right, rc.bottom + 1));
    pColors->FillItem(pDC, rcFrame, look);
    const COLORREF clrLight = pColors->m_clrButtonHighlight.GetColor();
    const COLORREF clrDark = pColors->m_clrSelectedText.GetColor();
    if (clrLight != CTKPaintManagerColor::kNone && clrDark != CTKPaintManagerColor::kNone)
      pDC->Draw3dRect(rcFrame, clrLight, clrDark);
    return;
  }
  // An unselected item is just a separator, one column past its view and 2 pixels short at both
  // ends. A view 50 wide and 20 high gets it at column 50, from 2 to 18.
  turn.Line(rc.right, rc.top + 2, rc.right, rc.bottom - 2, pColors->m_clrFrameBorder.GetColor());
}
