// How docking panes look: everything of the panes that is not a pane's own
// window (captions of tabbed containers with their buttons, icon and title,
// the tab strips, the splitter bars) and the geometry the containers ask
// for (caption height and place, the client area inside caption and tabs).
// One paint manager per docking manager (reference counted; the manager
// holds one reference); each look is a subclass in TKDockingPanePaintThemes
// made by CreateTheme.
#pragma once

#include <memory>
#include <span>

#include "platform/base/cstring.h"
#include "platform/base/cmdtarget.h"
#include "platform/framework/afx.h"
#include "platform/framework/afxgdi.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/winthemewrapper.h"
#include "toolkit/docking/dockingpanedefs.h"

class CTKResourceImages;
class CTKTabPaintManager;
class CTKDockingPaneBase;
class CTKDockingPaneTabbedContainer;
class CTKDockingPaneMiniWnd;
class CTKDockingPaneSidePanel;
class CTKDockingPaneSplitterWnd;
class CTKDockingPaneCaptionButton;

// How a caption button's face is drawn.
enum class TKCaptionButtonStyle : int {
  PushButton = 0,   // the system push-button frame
  ThinFrame = 1,    // a one-pixel raised (hot) or sunken (pressed) frame
  Office = 2,       // filled and framed in the toolkit's hot and pressed colours
  ExplorerBar = 3,  // visual styles, else as 4
  Button = 4,       // visual styles, else as 1
  Toolbar = 5,      // visual styles, else as 1
  Window = 6,       // visual styles (close only), else as 1
};

// Splitter bar styles (bits).
namespace tksplitter {
constexpr int kThreeLine = 0x1;
constexpr int kHalfDark = 0x2;
constexpr int kHorizontalGradient = 0x4;
constexpr int kVerticalGradient = 0x8;
constexpr int kCenterMark = 0x100;
constexpr int kDottedGripper = 0x200;
}  // namespace tksplitter

// Colour-table entries the looks name; 1-29 are the system colours by
// their COLOR_ numbers.
namespace tkdock {
constexpr int kOfficeHotFill = 31;
constexpr int kOfficeHotFrame = 32;
constexpr int kOfficePressedFill = 33;
constexpr int kOfficeHotGlyph = 45;
constexpr int kOfficePressedGlyph = 47;
constexpr int kCaptionOutline = 52;
constexpr int kColorCount = 63;
}  // namespace tkdock

// Caption button ids (also their tooltip strings).
namespace tkcaption {
constexpr int kAutoHide = 9456;
constexpr int kClose = 9457;
constexpr int kMaximize = 9458;
constexpr int kRestore = 9459;
constexpr int kMenu = 9460;
}  // namespace tkcaption

// The auto-hide button's pin, standing (the pane pinned) or lying, by its
// reach from the button's centre: the standing pin's base line and needle
// end below it, the lying pin's tail to its left and head to its right.
struct TKPinGlyph {
  int nBase;
  int nNeedle;
  int nTail;
  int nHead;
};

// The scheme selection's two followers.
namespace tkscheme {
constexpr int kDetected = 6;
constexpr int kCurrent = 7;
}  // namespace tkscheme

// A colour-table entry a skin package may set: its section and key there.
struct TKDockingPackageColor {
  int nIndex;
  LPCTSTR section;
  LPCTSTR key;
};

class CTKDockingPanePaintManager : public CCmdTarget {
 public:
  CTKDockingPanePaintManager();
  ~CTKDockingPanePaintManager() override;
  CTKDockingPanePaintManager(const CTKDockingPanePaintManager&) = delete;
  CTKDockingPanePaintManager& operator=(const CTKDockingPanePaintManager&) = delete;

  // A new, refreshed look (one reference). The table of looks is
  // dockingpanethemefactory.cpp.
  static CTKDockingPanePaintManager* CreateTheme(TKDockingPaneTheme theme);

