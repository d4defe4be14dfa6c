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
class CTKRibbonBar;
class CTKRibbonControlSystemButton;
class CTKRibbonControlTab;
class CTKRibbonGroup;
class CTKRibbonPaintManager;
class CTKRibbonQuickAccessControls;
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

// A button of the quick-access row the ribbon adds itself: temporary,
// neither captioned, customised nor grouped, and opening a pop-up made
// anew at every opening, so that it shows the toolbar as it is then.
class CTKRibbonQuickAccessPopupButton : public CTKControlPopup {
 public:
  CTKRibbonQuickAccessPopupButton();
  BOOL SetPopuped(BOOL bPopuped) override;
  BOOL IsCaptionVisible() override { return FALSE; }
  BOOL IsCustomizable() const override { return FALSE; }
  void SetBeginGroup(BOOL) override {}

 protected:
  // This opening's pop-up with one reference for the caller; none keeps
  // the button closed.
  virtual CTKPopupBar* CreatePopup(CTKRibbonBar* pRibbon) = 0;
};

// The quick-access toolbar's customise button: a small glyph button in
// the quick-access row that opens the ribbon's customise menu.
class CTKRibbonBarControlQuickAccessPopup : public CTKRibbonQuickAccessPopupButton {
 public:
  CSize GetSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;

 protected:
  CTKPopupBar* CreatePopup(CTKRibbonBar* pRibbon) override;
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
// A control's context-menu id sent to the site before a right click's menu
// (lParam the control; 1 keeps the menu shut), and the built context menu
// (wParam the ribbon, lParam the pop-up bar).
constexpr UINT kTKRibbonControlRButtonUp = 10329;
constexpr UINT kTKRibbonContextMenu = 10332;

class CTKRibbonBar : public CTKMenuBar, public CTKRibbonScrollableBar {
  DECLARE_SERIAL(CTKRibbonBar)

 public:
  static constexpr DWORD kRibbonBarFlags = 0x440;
  static constexpr int kMinVisibleWidth = 250;

  CTKRibbonBar();
  ~CTKRibbonBar() override;

  BOOL IsRibbonBar() const override { return TRUE; }
  // The ribbon the bar is, or whose pop-up it is (up the parent bars).
  static CTKRibbonBar* FindRibbonBar(CTKCommandBar* pBar);

  // The quick-access toolbar's more button and command-list entries
  // (ribbonquickaccess.h).
  class CControlQuickAccessMorePopup;
  class CControlQuickAccessCommand;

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

  // ---- the system button ----
  // The first sub-menu of the menu becomes the system button and its
  // application menu (the site answers for the menu's special items); the
  // ribbon's tabs stand for the rest of the menu.
  BOOL LoadMenuBar(UINT nIDResource) override;
  // The bar's system button, or null.
  CTKRibbonControlSystemButton* GetSystemButton() const;
  // The system button is shown with its backstage view open.
  BOOL IsBackstageViewVisible() const;
  void CloseBackstageView();
  // While the backstage view is open only the system button, the caption
  // buttons and controls that update themselves stay enabled.
  int IsControlEnabled(const CTKControl* pControl) const override;

  // ---- the frame ----
  // On: the ribbon draws the frame's caption through a frame hook on the
  // site (made once); off: the caption buttons and the hook go.
  void EnableFrameTheme(BOOL bEnable = TRUE);
  BOOL IsFrameThemeEnabled() const { return m_pFrameHook != nullptr; }
  CTKCommandBarsFrameHook* GetFrameHook() const { return m_pFrameHook; }
  BOOL IsDwmEnabled() const;
  BOOL IsFrameCaptionDrawn() const override { return m_pFrameHook && m_bRibbonBarVisible; }
  void DrawFrameBorders(CDC* pDC) override;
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
  CTKRibbonQuickAccessControls* GetQuickAccessControls() const { return m_pQuickAccessControls.Get(); }
  BOOL IsQuickAccessControl(const CTKControl* pControl) const;

