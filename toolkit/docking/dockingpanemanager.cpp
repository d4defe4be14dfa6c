#include "toolkit/docking/dockingpanemanager.h"

#include <algorithm>
#include <vector>

#include "platform/framework/afxframe.h"
#include "platform/framework/afxmsg.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpaneautohidepanel.h"
#include "toolkit/docking/dockingpaneclientcontainer.h"
#include "toolkit/docking/dockingpaneminiwnd.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpanesidepanel.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

BEGIN_MESSAGE_MAP(CTKDockingPaneManager, CWnd)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdate)
ON_WM_SYSCOLORCHANGE()
ON_WM_SETTINGCHANGE()
END_MESSAGE_MAP()

namespace {

void RegisterDockingClasses() {
  CTKDrawHelpers::RegisterWndClass(nullptr, CTKDockingPaneSplitterWnd::kWindowClass, 0, nullptr, nullptr);
  CTKDrawHelpers::RegisterWndClass(nullptr, CTKDockingPaneTabbedContainer::kWindowClass, CS_DBLCLKS, nullptr, nullptr);
  CTKDrawHelpers::RegisterWndClass(nullptr, CTKDockingPaneManager::kWindowClass, 0, nullptr, nullptr);
  CTKDrawHelpers::RegisterWndClass(nullptr, CTKDockingPaneAutoHidePanel::kWindowClass, 0, nullptr, nullptr);
}

BOOL IsPaneNode(const CTKDockingPaneBase* pNode) { return pNode && pNode->IsType(TKDockingPaneType::Pane); }

}  // namespace

CTKDockingPaneManager::CTKDockingPaneManager() {
  RegisterDockingClasses();
  m_pImageManager = CTKRefPtr<CTKImageManager>::Adopt(new CTKImageManager());
  m_pToolTipContext = CTKRefPtr<CTKToolTipContext>::Adopt(new CTKToolTipContext());
}

CTKDockingPaneManager::~CTKDockingPaneManager() {
  DeleteDockingContext();
  // The panes go before the window; the look and the images they drew with, after it.
  m_pActivePane.Reset();
  m_pLayout.Reset();
  if (m_hWnd) DestroyWindow();
  m_pPaintManager.Reset();
  m_pToolTipContext.Reset();
  m_pImageManager.Reset();
}

// ---- installation and look -----------------------------------------------------------------------