  // ---- drawing (the looks override) ----
  // Fills the container, draws its tab strip and its caption.
  virtual void DrawPane(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc);
  virtual void DrawCaption(CDC* pDC, CTKDockingPaneTabbedContainer* pPane, CRect rc) = 0;
  // Lays out the owner's visible buttons from the far end of rc (which ends
  // before them afterwards) and draws them.
  virtual void DrawCaptionButtons(CDC* pDC, CTKDockingPaneBase* pOwner, CRect& rc, COLORREF clrGlyph,
                                  int nButtonSize, int nGap, BOOL bVertical);
  virtual void DrawCaptionButton(CDC* pDC, CTKDockingPaneCaptionButton* pButton, COLORREF clrGlyph);
  virtual void RefreshMetrics();
  // The client area inside caption and tabs; with bReposition the tab
  // strip is laid out too.
  virtual void AdjustClientRect(CTKDockingPaneTabbedContainer* pPane, CRect& rect, BOOL bReposition);
  virtual void AdjustCaptionRect(const CTKDockingPaneTabbedContainer* pPane, CRect& rc);
  virtual CRect GetCaptionRect(const CTKDockingPaneTabbedContainer* pPane);
  // Where the caption shows the move cursor (none in the base).
  virtual CRect GetCaptionGripperRect(const CTKDockingPaneTabbedContainer* pPane);
  virtual void DrawSplitter(CDC* pDC, CTKDockingPaneSplitterWnd* pSplitter);
  virtual void DrawCaptionButtonGlyph(CDC* pDC, CTKDockingPaneCaptionButton* pButton, CPoint pt, COLORREF clrGlyph);

  // ---- side panels ----
  // The panel's border, caption strip, title and caption buttons (client
  // coordinates; the container's window is clipped away). Every look
  // draws its own.
  virtual void DrawSidePanel(CDC* pDC, CTKDockingPaneSidePanel* pPanel, CRect rc) = 0;
  // The caption strip inside the 1-pixel frame, along the panel's side.
  virtual CRect GetSidePanelCaptionRect(const CTKDockingPaneSidePanel* pPanel);
  // The container's place: 3 in from every edge, then off the caption.
  virtual void AdjustSidePanelClientRect(const CTKDockingPaneSidePanel* pPanel, CRect& rc);
  // Moves the edge on the panel's side in by the caption height; answers it.
  virtual int AdjustSidePanelCaptionRect(const CTKDockingPaneSidePanel* pPanel, CRect& rc);
  // ---- end of side panels ----

  // ---- floating frames ----
  // The themed floating frame's border, caption, title and caption buttons
  // (window coordinates; the client area is clipped away by the caller).
  // Every look draws its own.
  virtual void DrawFloatingFrame(CDC* pDC, CTKDockingPaneMiniWnd* pFrame, CRect rc) = 0;
  // ---- end of floating frames ----

  // The splitter bar's drawing from its parts: its client rectangle, the
  // direction it lies in and its parent's client rectangle in the bar's
  // coordinates (for the gradient styles).
  void DrawSplitterBar(CDC* pDC, CRect rc, BOOL bHorizontal, CRect rcParent);

  // Fills rc with the part of a gradient laid across rcParent (light at its
  // start) that rc covers: across the width (at least half the screen's)
  // when bAcross, else down the height. The first colour on a display with
  // few colours.
  static void FillContinuedGradient(CDC* pDC, CRect rc, COLORREF clrLight, COLORREF clrDark, CRect rcParent,
                                    BOOL bAcross);

  // ---- colours ----
  // 0-62: the table entry; anything larger is a colour itself.
  COLORREF GetColor(int nIndex) const;
  void SetColors(int nCount, const int* pIndexes, const COLORREF* pColors);
  // The scheme selection resolved: 7 the colour manager's current scheme
  // (none with scheme colours off), 6 its detected one, else the scheme of
  // the number (none for a number no scheme has).
  TKColorScheme GetCurrentColorScheme() const;
  // Per channel (p * a + (1000 - p) * b + 500) / 1000, p in per mille
  // (in per cent below 100).
  static COLORREF BlendPerMille(COLORREF a, COLORREF b, int nPerMille);

  // ---- fonts and metrics ----
  void SetCaptionFont(const LOGFONT* pLogFont, BOOL bUseStandardFont);
  CFont* GetCaptionFont() { return &m_fntCaption; }
  CFont* GetCaptionVerticalFont() { return &m_fntCaptionVertical; }
  int GetCaptionHeight() const { return m_nCaptionHeight; }
  int GetTabsHeight() const { return m_nTabsHeight; }
  CRect GetCaptionMargin() const { return m_rcCaptionMargin; }
  // Thickness of a splitter bar and the space between two children.
  int GetSplitterGap() const { return m_nSplitterSize + (m_bShowCaption ? m_nCaptionSplitterGap : 0); }
  // How far a bar reaches into its neighbours on each side.
  int GetSplitterOverlap() const { return 0; }
  BOOL IsShowCaption() const { return m_bShowCaption; }
  BOOL IsDrawSingleTab() const { return m_bDrawSingleTab; }
  CTKTabPaintManager* GetTabPaintManager() const { return m_pTabPaintManager.get(); }
  CTKTabPaintManager* GetPanelPaintManager() const { return m_pPanelPaintManager.get(); }
  TKCaptionButtonStyle GetCaptionButtonStyle() const { return m_captionButtonStyle; }

