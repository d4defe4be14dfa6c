// The Visual Studio 2008 look: Whidbey with hot popup items in the
// scheme's colours and framed popups.
#pragma once

#include "toolkit/themes/whidbeytheme.h"

class CTKVisualStudio2008Theme : public CTKWhidbeyTheme {
 public:
  // Also sets the shadow manager's options, which are not part of this object.
  CTKVisualStudio2008Theme();
  COLORREF GetRectangleTextColor(const TKControlStates& states, TKBarType barType, TKBarPosition barPosition) override;
  void DrawRectangle(CDC* pDC, CRect rc, const TKControlStates& states, TKBarType barType,
                     TKBarPosition barPosition) override;
  CSize DrawCommandBarSeparator(CDC* pDC, CTKCommandBar* pBar, CTKControl* pControl, BOOL bDraw) override;
  void AdjustExcludeRect(CRect& rc, CTKControl* pControl, BOOL bVertical) override;
  // Refills the three members below, so values set on them as standard colours do not outlast a
  // refresh.
  void RefreshMetrics() override;
  CRect GetCommandBarBorders(CTKCommandBar* pBar) override;
  void FillPopupIconColumn(CDC* pDC, int x, int y, int nWidth, int nHeight, BOOL bExpanded) override;
  TKPaintTheme GetBaseTheme() override;

  // Fills a popup item that is selected but neither checked nor pressed.
  CTKPaintManagerColorGradient m_grcPopupItemHot;
  CTKPaintManagerColor m_clrPopupItemHotBorder;
  // Used for enabled items only, so it must stay readable on m_grcPopupItemHot.
  CTKPaintManagerColor m_clrPopupItemHotText;
};
