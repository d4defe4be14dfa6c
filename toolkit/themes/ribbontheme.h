// The look that goes with the ribbon (theme 6): nearly every element of
// command bars, menus, the status bar and keyboard tips is a named image of
// the current theme package, cut into states stacked vertically and drawn
// with sizing margins; colours and a few metrics come from the package's
// INI text. Where the package lacks an image, the element is drawn as the
// Office 2003 look draws it, so a partial package still paints.
#pragma once

#include <vector>

#include "toolkit/themes/resourcetheme.h"

class CTKResourceImage;

class CTKRibbonTheme : public CTKResourceTheme {
 public:
  CTKRibbonTheme();

  void DrawSplitButtonFrame(CDC* pDC, CTKControl* pControl, CRect rc) override;
  CSize DrawControlComboBox(CDC* pDC, CTKControlComboBox* pComboBox, BOOL bDraw) override;
  COLORREF GetControlEditBackColor(CTKControl* pControl) override;
  CSize DrawControlEdit(CDC* pDC, CTKControlEdit* pEdit, BOOL bDraw) override;
  void FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) override;
  COLORREF GetControlTextColor(CTKControl* pControl) override;
  COLORREF GetRectangleTextColor(const TKControlStates& states, TKBarType barType, TKBarPosition barPosition) override;
  void DrawRectangle(CDC* pDC, CRect rc, const TKControlStates& states, TKBarType barType,
                     TKBarPosition barPosition) override;
  CSize DrawCommandBarSeparator(CDC* pDC, CTKCommandBar* pBar, CTKControl* pControl, BOOL bDraw) override;
  void AdjustExcludeRect(CRect& rc, CTKControl* pControl, BOOL bVertical) override;
  // Switch panes are drawn by DrawStatusBarSwitchPane; other panes as the
  // base draws them.
  void DrawStatusBarPaneEntry(CDC* pDC, CRect rc, CTKStatusBarPane* pPane) override;
  // Without a DC: stores each switch's width (19 for the first and the
  // last, 18 between) and answers their sum.
  int DrawStatusBarSwitchPane(CDC* pDC, CRect rc, CTKStatusBarPane* pPane) override;
  void DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CTKStatusBarPane* pPane, BOOL bGripperPane) override;
  void DrawStatusBarPaneSeparator(CDC* pDC, CRect rc, CTKStatusBarPane* pPane) override;
  void DrawStatusBarGripper(CDC* pDC, CRect rcClient) override;
  void FillStatusBar(CDC* pDC, CTKStatusBar* pBar) override;
  void RefreshMetrics() override;
  // The docked chevron from the package's expand-button picture.
  CSize DrawSpecialControl(CDC* pDC, int nKind, CTKControl* pControl, CTKCommandBar* pBar, BOOL bDraw,
                           void* pParam) override;
  void DrawPopupResizeGripper(CDC* pDC, CRect rc, int nResizeMode) override;
  void SetCommandBarRegion(CTKCommandBar* pBar) override;
  CSize DrawControlCheckBoxMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed, BOOL bChecked,
                                BOOL bEnabled) override;
  CSize DrawControlRadioButtonMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed, BOOL bChecked,
                                   BOOL bEnabled) override;
  void FillPopupIconColumn(CDC* pDC, int x, int y, int nWidth, int nHeight, BOOL bExpanded) override;
  TKPaintTheme GetBaseTheme() override;
  void UpdateFonts() override;
  void DrawCheckMark(CDC* pDC, CRect rc, COLORREF clrBack, COLORREF clr) override;
  void DrawRadioBullet(CDC* pDC, CRect rc, COLORREF clrBack, COLORREF clr) override;
  void DrawDropDownArrow(CDC* pDC, CTKControl* pControl, int x, int y, BOOL bSelected, BOOL bPopuped, BOOL bEnabled,
                         BOOL bVertical) override;
  CFont* GetKeyboardTipFont() override { return &m_fontStatus; }
  void DrawKeyboardTip(CDC* pDC, CTKCommandBarKeyboardTip* pTip, BOOL bShapeOnly) override;
  void DrawMenuSplitDropDown(CDC* pDC, CTKControl* pControl) override;
  void DrawMenuPopupGlyph(CDC* pDC, CTKControl* pControl) override;
  void FillMenuLabel(CDC* pDC, CRect rc) override;

  // The image rows a split button's two parts are drawn from, for the
  // control's states; kNoRow leaves the part undrawn. Grouped buttons of a
  // ribbon group take one row further down.
  static constexpr int kNoRow = -1;
  struct SplitRows {
    int nCommand = kNoRow;
    int nDropDown = kNoRow;
  };
  static SplitRows GetSplitButtonRows(const TKControlStates& states, BOOL bNoGroupSpacing);
  // Where a control stands in its run of grouped controls: first when it
  // begins a group or a row, last when the next visible control does (or
  // belongs to another group, or there is none).
  struct GroupRun {
    BOOL bFirst = FALSE;
    BOOL bLast = FALSE;
  };
  static GroupRun GetGroupRun(const CTKControl* pControl);

  // The package's ribbon groups have no spacing ("GroupSpacing" = 0).
  BOOL m_bNoGroupSpacing = FALSE;
  CTKPaintManagerColor m_clrEditNormal;
  CTKPaintManagerColor m_clrEditSelected;
  CTKPaintManagerColor m_clrEditDisabledBorder;
  CTKPaintManagerColor m_clrRibbonText;
  CTKPaintManagerColor m_clrRibbonGrayText;
  CTKPaintManagerColor m_clrPopupSeparator;
  CTKPaintManagerColor m_clrPopupGripperShadow;

 protected:
  // Draws state n of `nCount` of the named image into the rectangle;
  // FALSE, with nothing drawn, when the package lacks the image.
  // On glass (bKeepAlpha) the picture keeps its alpha channel, so the
  // desktop's glass shows through where it is see-through.
  BOOL DrawImageState(CDC* pDC, LPCTSTR pszImage, CRect rcDest, int nState, int nCount,
                      CRect rcMargins = CRect(0, 0, 0, 0), COLORREF clrTransparent = kTransparentNone,
                      BOOL bKeepAlpha = FALSE);
  // The faces a ribbon group's controls are drawn on, top to bottom (none
  // without the group's picture).
  std::vector<COLORREF> GroupFaceColors();
  // The same at the state's own size, centred on the rectangle.
  BOOL DrawImageStateCentred(CDC* pDC, LPCTSTR pszImage, CRect rc, int nState, int nCount,
                             COLORREF clrTransparent = kTransparentNone);
  // Copies the INI colour into the entry's standard value; a missing key
  // keeps what the entry holds.
  void ReadColor(CTKPaintManagerColor& clr, LPCTSTR pszSection, LPCTSTR pszKey);
  // An edit or combo field's back and frame.
  void DrawFieldBack(CDC* pDC, CTKControl* pControl, CRect rcField, BOOL bIdle);
  // An edit's spin buttons and their arrows from the package.
  void DrawEditSpinImages(CDC* pDC, CTKControlEdit* pEdit);
  // The window without its four corner pixels.
  static void SetCornerlessRegion(CWnd* pWnd);
  // A check-box or radio mark of the states' row.
  CSize DrawMarkImage(CDC* pDC, LPCTSTR pszImage, int nCount, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                      BOOL bChecked, BOOL bEnabled);

  static constexpr COLORREF kTransparentNone = static_cast<COLORREF>(-1);
  static constexpr COLORREF kMagenta = RGB(255, 0, 255);
};
