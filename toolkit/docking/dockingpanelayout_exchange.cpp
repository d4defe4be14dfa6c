// The layout's persistence: storing the tree through property exchange and
// loading it back. A load reads everything into a layout of its own and
// checks that it is one tree before anything of this layout changes.
#include <memory>
#include <vector>

#include "platform/base/archive.h"
#include "platform/framework/afxapp.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/propexchange_backends.h"
#include "toolkit/common/refptr.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpaneautohidepanel.h"
#include "toolkit/docking/dockingpaneclientcontainer.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

namespace {

constexpr const char16_t* kLayoutsSection = u"DockingPaneLayouts";

// A node's section and a container's child are both named "Pane-<number>".
CString NumberedPaneName(int nNumber) {
  CString name;
  name.Format(u"Pane-%d", nNumber);
  return name;
}

// A layout made for one load, released whatever way the load ends.
using ScratchLayout = CTKRefPtr<CTKDockingPaneLayout>;

}  // namespace

// ---- the exchange context ------------------------------------------------------------------------

CTKDockingPaneBase* CTKDockingPaneLayout::CExchangeContext::GetNode(int nNumber) const {
  if (nNumber < 1 || nNumber > GetCount()) return nullptr;
  return m_nodes[static_cast<size_t>(nNumber - 1)];
}

void CTKDockingPaneLayout::CExchangeContext::SetNode(int nNumber, CTKDockingPaneBase* pNode) {
  if (nNumber >= 1 && nNumber <= GetCount()) m_nodes[static_cast<size_t>(nNumber - 1)] = pNode;
}

void CTKDockingPaneLayout::CExchangeContext::StoreChild(CTKPropExchange* pPX, int nIndex,
                                                        const CTKDockingPaneBase* pChild) {
  int number = NumberOf(pChild);
  PropExchangeInt(pPX, NumberedPaneName(nIndex + 1), &number);
}

CTKDockingPaneBase* CTKDockingPaneLayout::CExchangeContext::LoadChild(CTKPropExchange* pPX, int nIndex,
                                                                      CTKDockingPaneBase* pParent, int* pNumber) {
  int number = 0;
  if (!PropExchangeInt(pPX, NumberedPaneName(nIndex + 1), &number)) return nullptr;
  if (pNumber) *pNumber = number;
  return ClaimChild(number, pParent);
}

CTKDockingPaneBase* CTKDockingPaneLayout::CExchangeContext::ClaimChild(int nNumber, CTKDockingPaneBase* pParent) {
  CTKDockingPaneBase* pNode = GetNode(nNumber);
  if (!pNode || pNode == pParent) return nullptr;
  CTKDockingPaneBase*& pClaimed = m_parents[static_cast<size_t>(nNumber - 1)];
  if (pClaimed) return nullptr;  // listed twice
  // A claim that would make the node its own ancestor is refused here, not
  // after the load: the nodes tell their parents of changes while they load.
  for (CTKDockingPaneBase* pUp = pParent; pUp; pUp = GetClaimedParent(pUp->GetSaveIndex()))
    if (pUp == pNode) return nullptr;
  pClaimed = pParent;
  return pNode;
}

CTKDockingPaneBase* CTKDockingPaneLayout::CExchangeContext::GetClaimedParent(int nNumber) const {
  if (nNumber < 1 || nNumber > GetCount()) return nullptr;
  return m_parents[static_cast<size_t>(nNumber - 1)];
}

// ---- store and load ------------------------------------------------------------------------------

BOOL CTKDockingPaneLayout::DoPropExchange(CTKPropExchange* pPX) {
  if (!pPX) return FALSE;
  if (pPX->IsStoring()) {
    StoreLayout(pPX);
    return TRUE;
  }
  if (!IsUserLayout()) {
    // The live layout drives windows: a load goes through the manager,
    // which checks it against its panes before applying it.
    const auto pLoaded = ScratchLayout::Adopt(new CTKDockingPaneLayout(m_pManager));
    return pLoaded->LoadLayout(pPX) && m_pManager->SetLayout(pLoaded.Get());
  }
  return LoadLayout(pPX);
}

