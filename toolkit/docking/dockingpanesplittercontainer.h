// The splitter container lines its children up side by side (horizontal)
// or one above the other and shares its rectangle among them by their
// docking sizes; a bar window between neighbours moves space from one to
// the other.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/base/cmdtarget.h"
#include "platform/framework/afxmsg.h"
#include "toolkit/docking/dockingpanebase.h"

class CTKDockingPaneSplitterContainer;

// A bar between two children of a splitter container (or, without a
// container, one of the frame's margin bars).
class CTKDockingPaneSplitterWnd : public CWnd {
 public:
  static constexpr const char16_t* kWindowClass = u"TKDockingPaneSplitter";

  CTKDockingPaneSplitterWnd();
  ~CTKDockingPaneSplitterWnd() override;

  using CWnd::Create;
  BOOL Create(CTKDockingPaneManager* pManager, BOOL bHorizontal, CWnd* pParent);
  void Init(CTKDockingPaneSplitterContainer* pContainer, CTKDockingPaneBase* pFirst, CTKDockingPaneBase* pSecond);
  // A bar lying between containers stacked vertically.
  BOOL IsHorizontal() const { return m_bHorizSplitter; }
  CTKDockingPaneSplitterContainer* GetContainer() const { return m_pContainer; }
  CTKDockingPaneBase* GetFirst() const { return m_pFirst; }
  CTKDockingPaneBase* GetSecond() const { return m_pSecond; }
  CTKDockingPaneManager* GetDockingPaneManager() const { return m_pManager; }
  // The range the bar's leading edge may move in (screen coordinates along
  // the split direction, low in x, high in y); FALSE when it cannot move.
  BOOL GetTrackingBounds(int* pLow, int* pHigh) const;
  // Shares the two neighbours' docking sizes as a bar at `position`
  // (screen coordinates along the split direction) shares them.
  void ApplyPosition(int position);

 protected:
  void OnPaint();
  LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
  BOOL OnEraseBkgnd(CDC* pDC);
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

  void TrackLive(CPoint point, int low, int high);
  CRect GetNeighboursRect() const;

  CTKDockingPaneSplitterContainer* m_pContainer = nullptr;
  CTKDockingPaneBase* m_pFirst = nullptr;
  CTKDockingPaneBase* m_pSecond = nullptr;
  CTKDockingPaneManager* m_pManager = nullptr;
  HCURSOR m_hCursor = nullptr;
  BOOL m_bHorizSplitter = FALSE;
};

class CTKDockingPaneSplitterContainer : public CCmdTarget, public CTKDockingPaneBaseContainer {
 public:
  explicit CTKDockingPaneSplitterContainer(CTKDockingPaneLayout* pLayout);
  ~CTKDockingPaneSplitterContainer() override;

  // ---- node operations ----
  void GetMinMaxInfo(MINMAXINFO* pMinMaxInfo) const override;
  void OnSizeParent(CWnd* pSite, CRect rect, AFX_SIZEPARENTPARAMS* pParams) override;
  void RemovePane(CTKDockingPaneBase* pChild) override;
  void OnChildContainerChanged(CTKDockingPaneBase* pChild) override;
  void OnParentContainerChanged(CTKDockingPaneBase* pParent) override;
  void Copy(CTKDockingPaneBase* pSource, CNodeMap* pMap, DWORD dwIgnoredOptions) override;
  BOOL DoPropExchange(CTKPropExchange* pPX) override;
  void DeletePane() override;

  // ---- own operations ----
  void Init(CTKDockingPaneBase* pFirst, BOOL bHoriz, CWnd* pSite);
  void InsertPane(CTKDockingPaneBase* pNode, CTKDockingPaneBase* pNeighbour, BOOL bAfter);
  void ReplacePane(CTKDockingPaneBase* pOld, CTKDockingPaneBase* pNew);
  void FindChildren(TKDockingPaneType type, CTKDockingPaneBaseList* pList) const;
  BOOL IsBefore(const CTKDockingPaneBase* pNode, const CTKDockingPaneBase* pStop) const;
  CRect CalcDockingRect(CTKDockingPaneBase* pNode, TKDockingDirection direction, CTKDockingPaneBase* pNeighbour);
  void RebuildSplitters();
  BOOL IsHorizontal() const { return m_bHoriz; }
  void SetHorizontal(BOOL bHoriz) { m_bHoriz = bHoriz; }
  const std::vector<CTKDockingPaneSplitterWnd*>& GetSplitters() const { return m_lstSpliters; }
  // Counts the rebuilds of the bars: a bar that tracks the mouse learns by
  // it whether it still exists when its loop ends.
  unsigned GetSplittersGeneration() const { return m_nSplittersGeneration; }

  // The size distribution over nodes in a rectangle (the layout pass, the
  // drag preview and the tests share it): each node's rectangle, in order.
  // With bApply the client holder's docking size follows what it gets.
  static std::vector<CRect> DistributeSizes(const CTKDockingPaneBaseList& nodes, CRect rect, BOOL bHoriz, int nGap,
                                            CTKDockingPaneManager* pManager, BOOL bApply);
  // What DistributeSizes reads of each node (its limits, whether it holds
  // the client), kept while the scope's owner asks many distributions of a
  // tree that does not change meanwhile (a drag's docking rectangles); the
  // owner empties it whenever the tree may have changed.
  struct LimitsEntry {
    MINMAXINFO limits{};
    BOOL bLimits = FALSE;
    int nHoldsClient = -1;  // not asked yet
    int nEmpty = -1;        // not asked yet
  };
  using LimitsCache = std::unordered_map<const CTKDockingPaneBase*, LimitsEntry>;
  class LimitsCacheScope {
   public:
    explicit LimitsCacheScope(LimitsCache* pCache);
    ~LimitsCacheScope();
    LimitsCacheScope(const LimitsCacheScope&) = delete;
    LimitsCacheScope& operator=(const LimitsCacheScope&) = delete;

   private:
    LimitsCache* m_pPrevious;
  };

 protected:
  std::vector<CTKDockingPaneSplitterWnd*> m_lstSpliters;  // owned
  BOOL m_bHoriz = FALSE;
  BOOL m_bRecalcLayout = FALSE;  // laying out its children
  unsigned m_nSplittersGeneration = 0;
};
