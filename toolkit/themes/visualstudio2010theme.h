// The Visual Studio 2010 look: fixed blue-grey colours over the Office 2003
// drawing, a dark status bar, rounded hot frames.
#pragma once

#include "toolkit/themes/office2003theme.h"

class CTKOSVersionInfo;

class CTKVisualStudio2010Theme : public CTKOffice2003Theme {
 public:
  CTKVisualStudio2010Theme();
  void FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) override;
  COLORREF GetRectangleTextColor(const TKControlStates& states, TKBarType barType, TKBarPosition barPosition) override;
  void AdjustExcludeRect(CRect& rc, CTKControl* pControl, BOOL bVertical) override;
  void DrawRectangle(CDC* pDC, CRect rc, const TKControlStates& states, TKBarType barType,
                     TKBarPosition barPosition) override;
  CSize DrawCommandBarSeparator(CDC* pDC, CTKCommandBar* pBar, CTKControl* pControl, BOOL bDraw) override;
  void DrawStatusBarGripper(CDC* pDC, CRect rcClient) override;
  void FillStatusBar(CDC* pDC, CTKStatusBar* pBar) override;
  void RefreshMetrics() override;
  CRect GetCommandBarBorders(CTKCommandBar* pBar) override;
  TKPaintTheme GetBaseTheme() override;

  CTKPaintManagerColor m_clrSeparator;
  // The system the colours are chosen for; null asks the running one.
  const CTKOSVersionInfo* m_pOSVersion = nullptr;
};
