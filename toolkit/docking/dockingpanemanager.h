// The docking-pane manager: a hidden child window of the frame (the site)
// that owns the live layout, the look, the pane icons and the tooltips.
// Every docking operation goes through it; it re-lays out the frame when
// the tree changes and tells its owner everything through one message
// (TK_WM_DOCKINGPANE_NOTIFY).
#pragma once

#include "platform/framework/afxmsg.h"
#include "platform/framework/afxcom.h"
#include "toolkit/common/accessible.h"
#include "toolkit/common/refptr.h"
#include "toolkit/docking/dockingpanedefs.h"
#include "toolkit/docking/dockingpanelayout.h"

class CTKDockingPane;
class CTKDockingPaneBase;
class CTKDockingPaneMiniWnd;
class CTKDockingPaneContext;
class CTKDockingPaneTabbedContainer;
class CTKDockingPanePaintManager;
class CTKImageManager;
class CTKImageManagerIcon;
class CTKToolTipContext;

class CTKDockingPaneManager : public CWnd, public CTKAccessible {
 public:
  static constexpr const char16_t* kWindowClass = u"TKDockingPaneManager";
  static constexpr UINT kWindowId = 1300;

  CTKDockingPaneManager();
  ~CTKDockingPaneManager() override;

  // ---- operations the manager adds ----
  virtual CTKDockingPaneLayout* CreateLayout();
  virtual void SyncActiveCaptions();
  virtual LRESULT NotifyOwner(int nCode, LPARAM lParam);
  // A new node of the type in the layout; none for a type this manager
  // cannot make.
  virtual CTKDockingPaneBase* CreatePaneObject(TKDockingPaneType type, CTKDockingPaneLayout* pLayout);
  virtual void SetActivePane(BOOL bActive, CTKDockingPane* pPane);

  // ---- installation and look ----
  BOOL InstallDockingPanes(CWnd* pSite, BOOL bClipChildren = TRUE);
  void SetTheme(TKDockingPaneTheme theme);
  // The look in use (the default one until another is set).
  TKDockingPaneTheme GetCurrentTheme() const;
  CTKDockingPanePaintManager* GetPaintManager() const;
  void RedrawPanes();

