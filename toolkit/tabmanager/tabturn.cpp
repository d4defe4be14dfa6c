/*
 * Turns drawing given in top-header coordinates into GDI calls for a header on any side. The
 * constructor fixes the view rectangle, its axes swapped for left and right, and the sum of its
 * top and bottom. Coordinates are mirrored about that sum first and exchanged second, and the
 * drawing methods reach the DC through Point or Rect.
 */
#include "toolkit/tabmanager/tabturn.h"

#include "toolkit/common/colormanager.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/scopeddc.h"

namespace {

constexpr COLORREF kNone = CTKPaintManagerColor::kNone;

BOOL Exchanges(TKTabPosition position) { return position == TKTabPosition::Left || position == TKTabPosition::Right; }
BOOL Mirrors(TKTabPosition position) { return position == TKTabPosition::Bottom || position == TKTabPosition::Right; }

}  // namespace

CTKTabTurn::CTKTabTurn(CDC* pDC, const CRect& rcItem, TKTabPosition position)
    : CTKTabTurn(pDC, rcItem, Exchanges(position), Mirrors(position)) {}

// m_nMirrorSum is computed from m_rcView, so m_rcView has to stay declared before it.
CTKTabTurn::CTKTabTurn(CDC* pDC, const CRect& rcItem, BOOL bExchange, BOOL bMirror)
    : m_pDC(pDC),
      m_bExchange(bExchange),
      m_bMirror(bMirror),
      m_rcView(bExchange ? CRect(rcItem.top, rcItem.left, rcItem.bottom, rcItem.right) : rcItem),
      m_nMirrorSum(m_rcView.top + m_rcView.bottom) {}

CPoint CTKTabTurn::Point(int x, int y) const {
  // Pixels need the extra 1: in a view from 10 to 30 the sum is 40, and row 10 becomes row 29, the
  // last one inside.
  if (m_bMirror) y = m_nMirrorSum - 1 - y;
  return m_bExchange ? CPoint(y, x) : CPoint(x, y);
}

CPoint CTKTabTurn::Vertex(int x, int y) const {
  // A corner lies between pixels, so in that same view edge 10 becomes edge 30.
  if (m_bMirror) y = m_nMirrorSum - y;
  return m_bExchange ? CPoint(y, x) : CPoint(x, y);
}

CRect CTKTabTurn::Rect(const CRect& rc) const {
  CRect r = rc;
  if (m_bMirror) {
    // Top and bottom trade places to keep the rectangle normalized: 10 to 12 becomes 28 to 30.
    r.top = m_nMirrorSum - rc.bottom;
    r.bottom = m_nMirrorSum - rc.top;
  }
  return m_bExchange ? CRect(r.top, r.left, r.bottom, r.right) : r;
}

void CTKTabTurn::Line(int x0, int y0, int x1, int y1, COLORREF clr) const {
  if (clr == kNone) return;
  const CPoint p0 = Point(x0, y0), p1 = Point(x1, y1);
  CTKPenDC pen(m_pDC, clr);
  m_pDC->MoveTo(p0.x, p0.y);
  m_pDC->LineTo(p1.x, p1.y);
}

void CTKTabTurn::Lines(const POINT* pPoints, int nCount, COLORREF clr) const {
  if (clr == kNone) return;
  CTKPenDC pen(m_pDC, clr);
  for (int i = 0; i < nCount; ++i) {
    const CPoint pt = Point(pPoints[i].x, pPoints[i].y);
    if (i == 0) m_pDC->MoveTo(pt.x, pt.y);
    else m_pDC->LineTo(pt.x, pt.y);
  }
}

void CTKTabTurn::Pixel(int x, int y, COLORREF clr) const {
  if (clr == kNone) return;
  const CPoint pt = Point(x, y);
  m_pDC->SetPixel(pt.x, pt.y, clr);
}

void CTKTabTurn::Fill(const CRect& rc, COLORREF clr) const {
  if (clr == kNone || rc.IsRectEmpty()) return;
  m_pDC->FillSolidRect(Rect(rc), clr);
}

void CTKTabTurn::Frame(const CRect& rc, COLORREF clr) const {
  if (clr == kNone) return;
  m_pDC->Draw3dRect(Rect(rc), clr, clr);
}

// Reads the pixel back from the DC, so whatever lies below must be painted first.
void CTKTabTurn::Blend(int x, int y, COLORREF clr, int nWeight) const {
  if (clr == kNone) return;
  const CPoint pt = Point(x, y);
  const COLORREF clrOld = m_pDC->GetPixel(pt.x, pt.y);
  m_pDC->SetPixel(pt.x, pt.y, CTKDrawHelpers::BlendColors(clr, clrOld, nWeight / 255.0));
}
