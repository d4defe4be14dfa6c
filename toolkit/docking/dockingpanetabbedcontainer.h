// The tabbed container: the window that shows one of its panes at a time,
// with a caption (title and caption buttons) above it and a row of tabs
// when it holds more than one pane. The tree side (adding, selecting and
// removing panes, layout) is in dockingpanetabbedcontainer.cpp; the
// painting and mouse handling in dockingpanetabbedcontainer_input.cpp.
#pragma once

#include <vector>

#include "platform/framework/afxmsg.h"
#include "platform/framework/afxcom.h"
#include "toolkit/common/accessible.h"
#include "toolkit/docking/dockingpanebase.h"
#include "toolkit/docking/dockingpaneres.h"
#include "toolkit/tabmanager/tabmanager.h"

class CTKDockingPane;
class CTKTabPaintManager;


// HitTest's answer on the caption (tabs answer their index, nothing -1).
constexpr int kTKDockingPaneHitCaption = -2;
// WM_HELPHITTEST's answers are this plus the help id (or the pane id).
constexpr LRESULT kTKDockingPaneHelpBase = 0x20000;

class CTKDockingPaneTabbedContainer : public CWnd,
                                      public CTKDockingPaneBaseContainer,
                                      public CTKTabManager,
                                      public CTKAccessible {
 public:
  static constexpr const char16_t* kWindowClass = u"TKDockingPaneTabbedContainer";

  explicit CTKDockingPaneTabbedContainer(CTKDockingPaneLayout* pLayout);
  ~CTKDockingPaneTabbedContainer() override;

  // ---- operations the container adds ----
  virtual void SelectPane(CTKDockingPane* pPane, BOOL bSetFocus = TRUE, BOOL bDelayRedraw = TRUE);
  virtual BOOL IsCaptionVertical() const;
  virtual BOOL IsTabsVisible() const;
  virtual void OnCaptionLButtonDown(CPoint point);
  virtual BOOL IsPointInDockingArea(CRect& rc, CPoint pt) const;
  virtual void OnCaptionButtonClick(CTKDockingPaneCaptionButton* pButton);
  virtual void UpdateTabs();

  // ---- node operations ----
  void GetMinMaxInfo(MINMAXINFO* pMinMaxInfo) const override;
  BOOL IsHidden() const override;
  HWND GetPaneHwnd() const override { return m_hWnd; }
  void OnChildContentChanged(BOOL bRelayout) override;
  void OnSizeParent(CWnd* pSite, CRect rect, AFX_SIZEPARENTPARAMS* pParams) override;
  void OnFocusChanged() override;
  void SetDockingSite(CWnd* pSite) override;
  void OnParentContainerChanged(CTKDockingPaneBase* pParent) override;
  BOOL DoPropExchange(CTKPropExchange* pPX) override;
  void Copy(CTKDockingPaneBase* pSource, CNodeMap* pMap, DWORD dwIgnoredOptions) override;
  void RemovePane(CTKDockingPaneBase* pChild) override;
  BOOL IsCaptionButtonVisible(CTKDockingPaneCaptionButton* pButton) const override;
  void DeletePane() override;
  void CreateContainer() override;
  void Invalidate() override;

  // The window's client area (a rectangle to fill) and the tab rows' client
  // area (answered) live side by side.
  using CWnd::GetClientRect;
  using CTKTabManager::GetClientRect;

  // ---- own operations ----
  void AddPane(CTKDockingPane* pPane, BOOL bSetFocus = TRUE);
  void InitFromPane(CTKDockingPane* pPane, CWnd* pSite);
  CTKDockingPane* GetSelected() const { return m_pSelectedPane; }
  // The panes, in tab order.
  std::vector<CTKDockingPane*> GetPanes() const;
  int GetPaneCount() const { return GetChildCount(); }
  BOOL IsCaptionVisible() const;
  // kTKDockingPaneHitCaption, a tab index, or -1 (client coordinates).
  int HitTest(CPoint point) const;
  CString GetTitle() const;
  BOOL IsActive() const { return m_bActive; }
  BOOL CanMaximize() const;
  BOOL IsMaximized() const { return m_bMaximized; }
  void Maximize();
  void Restore();
  // Swaps two panes of the tab row (a tab dragged over another).
  void SwapPanes(int nFirst, int nSecond);
  void ShowCaption(BOOL bShow) { m_bShowCaption = bShow; }

  // ---- tab manager ----
  void Reposition() override;
  CTKTabPaintManager* GetPaintManager() const override;
  void RedrawControl(const RECT* lpRect, BOOL bAnimate) override;
  BOOL DrawIcon(CDC* pDC, CPoint pt, CTKTabManagerItem* pItem, BOOL bDraw, CSize* pszIcon) override;
  BOOL IsFocused() const override { return m_bActive; }

  // A pane's window talks to the frame it was made for: what it notifies
  // or commands goes on to the docking site once reflected.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // ---- accessibility: a page tab list (dockingpanetabbedcontainer_accessible.cpp) ----
  // Child 1 is the selected pane's window, then one child per tab (the
  // panes), then the caption buttons.
  HRESULT GetAccessibleParent(IDispatch** ppParent) override;
  HRESULT GetAccessibleChildCount(LONG* pCount) override;
  HRESULT GetAccessibleChild(VARIANT varChild, IDispatch** ppChild) override;
  HRESULT GetAccessibleName(VARIANT varChild, BSTR* pName) override;
  HRESULT GetAccessibleRole(VARIANT varChild, VARIANT* pRole) override;
  HRESULT GetAccessibleState(VARIANT varChild, VARIANT* pState) override;
  HRESULT GetAccessibleDefaultAction(VARIANT varChild, BSTR* pAction) override;
  HRESULT AccessibleLocation(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight, VARIANT varChild) override;
  HRESULT AccessibleHitTest(LONG x, LONG y, VARIANT* pChild) override;
  HRESULT AccessibleDoDefaultAction(VARIANT varChild) override;
  CCmdTarget* GetCmdTarget() override { return this; }

 protected:
  // WM_GETOBJECT answers the container's accessible object.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  // The pane of a tab child, the caption button of a button child; none.
  CTKDockingPane* GetAccessiblePane(LONG nChild) const;
  CTKDockingPaneCaptionButton* GetAccessibleButton(LONG nChild);
  // Deleted while an accessibility client still holds the container: it
  // lets go of the tree and lives on until the client releases it (TRUE).
  BOOL OrphanWhileHeld();
  void PostNcDestroy() override;
  BOOL m_bOrphaned = FALSE;
  DECLARE_INTERFACE_MAP()
 protected:
  // ---- window (dockingpanetabbedcontainer_draw.cpp, _input.cpp) ----
  void OnPaint();
  LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnRButtonDown(UINT nFlags, CPoint point);
  void OnRButtonUp(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnCaptureChanged(CWnd* pWnd);
  void OnSetFocus(CWnd* pOldWnd);
  LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
  // -- the look's half (dockingpanetabbedcontainer_input.cpp) --
  // Messages go to the manager's tooltip context first.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // A caption button's tip, a tab's, or the caption's (the title tooltip).
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;
  void OnMouseLeave();
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  // A visible caption button under the point (client coordinates).
  CTKDockingPaneCaptionButton* HitTestCaptionButton(CPoint point) const;
  // The menu button: the owner's context menu, the button pressed meanwhile.
  void OnMenuButtonDown(CTKDockingPaneCaptionButton* pButton);
  // A dragged tab entering another tab's recorded place swaps the two.
  void OnTabDragMove(CPoint point);
  // -- end of the look's half --
  DECLARE_MESSAGE_MAP()

  // The client rectangle (inside caption and tabs) through the look.
  CRect GetClientAreaRect(BOOL bReposition);
  void SetActive(BOOL bActive);
  void EndTabDrag();
  // The pin: a docked container goes to the auto-hide strip of its side, a
  // hidden one back to where it was docked.
  void OnPinClick();

  BOOL m_bActive = FALSE;       // the focus lies inside the container
  BOOL m_bShowCaption = TRUE;   // FALSE while the only container of a floating frame
  int m_nLockUpdate = 0;        // tab rebuilding: layout and redraw requests ignored
  BOOL m_bTabsDirty = TRUE;     // the next layout pass moves the window
  CTKDockingPane* m_pSelectedPane = nullptr;
  CTKDockingPane* m_pTrackingPane = nullptr;  // the tab dragged for reordering
  std::vector<CRect> m_lstRects;              // tab rectangles when the drag started
  CPoint m_ptTabPressed{0, 0};                // where that tab was pressed (screen)
  BOOL m_bMaximized = FALSE;
  BOOL m_bEnsureSelectedTab = FALSE;          // resynchronise the tab selection after layout
  friend class CTKDockingPaneLayout;          // a loaded layout's panes are replaced by the live ones
};
