// The base of every command-bar look: the fonts and metrics derived from
// them, the table of 63 theme colours, and the measuring and drawing of
// controls that every look shares. A look derives from it and draws the
// backgrounds (DrawRectangle, FillCommandBarEntry, the separator) its own
// way. The command bars see it as CTKBarPaintManager; the foundation's
// painters see its theme number (CTKPaintThemeSource).
#pragma once

#include <memory>

#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "platform/base/wintypes.h"
#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/painttheme.h"
#include "toolkit/common/refptr.h"
#include "toolkit/themes/paintmanagerfont.h"

class CDC;
class CTKCommandBars;
class CTKControlComboBox;
class CTKControlEdit;
class CTKControlGalleryPaintManager;
class CTKFramePaintManager;
class CTKImageManagerIcon;
class CTKSliderPaintManager;
class CTKWinThemeWrapper;

// The size of the look's colour table, indexed like the system colours.
constexpr int kTKPaintManagerColorCount = 63;
// "No colour": fills and frames given it draw nothing.
constexpr int kTKColorNone = -1;

// The colour table's entries that hold the system colours, by the system
// colours' numbers; the looks name their own entries beyond these.
namespace tksyscolor {
constexpr int kActiveCaption = 2;
constexpr int kInactiveCaption = 3;
constexpr int kMenu = 4;
constexpr int kWindow = 5;
constexpr int kMenuText = 7;
constexpr int kCaptionText = 9;
constexpr int kAppWorkspace = 12;
constexpr int kHighlight = 13;
constexpr int kHighlightText = 14;
constexpr int kFace = 15;
constexpr int kShadow = 16;
constexpr int kGrayText = 17;
constexpr int kButtonText = 18;
constexpr int kHilight = 20;
constexpr int kDarkShadow = 21;
constexpr int kLight = 22;
constexpr int kInfoText = 23;
constexpr int kInfoBack = 24;
constexpr int kMenuHilight = 29;
}  // namespace tksyscolor

class CTKPaintManager : public CTKBarPaintManager, public CTKPaintThemeSource {
 public:
  CTKPaintManager();
  ~CTKPaintManager() override;
  CTKPaintManager(const CTKPaintManager&) = delete;
  CTKPaintManager& operator=(const CTKPaintManager&) = delete;

  // ---- the looks and the current look ----
  // A new look (its number stored in it), not yet refreshed. The table of
  // looks is paintmanagerfactory.cpp; Custom makes the default look.
  static CTKPaintManager* CreateTheme(TKPaintTheme theme);
  // Makes these looks the ones the command bars make (CTKCommandBars::
  // SetTheme, the default look on first use). The program calls it at its
  // start; installing a look here installs them too.
  static void InstallForBars();
  // Installs the look as the process-wide one (taking the caller's
  // reference), numbered as installed directly, and refreshes it; the one
  // it replaces is released after the new one is held, so installing the
  // current one again only refreshes it.
  static void SetPaintManager(CTKPaintManager* pPaintManager);
  // Installs a new look, keeping its number.
  static void SetTheme(TKPaintTheme theme);
  // Releases the process-wide look; also run at exit.
  static void ReleasePaintManager();
  // The process-wide look, made (SetTheme(Default)) when there is none.
  static CTKPaintManager* GetCurrent();
  // The factory number this look was made with (Custom when installed
  // directly).
  TKPaintTheme GetThemeNumber() const { return m_themeNumber; }

