// The auto-hide panel: a strip along one side of the frame that shows the
// panes hidden from that side as tabs, one group of tabs per hidden
// container. Hovering over or clicking a tab slides its pane out in a
// CTKDockingPaneAutoHideWnd over the frame's other content.
#pragma once

#include <memory>
#include <vector>

#include "platform/framework/afxole.h"
#include "platform/framework/afxmsg.h"
#include "toolkit/docking/dockingpanebase.h"
#include "toolkit/tabmanager/tabmanager.h"

class CTKDockingPane;
class CTKDockingPaneAutoHideWnd;
class CTKDockingPaneTabbedContainer;
class CTKTabPaintManager;

class CTKDockingPaneAutoHidePanel : public CWnd, public CTKDockingPaneBaseContainer, public CTKTabManager {
 public:
  static constexpr const char16_t* kWindowClass = u"TKDockingPaneAutoHidePanel";
  // The room between two groups beyond the look's header margins.
  static constexpr int kGroupGap = 8;
  // How long a drag must rest on a tab before it slides out (drag-over
  // activation 2).
  static constexpr DWORD kDragOverDelay = 300;

  // The tabs of one hidden container; each item's data is its pane.
  class CAutoHidePanelTabManager : public CTKTabManager {
   public:
    explicit CAutoHidePanelTabManager(CTKDockingPaneAutoHidePanel* pPanel) : m_pPanel(pPanel) {}
    CTKTabPaintManager* GetPaintManager() const override;
    void Reposition() override;
    void RedrawControl(const RECT* lpRect, BOOL bAnimate) override;
    BOOL DrawIcon(CDC* pDC, CPoint pt, CTKTabManagerItem* pItem, BOOL bDraw, CSize* pszIcon) override;
    TKTabPosition GetPosition() const override;
    CRect m_rcGroup{0, 0, 0, 0};  // where the group was laid out (panel client)
    CTKDockingPaneTabbedContainer* m_pContainer = nullptr;

   private:
    CTKDockingPaneAutoHidePanel* m_pPanel;
  };
  using CAutoHidePanelTabManagersArray = std::vector<std::unique_ptr<CAutoHidePanelTabManager>>;

  // A drag resting on a tab slides its pane out; nothing is ever dropped.
  class CPanelDropTarget : public COleDropTarget {
   public:
    explicit CPanelDropTarget(CTKDockingPaneAutoHidePanel* pPanel) : m_pPanel(pPanel) {}
    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;

   private:
    CTKDockingPaneAutoHidePanel* m_pPanel;
    DWORD m_dwHoverStarted = 0;  // 0: not resting; (DWORD)-1: the delay has run out
    CPoint m_ptHover{-1, -1};
  };

  explicit CTKDockingPaneAutoHidePanel(CTKDockingPaneLayout* pLayout);
  ~CTKDockingPaneAutoHidePanel() override;

  // ---- node operations ----
  HWND GetPaneHwnd() const override { return m_hWnd; }
  void OnChildContainerChanged(CTKDockingPaneBase* pChild) override;
  void RemovePane(CTKDockingPaneBase* pChild) override;
  void Copy(CTKDockingPaneBase* pSource, CNodeMap* pMap, DWORD dwIgnoredOptions) override;
  BOOL DoPropExchange(CTKPropExchange* pPX) override;
  void DeletePane() override;
  void Invalidate() override;

  // ---- own operations ----
  using CWnd::Create;
  BOOL Create(CWnd* pParent);
  // Takes the strip of the panel's side off the frame rectangle; with
  // bApply the window moves there. An empty panel takes no room.
  void OnLayout(CRect& rcFrame, BOOL bApply);
  void AddContainer(CTKDockingPaneTabbedContainer* pContainer);
  void RemoveContainer(CTKDockingPaneTabbedContainer* pContainer);
  // Slides the pane out (activated: with the focus); the open window, or
  // none when the owner refused or the pane was already sliding back.
  CTKDockingPaneAutoHideWnd* ShowPane(CTKDockingPane* pPane, BOOL bActivate);
  void CloseActiveWindow(BOOL bDelayed);
  // The layout is going: the open window closes without asking anyone.
  void DiscardActiveWindow();
  // The pane of the tab under the point (panel client coordinates).
  CTKDockingPane* HitTestPane(CPoint pt) const;
  void RepositionTabs(CDC* pDC, CRect rc);
  TKTabPosition GetTabPosition() const;
  int GetPanelThickness() const;

  int GetDirection() const { return m_nDirection; }
  void SetDirection(int nDirection) { m_nDirection = nDirection; }
  CTKDockingPaneAutoHideWnd* GetActiveWnd() const { return m_pActiveWnd; }
  // The window tells the panel it is gone (only when it is the open one).
  void ForgetActiveWnd(const CTKDockingPaneAutoHideWnd* pWnd) {
    if (m_pActiveWnd == pWnd) m_pActiveWnd = nullptr;
  }
  const CAutoHidePanelTabManagersArray& GetTabGroups() const { return m_arrTabManagers; }
  CRect GetPanelRect() const { return m_rcPanel; }

  // ---- the panel's own tab manager: only its navigation buttons ----
  void Reposition() override;
  CTKTabPaintManager* GetPaintManager() const override;
  void RedrawControl(const RECT* lpRect, BOOL bAnimate) override;
  BOOL DrawIcon(CDC* pDC, CPoint pt, CTKTabManagerItem* pItem, BOOL bDraw, CSize* pszIcon) override;
  int GetItemsLength() const override { return m_nLength; }

 protected:
  void PostNcDestroy() override {}  // the layout owns the object
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Paint(CDC* pDC);
  void OnPanelMouseMove(CPoint pt);
  void OnPanelHover(CPoint pt);
  void OnPanelLButtonDown(CPoint pt);
  void OnPanelRButton(CPoint pt, BOOL bDown);

  CRect m_rcPanel{0, 0, 0, 0};
  CTKDockingPaneAutoHideWnd* m_pActiveWnd = nullptr;
  int m_nDirection = 0;  // 0 left, 1 right, 2 top, 3 bottom
  CAutoHidePanelTabManagersArray m_arrTabManagers;
  std::unique_ptr<CPanelDropTarget> m_pDropTarget;
  int m_nScrollOffset = 0;
  int m_nLength = 0;
  friend class CTKDockingPaneAutoHideWnd;
};
