// The splitter container: the size distribution among its children, the
// layout pass and the bars between neighbours.
#include "toolkit/docking/dockingpanesplittercontainer.h"

#include <algorithm>
#include <cstdint>

#include "toolkit/common/propexchange.h"
#include "toolkit/docking/dockingpaneclientcontainer.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanepaintmanager.h"

namespace {

// These two pick the axis along which the children follow one another, so one distribution routine
// serves both orientations.
LONG AlongMin(const MINMAXINFO& info, BOOL bHoriz) { return bHoriz ? info.ptMinTrackSize.x : info.ptMinTrackSize.y; }
LONG AlongMax(const MINMAXINFO& info, BOOL bHoriz) { return bHoriz ? info.ptMaxTrackSize.x : info.ptMaxTrackSize.y; }

// The cache of the innermost scope on this thread, if any.
thread_local CTKDockingPaneSplitterContainer::LimitsCache* t_pLimitsCache = nullptr;

// A node's limits, from the scope's cache when there is one. The entry is
// held by reference: reading a container's limits adds its children's.
void ReadLimits(const CTKDockingPaneBase* pNode, MINMAXINFO* pInfo) {
  if (!t_pLimitsCache) {
    pNode->GetMinMaxInfo(pInfo);
    return;
  }
  // The reference is used after a nested read may have added entries. This needs a map type that
  // leaves its elements in place on insertion, as std::map and std::unordered_map do.
  auto [it, bNew] = t_pLimitsCache->try_emplace(pNode);
  CTKDockingPaneSplitterContainer::LimitsEntry& entry = it->second;
  // An entry can exist without limits, because HoldsClient and IsEmptyNode create entries too; a
  // new entry is therefore not the only one that must be filled.
  if (bNew || !entry.bLimits) {
    pNode->GetMinMaxInfo(&entry.limits);
    entry.bLimits = TRUE;
  }
  *pInfo = entry.limits;
}

// Whether the node holds the client: with a cache, by the client's chain
// of parents (as deep as the tree, not as wide).
BOOL HoldsClient(const CTKDockingPaneBase* pNode, const CTKDockingPaneBase* pClient) {
  if (!t_pLimitsCache) return pNode->ContainsPane(pClient);
  CTKDockingPaneSplitterContainer::LimitsEntry& entry = (*t_pLimitsCache)[pNode];
  // A negative value means not asked yet. The answer is stored per node and not per client, so one
  // cache must serve a single client.
  if (entry.nHoldsClient < 0) {
    entry.nHoldsClient = 0;
    for (const CTKDockingPaneBase* p = pClient; p && !entry.nHoldsClient; p = p->GetContainer())
      entry.nHoldsClient = p == pNode ? 1 : 0;
  }
  return entry.nHoldsClient;
}

BOOL IsEmptyNode(const CTKDockingPaneBase* pNode) {
  if (!t_pLimitsCache) return pNode->IsEmpty();
  CTKDockingPaneSplitterContainer::LimitsEntry& entry = (*t_pLimitsCache)[pNode];
  if (entry.nEmpty < 0) entry.nEmpty = pNode->IsEmpty() ? 1 : 0;
  return entry.nEmpty;
}

}  // namespace

CTKDockingPaneSplitterContainer::LimitsCacheScope::LimitsCacheScope(LimitsCache* pCache)
    : m_pPrevious(t_pLimitsCache) {
  // Scopes nest: the new cache hides the outer one until the scope ends, and a null cache turns
  // caching off for that time. Entries are not refreshed here, so limits and emptiness must stay
  // the same while a cache is in use.
  t_pLimitsCache = pCache;
}

// Puts the outer cache back, which needs scopes to end in the reverse order of their start, as
// local objects do.
CTKDockingPaneSplitterContainer::LimitsCacheScope::~LimitsCacheScope() { t_pLimitsCache = m_pPrevious; }

CTKDockingPaneSplitterContainer::CTKDockingPaneSplitterContainer(CTKDockingPaneLayout* pLayout)
    : CTKDockingPaneBaseContainer(TKDockingPaneType::SplitterContainer, pLayout) {}

