// The layout's tree work: construction, copying, removing empty nodes,
// laying the tree out and the docking direction of a node.
#include "toolkit/docking/dockingpanelayout.h"

#include <algorithm>

#include "platform/framework/afxwnd.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpaneautohidepanel.h"
#include "toolkit/docking/dockingpaneclientcontainer.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanesidepanel.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

// A new layout is one top splitter container set up with the client. The client is made first
// because Init needs it.
CTKDockingPaneLayout::CTKDockingPaneLayout(CTKDockingPaneManager* pManager) : m_pManager(pManager) {
  m_pClient = static_cast<CTKDockingPaneClientContainer*>(pManager->CreatePaneObject(TKDockingPaneType::Client, this));
  m_pTopContainer =
      static_cast<CTKDockingPaneSplitterContainer*>(pManager->CreatePaneObject(TKDockingPaneType::SplitterContainer, this));
  m_pTopContainer->Init(m_pClient, TRUE, pManager->GetSite());
}

CTKDockingPaneLayout::~CTKDockingPaneLayout() { Free(); }

// Empties the layout but leaves it usable, which is why Copy and TakeNodes call it before they
// fill it again. The root pointers and pane entries go first, then the links between nodes, then
// the nodes themselves.
void CTKDockingPaneLayout::Free() {
  m_pTopContainer = nullptr;
  m_pClient = nullptr;
  m_lstPanes.clear();
  // A slide-out window gives its container back before anything goes.
  for (CTKDockingPaneBase* pPanel : m_wndPanels)
    if (pPanel) static_cast<CTKDockingPaneAutoHidePanel*>(pPanel)->DiscardActiveWindow();
  // Parents first would leave children pointing at freed parents while they
  // go: every node forgets its tree before any is released.
  for (CTKDockingPaneBase* pNode : m_lstNodes) {
    pNode->m_pParentContainer = nullptr;
    if (pNode->GetType() == TKDockingPaneType::TabbedContainer ||
        pNode->GetType() == TKDockingPaneType::SplitterContainer || pNode->GetType() == TKDockingPaneType::MiniWnd ||
        pNode->GetType() == TKDockingPaneType::AutoHidePanel || pNode->GetType() == TKDockingPaneType::SidePanel)
      static_cast<CTKDockingPaneBaseContainer*>(pNode)->m_lstPanes.clear();
  }
  // Taking the front node each time, and erasing it before its release, keeps the loop valid even
  // if a release changes the list.
  while (!m_lstNodes.empty()) {
    CTKDockingPaneBase* pNode = m_lstNodes.front();
    m_lstNodes.erase(m_lstNodes.begin());
    // A pane someone else still holds (an accessibility client) outlives
    // the layout: it must not reach the layout or its manager any more.
    if (pNode->IsType(TKDockingPaneType::Pane)) pNode->m_pLayout = nullptr;
    pNode->DeletePane();
  }
  m_wndPanels.fill(nullptr);
  DestroyMarginSplitters();
}

BOOL CTKDockingPaneLayout::IsValid() const {
  return m_pTopContainer && m_pClient && m_pClient->IsType(TKDockingPaneType::Client) && m_pManager;
}

// The result points into m_lstPanes itself, so do not keep it across code that adds or erases
// entries.
TK_DOCKINGPANE_INFO* CTKDockingPaneLayout::FindPaneInfo(const CTKDockingPane* pPane) {
  for (TK_DOCKINGPANE_INFO& info : m_lstPanes)
    if (info.pPane == pPane) return &info;
  return nullptr;
}

// Tells whether a tabbed container of this layout hangs in a tree that can be on screen: the main
// one, a floating frame, a side panel or an auto-hide panel. A container with no parent that is
// kept just as a place to return to gives FALSE, because it is its own root.
BOOL CTKDockingPaneLayout::IsShownHolder(const CTKDockingPaneBase* pNode) const {
  if (!pNode || !pNode->IsType(TKDockingPaneType::TabbedContainer)) return FALSE;
  if (std::find(m_lstNodes.begin(), m_lstNodes.end(), pNode) == m_lstNodes.end()) return FALSE;
  // Bounded walk upward: a chain longer than the node count loops.
  const CTKDockingPaneBase* pRoot = pNode;
  size_t nSteps = 0;
  while (pRoot->GetContainer()) {
    if (++nSteps > m_lstNodes.size()) return FALSE;
    pRoot = pRoot->GetContainer();
  }
  return pRoot == m_pTopContainer || pRoot->IsType(TKDockingPaneType::MiniWnd) ||
         pRoot->IsType(TKDockingPaneType::SidePanel) || pRoot->IsType(TKDockingPaneType::AutoHidePanel);
}

