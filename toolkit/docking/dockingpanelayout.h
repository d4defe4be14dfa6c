// One complete arrangement of a manager's panes: the node tree, the pane
// list with the containers each pane belongs in, and the four sides'
// auto-hide panels. The manager's own layout is live and drives windows;
// detached copies are made to save an arrangement.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/base/cmdtarget.h"
#include "platform/base/cstring.h"
#include "toolkit/docking/dockingpanebase.h"

class CArchive;
class CTKDockingPane;
class CTKDockingPaneClientContainer;
class CTKDockingPaneSplitterContainer;
class CTKDockingPaneSplitterWnd;

// One pane and the containers that held it last.
struct TK_DOCKINGPANE_INFO {
  CTKDockingPane* pPane = nullptr;
  CTKDockingPaneBase* pFloatingHolder = nullptr;
  CTKDockingPaneBase* pDockingHolder = nullptr;
  CTKDockingPaneBase* pLastHolder = nullptr;
};
using CTKDockingPaneInfoList = std::vector<TK_DOCKINGPANE_INFO>;

// Bounds a stored layout is checked against before anything is built.
constexpr int kTKDockingLayoutMaxNodes = 4096;
constexpr int kTKDockingLayoutMaxSize = 32000;
// A stored pane's title, tab caption and tip together, in characters: far
// beyond any real title, and short enough to measure and draw at once.
constexpr int kTKDockingLayoutMaxTitle = 4096;
constexpr int kTKDockingLayoutSchema = 38;
// Schemas above these carry the keys named.
constexpr int kTKDockingLayoutSchemaTabColor = 9;
constexpr int kTKDockingLayoutSchemaMaximized = 32;

class CTKDockingPaneLayout : public CCmdTarget {
 public:
  // What the nodes of one store or load share: the numbers of the nodes
  // and, while loading, which node has claimed which as its child.
  class CExchangeContext;

  explicit CTKDockingPaneLayout(CTKDockingPaneManager* pManager);
  ~CTKDockingPaneLayout() override;

  void Free();
  BOOL IsValid() const;
  // Deep copy of another layout (the manager's GetLayout).
  void Copy(const CTKDockingPaneLayout* pSource);
  void RemoveEmptyNodes();
  void HideNode(CTKDockingPaneBase* pNode);
  void RepositionPanes(CWnd* pSite, CRect rect, AFX_SIZEPARENTPARAMS* pParams);
  TKDockingDirection GetPaneDirection(const CTKDockingPaneBase* pNode) const;

  // Stores, or loads: a load reads and checks everything first and only
  // then replaces this layout's tree; a refused load leaves it as it was.
  BOOL DoPropExchange(CTKPropExchange* pPX);
  void Serialize(CArchive& ar) override;
  // Stores into the application profile: "DockingPaneLayouts\<name>".
  BOOL Save(LPCTSTR lpszName);
  BOOL Load(LPCTSTR lpszName);

  CTKDockingPaneSplitterContainer* GetTopContainer() const { return m_pTopContainer; }
  CTKDockingPaneClientContainer* GetClientContainer() const { return m_pClient; }
  CTKDockingPaneInfoList& GetPaneList() { return m_lstPanes; }
  const CTKDockingPaneInfoList& GetPaneList() const { return m_lstPanes; }
  CTKDockingPaneBaseList& GetNodeList() { return m_lstNodes; }
  const CTKDockingPaneBaseList& GetNodeList() const { return m_lstNodes; }
  TK_DOCKINGPANE_INFO* FindPaneInfo(const CTKDockingPane* pPane);
  // A tabbed container of this layout below a root the user sees (the
  // docked tree, a floating frame, a side panel, an auto-hide strip): a
  // pane added to it shows.
  BOOL IsShownHolder(const CTKDockingPaneBase* pNode) const;
  // A node whose chain of parents ends at a floating frame: a pane in it
  // floats, so it is never a place a pane docks back to.
  BOOL IsFloatingNode(const CTKDockingPaneBase* pNode) const;
  CTKDockingPaneManager* GetDockingPaneManager() const { return m_pManager; }
  BOOL IsUserLayout() const { return m_bUserLayout; }
  void SetUserLayout(BOOL bUserLayout) { m_bUserLayout = bUserLayout; }
  CTKDockingPaneBase* GetAutoHidePanel(int nSide) const { return m_wndPanels[static_cast<size_t>(nSide)]; }
  // The bars along the frame's edges (left, right, top, bottom) while the
  // manager keeps a frame margin; none otherwise.
  CTKDockingPaneSplitterWnd* GetMarginSplitter(int nSide) const {
    return m_wndMarginSplitters[static_cast<size_t>(nSide)];
  }

