/*
 * Supplies the default behaviour of a node in the docking tree, one without a window or children,
 * and the searches that containers run over their children. A node built for a layout registers
 * with it and takes its site from the layout's manager; later the manager and paint manager are
 * looked up through the layout each time. Content changes and container creation are passed up the
 * parent links, while searches and emptiness tests go down through m_lstPanes. Cloning records
 * each new node in a shared map before copying into it.
 */
#include "toolkit/docking/dockingpanebase.h"

#include <algorithm>

#include "platform/framework/afxwnd.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/refptr.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/docking/dockingpanemanager.h"

CTKDockingPaneBase::CTKDockingPaneBase(TKDockingPaneType type, CTKDockingPaneLayout* pLayout)
    : m_pLayout(pLayout), m_type(type) {
  CTKDockingPaneManager* pManager = pLayout ? pLayout->GetDockingPaneManager() : nullptr;
  m_pDockingSite = pManager ? pManager->GetSite() : nullptr;
  // The layout receives a node whose derived part is not built yet, so a virtual call on it at
  // this point would reach the base version.
  if (pLayout) pLayout->AddNode(this);
}

CTKDockingPaneBase::~CTKDockingPaneBase() {
  // The node owns its caption buttons.
  for (CTKDockingPaneCaptionButton* pButton : m_arrCaptionButtons) delete pButton;
  m_arrCaptionButtons.clear();
}

// Adopt takes over a reference that already exists without counting another, and Reset gives it
// up. The caller must own that reference, and the node may be gone afterwards.
void CTKDockingPaneBase::ReleaseLayoutReference(CCmdTarget* pNode) { CTKRefPtr<CCmdTarget>::Adopt(pNode).Reset(); }

void CTKDockingPaneBase::Invalidate() {
  HWND hWnd = GetPaneHwnd();
  if (hWnd) ::InvalidateRect(hWnd, nullptr, FALSE);
}

BOOL CTKDockingPaneBase::ContainsPane(const CTKDockingPaneBase* pNode) const { return pNode == this; }

void CTKDockingPaneBase::FindPane(TKDockingPaneType type, CTKDockingPaneBaseList* pList) {
  if (m_type == type) pList->push_back(this);
}

void CTKDockingPaneBase::GetMinMaxInfo(MINMAXINFO* pMinMaxInfo) const {
  *pMinMaxInfo = MINMAXINFO{};
  // The whole structure is overwritten, including what the caller put there. The maximum equals
  // CTKDockingPaneAutoHideWnd::kMaxExtent, which that window reads as unlimited.
  pMinMaxInfo->ptMaxTrackSize = POINT{32000, 32000};
}

BOOL CTKDockingPaneBase::IsEmpty() const { return FALSE; }
CWnd* CTKDockingPaneBase::GetDockingSite() const { return m_pDockingSite; }
BOOL CTKDockingPaneBase::IsHidden() const { return FALSE; }
HWND CTKDockingPaneBase::GetPaneHwnd() const { return nullptr; }

void CTKDockingPaneBase::OnChildContentChanged(BOOL bRelayout) {
  if (m_pParentContainer) m_pParentContainer->OnChildContentChanged(bRelayout);
}

void CTKDockingPaneBase::OnSizeParent(CWnd*, CRect rect, AFX_SIZEPARENTPARAMS* pParams) {
  m_rcWindow = rect;
  if (pParams) pParams->rect = rect;
}

void CTKDockingPaneBase::OnFocusChanged() {}
void CTKDockingPaneBase::SetDockingSite(CWnd* pSite) { m_pDockingSite = pSite; }
void CTKDockingPaneBase::SetParentContainer(CTKDockingPaneBase* pContainer) { m_pParentContainer = pContainer; }
void CTKDockingPaneBase::OnChildContainerChanged(CTKDockingPaneBase*) {}
void CTKDockingPaneBase::OnParentContainerChanged(CTKDockingPaneBase*) {}

