// The ribbon: the command bar that replaces the frame's menu and tool bars.
// One window at the top of the frame showing, from the top: the caption row
// (when it has one), the tab row with the tab strip, the groups of the
// selected tab, and the quick-access toolbar when it sits below. All drawing
// goes to the ribbon part of the current look (CTKRibbonPaintManager).
#pragma once

#include <vector>

#include "toolkit/commandbars/controlbutton.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/commandbars/menubar.h"
#include "toolkit/ribbon/ribbonscrollablebar.h"

class CTKCommandBarsFrameHook;
class CTKControls;
class CTKPopupBar;
class CTKRibbonControlTab;
class CTKRibbonGroup;
class CTKRibbonPaintManager;
class CTKRibbonTab;

// One run of adjacent visible contextual tabs of the same colour and
// caption, shown as a header in the caption row.
class CTKRibbonTabContextHeader {
 public:
  CTKRibbonTab* m_pFirstTab = nullptr;
  CTKRibbonTab* m_pLastTab = nullptr;
  CString m_strCaption;
  int m_nColor = 0;
  CRect m_rcRect;
};

// The quick-access toolbar's customise button: a small glyph button in
// the quick-access row (its menu comes with the quick-access toolbar).
class CTKRibbonBarControlQuickAccessPopup : public CTKControlPopup {
 public:
  CTKRibbonBarControlQuickAccessPopup();
  CSize GetSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
  BOOL IsCaptionVisible() override { return FALSE; }
  BOOL IsCustomizable() const override { return FALSE; }
  void SetBeginGroup(BOOL) override {}
};

// A frame caption button drawn by the ribbon (close, restore, maximise,
// minimise); its id is the system command it posts to the frame.
class CTKRibbonBarControlCaptionButton : public CTKControlButton {
 public:
  CTKRibbonBarControlCaptionButton();
  void Draw(CDC* pDC) override;
  void OnExecute() override;
  BOOL IsCaptionVisible() override { return FALSE; }
  BOOL IsCustomizable() const override { return FALSE; }
  void SetBeginGroup(BOOL) override {}
  static BOOL IsCaptionButtonId(int nId) { return nId >= 61472 && nId <= 61728; }
};

// The ribbon's messages to its site frame (the command bars' numbers).
constexpr UINT kTKRibbonMinimizedChanged = 10349;
constexpr UINT kTKRibbonInitialUpdate = 10340;

class CTKRibbonBar : public CTKMenuBar, public CTKRibbonScrollableBar {
  DECLARE_SERIAL(CTKRibbonBar)

 public:
  static constexpr DWORD kRibbonBarFlags = 0x440;
  static constexpr int kMinVisibleWidth = 250;

  CTKRibbonBar();
  ~CTKRibbonBar() override;

  BOOL IsRibbonBar() const override { return TRUE; }

  // ---- tabs ----
  CTKRibbonTab* AddTab(int nId);
  // The tab's texts come from the id's string: the whole string is the
  // caption; a string with newlines gives parts 0-3, the caption part 2
  // (part 1 when empty), the tooltip part 1, the keyboard tip part 3.
  CTKRibbonTab* InsertTab(int nIndex, int nId);
  CTKRibbonTab* GetTab(int nIndex) const;
  int GetTabCount() const;
  CTKRibbonTab* GetSelectedTab() const;
  int GetCurSel() const;
  void SetCurSel(int nIndex);
  CTKRibbonGroup* FindGroup(int nId) const;
  CTKRibbonControlTab* GetControlTab() const { return m_pControlTab; }