BOOL CTKDockingPaneManager::InstallDockingPanes(CWnd* pSite, BOOL bClipChildren) {
  if (!pSite || !::IsWindow(pSite->GetSafeHwnd()) || m_pSite) return FALSE;
  if (bClipChildren && (pSite->GetStyle() & (WS_CLIPCHILDREN | WS_CLIPSIBLINGS)) != (WS_CLIPCHILDREN | WS_CLIPSIBLINGS))
    pSite->ModifyStyle(0, WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
  if (!CreateEx(0, kWindowClass, u"", WS_CHILD, CRect(0, 0, 0, 0), pSite, kWindowId)) return FALSE;
  m_pSite = pSite;
  m_pLayout = CTKRefPtr<CTKDockingPaneLayout>::Adopt(CreateLayout());
  m_pLayout->SetUserLayout(FALSE);
  ReadMoveText();
  return TRUE;
}

CTKDockingPaneLayout* CTKDockingPaneManager::CreateLayout() { return new CTKDockingPaneLayout(this); }

CTKDockingPaneBase* CTKDockingPaneManager::CreatePaneObject(TKDockingPaneType type, CTKDockingPaneLayout* pLayout) {
  switch (type) {
    case TKDockingPaneType::Pane:
      return new CTKDockingPane(pLayout);
    case TKDockingPaneType::TabbedContainer:
      return new CTKDockingPaneTabbedContainer(pLayout);
    case TKDockingPaneType::SplitterContainer:
      return new CTKDockingPaneSplitterContainer(pLayout);
    case TKDockingPaneType::Client:
      return new CTKDockingPaneClientContainer(pLayout);
    case TKDockingPaneType::MiniWnd:
      return new CTKDockingPaneMiniWnd(pLayout);
    case TKDockingPaneType::AutoHidePanel:
      return new CTKDockingPaneAutoHidePanel(pLayout);
    case TKDockingPaneType::SidePanel:
      return new CTKDockingPaneSidePanel(pLayout);
    default:
      return nullptr;
  }
}

void CTKDockingPaneManager::SetTheme(TKDockingPaneTheme theme) {
  // Made already numbered and measured: measuring it again here cost as much
  // as the measuring itself.
  m_pPaintManager = CTKRefPtr<CTKDockingPanePaintManager>::Adopt(CTKDockingPanePaintManager::CreateTheme(theme));
  RedrawPanes();
}

TKDockingPaneTheme CTKDockingPaneManager::GetCurrentTheme() const {
  return m_pPaintManager ? m_pPaintManager->GetTheme() : TKDockingPaneTheme::Default;
}

// The first look (the default one) is made when it is first asked for: a program
// sets its own look at start-up, and making this one (its fonts measured)
// only to drop it was a tenth of an empty start.
CTKDockingPanePaintManager* CTKDockingPaneManager::GetPaintManager() const {
  if (!m_pPaintManager) {
    m_pPaintManager = CTKRefPtr<CTKDockingPanePaintManager>::Adopt(CTKDockingPanePaintManager::CreateTheme(TKDockingPaneTheme::Default));
  }
  return m_pPaintManager.Get();
}

void CTKDockingPaneManager::RedrawPanes() {
  if (!m_hWnd || !m_pLayout) return;
  // A container hears once, however many of its panes are listed: the frame's
  // layout is only asked for in between, so a second notice would lay out the
  // same tabs again.
  std::vector<CTKDockingPaneBase*> notified;
  for (const TK_DOCKINGPANE_INFO& info : m_pLayout->GetPaneList()) {
    RecalcFrameLayout(info.pPane, TRUE);
    CTKDockingPaneBase* pParent = info.pPane->GetContainer();
    if (!pParent || std::find(notified.begin(), notified.end(), pParent) != notified.end()) continue;
    notified.push_back(pParent);
    pParent->OnChildContentChanged(FALSE);
  }
}

// ---- panes ---------------------------------------------------------------------------------------

CTKDockingPane* CTKDockingPaneManager::CreatePane(int nID, CRect rc, TKDockingDirection direction,
                                                  CTKDockingPaneBase* pNeighbour) {
  if (!m_pLayout) return nullptr;
  auto* pPane = static_cast<CTKDockingPane*>(CreatePaneObject(TKDockingPaneType::Pane, m_pLayout.Get()));
  pPane->SetID(nID);
  pPane->SetWindowRect(rc.left, rc.top, rc.right, rc.bottom);
  TK_DOCKINGPANE_INFO info;
  info.pPane = pPane;
  m_pLayout->GetPaneList().push_back(info);
  InsertNode(pPane, direction, pNeighbour);
  UpdatePaneHolders();
  return pPane;
}

CTKDockingPane* CTKDockingPaneManager::FindPane(int nID) const {
  if (!m_pLayout) return nullptr;
  for (const TK_DOCKINGPANE_INFO& info : m_pLayout->GetPaneList())
    if (info.pPane->GetID() == nID) return info.pPane;
  return nullptr;
}

CTKDockingPaneBase* CTKDockingPaneManager::DetachNode(CTKDockingPaneBase* pNode) {
  if (IsPaneNode(pNode)) {
    if (CTKDockingPaneBase* pParent = pNode->GetContainer()) pParent->RemovePane(pNode);
    return pNode;
  }
  // A container leaves an empty one of its kind behind (the panes' holders).
  return pNode->Clone(m_pLayout.Get(), nullptr, 0);
}

void CTKDockingPaneManager::InsertNode(CTKDockingPaneBase* pNode, TKDockingDirection direction,
                                       CTKDockingPaneBase* pNeighbour) {
  CTKDockingPaneSplitterContainer* pTop = m_pLayout ? m_pLayout->GetTopContainer() : nullptr;
  if (!pNeighbour ||
      (IsPaneNode(pNeighbour) && (pNeighbour->IsHidden() || !pNeighbour->GetContainer())))
    pNeighbour = pTop;
  // Only a splitter takes a node beside a child: a neighbour whose container
  // lies in a side panel (or on no splitter at all) has no room beside it,
  // and the node docks at that side of the frame instead.
  if (pNeighbour && pNeighbour != pTop) {
    CTKDockingPaneBase* pBeside = IsPaneNode(pNeighbour) ? pNeighbour->GetContainer() : pNeighbour;
    CTKDockingPaneBase* pOwner = pBeside ? pBeside->GetContainer() : nullptr;
    if (!pOwner || !pOwner->IsType(TKDockingPaneType::SplitterContainer)) pNeighbour = pTop;
  }
  if (!pTop || !pNeighbour) return;
  CWnd* pSite = pNeighbour->GetDockingSite();
  const BOOL bHoriz = direction == TKDockingDirection::Left || direction == TKDockingDirection::Right;
  const BOOL bAfter = direction == TKDockingDirection::Right || direction == TKDockingDirection::Bottom;

  if (IsPaneNode(pNode)) {
    auto* pTabbed = static_cast<CTKDockingPaneTabbedContainer*>(CreatePaneObject(TKDockingPaneType::TabbedContainer, m_pLayout.Get()));
    pTabbed->SetDockingSite(pSite);
    pTabbed->InitFromPane(static_cast<CTKDockingPane*>(pNode), pSite);
    pNode = pTabbed;
  }
  if (pNeighbour == pTop) {
    if (pTop->IsHorizontal() == bHoriz) {
      pTop->InsertPane(pNode, nullptr, bAfter);
    } else {
      auto* pSplitter =
          static_cast<CTKDockingPaneSplitterContainer*>(CreatePaneObject(TKDockingPaneType::SplitterContainer, m_pLayout.Get()));
      pSplitter->Init(pTop, bHoriz, pSite);
      m_pLayout->SetTopContainer(pSplitter);
      pSplitter->InsertPane(pNode, nullptr, bAfter);
      pTop->OnParentContainerChanged(pSplitter);
    }
  } else {
    CTKDockingPaneBase* pParent = pNeighbour->GetContainer();
    if (!pParent) return;
    if (pParent->IsType(TKDockingPaneType::TabbedContainer)) {
      pNeighbour = pParent;
      pParent = pNeighbour->GetContainer();
      if (!pParent) return;
    }
    if (!pParent->IsType(TKDockingPaneType::SplitterContainer)) return;
    auto* pOwner = static_cast<CTKDockingPaneSplitterContainer*>(pParent);
    if (pOwner->IsHorizontal() == bHoriz) {
      pOwner->InsertPane(pNode, pNeighbour, bAfter);
    } else {
      auto* pSplitter =
          static_cast<CTKDockingPaneSplitterContainer*>(CreatePaneObject(TKDockingPaneType::SplitterContainer, m_pLayout.Get()));
      pOwner->ReplacePane(pNeighbour, pSplitter);
      pSplitter->Init(pNeighbour, bHoriz, pSite);
      pSplitter->InsertPane(pNode, pNeighbour, bAfter);
      pSplitter->OnParentContainerChanged(pOwner);
    }
  }
  RecalcFrameLayout(pNeighbour, TRUE);
}

void CTKDockingPaneManager::DockPane(CTKDockingPaneBase* pNode, TKDockingDirection direction,
                                     CTKDockingPaneBase* pNeighbour) {
  if (!pNode || !m_pLayout) return;
  if (pNode->IsType(TKDockingPaneType::SplitterContainer)) {
    CTKDockingPaneBaseList tabbed;
    static_cast<CTKDockingPaneSplitterContainer*>(pNode)->FindChildren(TKDockingPaneType::TabbedContainer, &tabbed);
    if (tabbed.size() == 1) pNode = tabbed.front();
  }
  // Docking beside itself would lose the neighbour with the node.
  if (pNeighbour && pNode->ContainsPane(pNeighbour)) return;
  pNode = DetachNode(pNode);
  if (!pNode) return;
  InsertNode(pNode, direction, pNeighbour);
  m_pLayout->RemoveEmptyNodes();
  m_hwndLastFocus = nullptr;
}

void CTKDockingPaneManager::AttachPane(CTKDockingPaneBase* pNode, CTKDockingPaneBase* pNeighbour) {
  AttachPaneNodes(pNode, pNeighbour);
  UpdatePaneHolders();
}

void CTKDockingPaneManager::AttachPaneNodes(CTKDockingPaneBase* pNode, CTKDockingPaneBase* pNeighbour) {
  if (!pNode || !pNeighbour) return;
  CTKDockingPaneBase* pTarget = IsPaneNode(pNeighbour) ? pNeighbour->GetContainer() : pNeighbour;
  if (!pTarget || !pTarget->IsType(TKDockingPaneType::TabbedContainer)) return;
  auto* pTabbed = static_cast<CTKDockingPaneTabbedContainer*>(pTarget);
  CTKDockingPaneBaseList panes;
  if (IsPaneNode(pNode)) panes.push_back(pNode);
  else pNode->FindPane(TKDockingPaneType::Pane, &panes);
  for (CTKDockingPaneBase* pPane : panes) {
    if (pPane->GetContainer() == pTabbed) continue;
    if (CTKDockingPaneBase* pParent = pPane->GetContainer()) pParent->RemovePane(pPane);
    pTabbed->AddPane(static_cast<CTKDockingPane*>(pPane), TRUE);
  }
}

void CTKDockingPaneManager::HidePane(CTKDockingPaneBase* pNode) {
  if (!pNode || !m_pLayout) return;
  if (m_bHideGroupOnButtonClick && IsPaneNode(pNode) && pNode->GetContainer()) pNode = pNode->GetContainer();
  CTKDockingPaneBase* pParent = pNode->GetContainer();
  if (pParent && pParent->IsType(TKDockingPaneType::AutoHidePanel)) {
    // Already hidden: its window slides in.
    static_cast<CTKDockingPaneAutoHidePanel*>(pParent)->CloseActiveWindow(FALSE);
    return;
  }
  m_pLayout->HideNode(pNode);
  RecalcFrameLayout(nullptr, TRUE);
}

void CTKDockingPaneManager::ShowPane(CTKDockingPane* pPane, BOOL bSetFocus) {
  if (!pPane || !m_pLayout) return;
  if (CTKDockingPaneBase* pParent = pPane->GetContainer()) {
    CTKDockingPaneBase* pPanel = pParent->GetContainer();
    if (pPanel && pPanel->IsType(TKDockingPaneType::AutoHidePanel)) {
      static_cast<CTKDockingPaneAutoHidePanel*>(pPanel)->ShowPane(pPane, bSetFocus);
      return;
    }
    if (pParent->IsType(TKDockingPaneType::TabbedContainer))
      static_cast<CTKDockingPaneTabbedContainer*>(pParent)->SelectPane(pPane, bSetFocus, TRUE);
    // A rolled-up side panel opens to show it.
    if (pPanel && pPanel->IsType(TKDockingPaneType::SidePanel)) static_cast<CTKDockingPaneSidePanel*>(pPanel)->Expand();
  } else {
    TK_DOCKINGPANE_INFO* pInfo = m_pLayout->FindPaneInfo(pPane);
    CTKDockingPaneBase* pHolder = pInfo ? pInfo->pLastHolder : nullptr;
    if (!pHolder || !pHolder->IsType(TKDockingPaneType::TabbedContainer)) return;
    static_cast<CTKDockingPaneTabbedContainer*>(pHolder)->AddPane(pPane, bSetFocus);
    UpdatePaneHolders();
  }
  if (bSetFocus) {
    if (m_bLayoutCreated && pPane->GetChild()) ::ShowWindow(pPane->GetChild(), SW_SHOW);
    pPane->SetFocus();
  }
}

void CTKDockingPaneManager::ClosePane(CTKDockingPane* pPane) {
  if (!pPane) return;
  const CTKRefPtr holdPane(pPane);
  if (NotifyOwner(TKDockingPaneNotifyClosing, reinterpret_cast<LPARAM>(pPane)) != kTKDockingPaneKeepOpen) {
    if (CTKDockingPaneBase* pParent = pPane->GetContainer()) pParent->RemovePane(pPane);
  }
}

void CTKDockingPaneManager::ToggleDocking(CTKDockingPaneBase* pNode) {
  if (!pNode || !m_pLayout) return;
  // A container in a floating frame docks, as a floating pane does.
  const BOOL bFloating = IsPaneNode(pNode) ? static_cast<CTKDockingPane*>(pNode)->IsFloating()
                                           : GetPaneDirection(pNode) == TKDockingDirection::Floating;
  const BOOL bFloat = !(pNode->IsHidden() || bFloating);
  if (IsPaneNode(pNode)) {
    auto* pPane = static_cast<CTKDockingPane*>(pNode);
    TogglePaneDocking(pPane, GetToggleHolder(pPane, bFloat));
    m_pLayout->RemoveEmptyNodes();
    m_hwndLastFocus = nullptr;
    return;
  }
  // A container's panes move together: one without a holder of its own
  // follows the pane before it, so tabs floated for the first time stay
  // tabs of one frame. The selected and focused panes are remembered by id
  // (an owner's handler may close panes meanwhile) and shown again at the end.
  CTKDockingPaneBaseList panes;
  pNode->FindPane(TKDockingPaneType::Pane, &panes);
  int nSelectedId = 0, nFocusedId = 0;
  const HWND hwndFocus = ::GetFocus();
  std::vector<int> ids;
  for (CTKDockingPaneBase* pBase : panes) {
    auto* pPane = static_cast<CTKDockingPane*>(pBase);
    ids.push_back(pPane->GetID());
    CTKDockingPaneBase* pContainer = pPane->GetContainer();
    if (!nSelectedId && pContainer && pContainer->IsType(TKDockingPaneType::TabbedContainer) &&
        static_cast<CTKDockingPaneTabbedContainer*>(pContainer)->GetSelected() == pPane)
      nSelectedId = pPane->GetID();
    const HWND hwndPane = pPane->GetPaneHwnd();
    if (hwndFocus && hwndPane && (hwndFocus == hwndPane || ::IsChild(hwndPane, hwndFocus))) nFocusedId = pPane->GetID();
  }
  int nPreviousId = 0;  // the last pane moved: its container takes the next one without a holder
  // Laid out once all have moved: a layout between two moves would show the
  // panes still waiting, and tell the owner so, for a moment.
  ++m_nMovingPanes;
  for (const int nID : ids) {
    CTKDockingPane* pPane = FindPane(nID);
    if (!pPane) continue;
    CTKDockingPaneBase* pHolder = GetToggleHolder(pPane, bFloat);
    if (!pHolder && nPreviousId)
      if (CTKDockingPane* pPrevious = FindPane(nPreviousId)) pHolder = pPrevious->GetContainer();
    if (TogglePaneDocking(pPane, pHolder)) {
      nPreviousId = nID;
    } else {
      if (nSelectedId == nID) nSelectedId = 0;
      if (nFocusedId == nID) nFocusedId = 0;
    }
  }
  --m_nMovingPanes;
  m_pLayout->RemoveEmptyNodes();
  RecalcFrameLayout(nullptr, FALSE);
  m_hwndLastFocus = nullptr;
  if (CTKDockingPane* pShow = FindPane(nFocusedId ? nFocusedId : nSelectedId)) ShowPane(pShow, TRUE);
}

BOOL CTKDockingPaneManager::TogglePaneDocking(CTKDockingPane* pPane, CTKDockingPaneBase* pHolder) {
  const BOOL bFloating = pPane->IsFloating();
  const BOOL bHidden = pPane->IsHidden();
  if ((bFloating && (pPane->GetOptions() & OptNoDock)) || (!bFloating && !bHidden && (pPane->GetOptions() & OptNoFloat)))
    return FALSE;
  const TKDockingPaneAction before =
      bHidden ? TKDockingPaneAction::Unpinning : bFloating ? TKDockingPaneAction::Docking : TKDockingPaneAction::Floating;
  if (NotifyAction(before, pPane)) return FALSE;
  if (pHolder) {
    m_bAttachingPane = TRUE;
    AttachPane(pPane, pHolder);
    m_bAttachingPane = FALSE;
  } else if (bHidden || bFloating) {
    // Hidden with no container to go back to (a restored layout keeps no
    // holders): docked at the side of its strip. Floating with none (it
    // never docked, or its store named none that is docked): docked at the
    // left, as a new pane; floating it again would leave it where it is.
    DockPane(pPane, bHidden ? GetPaneDirection(pPane) : TKDockingDirection::Left);
    UpdatePaneHolders();
  } else if (!FloatPane(pPane, pPane->GetContainer() ? pPane->GetContainer()->GetScreenRect() : CRect())) {
    return FALSE;  // nowhere to go until floating frames exist
  }
  NotifyAction(static_cast<TKDockingPaneAction>(static_cast<int>(before) + 1), pPane);
  return TRUE;
}

void CTKDockingPaneManager::EnsurePaneVisible(CTKDockingPaneBase* pNode) {
  if (IsPaneNode(pNode)) ShowPane(static_cast<CTKDockingPane*>(pNode), FALSE);
}

void CTKDockingPaneManager::SetActivePane(BOOL bActive, CTKDockingPane* pPane) {
  if (bActive && pPane && pPane != m_pActivePane.Get()) {
    if (m_pActivePane) {
      const CTKRefPtr<CTKDockingPane> pOld = std::move(m_pActivePane);
      NotifyAction(TKDockingPaneAction::Deactivated, pOld.Get());
    }
    m_pActivePane = CTKRefPtr(pPane);
    NotifyAction(TKDockingPaneAction::Activated, pPane);
  } else if (!bActive && m_pActivePane && (!pPane || pPane == m_pActivePane.Get())) {
    const CTKRefPtr<CTKDockingPane> pOld = std::move(m_pActivePane);
    NotifyAction(TKDockingPaneAction::Deactivated, pOld.Get());
  }
}

BOOL CTKDockingPaneManager::ActivateNextPane(CTKDockingPane* pAfter, BOOL bForward) {
  if (!m_pLayout || m_pLayout->GetPaneList().empty()) return FALSE;
  std::vector<CTKDockingPane*> panes;
  for (const TK_DOCKINGPANE_INFO& info : m_pLayout->GetPaneList()) panes.push_back(info.pPane);
  if (!bForward) std::reverse(panes.begin(), panes.end());
  size_t start = 0;
  if (pAfter) {
    auto it = std::find(panes.begin(), panes.end(), pAfter);
    if (it == panes.end()) return FALSE;
    start = static_cast<size_t>(it - panes.begin()) + 1;
  }
  for (size_t i = 0; i < panes.size(); ++i) {
    CTKDockingPane* pPane = panes[(start + i) % panes.size()];
    if (pPane == pAfter) continue;
    if (pPane->GetEnabledState() & TKDockingPaneEnabledClient) {
      ShowPane(pPane, TRUE);
      return TRUE;
    }
  }
  return FALSE;
}

CTKDockingPaneBase* CTKDockingPaneManager::GetPaneHolder(const CTKDockingPane* pPane, BOOL bFloating) const {
  if (!m_pLayout) return nullptr;
  TK_DOCKINGPANE_INFO* pInfo = m_pLayout->FindPaneInfo(pPane);
  if (!pInfo) return nullptr;
  return bFloating ? pInfo->pFloatingHolder : pInfo->pDockingHolder;
}

CTKDockingPaneBase* CTKDockingPaneManager::GetToggleHolder(const CTKDockingPane* pPane, BOOL bFloating) const {
  CTKDockingPaneBase* pHolder = GetPaneHolder(pPane, bFloating);
  // Only a holder that lies where the toggle leads takes the pane: a pane
  // attached to a container of the side it is on would stay there.
  if (!m_pLayout->IsShownHolder(pHolder) || m_pLayout->IsFloatingNode(pHolder) != bFloating) return nullptr;
  return pHolder;
}

TKDockingDirection CTKDockingPaneManager::GetPaneDirection(const CTKDockingPaneBase* pNode) const {
  if (!m_pLayout) return TKDockingDirection::Top;
  return m_pLayout->GetPaneDirection(pNode);
}

CRect CTKDockingPaneManager::CalcDockingRect(CTKDockingPaneBase* pNode, TKDockingDirection direction,
                                             CTKDockingPaneBase* pNeighbour) {
  if (!m_pLayout) return CRect(0, 0, 0, 0);
  if (!pNeighbour) pNeighbour = m_pLayout->GetTopContainer();
  if (IsPaneNode(pNeighbour) && pNeighbour->GetContainer()) pNeighbour = pNeighbour->GetContainer();
  const BOOL bHoriz = direction == TKDockingDirection::Left || direction == TKDockingDirection::Right;
  if (pNeighbour == m_pLayout->GetTopContainer() && m_pLayout->GetTopContainer()->IsHorizontal() == bHoriz)
    return m_pLayout->GetTopContainer()->CalcDockingRect(pNode, direction, nullptr);
  CTKDockingPaneBase* pParent = pNeighbour->GetContainer();
  if (pParent && pParent->IsType(TKDockingPaneType::SplitterContainer) &&
      static_cast<CTKDockingPaneSplitterContainer*>(pParent)->IsHorizontal() == bHoriz)
    return static_cast<CTKDockingPaneSplitterContainer*>(pParent)->CalcDockingRect(pNode, direction, pNeighbour);
  const BOOL bFirst = direction == TKDockingDirection::Left || direction == TKDockingDirection::Top;
  CTKDockingPaneBaseList nodes = bFirst ? CTKDockingPaneBaseList{pNode, pNeighbour} : CTKDockingPaneBaseList{pNeighbour, pNode};
  const int gap = GetPaintManager()->GetSplitterGap();
  const std::vector<CRect> rects =
      CTKDockingPaneSplitterContainer::DistributeSizes(nodes, pNeighbour->GetScreenRect(), bHoriz, gap, this, FALSE);
  return bFirst ? rects[0] : rects[1];
}

void CTKDockingPaneManager::GetLayout(CTKDockingPaneLayout* pLayout) const {
  if (pLayout && m_pLayout) pLayout->Copy(m_pLayout.Get());
}

BOOL CTKDockingPaneManager::SetLayout(const CTKDockingPaneLayout* pLayout) {
  if (!pLayout || !pLayout->IsValid() || !m_pLayout || pLayout == m_pLayout.Get()) return FALSE;
  // Every pane the layout names must be one of ours, each once.
  std::vector<CTKDockingPane*> named;
  for (CTKDockingPaneBase* pNode : pLayout->GetNodeList()) {
    if (!IsPaneNode(pNode)) continue;
    CTKDockingPane* pLive = FindPane(static_cast<CTKDockingPane*>(pNode)->GetID());
    if (!pLive || std::find(named.begin(), named.end(), pLive) != named.end()) return FALSE;
    named.push_back(pLive);
  }
  auto holdNew = CTKRefPtr<CTKDockingPaneLayout>::Adopt(CreateLayout());
  CTKDockingPaneLayout* pNew = holdNew.Get();
  pNew->Copy(pLayout);
  if (!pNew->IsValid()) return FALSE;
  SetActivePane(FALSE, m_pActivePane.Get());
  // The windows wait hidden under the manager while the trees change hands.
  CTKDockingPaneLayout* pOld = m_pLayout.Get();
  std::vector<CTKDockingPane*> live;
  for (const TK_DOCKINGPANE_INFO& info : pOld->GetPaneList()) live.push_back(info.pPane);
  for (CTKDockingPane* pPane : live) {
    if (pPane->GetChild()) {
      ::ShowWindow(pPane->GetChild(), SW_HIDE);
      ::SetParent(pPane->GetChild(), m_hWnd);
    }
  }
  std::vector<CTKDockingPane*> loaded;
  for (CTKDockingPaneBase* pNode : pNew->GetNodeList())
    if (IsPaneNode(pNode)) loaded.push_back(static_cast<CTKDockingPane*>(pNode));
  for (CTKDockingPane* pPane : live) {
    // Each loaded pane is taken once (the ids were checked unique) and freed
    // by the adoption, so it leaves the list first.
    auto it = std::find_if(loaded.begin(), loaded.end(),
                           [pPane](const CTKDockingPane* pLoaded) { return pLoaded->GetID() == pPane->GetID(); });
    CTKDockingPane* pMatch = it == loaded.end() ? nullptr : *it;
    if (it != loaded.end()) loaded.erase(it);
    pNew->AdoptPane(pPane, pMatch, pOld);
  }
  CTKRefPtr<CTKDockingPaneLayout> holdOld = std::exchange(m_pLayout, std::move(holdNew));
  pNew->SetUserLayout(FALSE);
  holdOld.Reset();
  DockPanesWithoutHolder();
  // The live layout makes its windows: containers, then the panes in them, then the bars.
  for (CTKDockingPaneBase* pNode : pNew->GetNodeList()) {
    pNode->SetDockingSite(m_pSite);
    if (pNode->IsType(TKDockingPaneType::TabbedContainer) && !pNode->IsEmpty()) pNode->CreateContainer();
  }
  for (CTKDockingPaneBase* pNode : pNew->GetNodeList())
    if (IsPaneNode(pNode) && pNode->GetContainer()) pNode->SetParentContainer(pNode->GetContainer());
  // Containers on an auto-hide strip stay hidden until they slide out.
  for (CTKDockingPaneBase* pNode : pNew->GetNodeList())
    if (pNode->IsType(TKDockingPaneType::TabbedContainer) && pNode->IsHidden())
      pNode->OnParentContainerChanged(pNode->GetContainer());
  for (CTKDockingPaneBase* pNode : pNew->GetNodeList())
    if (pNode->IsType(TKDockingPaneType::SplitterContainer))
      static_cast<CTKDockingPaneSplitterContainer*>(pNode)->RebuildSplitters();
  CreateFloatingFrames();
  m_hwndLastFocus = nullptr;
  RecalcFrameLayout(nullptr, FALSE);
  return TRUE;
}

void CTKDockingPaneManager::DockPanesWithoutHolder() {
  // A closed pane is shown again in its last holder. A stored layout may
  // leave it none, or one that hangs nowhere: the holder it docks back to
  // takes that place, else the one it floats back to. With neither it
  // would be closed for good: it docks at the left of the frame, as a new
  // pane does.
  std::vector<CTKDockingPane*> lost;
  for (TK_DOCKINGPANE_INFO& info : m_pLayout->GetPaneList()) {
    if (info.pPane->GetContainer() || m_pLayout->IsShownHolder(info.pLastHolder)) continue;
    if (m_pLayout->IsShownHolder(info.pDockingHolder)) info.pLastHolder = info.pDockingHolder;
    else if (m_pLayout->IsShownHolder(info.pFloatingHolder)) info.pLastHolder = info.pFloatingHolder;
    else lost.push_back(info.pPane);
  }
  for (CTKDockingPane* pPane : lost) InsertNode(pPane, TKDockingDirection::Left, nullptr);
  if (!lost.empty()) UpdatePaneHolders();
}

void CTKDockingPaneManager::RecalcFrameLayout(CTKDockingPaneBase* pNode, BOOL bDelay) {
  if (m_nMovingPanes > 0) bDelay = TRUE;
  CWnd* pFrame = pNode ? pNode->GetDockingSite() : nullptr;
  if (!pFrame) pFrame = m_pSite;
  if (!pFrame || !::IsWindow(pFrame->GetSafeHwnd())) return;
  if (pFrame->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
    auto* pFrameWnd = static_cast<CFrameWnd*>(pFrame);
    if (bDelay) {
      pFrameWnd->DelayRecalcLayout(FALSE);
      pFrameWnd->PostMessage(WM_IDLEUPDATECMDUI);
    } else {
      pFrameWnd->RecalcLayout(FALSE);
    }
    return;
  }
  CRect rc;
  pFrame->GetClientRect(&rc);
  const LPARAM size = MAKELPARAM(rc.Width(), rc.Height());
  if (!bDelay) {
    pFrame->SendMessage(WM_SIZE, SIZE_RESTORED, size);
    return;
  }
  MSG msg;
  if (!::PeekMessageW(&msg, pFrame->GetSafeHwnd(), WM_SIZE, WM_SIZE, PM_NOREMOVE))
    pFrame->PostMessage(WM_SIZE, SIZE_RESTORED, size);
}

void CTKDockingPaneManager::UpdatePaneHolders() {
  if (!m_pLayout) return;
  for (TK_DOCKINGPANE_INFO& info : m_pLayout->GetPaneList()) {
    CTKDockingPaneBase* pParent = info.pPane->GetContainer();
    if (!pParent || !info.pPane->GetDockingSite() || pParent->IsHidden()) continue;
    info.pLastHolder = pParent;
    // Floating means held by a floating frame; a side panel's container
    // lies on the site and is where the pane docks back to. The tree says
    // which, not the site: the nodes of a frame whose content is not
    // attached to its window yet still name the site they came from.
    if (m_pLayout->IsFloatingNode(pParent)) info.pFloatingHolder = pParent;
    else info.pDockingHolder = pParent;
  }
}

BOOL CTKDockingPaneManager::PassControlMessageToSite(CWnd* pFrom, UINT message, WPARAM wParam, LPARAM lParam,
                                                     LRESULT* pResult) {
  if (message != WM_NOTIFY && !(message == WM_COMMAND && lParam)) return FALSE;
  if (!m_pSite || !m_pSite->GetSafeHwnd() || m_pSite == pFrom) return FALSE;
  // The pane's container has reflected it to the control already: the site
  // does not reflect it a second time.
  *pResult = PassOnReflected(m_pSite, message, wParam, lParam);
  return TRUE;
}

LRESULT CTKDockingPaneManager::NotifyOwner(int nCode, LPARAM lParam) {
  HWND hwndOwner = m_hWnd ? ::GetWindow(m_hWnd, GW_OWNER) : nullptr;
  if (!hwndOwner && m_pSite) hwndOwner = m_pSite->GetSafeHwnd();
  if (!hwndOwner) return 0;
  return ::SendMessage(hwndOwner, TK_WM_DOCKINGPANE_NOTIFY, static_cast<WPARAM>(nCode), lParam);
}

BOOL CTKDockingPaneManager::NotifyAction(TKDockingPaneAction action, CTKDockingPane* pPane,
                                         CTKDockingPaneBase* pContainer, LONG_PTR extra) {
  if (!pPane) return FALSE;
  TK_DOCKINGPANE_ACTION record{action, (pPane->GetEnabledState() & TKDockingPaneEnabledActions) ? FALSE : TRUE, pPane,
                               pContainer, extra};
  NotifyOwner(TKDockingPaneNotifyAction, reinterpret_cast<LPARAM>(&record));
  return record.bCancel;
}

void CTKDockingPaneManager::SyncActiveCaptions() {
  if (!m_pLayout) return;
  HWND hwndFocus = ::GetFocus();
  if (hwndFocus == m_hwndLastFocus) return;
  m_hwndLastFocus = hwndFocus;
  const CTKDockingPaneBaseList nodes = m_pLayout->GetNodeList();
  for (CTKDockingPaneBase* pNode : nodes) {
    if (pNode->IsType(TKDockingPaneType::TabbedContainer) || pNode->IsType(TKDockingPaneType::MiniWnd) ||
        pNode->IsType(TKDockingPaneType::SidePanel))
      pNode->OnFocusChanged();
  }
}

// ---- accessors -----------------------------------------------------------------------------------

CTKDockingPaneBase* CTKDockingPaneManager::GetTopContainer() const {
  return m_pLayout ? m_pLayout->GetTopContainer() : nullptr;
}

CTKDockingPaneBase* CTKDockingPaneManager::GetClientContainer() const {
  return m_pLayout ? m_pLayout->GetClientContainer() : nullptr;
}

CTKDockingPaneInfoList& CTKDockingPaneManager::GetPaneList() const { return m_pLayout->GetPaneList(); }
CTKDockingPaneBaseList& CTKDockingPaneManager::GetNodeList() const { return m_pLayout->GetNodeList(); }

CTKImageManagerIcon* CTKDockingPaneManager::GetIcon(UINT nID, int nWidth) const {
  return m_pImageManager ? m_pImageManager->LookupIcon(nID, nWidth) : nullptr;
}

BOOL CTKDockingPaneManager::IsPaneHidden(const CTKDockingPane* pPane) const { return pPane && pPane->IsHidden(); }
BOOL CTKDockingPaneManager::IsPaneClosed(const CTKDockingPane* pPane) const { return !pPane || !pPane->GetContainer(); }

BOOL CTKDockingPaneManager::IsLayoutRTL() const {
  return m_pSite && m_pSite->GetSafeHwnd() && (m_pSite->GetExStyle() & WS_EX_LAYOUTRTL);
}

TKDockingDirection CTKDockingPaneManager::MirrorDirection(TKDockingDirection direction) const {
  if (!IsLayoutRTL()) return direction;
  if (direction == TKDockingDirection::Left) return TKDockingDirection::Right;
  if (direction == TKDockingDirection::Right) return TKDockingDirection::Left;
  return direction;
}

// ---- messages ------------------------------------------------------------------------------------

LRESULT CTKDockingPaneManager::OnSizeParent(WPARAM, LPARAM lParam) {
  auto* pParams = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  if (!pParams || !m_pLayout || !m_pLayout->GetTopContainer()) return 0;
  m_pLayout->RepositionPanes(m_pSite, CRect(pParams->rect), pParams);
  UpdatePaneHolders();
  m_bLayoutCreated = TRUE;
  return 0;
}

LRESULT CTKDockingPaneManager::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  SyncActiveCaptions();
  return 0;
}

LRESULT CTKDockingPaneManager::OnInitialUpdate(WPARAM, LPARAM) {
  if (m_pSite && m_pSite->IsKindOf(RUNTIME_CLASS(CFrameWnd))) static_cast<CFrameWnd*>(m_pSite)->RecalcLayout(FALSE);
  SyncActiveCaptions();
  m_bInitialUpdateCalled = TRUE;
  return 0;
}

void CTKDockingPaneManager::OnSysColorChange() {
  if (m_pPaintManager) m_pPaintManager->RefreshMetrics();
  RedrawPanes();
}

void CTKDockingPaneManager::OnSettingChange(UINT, LPCTSTR) {
  if (m_pPaintManager) m_pPaintManager->RefreshMetrics();
  RecalcFrameLayout(nullptr, FALSE);
}