void CTKDockingPaneLayout::StoreLayout(CTKPropExchange* pPX) {
  pPX->EmptySection();
  RemoveEmptyNodes();
  int count = static_cast<int>(m_lstNodes.size());
  {
    CTKPropExchangeSection summary(pPX->GetSection(u"Summary"));
    PropExchangeInt(summary, u"Panes", &count);
  }
  int schema = kTKDockingLayoutSchema;
  PropExchangeIntDefault(pPX, u"Schema", &schema, kTKDockingLayoutSchema);
  pPX->m_nSchema = schema;

  // Panes first, in pane-list order, then every other node in list order.
  CTKDockingPaneBaseList numbered;
  for (CTKDockingPaneBase* pNode : m_lstNodes) pNode->SetSaveIndex(0);
  for (const TK_DOCKINGPANE_INFO& info : m_lstPanes) {
    if (info.pPane && info.pPane->GetSaveIndex() == 0) {
      numbered.push_back(info.pPane);
      info.pPane->SetSaveIndex(static_cast<int>(numbered.size()));
    }
  }
  for (CTKDockingPaneBase* pNode : m_lstNodes) {
    if (pNode->GetSaveIndex() == 0) {
      numbered.push_back(pNode);
      pNode->SetSaveIndex(static_cast<int>(numbered.size()));
    }
  }
  CExchangeContext context(this, count);
  for (CTKDockingPaneBase* pNode : numbered) context.SetNode(pNode->GetSaveIndex(), pNode);
  // Every "Type" comes before any node's keys: a reader makes all nodes
  // before it resolves their numbers. Keyed stores find values by name, so
  // there each section is written in one visit.
  const BOOL bKeyed = pPX->StoresByName();
  for (CTKDockingPaneBase* pNode : numbered) {
    CTKPropExchangeSection section(pPX->GetSection(NumberedPaneName(pNode->GetSaveIndex())));
    int type = static_cast<int>(pNode->GetType());
    PropExchangeInt(section, u"Type", &type);
    if (!bKeyed) continue;
    section->m_pLoadParent = &context;
    pNode->DoPropExchange(section);
  }
  for (CTKDockingPaneBase* pNode : numbered) {
    if (bKeyed) break;
    CTKPropExchangeSection section(pPX->GetSection(NumberedPaneName(pNode->GetSaveIndex())));
    section->m_pLoadParent = &context;
    pNode->DoPropExchange(section);
  }
  int top = CExchangeContext::NumberOf(m_pTopContainer);
  int client = CExchangeContext::NumberOf(m_pClient);
  CTKPropExchangeSection summary(pPX->GetSection(u"Summary"));
  PropExchangeInt(summary, u"TopContainer", &top);
  PropExchangeInt(summary, u"Client", &client);
}

