// What the command bars measure and draw their controls and themselves
// with: the look's surface as the bars see it. The looks live in the layer
// above (toolkit/themes: CTKPaintManager derives from this class and every
// look from it), so the bars and controls never include them; they reach
// the look of a bar through this class, and the process-wide look through
// its current-look slot, which the looks' layer fills.
#pragma once

#include "platform/base/cmdtarget.h"
#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"
#include "toolkit/commandbars/commandbarsdefs.h"
#include "toolkit/common/painttheme.h"
#include "toolkit/common/refptr.h"

class CDC;
class CFont;
class CTKShadowManager;
class CTKControl;
class CTKCommandBar;
class CTKDockBar;
class CTKCommandBarKeyboardTip;
class CTKProgressPaintManager;
class CTKStatusBar;
class CTKStatusBarPane;
class CTKControlGalleryPaintManager;
class CTKMessageBar;
struct CTKMessageBarButton;
class CTKBarFramePaintManager;

// The bars' own buttons DrawSpecialButton measures and draws.
constexpr int kTKSpecialDockedChevron = 0;    // a docked tool bar's chevron, in the room kept for it
constexpr int kTKSpecialPopupExpand = 1;      // the expand button at the bottom of a short menu
constexpr int kTKSpecialCloseButton = 2;      // a floating tool bar's close button
constexpr int kTKSpecialFloatingChevron = 3;  // a floating tool bar's chevron, in its caption

class CTKBarPaintManager : public CCmdTarget {
 public:
  CTKBarPaintManager();
  ~CTKBarPaintManager() override;
  CTKBarPaintManager(const CTKBarPaintManager&) = delete;
  CTKBarPaintManager& operator=(const CTKBarPaintManager&) = delete;

  // Fonts, colours and sizes read again from the system.
  virtual void RefreshMetrics() = 0;

  // The regular caption font, its bold face (default items), the edit font
  // (from the system's icon-title font) and the small-caption font.
  virtual CFont* GetRegularFont() = 0;
  virtual CFont* GetRegularBoldFont() = 0;
  virtual CFont* GetIconFont() = 0;
  virtual CFont* GetSmCaptionFont() = 0;
  // The font a bar measures and draws its captions with: vertical for bars
  // docked at the left or right.
  virtual CFont* GetCommandBarFont(CTKCommandBar* pBar) = 0;

  // The look's colour of a system colour index 0-62; a larger value is
  // taken as a colour and returned as it is.
  virtual COLORREF GetColor(int nIndex) = 0;
  // The text colour of a control in its states on its bar.
  virtual COLORREF GetControlTextColor(CTKControl* pControl) = 0;
  // An edit field's background: the window colour when enabled, else the
  // button face.
  virtual COLORREF GetControlEditBackColor(CTKControl* pControl) = 0;
  // The bar's own orientation when set, else vertical at the left or right.
  virtual TKTextOrientation GetControlTextOrientation(CTKControl* pControl) = 0;

  // A control background in the given states on a bar of the type and at
  // the position, and the text colour that goes with it.
  virtual void DrawRectangle(CDC* pDC, CRect rc, const TKControlStates& states, TKBarType barType,
                             TKBarPosition barPosition) = 0;
  virtual COLORREF GetRectangleTextColor(const TKControlStates& states, TKBarType barType,
                                         TKBarPosition barPosition) = 0;

  // The automatic icon size: 16 or 32 square, or, with automatic scaling,
  // following the control height.
  virtual CSize GetIconSize(BOOL bLarge) = 0;
  // The height of a control row, never below 22.
  virtual int GetControlHeight() = 0;
  // The caption band of large (icon above caption) controls.
  virtual int GetLargeControlTextHeight() = 0;

  // Measures (bDraw FALSE) or draws a control; measuring answers its size.
  virtual CSize DrawControl(CDC* pDC, CTKControl* pControl, BOOL bDraw) = 0;
  // Whether the look draws combo-box controls through DrawControl (label,
  // field, drop button, then the combo's text); a combo box draws its own
  // plain field for a look that does not.
  virtual BOOL DrawsComboBoxes() { return FALSE; }
  // Measures or draws a control's caption in the rectangle.
  virtual CSize DrawControlCaption(CDC* pDC, CTKControl* pControl, CRect rc, BOOL bDraw, BOOL bVertical, BOOL bCentered,
                                   BOOL bDropDownArrow) = 0;
  // The command part of a split-button popup.
  virtual CRect GetSplitButtonCommandRect(CTKControl* pControl) = 0;