// The climb is bounded as in IsShownHolder, but a node of any type may be asked about. A floating
// frame is its own root and so counts as floating.
BOOL CTKDockingPaneLayout::IsFloatingNode(const CTKDockingPaneBase* pNode) const {
  if (!pNode) return FALSE;
  const CTKDockingPaneBase* pRoot = pNode;
  size_t nSteps = 0;
  while (pRoot->GetContainer()) {
    if (++nSteps > m_lstNodes.size()) return FALSE;
    pRoot = pRoot->GetContainer();
  }
  return pRoot->IsType(TKDockingPaneType::MiniWnd);
}

// Rebuilds the source's tree here. The clones are recorded in a map from old to new nodes, and the
// remembered pointers (client, top container, panels, holders) are then translated through it. The
// source must be another layout, because Free empties this one first.
void CTKDockingPaneLayout::Copy(const CTKDockingPaneLayout* pSource) {
  Free();
  CTKDockingPaneBase::CNodeMap map;
  const CTKDockingPaneBaseList roots = pSource->m_lstNodes;
  // Only roots are cloned here; nodes with a container come along with their root, and cloning
  // them again would duplicate them.
  for (CTKDockingPaneBase* pNode : roots)
    if (!pNode->GetContainer()) pNode->Clone(this, &map);
  m_pClient = static_cast<CTKDockingPaneClientContainer*>(map.Lookup(static_cast<const CTKDockingPaneBase*>(pSource->m_pClient)));
  m_pTopContainer = static_cast<CTKDockingPaneSplitterContainer*>(map.Lookup(static_cast<const CTKDockingPaneBase*>(pSource->m_pTopContainer)));
  for (size_t side = 0; side < m_wndPanels.size(); ++side) m_wndPanels[side] = map.Lookup(pSource->m_wndPanels[side]);
  for (const TK_DOCKINGPANE_INFO& info : pSource->m_lstPanes) {
    TK_DOCKINGPANE_INFO copy;
    copy.pPane = static_cast<CTKDockingPane*>(map.Lookup(info.pPane));
    // An entry whose pane has no clone would describe no pane of this layout, so it is dropped.
    if (!copy.pPane) continue;
    copy.pFloatingHolder = map.Lookup(info.pFloatingHolder);
    copy.pDockingHolder = map.Lookup(info.pDockingHolder);
    copy.pLastHolder = map.Lookup(info.pLastHolder);
    m_lstPanes.push_back(copy);
  }
}

// Clears the holder, panel and root pointers to the node and then releases it. The parent's child
// list is not touched, so a caller has to take the node out of its parent first.
void CTKDockingPaneLayout::DestroyNode(CTKDockingPaneBase* pNode) {
  auto it = std::find(m_lstNodes.begin(), m_lstNodes.end(), pNode);
  if (it != m_lstNodes.end()) m_lstNodes.erase(it);
  // No entry may keep pointing at the node once it is gone.
  for (TK_DOCKINGPANE_INFO& info : m_lstPanes) {
    // These two are cleared before pLastHolder is looked at, because its replacement is read from
    // them and must not be the node being destroyed.
    if (info.pFloatingHolder == pNode) info.pFloatingHolder = nullptr;
    if (info.pDockingHolder == pNode) info.pDockingHolder = nullptr;
    // A closed pane goes back to its last holder: when that one goes, the
    // holder it docks or floats back to takes its place, or the pane could
    // never be shown again.
    if (info.pLastHolder == pNode) info.pLastHolder = info.pDockingHolder ? info.pDockingHolder : info.pFloatingHolder;
  }
  for (CTKDockingPaneBase*& pPanel : m_wndPanels)
    if (pPanel == pNode) pPanel = nullptr;
  if (m_pTopContainer == pNode) m_pTopContainer = nullptr;
  if (m_pClient == pNode) m_pClient = nullptr;
  pNode->DeletePane();
}

