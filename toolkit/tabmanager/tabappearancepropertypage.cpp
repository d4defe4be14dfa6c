/*
 * Paints the classic raised tabs and client frame from three colours of the set: highlight, shadow
 * and dark shadow. FillTabControl fills header and client and then frames the client, so it has to
 * run before the item shapes, which its header fill would cover. DrawItemShape computes each tab
 * in top-header coordinates and lets CTKTabTurn place it, swapping only the colours of the outer
 * edge on mirrored headers.
 */
#include "toolkit/tabmanager/tabappearancepropertypage.h"

#include "toolkit/tabmanager/tabcolorset.h"
#include "toolkit/tabmanager/tabmanager.h"
#include "toolkit/tabmanager/tabpaintmanager.h"
#include "toolkit/tabmanager/tabturn.h"

namespace {


}  // namespace

CRect CTKTabAppearancePropertyPage::FillTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect /*rcControl*/) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return CRect(0, 0, 0, 0);
  const CRect rcHeader = pTabManager->GetHeaderRect();
  // The rows keep the content area: the frame lies around it, outside the
  // client margin.
  const CRect r = ClientFrameRect(pTabManager);
  pColors->FillHeader(pDC, pTabManager->GetHeaderBandRect(), pTabManager);
  pColors->FillClient(pDC, r, pTabManager);
  const COLORREF clrHighlight = pColors->m_csPropertyPage[0].GetColor();
  const COLORREF clrShadow = pColors->m_csPropertyPage[1].GetColor();
  const COLORREF clrDarkShadow = pColors->m_csPropertyPage[2].GetColor();
  const TKTabPosition position = Position();
  switch (m_pPaintManager->m_clientFrame) {
    case TKTabClientFrame::Border:
      if (clrHighlight != CTKPaintManagerColor::kNone && clrDarkShadow != CTKPaintManagerColor::kNone)
        pDC->Draw3dRect(r, clrHighlight, clrDarkShadow);
      // The shadow lies one pixel inside the dark shadow at the bottom and right. For a frame 100
      // wide and 50 high at the origin, the dark line is at y = 49 and the shadow at y = 48, from
      // x = 1 up to 99.
      if (clrShadow != CTKPaintManagerColor::kNone) {
        pDC->FillSolidRect(r.left + 1, r.bottom - 2, r.Width() - 2, 1, clrShadow);
        pDC->FillSolidRect(r.right - 2, r.top + 1, 1, r.Height() - 2, clrShadow);
      }
      break;
    case TKTabClientFrame::SingleLine:
      // Light falls from the top left: a header below or to the right
      // meets the client's shadowed edge.
      if (position == TKTabPosition::Top || position == TKTabPosition::Left) {
        HeaderSideLine(pDC, r, 0, clrHighlight);
      } else {
        HeaderSideLine(pDC, r, 0, clrDarkShadow);
        HeaderSideLine(pDC, r, 1, clrShadow);
      }
      break;
    case TKTabClientFrame::None: break;
  }
  return rcHeader;
}

void CTKTabAppearancePropertyPage::DrawItemShape(CDC* pDC, CRect rcItem, const TKTabItemLook& look) {
  CTKTabPaintManagerColorSet* pColors = ColorSet();
  if (!pColors) return;
  if (m_appearance == TKTabAppearance::PropertyPageSelected && !look.bSelected && !look.bHot) return;
  // Drawn as for a top header and turned; the light still comes from the
  // top left, so a mirrored tab (bottom, right) draws its outer edge in the
  // shadows.
  const CTKTabTurn turn(pDC, rcItem, static_cast<TKTabPosition>(look.nPosition));
  CRect rc = turn.View();
  // Grows on three sides but not toward the client: a view from x = 10 to 60 with its top at 5
  // becomes 8 to 62 with its top at 3.
  if (look.bSelected) {
    rc.left -= 2;
    rc.top -= 2;
    rc.right += 2;
  }
  // The inset leaves a one-pixel rim for the frame lines. The colour is kept for the joining row
  // at the end.
  const COLORREF clrFill = pColors->FillItem(pDC, turn.Rect(CRect(rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1)), look);
  const COLORREF clrHighlight = pColors->m_csPropertyPage[0].GetColor();
  const COLORREF clrShadow = pColors->m_csPropertyPage[1].GetColor();
  const COLORREF clrDarkShadow = pColors->m_csPropertyPage[2].GetColor();
  const BOOL bMirrored = turn.IsMirrored();
  // The side and top lines start two pixels from the corner, and a single pixel set diagonally
  // between them rounds it off.
  turn.Line(rc.left, rc.top + 2, rc.left, rc.bottom, clrHighlight);
  turn.Line(rc.left + 2, rc.top, rc.right - 2, rc.top, bMirrored ? clrDarkShadow : clrHighlight);
  if (bMirrored) turn.Line(rc.left + 2, rc.top + 1, rc.right - 2, rc.top + 1, clrShadow);
  turn.Pixel(rc.left + 1, rc.top + 1, bMirrored ? clrDarkShadow : clrHighlight);
  turn.Line(rc.right - 1, rc.top + 2, rc.right - 1, rc.bottom, clrDarkShadow);
  turn.Pixel(rc.right - 2, rc.top + 1, clrDarkShadow);
  turn.Line(rc.right - 2, rc.top + 2, rc.right - 2, rc.bottom, clrShadow);
  // Fills the bottom row that the inset fill left out, joining the tab to the client. It stops
  // before rc.right - 2 so that the shadow and dark shadow columns stay whole.
  if (look.bSelected && look.bFirstRow) turn.Fill(CRect(rc.left + 1, rc.bottom - 1, rc.right - 2, rc.bottom), clrFill);
}
