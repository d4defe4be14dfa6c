// The auto-hide panel: its groups of tabs, its place in the frame layout,
// sliding panes out, its mouse and drag-over, and its stored keys.
#include "toolkit/docking/dockingpaneautohidepanel.h"

#include <algorithm>

#include "platform/base/clock.h"
#include "platform/framework/afxframe.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpaneautohidewnd.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"
#include "toolkit/tabmanager/tabcolorset.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace {

// Turns the hidden containers of one frame side into a strip of tabs and slides a chosen pane out
// in a window of its own. Layout passes cut the strip from the frame and rebuild the tab groups
// from the container list; painting, hit testing and the mouse handlers read those groups.
// Removing or changing a container clears them, and the next layout or paint builds them afresh.
// Hover, click and drag-over meet in ShowPane, while CloseActiveWindow asks the owner before a
// pane goes back. The tab look is shared by the panels and turned to a panel's side when that
// panel fetches it.
CTKDockingPaneBase* AsNode(CTKDockingPaneTabbedContainer* pContainer) { return pContainer; }

// The number of panels a layout keeps: one per side.
constexpr int kSides = 4;

// A compressed strip shows an unselected tab by its icon alone: a group
// whose panes have no icons keeps every caption, or its tabs could not be
// seen, let alone found.
class CaptionsForIconless {
 public:
  // Asks the items for their icons without drawing: no DC is passed and bDraw is FALSE. One icon
  // found is enough to leave the layout compressed; a group with none, or without items, is
  // switched to SizeToFit.
  CaptionsForIconless(CTKTabPaintManager* pTabs, CTKTabManager* pGroup) : m_pTabs(pTabs), m_nLayout(pTabs->GetLayout()) {
    if (m_nLayout != static_cast<int>(TKTabLayout::Compressed)) return;
    for (int i = 0; i < pGroup->GetItemCount(); ++i) {
      CSize sz = pTabs->m_szIcon;
      if (pGroup->DrawIcon(nullptr, CPoint(0, 0), pGroup->GetItem(i), FALSE, &sz)) return;
    }
    pTabs->SetLayout(static_cast<int>(TKTabLayout::SizeToFit));
  }
  // The layout belongs to the shared look, so it is put back before the next group has its turn.
  // RepositionTabs and Paint each hold one of these per group, because tabs measured in one layout
  // and drawn in another would not fit their rectangles.
  ~CaptionsForIconless() {
    if (m_pTabs->GetLayout() != m_nLayout) m_pTabs->SetLayout(m_nLayout);
  }
  CaptionsForIconless(const CaptionsForIconless&) = delete;
  CaptionsForIconless& operator=(const CaptionsForIconless&) = delete;

 private:
  CTKTabPaintManager* m_pTabs;
  int m_nLayout;
};

}  // namespace

// ---- one group of tabs ---------------------------------------------------------------------------

CTKTabPaintManager* CTKDockingPaneAutoHidePanel::CAutoHidePanelTabManager::GetPaintManager() const {
  // A group has no look of its own; going through the panel also turns the shared look to the
  // panel's side.
  return m_pPanel->GetPaintManager();
}

void CTKDockingPaneAutoHidePanel::CAutoHidePanelTabManager::Reposition() { m_pPanel->Reposition(); }

void CTKDockingPaneAutoHidePanel::CAutoHidePanelTabManager::RedrawControl(const RECT* lpRect, BOOL bAnimate) {
  m_pPanel->RedrawControl(lpRect, bAnimate);
}

BOOL CTKDockingPaneAutoHidePanel::CAutoHidePanelTabManager::DrawIcon(CDC* pDC, CPoint pt, CTKTabManagerItem* pItem,
                                                                     BOOL bDraw, CSize* pszIcon) {
  return m_pPanel->DrawIcon(pDC, pt, pItem, bDraw, pszIcon);
}

TKTabPosition CTKDockingPaneAutoHidePanel::CAutoHidePanelTabManager::GetPosition() const {
  return m_pPanel->GetTabPosition();
}

// ---- the panel -----------------------------------------------------------------------------------

CTKDockingPaneAutoHidePanel::CTKDockingPaneAutoHidePanel(CTKDockingPaneLayout* pLayout)
    : CTKDockingPaneBaseContainer(TKDockingPaneType::AutoHidePanel, pLayout) {
  // Without a manager the site stays unset here; Copy looks it up again for a cloned panel.
  if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) m_pDockingSite = pManager->GetSite();
}