  // ---- the frame ----
  // On: the ribbon draws the frame's caption through a frame hook on the
  // site (made once); off: the caption buttons and the hook go.
  void EnableFrameTheme(BOOL bEnable = TRUE);
  BOOL IsFrameThemeEnabled() const { return m_pFrameHook != nullptr; }
  CTKCommandBarsFrameHook* GetFrameHook() const { return m_pFrameHook; }
  BOOL IsDwmEnabled() const;
  BOOL IsFrameCaptionDrawn() const override { return m_pFrameHook && m_bRibbonBarVisible; }
  // The caption row on a composited desktop, with the tab row when the
  // look draws the tabs on glass.
  BOOL IsRectOnGlass(const CRect& rc) const override;
  // The caption row's answer for a client point: HTTOP, HTSYSMENU,
  // HTCAPTION, or 0 (not the caption, a control, a context header).
  int HitTestCaption(CPoint point) const;
  CRect GetCaptionTextRect() const { return m_rcCaptionText; }
  // The site's window text at the last caption layout.
  const CString& GetCaptionText() const { return m_strCaptionText; }
  CRect GetFreeCaptionRect() const { return m_rcHeader; }

  // ---- state ----
  virtual void SetMinimized(BOOL bMinimized);
  BOOL IsMinimized() const { return m_bMinimized; }
  BOOL IsAllowMinimize() const { return m_bAllowMinimize; }
  void AllowMinimize(BOOL bAllow) { m_bAllowMinimize = bAllow; }
  BOOL IsGroupsVisible() const;
  void SetGroupsVisible(BOOL bVisible);
  BOOL IsTabsVisible() const { return m_bTabsVisible; }
  void SetTabsVisible(BOOL bVisible);
  BOOL IsCaptionBarVisible() const { return m_bShowCaptionAlways; }
  void ShowCaptionAlways(BOOL bShow);
  BOOL IsQuickAccessBelow() const { return m_bShowQuickAccessBelow; }
  BOOL IsQuickAccessVisible() const { return m_bShowQuickAccess; }
  void ShowQuickAccess(BOOL bShow);
  CTKControls* GetQuickAccessControls() const { return m_pQuickAccessControls; }
  BOOL IsQuickAccessControl(const CTKControl* pControl) const;
  void SetMinimumVisibleWidth(int nWidth) { m_nMinVisibleWidth = nWidth; }
  // The ribbon was laid out visible (wide and high enough).
  BOOL IsRibbonVisibleOnFrame() const { return m_bRibbonBarVisible; }
  void SetGroupHeight(int nHeight) { m_nGroupHeight = nHeight; }
  void SetControlsAreaHeight(int nHeight) { m_nControlsAreaHeight = nHeight; }
  // The site's frame updates after the ribbon showed or hid.
  int GetFrameUpdateCount() const { return m_nFrameUpdates; }

  // ---- metrics ----
  CTKRibbonPaintManager* GetRibbonPaintManager() const;
  virtual int GetTabsHeight() const;
  virtual int GetGroupsHeight() const;
  virtual int GetControlsAreaHeight() const;
  virtual int GetGroupHeight() const;
  int GetCaptionHeight() const;
  int GetQuickAccessHeight() const { return m_nQuickAccessHeight; }
  CRect GetTabControlRect() const { return m_rcTabControl; }
  CRect GetCaptionRect() const { return m_rcCaption; }
  CRect GetQuickAccessRect() const { return m_rcQuickAccess; }
  const std::vector<CTKRibbonTabContextHeader*>& GetContextHeaders() const { return m_arrContextHeaders; }
  // The layout passes so far (a test reads it; the layout never does).
  int GetLayoutCount() const { return m_nLayoutCount; }

  // ---- what the tab strip calls ----
  virtual BOOL OnTabChanging(CTKRibbonTab* pTab);
  virtual void OnTabChanged(CTKRibbonTab* pTab);
  virtual CTKPopupBar* CreateTabPopupToolBar(CTKRibbonTab* pTab);
  // Every group control gets hide flag 0x80 unless its group belongs to the
  // selected tab, is visible and the ribbon is not minimised.
  void RefreshGroupControlsVisibility();
  // Lays the controls out at the window's size now.
  void RecalcRibbonLayout();

