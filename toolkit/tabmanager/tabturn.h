// Draws a tab figure given for a top header at a header of any position.
// The figure's coordinates are those of a top header ("top view"); a left
// header exchanges x and y, a bottom header mirrors top and bottom (the
// client lies above), a right header mirrors and exchanges (its client
// lies to the left). Pixels map exactly, so a line that excludes its end
// point still does.
#pragma once

#include "platform/framework/afx.h"
#include "toolkit/tabmanager/tablayout.h"

class CTKTabTurn {
 public:
  // The turn of a header position around the item rectangle rcItem.
  CTKTabTurn(CDC* pDC, const CRect& rcItem, TKTabPosition position);
  // An explicit turn: bExchange swaps x and y, bMirror mirrors the top
  // view's top and bottom.
  CTKTabTurn(CDC* pDC, const CRect& rcItem, BOOL bExchange, BOOL bMirror);

  BOOL IsMirrored() const { return m_bMirror; }
  BOOL IsExchanged() const { return m_bExchange; }
  // The item rectangle as the top view sees it.
  const CRect& View() const { return m_rcView; }
  // A top-view pixel, and a top-view rectangle, on the DC.
  CPoint Point(int x, int y) const;
  // A polygon's vertex (a corner between pixels, not a pixel): mirrored
  // about the rectangle's edges, so that a region keeps the rows it covers.
  CPoint Vertex(int x, int y) const;
  CRect Rect(const CRect& rc) const;

  CDC* DC() const { return m_pDC; }
  // A line from one top-view point to another, the end point excluded;
  // nothing for a colour of none.
  void Line(int x0, int y0, int x1, int y1, COLORREF clr) const;
  void Lines(const POINT* pPoints, int nCount, COLORREF clr) const;
  void Pixel(int x, int y, COLORREF clr) const;
  void Fill(const CRect& rc, COLORREF clr) const;
  // A one-pixel frame in one colour.
  void Frame(const CRect& rc, COLORREF clr) const;
  // The pixel softened toward the colour by a weight out of 255.
  void Blend(int x, int y, COLORREF clr, int nWeight) const;

 private:
  CDC* m_pDC;
  BOOL m_bExchange;
  BOOL m_bMirror;
  CRect m_rcView;
  int m_nMirrorSum;  // top + bottom of the top view
};