CTKDockingPaneAutoHidePanel::~CTKDockingPaneAutoHidePanel() {
  DiscardActiveWindow();
  // Destroyed while the object is still a whole panel, so WM_DESTROY reaches this class's
  // WindowProc and the drop target is revoked. From a base destructor that override would no
  // longer run.
  if (m_hWnd) DestroyWindow();
}

void CTKDockingPaneAutoHidePanel::DeletePane() {
  // DestroyWindow does not delete the object, because PostNcDestroy is empty, so the delete
  // follows explicitly. The panel must have come from new, and nobody may touch it after this
  // call.
  if (m_hWnd) DestroyWindow();
  delete this;
}

void CTKDockingPaneAutoHidePanel::Invalidate() {
  if (m_hWnd) CWnd::Invalidate(FALSE);
}

BOOL CTKDockingPaneAutoHidePanel::Create(CWnd* pParent) {
  if (m_hWnd) return TRUE;
  if (!pParent || !pParent->GetSafeHwnd()) return FALSE;
  // Created with no size; OnLayout gives the window its place.
  if (!CreateEx(0, kWindowClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                pParent, 0))
    return FALSE;
  // Registering needs a window handle, so it follows CreateEx. WM_DESTROY undoes it, and a later
  // Create makes a new target.
  m_pDropTarget = std::make_unique<CPanelDropTarget>(this);
  m_pDropTarget->Register(this);
  return TRUE;
}

TKTabPosition CTKDockingPaneAutoHidePanel::GetTabPosition() const {
  // The position is the opposite of the panel's side: a left panel (0) gives Right, a top one (2)
  // gives Bottom. A direction outside 1 to 3 counts as left.
  switch (m_nDirection) {
    case 1:
      return TKTabPosition::Left;
    case 2:
      return TKTabPosition::Bottom;
    case 3:
      return TKTabPosition::Top;
    default:
      return TKTabPosition::Right;
  }
}

// The position is stored in the look, not in the panel, so it holds just until a panel of another
// side asks for the look. The result is null when there is no paint manager.
CTKTabPaintManager* CTKDockingPaneAutoHidePanel::GetPaintManager() const {
  CTKDockingPanePaintManager* pPaintManager = CTKDockingPaneBase::GetPaintManager();
  CTKTabPaintManager* pTabs = pPaintManager ? pPaintManager->GetPanelPaintManager() : nullptr;
  // One look serves the four sides: it takes this panel's side each time.
  if (pTabs && pTabs->GetPosition() != static_cast<int>(GetTabPosition()))
    pTabs->SetPosition(static_cast<int>(GetTabPosition()));
  return pTabs;
}

int CTKDockingPaneAutoHidePanel::GetPanelThickness() const {
  CTKTabPaintManager* pTabs = GetPaintManager();
  if (!pTabs) return 0;
  // Measuring may come before the window exists; a null window gives the screen's DC.
  CClientDC dc(m_hWnd ? const_cast<CTKDockingPaneAutoHidePanel*>(this) : nullptr);
  const int nHeader = pTabs->GetHeaderHeight(const_cast<CTKDockingPaneAutoHidePanel*>(this), &dc);
  const CRect margin = pTabs->GetAppearanceSet()->m_rcHeaderMargin;
  // Top and bottom margins count across the strip whichever way it runs: a header of 22 with
  // margins of 1 and 1 makes 24.
  return nHeader + margin.top + margin.bottom;
}

// ---- layout --------------------------------------------------------------------------------------

