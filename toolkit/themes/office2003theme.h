// The Office 2003 look: bars shaded in the colours of the chosen colour
// scheme (blue, olive or silver), hot and pressed controls in warm
// gradients, dotted grippers. It holds the gradients and draws with them;
// the Whidbey, Visual Studio 2008 and 2010 looks (a file pair each) change
// colours, metrics and a few elements.
#pragma once

#include "toolkit/themes/officetheme.h"

class CTKOffice2003Theme : public CTKOfficeTheme {
 public:
  CTKOffice2003Theme();

  void FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) override;
  void DrawRectangle(CDC* pDC, CRect rc, const TKControlStates& states, TKBarType barType,
                     TKBarPosition barPosition) override;
  CSize DrawCommandBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) override;
  CSize DrawCommandBarSeparator(CDC* pDC, CTKCommandBar* pBar, CTKControl* pControl, BOOL bDraw) override;
  void DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CTKStatusBarPane* pPane, BOOL bGripperPane) override;
  void DrawStatusBarGripper(CDC* pDC, CRect rcClient) override;
  void FillDockBar(CDC* pDC, CTKDockBar* pBar) override;
  void FillMessageBar(CDC* pDC, CTKMessageBar* pBar) override;
  void RefreshMetrics() override;
  CSize DrawSpecialControl(CDC* pDC, int nKind, CTKControl* pControl, CTKCommandBar* pBar, BOOL bDraw,
                           void* pParam) override;
  CRect GetCommandBarBorders(CTKCommandBar* pBar) override;
  CSize DrawTearOffGripper(CDC* pDC, CRect rc, BOOL bSelected, BOOL bDraw) override;
  CSize DrawFloatingBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) override;
  void FillPopupIconColumn(CDC* pDC, int x, int y, int nWidth, int nHeight, BOOL bExpanded) override;
  TKPaintTheme GetBaseTheme() override;

  // A docked bar that is not flat shows a face of its own when floating.
  virtual BOOL HasFloatingBarFace(CTKCommandBar* pBar);

  // The shaded disc of the popup expand button at the point; its
  // transparent pixels leave the DC as it was.
  void DrawExpandBead(CDC* pDC, CPoint pt);
  // The bead's colour at (x, y), or CTKPaintManagerColor::kNone where it is
  // transparent.
  COLORREF GetExpandBeadPixel(int x, int y) const;
  static constexpr int kBeadSize = 16;

  CTKPaintManagerColorGradient m_grcDockBar;
  CTKPaintManagerColorGradient m_grcToolBarFace;
  CTKPaintManagerColorGradient m_grcExpandButton;
  CTKPaintManagerColorGradient m_grcSelectedPopupControl;
  CTKPaintManagerColorGradient m_grcExpandedIconColumn;
  CTKPaintManagerColorGradient m_grcPopupIconColumn;
  CTKPaintManagerColorGradient m_grcPoppedUp;
  CTKPaintManagerColor m_clrToolBarShadow;
  CTKPaintManagerColor m_clrStatusPaneBorder;
  CTKPaintManagerColor m_clrTearOffGripper;
  // Set when a colour scheme's values were applied: only then are hot,
  // pressed and checked controls drawn with the gradients.
  BOOL m_bSchemeColors = FALSE;
  BOOL m_bSingleLineSeparators = FALSE;
  BOOL m_bNoLightDots = FALSE;
  // Separator lines stop this many pixels short of the row's ends.
  int m_nSeparatorInset = 4;
  CTKPaintManagerColorGradient m_grcChecked;
  CTKPaintManagerColorGradient m_grcPressed;
  CTKPaintManagerColorGradient m_grcSelected;
  // The back of a floating bar's caption strip.
  CTKPaintManagerColor m_clrFloatingCaption;

 protected:
  void FillGradient(CDC* pDC, CRect rc, const CTKPaintManagerColorGradient& gradient, BOOL bHorizontal,
                    const CRect* pClip = nullptr);
  // The gradient framed in the colour.
  void FillGradientFramed(CDC* pDC, CRect rc, const CTKPaintManagerColorGradient& gradient, int nFrame,
                          BOOL bHorizontal);
  // The dock-bar gradient across the dock bar the bar lies in, clipped to
  // the rectangle (bar coordinates).
  void FillDockGradientBehind(CDC* pDC, CTKCommandBar* pBar, CRect rcClip);
  void RebuildExpandBead();
  // The chevron at the end of a docked tool bar: placed in the bar's last
  // pixels when measured (pParam: the bar's size), drawn with its ">>"
  // marks while controls are hidden (pParam: the flag).
  void DrawExpandButton(CDC* pDC, CTKControl* pControl, CTKCommandBar* pBar, BOOL bDraw, void* pParam);
  // The chevron's arrow (and its ">>" marks when controls are hidden) in
  // one colour over the button's rectangle.
  void DrawExpandGlyph(CDC* pDC, CRect rc, bool bAlongSide, bool bHidden, COLORREF clr);
  // A dark dot with its light one below right.
  void DrawGripperDot(CDC* pDC, int x, int y, BOOL bLight);

 private:
  COLORREF m_bead[kBeadSize][kBeadSize] = {};
};

// A one-pixel frame with its corners cut and blended over what lies there.
void TKDrawRoundedFrame(CDC* pDC, CRect rc, COLORREF clr);