// Each pass removes at most one node and then starts again, because a removal can empty the parent
// and makes the marks out of date. For example, pass 1 removes an unused tabbed container, pass 2
// the splitter that held nothing else, and pass 3 finds nothing and ends the loop.
void CTKDockingPaneLayout::RemoveEmptyNodes() {
  for (BOOL bDeleted = TRUE; bDeleted;) {
    bDeleted = FALSE;
    std::vector<const CTKDockingPaneBase*> marked;
    for (const TK_DOCKINGPANE_INFO& info : m_lstPanes) {
      // A tabbed container is in use while a pane lies in it or an entry names it as docking or
      // floating holder. Being a last holder does not keep it; DestroyNode then points that entry
      // elsewhere.
      marked.push_back(info.pDockingHolder);
      marked.push_back(info.pFloatingHolder);
    }
    for (CTKDockingPaneBase* pNode : m_lstNodes)
      if (pNode->IsType(TKDockingPaneType::Pane)) marked.push_back(pNode->GetContainer());
    auto isMarked = [&](const CTKDockingPaneBase* pNode) {
      return std::find(marked.begin(), marked.end(), pNode) != marked.end();
    };
    const CTKDockingPaneBaseList nodes = m_lstNodes;
    for (CTKDockingPaneBase* pNode : nodes) {
      CTKDockingPaneBase* pParent = pNode->GetContainer();
      if (pNode->IsType(TKDockingPaneType::TabbedContainer)) {
        if (isMarked(pNode)) continue;
        if (pParent) pParent->RemovePane(pNode);
        DestroyNode(pNode);
        bDeleted = TRUE;
        break;
      }
      if (IsRemovableFloatingFrame(pNode)) {
        DestroyNode(pNode);
        bDeleted = TRUE;
        break;
      }
      // A side panel whose container went (no pane is held by it, none
      // docks back into it) goes with its window.
      if (pNode->IsType(TKDockingPaneType::SidePanel) &&
          !static_cast<CTKDockingPaneSidePanel*>(pNode)->GetTabbedContainer()) {
        DestroyNode(pNode);
        bDeleted = TRUE;
        break;
      }
      // The top container stays even without children, since the layout is not valid without it.
      if (!pNode->IsType(TKDockingPaneType::SplitterContainer) || pNode == m_pTopContainer) continue;
      auto* pSplitter = static_cast<CTKDockingPaneSplitterContainer*>(pNode);
      if (pSplitter->GetChildCount() == 0) {
        if (pParent) pParent->RemovePane(pNode);
        DestroyNode(pNode);
        bDeleted = TRUE;
        break;
      }
      // A lone child inside a splitter that is itself a lone child gains nothing from the extra
      // level, so it moves up into the splitter's place.
      if (pSplitter->GetChildCount() == 1 && pParent && pParent->IsType(TKDockingPaneType::SplitterContainer) &&
          static_cast<CTKDockingPaneSplitterContainer*>(pParent)->GetChildCount() == 1) {
        CTKDockingPaneBase* pChild = pSplitter->GetChildren().front();
        // The splitter gives up its child before it is destroyed, so that it no longer lists a
        // node that lives on under the parent.
        pSplitter->m_lstPanes.clear();
        static_cast<CTKDockingPaneSplitterContainer*>(pParent)->ReplacePane(pSplitter, pChild);
        pChild->OnParentContainerChanged(pParent);
        DestroyNode(pSplitter);
        bDeleted = TRUE;
        break;
      }
    }
  }
}