void CTKDockingPaneAutoHidePanel::OnLayout(CRect& rcFrame, BOOL bApply) {
  // An empty panel gives up its window and leaves rcFrame untouched. The window is made again by
  // the first layout that finds a pane.
  if (IsEmpty()) {
    if (m_hWnd) DestroyWindow();
    return;
  }
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!m_hWnd && pManager && !Create(pManager->GetSite())) return;
  // m_rcPanel keeps the rectangle as it came in, before the strip is cut from it. When it differs,
  // the open window was placed for an older frame and is asked to close at once, even in a pass
  // without bApply.
  if (rcFrame != m_rcPanel) {
    CloseActiveWindow(FALSE);
    m_rcPanel = rcFrame;
  }
  const int thickness = GetPanelThickness();
  CRect rcStrip = rcFrame;
  // Strip and remaining frame share one edge, set in a single assignment. On the right side a
  // frame from 0 to 800 and a thickness of 24 give a strip from 776 to 800 and a frame that ends
  // at 776. The max and min calls let a frame narrower than the strip shrink to zero size instead
  // of turning inside out.
  switch (m_nDirection) {
    case 1:
      rcStrip.left = rcFrame.right = std::max(rcFrame.left, rcFrame.right - thickness);
      break;
    case 2:
      rcStrip.bottom = rcFrame.top = std::min(rcFrame.bottom, rcFrame.top + thickness);
      break;
    case 3:
      rcStrip.top = rcFrame.bottom = std::max(rcFrame.top, rcFrame.bottom - thickness);
      break;
    default:
      rcStrip.right = rcFrame.left = std::min(rcFrame.right, rcFrame.left + thickness);
      break;
  }
  {
    CClientDC dc(this);
    // The groups are laid out in the panel's client coordinates, hence from 0, 0, whereas rcStrip
    // is in the parent's.
    RepositionTabs(&dc, CRect(0, 0, rcStrip.Width(), rcStrip.Height()));
  }
  // Without bApply the frame has been reduced and the groups are rebuilt, but the window stays
  // where it was.
  if (bApply) {
    ::SetWindowPos(m_hWnd, HWND_TOP, rcStrip.left, rcStrip.top, rcStrip.Width(), rcStrip.Height(),
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
    CWnd::Invalidate(FALSE);
  }
}

void CTKDockingPaneAutoHidePanel::RepositionTabs(CDC* pDC, CRect rc) {
  CTKTabPaintManager* pTabs = GetPaintManager();
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!pTabs || !pManager) return;
  // Left and right strips advance along y, top and bottom ones along x; the code below picks its
  // edges by this flag.
  const BOOL bVertical = m_nDirection == 0 || m_nDirection == 1;
  int start = pManager->m_nFrameMargin;
  if (bVertical) {
    const auto* pTop = static_cast<const CTKDockingPaneAutoHidePanel*>(m_pLayout ? m_pLayout->GetAutoHidePanel(2) : nullptr);
    // A side strip starts its tabs lower by the thickness of a top panel that has panes: a frame
    // margin of 2 and a thickness of 24 make the start 26.
    if (pTop && !pTop->IsEmpty()) start += pTop->GetPanelThickness();
  }
  const CRect margin = pTabs->GetAppearanceSet()->m_rcHeaderMargin;
  const int gap = margin.left + margin.right + kGroupGap;
  CTKDockingPanePaintManager* pLook = CTKDockingPaneBase::GetPaintManager();
  // The groups are made again from the containers: one item per pane.
  m_arrTabManagers.clear();
  for (CTKDockingPaneBase* pChild : m_lstPanes) {
    // Skipped containers get no group, so a group's index need not match the index in m_lstPanes;
    // m_pContainer is the link back.
    if (pChild->IsEmpty() || !pChild->IsType(TKDockingPaneType::TabbedContainer)) continue;
    auto* pContainer = static_cast<CTKDockingPaneTabbedContainer*>(pChild);
    auto pGroup = std::make_unique<CAutoHidePanelTabManager>(this);
    pGroup->m_pContainer = pContainer;
    for (CTKDockingPane* pPane : pContainer->GetPanes()) {
      auto* pItem = new CTKTabManagerItem();
      // The item carries the pane as a raw pointer, which HitTestPane and DrawIcon read back. The
      // groups must therefore be cleared when a container's panes change, as
      // OnChildContainerChanged and RemovePane do.
      pItem->SetData(reinterpret_cast<DWORD_PTR>(pPane));
      pItem->SetCaption(pPane->GetTabCaption());
      pItem->SetColor(pPane->GetItemColor());
      pItem->SetTooltip(pPane->GetTitle());
      pItem->SetEnabled((pPane->GetEnabledState() & TKDockingPaneEnabledClient) != 0);
      pGroup->AddItem(-1, pItem);
      if (pLook && pLook->m_bSelectCurrentAutoHideTab && pPane == pContainer->GetSelected())
        pGroup->SetSelectedItem(pItem);
    }
    m_arrTabManagers.push_back(std::move(pGroup));
  }
  // Places the groups one after another and returns the offset behind the last one, its trailing
  // gap included. With items ending at 120 and a gap of 12 the next group starts at 132. It may
  // run twice: once to learn the length, once shifted by the scroll offset.
  const auto layOut = [&](int from) {
    int at = from;
    for (auto& pGroup : m_arrTabManagers) {
      // Laid out in the whole rest of the strip, the group keeps what its
      // items take.
      CRect rcGroup = rc;
      if (bVertical) rcGroup.top = at;
      else rcGroup.left = at;
      CaptionsForIconless captions(pTabs, pGroup.get());
      pTabs->RepositionTabControl(pGroup.get(), pDC, rcGroup);
      int end = at;
      for (int i = 0; i < pGroup->GetItemCount(); ++i) {
        const CRect rcItem = pGroup->GetItem(i)->GetRect();
        end = std::max(end, static_cast<int>(bVertical ? rcItem.bottom : rcItem.right));
      }
      if (bVertical) rcGroup.bottom = end;
      else rcGroup.right = end;
      pGroup->m_rcGroup = rcGroup;
      at = end + gap;
    }
    return at;
  };
  const int end = layOut(start);
  m_nLength = end - start;
  // Without scrolling the groups stay where they fall.
  if (!pManager->m_bAutoHideScrolling) return;
  const int room = bVertical ? rc.Height() : rc.Width();
  // When the length fits, an earlier scroll offset is dropped; the first pass has already placed
  // the groups unshifted.
  if (m_nLength <= room) {
    m_nScrollOffset = 0;
    return;
  }
  // The offset is zero or negative. With room 300, length 400 and gap 12 the lower limit is 300 -
  // 400 - 24 - 12 = -136, so -200 is raised to -136, and a positive offset is cut to 0.
  m_nScrollOffset = std::min(0, std::max(m_nScrollOffset, room - m_nLength - 24 - gap));
  layOut(start + m_nScrollOffset);
}