  // ---- command-bar overrides ----
  CSize CalcDockingLayout(int nLength, DWORD dwMode, int nMinThickness = 0) override;
  void DrawCommandBar(CDC* pDC, CRect rcClipBox) override;
  CSize GetIconSize() const override;
  CSize GetButtonSize() const override;
  void OnRecalcLayout() override;
  void EnsureVisible(CTKControl* pControl) override;
  void Copy(CTKCommandBar* pSource, BOOL bRecursive = FALSE) override;
  CTKCommandBar* Clone(BOOL bRecursive = FALSE) override;
  // Loading reads every part (tabs with their groups and controls, each of
  // the class its list expects) before anything changes; a damaged store
  // raises the archive error and leaves the ribbon as it was.
  void DoPropExchange(CTKPropExchange* pPX) override;
  BOOL OnFrameMouseWheel(BOOL bForward) override;

  // ---- the scrollable part ----
  void OnGroupsScroll(BOOL bLeft) override;
  CRect GetGroupsRect() const override { return m_rcGroups; }
  CTKRibbonGroup* HitTestGroup(CPoint point) const override;
  void OnScrollLayout() override { RecalcRibbonLayout(); }

#ifndef NDEBUG
  // Every group's invariants; the strip, the scroll buttons and the
  // quick-access buttons belong to the bar; the groups of other tabs hide.
  std::string CheckRibbonInvariants() const;
#endif

 protected:
  void RepositionControls(CDC* pDC, int nWidth, int nHeight);
  void RepositionContextHeaders();
  // A caption text over the context headers moves beside them.
  void MoveCaptionTextAsideOfHeaders();
  void RemoveContextHeaders();
  void UpdateVisibilityOnFrame(BOOL bVisible);
  void LoadState(CTKPropExchange* pPX);
  // The tab strip selecting the tab under the point, by wheel or keys.
  void SelectNeighbourTab(BOOL bNext);

  int HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnRButtonDown(UINT nFlags, CPoint point);
  void OnRButtonUp(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnMouseLeave();
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  void OnSysColorChange();
  LRESULT OnNcHitTest(CPoint point);
  void RepositionCaptionButtons(CDC* pDC);
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CRect m_rcCaption;
  CRect m_rcCaptionText;
  CRect m_rcHeader;
  CRect m_rcQuickAccess;
  CRect m_rcTabControl;
  CRect m_rcGroups;
  BOOL m_bRibbonBarVisible = TRUE;
  BOOL m_bGroupsVisible = TRUE;
  BOOL m_bTabsVisible = TRUE;
  BOOL m_bShowQuickAccessBelow = FALSE;
  BOOL m_bShowQuickAccess = TRUE;
  int m_nQuickAccessHeight = 0;
  BOOL m_bAllowMinimize = TRUE;
  CTKControls* m_pQuickAccessControls = nullptr;
  CTKRibbonControlTab* m_pControlTab = nullptr;
  CTKControlPopup* m_pControlQuickAccess = nullptr;
  CTKControlPopup* m_pControlQuickAccessMore = nullptr;
  BOOL m_bTabClickedTwice = FALSE;
  int m_nMinVisibleWidth = kMinVisibleWidth;
  int m_nMinVisibleHeight = -1;
  std::vector<CTKRibbonTabContextHeader*> m_arrContextHeaders;
  int m_nGroupHeight = 0;
  int m_nControlsAreaHeight = 0;
  BOOL m_bMinimized = FALSE;
  BOOL m_bShowCaptionAlways = TRUE;
  int m_nLayoutCount = 0;
  int m_nFrameUpdates = 0;
  BOOL m_bInLayout = FALSE;
  CTKCommandBarsFrameHook* m_pFrameHook = nullptr;
  CString m_strCaptionText;
  // The width the caption text asks for (its extent + 20).
  int m_nCaptionTextWidth = 0;
};
