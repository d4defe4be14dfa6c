// The flat look: a hot or pressed control is a filled rectangle with a
// one-pixel frame, popup menus have a shaded icon column, idle icons are
// drawn faded and a hot icon casts a shadow. It holds no colour of its own:
// everything comes from the colour table by index.
#pragma once

#include "toolkit/themes/paintmanager.h"

// The colour-table entries this look and its descendants paint with.
namespace tkoffice {
using tksyscolor::kAppWorkspace;
using tksyscolor::kButtonText;
using tksyscolor::kFace;
using tksyscolor::kGrayText;
using tksyscolor::kHighlight;
using tksyscolor::kHighlightText;
using tksyscolor::kHilight;
using tksyscolor::kInfoBack;
using tksyscolor::kShadow;
using tksyscolor::kWindow;
constexpr int kBarFace = 30;          // a toolbar's face, the idle icon column
constexpr int kHotFill = 31;          // a hot control's fill
constexpr int kHotBorder = 32;        // a hot control's frame
constexpr int kPressedFill = 33;      // a pressed control's fill
constexpr int kDisabledMark = 35;     // disabled text and marks on popups
constexpr int kCheckedFill = 36;      // a checked control's fill
constexpr int kCheckedBorder = 37;    // a checked control's frame
constexpr int kGripper = 38;          // gripper strokes and dark dots
constexpr int kSeparator = 39;        // separator lines
constexpr int kDisabledIcon = 40;     // silhouettes and marks of disabled items
constexpr int kPopupBack = 41;        // a popup's back
constexpr int kExpandedColumn = 42;   // the icon column of rarely used items
constexpr int kPopupFrame = 43;       // a popup's frame, a popped-up control's frame
constexpr int kPopupText = 44;        // idle popup text
constexpr int kHotText = 45;          // hot text
constexpr int kBarText = 46;          // idle bar text
constexpr int kPressedText = 47;      // pressed text
constexpr int kPressedBorder = 50;    // a pressed control's frame
constexpr int kThirdStateFill = 51;   // a third-state checked control's fill
constexpr int kCheckBoxFrame = 52;    // idle check-box frame
constexpr int kPopupFieldFrame = 53;  // a field's frame on a popup
constexpr int kDockDark = 55;         // the dark end of the dock colours
constexpr int kMenuLabel = 56;        // a menu label's back
constexpr int kDisabledChecked = 58;  // a disabled checked control's frame
constexpr int kDisabledText = 60;     // disabled text on bars
constexpr int kFloatingFrame = 61;    // a floating bar's frame
}  // namespace tkoffice

class CTKOfficeTheme : public CTKPaintManager {
 public:
  CTKOfficeTheme();

  BOOL DrawsComboBoxes() override { return TRUE; }
  CSize DrawControlPopupParent(CDC* pDC, CTKControl* pControl, BOOL bDraw) override;
  void DrawSplitButtonFrame(CDC* pDC, CTKControl* pControl, CRect rc) override;
  CSize DrawControlComboBox(CDC* pDC, CTKControlComboBox* pComboBox, BOOL bDraw) override;
  CSize DrawControlEdit(CDC* pDC, CTKControlEdit* pEdit, BOOL bDraw) override;
  void DrawListBoxControl(CDC* pDC, CTKControl* pControl, CRect rc, BOOL bSelected, BOOL bDraw,
                          CTKCommandBars* pCommandBars) override;
  void FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) override;
  // A menu item's highlight shows only its selection.
  void DrawControlEntry(CDC* pDC, CTKControl* pControl) override;
  COLORREF GetRectangleTextColor(const TKControlStates& states, TKBarType barType, TKBarPosition barPosition) override;
  void DrawRectangle(CDC* pDC, CRect rc, const TKControlStates& states, TKBarType barType,
                     TKBarPosition barPosition) override;
  CSize DrawCommandBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) override;
  CSize DrawCommandBarSeparator(CDC* pDC, CTKCommandBar* pBar, CTKControl* pControl, BOOL bDraw) override;
  void AdjustExcludeRect(CRect& rc, CTKControl* pControl, BOOL bVertical) override;
  void DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CTKStatusBarPane* pPane, BOOL bGripperPane) override;
  void DrawStatusBarPaneSeparator(CDC* pDC, CRect rc, CTKStatusBarPane* pPane) override;
  CSize DrawTearOffGripper(CDC* pDC, CRect rc, BOOL bSelected, BOOL bDraw) override;
  void DrawPopupResizeGripper(CDC* pDC, CRect rc, int nResizeMode) override;
  void DrawImage(CDC* pDC, CPoint pt, CSize sz, CTKImageManagerIcon* pIcon, const TKControlStates& states,
                 BOOL bToolBarImage) override;
  CSize DrawFloatingBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) override;
  CSize DrawControlCheckBoxMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed, BOOL bChecked,
                                BOOL bEnabled) override;
  CSize DrawControlRadioButtonMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed, BOOL bChecked,
                                   BOOL bEnabled) override;
  void FillPopupIconColumn(CDC* pDC, int x, int y, int nWidth, int nHeight, BOOL bExpanded) override;
  TKPaintTheme GetBaseTheme() override;

  // The drop-down part of a split menu item.
  virtual void DrawMenuSplitDropDown(CDC* pDC, CTKControl* pControl);
  // The right-pointing triangle of a menu item that opens a popup.
  virtual void DrawMenuPopupGlyph(CDC* pDC, CTKControl* pControl);
  // A menu label's back.
  virtual void FillMenuLabel(CDC* pDC, CRect rc);

 protected:
  // The colour the popup's join with its opening control is filled with.
  int m_nPopupJoinColor = tkoffice::kBarFace;
  // Fills the part of a popup that touches the control that opened it.
  void FillPopupJoin(CDC* pDC, CTKCommandBar* pBar, int nColor);
  // The frame and fill indexes of a check box or radio mark in its states.
  void GetMarkColors(BOOL bSelected, BOOL bPressed, BOOL bEnabled, int& nEdge, int& nFill) const;
  // The up and down buttons of an edit with a spin, in the field's colour.
  void DrawEditSpinButtons(CDC* pDC, CTKControlEdit* pEdit, COLORREF clrField);
  // The button beside an edit that shows an image of the command bars.
  void DrawEditBuddyButton(CDC* pDC, CTKControlEdit* pEdit);
};