void CTKDockingPaneAutoHidePanel::Reposition() {
  if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) pManager->RecalcFrameLayout(nullptr, TRUE);
}

void CTKDockingPaneAutoHidePanel::RedrawControl(const RECT* lpRect, BOOL) {
  // A null rectangle repaints the whole strip.
  if (m_hWnd) ::InvalidateRect(m_hWnd, lpRect, FALSE);
}

// The result tells whether the pane has an icon, even when nothing is drawn; CaptionsForIconless
// relies on that. m_bShowIcons holds back the drawing, not the answer. The width in pszIcon
// selects the icon, so a size is required for a mere question too.
BOOL CTKDockingPaneAutoHidePanel::DrawIcon(CDC* pDC, CPoint pt, CTKTabManagerItem* pItem, BOOL bDraw, CSize* pszIcon) {
  if (!pItem) return FALSE;
  auto* pPane = reinterpret_cast<CTKDockingPane*>(pItem->GetData());
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!pPane || !pManager || !pszIcon) return FALSE;
  CTKImageManagerIcon* pIcon = pManager->GetIcon(static_cast<UINT>(pPane->GetIconID()), pszIcon->cx);
  if (!pIcon) return FALSE;
  CTKTabPaintManager* pTabs = GetPaintManager();
  if (bDraw && pDC && pTabs && pTabs->m_bShowIcons) pIcon->DrawNormal(pDC, pt, *pszIcon);
  return TRUE;
}

// ---- the tree ------------------------------------------------------------------------------------

void CTKDockingPaneAutoHidePanel::AddContainer(CTKDockingPaneTabbedContainer* pContainer) {
  CTKDockingPaneBase* pNode = AsNode(pContainer);
  m_lstPanes.push_back(pNode);
  pNode->SetParentContainer(this);
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  pNode->SetDockingSite(pManager ? pManager->GetSite() : m_pDockingSite);
  if (pManager) pManager->RecalcFrameLayout(nullptr, TRUE);
  // The focus is looked up before the container learns of its new parent, and moved to the site
  // afterwards, so that keyboard input does not stay in a container that has just been hidden.
  const BOOL bFocus = pContainer->GetSafeHwnd() && ::GetFocus() &&
                      (::GetFocus() == pContainer->GetSafeHwnd() || ::IsChild(pContainer->GetSafeHwnd(), ::GetFocus()));
  pNode->OnParentContainerChanged(this);
  if (bFocus && pManager && pManager->GetSite()) ::SetFocus(pManager->GetSite()->GetSafeHwnd());
  Invalidate();
}

void CTKDockingPaneAutoHidePanel::RemoveContainer(CTKDockingPaneTabbedContainer* pContainer) { RemovePane(AsNode(pContainer)); }

