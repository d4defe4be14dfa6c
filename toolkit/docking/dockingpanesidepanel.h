// A side panel: a child window of the site lying over the frame's client
// area along one of its sides, holding one tabbed container under a caption
// of its own. Several panels may share a side; the arrangement puts them
// along it without overlapping (the one moved last keeps its place, the
// others make room, and when they do not fit all are shortened in
// proportion). A panel sizes on its inner edge and on the edges across its
// side, never on the edge against the side.
#pragma once

#include <vector>

#include "platform/framework/afxmsg.h"
#include "platform/framework/afxwnd.h"
#include "toolkit/docking/dockingpanebase.h"

class CTKDockingPaneTabbedContainer;

class CTKDockingPaneSidePanel : public CWnd, public CTKDockingPaneBaseContainer {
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
  void GetMinMaxInfo(MINMAXINFO* pMinMaxInfo) const override;
  void OnChildContentChanged(BOOL bRelayout) override;
  void OnFocusChanged() override;
  void OnChildContainerChanged(CTKDockingPaneBase* pChild) override;
  void SetDockingSite(CWnd* pSite) override;
  void RemovePane(CTKDockingPaneBase* pChild) override;
  void Copy(CTKDockingPaneBase* pSource, CNodeMap* pMap, DWORD dwIgnoredOptions) override;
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
  BOOL CreatePanelWindow();
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  LRESULT OnNcHitTest(CPoint point);
  void OnNcLButtonDown(UINT nHitTest, CPoint point);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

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
  BOOL m_bRollUp = FALSE;  // "Collapsed"
  BOOL m_bExpanded = FALSE;
};
