// A side panel: a child window of the site lying over the frame's client
// area along one of its sides, holding one tabbed container under a caption
// of its own. Several panels may share a side; the arrangement puts them
// along it without overlapping (the one moved last keeps its place, the
// others make room, and when they do not fit all are shortened in
// proportion). A panel sizes on its inner edge and on the edges across its
// side, never on the edge against the side. Its caption carries close and
// roll-up buttons; rolled up, it shrinks to its caption while the mouse is
// away and opens again when the mouse rests on it.
#pragma once

#include <memory>
#include <vector>

#include "platform/framework/afxmsg.h"
#include "platform/framework/afxwnd.h"
#include "toolkit/docking/dockingpanebase.h"
#include "toolkit/docking/dockingpanestayopen.h"

class CTKDockingPaneTabbedContainer;

class CTKDockingPaneSidePanel : public CWnd,
                                public CTKDockingPaneBaseContainer,
                                private CTKDockingPaneStayOpen::Node {
 public:
  static constexpr const char16_t* kWindowClass = u"TKDockingPaneSidePanel";
  // The band along the edges where sizing starts, and how far the corner
  // regions reach in along it.
  static constexpr int kSizingBand = 3;
  static constexpr int kCornerReach = 8;

  explicit CTKDockingPaneSidePanel(CTKDockingPaneLayout* pLayout);
  ~CTKDockingPaneSidePanel() override;

  // ---- node operations ----
  HWND GetPaneHwnd() const override { return m_hWnd; }
  void Invalidate() override;
  void GetMinMaxInfo(MINMAXINFO* pMinMaxInfo) const override;
  void OnChildContentChanged(BOOL bRelayout) override;
  void OnFocusChanged() override;
  void OnChildContainerChanged(CTKDockingPaneBase* pChild) override;
  void SetDockingSite(CWnd* pSite) override;
  void RemovePane(CTKDockingPaneBase* pChild) override;
  void Copy(CTKDockingPaneBase* pSource, CNodeMap* pMap, DWORD dwIgnoredOptions) override;
  BOOL IsCaptionButtonVisible(CTKDockingPaneCaptionButton* pButton) const override;
  void CreateContainer() override;
  void DeletePane() override;
  BOOL DoPropExchange(CTKPropExchange* pPX) override;

  // ---- own operations ----
  // Holds the node's panes in a new tabbed container at the side and the
  // rectangle (relative to the client area less the side-panel margins);
  // FALSE when the node holds no pane.
  BOOL Init(CTKDockingPaneBase* pNode, TKDockingDirection direction, CRect rc);
  void SetTabbedContainer(CTKDockingPaneTabbedContainer* pTabbed);
  // Moves the panel (from a drag): it goes last in the layout's node list,
  // so it keeps its place when the side is arranged again.
  void SetPanelRect(TKDockingDirection direction, CRect rc);
  // The caption's thickness (height for top and bottom panels, width for
  // left and right ones).
  int GetCaptionSize() const;
  CString GetTitle() const;
  CTKDockingPaneTabbedContainer* GetTabbedContainer() const { return m_pTabbed; }
  TKDockingDirection GetDirection() const { return m_direction; }
  CRect GetPanelRect() const { return m_rcWindow; }
  BOOL IsActive() const { return m_bActive; }
  BOOL IsRollUp() const { return m_bRollUp; }
  BOOL IsExpanded() const { return m_bExpanded; }
  BOOL IsCollapsing() const { return m_bCollapsing; }
  // Roll-up on or off (the pin); each pane is asked first.
  void ToggleRollUp() override;
  // A rolled-up panel opens to its full thickness (hover, a click, a pane
  // shown in it).
  void Expand();
  // The manager's action for every pane; TRUE when one refuses.
  BOOL NotifyActionForPanes(TKDockingPaneAction action);
  // The caption strip of the window (client coordinates).
  CRect GetCaptionRect() const;

  // Arranges every side panel of the layout along its side over the client
  // node's rectangle (the end of every real layout pass).
  static void RepositionSidePanels(CTKDockingPaneLayout* pLayout);

  // One panel of a side while it is arranged: its start and length along
  // the side, its thickness away from it, its place in the node list.
  struct ArrangeItem {
    int start;
    int length;
    int index;
    int thickness;
    CTKDockingPaneSidePanel* pPanel;
  };
  // Puts the items (in node-list order) along a side of the length without
  // overlapping; answers them sorted by start.
  static std::vector<ArrangeItem> Arrange(std::vector<ArrangeItem> items, int sideLength);

 protected:
  void PostNcDestroy() override {}  // the layout owns the object
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;
  BOOL CreatePanelWindow();
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  LRESULT OnNcHitTest(CPoint point);
  void OnNcLButtonDown(UINT nHitTest, CPoint point);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnRButtonUp(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnMouseLeave();
  void OnMouseHover(UINT nFlags, CPoint point);
  void OnTimer(UINT_PTR nIDEvent);
  void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

  CTKDockingPaneCaptionButton* HitTestCaptionButton(CPoint point) const;
  // Closes each pane that may be closed (actions 2 and 3).
  void ClosePanes();
  void CloseFromCaption() override { ClosePanes(); }
  void UpdateCaptionButtons();
  void LeaveTick();
  void CollapseStep();
  // Stops a running collapse (action 11).
  void StopCollapse();
  // The full place cut to the thickness, its outer edge against the side.
  CRect ThicknessRect(int nThickness) const;
  int FullThickness() const;
  // The window at the thickness, its outer edge against the side.
  void SetThickness(int nThickness);

  // The sizing loop on the edges of the hit code.
  void TrackSize(UINT nHitTest, CPoint ptScreen);
  // Lays the container out inside the caption.
  void LayoutContainer();
  // The client area the panels lie over (site coordinates), margins taken off.
  static CRect SideArea(CTKDockingPaneLayout* pLayout);

  CTKDockingPaneTabbedContainer* m_pTabbed = nullptr;  // also m_lstPanes' only entry
  BOOL m_bActive = FALSE;
  BOOL m_bPositioning = FALSE;
  TKDockingDirection m_direction = TKDockingDirection::Left;  // "Direction"
  int m_nArrangeIndex = 0;
  int m_nStepsCount = 1;
  int m_nStep = 0;
  CTKDockingPaneStayOpen m_stayOpen;
  BOOL m_bRollUp = FALSE;    // "Collapsed"
  BOOL m_bExpanded = FALSE;  // by hover, while rolled up
  BOOL m_bCollapsing = FALSE;
  // Where the arrangement put the panel at its full thickness (site
  // coordinates): a collapse shrinks it from there towards its side.
  CRect m_rcFull{0, 0, 0, 0};
  // Cleared when the panel is deleted; loops that dispatch messages keep
  // a copy, so a handler that removes the panel ends them.
  std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
