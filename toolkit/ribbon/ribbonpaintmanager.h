// The ribbon part of a command-bar look: metrics of tabs, groups and the
// caption row, and the drawing of the ribbon's own elements from the named
// images of the current theme package (nine-grid margins, magenta as the
// transparent colour) with the colours of the package's "Ribbon" section.
// The look makes it on first request (CTKPaintManager::GetRibbonPaintManager)
// and refreshes it with its own metrics.
#pragma once

#include "platform/base/cmdtarget.h"
#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/refptr.h"
#include "toolkit/tabmanager/tabappearance.h"
#include "toolkit/tabmanager/tabcolorsetoffice2003.h"

class CDC;
class CFont;
class CWnd;
class CTKCommandBar;
class CTKControl;
class CTKPaintManager;
class CTKRibbonBar;
class CTKRibbonGroup;
class CTKRibbonTab;
class CTKTabManager;
class CTKTabManagerItem;
class CTKTabPaintManager;

// The context colours of contextual tabs; the names are the words of the
// theme's image names.
enum class TKRibbonContextColor : int { None = 0, Blue = 1, Yellow = 2, Green = 3, Red = 4, Purple = 5, Cyan = 6, Orange = 7 };

class CTKRibbonPaintManager : public CCmdTarget {
 public:
  // The tab strip's shape: every item through DrawRibbonTab, then its
  // caption; contextual backgrounds first.
  class CRibbonAppearanceSet : public CTKTabPaintManagerAppearanceSet {
   public:
    explicit CRibbonAppearanceSet(CTKRibbonPaintManager* pOwner);
    void RefreshMetrics() override;
    CRect FillTabControl(CTKTabManager*, CDC*, CRect) override { return CRect(); }
    BOOL DrawTabControl(CTKTabManager* pTabManager, CDC* pDC, CRect rcControl) override;

   private:
    CTKRibbonPaintManager* m_pOwner;
  };

  // The strip's text colours: selected, hot or normal as the tab shows.
  class CRibbonColorSet : public CTKTabColorSetOffice2003 {
   public:
    void RefreshMetrics() override;
  };

  explicit CTKRibbonPaintManager(CTKPaintManager* pTheme);
  ~CTKRibbonPaintManager() override;
  CTKRibbonPaintManager(const CTKRibbonPaintManager&) = delete;
  CTKRibbonPaintManager& operator=(const CTKRibbonPaintManager&) = delete;

  // Lets the looks make and refresh this part (the looks' layer lies below
  // the ribbon's); safe to call more than once.
  static void RegisterWithLooks();

  // ---- metrics ----
  virtual void RefreshMetrics();
  // The look's control height, at least 22.
  int GetControlHeight() const;
  int GetTabHeight() const { return m_nTabHeight; }
  int GetGroupCaptionHeight() const { return m_nGroupCaptionHeight; }
  int GetCaptionHeight() const { return m_nCaptionHeight; }
  int GetGroupSpacing() const { return m_nGroupSpacing; }
  BOOL IsGroupHighlight() const { return m_bGroupHighlight; }
  BOOL IsFlatFrame() const { return m_bFlatFrame; }
  CRect GetFileButtonMargin() const { return m_rcFileButtonMargin; }
  int GetFileButtonImageCount() const { return m_nFileButtonImageCount; }
  COLORREF GetRibbonFace() const { return m_clrRibbonFace.GetColor(); }
  COLORREF GetRibbonInactiveFace() const { return m_clrRibbonInactiveFace.GetColor(); }
  COLORREF GetGroupCaptionText() const { return m_clrGroupCaptionText.GetColor(); }
  CFont* GetRibbonFont();
  CTKTabPaintManager* GetTabPaintManager() const { return m_pTabPaintManager.Get(); }
  CTKPaintManager* GetTheme() const { return m_pTheme; }
  int GetFontHeight() const;
  void SetFontHeight(int nHeight);
  static CString GetContextColorName(int nColor);