CTKDockingPaneSplitterContainer::~CTKDockingPaneSplitterContainer() {
  // The container owns its bars; each window is destroyed before its object is deleted.
  for (CTKDockingPaneSplitterWnd* pSplitter : m_lstSpliters) {
    pSplitter->DestroyWindow();
    delete pSplitter;
  }
  m_lstSpliters.clear();
}

void CTKDockingPaneSplitterContainer::DeletePane() { ReleaseLayoutReference(this); }

// ---- size distribution ---------------------------------------------------------------------------

std::vector<CRect> CTKDockingPaneSplitterContainer::DistributeSizes(const CTKDockingPaneBaseList& nodes, CRect rect,
                                                                    BOOL bHoriz, int nGap,
                                                                    CTKDockingPaneManager* pManager, BOOL bApply) {
  // Works in four steps: docking sizes are cut to the limits, the child holding the client takes
  // the spare room, children whose proportional share breaks a limit are fixed at it, and the
  // rectangles are laid out in order. With bApply FALSE no node is changed, which lets
  // CalcDockingRect use it as a preview.
  const size_t count = nodes.size();
  std::vector<CRect> result(count, CRect(0, 0, 0, 0));
  if (count == 0) return result;
  // Lengths are 64-bit: docking sizes times the available space overflow 32 bits.
  std::vector<std::int64_t> length(count, 0);
  std::vector<MINMAXINFO> limits(count);
  CTKDockingPaneLayout* pLayout = nodes.front()->GetLayout();
  const CTKDockingPaneBase* pClient = nullptr;
  if (pLayout && pLayout->GetClientContainer()) pClient = pLayout->GetClientContainer();
  const BOOL bHideClient = pManager && pManager->m_bHideClient;
  int holder = -1;
  std::int64_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    CTKDockingPaneBase* pNode = nodes[i];
    ReadLimits(pNode, &limits[i]);
    const CSize docking = pNode->GetDockingSize();
    std::int64_t len = bHoriz ? docking.cx : docking.cy;
    const std::int64_t lo = AlongMin(limits[i], bHoriz), hi = AlongMax(limits[i], bHoriz);
    len = std::min(len, hi);
    len = std::max(len, lo);  // the minimum wins over the maximum
    // The first child that holds the client becomes the holder. Its own size is set to zero, so
    // that total counts the other children alone. While the client is hidden, a child qualifies
    // only if its docking size is zero both ways.
    if (holder < 0 && pClient && HoldsClient(pNode, pClient) &&
        (!bHideClient || (docking.cx == 0 && docking.cy == 0))) {
      holder = static_cast<int>(i);
      len = 0;
      if (bApply) pNode->SetDockingSize(CSize(0, 0));
    }
    length[i] = len;
    total += len;
  }
  const std::int64_t extent = bHoriz ? rect.Width() : rect.Height();
  // Two children in an extent of 404 with a gap of 4 share 400.
  std::int64_t available = extent - static_cast<std::int64_t>(count - 1) * nGap;
  // With 1000 available and other children asking for 200, the holder gets 800. When the others
  // already ask for everything or more, it stays at zero and is raised later to its minimum if it
  // has one.
  if (holder >= 0 && total < available) {
    length[static_cast<size_t>(holder)] = available - total;
    if (bApply) {
      CSize docking = nodes[static_cast<size_t>(holder)]->GetDockingSize();
      (bHoriz ? docking.cx : docking.cy) = static_cast<LONG>(available - total);
      nodes[static_cast<size_t>(holder)]->SetDockingSize(docking);
    }
    // Now total equals available, so each proportional share is exactly the child's own length and
    // the other children keep their docking sizes.
    total = available;
  }
  if (available > 0) {
    // Children whose share falls outside their limits are fixed at the
    // limit (stored negated); the others share what is left.
    for (size_t i = 0; i < count;) {
      // Skips children already fixed, and avoids a division by zero when no length is left to
      // share by.
      if (length[i] < 0 || total == 0) {
        ++i;
        continue;
      }
      const std::int64_t share = available * length[i] / total;
      const std::int64_t lo = AlongMin(limits[i], bHoriz), hi = AlongMax(limits[i], bHoriz);
      if (share >= lo && share <= hi) {
        ++i;
        continue;
      }
      // Example with 400 available: lengths 150 (also its minimum) and 300 make a total of 450, so
      // the first share is 133. It is fixed at 150, which leaves 250 for the second child.
      const std::int64_t limit = share < lo ? lo : hi;
      total -= length[i];
      available -= limit;
      length[i] = -limit;
      // The limits need more than there is. With 100 left and a limit of 150, available becomes
      // -50 and this child gets the last 100; children not yet fixed end up with nothing.
      if (available < 0) {
        length[i] = -(limit + available);
        available = 0;
        break;
      }
      // Fixing a child changes both total and available, so shares accepted earlier may no longer
      // fit and are tested again from the start.
      i = 0;
    }
  } else {
    // When the gaps alone use up the extent, zero keeps the sizes below from turning negative.
    available = std::max<std::int64_t>(available, 0);
  }
  // Placement: the last child always ends at the far edge.
  std::int64_t start = bHoriz ? rect.left : rect.top;
  const std::int64_t farEdge = bHoriz ? rect.right : rect.bottom;
  for (size_t i = 0; i < count; ++i) {
    std::int64_t size = 0;
    if (length[i] < 0) {
      size = -length[i];
    } else if (length[i] >= 1 && total > 0) {
      // Each child's part is taken out of both total and available, so rounding losses pass on to
      // the next child. Three equal lengths in 100 give 33, 33 and 34.
      size = available * length[i] / total;
      total -= length[i];
      available = std::max<std::int64_t>(available - size, 0);
    }
    std::int64_t end = i + 1 == count ? farEdge : start + size;
    // Gaps can push the start past the far edge in a narrow rectangle; the child then gets an
    // empty rectangle, not an inverted one.
    if (end < start) end = start;
    CRect& rc = result[i];
    if (bHoriz) rc = CRect(static_cast<int>(start), rect.top, static_cast<int>(end), rect.bottom);
    else rc = CRect(rect.left, static_cast<int>(start), rect.right, static_cast<int>(end));
    start = end + nGap;
  }
  return result;
}