  // ---- quick-access toolbar and context menu (ribbon_contextmenu.cpp) ----
  // Lays out again and refreshes the frame.
  void SetQuickAccessBelow(BOOL bBelow);
  BOOL IsAllowQuickAccessDuplicates() const { return m_bAllowQuickAccessDuplicates; }
  void AllowQuickAccessDuplicates(BOOL bAllow) { m_bAllowQuickAccessDuplicates = bAllow; }
  BOOL IsQuickAccessCustomizable() const { return m_bQuickAccessCustomizable; }
  void AllowQuickAccessCustomization(BOOL bAllow) { m_bQuickAccessCustomizable = bAllow; }
  // The icon of copies added without a 16-pixel image (-1: none).
  void SetQuickAccessFallbackIconId(int nIconId) { m_nQuickAccessFallbackIconId = nIconId; }
  CTKControlPopup* GetControlQuickAccess() const { return m_pControlQuickAccess; }
  CTKControlPopup* GetControlQuickAccessMore() const { return m_pControlQuickAccessMore; }
  // Whether a copy of the control may go on the toolbar.
  virtual BOOL IsAllowQuickAccessControl(CTKControl* pControl);
  // The context menu for the control (the caller holds its reference);
  // null when its menu does not load.
  virtual CTKPopupBar* CreateContextMenu(CTKControl* pControl);
  // The more button's pop-up (the caller holds its reference).
  virtual CTKPopupBar* CreateMoreQuickAccessPopup();
  // Builds the control's context menu and runs it at the screen point.
  void ShowContextMenu(CPoint ptScreen, CTKControl* pControl);
  // A right click at the client point of one of the ribbon's pop-up bars.
  BOOL ShowPopupBarContextMenu(CTKCommandBar* pBar, CPoint point);
  void OnPopupRButtonUp(CTKCommandBar* pBar, CPoint point) override { ShowPopupBarContextMenu(pBar, point); }

  // ---- keyboard access (ribbonkeytips.cpp) ----
  BOOL PreviewAccelKey(UINT nChar) override;
  void CreateKeyboardTips() override;
  void OnKeyboardTip(CTKCommandBarKeyboardTip* pTip) override;
  BOOL ProcessNavigationKey(Navigation code) override;
  // The ribbon was entered by a tab's letter.
  BOOL IsKeyboardEntered() const { return m_bKeyboardEntered; }

  // ---- customise mode (ribbon_contextmenu.cpp) ----
  void FindInsertPosition(CTKControl* pDragged, CPoint point, CRect& rcMarker, int& nIndex, BOOL& bAfter) override;
  void OnCustomizeDrop(CTKControl* pDragged, TKCustomizeDropEffect& effect, CPoint point, CPoint ptStart) override;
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
  // What the last load left out while it kept the rest (empty when it left
  // nothing out): a quick-access entry of a class this program does not
  // make goes, its neighbours stay. The ribbon's owner keeps the store.
  const CString& GetLoadProblem() const { return m_strLoadProblem; }
  BOOL OnFrameMouseWheel(BOOL bForward) override;

  // ---- the scrollable part ----
  void OnGroupsScroll(BOOL bLeft) override;
  CRect GetGroupsRect() const override { return m_rcGroups; }
  CTKRibbonGroup* HitTestGroup(CPoint point) const override;
  void OnScrollLayout() override { RecalcRibbonLayout(); }

#ifndef NDEBUG
  // Every group's invariants; the strip, the scroll buttons and the
  // quick-access buttons belong to the bar; the groups of other tabs hide;
  // the command bar's invariants.
  std::string CheckInvariants() const;
#endif

 protected:
  void RepositionControls(CDC* pDC, int nWidth, int nHeight);
  // Places the system button for the tab row, the quick-access room X0
  // and the frame border B; answers where the tab row's items start.
  int RepositionSystemButton(CDC* pDC, CTKRibbonControlSystemButton* pButton, CRect rcTabs, int X0, int B);
  void RepositionContextHeaders();
  // A caption text over the context headers moves beside them.
  void MoveCaptionTextAsideOfHeaders();
  void RemoveContextHeaders();
  void UpdateVisibilityOnFrame(BOOL bVisible);
  void LoadState(CTKPropExchange* pPX);
  // The tab strip selecting the tab under the point, by wheel or keys.
  void SelectNeighbourTab(BOOL bNext);

  int HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;
  CTKHookMessageSet GetHookedMessages() const override;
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
  LRESULT OnControlNotify(WPARAM wParam, LPARAM lParam);
  void OnQuickAccessPlacement(UINT nId);
  // Alt alone, F10 and the context-menu key while tracking
  // (ribbonkeytips.cpp).
  int HandleKeyboardAccessMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& lResult);
  // A minimised ribbon opens the selected tab's pop-up by keyboard, with
  // the tips of its groups.
  void ShowTabPopupTips();
  // Right button up over the bar's own area (no caption): TRUE when a
  // context menu ran.
  BOOL OnContextMenuClick(CPoint point);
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
  CString m_strLoadProblem;
  BOOL m_bShowQuickAccess = TRUE;
  int m_nQuickAccessHeight = 0;
  BOOL m_bAllowMinimize = TRUE;
  CTKRefPtr<CTKRibbonQuickAccessControls> m_pQuickAccessControls;
  BOOL m_bAllowQuickAccessDuplicates = FALSE;
  BOOL m_bQuickAccessCustomizable = TRUE;
  int m_nQuickAccessFallbackIconId = -1;
  // Set while a copy is being added to the toolbar.
  BOOL m_bAddingQuickAccess = FALSE;
  // The control the open context menu is for (a held reference).
  CTKRefPtr<CTKControl> m_pContextMenuSubject;
  BOOL m_bKeyboardEntered = FALSE;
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