// Puts the panes of a node into the auto-hide panel of the side it is docked at. They join a group
// already there when it came from the same docked container; otherwise a new group is made for
// them. Other node types are ignored.
void CTKDockingPaneLayout::HideNode(CTKDockingPaneBase* pNode) {
  if (!pNode || !(pNode->IsType(TKDockingPaneType::Pane) || pNode->IsType(TKDockingPaneType::TabbedContainer))) return;
  int side = static_cast<int>(GetPaneDirection(pNode));
  // None (-1) and Floating (4) have no panel, so such nodes go to the left one (0).
  if (side < 0 || side > 3) side = 0;
  // A panel is made when its side is first needed and kept in the slot numbered by its direction,
  // which GetPaneDirection relies on to read the side back.
  if (!m_wndPanels[static_cast<size_t>(side)]) {
    auto* pNew = static_cast<CTKDockingPaneAutoHidePanel*>(
        m_pManager->CreatePaneObject(TKDockingPaneType::AutoHidePanel, this));
    if (!pNew) return;
    pNew->SetDirection(side);
    m_wndPanels[static_cast<size_t>(side)] = pNew;
  }
  auto* pPanel = static_cast<CTKDockingPaneAutoHidePanel*>(m_wndPanels[static_cast<size_t>(side)]);
  CTKDockingPaneBaseList panes;
  pNode->FindPane(TKDockingPaneType::Pane, &panes);
  if (panes.empty()) return;
  // Panes that came from the same docked container join its group again.
  const TK_DOCKINGPANE_INFO* pFirst = FindPaneInfo(static_cast<CTKDockingPane*>(panes.front()));
  if (pFirst && pFirst->pDockingHolder) {
    for (CTKDockingPaneBase* pChild : pPanel->GetChildren()) {
      auto* pGroup = static_cast<CTKDockingPaneTabbedContainer*>(pChild);
      const std::vector<CTKDockingPane*> group = pGroup->GetPanes();
      // The group's first pane stands for the whole group when docking holders are compared.
      const TK_DOCKINGPANE_INFO* pInfo = group.empty() ? nullptr : FindPaneInfo(group.front());
      if (!pInfo || pInfo->pDockingHolder != pFirst->pDockingHolder) continue;
      for (CTKDockingPaneBase* p : panes) {
        auto* pPane = static_cast<CTKDockingPane*>(p);
        // Panes that must not be hidden stay in their container while the others move.
        if (pPane->GetOptions() & OptNoHide) continue;
        if (CTKDockingPaneBase* pParent = pPane->GetContainer()) pParent->RemovePane(pPane);
        pGroup->AddPane(pPane, FALSE);
      }
      return;
    }
  }
  CTKDockingPaneTabbedContainer* pGroup = nullptr;
  if (pNode->IsType(TKDockingPaneType::Pane)) {
    auto* pPane = static_cast<CTKDockingPane*>(pNode);
    CTKDockingPaneBase* pOld = pPane->GetContainer();
    CWnd* pSite = m_pManager->GetSite();
    // The pane takes the size its container had.
    if (pOld) {
      pPane->SetDockingSize(pOld->GetDockingSize());
      pOld->RemovePane(pPane);
    }
    pGroup = static_cast<CTKDockingPaneTabbedContainer*>(m_pManager->CreatePaneObject(TKDockingPaneType::TabbedContainer, this));
    pGroup->SetDockingSite(pSite);
    pGroup->InitFromPane(pPane, pSite);
    if (pOld) pGroup->SetDockingSize(pOld->GetDockingSize());
  } else {
    // A container is cloned for the panel rather than moved, with OptNoHide handed to Clone. The
    // result can be empty, which is handled below.
    pGroup = static_cast<CTKDockingPaneTabbedContainer*>(pNode->Clone(this, nullptr, OptNoHide));
  }
  if (!pGroup) return;
  // An empty group would stand on the panel with no pane to show, so it is destroyed instead of
  // added.
  if (pGroup->IsEmpty()) {
    DestroyNode(pGroup);
    return;
  }
  pPanel->AddContainer(pGroup);
}

void CTKDockingPaneLayout::RepositionPanes(CWnd* pSite, CRect rect, AFX_SIZEPARENTPARAMS* pParams) {
  const int margin = m_pManager->m_nFrameMargin;
  // Only a real layout pass moves windows; a measuring one only shrinks.
  if (pParams && pParams->hDWP) RepositionMarginSplitters(rect, margin);
  // The margin bars needed the outer rectangle, because they fill the border cut off here: with a
  // margin of 4, (0, 0, 800, 600) becomes (4, 4, 796, 596).
  rect.DeflateRect(margin, margin);
  if (!m_pClient || !m_pTopContainer) return;
  // The panels take their strips first; only the live layout has them shown.
  if (!m_bUserLayout) {
    for (CTKDockingPaneBase* pPanel : m_wndPanels)
      if (pPanel) static_cast<CTKDockingPaneAutoHidePanel*>(pPanel)->OnLayout(rect, !pParams || pParams->hDWP);
  }
  m_pClient->OnSizeParent(pSite, rect, pParams);
  m_pTopContainer->OnSizeParent(pSite, rect, pParams);
  if (pParams && pParams->hDWP) CTKDockingPaneSidePanel::RepositionSidePanels(this);
}

// ---- the frame's margin bars ----------------------------------------------------------------------

void CTKDockingPaneLayout::DestroyMarginSplitters() {
  // The loop variable refers to the slot itself, so clearing it lets RepositionMarginSplitters
  // make a new bar later.
  for (CTKDockingPaneSplitterWnd*& pSplitter : m_wndMarginSplitters) {
    if (pSplitter) {
      pSplitter->DestroyWindow();
      delete pSplitter;
      pSplitter = nullptr;
    }
  }
}