  // Every node appends itself at construction.
  void AddNode(CTKDockingPaneBase* pNode) { m_lstNodes.push_back(pNode); }
  void SetTopContainer(CTKDockingPaneSplitterContainer* pTop) { m_pTopContainer = pTop; }

#ifndef NDEBUG
  // The tree's invariants, checked whole (dockingpanelayout_invariants.cpp):
  // the first broken one, empty when all hold.
  std::string CheckInvariants() const;
#endif

 private:
  void StoreLayout(CTKPropExchange* pPX);
  BOOL LoadLayout(CTKPropExchange* pPX);
  static BOOL IsInFloatingFrame(const CExchangeContext& context, int nNumber);
  // Moves another layout's whole tree into this one (after a checked load).
  void TakeNodes(CTKDockingPaneLayout* pOther);
  // Removes the node from the lists and from every holder entry, then
  // releases it.
  void DestroyNode(CTKDockingPaneBase* pNode);
  // A floating frame whose top container is gone (RemoveEmptyNodes).
  BOOL IsRemovableFloatingFrame(const CTKDockingPaneBase* pNode) const;
  // Puts the live pane in the place of the loaded one (SetLayout); without
  // a loaded one the live pane joins this layout closed.
  void AdoptPane(CTKDockingPane* pLive, CTKDockingPane* pLoaded, CTKDockingPaneLayout* pFrom);
  // The margin bars follow the frame margin: placed in the rectangle's
  // edges, made when missing, destroyed when there is no margin.
  void RepositionMarginSplitters(CRect rect, int margin);
  void DestroyMarginSplitters();

  CTKDockingPaneSplitterContainer* m_pTopContainer = nullptr;
  CTKDockingPaneClientContainer* m_pClient = nullptr;
  CTKDockingPaneInfoList m_lstPanes;
  CTKDockingPaneBaseList m_lstNodes;  // owns every node
  std::array<CTKDockingPaneBase*, 4> m_wndPanels{};
  std::array<CTKDockingPaneSplitterWnd*, 4> m_wndMarginSplitters{};
  BOOL m_bUserLayout = TRUE;  // detached: containers make no windows
  CTKDockingPaneManager* m_pManager;
  friend class CTKDockingPaneManager;
};

class CTKDockingPaneLayout::CExchangeContext {
 public:
  CExchangeContext(CTKDockingPaneLayout* pLayout, int nCount) : m_pLayout(pLayout), m_nodes(static_cast<size_t>(nCount)), m_parents(static_cast<size_t>(nCount)) {}

  CTKDockingPaneLayout* GetLayout() const { return m_pLayout; }
  // The node of a number (1-based), or none.
  CTKDockingPaneBase* GetNode(int nNumber) const;
  void SetNode(int nNumber, CTKDockingPaneBase* pNode);
  // The node of a number taken as a child of pParent: none when the number
  // names nothing, names pParent itself or a node another parent claimed.
  CTKDockingPaneBase* ClaimChild(int nNumber, CTKDockingPaneBase* pParent);
  // A container's children are stored by number under "Pane-1", "Pane-2"
  // and on: StoreChild writes child nIndex (0-based); LoadChild reads its
  // number into *pNumber and claims that node for pParent, none when the
  // key is missing or the claim is refused.
  static void StoreChild(CTKPropExchange* pPX, int nIndex, const CTKDockingPaneBase* pChild);
  CTKDockingPaneBase* LoadChild(CTKPropExchange* pPX, int nIndex, CTKDockingPaneBase* pParent, int* pNumber = nullptr);
  // Stored number of a node (0 for none).
  static int NumberOf(const CTKDockingPaneBase* pNode) { return pNode ? pNode->GetSaveIndex() : 0; }
  int GetCount() const { return static_cast<int>(m_nodes.size()); }
  CTKDockingPaneBase* GetClaimedParent(int nNumber) const;

 private:
  CTKDockingPaneLayout* m_pLayout;
  std::vector<CTKDockingPaneBase*> m_nodes;
  std::vector<CTKDockingPaneBase*> m_parents;
};