// ---- node operations -----------------------------------------------------------------------------

void CTKDockingPaneSplitterContainer::GetMinMaxInfo(MINMAXINFO* pMinMaxInfo) const {
  // The base values stay in force when no child has content; otherwise the first child with
  // content replaces them.
  CTKDockingPaneBase::GetMinMaxInfo(pMinMaxInfo);
  CTKDockingPanePaintManager* pPaintManager = GetPaintManager();
  const LONG gap = pPaintManager ? pPaintManager->GetSplitterGap() : 0;
  int nonEmpty = 0;
  for (CTKDockingPaneBase* pChild : m_lstPanes) {
    if (IsEmptyNode(pChild)) continue;
    MINMAXINFO info;
    ReadLimits(pChild, &info);
    if (nonEmpty++ == 0) {
      pMinMaxInfo->ptMinTrackSize = info.ptMinTrackSize;
      pMinMaxInfo->ptMaxTrackSize = info.ptMaxTrackSize;
      continue;
    }
    // Along the row limits add up. Across it children share one size, so the largest minimum and
    // the smallest maximum count. Minimums of 100 by 50 and 80 by 70 with a gap of 4 give 184 by
    // 70.
    if (m_bHoriz) {
      pMinMaxInfo->ptMinTrackSize.x += info.ptMinTrackSize.x;
      pMinMaxInfo->ptMaxTrackSize.x += info.ptMaxTrackSize.x;
      pMinMaxInfo->ptMinTrackSize.y = std::max(pMinMaxInfo->ptMinTrackSize.y, info.ptMinTrackSize.y);
      pMinMaxInfo->ptMaxTrackSize.y = std::min(pMinMaxInfo->ptMaxTrackSize.y, info.ptMaxTrackSize.y);
    } else {
      pMinMaxInfo->ptMinTrackSize.y += info.ptMinTrackSize.y;
      pMinMaxInfo->ptMaxTrackSize.y += info.ptMaxTrackSize.y;
      pMinMaxInfo->ptMinTrackSize.x = std::max(pMinMaxInfo->ptMinTrackSize.x, info.ptMinTrackSize.x);
      pMinMaxInfo->ptMaxTrackSize.x = std::min(pMinMaxInfo->ptMaxTrackSize.x, info.ptMaxTrackSize.x);
    }
  }
  if (nonEmpty > 1) {
    // Empty children have no bar, so gaps are counted between children with content only.
    const LONG gaps = (nonEmpty - 1) * gap;
    (m_bHoriz ? pMinMaxInfo->ptMinTrackSize.x : pMinMaxInfo->ptMinTrackSize.y) += gaps;
    (m_bHoriz ? pMinMaxInfo->ptMaxTrackSize.x : pMinMaxInfo->ptMaxTrackSize.y) += gaps;
  }
}