// Bars are created when first needed and afterwards only moved. With no margin, in a user layout
// or without a site window there is nothing to place, and bars left from an earlier pass are
// destroyed.
void CTKDockingPaneLayout::RepositionMarginSplitters(CRect rect, int margin) {
  CWnd* pSite = m_pManager->GetSite();
  if (margin <= 0 || m_bUserLayout || !pSite || !pSite->GetSafeHwnd()) {
    DestroyMarginSplitters();
    return;
  }
  // Left and right strips take the full height, the top and bottom ones
  // lie between them.
  const std::array<CRect, 4> strips = {
      CRect(rect.left, rect.top, rect.left + margin, rect.bottom),
      CRect(rect.right - margin, rect.top, rect.right, rect.bottom),
      CRect(rect.left + margin, rect.top, rect.right - margin, rect.top + margin),
      CRect(rect.left + margin, rect.bottom - margin, rect.right - margin, rect.bottom),
  };
  // The strips are in the order of TKDockingDirection, so sides 2 and 3 are top and bottom. For
  // (0, 0, 800, 600) and a margin of 4, the left strip is (0, 0, 4, 600) and the top one (4, 0,
  // 796, 4).
  for (size_t side = 0; side < strips.size(); ++side) {
    CTKDockingPaneSplitterWnd*& pSplitter = m_wndMarginSplitters[side];
    if (!pSplitter) {
      pSplitter = new CTKDockingPaneSplitterWnd();
      const BOOL bHorizontal = side >= 2;
      if (!pSplitter->Create(m_pManager, bHorizontal, pSite)) {
        delete pSplitter;
        pSplitter = nullptr;
        // The slot stays null, so the next pass tries again, and the other sides still get their
        // bars.
        continue;
      }
    }
    // A frame narrower than two margins gives negative sizes, which are raised to 0 below: a width
    // of 6 with a margin of 4 makes the top strip -2 wide.
    const CRect& rc = strips[side];
    ::SetWindowPos(pSplitter->GetSafeHwnd(), HWND_TOP, rc.left, rc.top, std::max(0, rc.Width()),
                   std::max(0, rc.Height()), SWP_NOACTIVATE);
    pSplitter->Invalidate(FALSE);
  }
}

// Climbs from the node until an ancestor settles the side. For a pane tabbed to the right of the
// client in a horizontal splitter, the first step finds just the tabbed container; the second
// finds the splitter, where the container is not before the client, so the answer is Right. A null
// node, the client and a node without a parent give None.
TKDockingDirection CTKDockingPaneLayout::GetPaneDirection(const CTKDockingPaneBase* pNode) const {
  const CTKDockingPaneBase* pClient = m_pClient;
  // Bounded by the node count: a tree is never deeper than that.
  for (size_t steps = 0; pNode && steps <= m_lstNodes.size(); ++steps) {
    if (pNode->IsType(TKDockingPaneType::MiniWnd)) return TKDockingDirection::Floating;
    CTKDockingPaneBase* pParent = pNode->GetContainer();
    if (!pParent || pNode == pClient) return TKDockingDirection::None;
    if (pParent->IsType(TKDockingPaneType::AutoHidePanel)) {
      // The slot number of the panel is the direction.
      for (size_t side = 0; side < m_wndPanels.size(); ++side)
        if (m_wndPanels[side] == pParent) return static_cast<TKDockingDirection>(side);
      return TKDockingDirection::None;
    }
    // A splitter that does not hold the client says nothing about the side of the frame, so the
    // climb goes on past it.
    if (pParent->IsType(TKDockingPaneType::SplitterContainer) && pClient && pParent->ContainsPane(pClient)) {
      auto* pSplitter = static_cast<const CTKDockingPaneSplitterContainer*>(pParent);
      const CTKDockingPaneBase* pHolder = nullptr;
      for (CTKDockingPaneBase* pChild : pSplitter->GetChildren())
        if (pChild->ContainsPane(pClient)) pHolder = pChild;
      // The client may lie deeper in the splitter, so the node is compared with the child that
      // contains it.
      const BOOL bBefore = pSplitter->IsBefore(pNode, pHolder);
      if (pSplitter->IsHorizontal()) return bBefore ? TKDockingDirection::Left : TKDockingDirection::Right;
      return bBefore ? TKDockingDirection::Top : TKDockingDirection::Bottom;
    }
    pNode = pParent;
  }
  return TKDockingDirection::None;
}