  // The look this was made as (SetTheme of the manager).
  TKDockingPaneTheme GetTheme() const { return m_theme; }
  void SetTheme(TKDockingPaneTheme theme) { m_theme = theme; }

  // ---- settings (read by the containers) ----
  BOOL m_bBoldCaptionFont = TRUE;
  BOOL m_bHighlightActiveCaption = TRUE;
  int m_nSplitterSize = 4;
  BOOL m_bShowCaption = TRUE;
  BOOL m_bDrawSingleTab = FALSE;
  BOOL m_bDrawCaptionIcon = FALSE;
  BOOL m_bSelectCurrentAutoHideTab = TRUE;
  int m_nCaptionSplitterGap = 0;

  CTKPaintManagerColor m_clrSplitter;  // the splitter's dark colour
  CTKPaintManagerColor m_clrSplitterBackground;
  CTKPaintManagerColorGradient m_clrSplitterGradient;
  CTKPaintManagerColorGradient m_clrNormalCaption;  // inactive
  CTKPaintManagerColorGradient m_clrActiveCaption;
  CTKPaintManagerColor m_clrNormalCaptionText;
  CTKPaintManagerColor m_clrActiveCaptionText;
  CTKPaintManagerColor m_clrDisabledCaptionText;

  TKCaptionButtonStyle m_captionButtonStyle = TKCaptionButtonStyle::PushButton;
  int m_nSplitterStyle = 0;  // tksplitter bits
  int m_nCaptionFontSpacing = 5;
  BOOL m_bUseTahomaFont = FALSE;
  BOOL m_bUseStandardFont = TRUE;
  CRect m_rcCaptionMargin{0, 2, 0, 1};
  int m_nColorScheme = tkscheme::kCurrent;
  BOOL m_bLunaColors = FALSE;  // scheme colours in use

 protected:
  // Faces 3-6 through the visual styles, each falling back as its style
  // says (3 to 4, the others to the thin frame of 1); FALSE when the face
  // drew the glyph too.
  BOOL DrawThemedCaptionButton(CDC* pDC, CTKDockingPaneCaptionButton* pButton, TKCaptionButtonStyle style,
                               COLORREF& clrGlyph, CPoint& pt);
  // The caption's colours for the owner: active only with highlighting on.
  BOOL IsCaptionActive(const CTKDockingPaneTabbedContainer* pPane) const;
  BOOL IsSidePanelActive(const CTKDockingPaneSidePanel* pPanel) const;
  // The height of " " in the font on the desktop's DC.
  static int MeasureSpaceHeight(CFont* pFont);
  // A one-pixel line from (x0, y0) to (x1, y1), the end excluded.
  static void Line(CDC* pDC, int x0, int y0, int x1, int y1, COLORREF clr);
  static void Rectangle(CDC* pDC, CRect rc, COLORREF clr);
  // The pin in the current pen.
  static void DrawPinGlyph(CDC* pDC, CPoint pt, BOOL bLying, const TKPinGlyph& pin);
  // Fills rc with the gradient (light at the start) horizontally or vertically.
  static void FillGradient(CDC* pDC, CRect rc, const CTKPaintManagerColorGradient& gradient, BOOL bHorizontal);
  // Each entry read from the loaded package (a key it lacks keeps the
  // entry); without a loaded package nothing changes.
  void ReadPackageColors(CTKResourceImages* pImages, std::span<const TKDockingPackageColor> entries);

  int m_nCaptionHeight = 0;
  int m_nTabsHeight = 0;
  CFont m_fntCaption;
  CFont m_fntCaptionVertical;
  std::unique_ptr<CTKTabPaintManager> m_pTabPaintManager;
  std::unique_ptr<CTKTabPaintManager> m_pPanelPaintManager;
  COLORREF m_arrColor[tkdock::kColorCount] = {};
  TKDockingPaneTheme m_theme = TKDockingPaneTheme::Default;
  CString m_strFontFace = _T("Tahoma");

  CTKWinThemeWrapper m_themeToolbar;
  CTKWinThemeWrapper m_themeExplorer;
  CTKWinThemeWrapper m_themeButton;
  CTKWinThemeWrapper m_themeWindow;
  CTKWinThemeWrapper m_themeRebar;
};

// A new look (one reference), not refreshed.
CTKDockingPanePaintManager* CreateDockingPanePaintManager(TKDockingPaneTheme theme);