BOOL CTKDockingPaneLayout::LoadLayout(CTKPropExchange* pPX) {
  int count = 0;
  {
    CTKPropExchangeSection summary(pPX->GetSection(u"Summary"));
    if (!summary.GetExchange() || !PropExchangeInt(summary, u"Panes", &count)) return FALSE;
  }
  // A layout has at least the client and the top splitter.
  if (count < 2 || count > kTKDockingLayoutMaxNodes) return FALSE;
  int schema = kTKDockingLayoutSchema;
  PropExchangeIntDefault(pPX, u"Schema", &schema, kTKDockingLayoutSchema);

  const auto pLoaded = ScratchLayout::Adopt(new CTKDockingPaneLayout(m_pManager));
  pLoaded->Free();
  CExchangeContext context(pLoaded.Get(), count);
  // Keyed stores keep each node's section open from its "Type" to its keys;
  // an archive reads on in order, so there each visit takes a new section.
  const BOOL bKeyed = pPX->StoresByName();
  std::vector<std::unique_ptr<CTKPropExchangeSection>> sections;
  for (int n = 1; n <= count; ++n) {
    auto section = std::make_unique<CTKPropExchangeSection>(pPX->GetSection(NumberedPaneName(n)));
    int type = -1;
    PropExchangeIntDefault(*section, u"Type", &type, -1);
    // A missing section reads as type -1: the count cannot outrun the sections.
    if (type < 0 || type >= kTKDockingPaneTypeCount) return FALSE;
    CTKDockingPaneBase* pNode = m_pManager->CreatePaneObject(static_cast<TKDockingPaneType>(type), pLoaded.Get());
    if (!pNode) return FALSE;
    pNode->SetSaveIndex(n);
    context.SetNode(n, pNode);
    if (bKeyed) sections.push_back(std::move(section));
  }
  for (int n = 1; n <= count; ++n) {
    std::unique_ptr<CTKPropExchangeSection> section =
        bKeyed ? std::move(sections[static_cast<size_t>(n - 1)])
               : std::make_unique<CTKPropExchangeSection>(pPX->GetSection(NumberedPaneName(n)));
    (*section)->m_pLoadParent = &context;
    (*section)->m_nSchema = schema;
    if (!context.GetNode(n)->DoPropExchange(*section)) return FALSE;
  }
  int top = 0, client = 0;
  {
    CTKPropExchangeSection summary(pPX->GetSection(u"Summary"));
    PropExchangeInt(summary, u"TopContainer", &top);
    PropExchangeInt(summary, u"Client", &client);
  }
  CTKDockingPaneBase* pTop = context.GetNode(top);
  CTKDockingPaneBase* pClient = context.GetNode(client);
  if (!pTop || !pTop->IsType(TKDockingPaneType::SplitterContainer) || context.GetClaimedParent(top)) return FALSE;
  if (!pClient || !pClient->IsType(TKDockingPaneType::Client)) return FALSE;
  // Each node has one parent at most and no chain of parents comes back to
  // where it started (both refused as they were claimed); what remains is
  // that every splitter and the client hang below the top container.
  for (int n = 1; n <= count; ++n) {
    CTKDockingPaneBase* pNode = context.GetNode(n);
    const BOOL bTreeNode =
        pNode->IsType(TKDockingPaneType::SplitterContainer) || pNode->IsType(TKDockingPaneType::Client);
    if (bTreeNode && pNode != pTop && !pTop->ContainsPane(pNode) && !IsInFloatingFrame(context, n)) return FALSE;
    // The client stays in the frame's docked tree.
    if (pNode->IsType(TKDockingPaneType::Client) && !pTop->ContainsPane(pNode)) return FALSE;
    // A tabbed container outside every tree would hold panes nobody sees.
    if (pNode->IsType(TKDockingPaneType::TabbedContainer) && !context.GetClaimedParent(n) && !pNode->IsEmpty())
      return FALSE;
    // Panels are roots, one per side.
    if (pNode->IsType(TKDockingPaneType::AutoHidePanel)) {
      auto* pPanel = static_cast<CTKDockingPaneAutoHidePanel*>(pNode);
      auto& pSlot = pLoaded->m_wndPanels[static_cast<size_t>(pPanel->GetDirection())];
      if (context.GetClaimedParent(n) || pSlot) return FALSE;
      pSlot = pPanel;
    }
  }
  // A side panel lies on the site: a pane docks into one, it never floats
  // back into one.
  for (const TK_DOCKINGPANE_INFO& info : pLoaded->GetPaneList()) {
    const CTKDockingPaneBase* pHolder = info.pFloatingHolder;
    const CTKDockingPaneBase* pParent = pHolder ? context.GetClaimedParent(pHolder->GetSaveIndex()) : nullptr;
    if (pParent && pParent->IsType(TKDockingPaneType::SidePanel)) return FALSE;
  }
  // A docking holder inside a floating frame is where the pane floats:
  // docking "back" to it would leave the pane floating. Stores of a pane
  // floated into a frame restored empty hold one; the rest of the layout is
  // sound, so it is mended rather than refused: the container becomes the
  // pane's floating holder when it has none, and the pane docks anew.
  for (TK_DOCKINGPANE_INFO& info : pLoaded->GetPaneList()) {
    if (!info.pDockingHolder || !IsInFloatingFrame(context, info.pDockingHolder->GetSaveIndex())) continue;
    if (!info.pFloatingHolder) info.pFloatingHolder = info.pDockingHolder;
    info.pDockingHolder = nullptr;
  }
  pLoaded->m_pTopContainer = static_cast<CTKDockingPaneSplitterContainer*>(pTop);
  pLoaded->m_pClient = static_cast<CTKDockingPaneClientContainer*>(pClient);
  TakeNodes(pLoaded.Get());
  return TRUE;
}

// ---- floating frames -----------------------------------------------------------------------------

// A node whose chain of parents ends at a floating frame. No claim made a
// loop; the walk is bounded all the same, and a chain longer than the
// nodes counts as no frame.
BOOL CTKDockingPaneLayout::IsInFloatingFrame(const CExchangeContext& context, int nNumber) {
  const CTKDockingPaneBase* pRoot = context.GetNode(nNumber);
  int nSteps = 0;
  for (CTKDockingPaneBase* pParent = context.GetClaimedParent(nNumber); pParent;
       pParent = context.GetClaimedParent(pParent->GetSaveIndex())) {
    if (++nSteps > context.GetCount()) return FALSE;
    pRoot = pParent;
  }
  return pRoot && pRoot->IsType(TKDockingPaneType::MiniWnd);
}

void CTKDockingPaneLayout::Serialize(CArchive& ar) {
  CTKPropExchangeArchive px(ar);
  DoPropExchange(&px);
}

BOOL CTKDockingPaneLayout::Save(LPCTSTR lpszName) {
  CTKPropExchangeProfileSection layouts(FALSE, kLayoutsSection);
  if (!layouts.GetExchange()) return FALSE;
  CTKPropExchangeSection section(layouts->GetSection(lpszName));
  if (!section.GetExchange()) return FALSE;
  StoreLayout(section);
  return TRUE;
}

BOOL CTKDockingPaneLayout::Load(LPCTSTR lpszName) {
  CTKPropExchangeProfileSection layouts(TRUE, kLayoutsSection);
  if (!layouts.GetExchange()) return FALSE;
  CTKPropExchangeSection section(layouts->GetSection(lpszName));
  if (!section.GetExchange() || !section->OpenStorage()) return FALSE;
  return DoPropExchange(section);
}
