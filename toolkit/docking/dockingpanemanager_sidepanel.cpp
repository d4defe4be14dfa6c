// The manager's side panels: docking a node as a side panel of the frame.
#include "toolkit/docking/dockingpaneclientcontainer.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanesidepanel.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"

// Takes a node from where it is docked and makes it a side panel in the given direction, or
// returns null. The checks of kind, direction and content come before DetachNode, so a node they
// refuse keeps its place in the tree. Once the panel is filled, empty nodes are removed, then
// holders are updated, then the frame is laid out.
CTKDockingPaneBase* CTKDockingPaneManager::DockSidePanel(CTKDockingPaneBase* pNode, TKDockingDirection direction,
                                                         CRect rc) {
  if (!pNode || !m_pLayout || direction == TKDockingDirection::None || direction == TKDockingDirection::Floating)
    return nullptr;
  if (pNode->IsType(TKDockingPaneType::Client) || pNode->IsType(TKDockingPaneType::MiniWnd) ||
      pNode == static_cast<CTKDockingPaneBase*>(m_pLayout->GetTopContainer()) ||
      pNode->ContainsPane(m_pLayout->GetClientContainer()))
    return nullptr;
  CTKDockingPaneBaseList panes;
  // A node without a single pane below it would make a panel with nothing to show, so it is turned
  // down.
  pNode->FindPane(TKDockingPaneType::Pane, &panes);
  if (panes.empty()) return nullptr;
  // What goes into the panel is the node DetachNode returns, which need not be the one passed in.
  pNode = DetachNode(pNode);
  if (!pNode) return nullptr;
  auto* pPanel = static_cast<CTKDockingPaneSidePanel*>(CreatePaneObject(TKDockingPaneType::SidePanel, m_pLayout.Get()));
  if (!pPanel->Init(pNode, direction, rc)) return nullptr;
  m_pLayout->RemoveEmptyNodes();
  UpdatePaneHolders();
  RecalcFrameLayout(nullptr, FALSE);
  m_hwndLastFocus = nullptr;
  return pPanel;
}
