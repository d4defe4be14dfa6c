// The classic look: system colours only, one-pixel raised and sunken
// bevels, a dithered face for checked buttons and menu items highlighted in
// the system highlight colour. It is also the look made for any theme
// number that has no look of its own.
#pragma once

#include "toolkit/themes/paintmanager.h"

class CTKImageHandle;

class CTKDefaultTheme : public CTKPaintManager {
 public:
  CTKDefaultTheme();

  CSize DrawControlPopupParent(CDC* pDC, CTKControl* pControl, BOOL bDraw) override;
  void DrawSplitButtonFrame(CDC* pDC, CTKControl* pControl, CRect rc) override;
  CSize DrawControlComboBox(CDC* pDC, CTKControlComboBox* pComboBox, BOOL bDraw) override;
  CSize DrawControlEdit(CDC* pDC, CTKControlEdit* pEdit, BOOL bDraw) override;
  void DrawListBoxControl(CDC* pDC, CTKControl* pControl, CRect rc, BOOL bSelected, BOOL bDraw,
                          CTKCommandBars* pCommandBars) override;
  void FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) override;
  COLORREF GetRectangleTextColor(const TKControlStates& states, TKBarType barType, TKBarPosition barPosition) override;
  void DrawRectangle(CDC* pDC, CRect rc, const TKControlStates& states, TKBarType barType,
                     TKBarPosition barPosition) override;
  CSize DrawCommandBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) override;
  CSize DrawCommandBarSeparator(CDC* pDC, CTKCommandBar* pBar, CTKControl* pControl, BOOL bDraw) override;
  void AdjustExcludeRect(CRect& rc, CTKControl* pControl, BOOL bVertical) override;
  void RefreshMetrics() override;
  CSize DrawSpecialControl(CDC* pDC, int nKind, CTKControl* pControl, CTKCommandBar* pBar, BOOL bDraw,
                           void* pParam) override;
  CRect GetCommandBarBorders(CTKCommandBar* pBar) override;
  CSize DrawTearOffGripper(CDC* pDC, CRect rc, BOOL bSelected, BOOL bDraw) override;
  void DrawPopupResizeGripper(CDC* pDC, CRect rc, int nResizeMode) override;
  void DrawImage(CDC* pDC, CPoint pt, CSize sz, CTKImageManagerIcon* pIcon, const TKControlStates& states,
                 BOOL bToolBarImage) override;
  CSize DrawFloatingBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) override;
  TKPaintTheme GetBaseTheme() override;
  CSize GetButtonSize(CTKCommandBar* pBar) override;

  // An edit field's frame.
  virtual void DrawEditFrame(CDC* pDC, CRect rc, BOOL bEnabled, BOOL bSelected);
  // A combo box's drop button, with its glyph.
  virtual void DrawComboDropButton(CDC* pDC, CRect rc, BOOL bEnabled, BOOL bSelected, BOOL bDropped);
  // The up and down buttons of an edit with a spin.
  virtual void DrawEditSpinButtons(CDC* pDC, CTKControlEdit* pEdit);

  // The colour index of menu captions and check marks.
  int m_nMenuTextColor;

 protected:
  // A one-pixel frame, colour a on the top and left, b on the bottom and
  // right (indexes into the colour table).
  void DrawBevel(CDC* pDC, CRect rc, int nTopLeft, int nBottomRight);
  void DrawRaisedBevel(CDC* pDC, CRect rc);
  void DrawSunkenBevel(CDC* pDC, CRect rc);
  // The checked button's face: alternating button-face and highlight pixels.
  void DrawDitheredFace(CDC* pDC, CRect rc);
  // A docked bar's single gripper line at the offset from its start.
  void DrawGripperLine(CDC* pDC, CTKCommandBar* pBar, int nOffset);
  // The Default gripper (its size), drawn when asked.
  CSize DrawDefaultGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw);
  // The image's shape in one colour.
  void DrawSilhouette(CDC* pDC, CPoint pt, CSize sz, CTKImageManagerIcon* pIcon, CTKImageHandle& image, COLORREF clr);
  // A menu item's caption and shortcut in the colour.
  void DrawPopupCaption(CDC* pDC, CTKControl* pControl, COLORREF clrText);
  // A small right-pointing triangle, 3 pixels wide, its tip at x.
  void DrawRightTriangle(CDC* pDC, int x, int yCentre, int nHalfHeight, COLORREF clr);
};