  // ---- shared helpers ----
  // The table's colour of an index 0-62 (custom over standard); a larger
  // value is a colour itself; a negative one is "no colour" (-1).
  COLORREF GetColor(int nIndex) override;
  // Sets the custom value of a table entry; -1 takes the standard one back.
  void SetColor(int nIndex, COLORREF clrCustom);
  // Fills with the fill index unless it is -1, then frames in the border
  // index when it differs and is not -1.
  void FillRectIndexed(CDC* pDC, CRect rc, int nBorder, int nFill);
  void Draw3dRectIndexed(CDC* pDC, CRect rc, int nTopLeft, int nBottomRight);
  void DrawHorizontalLine(CDC* pDC, int x0, int y, int x1, COLORREF clr);
  void DrawVerticalLine(CDC* pDC, int x, int y0, int y1, COLORREF clr);
  void DrawLineIndexed(CDC* pDC, int x0, int y0, int x1, int y1, int nIndex);
  void DrawTriangle(CDC* pDC, CPoint pt0, CPoint pt1, CPoint pt2, COLORREF clr);
  // A line with the DC's current pen.
  void DrawLine(CDC* pDC, int x0, int y0, int x1, int y1);
  void GradientFillClipped(CDC* pDC, CRect rc, COLORREF clrFrom, COLORREF clrTo, BOOL bHorizontal, CRect rcClip);
  // Sets the standard value of each listed entry.
  void SetColorTableEntries(int nCount, const int* pIndexes, const COLORREF* pColors);
  // The two strokes of a check mark, mirrored right to left.
  void DrawCheckMarkLines(CDC* pDC, CRect rc, COLORREF clr, BOOL bRightToLeft);
  // The drawing helpers' anti-aliased circle (CTKDrawHelpers::FillCircleAntialiased).
  void FillCircleAntialiased(CDC* pDC, CRect rc, COLORREF clrRim, COLORREF clrFill);
  // DrawText; with the glow flag and the "GLOBALS" visual style themed, the
  // style's composited text through a buffer holding the rectangle's pixels.
  void DrawTextWithGlow(CDC* pDC, const CString& strText, CRect rc, UINT nFormat, BOOL bGlow);
  int GetControlHeight() override;
  int GetLargeControlTextHeight() override;
  CSize GetIconSize(BOOL bLarge) override;
  // The large icon size of the bar for an icon-above-caption control
  // outside popups, else the control's own.
  CSize GetControlIconSize(CTKControl* pControl);
  // The icon's size scaled to the width keeping its proportions (the height
  // kept instead when it would grow past it); the asked size without one.
  static CSize ScaleIconSize(CTKImageManagerIcon* pIcon, int nWidth, int nHeight);
  // The control's fixed width and height replace the computed ones;
  // swapped on a vertical bar.
  static CSize ApplyFixedControlSize(CTKControl* pControl, int nWidth, int nHeight, BOOL bVertical);
  CSize DrawControl(CDC* pDC, CTKControl* pControl, BOOL bDraw) override;
  // Splits a caption at the blank nearest its middle.
  static void SplitCaption(const CString& strCaption, CString& strFirst, CString& strSecond);
  CSize DrawControlCaption(CDC* pDC, CTKControl* pControl, CRect rc, BOOL bDraw, BOOL bVertical, BOOL bCentered,
                           BOOL bDropDownArrow) override;
  CSize DrawControlCaptionTwoLines(CDC* pDC, CTKControl* pControl, CRect rc, BOOL bDraw, BOOL bVertical,
                                   BOOL bDropDownArrow);
  // The caption beside an icon area of w x h (the bar's button size).
  CSize DrawCaptionBesideIcon(CDC* pDC, CTKControl* pControl, CRect rc, BOOL bDraw, BOOL bDropDownArrow, int nWidth,
                              int nHeight, BOOL bHasIcon);
  // ---- control layout, captions, status and message bars, glyphs ----
  // A caption's text, embossed when disabled, with or without mnemonic
  // underlines as the bar shows keyboard cues.
  void DrawControlCaptionText(CDC* pDC, CTKControl* pControl, const CString& strText, const CString& strClean,
                              CRect rc, BOOL bVertical, BOOL bCentered);
  void FillMessageBar(CDC* pDC, CTKMessageBar* pBar) override;
  void DrawMessageBarButton(CDC* pDC, CTKMessageBarButton* pButton) override;

