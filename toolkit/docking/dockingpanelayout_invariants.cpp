// The invariants of a pane tree, checked as a whole: tests check them after
// every operation. Debug builds only.
#include "toolkit/docking/dockingpanelayout.h"

#ifndef NDEBUG
#include <algorithm>
#include <set>

#include "platform/window/winuser.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpaneautohidepanel.h"
#include "toolkit/docking/dockingpaneclientcontainer.h"
#include "toolkit/docking/dockingpanesidepanel.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

namespace {

// Builds the label that failure messages put in front: a pane shows its ID, a node of another type
// its type number, a null pointer "none". The type test comes before the cast, since only a pane
// node can be read as CTKDockingPane.
std::string Name(const CTKDockingPaneBase* pNode) {
  if (!pNode) return "none";
  std::string name = "node " + std::to_string(static_cast<int>(pNode->GetType()));
  if (pNode->IsType(TKDockingPaneType::Pane))
    name = "pane " + std::to_string(static_cast<const CTKDockingPane*>(pNode)->GetID());
  return name;
}

}  // namespace

// Checks run from the node list outward and stop at the first failure, so later ones lean on
// earlier ones: pointers are looked up in the node list before they are followed further, and the
// last walk to the root has no step limit because loops were ruled out before it.
std::string CTKDockingPaneLayout::CheckInvariants() const {
  const CTKDockingPaneBaseList& nodes = GetNodeList();
  // The set drops repeats, so five entries naming four nodes give sizes 4 and 5 and fail. It then
  // serves as the membership test for parents, children, panels and holders.
  const std::set<const CTKDockingPaneBase*> known(nodes.begin(), nodes.end());
  if (known.size() != nodes.size()) return "a node is listed twice";
  const CTKDockingPaneSplitterContainer* pTop = GetTopContainer();
  const CTKDockingPaneClientContainer* pClient = GetClientContainer();
  if (!pTop || !known.count(pTop)) return "the top container is missing";
  if (pTop->GetContainer()) return "the top container has a parent";
  if (!pClient || !known.count(pClient)) return "the client node is missing";

  // Shared by all containers of the loop below, so a repeat is noticed wherever it turns up.
  std::set<const CTKDockingPaneBase*> claimed;
  for (const CTKDockingPaneBase* pNode : nodes) {
    if (pNode->GetLayout() != this) return Name(pNode) + " belongs to another layout";
    // Bounded walk upward: a parent chain longer than the node count loops.
    size_t steps = 0;
    // With three nodes, a chain can have two parents at most above its start; the fourth step
    // proves that it never ends.
    for (const CTKDockingPaneBase* p = pNode->GetContainer(); p; p = p->GetContainer())
      if (++steps > nodes.size()) return Name(pNode) + " sits in a loop of parents";
    if (const CTKDockingPaneBase* pParent = pNode->GetContainer()) {
      if (!known.count(pParent)) return Name(pNode) + " has a parent outside the layout";
      const auto* pContainer = dynamic_cast<const CTKDockingPaneBaseContainer*>(pParent);
      if (!pContainer) return Name(pNode) + " has a parent that holds no children";
      const CTKDockingPaneBaseList& siblings = pContainer->GetChildren();
      // Parent and child links are stored on both sides and must agree. A count of 0 means the
      // parent forgot the node, 2 that it lists it twice.
      if (std::count(siblings.begin(), siblings.end(), pNode) != 1)
        return Name(pNode) + " is not listed once by its parent";
    }
    const auto* pContainer = dynamic_cast<const CTKDockingPaneBaseContainer*>(pNode);
    if (!pContainer) continue;
    for (const CTKDockingPaneBase* pChild : pContainer->GetChildren()) {
      if (!known.count(pChild)) return Name(pNode) + " holds a child outside the layout";
      // The same link seen from the parent's side. A child names one parent only, so once this
      // passes, a failed insert below means this container lists the child twice.
      if (pChild->GetContainer() != pNode) return Name(pChild) + " does not know its parent";
      if (!claimed.insert(pChild).second) return Name(pChild) + " has two parents";
      if (pNode->IsType(TKDockingPaneType::TabbedContainer) && !pChild->IsType(TKDockingPaneType::Pane))
        return "a tabbed container holds " + Name(pChild);
      // InsertNode wraps a bare pane in a new tabbed container before handing it to a splitter, so
      // a pane directly under a splitter has skipped that step.
      if (pNode->IsType(TKDockingPaneType::SplitterContainer) && pChild->IsType(TKDockingPaneType::Pane))
        return "a splitter holds " + Name(pChild) + " directly";
    }
    if (pNode->IsType(TKDockingPaneType::TabbedContainer)) {
      const auto* pTabbed = static_cast<const CTKDockingPaneTabbedContainer*>(pNode);
      const CTKDockingPane* pSelected = pTabbed->GetSelected();
      const CTKDockingPaneBaseList& panes = pTabbed->GetChildren();
      // An empty container must select nothing: any selection fails the search there. One with
      // panes must select one of its own.
      if (pSelected && std::find(panes.begin(), panes.end(), pSelected) == panes.end())
        return "a tabbed container selects a pane it does not hold";
      if (!pSelected && !panes.empty()) return "a tabbed container with panes selects none";
      // Windows are required only in the live layout and only once there are panes; an empty
      // container may go without. A pane with no child window yet passes too.
      if (!IsUserLayout() && !panes.empty()) {
        if (!pTabbed->GetSafeHwnd()) return "a live tabbed container with panes has no window";
        for (const CTKDockingPaneBase* pChild : panes) {
          HWND hwndChild = static_cast<const CTKDockingPane*>(pChild)->GetChild();
          if (hwndChild && ::GetParent(hwndChild) != pTabbed->GetSafeHwnd())
            return Name(pChild) + "'s window is not in its container's window";
        }
      }
    }
    if (pNode->IsType(TKDockingPaneType::AutoHidePanel)) {
      const auto* pPanel = static_cast<const CTKDockingPaneAutoHidePanel*>(pNode);
      if (pNode->GetContainer()) return "an auto-hide panel has a parent";
      const int side = pPanel->GetDirection();
      // The range is tested first because GetAutoHidePanel indexes a four-element array unchecked.
      // Comparing the slot with the node also catches two panels on one side: the slot can name
      // just one of them.
      if (side < 0 || side > 3 || GetAutoHidePanel(side) != pNode)
        return "an auto-hide panel is not its layout's panel of its side";
      for (const CTKDockingPaneBase* pChild : pPanel->GetChildren())
        if (!pChild->IsType(TKDockingPaneType::TabbedContainer)) return "an auto-hide panel holds " + Name(pChild);
    }
    if (pNode->IsType(TKDockingPaneType::SidePanel)) {
      const auto* pPanel = static_cast<const CTKDockingPaneSidePanel*>(pNode);
      if (pNode->GetContainer()) return "a side panel has a parent";
      const CTKDockingPaneBaseList& children = pPanel->GetChildren();
      if (children.size() > 1) return "a side panel holds more than one container";
      const CTKDockingPaneBase* pTabbed = pPanel->GetTabbedContainer();
      // With no children the panel must report no container; with one, exactly that child. Testing
      // for empty first keeps front() off an empty list.
      if (children.empty() ? pTabbed != nullptr : children.front() != pTabbed)
        return "a side panel's container is not its child";
      if (pTabbed && !pTabbed->IsType(TKDockingPaneType::TabbedContainer)) return "a side panel holds " + Name(pTabbed);
      if (!IsUserLayout()) {
        const HWND hPanel = pPanel->GetSafeHwnd();
        if (pPanel->IsEmpty() && hPanel) return "an empty side panel keeps its window";
        const HWND hTabbed =
            pTabbed ? static_cast<const CTKDockingPaneTabbedContainer*>(pTabbed)->GetSafeHwnd() : nullptr;
        // Parentage is compared only when both windows exist, so a filled panel whose window is
        // not made yet passes.
        if (!pPanel->IsEmpty() && hPanel && hTabbed && ::GetParent(hTabbed) != hPanel)
          return "a side panel's container is not in the panel's window";
      }
    }
    if (pNode->IsType(TKDockingPaneType::SplitterContainer)) {
      const auto* pSplitter = static_cast<const CTKDockingPaneSplitterContainer*>(pNode);
      // SetLayout clears the user-layout flag before it calls RebuildSplitters, so bars belong to
      // a live layout only.
      if (IsUserLayout() && !pSplitter->GetSplitters().empty()) return "a detached splitter owns bar windows";
    }
  }
  if (!pTop->ContainsPane(pClient)) return "the client node is outside the top container";
  // An open pane hangs below a root the user sees: the docked tree, a
  // floating frame, a side panel or an auto-hide strip. A container of its
  // own with no parent is nowhere, and nothing brings its panes back.
  for (const CTKDockingPaneBase* pNode : nodes) {
    // A pane without a container is closed, which is valid: ShowPane brings it back through its
    // last holder.
    if (!pNode->IsType(TKDockingPaneType::Pane) || !pNode->GetContainer()) continue;
    const CTKDockingPaneBase* pRoot = pNode;
    while (pRoot->GetContainer()) pRoot = pRoot->GetContainer();
    // The docked tree is recognised by identity, not by type: another splitter that ends up as a
    // root does not count as visible.
    const bool bRoot = pRoot == pTop || pRoot->IsType(TKDockingPaneType::MiniWnd) ||
                       pRoot->IsType(TKDockingPaneType::SidePanel) || pRoot->IsType(TKDockingPaneType::AutoHidePanel);
    if (!bRoot) return Name(pNode) + " is unreachable from any root";
  }
  // The reverse of the panel check above: a filled slot must name a listed auto-hide panel, while
  // an empty slot is fine.
  for (int side = 0; side < 4; ++side) {
    const CTKDockingPaneBase* pPanel = GetAutoHidePanel(side);
    if (pPanel && (!known.count(pPanel) || !pPanel->IsType(TKDockingPaneType::AutoHidePanel)))
      return "the auto-hide panel of a side is not one of the layout's panels";
  }

  std::set<const CTKDockingPane*> listed;
  for (const TK_DOCKINGPANE_INFO& info : GetPaneList()) {
    // The manager's FindPane and UpdatePaneHolders use the entry's pane without a null test, so
    // each entry must name one.
    if (!info.pPane || !known.count(info.pPane)) return "a pane entry names a pane outside the layout";
    if (!listed.insert(info.pPane).second) return Name(info.pPane) + " has two entries";
    for (const CTKDockingPaneBase* pHolder : {info.pDockingHolder, info.pFloatingHolder, info.pLastHolder}) {
      if (!pHolder) continue;
      // Holders may be null, but a set one must still be listed before its type is read; otherwise
      // it could point to a node already released.
      if (!known.count(pHolder)) return Name(info.pPane) + " has a holder outside the layout";
      if (!pHolder->IsType(TKDockingPaneType::TabbedContainer))
        return Name(info.pPane) + " has a holder that is no tabbed container";
    }
    // A side panel lies on the site: its container is where a pane docks.
    const CTKDockingPaneBase* pFloating = info.pFloatingHolder;
    if (pFloating && pFloating->GetContainer() && pFloating->GetContainer()->IsType(TKDockingPaneType::SidePanel))
      return Name(info.pPane) + " floats back into a side panel";
    // UpdatePaneHolders files a container under a floating frame as the floating holder, never the
    // docking one, and LoadLayout moves such an entry over. GetToggleHolder would turn it down as
    // a place to dock.
    if (IsFloatingNode(info.pDockingHolder)) return Name(info.pPane) + " docks back into a floating frame";
  }
  return std::string();
}
#endif