// Moves a live pane from pFrom into this layout, in the place of pLoaded when there is one. The
// loaded pane is released at the end, so callers must not use it afterwards.
void CTKDockingPaneLayout::AdoptPane(CTKDockingPane* pLive, CTKDockingPane* pLoaded, CTKDockingPaneLayout* pFrom) {
  // The live pane keeps its window and its identity (owners hold pointers
  // to it); it takes the loaded pane's attributes and place.
  auto it = std::find(pFrom->m_lstNodes.begin(), pFrom->m_lstNodes.end(), static_cast<CTKDockingPaneBase*>(pLive));
  if (it != pFrom->m_lstNodes.end()) pFrom->m_lstNodes.erase(it);
  pFrom->m_lstPanes.erase(std::remove_if(pFrom->m_lstPanes.begin(), pFrom->m_lstPanes.end(),
                                         [pLive](const TK_DOCKINGPANE_INFO& info) { return info.pPane == pLive; }),
                          pFrom->m_lstPanes.end());
  pLive->m_pLayout = this;
  pLive->m_pParentContainer = nullptr;
  // Without a loaded counterpart the pane joins with no container and with an entry that names no
  // holders.
  if (!pLoaded) {
    m_lstNodes.push_back(pLive);
    TK_DOCKINGPANE_INFO info;
    info.pPane = pLive;
    m_lstPanes.push_back(info);
    return;
  }
  pLive->Copy(pLoaded);
  if (CTKDockingPaneBase* pParent = pLoaded->GetContainer()) {
    auto* pContainer = static_cast<CTKDockingPaneBaseContainer*>(pParent);
    // Replacing in place keeps the pane's position among its siblings, and so the saved order.
    std::replace(pContainer->m_lstPanes.begin(), pContainer->m_lstPanes.end(),
                 static_cast<CTKDockingPaneBase*>(pLoaded), static_cast<CTKDockingPaneBase*>(pLive));
    if (pParent->IsType(TKDockingPaneType::TabbedContainer)) {
      auto* pTabbed = static_cast<CTKDockingPaneTabbedContainer*>(pParent);
      // Otherwise the container's selection would still point at the loaded pane released below.
      if (pTabbed->m_pSelectedPane == pLoaded) pTabbed->m_pSelectedPane = pLive;
    }
  }
  pLive->m_pParentContainer = pLoaded->GetContainer();
  // The loaded pane is cut off from its container, and further down from the layout, before its
  // release, so that going away it cannot reach the tree the live pane now stands in.
  pLoaded->m_pParentContainer = nullptr;
  std::replace(m_lstNodes.begin(), m_lstNodes.end(), static_cast<CTKDockingPaneBase*>(pLoaded),
               static_cast<CTKDockingPaneBase*>(pLive));
  for (TK_DOCKINGPANE_INFO& info : m_lstPanes)
    if (info.pPane == pLoaded) info.pPane = pLive;
  pLoaded->m_pLayout = nullptr;
  pLoaded->DeletePane();
}

// Takes over the whole tree of another layout without copying it. The nodes stay where they are in
// memory, so the pointers between them remain good and only their layout pointer has to change.
// Margin bars are not taken over; a later layout pass makes them here when needed.
void CTKDockingPaneLayout::TakeNodes(CTKDockingPaneLayout* pOther) {
  Free();
  m_lstNodes.swap(pOther->m_lstNodes);
  m_lstPanes.swap(pOther->m_lstPanes);
  m_pTopContainer = pOther->m_pTopContainer;
  m_pClient = pOther->m_pClient;
  m_wndPanels = pOther->m_wndPanels;
  // The other layout must forget its roots and panels, or its own Free would still work on panels
  // that belong here now.
  pOther->m_pTopContainer = nullptr;
  pOther->m_pClient = nullptr;
  pOther->m_wndPanels.fill(nullptr);
  for (CTKDockingPaneBase* pNode : m_lstNodes) pNode->m_pLayout = this;
}

// ---- floating frames -----------------------------------------------------------------------------

BOOL CTKDockingPaneLayout::IsRemovableFloatingFrame(const CTKDockingPaneBase* pNode) const {
  // A frame has no children left once its containers have gone, which the earlier passes of
  // RemoveEmptyNodes see to.
  return pNode->IsType(TKDockingPaneType::MiniWnd) &&
         static_cast<const CTKDockingPaneBaseContainer*>(pNode)->GetChildCount() == 0;
}
