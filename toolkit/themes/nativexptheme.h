// The look of the system's own tool bars and menus: command bars drawn by
// the visual styles ("REBAR", "TOOLBAR", "COMBOBOX", "WINDOW", "SPIN" and
// "MENU"). Every piece falls back to the classic look when the style it
// needs is not open or the program is not themed; the test is made on every
// call, so a refresh after the styles change switches the look.
#pragma once

#include "toolkit/themes/defaulttheme.h"

class CTKWinThemeWrapper;

class CTKNativeXPTheme : public CTKDefaultTheme {
 public:
  CTKNativeXPTheme();
  ~CTKNativeXPTheme() override;

  void DrawSplitButtonFrame(CDC* pDC, CTKControl* pControl, CRect rc) override;
  void FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) override;
  void DrawControlEntry(CDC* pDC, CTKControl* pControl) override;
  COLORREF GetControlTextColor(CTKControl* pControl) override;
  COLORREF GetRectangleTextColor(const TKControlStates& states, TKBarType barType, TKBarPosition barPosition) override;
  void DrawRectangle(CDC* pDC, CRect rc, const TKControlStates& states, TKBarType barType,
                     TKBarPosition barPosition) override;
  CSize DrawCommandBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) override;
  CSize DrawCommandBarSeparator(CDC* pDC, CTKCommandBar* pBar, CTKControl* pControl, BOOL bDraw) override;
  void AdjustExcludeRect(CRect& rc, CTKControl* pControl, BOOL bVertical) override;
  void FillDockBar(CDC* pDC, CTKDockBar* pBar) override;
  void RefreshMetrics() override;
  CSize DrawSpecialControl(CDC* pDC, int nKind, CTKControl* pControl, CTKCommandBar* pBar, BOOL bDraw,
                           void* pParam) override;
  CSize DrawFloatingBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) override;
  void FillPopupIconColumn(CDC* pDC, int x, int y, int nWidth, int nHeight, BOOL bExpanded) override;
  TKPaintTheme GetBaseTheme() override;
  void DrawCheckMark(CDC* pDC, CRect rc, COLORREF clrBack, COLORREF clr) override;
  void DrawRadioBullet(CDC* pDC, CRect rc, COLORREF clrBack, COLORREF clr) override;
  void DrawMarlettControl(CDC* pDC, CTKControl* pControl) override;
  int GetPopupBarGripperWidth(CTKCommandBar* pBar) override;
  void DrawEditFrame(CDC* pDC, CRect rc, BOOL bEnabled, BOOL bSelected) override;
  void DrawComboDropButton(CDC* pDC, CRect rc, BOOL bEnabled, BOOL bSelected, BOOL bDropped) override;
  void DrawEditSpinButtons(CDC* pDC, CTKControlEdit* pEdit) override;

 protected:
  // The style is open and the program themed.
  static bool IsOpen(CTKWinThemeWrapper* pTheme);
  // Both the rebar and the tool bar styles: most pieces need them.
  bool IsVisualStylesInUse() const;
  bool IsMenuStyleInUse() const;
  // The rebar's background over the bar's client area, continued from its
  // parent's, so that bars and dock share one picture.
  void FillRebarBackground(CDC* pDC, CWnd* pWnd);
  // A popup's classic background when the menu style cannot draw it.
  void FillClassicPopup(CDC* pDC, CRect rc);

  CTKWinThemeWrapper* m_themeRebar;
  CTKWinThemeWrapper* m_themeToolbar;
  CTKWinThemeWrapper* m_themeCombo;
  CTKWinThemeWrapper* m_themeWindow;
  CTKWinThemeWrapper* m_themeSpin;
  CTKWinThemeWrapper* m_themePopup;
  COLORREF m_clrEdgeShadowColor = 0;
  COLORREF m_clrEdgeHighLightColor = 0;
  BOOL m_bFlatMenus = TRUE;
  COLORREF m_clrToolbarTextHot = 0;
  COLORREF m_clrToolbarTextPressed = 0;
};