  // ---- panes ----
  CTKDockingPane* CreatePane(int nID, CRect rc, TKDockingDirection direction, CTKDockingPaneBase* pNeighbour = nullptr);
  CTKDockingPane* FindPane(int nID) const;
  void DockPane(CTKDockingPaneBase* pNode, TKDockingDirection direction, CTKDockingPaneBase* pNeighbour = nullptr);
  void AttachPane(CTKDockingPaneBase* pNode, CTKDockingPaneBase* pNeighbour);
  void ShowPane(CTKDockingPane* pPane, BOOL bSetFocus = TRUE);
  void ShowPane(int nID, BOOL bSetFocus = TRUE) { ShowPane(FindPane(nID), bSetFocus); }
  void ClosePane(CTKDockingPane* pPane);
  void ClosePane(int nID) { ClosePane(FindPane(nID)); }
  // Moves the node (with the manager's option, a pane's whole container)
  // into the auto-hide panel of the side it is docked on; a node already
  // hidden slides in.
  void HidePane(CTKDockingPaneBase* pNode);
  void ToggleDocking(CTKDockingPaneBase* pNode);
  BOOL TogglePaneDocking(CTKDockingPane* pPane, CTKDockingPaneBase* pHolder);
  void EnsurePaneVisible(CTKDockingPaneBase* pNode);
  BOOL ActivateNextPane(CTKDockingPane* pAfter, BOOL bForward);
  CTKDockingPaneBase* GetPaneHolder(const CTKDockingPane* pPane, BOOL bFloating) const;
  TKDockingDirection GetPaneDirection(const CTKDockingPaneBase* pNode) const;
  CRect CalcDockingRect(CTKDockingPaneBase* pNode, TKDockingDirection direction, CTKDockingPaneBase* pNeighbour);
  // Copies the current arrangement into a detached layout.
  void GetLayout(CTKDockingPaneLayout* pLayout) const;
  // Rebuilds the live tree from a loaded layout: the layout is checked
  // against this manager's panes first (every pane it names must exist
  // here, each once) and only then applied; FALSE changes nothing.
  BOOL SetLayout(const CTKDockingPaneLayout* pLayout);
  void RecalcFrameLayout(CTKDockingPaneBase* pNode, BOOL bDelay = FALSE);
  void UpdatePaneHolders();
  // What a pane's control tells a floating or sliding frame (WM_NOTIFY, or
  // WM_COMMAND from a control) goes on to the site, as when the pane is
  // docked: TRUE when passed on, its answer in *pResult.
  BOOL PassControlMessageToSite(CWnd* pFrom, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Sends the action record; answers its cancel flag (0 without a pane).
  BOOL NotifyAction(TKDockingPaneAction action, CTKDockingPane* pPane, CTKDockingPaneBase* pContainer = nullptr,
                    LONG_PTR extra = 0);

  // ---- accessors ----
  CWnd* GetSite() const { return m_pSite; }
  CTKDockingPaneLayout* GetCurrentLayout() const { return m_pLayout.Get(); }
  CTKDockingPaneBase* GetTopContainer() const;
  CTKDockingPaneBase* GetClientContainer() const;
  CTKDockingPaneInfoList& GetPaneList() const;
  CTKDockingPaneBaseList& GetNodeList() const;
  CTKImageManagerIcon* GetIcon(UINT nID, int nWidth = 16) const;
  CTKImageManager* GetImageManager() const { return m_pImageManager.Get(); }
  CTKToolTipContext* GetToolTipContext() const { return m_pToolTipContext.Get(); }
  BOOL IsPaneHidden(const CTKDockingPane* pPane) const;
  BOOL IsPaneClosed(const CTKDockingPane* pPane) const;
  CTKDockingPane* GetActivePane() const { return m_pActivePane.Get(); }
  BOOL IsLayoutRTL() const;
  TKDockingDirection MirrorDirection(TKDockingDirection direction) const;
  BOOL IsInitialUpdateDone() const { return m_bInitialUpdateCalled; }
  BOOL IsLayoutDone() const { return m_bLayoutCreated; }
  BOOL IsAttaching() const { return m_bAttachingPane; }
  CString GetMoveText() const { return m_strMove; }

  // ---- floating frames and dragging (dockingpanemanager_floating.cpp) ----
  // Moves the node into a new floating frame at the screen rectangle; the
  // frame, or none when nothing could float.
  CTKDockingPaneBase* FloatPane(CTKDockingPaneBase* pNode, CRect rc);
  // Floating frames restyle and take the opacity at once.
  void SetThemedFloatingFrames(BOOL bThemed);
  void SetFloatingFramesOpacity(int nOpacity);
  void SetSyncActiveFloatingFrames(BOOL bSync) { m_bSyncActiveFloatingFrames = bSync; }
  // The drag's options: translucent preview, guides and their style,
  // snapping of floating frames, docking as a side panel at a frame edge,
  // floating live while dragging.
  void SetAlphaDockingContext(BOOL bAlpha) { m_bAlphaDockingContext = bAlpha; }
  BOOL IsAlphaDockingContext() const { return m_bAlphaDockingContext; }
  void SetShowDockingContextStickers(BOOL bShow) { m_bShowDockingContextStickers = bShow; }
  BOOL IsShowDockingContextStickers() const { return m_bShowDockingContextStickers; }
  void SetDockingContextStickerStyle(TKDockingStickerStyle style) { m_dockingContextStickerStyle = style; }
  TKDockingStickerStyle GetDockingContextStickerStyle() const { return m_dockingContextStickerStyle; }
  void SetStickyFloatingFrames(BOOL bSticky, int nGap = 15) {
    m_bStickyFloatingFrames = bSticky;
    m_nStickyGap = nGap;
  }
  BOOL IsStickyFloatingFrames() const { return m_bStickyFloatingFrames; }
  void SetSideDocking(BOOL bSideDocking, CRect rcMargin = CRect(0, 0, 0, 0)) {
    m_bSideDocking = bSideDocking;
    m_rcSideDockingMargin = rcMargin;
  }
  BOOL IsSideDocking() const { return m_bSideDocking; }
  void SetShowContentsWhileDragging(BOOL bShow) { m_bShowContentsWhileDragging = bShow; }
  BOOL IsShowContentsWhileDragging() const { return m_bShowContentsWhileDragging; }
  // Docks the node as a side panel at the side, at the rectangle relative
  // to the client area (less the side-panel margins); none when it holds
  // no pane (dockingpanemanager_sidepanel.cpp).
  CTKDockingPaneBase* DockSidePanel(CTKDockingPaneBase* pNode, TKDockingDirection direction, CRect rc);
  // The floating frames of the live layout.
  std::vector<CTKDockingPaneMiniWnd*> GetFloatingFrames() const;
  // The floating frames go out of sight with the site (hidden, as into the
  // notification area: its owned frames would stay on the desktop by
  // themselves) and come back with it; while the site is away no frame
  // shows itself.
  void HideFloatingFramesWithSite();
  void ShowFloatingFramesWithSite();
  BOOL IsSiteHidden() const { return m_bSiteHidden; }
  // The drag-and-dock context (made at first use) and a drag through it
  // from the screen point ((-1, -1) for the keyboard); ptPressed: where the
  // button went down, when that press was dragging something else first.
  CTKDockingPaneContext* GetDockingContext();
  void DragPane(CTKDockingPaneBase* pNode, CPoint ptScreen) { DragPane(pNode, ptScreen, ptScreen); }
  void DragPane(CTKDockingPaneBase* pNode, CPoint ptScreen, CPoint ptPressed);
  // ---- end of floating frames and dragging ----

  // ---- options (defaults as the panes expect them) ----
  int m_nSplitterMinSize = 22;         // a pane never goes below this while a splitter is dragged
  BOOL m_bCloseGroupOnButtonClick = FALSE;
  BOOL m_bHideGroupOnButtonClick = TRUE;
  BOOL m_bShowSizeCursorWhileDragging = FALSE;
  CSize m_szClientMinSize{60, 60};
  BOOL m_bInitialUpdate = TRUE;        // send WM_INITIALUPDATE to attached windows
  int m_nFrameMargin = 0;
  CRect m_rcSideDockingMargin{0, 0, 0, 0};
  BOOL m_bHideClient = FALSE;
  BOOL m_bUseSplitterTracker = TRUE;   // outline drag instead of live resizing
  BOOL m_bShowMaximizeButton = FALSE;
  BOOL m_bLockSplitters = FALSE;
  int m_nMovingPanes = 0;              // a container's panes moving one by one: layouts wait
  BOOL m_bThemedFloatingFrames = FALSE;
  BOOL m_bSyncActiveFloatingFrames = TRUE;
  int m_nFloatingFramesOpacity = 255;
  DWORD m_dwDefaultPaneOptions = 0;    // ORed into every pane's options
  int m_nCaptionVerticalMode = 0;      // 0 never, 1 always, 2 docked top/bottom, 3 wider than tall
  BOOL m_bStickyFloatingFrames = FALSE;
  int m_nStickyGap = 15;
  BOOL m_bSideDocking = FALSE;
  BOOL m_bAlphaDockingContext = FALSE;
  BOOL m_bShowDockingContextStickers = FALSE;
  BOOL m_bShowContentsWhileDragging = FALSE;
  TKDockingStickerStyle m_dockingContextStickerStyle = TKDockingStickerStyle::Round;
  BOOL m_bAutoHideScrolling = FALSE;

  // ---- the pane's system menu and the system commands (dockingpanemanager_system.cpp) ----
  // A menu with the single entry "Move" at the top-left of the pane's
  // caption; choosing it moves the pane by keyboard.
  void ShowPaneSystemMenu(CTKDockingPane* pPane);
  // The keys of the docking keyboard hook this manager answers
  // (kTKDockingPaneKey* bits) and whether the chooser lists panes only:
  // non-zero options register the site with the hook, zero unregisters it.
  void SetKeyboardOptions(DWORD dwOptions, BOOL bPanesOnly = FALSE);
  DWORD GetKeyboardOptions() const { return m_dwKeyboardOptions; }
  BOOL IsWindowSelectPanesOnly() const { return m_bWindowSelectPanesOnly; }
  CRuntimeClass* m_pWindowSelectClass = nullptr;  // the chooser's class; none: the toolkit's own

  // ---- accessibility (dockingpanemanager_accessible.cpp) ----
  HRESULT GetAccessibleParent(IDispatch** ppParent) override;
  HRESULT GetAccessibleChildCount(LONG* pCount) override;
  HRESULT GetAccessibleChild(VARIANT varChild, IDispatch** ppChild) override;
  HRESULT GetAccessibleName(VARIANT varChild, BSTR* pName) override;
  HRESULT GetAccessibleRole(VARIANT varChild, VARIANT* pRole) override;
  HRESULT GetAccessibleState(VARIANT varChild, VARIANT* pState) override;
  HRESULT AccessibleLocation(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight, VARIANT varChild) override;
  HRESULT AccessibleHitTest(LONG x, LONG y, VARIANT* pChild) override;
  CCmdTarget* GetCmdTarget() override { return this; }

 protected:
  // WM_SYSCOMMAND (next and previous pane, the pane's system menu) and
  // WM_GETOBJECT come here before the message map.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnPaneSysCommand(UINT nID, LPARAM lParam);
  // The text of the site's own "Move" entry (read at installation).
  void ReadMoveText();
  // Choosing "Move" from the pane's system menu: the keyboard move of the
  // node belongs to the drag context, which this manager does not have yet.
  virtual void MovePaneByKeyboard(CTKDockingPaneBase* pNode);
  DECLARE_INTERFACE_MAP()
 protected:

  LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  LRESULT OnInitialUpdate(WPARAM wParam, LPARAM lParam);
  void OnSysColorChange();
  void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
  DECLARE_MESSAGE_MAP()

  // The tree surgery of docking: wraps a pane in a tabbed container and
  // puts the node beside the neighbour, making splitters where needed.
  void InsertNode(CTKDockingPaneBase* pNode, TKDockingDirection direction, CTKDockingPaneBase* pNeighbour);
  // A loaded layout's closed panes get a last holder that shows them again,
  // or dock anew where nothing could (SetLayout).
  void DockPanesWithoutHolder();
  // The holder a toggle takes the pane to: its floating holder when it
  // floats, its docking holder when it docks, either only where it lies on
  // that side (in a floating frame, or not); none otherwise.
  CTKDockingPaneBase* GetToggleHolder(const CTKDockingPane* pPane, BOOL bFloating) const;
  void AttachPaneNodes(CTKDockingPaneBase* pNode, CTKDockingPaneBase* pNeighbour);
  // Detaches a pane from its parent, or replaces a container by a fresh one
  // holding its panes; answers the node to move.
  CTKDockingPaneBase* DetachNode(CTKDockingPaneBase* pNode);
  // A loaded layout's floating frames make their windows (SetLayout).
  void CreateFloatingFrames();
  void DeleteDockingContext();

  CWnd* m_pSite = nullptr;
  CTKRefPtr<CTKDockingPaneLayout> m_pLayout;
  mutable CTKRefPtr<CTKDockingPanePaintManager> m_pPaintManager;  // made when first asked for
  CTKRefPtr<CTKDockingPane> m_pActivePane;
  CTKRefPtr<CTKImageManager> m_pImageManager;
  CTKRefPtr<CTKToolTipContext> m_pToolTipContext;
  HWND m_hwndLastFocus = nullptr;
  CString m_strMove;
  BOOL m_bLayoutCreated = FALSE;
  BOOL m_bSiteHidden = FALSE;  // the floating frames went out of sight with the site
  BOOL m_bInitialUpdateCalled = FALSE;
  BOOL m_bAttachingPane = FALSE;
  CTKDockingPaneContext* m_pDockingContext = nullptr;  // owned
  DWORD m_dwKeyboardOptions = 0;
  BOOL m_bWindowSelectPanesOnly = FALSE;
};