void CTKDockingPaneAutoHidePanel::RemovePane(CTKDockingPaneBase* pChild) {
  auto it = std::find(m_lstPanes.begin(), m_lstPanes.end(), pChild);
  // A node that is not a child of this panel is ignored.
  if (it == m_lstPanes.end()) return;
  if (m_pActiveWnd && AsNode(m_pActiveWnd->GetContainer()) == pChild) CloseActiveWindow(FALSE);
  m_lstPanes.erase(it);
  pChild->SetParentContainer(nullptr);
  // The groups still point at panes of the leaving container, so they go before the layout or a
  // mouse message can use them.
  m_arrTabManagers.clear();
  Invalidate();
  if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) pManager->RecalcFrameLayout(nullptr, TRUE);
  // The layout pass may have destroyed the window already, through OnLayout, hence the look at
  // m_hWnd.
  if (IsEmpty() && m_hWnd) DestroyWindow();
}

void CTKDockingPaneAutoHidePanel::OnChildContainerChanged(CTKDockingPaneBase*) {
  m_arrTabManagers.clear();
  Invalidate();
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!m_pActiveWnd) {
    if (pManager) pManager->RecalcFrameLayout(nullptr, TRUE);
    return;
  }
  if (CTKDockingPaneAutoHideWnd::m_bCloseAutomatically) {
    // While the manager attaches a pane the tree is half-way: the window
    // goes at its 50 ms timer, not under the change.
    CloseActiveWindow(pManager && pManager->IsAttaching());
    if (pManager) pManager->RecalcFrameLayout(nullptr, TRUE);
  } else {
    // In this mode the window stays out, so it is laid out again around its changed container.
    if (pManager) pManager->RecalcFrameLayout(nullptr, FALSE);
    m_pActiveWnd->RecalcLayout(FALSE);
  }
}

void CTKDockingPaneAutoHidePanel::Copy(CTKDockingPaneBase* pSource, CNodeMap* pMap, DWORD dwIgnoredOptions) {
  auto* pFrom = static_cast<CTKDockingPaneAutoHidePanel*>(pSource);
  m_nDirection = pFrom->m_nDirection;
  if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) m_pDockingSite = pManager->GetSite();
  for (CTKDockingPaneBase* pChild : pFrom->m_lstPanes) {
    // Without a map empty containers are left out of the copy; with one they are cloned as well.
    if (pChild->IsEmpty() && !pMap) continue;
    CTKDockingPaneBase* pClone = pChild->Clone(m_pLayout, pMap, dwIgnoredOptions);
    if (!pClone || !pClone->IsType(TKDockingPaneType::TabbedContainer)) continue;
    // Added to the list directly, because AddContainer would start a frame layout for each child
    // of a half-made copy.
    m_lstPanes.push_back(pClone);
    pClone->SetParentContainer(this);
  }
}

BOOL CTKDockingPaneAutoHidePanel::DoPropExchange(CTKPropExchange* pPX) {
  if (!CTKDockingPaneBase::DoPropExchange(pPX)) return FALSE;
  auto* pContext = static_cast<CTKDockingPaneLayout::CExchangeContext*>(pPX->m_pLoadParent);
  if (!pContext) return FALSE;
  int direction = m_nDirection;
  int count = GetChildCount();
  // Both variables start with the panel's own values, so the same calls write them when storing
  // and replace them when loading.
  const BOOL bRead = PropExchangeInt(pPX, u"Direction", &direction) && PropExchangeInt(pPX, u"Panes", &count);
  if (!pPX->IsStoring() && !bRead) return FALSE;
  if (pPX->IsStoring()) {
    for (int i = 0; i < count; ++i)
      CTKDockingPaneLayout::CExchangeContext::StoreChild(pPX, i, m_lstPanes[static_cast<size_t>(i)]);
    return TRUE;
  }
  // Loaded numbers are checked before use: the direction must be 0 to 3, and there can be no more
  // children than the exchange has nodes, which also bounds the loop below.
  if (direction < 0 || direction >= kSides) return FALSE;
  if (count < 0 || count > pContext->GetCount()) return FALSE;
  m_nDirection = direction;
  for (int i = 0; i < count; ++i) {
    CTKDockingPaneBase* pNode = pContext->LoadChild(pPX, i, this);
    // ShowPane casts a child of this panel to a tabbed container, so any other node type ends the
    // load.
    if (!pNode || !pNode->IsType(TKDockingPaneType::TabbedContainer)) return FALSE;
    m_lstPanes.push_back(pNode);
    pNode->SetParentContainer(this);
  }
  return TRUE;
}

// ---- sliding out ---------------------------------------------------------------------------------