void CTKDockingPaneSplitterContainer::OnSizeParent(CWnd* pSite, CRect rect, AFX_SIZEPARENTPARAMS* pParams) {
  m_pDockingSite = pSite;
  // Kept for CalcDockingRect, which works out its preview inside the rectangle of the last pass.
  m_rcWindow = rect;
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  CTKDockingPaneBaseList nonEmpty;
  for (CTKDockingPaneBase* pChild : m_lstPanes) {
    if (!pChild->IsEmpty()) {
      nonEmpty.push_back(pChild);
      continue;
    }
    // An empty child (the hidden client, a container being emptied) takes no room.
    pChild->OnSizeParent(pSite, CRect(0, 0, 0, 0), nullptr);
  }
  // The client may lie deep inside a child that has other content and is therefore not empty, so
  // it is given its empty rectangle directly.
  if (pManager && pManager->m_bHideClient && m_pLayout && m_pLayout->GetClientContainer()) {
    CTKDockingPaneBase* pClient = m_pLayout->GetClientContainer();
    for (CTKDockingPaneBase* pChild : m_lstPanes)
      if (pChild->ContainsPane(pClient)) pClient->OnSizeParent(pSite, CRect(0, 0, 0, 0), pParams);
  }
  if (nonEmpty.empty()) return;
  // A single child fills the rectangle without a distribution, so its stored docking size is left
  // alone.
  if (nonEmpty.size() == 1) {
    nonEmpty.front()->OnSizeParent(pSite, rect, pParams);
    return;
  }
  // Stops a pass that starts inside this one. While the flag is set RebuildSplitters does nothing
  // either, so the bar list keeps its entries during the loop.
  if (m_bRecalcLayout) return;
  m_bRecalcLayout = TRUE;
  CTKDockingPanePaintManager* pPaintManager = GetPaintManager();
  const int gap = pPaintManager ? pPaintManager->GetSplitterGap() : 0;
  const int overlap = pPaintManager ? pPaintManager->GetSplitterOverlap() : 0;
  const std::vector<CRect> rects = DistributeSizes(nonEmpty, rect, m_bHoriz, gap, pManager, TRUE);
  for (size_t i = 0; i < nonEmpty.size(); ++i) {
    // Bar i stands between children i and i + 1 with content, the order in which RebuildSplitters
    // makes them. The size is checked because the list may be shorter, for instance when no bars
    // could be created.
    if (i + 1 < nonEmpty.size() && pParams && pParams->hDWP && i < m_lstSpliters.size()) {
      CRect rcBar = rect;
      if (m_bHoriz) {
        // With a child ending at 200, a gap of 4 and an overlap of 1, the bar covers 199 to 205;
        // the intersection below keeps it inside the container.
        rcBar.left = rects[i].right - overlap;
        rcBar.right = rects[i].right + gap + overlap;
      } else {
        rcBar.top = rects[i].bottom - overlap;
        rcBar.bottom = rects[i].bottom + gap + overlap;
      }
      rcBar.IntersectRect(rcBar, rect);
      CTKDockingPaneSplitterWnd* pBar = m_lstSpliters[i];
      // The bar goes to the top of the window order, since its overlap lies over the edges of both
      // neighbours.
      if (pBar->GetSafeHwnd()) {
        ::SetWindowPos(pBar->GetSafeHwnd(), HWND_TOP, rcBar.left, rcBar.top, rcBar.Width(), rcBar.Height(),
                       SWP_NOACTIVATE);
        pBar->Invalidate(FALSE);
      }
    }
    nonEmpty[i]->OnSizeParent(pSite, rects[i], pParams);
  }
  m_bRecalcLayout = FALSE;
}