 protected:
  // The check-box or radio mark: the button style's part, else the
  // classic frame control.
  CSize DrawMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed, BOOL bChecked, BOOL bEnabled,
                 BOOL bRadio);

 public:
  // Stores the fixed font height and refreshes; without bRefreshMetrics the
  // height waits for the next refresh (a look not yet in use refreshes once).
  void SetFontHeight(int nFontHeight, BOOL bRefreshMetrics = TRUE);
  // Builds the regular, bold and vertical fonts from the LOGFONT.
  void SetCommandBarsFontIndirect(const LOGFONT* pLogFont, BOOL bUseStandardFont = FALSE);
  TKIconsInfo* GetIconsInfo() { return &m_iconsInfo; }
  static BOOL FontExists(const CString& strFaceName);
  // Sets every pixel's alpha of the rectangle to 255.
  static void MakeRectOpaque(CDC* pDC, CRect rc);
  // Fills with the colour at alpha 255.
  static void FillRectOpaque(CDC* pDC, CRect rc, COLORREF clr);
  // Per pixel and channel: (fg * alpha + bg * (255 - alpha)) / 256, 32-bit
  // pixels, alpha channel included.
  static void BlendPixels(unsigned char* pDest, const unsigned char* pBack, int nWidth, int nHeight,
                          const unsigned char* pFore, int nAlpha);
  // The Office 2003 colour scheme the choice stands for: 7 the colour
  // manager's current scheme (none with scheme colours off), 6 its detected
  // one, else the scheme of the number (none for a number no scheme has).
  TKColorScheme GetCurrentColorScheme();

  // ---- virtual operations, in slot order ----
  virtual CSize DrawControlPopupParent(CDC* pDC, CTKControl* pControl, BOOL bDraw);
  virtual CSize DrawControlToolBarParent(CDC* pDC, CTKControl* pControl, BOOL bDraw);
  // The two parts of a split-button popup's background.
  virtual void DrawSplitButtonFrame(CDC* pDC, CTKControl* pControl, CRect rc);
  virtual CSize DrawControlComboBox(CDC* pDC, CTKControlComboBox* pControl, BOOL bDraw);
  COLORREF GetControlEditBackColor(CTKControl* pControl) override;
  virtual CSize DrawControlEdit(CDC* pDC, CTKControlEdit* pControl, BOOL bDraw);
  // A control drawn as a row of a list (the customisation lists).
  virtual void DrawListBoxControl(CDC* pDC, CTKControl* pControl, CRect rc, BOOL bSelected, BOOL bDraw,
                                  CTKCommandBars* pCommandBars);
  void FillCommandBarEntry(CDC* pDC, CTKCommandBar* pBar) override;
  // The background of a control from its states.
  virtual void DrawControlEntry(CDC* pDC, CTKControl* pControl);
  COLORREF GetControlTextColor(CTKControl* pControl) override;
  COLORREF GetRectangleTextColor(const TKControlStates& states, TKBarType barType, TKBarPosition barPosition) override;
  void DrawRectangle(CDC* pDC, CRect rc, const TKControlStates& states, TKBarType barType,
                     TKBarPosition barPosition) override;
  CSize DrawCommandBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw) override;
  CSize DrawCommandBarSeparator(CDC* pDC, CTKCommandBar* pBar, CTKControl* pControl, BOOL bDraw) override;
  // The rectangle a popup of the control leaves uncovered.
  virtual void AdjustExcludeRect(CRect& rc, CTKControl* pControl, BOOL bVertical);
  void DrawStatusBarPaneEntry(CDC* pDC, CRect rc, CTKStatusBarPane* pPane) override;
  virtual int DrawStatusBarButtonFace(CDC* pDC, CRect rc, CTKStatusBarPane* pPane);
  virtual int DrawStatusBarSwitchPane(CDC* pDC, CRect rc, CTKStatusBarPane* pPane);
  void DrawStatusBarPaneBorder(CDC* pDC, CRect rc, CTKStatusBarPane* pPane, BOOL bGripperPane) override;
  void DrawStatusBarPaneSeparator(CDC* pDC, CRect rc, CTKStatusBarPane* pPane) override;
  void DrawStatusBarGripper(CDC* pDC, CRect rcClient) override;
  void FillDockBar(CDC* pDC, CTKDockBar* pBar) override;
  void FillStatusBar(CDC* pDC, CTKStatusBar* pBar) override;
  void RefreshMetrics() override;
  // The bars' own buttons (kTKSpecial...): a docked chevron (pParam: the
  // bar's size measuring, a BOOL "controls hidden" drawing), a short menu's
  // expand row (12 high), a floating bar's close button and chevron. The
  // bars call it as DrawSpecialButton.
  virtual CSize DrawSpecialControl(CDC* pDC, int nKind, CTKControl* pControl, CTKCommandBar* pBar, BOOL bDraw,
                                   void* pParam);
  CRect GetCommandBarBorders(CTKCommandBar* pBar) override;
  CSize DrawTearOffGripper(CDC* pDC, CRect rc, BOOL bSelected, BOOL bDraw) override;
  // The grip of a resizable popup; the bars call it as DrawResizeGripper.
  virtual void DrawPopupResizeGripper(CDC* pDC, CRect rc, int nResizeMode);
  // An icon in the control's states at the position.
  virtual void DrawImage(CDC* pDC, CPoint pt, CSize sz, CTKImageManagerIcon* pIcon, const TKControlStates& states,
                         BOOL bToolBarImage);
  // The gripper beside a floating bar's caption.
  virtual CSize DrawFloatingBarGripper(CDC* pDC, CTKCommandBar* pBar, BOOL bDraw);
  CRect GetSplitButtonCommandRect(CTKControl* pControl) override;
  void SetCommandBarRegion(CTKCommandBar* pBar) override;
  virtual CSize DrawControlCheckBoxMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed, BOOL bChecked,
                                        BOOL bEnabled);
  virtual CSize DrawControlRadioButtonMark(CDC* pDC, CRect rc, BOOL bDraw, BOOL bSelected, BOOL bPressed,
                                           BOOL bChecked, BOOL bEnabled);
  virtual void FillPopupIconColumn(CDC* pDC, int x, int y, int nWidth, int nHeight, BOOL bExpanded);
  TKPaintTheme GetBaseTheme() override;
  virtual CFont* GetControlFont(CTKControl* pControl);
  CFont* GetCommandBarFont(CTKCommandBar* pBar) override;
  TKTextOrientation GetControlTextOrientation(CTKControl* pControl) override;
  virtual void UpdateFonts();
  virtual void UpdateColors();
  virtual void DrawCheckMark(CDC* pDC, CRect rc, COLORREF clrBack, COLORREF clr);
  virtual void DrawRadioBullet(CDC* pDC, CRect rc, COLORREF clrBack, COLORREF clr);
  virtual void DrawDropDownGlyph(CDC* pDC, CRect rc, COLORREF clr);
  // A menu-bar button whose parameter text is a glyph of the symbol font.
  virtual void DrawMarlettControl(CDC* pDC, CTKControl* pControl);
  // The small arrow after a caption.
  virtual void DrawDropDownArrow(CDC* pDC, CTKControl* pControl, int x, int y, BOOL bSelected, BOOL bPopuped,
                                 BOOL bEnabled, BOOL bVertical);
  // A popup's opening; the bars call it as AnimatePopupBar.
  virtual void AnimatePopup(CDC* pDestDC, CDC* pSrcDC, CRect rc, int nKind);
  // A short menu growing: rows that showed before keep their height, the
  // newly shown ones grow step by step; answers the number of steps drawn.
  int AnimateExpanding(CTKCommandBar* pBar, CDC* pWindowDC, CDC* pBufferDC, BOOL bDownwards) override;
  // Kept for looks that want a hook here; nothing calls it with a meaning.
  virtual void OnReserved(void* pParam);
  int GetPopupBarGripperWidth(CTKCommandBar* pBar) override;
  virtual CTKSliderPaintManager* GetSliderPaintManager();
  // The ribbon part of the look, made on first request by the ribbon
  // layer's factory (the ribbon lies above the looks) and refreshed with
  // the look; none while no ribbon layer has set its factory.
  CCmdTarget* GetRibbonPaintManager() override;
  struct RibbonPartFactory {
    // The part drawn from the theme package's images, and the one that
    // follows the system colours (looks without a package).
    CCmdTarget* (*pfnCreate)(CTKPaintManager* pTheme) = nullptr;
    CCmdTarget* (*pfnCreateSystem)(CTKPaintManager* pTheme) = nullptr;
    void (*pfnRefresh)(CCmdTarget* pPart) = nullptr;
    // Whether the control stands in a ribbon group whose controls are
    // drawn as one grouped strip.
    BOOL (*pfnIsGroupedControl)(const CTKControl* pControl) = nullptr;
    // Whether the control is one of a ribbon's quick-access toolbar.
    BOOL (*pfnIsQuickAccessControl)(const CTKControl* pControl) = nullptr;
    // The ribbon part draws the background of a control in a ribbon group
    // first; TRUE when the look's own background is not wanted.
    BOOL (*pfnDrawGroupedControl)(CCmdTarget* pPart, CDC* pDC, CTKControl* pControl) = nullptr;
  };
  static void SetRibbonPartFactory(const RibbonPartFactory& factory);
  // FALSE without the ribbon layer.
  static BOOL IsGroupedRibbonControl(const CTKControl* pControl);
  static BOOL IsQuickAccessControl(const CTKControl* pControl);
  // Offers a control of a ribbon group to the ribbon part first; TRUE when
  // it drew the whole background.
  BOOL DrawRibbonGroupControl(CDC* pDC, CTKControl* pControl);
  // The font height set on the look (0: the system's).
  int GetFontHeight() const { return m_nFontHeight; }
  // The ribbon part, if made, refreshes its metrics from the look's.
  void RefreshRibbonPart();
  // The ribbon part made on first request: the system-colour one or the
  // package's.
  CCmdTarget* GetRibbonPart(BOOL bSystemColors);
  virtual void FillWorkspace(CDC* pDC, CRect rc);
  void DrawKeyboardTip(CDC* pDC, CTKCommandBarKeyboardTip* pTip, BOOL bShapeOnly) override;
  virtual BOOL IsFlatToolBar(CTKCommandBar* pBar);
  // The standard button of a bar from its icon size.
  virtual CSize GetButtonSize(CTKCommandBar* pBar);
  // A control's caption text; answers the height drawn.
  virtual int DrawControlText(CDC* pDC, const CString& strText, CRect rc, UINT nFormat, BOOL bDraw, BOOL bSelected,
                              BOOL bEnabled);

  // The bars' names of operations above.
  CSize DrawSpecialButton(CDC* pDC, int nKind, CTKControl* pControl, CTKCommandBar* pBar, BOOL bDraw,
                          void* pParam) override;
  void DrawResizeGripper(CDC* pDC, CRect rc, int nResizeMode) override;
  void AnimatePopupBar(CDC* pDestDC, CDC* pBufferDC, CRect rc, int nKind) override;
  CFont* GetRegularFont() override { return &m_fontRegular; }
  CFont* GetRegularBoldFont() override { return &m_fontRegularBold; }
  CFont* GetIconFont() override { return &m_fontIcon; }
  CFont* GetSmCaptionFont() override { return &m_fontSmCaption; }

  // ---- skinned frame ----
  // The look's frame painter, made on first request and refreshed with the
  // look.
  CTKBarFramePaintManager* GetFramePaintManager() override;
  // The frame painter this look makes on first request: the system-colour
  // frame, unless a look draws its frame from a theme package.
  virtual std::shared_ptr<CTKFramePaintManager> CreateFramePaintManager();

  // A docked tool bar's gripper: this wide across the bar, a strip of dots.
  static constexpr int kDockedGripperSize = 7;

  // ---- settings, in declaration order ----
  // (The split widths, popup shadows, control animation, animation steps
  // and time, icon flags, status-bar margins and least height live in
  // CTKBarPaintManager, where the bars read them.)
  COLORREF m_clrStatusTextColor = 0;
  COLORREF m_clrStatusTextGrayColor = 0;
  CTKPaintManagerColorGradient m_clrDisabledIcon;
  CTKPaintManagerColor m_clrFloatingGripper;
  CTKPaintManagerColor m_clrFloatingGripperText;
  // Check marks drawn twice, one pixel apart.
  BOOL m_bThickCheckMark = FALSE;
  BOOL m_bThemedCheckBox = FALSE;
  BOOL m_bClearTypeTextQuality = FALSE;
  BOOL m_bFlatToolBar = FALSE;
  BOOL m_bFlatMenuBar = FALSE;
  // The gap between a popup's icon column and its captions.
  int m_nPopupBarTextPadding = 4;
  // A selected popup item is highlighted from its left edge.
  BOOL m_bSelectImageInPopupBar = FALSE;
  // The room kept after a caption for its arrow: 8, else 10.
  BOOL m_bCompactDropDownArrow = FALSE;
  // Label rows of popups without an icon keep the icon column's indent.
  BOOL m_bOffsetPopupLabelText = TRUE;
  // Captions of large buttons split into two lines.
  BOOL m_bWrapLargeCaptions = TRUE;
  CTKPaintManagerFont m_fontSmCaption;
  CTKPaintManagerFont m_fontIcon;
  CTKPaintManagerFont m_fontIconBold;
  CTKPaintManagerFont m_fontStatus;
  // Icon sizes follow the control height.
  BOOL m_bAutoResizeIcons = FALSE;

 protected:
  CTKSliderPaintManager* m_pSliderPaintManager = nullptr;
  CTKRefPtr<CCmdTarget> m_pRibbonPaintManager;
  using SetLayeredWindowAttributesFunc = BOOL (*)(HWND, COLORREF, BYTE, DWORD);
  SetLayeredWindowAttributesFunc m_pfnSetLayeredWindowAttributes = nullptr;

 public:
  // Set once a font of the configured face is installed.
  BOOL m_bUseOwnFace = FALSE;
  CString m_strOwnFace{u"Tahoma"};

 protected:
  // Height of a blank in the regular font plus 6.
  int m_nControlHeight = 22;
  CFont m_fontRegular;
  CFont m_fontRegularBold;
  CFont m_fontVert;
  CFont m_fontVertBold;

 public:
  // A fixed control height; 0 follows the font.
  int m_nFixedControlHeight = 0;
  // A fixed font height; 0 takes the system menu font's.
  int m_nFontHeight = 0;
  BOOL m_bUseStandardFont = TRUE;
  // Disabled captions get a highlight copy one pixel down and right.
  BOOL m_bEmbossedDisabledText = TRUE;

 protected:
  CTKWinThemeWrapper* m_themeStatusBar = nullptr;
  CTKWinThemeWrapper* m_themeButton = nullptr;
  TKPaintTheme m_themeNumber = TKPaintTheme::Custom;

 public:
  // Disabled icons tinted between the two colours of the disabled-icon
  // gradient.
  BOOL m_bUseTintedDisabledIcons = FALSE;
  // Mnemonic underlines: -1 as the bar says, 0 off, 1 on.
  int m_nShowKeyboardCues = -1;

 protected:
  CTKPaintManagerColor m_colors[kTKPaintManagerColorCount];

 public:
  // The Office 2003 colour-scheme choice (see GetCurrentColorScheme).
  int m_nCurrentColorScheme = 7;

 protected:
  // The ClearType setting, where the system offers ClearType quality.
  BOOL IsClearTypeOn() const;
  // A docked tool bar's strip of dots along its start.
  void DrawDockedGripper(CDC* pDC, CTKCommandBar* pBar);
  // The caption of a control that the look draws: the text colour is set.
  void DrawCaptionText(CDC* pDC, CTKControl* pControl, const CString& strText, CRect rc, BOOL bVertical,
                       BOOL bCentered);

  // Shared so that its type stays incomplete here.
  std::shared_ptr<CTKFramePaintManager> m_pFramePaintManager;
};