CTKDockingPaneAutoHideWnd* CTKDockingPaneAutoHidePanel::ShowPane(CTKDockingPane* pPane, BOOL bActivate) {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  // The pane's container must be a direct child of this panel; the cast below depends on it.
  if (!pPane || !pManager || pPane->GetContainer() == nullptr || pPane->GetContainer()->GetContainer() != this)
    return nullptr;
  auto* pContainer = static_cast<CTKDockingPaneTabbedContainer*>(pPane->GetContainer());
  if (m_pActiveWnd && m_pActiveWnd->GetContainer() == pContainer && pContainer->GetSelected() == pPane) {
    if (bActivate) pContainer->SelectPane(pPane, TRUE, TRUE);
    // A window that is sliding back is told to check the mouse, and the caller gets null instead
    // of a second window.
    if (m_pActiveWnd->IsClosing()) {
      m_pActiveWnd->CheckMouse();
      return nullptr;
    }
    return m_pActiveWnd;
  }
  // The panels of all sides are asked to close, since the pane now out may belong to another side.
  for (int side = 0; side < kSides; ++side) {
    auto* pPanel = static_cast<CTKDockingPaneAutoHidePanel*>(pManager->GetCurrentLayout()->GetAutoHidePanel(side));
    if (pPanel) pPanel->CloseActiveWindow(FALSE);
  }
  // A nonzero answer is the owner's refusal. It is asked for after the closing above, so a refused
  // pane does not bring the earlier one back.
  if (pManager->NotifyAction(TKDockingPaneAction::Expanding, pPane, pContainer)) return nullptr;
  // Selected without activation first, so that the window is built around the right pane;
  // activation waits until the window exists.
  pContainer->SelectPane(pPane, FALSE, TRUE);
  auto pWnd = CTKRefPtr<CTKDockingPaneAutoHideWnd>::Adopt(new CTKDockingPaneAutoHideWnd(this, pContainer));
  if (!pWnd->GetSafeHwnd()) return nullptr;
  // The first reference becomes the window's own, let go when it is destroyed.
  m_pActiveWnd = pWnd.Get();
  // From here on the panel holds a plain pointer, which ForgetActiveWnd clears when the window
  // reports that it is gone.
  m_pActiveWnd->HoldUntilDestroyed(std::move(pWnd));
  if (bActivate) pContainer->SelectPane(pPane, TRUE, TRUE);
  Invalidate();
  pManager->RecalcFrameLayout(nullptr, FALSE);
  return m_pActiveWnd;
}

void CTKDockingPaneAutoHidePanel::CloseActiveWindow(BOOL bDelayed) {
  // With automatic closing off this does nothing, for the panel's own calls as well.
  if (!CTKDockingPaneAutoHideWnd::m_bCloseAutomatically || !m_pActiveWnd) return;
  CTKDockingPaneAutoHideWnd* pWnd = m_pActiveWnd;
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  CTKDockingPaneTabbedContainer* pContainer = pWnd->GetContainer();
  CTKDockingPane* pPane = pContainer ? pContainer->GetSelected() : nullptr;
  // A refused Collapsing leaves the window open and still known to the panel. Otherwise Collapsed
  // follows straight away, before the window is closed.
  if (pManager && pPane && pManager->NotifyAction(TKDockingPaneAction::Collapsing, pPane, pContainer)) return;
  if (pManager && pPane) pManager->NotifyAction(TKDockingPaneAction::Collapsed, pPane, pContainer);
  // Cleared before the closing starts, so that code called back meanwhile finds no open window to
  // close a second time.
  m_pActiveWnd = nullptr;
  if (bDelayed) {
    // The delayed way returns the container and cuts the tie to the panel now; just the window
    // itself waits for its timer.
    pWnd->ReturnContainer();
    pWnd->ForgetPanel();
    pWnd->SetTimer(CTKDockingPaneAutoHideWnd::kTimerClose, CTKDockingPaneAutoHideWnd::kCloseDelay, nullptr);
  } else {
    pWnd->CloseWindow();
  }
}

void CTKDockingPaneAutoHidePanel::DiscardActiveWindow() {
  // Unlike CloseActiveWindow, this also acts when automatic closing is off.
  CTKDockingPaneAutoHideWnd* pWnd = m_pActiveWnd;
  m_pActiveWnd = nullptr;
  if (!pWnd) return;
  pWnd->CloseWindow();
  pWnd->ForgetPanel();
}

CTKDockingPane* CTKDockingPaneAutoHidePanel::HitTestPane(CPoint pt) const {
  // After the groups are cleared nothing is hit until they are rebuilt; callers take null as no
  // tab under the point.
  for (const auto& pGroup : m_arrTabManagers) {
    if (!pGroup->m_rcGroup.PtInRect(pt)) continue;
    if (CTKTabManagerItem* pItem = pGroup->HitTest(pt)) return reinterpret_cast<CTKDockingPane*>(pItem->GetData());
  }
  return nullptr;
}