void CTKDockingPaneSplitterContainer::RemovePane(CTKDockingPaneBase* pChild) {
  auto it = std::find(m_lstPanes.begin(), m_lstPanes.end(), pChild);
  // A node that is not a child is ignored, so a repeated removal does no harm.
  if (it == m_lstPanes.end()) return;
  m_lstPanes.erase(it);
  RebuildSplitters();
  if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) pManager->RecalcFrameLayout(this, TRUE);
  if (m_pParentContainer) m_pParentContainer->OnChildContainerChanged(this);
  // A container that has lost its last child takes itself out of its parent, which may go on
  // upwards in the same way.
  if (m_lstPanes.empty() && m_pParentContainer) m_pParentContainer->RemovePane(this);
  // The node is unlinked here but not deleted; until this line it still names this container as
  // its parent.
  pChild->SetParentContainer(nullptr);
}

void CTKDockingPaneSplitterContainer::OnChildContainerChanged(CTKDockingPaneBase*) {
  // The news goes up the tree first; afterwards this container renews its own bars and asks for a
  // layout pass.
  if (m_pParentContainer) m_pParentContainer->OnChildContainerChanged(this);
  RebuildSplitters();
  if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) pManager->RecalcFrameLayout(this, TRUE);
}

void CTKDockingPaneSplitterContainer::OnParentContainerChanged(CTKDockingPaneBase* pParent) {
  // Without a parent the old site is kept. The bars are created on the site, so they are rebuilt
  // once it is known, and then the children are told.
  m_pDockingSite = pParent ? pParent->GetDockingSite() : m_pDockingSite;
  RebuildSplitters();
  for (CTKDockingPaneBase* pChild : m_lstPanes) pChild->OnParentContainerChanged(this);
}

void CTKDockingPaneSplitterContainer::Copy(CTKDockingPaneBase* pSource, CNodeMap* pMap, DWORD dwIgnoredOptions) {
  // The cast is not checked: the source must be a splitter container.
  auto* pFrom = static_cast<CTKDockingPaneSplitterContainer*>(pSource);
  m_bHoriz = pFrom->m_bHoriz;
  if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) m_pDockingSite = pManager->GetSite();
  // The loop runs over a copy of the list, so it does not depend on the source's list staying the
  // same while children are cloned.
  const CTKDockingPaneBaseList children = pFrom->m_lstPanes;
  for (CTKDockingPaneBase* pChild : children) {
    // Without a map empty children are left out of the copy; with one they are cloned too.
    if (!pMap && pChild->IsEmpty()) continue;
    CTKDockingPaneBase* pClone = pChild->Clone(m_pLayout, pMap, dwIgnoredOptions);
    if (!pClone) continue;
    m_lstPanes.push_back(pClone);
    pClone->SetParentContainer(this);
    pClone->SetDockingSite(m_pDockingSite);
  }
  m_szDocking = pFrom->m_szDocking;
  m_rcWindow = pFrom->m_rcWindow;
  RebuildSplitters();
}

// ---- own operations ------------------------------------------------------------------------------

void CTKDockingPaneSplitterContainer::Init(CTKDockingPaneBase* pFirst, BOOL bHoriz, CWnd* pSite) {
  m_pDockingSite = pSite;
  m_bHoriz = bHoriz;
  m_lstPanes.push_back(pFirst);
  pFirst->SetParentContainer(this);
  // The new container takes over its first child's docking size, so it asks for the same room in
  // its parent as that child did.
  m_szDocking = pFirst->GetDockingSize();
}