  // A bar's gripper (a docked bar) or caption (a floating bar); measuring
  // with pDC null is allowed.
  virtual CSize DrawCommandBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) = 0;
  // The separator before a control that begins a group; with no control
  // and bDraw FALSE, the separator size the layout keeps.
  virtual CSize DrawCommandBarSeparator(CDC* pDC, CTKCommandBar* pBar, CTKControl* pControl, BOOL bDraw) = 0;
  // The border widths of a bar.
  virtual CRect GetCommandBarBorders(CTKCommandBar* pBar) = 0;
  // Paints a bar's background.
  virtual void FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) = 0;
  // The icon column of a popup bar plus 1; 0 for other bars.
  virtual int GetPopupBarGripperWidth(CTKCommandBar* pBar) = 0;

  // ---- popups ----
  // Measures (bDraw FALSE) or draws one of the bars' own buttons (the kinds
  // above). pParam is what the kind needs: for a docked chevron the bar's
  // size (a CSize) while measuring and whether controls are hidden (a BOOL)
  // while drawing; null for the others.
  virtual CSize DrawSpecialButton(CDC* pDC, int nKind, CTKControl* pControl, CTKCommandBar* pBar, BOOL bDraw,
                                  void* pParam);
  // The background of a dock bar.
  virtual void FillDockBar(CDC* pDC, CTKDockBar* pBar);
  // Measures or draws a maximised MDI child's button on the menu bar
  // (minimise, restore or close, by the control's id).
  virtual CSize DrawMDIButton(CDC* pDC, CTKControl* pControl, BOOL bDraw);
  // The grip along the bottom of a resizable popup (mode 2: height only).
  virtual void DrawResizeGripper(CDC* pDC, CRect rc, int nResizeMode);
  // Measures (pDC null or bDraw FALSE) or draws the tear-off strip along
  // the top of a popup, hot while the cursor is on it; answers its size.
  virtual CSize DrawTearOffGripper(CDC* pDC, CRect rc, BOOL bHot, BOOL bDraw);
  // Shapes the window of a bar just placed; plain looks keep it square.
  virtual void SetCommandBarRegion(CTKCommandBar* /*pBar*/) {}
  // Plays a popup's appearance from the buffer holding its drawn picture
  // into the window DC: 2 unfolds from the top-left corner, 3 slides down,
  // 4 fades; m_nAnimationSteps frames over m_nAnimationTime.
  virtual void AnimatePopupBar(CDC* pDestDC, CDC* pBufferDC, CRect rc, int nKind);
  // Plays a short menu growing to all its commands, downwards or upwards,
  // from the buffer holding its new picture into the window DC; answers the
  // number of frames drawn (0: the window still shows what it showed).
  virtual int AnimateExpanding(CTKCommandBar* pBar, CDC* pWindowDC, CDC* pBufferDC, BOOL bDownwards);
  // The shadows of the look's popups, made on first use.
  CTKShadowManager* GetShadowManager();

  // ---- progress bars ----
  // The look's painter of progress bars, made on first use.
  CTKProgressPaintManager* GetProgressPaintManager();
  // A look with painters of its own installs them here; the earlier
  // painter is deleted.
  void SetProgressPaintManager(CTKProgressPaintManager* pPainter);

  // ---- keyboard tips ----
  // The font tips are measured and drawn with; none stands for the stock
  // GUI font.
  virtual CFont* GetKeyboardTipFont() { return GetRegularFont(); }
  // Selects the tip font into the DC; answers the object it replaced.
  HGDIOBJ SelectKeyboardTipFont(CDC* pDC);
  // Draws a tip over its client area; with bShapeOnly (and no DC) shapes
  // the tip's window instead. The plain look is a framed info-coloured box
  // with the letters centred, greyed for a disabled target, and square.
  virtual void DrawKeyboardTip(CDC* pDC, CTKCommandBarKeyboardTip* pTip, BOOL bShapeOnly);

  // ---- status bar ----
  // The status bar's font; none stands for the DC's font.
  virtual CFont* GetStatusBarFont() { return GetRegularFont(); }
  // The bar's background over its client area.
  virtual void FillStatusBar(CDC* pDC, CTKStatusBar* pBar);
  // A pane's border (sunken, raised for a pop-out pane) around its rectangle.
  virtual void DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CTKStatusBarPane* pPane, BOOL bLastVisible);
  // The line before a borderless pane that begins a group.
  virtual void DrawStatusBarPaneSeparator(CDC* pDC, CRect rc, CTKStatusBarPane* pPane);
  // A pane's background colour, icon and text (greyed when disabled, or
  // left out when the bar does not draw disabled text); a switch pane's
  // switches.
  virtual void DrawStatusBarPaneEntry(CDC* pDC, CRect rc, CTKStatusBarPane* pPane);
  // The size gripper at the bottom-right corner of the client rectangle.
  virtual void DrawStatusBarGripper(CDC* pDC, CRect rcClient);
  // Space between the status bar's edges and its panes, and its least height.
  CRect m_rcStatusBarMargins{0, 0, 0, 0};
  int m_nStatusBarMinHeight = 0;
  // ---- message bar and skinned frame ----
  // The message bar's background: the button face, the message rectangle
  // framed in the button shadow and filled with the tooltip background.
  virtual void FillMessageBar(CDC* pDC, CTKMessageBar* pBar);
  // A message-bar button's face: a hot or pressed one as a tool-bar
  // button, an idle one framed, the close button with its cross.
  virtual void DrawMessageBarButton(CDC* pDC, CTKMessageBarButton* pButton);
  // The painter of skinned frames; none for a look that has none.
  virtual CTKBarFramePaintManager* GetFramePaintManager() { return nullptr; }
  // The ribbon's part of the look (the ribbon layer's painter); none for a
  // look that has none. Asked at every ribbon measure, so no cast is needed.
  virtual CCmdTarget* GetRibbonPaintManager() { return nullptr; }
  // The message bar's text; the status bar drawn in the look (the frame
  // hook lets the frame's bottom border take it in only then).
  COLORREF m_clrMessageBarText = 0;
  BOOL m_bThemedStatusBar = FALSE;

  // The text without its "&" mnemonic markers ("&&" leaves one "&").
  static CString StripMnemonics(const CString& strText);
  // A control's selected, pressed, enabled, checked and popped-up values,
  // as the background drawing takes them.
  static TKControlStates GetControlStates(const CTKControl* pControl);

  // Read by the bars: the split part of split buttons on tool bars and in
  // popups, popup shadows, the popup animation, the icon flags the options
  // exchange ("UseFadedIcons", "UseDisabledIcons", "IconsWithShadow", in
  // this order), and the fixed edit height (above 0 moves embedded edit
  // windows one pixel down).
  int m_nSplitButtonDropDownWidth = 11;
  int m_nSplitButtonPopupWidth = 20;
  BOOL m_bShowShadow = TRUE;
  BOOL m_bEnableAnimation = FALSE;
  int m_nAnimationSteps = 10;
  int m_nAnimationTime = 100;
  struct TKIconsInfo {
    BOOL bUseFadedIcons = FALSE;
    BOOL bUseDisabledIcons = FALSE;
    BOOL bIconsWithShadow = FALSE;
  } m_iconsInfo;
  int m_nEditHeight = 0;

 private:
  CTKRefPtr<CTKShadowManager> m_pShadowManager;
  CTKProgressPaintManager* m_pProgressPaintManager = nullptr;

 public:
  // The process-wide look. Without one, the factory the looks' layer
  // installed (CTKPaintManager::InstallForBars, at the program's start)
  // makes the default look on first use; without a factory there is none
  // (null). SetCurrent takes over the caller's reference and releases the
  // look it replaces; null empties the slot.
  using Factory = CTKBarPaintManager* (*)(TKPaintTheme theme);
  static CTKBarPaintManager* GetCurrent();
  static void SetCurrent(CTKBarPaintManager* pPaintManager);
  static void SetFactory(Factory factory);
  static Factory GetFactory();

  // ---- gallery ----
 public:
  // The painter of the look's galleries, made on first use and owned.
  CTKControlGalleryPaintManager* GetGalleryPaintManager();
  // As SetProgressPaintManager, for galleries.
  void SetGalleryPaintManager(CTKControlGalleryPaintManager* pPainter);

 private:
  CTKControlGalleryPaintManager* m_pGalleryPaintManager = nullptr;
};