// ---- the window ----------------------------------------------------------------------------------

LRESULT CTKDockingPaneAutoHidePanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_PAINT: {
      CPaintDC dc(this);
      Paint(&dc);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
      return 0;
    case WM_ERASEBKGND:
      // Paint covers the client area from a buffer, so erasing first would only flicker.
      return TRUE;
    case WM_MOUSEMOVE:
      OnPanelMouseMove(pt);
      return 0;
    case WM_MOUSELEAVE:
      // The point lies outside the strip, so no tab counts as under the mouse, and its negative x
      // keeps tracking from being armed again.
      OnPanelMouseMove(CPoint(-1, -1));
      return 0;
    case WM_MOUSEHOVER:
      OnPanelHover(pt);
      return 0;
    case WM_LBUTTONDOWN:
      OnPanelLButtonDown(pt);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      OnPanelRButton(pt, message == WM_RBUTTONDOWN);
      return 0;
    case WM_DESTROY:
      // Revoked while the window handle still exists; the base class handles the message
      // afterwards.
      if (m_pDropTarget) m_pDropTarget->Revoke();
      m_pDropTarget.reset();
      m_arrTabManagers.clear();
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

void CTKDockingPaneAutoHidePanel::Paint(CDC* pDC) {
  CRect rc;
  ::GetClientRect(m_hWnd, &rc);
  CTKBufferDC dc(pDC->GetSafeHdc(), rc);
  CTKTabPaintManager* pTabs = GetPaintManager();
  if (!pTabs) return;
  // Groups cleared since the last layout are rebuilt here, in the same client rectangle that is
  // about to be painted.
  if (m_arrTabManagers.empty()) RepositionTabs(&dc, rc);
  CTKTabPaintManagerColorSet* pColors = pTabs->GetColorSet();
  const COLORREF clrLight = pColors->m_clrHeaderFace.clrLight.GetColor();
  const COLORREF clrDark = pColors->m_clrHeaderFace.clrDark.GetColor();
  if (clrLight == clrDark) {
    dc.FillSolidRect(rc, clrLight);
  } else {
    // The gradient runs across the frame: a right panel measures from its
    // parent's left edge so that it continues what lies beside it.
    CRect rcGradient = rc;
    const int nHalfScreen = ::GetSystemMetrics(SM_CXFULLSCREEN) / 2;
    if (m_nDirection == 1) {
      CRect rcWindow;
      ::GetWindowRect(m_hWnd, &rcWindow);
      CRect rcParent;
      ::GetWindowRect(::GetParent(m_hWnd), &rcParent);
      // For a strip 24 wide that begins 800 from its parent's left edge, left becomes -800. If
      // half the screen is 960, right becomes 160, and the strip shows the stretch from 800 to 824
      // of that gradient.
      rcGradient.left -= rcWindow.left - rcParent.left;
    }
    rcGradient.right = rcGradient.left + std::max<int>(rcGradient.Width(), nHalfScreen);
    GetDrawHelpers()->GradientFill(&dc, rcGradient, clrLight, clrDark, TRUE);
  }
  for (const auto& pGroup : m_arrTabManagers) {
    CRect rcClip;
    // Groups that were scrolled or laid out beyond the strip are skipped.
    if (!rcClip.IntersectRect(pGroup->m_rcGroup, rc)) continue;
    CaptionsForIconless captions(pTabs, pGroup.get());
    pTabs->DrawTabControl(pGroup.get(), &dc, pGroup->m_rcGroup);
  }
}

void CTKDockingPaneAutoHidePanel::OnPanelMouseMove(CPoint pt) {
  for (auto& pGroup : m_arrTabManagers) pGroup->PerformMouseMove(m_hWnd, pt);
  // Armed anew on each move over a tab, because Windows reports a hover once per request.
  if (pt.x < 0 || !HitTestPane(pt)) return;
  TRACKMOUSEEVENT tme{};
  tme.cbSize = sizeof(tme);
  tme.dwFlags = TME_HOVER | TME_LEAVE;
  tme.hwndTrack = m_hWnd;
  // A negative delay stands for the system's own hover time.
  tme.dwHoverTime = CTKDockingPaneAutoHideWnd::m_nMouseHoverDelay < 0
                        ? HOVER_DEFAULT
                        : static_cast<DWORD>(CTKDockingPaneAutoHideWnd::m_nMouseHoverDelay);
  ::TrackMouseEvent(&tme);
}

void CTKDockingPaneAutoHidePanel::OnPanelHover(CPoint pt) {
  CTKDockingPane* pPane = HitTestPane(pt);
  // Resting on a tab does nothing while the top-level window is inactive; a click has no such
  // condition.
  if (!pPane || !CTKDrawHelpers::IsTopParentActive(this)) return;
  // A window that is sliding back is let through to ShowPane, which has it check the mouse.
  if (m_pActiveWnd && m_pActiveWnd->GetContainer() && m_pActiveWnd->GetContainer()->GetSelected() == pPane &&
      !m_pActiveWnd->IsClosing())
    return;
  ShowPane(pPane, FALSE);
}

void CTKDockingPaneAutoHidePanel::OnPanelLButtonDown(CPoint pt) {
  CTKDockingPane* pPane = HitTestPane(pt);
  if (!pPane) return;
  // The pane is out already, so the click just activates it.
  if (m_pActiveWnd && m_pActiveWnd->GetContainer() && m_pActiveWnd->GetContainer()->GetSelected() == pPane) {
    m_pActiveWnd->GetContainer()->SelectPane(pPane, TRUE, TRUE);
    return;
  }
  ShowPane(pPane, TRUE);
}

void CTKDockingPaneAutoHidePanel::OnPanelRButton(CPoint pt, BOOL bDown) {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!pManager) return;
  CTKDockingPane* pPane = HitTestPane(pt);
  // The press is reported on a tab only. The release asks for a context menu anywhere on the
  // strip, with a null pane beside the tabs.
  if (bDown) {
    if (pPane) pManager->NotifyOwner(TKDockingPaneNotifyRClick, reinterpret_cast<LPARAM>(pPane));
    return;
  }
  CPoint ptScreen = pt;
  ::ClientToScreen(m_hWnd, &ptScreen);
  // The structure lives on the stack, so the owner may use its address only during the call.
  TK_DOCKINGPANE_MENU menu{pPane, this, {ptScreen.x, ptScreen.y}, {0, 0, 0, 0}};
  pManager->NotifyOwner(TKDockingPaneNotifyContextMenu, reinterpret_cast<LPARAM>(&menu));
}