void CTKDockingPaneSplitterContainer::InsertPane(CTKDockingPaneBase* pNode, CTKDockingPaneBase* pNeighbour,
                                                 BOOL bAfter) {
  auto it = std::find(m_lstPanes.begin(), m_lstPanes.end(), pNeighbour);
  // A neighbour that is not a child, null included, puts the node at the end or at the beginning,
  // depending on bAfter. Otherwise the iterator moves past the neighbour for an insertion after
  // it, because insert places the node in front of it.
  if (it == m_lstPanes.end()) it = bAfter ? m_lstPanes.end() : m_lstPanes.begin();
  else if (bAfter) ++it;
  m_lstPanes.insert(it, pNode);
  pNode->SetParentContainer(this);
  pNode->SetDockingSite(m_pDockingSite);
  if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) pManager->RecalcFrameLayout(this, TRUE);
  RebuildSplitters();
  if (m_pParentContainer) m_pParentContainer->OnChildContainerChanged(this);
  pNode->OnParentContainerChanged(this);
}

void CTKDockingPaneSplitterContainer::ReplacePane(CTKDockingPaneBase* pOld, CTKDockingPaneBase* pNew) {
  auto it = std::find(m_lstPanes.begin(), m_lstPanes.end(), pOld);
  if (it == m_lstPanes.end()) return;
  *it = pNew;
  pNew->SetParentContainer(this);
  // The new node may already have taken the old one in as its child. The old parent link is
  // cleared only while it still points here, so that new link survives.
  if (pOld->GetContainer() == this) pOld->SetParentContainer(nullptr);
  RebuildSplitters();
  if (m_pParentContainer) m_pParentContainer->OnChildContainerChanged(this);
}

void CTKDockingPaneSplitterContainer::FindChildren(TKDockingPaneType type, CTKDockingPaneBaseList* pList) const {
  // Looks at direct children only and adds to the list without emptying it first.
  for (CTKDockingPaneBase* pChild : m_lstPanes)
    if (pChild->IsType(type) && !pChild->IsEmpty()) pList->push_back(pChild);
}

BOOL CTKDockingPaneSplitterContainer::IsBefore(const CTKDockingPaneBase* pNode, const CTKDockingPaneBase* pStop) const {
  for (CTKDockingPaneBase* pChild : m_lstPanes) {
    // The stop node is tested first, so a node is not before itself. A node that is not a direct
    // child gives FALSE as well.
    if (pChild == pStop) return FALSE;
    if (pChild == pNode) return TRUE;
  }
  return FALSE;
}

CRect CTKDockingPaneSplitterContainer::CalcDockingRect(CTKDockingPaneBase* pNode, TKDockingDirection direction,
                                                       CTKDockingPaneBase* pNeighbour) {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  // The direction is converted before it is compared, so that before and after agree with the
  // order of the child list.
  if (pManager) direction = pManager->MirrorDirection(direction);
  const BOOL bAfter = direction == TKDockingDirection::Right || direction == TKDockingDirection::Bottom;
  CTKDockingPaneBaseList nodes;
  BOOL bPlaced = FALSE;
  for (CTKDockingPaneBase* pChild : m_lstPanes) {
    // The node is skipped at its present place, so moving it within the same container counts it
    // once. With children A, B and C, dropping B to the right of C gives A, C, B.
    if (pChild == pNode || IsEmptyNode(pChild)) continue;
    if (pChild == pNeighbour && !bAfter) {
      nodes.push_back(pNode);
      bPlaced = TRUE;
    }
    nodes.push_back(pChild);
    if (pChild == pNeighbour && bAfter) {
      nodes.push_back(pNode);
      bPlaced = TRUE;
    }
  }
  // Reached when the neighbour is null, empty or not a child here; the node then goes to the outer
  // end on the side asked for.
  if (!bPlaced) {
    if (bAfter) nodes.push_back(pNode);
    else nodes.insert(nodes.begin(), pNode);
  }
  CTKDockingPanePaintManager* pPaintManager = GetPaintManager();
  const int gap = pPaintManager ? pPaintManager->GetSplitterGap() : 0;
  // The same distribution as in a real pass, with FALSE so that no docking size is stored.
  const std::vector<CRect> rects = DistributeSizes(nodes, m_rcWindow, m_bHoriz, gap, pManager, FALSE);
  CRect rc(0, 0, 0, 0);
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i] == pNode) rc = rects[i];
  CWnd* pSite = GetDockingSite();
  // The rectangle is in site coordinates up to here; it is turned into screen coordinates if the
  // site has a window.
  if (pSite && pSite->GetSafeHwnd()) pSite->ClientToScreen(&rc);
  return rc;
}