  // ---- drawing ----
  virtual void DrawGroupsBackground(CDC* pDC, CTKRibbonTab* pTab, CRect rc);
  // The part of rc that DrawGroupsBackground covers with opaque pixels.
  virtual CRect GetGroupsBackgroundOpaqueRect(CTKRibbonTab* pTab, CRect rc);
  virtual void FillRibbonBar(CDC* pDC, CTKRibbonBar* pBar);
  virtual void DrawGroup(CDC* pDC, CTKRibbonGroup* pGroup);
  // The part of the group's rectangle that DrawGroup covers with opaque
  // pixels (empty when it does not): what lies under it is overdrawn.
  virtual CRect GetGroupOpaqueRect(CTKRibbonGroup* pGroup);
  // A group's pop-up button: the reduced group's large button in a group;
  // elsewhere (a copy on the quick-access toolbar) DrawGroupPopupCopy.
  virtual CSize DrawControlGroupPopup(CDC* pDC, CTKControl* pControl, BOOL bDraw);
  CSize DrawGroupPopupCopy(CDC* pDC, CTKControl* pControl, BOOL bDraw);
  virtual CSize DrawControlGroupOption(CDC* pDC, CTKControl* pControl, BOOL bDraw);
  virtual void DrawRibbonTab(CDC* pDC, CTKTabManagerItem* pItem);
  virtual void DrawContextTabsBackground(CDC* pDC, CTKRibbonBar* pBar);
  virtual void FillGroupPopupToolBar(CDC* pDC, CTKRibbonGroup* pGroup, CTKCommandBar* pBar);
  virtual void DrawRibbonCaptionBar(CDC* pDC, CTKRibbonBar* pBar);
  // The caption row of a ribbon that draws the frame: black under
  // composition, else the frame's top images in the active or inactive
  // state; the frame's icon, the context headers and the title.
  virtual void DrawRibbonFrameCaption(CDC* pDC, CTKRibbonBar* pBar, BOOL bActive);
  virtual void DrawRibbonFrameContextHeaders(CDC* pDC, CTKRibbonBar* pBar);
  // A flat frame's lines beside a ribbon that draws the frame: one pixel
  // at the inner edge of each side border, over the ribbon's rows, in the
  // frame's inner border colour (pDC is the frame's window DC).
  virtual void DrawRibbonFrameBorders(CDC* pDC, CTKRibbonBar* pBar);
  // Caption text on a composited frame: through the "WINDOW" style's glow
  // text when the style is there, else plain black (white maximised).
  void DrawDwmCaptionText(CDC* pDC, CRect rc, const CString& strText, CWnd* pSite, BOOL bActive);
  void DrawFrameIcon(CDC* pDC, CTKRibbonBar* pBar, CRect rc, HICON hIcon);
  virtual void DrawRibbonScrollButton(CDC* pDC, CTKControl* pControl, BOOL bLeft);
  virtual void DrawRibbonQuickAccessButton(CDC* pDC, CTKControl* pControl);
  // The button that opens the quick-access controls that found no room.
  virtual void DrawRibbonQuickAccessMoreButton(CDC* pDC, CTKControl* pControl);
  // The background of the pop-up that holds those controls.
  virtual void FillMorePopupToolBar(CDC* pDC, CTKCommandBar* pBar);
  // The background of a control in a group whose controls are grouped,
  // offered before the look's own; TRUE when it drew and the look's own
  // background is not wanted.
  virtual BOOL DrawControlsGroupingButton(CDC* pDC, CTKControl* pControl);

  // ---- the system button and the application menu ----
  // The system button: the file button with its caption in caption style;
  // in icon form (a caption row and tabs showing) the round plate with the
  // frame's large icon; otherwise as a tool-bar button.
  virtual void DrawRibbonFrameSystemButton(CDC* pDC, CTKControl* pControl, CRect rc);
  // The application menu's background, with the recent files' column
  // filled in their own colour.
  virtual void FillSystemPopupBar(CDC* pDC, CTKCommandBar* pBar);
  // The plate of the quick-access toolbar beside a round system button;
  // answers whether the bar has a round system button.
  BOOL DrawQuickAccessArea(CDC* pDC, CTKRibbonBar* pBar);
  // Measures (bDraw FALSE) or draws a foot button of the application menu.
  virtual CSize DrawSystemPopupBarButton(CDC* pDC, CTKControl* pControl, BOOL bDraw);
  COLORREF GetRecentFileListEdgeShadow() const { return m_clrRecentFileListEdgeShadow.GetColor(); }
  COLORREF GetRecentFileListEdgeHighLight() const { return m_clrRecentFileListEdgeHighLight.GetColor(); }

  // The image's state drawn over the rectangle; FALSE when the package
  // lacks the image (nothing drawn).
  static BOOL DrawImage(CDC* pDC, const CString& strImage, CRect rc, int nState, int nCount, CRect rcMargins,
                        BOOL bTransparent = TRUE);
  static BOOL HasImage(const CString& strImage);
  // TRUE when DrawImage with these arguments sets every pixel of rc to an
  // opaque one of the image.
  static BOOL DrawsOpaque(const CString& strImage, CRect rc, int nState, int nCount, CRect rcMargins,
                          BOOL bTransparent = TRUE);
  static CSize GetImageSize(const CString& strImage);

 protected:
  struct GroupParts;
  GroupParts PartsOf(CTKRibbonGroup* pGroup) const;
  // How a tab shows: the minimised and pop-up rules applied.
  struct TabLook {
    BOOL bSelected = FALSE;
    BOOL bHot = FALSE;
    BOOL bPressed = FALSE;
    BOOL bFocused = FALSE;
  };
  static TabLook GetTabLook(CTKTabManagerItem* pItem);
  friend class CRibbonColorSet;
  void CreateTabPaintManager();

  BOOL m_bGroupHighlight = TRUE;
  int m_nTabHeight = 23;
  int m_nGroupSpacing = 2;
  int m_nGroupCaptionHeight = 17;
  CTKRefPtr<CTKTabPaintManager> m_pTabPaintManager;
  CTKPaintManagerColor m_clrRibbonFace;
  CTKPaintManagerColor m_clrGroupCaptionText;
  CTKPaintManagerColor m_clrMinimizedFrameEdgeHighLight;
  CTKPaintManagerColor m_clrMinimizedFrameEdgeShadow;
  CTKPaintManager* m_pTheme;
  int m_nCaptionHeight = 18;
  CTKPaintManagerColor m_clrRibbonInactiveFace;
  CTKPaintManagerColor m_clrTabNormalText;
  CTKPaintManagerColor m_clrTabHighlightText;
  CTKPaintManagerColor m_clrTabSelectedText;
  CRect m_rcFileButtonMargin;
  int m_nFileButtonImageCount = 3;
  BOOL m_bFlatFrame = FALSE;
  CTKPaintManagerColor m_clrRecentFileListEdgeShadow;
  CTKPaintManagerColor m_clrRecentFileListEdgeHighLight;
  CTKPaintManagerColor m_clrRecentFileListBackground;
  CTKPaintManagerColor m_clrFileButtonText;
};