// ---- drag-over -----------------------------------------------------------------------------------

DROPEFFECT CTKDockingPaneAutoHidePanel::CPanelDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject,
                                                                      DWORD dwKeyState, CPoint point) {
  // Entering counts as a first move: in the delayed mode the point differs from the stored -1, -1
  // and starts the wait.
  return OnDragOver(pWnd, pDataObject, dwKeyState, point);
}

DROPEFFECT CTKDockingPaneAutoHidePanel::CPanelDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint point) {
  CTKTabPaintManager* pTabs = m_pPanel->GetPaintManager();
  const int activation = pTabs ? pTabs->m_nDrawOverActivation : 0;
  // 0 turns drag-over off and 2 adds the delay; any other value slides the pane out at once.
  if (activation == 0) return DROPEFFECT_NONE;
  CTKDockingPane* pPane = m_pPanel->HitTestPane(point);
  if (activation == 2) {
    // The pane slides out once the drag has rested on its tab long enough.
    const DWORD now = ::GetTickCount();
    // A move of a single pixel starts the wait again.
    if (point != m_ptHover) {
      m_ptHover = point;
      m_dwHoverStarted = now;
      return DROPEFFECT_NONE;
    }
    // The unsigned difference survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 it is 32.
    // At exactly 300 ms the wait goes on, at 301 it ends. The mark set next keeps further messages
    // at the same point from calling ShowPane again.
    if (m_dwHoverStarted == static_cast<DWORD>(-1) || now - m_dwHoverStarted <= kDragOverDelay) return DROPEFFECT_NONE;
    m_dwHoverStarted = static_cast<DWORD>(-1);
  }
  CTKDockingPaneAutoHideWnd* pOut = m_pPanel->GetActiveWnd();
  if (pPane && !(pOut && pOut->GetContainer() && pOut->GetContainer()->GetSelected() == pPane))
    m_pPanel->ShowPane(pPane, FALSE);
  return DROPEFFECT_NONE;
}

void CTKDockingPaneAutoHidePanel::CPanelDropTarget::OnDragLeave(CWnd*) {
  m_dwHoverStarted = 0;
  // With the point forgotten, a drag that returns to the same spot has to wait its full time
  // again.
  m_ptHover = CPoint(-1, -1);
}