void CTKDockingPaneSplitterContainer::RebuildSplitters() {
  // Not during this container's own layout pass, which walks the bar list by index, and not for a
  // user layout.
  if (m_bRecalcLayout || !m_pLayout || m_pLayout->IsUserLayout()) return;
  for (CTKDockingPaneSplitterWnd* pSplitter : m_lstSpliters) {
    pSplitter->DestroyWindow();
    delete pSplitter;
  }
  m_lstSpliters.clear();
  // Goes up whenever the bars are thrown away, so code that compares it can tell that bar pointers
  // taken earlier are no longer valid.
  ++m_nSplittersGeneration;
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  CWnd* pSite = GetDockingSite();
  if (m_lstPanes.size() < 2 || !pManager || !pSite || !pSite->GetSafeHwnd()) return;
  CTKDockingPaneBase* pPrevious = nullptr;
  for (CTKDockingPaneBase* pChild : m_lstPanes) {
    // Empty children are passed over without becoming the previous one: A, an empty child and C
    // get a single bar between A and C.
    if (pChild->IsEmpty()) continue;
    if (pPrevious) {
      auto* pBar = new CTKDockingPaneSplitterWnd();
      // A bar runs across the direction of the row, hence the negated orientation.
      pBar->Create(pManager, !m_bHoriz, pSite);
      pBar->Init(this, pPrevious, pChild);
      m_lstSpliters.push_back(pBar);
    }
    pPrevious = pChild;
  }
}

// ---- persistence ---------------------------------------------------------------------------------

BOOL CTKDockingPaneSplitterContainer::DoPropExchange(CTKPropExchange* pPX) {
  if (!CTKDockingPaneBase::DoPropExchange(pPX)) return FALSE;
  // The context travels in m_pLoadParent and is required for storing as well as for loading.
  auto* pContext = static_cast<CTKDockingPaneLayout::CExchangeContext*>(pPX->m_pLoadParent);
  if (!pContext) return FALSE;
  int count = GetChildCount();
  PropExchangeBoolDefault(pPX, u"Horiz", &m_bHoriz, FALSE);
  PropExchangeInt(pPX, u"Panes", &count);
  if (pPX->IsStoring()) {
    for (int i = 0; i < count; ++i)
      CTKDockingPaneLayout::CExchangeContext::StoreChild(pPX, i, m_lstPanes[static_cast<size_t>(i)]);
    return TRUE;
  }
  // The count comes from stored data, so it is held against the number of nodes in the context
  // before the loop relies on it.
  if (count < 0 || count > pContext->GetCount()) return FALSE;
  for (int i = 0; i < count; ++i) {
    CTKDockingPaneBase* pNode = pContext->LoadChild(pPX, i, this);
    // Splitters hold containers and the client; panes sit in tabbed containers.
    if (!pNode || !(pNode->IsType(TKDockingPaneType::TabbedContainer) ||
                    pNode->IsType(TKDockingPaneType::SplitterContainer) || pNode->IsType(TKDockingPaneType::Client)))
      return FALSE;
    // Children are linked in stored order, which is also their order on screen. No bars are made
    // here; they appear with a later RebuildSplitters.
    m_lstPanes.push_back(pNode);
    pNode->SetParentContainer(this);
  }
  return TRUE;
}