BOOL CTKDockingPaneBase::DoPropExchange(CTKPropExchange* pPX) {
  // The locals start with the current size, which is what gets written when saving. When loading,
  // m_szDocking changes only after both values pass the check, so a refused load keeps the old
  // size.
  int cx = static_cast<int>(m_szDocking.cx), cy = static_cast<int>(m_szDocking.cy);
  PropExchangeIntDefault(pPX, u"DockingCX", &cx, 0);
  PropExchangeIntDefault(pPX, u"DockingCY", &cy, 0);
  if (pPX->IsLoading()) {
    // Sizes come from outside: a size the tree could never give is refused.
    if (cx < 0 || cy < 0 || cx > kTKDockingLayoutMaxSize || cy > kTKDockingLayoutMaxSize) return FALSE;
    m_szDocking = CSize(cx, cy);
  }
  return TRUE;
}

CTKDockingPaneBase* CTKDockingPaneBase::Clone(CTKDockingPaneLayout* pLayout, CNodeMap* pMap, DWORD dwIgnoredOptions) {
  // The source must belong to a layout with a manager, as the manager creates the object.
  CTKDockingPaneBase* pClone = GetDockingPaneManager()->CreatePaneObject(m_type, pLayout);
  if (!pClone) return nullptr;
  // The pair is stored before Copy runs, so an override that follows links back to this node can
  // already find its clone.
  if (pMap) pMap->Set(this, pClone);
  pClone->Copy(this, pMap, dwIgnoredOptions);
  return pClone;
}

void CTKDockingPaneBase::Copy(CTKDockingPaneBase* pSource, CNodeMap*, DWORD) { m_szDocking = pSource->m_szDocking; }
void CTKDockingPaneBase::RemovePane(CTKDockingPaneBase*) {}
BOOL CTKDockingPaneBase::IsCaptionButtonVisible(CTKDockingPaneCaptionButton*) const { return TRUE; }

void CTKDockingPaneBase::CreateContainer() {
  if (m_pParentContainer) m_pParentContainer->CreateContainer();
}

CRect CTKDockingPaneBase::GetScreenRect() const {
  CRect rc = m_rcWindow;
  CWnd* pSite = GetDockingSite();
  // m_rcWindow is relative to the site's client area; without a site window it is returned
  // unconverted.
  if (pSite && pSite->GetSafeHwnd()) pSite->ClientToScreen(&rc);
  return rc;
}

CTKDockingPaneManager* CTKDockingPaneBase::GetDockingPaneManager() const {
  return m_pLayout ? m_pLayout->GetDockingPaneManager() : nullptr;
}

CTKDockingPanePaintManager* CTKDockingPaneBase::GetPaintManager() const {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  return pManager ? pManager->GetPaintManager() : nullptr;
}

void CTKDockingPaneBase::CNodeMap::Set(const CTKDockingPaneBase* key, CTKDockingPaneBase* pNode) {
  // An existing key gets its value replaced, so each source node has at most one entry.
  for (auto& pair : m_pairs) {
    if (pair.first == key) {
      pair.second = pNode;
      return;
    }
  }
  m_pairs.emplace_back(key, pNode);
}

CTKDockingPaneBase* CTKDockingPaneBase::CNodeMap::Lookup(const CTKDockingPaneBase* key) const {
  for (const auto& pair : m_pairs)
    if (pair.first == key) return pair.second;
  return nullptr;
}

// ---- containers ----------------------------------------------------------------------------------

BOOL CTKDockingPaneBaseContainer::ContainsPane(const CTKDockingPaneBase* pNode) const {
  // A container counts as containing itself, as the base version does for a single node.
  if (pNode == this) return TRUE;
  return std::any_of(m_lstPanes.begin(), m_lstPanes.end(),
                     [pNode](const CTKDockingPaneBase* pChild) { return pChild->ContainsPane(pNode); });
}

BOOL CTKDockingPaneBaseContainer::IsEmpty() const {
  // A container without children is empty, since all_of is true for an empty list. One child that
  // keeps the base IsEmpty makes the container non-empty.
  return std::all_of(m_lstPanes.begin(), m_lstPanes.end(),
                     [](const CTKDockingPaneBase* pChild) { return pChild->IsEmpty(); });
}

void CTKDockingPaneBaseContainer::FindPane(TKDockingPaneType type, CTKDockingPaneBaseList* pList) {
  // An empty container is left out of the list, but its children are still searched. A container
  // is listed ahead of its descendants.
  if (m_type == type && !IsEmpty()) pList->push_back(this);
  // A copy: callers may change the tree between finding and using.
  const CTKDockingPaneBaseList children = m_lstPanes;
  for (CTKDockingPaneBase* pChild : children) pChild->FindPane(type, pList);
}
