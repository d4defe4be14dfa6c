// The tree side of the tabbed container: its panes, the selected one, the
// layout pass and the client rectangle the look leaves for the pane.
#include "toolkit/docking/dockingpanetabbedcontainer.h"

#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "toolkit/common/propexchange.h"
#include "toolkit/common/refptr.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"
#include "toolkit/tabmanager/tablayout.h"
#include "toolkit/tabmanager/tabpaintmanager.h"

namespace {

// Counts a lock for the length of a scope.
class UpdateLock {
 public:
  // The count goes through a reference, so the container must outlive the scope. A count rather
  // than a flag lets locks nest: OnSizeParent takes one (0 to 1), the UpdateTabs it calls takes
  // another (1 to 2), and updates stay blocked until both have unwound to 0.
  explicit UpdateLock(int& counter) : m_counter(counter) { ++m_counter; }
  ~UpdateLock() { --m_counter; }
  // A copy would count down a second time for a single count up and leave the lock below zero.
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;

 private:
  int& m_counter;
};

}  // namespace

CTKDockingPaneTabbedContainer::CTKDockingPaneTabbedContainer(CTKDockingPaneLayout* pLayout)
    : CTKDockingPaneBaseContainer(TKDockingPaneType::TabbedContainer, pLayout) {
  // The id given here is how a button is recognised later, in IsCaptionButtonVisible,
  // OnCaptionButtonClick and the pin update of OnSizeParent.
  for (UINT id : {TK_IDS_DOCKINGPANE_CLOSE, TK_IDS_DOCKINGPANE_MAXIMIZE, TK_IDS_DOCKINGPANE_RESTORE,
                  TK_IDS_DOCKINGPANE_AUTOHIDE, TK_IDS_DOCKINGPANE_MENU})
    m_arrCaptionButtons.push_back(new CTKDockingPaneCaptionButton(static_cast<int>(id), this));
}

CTKDockingPaneTabbedContainer::~CTKDockingPaneTabbedContainer() {
  if (m_hWnd) DestroyWindow();
}

std::vector<CTKDockingPane*> CTKDockingPaneTabbedContainer::GetPanes() const {
  std::vector<CTKDockingPane*> panes;
  // The result is a snapshot in tab order, so a caller may loop over it while RemovePane or
  // ClosePane changes m_lstPanes underneath.
  for (CTKDockingPaneBase* pChild : m_lstPanes)
    if (pChild->IsType(TKDockingPaneType::Pane)) panes.push_back(static_cast<CTKDockingPane*>(pChild));
  return panes;
}

// ---- node operations -----------------------------------------------------------------------------

void CTKDockingPaneTabbedContainer::GetMinMaxInfo(MINMAXINFO* pMinMaxInfo) const {
  CTKDockingPaneBase::GetMinMaxInfo(pMinMaxInfo);
  // An empty container keeps the limits the base class has just filled in.
  if (IsEmpty()) return;
  // A maximised sibling takes the space: this one shrinks to nothing.
  if (m_pParentContainer && m_pParentContainer->IsType(TKDockingPaneType::SplitterContainer)) {
    auto* pSplitter = static_cast<CTKDockingPaneSplitterContainer*>(m_pParentContainer);
    for (CTKDockingPaneBase* pSibling : pSplitter->GetChildren()) {
      if (pSibling != this && pSibling->IsType(TKDockingPaneType::TabbedContainer) &&
          static_cast<CTKDockingPaneTabbedContainer*>(pSibling)->IsMaximized()) {
        // Only the axis the splitter divides is set to zero, and the early return skips the
        // caption allowance below, which would otherwise lift the maximum above 0 again.
        if (pSplitter->IsHorizontal()) pMinMaxInfo->ptMaxTrackSize.x = 0;
        else pMinMaxInfo->ptMaxTrackSize.y = 0;
        return;
      }
    }
  }
  // The panes share one area, so the result must suit them together: the first pane's limits
  // replace the base's, then the largest minimum and the smallest maximum win. Widths of 100 to
  // 400 and 150 to 300 give 150 to 300.
  BOOL bFirst = TRUE;
  for (CTKDockingPaneBase* pChild : m_lstPanes) {
    MINMAXINFO info;
    pChild->GetMinMaxInfo(&info);
    if (bFirst) {
      pMinMaxInfo->ptMinTrackSize = info.ptMinTrackSize;
      pMinMaxInfo->ptMaxTrackSize = info.ptMaxTrackSize;
      bFirst = FALSE;
      continue;
    }
    pMinMaxInfo->ptMinTrackSize.x = std::max(pMinMaxInfo->ptMinTrackSize.x, info.ptMinTrackSize.x);
    pMinMaxInfo->ptMinTrackSize.y = std::max(pMinMaxInfo->ptMinTrackSize.y, info.ptMinTrackSize.y);
    pMinMaxInfo->ptMaxTrackSize.x = std::min(pMinMaxInfo->ptMaxTrackSize.x, info.ptMaxTrackSize.x);
    pMinMaxInfo->ptMaxTrackSize.y = std::min(pMinMaxInfo->ptMaxTrackSize.y, info.ptMaxTrackSize.y);
  }
  // The caption and tabs take their room on top of the panes' sizes.
  if (CTKDockingPanePaintManager* pPaintManager = CTKDockingPaneBase::GetPaintManager()) {
    // The look is asked by trial: whatever it cuts from a 1000 by 1000 square is the room for
    // caption and tabs. If 1000 by 960 is left, cx is 0 and cy is 40, and a minimum height of 100
    // becomes 140. FALSE keeps this a measurement that moves nothing on purpose.
    CRect rc(0, 0, 1000, 1000);
    pPaintManager->AdjustClientRect(const_cast<CTKDockingPaneTabbedContainer*>(this), rc, FALSE);
    const LONG cx = 1000 - rc.Width(), cy = 1000 - rc.Height();
    pMinMaxInfo->ptMinTrackSize.x += cx;
    pMinMaxInfo->ptMinTrackSize.y += cy;
    pMinMaxInfo->ptMaxTrackSize.x += cx;
    pMinMaxInfo->ptMaxTrackSize.y += cy;
  }
}

// Hidden means parked in an auto-hide panel; whether the window is visible at the moment plays no
// part.
BOOL CTKDockingPaneTabbedContainer::IsHidden() const {
  return m_pParentContainer && m_pParentContainer->IsType(TKDockingPaneType::AutoHidePanel);
}

void CTKDockingPaneTabbedContainer::OnChildContentChanged(BOOL bRelayout) {
  // The lock test stops recursion: UpdateTabs below edits tab items, and a request coming back
  // from the tab manager must not start another pass.
  if (!m_hWnd || !m_pParentContainer || m_nLockUpdate) return;
  UpdateTabs();
  const CRect rcClient = GetClientAreaRect(TRUE);
  if (bRelayout) {
    AFX_SIZEPARENTPARAMS params{};
    params.hDWP = reinterpret_cast<HDWP>(1);  // a real pass: panes move their windows directly
    CRect rcSite = rcClient;
    CWnd* pSite = GetDockingSite();
    // The client rectangle is relative to this window, while the panes are placed in the site's
    // coordinates; the 2 maps both corners. Panes that are not selected get an empty rectangle
    // instead.
    if (pSite && pSite->GetSafeHwnd()) ::MapWindowPoints(m_hWnd, pSite->GetSafeHwnd(), reinterpret_cast<LPPOINT>(&rcSite), 2);
    for (CTKDockingPane* pPane : GetPanes())
      pPane->OnSizeParent(pSite, pPane == m_pSelectedPane ? rcSite : CRect(0, 0, 0, 0), &params);
  }
  // The qualified name is needed because the class's own Invalidate, which takes no argument,
  // hides the window's version.
  CWnd::Invalidate(FALSE);
  CTKDockingPaneBase::OnChildContentChanged(bRelayout);
}

void CTKDockingPaneTabbedContainer::OnSizeParent(CWnd* pSite, CRect rect, AFX_SIZEPARENTPARAMS* pParams) {
  SetDockingSite(pSite);
  // Kept even when there is no window yet, since IsCaptionVertical and OnPinClick work from this
  // rectangle rather than from the window.
  m_rcWindow = rect;
  if (!m_hWnd) return;
  // Parameters with a null hDWP mark a pass that only measures, so the window stays put and
  // m_bTabsDirty stays set for the real pass. Missing parameters count as a real pass.
  if (!pParams || pParams->hDWP) {
    CRect rcCurrent;
    ::GetWindowRect(m_hWnd, &rcCurrent);
    HWND hwndParent = ::GetParent(m_hWnd);
    // GetWindowRect answers in screen coordinates; they must be mapped to the parent's before they
    // can be compared with rect.
    if (hwndParent) ::MapWindowPoints(nullptr, hwndParent, reinterpret_cast<LPPOINT>(&rcCurrent), 2);
    // A dirty container is positioned and repainted even when its rectangle is unchanged, as after
    // a change of selection. Otherwise only its place in the z-order is renewed, without a redraw.
    if (rcCurrent != rect || m_bTabsDirty) {
      ::SetWindowPos(m_hWnd, HWND_TOP, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOACTIVATE);
      ::InvalidateRect(m_hWnd, nullptr, FALSE);
      m_bTabsDirty = FALSE;
    } else {
      ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
  }
  {
    // While this is held, Reposition and RedrawControl ignore what the tab manager asks for, so
    // rebuilding items inside a layout pass cannot start a nested one.
    UpdateLock lock(m_nLockUpdate);
    UpdateTabs();
  }
  // The pin: 3 in an auto-hide panel, 0 floating, 1 docked.
  for (CTKDockingPaneCaptionButton* pButton : m_arrCaptionButtons) {
    // IsCaptionButtonVisible tests bit 0 of this state: 3 and 1 have it set and show the pin, 0
    // does not, so a floating container has no pin.
    if (pButton->GetID() == static_cast<int>(TK_IDS_DOCKINGPANE_AUTOHIDE))
      pButton->SetState(IsHidden() ? 3 : (m_pSelectedPane && m_pSelectedPane->IsFloating()) ? 0 : 1);
  }
  // Measured after UpdateTabs, because the look needs the current tabs to lay out; TRUE lets it
  // move them as well.
  CRect rcClient = GetClientAreaRect(TRUE);
  CRect rcSite = rcClient;
  if (pSite && pSite->GetSafeHwnd()) ::MapWindowPoints(m_hWnd, pSite->GetSafeHwnd(), reinterpret_cast<LPPOINT>(&rcSite), 2);
  for (CTKDockingPane* pPane : GetPanes())
    pPane->OnSizeParent(pSite, pPane == m_pSelectedPane ? rcSite : CRect(0, 0, 0, 0), pParams);
  // Set by a delayed SelectPane. The flag is cleared before the call, and the second UpdateTabs
  // marks the selected pane's tab again now that the layout is done.
  if (m_bEnsureSelectedTab) {
    m_bEnsureSelectedTab = FALSE;
    UpdateTabs();
  }
}

CRect CTKDockingPaneTabbedContainer::GetClientAreaRect(BOOL bReposition) {
  // Without a window the look starts from an empty rectangle.
  CRect rc(0, 0, 0, 0);
  if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
  if (CTKDockingPanePaintManager* pPaintManager = CTKDockingPaneBase::GetPaintManager()) pPaintManager->AdjustClientRect(this, rc, bReposition);
  return rc;
}

void CTKDockingPaneTabbedContainer::OnFocusChanged() {
  if (!m_hWnd || IsEmpty()) return;
  HWND hwndFocus = ::GetFocus();
  BOOL bFocus = FALSE;
  if (hwndFocus) {
    bFocus = hwndFocus == m_hWnd || ::IsChild(m_hWnd, hwndFocus);
    // A popup is not a child of the container, so its owner is looked at too: focus in a window
    // owned by the container or one of its descendants still counts as inside.
    HWND hwndOwner = ::GetWindow(hwndFocus, GW_OWNER);
    if (!bFocus && hwndOwner) bFocus = hwndOwner == m_hWnd || ::IsChild(m_hWnd, hwndOwner);
  }
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  // Only a real change of state is reported and repainted, so repeated calls while the focus moves
  // about inside cost nothing.
  if (bFocus != m_bActive) {
    m_bActive = bFocus;
    if (pManager) pManager->SetActivePane(bFocus, m_pSelectedPane);
    CWnd::Invalidate(FALSE);
  } else if (bFocus && pManager && pManager->GetActivePane() != m_pSelectedPane) {
    // The container was active already but the manager still names another pane, for instance
    // after a change of selection; only the manager needs correcting.
    pManager->SetActivePane(TRUE, m_pSelectedPane);
  }
}

void CTKDockingPaneTabbedContainer::SetActive(BOOL bActive) {
  // Changes the flag and the painting only. Unlike OnFocusChanged, it does not tell the manager.
  if (bActive == m_bActive) return;
  m_bActive = bActive;
  CWnd::Invalidate(FALSE);
}

void CTKDockingPaneTabbedContainer::SetDockingSite(CWnd* pSite) {
  m_pDockingSite = pSite;
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  // A container with a window needs a parent for it, so a null site, or one without a window, is
  // replaced by the manager's. Without a window the given site is kept as it is, null included.
  if (m_hWnd && (!pSite || !pSite->GetSafeHwnd()) && pManager) m_pDockingSite = pManager->GetSite();
  if (m_hWnd && m_pDockingSite && m_pDockingSite->GetSafeHwnd() && ::GetParent(m_hWnd) != m_pDockingSite->GetSafeHwnd())
    ::SetParent(m_hWnd, m_pDockingSite->GetSafeHwnd());
  // The children get the resolved site, not the argument, so that they stay under the same parent
  // as this window.
  for (CTKDockingPaneBase* pChild : m_lstPanes) pChild->SetDockingSite(m_pDockingSite);
}

void CTKDockingPaneTabbedContainer::OnParentContainerChanged(CTKDockingPaneBase* pParent) {
  // With no parent the site becomes null here, and SetDockingSite falls back to the manager's site
  // if there is a window.
  SetDockingSite(pParent ? pParent->GetDockingSite() : nullptr);
  // A floating frame may have switched the caption off; a new parent starts with it on.
  m_bShowCaption = TRUE;
  if (m_hWnd && pParent && pParent->IsType(TKDockingPaneType::AutoHidePanel)) ::ShowWindow(m_hWnd, SW_HIDE);
}

// Works in two ways: with a map the source's panes are cloned and the source is left as it was,
// without one the panes themselves move over. pSource must be a tabbed container, as the cast is
// unchecked.
void CTKDockingPaneTabbedContainer::Copy(CTKDockingPaneBase* pSource, CNodeMap* pMap, DWORD dwIgnoredOptions) {
  auto* pFrom = static_cast<CTKDockingPaneTabbedContainer*>(pSource);
  m_bActive = FALSE;
  m_pSelectedPane = nullptr;
  m_pTrackingPane = nullptr;
  m_nLockUpdate = 0;
  m_bShowCaption = TRUE;
  if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) m_pDockingSite = pManager->GetSite();
  m_rcWindow = pFrom->m_rcWindow;
  m_szDocking = pFrom->m_szDocking;
  // The maximised state is taken over only when source and target belong to different layouts.
  if (pFrom->m_pLayout != m_pLayout) m_bMaximized = pFrom->m_bMaximized;
  if (pMap) {
    CTKDockingPane* pSelected = nullptr;
    for (CTKDockingPane* pPane : pFrom->GetPanes()) {
      auto* pClone = static_cast<CTKDockingPane*>(pPane->Clone(m_pLayout, pMap));
      if (!pClone) continue;
      AddPane(pClone, FALSE);
      if (pPane == pFrom->m_pSelectedPane) pSelected = pClone;
    }
    // AddPane selects whatever it adds, so the selection has to be restored last. With A, B and C
    // copied and A selected in the source, the loop ends with C selected and this call returns to
    // A.
    if (pSelected) SelectPane(pSelected, FALSE, TRUE);
  } else {
    CTKDockingPane* pSelected = nullptr;
    for (CTKDockingPane* pPane : pFrom->GetPanes()) {
      // Panes with one of the ignored options stay behind in the source.
      if (pPane->GetOptions() & dwIgnoredOptions) continue;
      // Read before RemovePane, which clears the source's selection and picks its last remaining
      // pane.
      const BOOL bWasSelected = pPane == pFrom->m_pSelectedPane;
      pFrom->RemovePane(pPane);
      AddPane(pPane, FALSE);
      // Only the first hit counts. Moving A out of A, B, C makes the source select C, so C later
      // looks selected as well; the test keeps A.
      if (bWasSelected && !pSelected) pSelected = pPane;
    }
    if (pSelected) SelectPane(pSelected, FALSE, TRUE);
  }
}

void CTKDockingPaneTabbedContainer::RemovePane(CTKDockingPaneBase* pChild) {
  auto it = std::find(m_lstPanes.begin(), m_lstPanes.end(), pChild);
  // A child that is not in the list is ignored, with no notification sent.
  if (it == m_lstPanes.end()) return;
  m_lstPanes.erase(it);
  if (m_pTrackingPane == pChild) m_pTrackingPane = nullptr;
  // The container stops naming the pane before anyone is told: the focus
  // change and the owner's notifications below run with the tree whole.
  const BOOL bWasSelected = pChild == m_pSelectedPane;
  if (bWasSelected) m_pSelectedPane = nullptr;
  // The tab items carry plain pane pointers, so the removed pane's tab goes before the pane is
  // detached and possibly released by others.
  UpdateTabs();
  pChild->SetParentContainer(nullptr);
  if (m_pParentContainer) m_pParentContainer->OnChildContainerChanged(this);
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (m_lstPanes.empty()) {
    // The focus moves to the site before the window is destroyed, so it is not left in a window
    // about to vanish.
    if (m_bActive) {
      if (pManager && pManager->GetSite() && pManager->GetSite()->GetSafeHwnd()) ::SetFocus(pManager->GetSite()->GetSafeHwnd());
      m_bActive = FALSE;
      if (pManager) pManager->SetActivePane(FALSE, pManager->GetActivePane());
    }
    if (m_hWnd) DestroyWindow();
  }
  m_bTabsDirty = TRUE;
  if (pManager) pManager->RecalcFrameLayout(this, TRUE);
  // Tested again because the notifications and the layout pass above may already have chosen a
  // pane; that choice stands. Otherwise the last pane is taken: removing B from A, B, C selects C.
  if (bWasSelected && !m_pSelectedPane) {
    std::vector<CTKDockingPane*> panes = GetPanes();
    if (!panes.empty()) SelectPane(panes.back(), TRUE, TRUE);
  }
}

BOOL CTKDockingPaneTabbedContainer::IsCaptionButtonVisible(CTKDockingPaneCaptionButton* pButton) const {
  // No selected pane reads as no options at all, which is why the cases below that depend on a
  // pane test the pointer too.
  const DWORD options = m_pSelectedPane ? m_pSelectedPane->GetOptions() : 0;
  switch (static_cast<UINT>(pButton->GetID())) {
    case TK_IDS_DOCKINGPANE_CLOSE:
      return m_pSelectedPane && !(options & OptNoClose);
    case TK_IDS_DOCKINGPANE_MAXIMIZE:
      // Maximise and restore exclude each other, so at most one of the two buttons shows.
      return CanMaximize() && !m_bMaximized;
    case TK_IDS_DOCKINGPANE_RESTORE:
      return CanMaximize() && m_bMaximized;
    case TK_IDS_DOCKINGPANE_AUTOHIDE:
      return m_pSelectedPane && !(options & OptNoHide) && (pButton->GetState() & 1);
    case TK_IDS_DOCKINGPANE_MENU:
      return m_pSelectedPane && (options & OptMenuButton);
    default:
      return TRUE;
  }
}

// The container may delete itself here, so a caller must not use it afterwards.
void CTKDockingPaneTabbedContainer::DeletePane() {
  if (m_hWnd) DestroyWindow();
  if (OrphanWhileHeld()) return;
  delete this;
}

void CTKDockingPaneTabbedContainer::CreateContainer() {
  CTKDockingPaneBase::CreateContainer();
  // Safe to call repeatedly, as an existing window is kept. A user layout only describes an
  // arrangement and gets no window.
  if (m_hWnd || !m_pLayout || m_pLayout->IsUserLayout()) return;
  CWnd* pSite = GetDockingSite();
  if (!pSite || !pSite->GetSafeHwnd()) return;
  // Created with no size; the next OnSizeParent gives it its place, as m_bTabsDirty starts out
  // TRUE.
  CreateEx(0, kWindowClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), pSite, 0);
}

void CTKDockingPaneTabbedContainer::Invalidate() {
  if (m_hWnd) CWnd::Invalidate(FALSE);
}

// ---- own operations ------------------------------------------------------------------------------

void CTKDockingPaneTabbedContainer::AddPane(CTKDockingPane* pPane, BOOL bSetFocus) {
  // The window comes first, so that it exists by the time the pane learns of its container and
  // site.
  if (m_pLayout && !m_pLayout->IsUserLayout() && !m_hWnd) CreateContainer();
  // There is no check for duplicates: a pane must have left its former container before it is
  // added, as Copy does with RemovePane.
  m_lstPanes.push_back(pPane);
  pPane->SetParentContainer(this);
  pPane->SetDockingSite(GetDockingSite());
  m_bTabsDirty = TRUE;
  if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) pManager->RecalcFrameLayout(this, TRUE);
  // The new pane always comes to the front; code that adds several restores the wanted selection
  // afterwards.
  SelectPane(pPane, bSetFocus, TRUE);
  if (m_pParentContainer) m_pParentContainer->OnChildContainerChanged(this);
}

void CTKDockingPaneTabbedContainer::InitFromPane(CTKDockingPane* pPane, CWnd* pSite) {
  // Set before AddPane, because CreateContainer needs a site to parent the window.
  m_pDockingSite = pSite;
  m_szDocking = pPane->GetDockingSize();
  m_rcWindow = pPane->GetPaneWindowRect();
  AddPane(pPane, FALSE);
}

void CTKDockingPaneTabbedContainer::SelectPane(CTKDockingPane* pPane, BOOL bSetFocus, BOOL bDelayRedraw) {
  if (pPane != m_pSelectedPane) {
    m_pSelectedPane = pPane;
    // Delayed, the tabs are left to the layout pass, which the two flags tell to repaint and to
    // mark the selected tab. Otherwise panes and tabs are updated at once.
    if (bDelayRedraw) {
      m_bEnsureSelectedTab = TRUE;
      m_bTabsDirty = TRUE;
      if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) pManager->RecalcFrameLayout(this, TRUE);
      if (m_pParentContainer) m_pParentContainer->OnChildContainerChanged(this);
    } else {
      OnChildContentChanged(TRUE);
      UpdateTabs();
    }
  }
  // pPane may be null, which clears the selection: the text becomes empty and no focus is set.
  if (m_hWnd) SetWindowText(pPane ? static_cast<LPCTSTR>(pPane->GetTitle()) : u"");
  if (bSetFocus && pPane) {
    CTKDockingPaneManager* pManager = GetDockingPaneManager();
    // An already active container sees no change of its own state when the focus moves between its
    // panes, so the manager is told here, before the focus moves.
    if (m_bActive && pManager) pManager->SetActivePane(TRUE, pPane);
    pPane->SetFocus();
  }
}

void CTKDockingPaneTabbedContainer::UpdateTabs() {
  if (!m_hWnd) return;
  UpdateLock lock(m_nLockUpdate);
  const std::vector<CTKDockingPane*> panes = GetPanes();
  // The items stay while they stand for the same panes in the same order:
  // their rectangles are the last layout's, which clicks are tested against.
  BOOL bSame = GetItemCount() == static_cast<int>(panes.size());
  // Both identity and order are compared. After A, B are swapped to B, A the counts agree, but
  // item 0 still holds A, so the items are rebuilt.
  for (int i = 0; bSame && i < GetItemCount(); ++i)
    bSame = GetItem(i)->GetData() == reinterpret_cast<DWORD_PTR>(panes[static_cast<size_t>(i)]);
  if (!bSame) {
    DeleteAllItems();
    for (CTKDockingPane* pPane : panes) {
      auto* pItem = new CTKTabManagerItem();
      pItem->SetData(reinterpret_cast<DWORD_PTR>(pPane));
      AddItem(-1, pItem);
    }
  }
  for (int i = 0; i < GetItemCount(); ++i) {
    CTKTabManagerItem* pItem = GetItem(i);
    // Item i and pane i belong together, because the items were either just added in this order or
    // found equal above. Captions and states are refreshed in both cases.
    CTKDockingPane* pPane = panes[static_cast<size_t>(i)];
    pItem->SetCaption(pPane->GetTabCaption());
    pItem->SetColor(pPane->GetItemColor());
    pItem->SetTooltip(pPane->GetTitle());
    pItem->SetEnabled((pPane->GetEnabledState() & TKDockingPaneEnabledClient) != 0);
    pItem->SetClosable(!(pPane->GetOptions() & OptNoClose));
    if (pPane == m_pSelectedPane) SetSelectedItem(pItem);
  }
  if (!m_pSelectedPane) SetSelectedItem(nullptr);
  // The point (-1, -1) lies outside the client area, so no button takes the pointer to be over it
  // after the change.
  for (CTKDockingPaneCaptionButton* pButton : m_arrCaptionButtons) pButton->OnMouseMove(CPoint(-1, -1));
}

BOOL CTKDockingPaneTabbedContainer::IsTabsVisible() const {
  if (!m_hWnd || IsHidden()) return FALSE;
  CTKDockingPanePaintManager* pPaintManager = CTKDockingPaneBase::GetPaintManager();
  // One pane alone gets a tab only if the look asks for it.
  return GetPaneCount() > 1 || (pPaintManager && pPaintManager->IsDrawSingleTab());
}

BOOL CTKDockingPaneTabbedContainer::IsCaptionVisible() const {
  CTKDockingPanePaintManager* pPaintManager = CTKDockingPaneBase::GetPaintManager();
  return m_bShowCaption && m_pSelectedPane && !(m_pSelectedPane->GetOptions() & OptNoCaption) && pPaintManager &&
         pPaintManager->IsShowCaption();
}

BOOL CTKDockingPaneTabbedContainer::IsCaptionVertical() const {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  // Without a manager the mode is 0, so cases 1 to 3 are reached only with a manager, and case 2
  // can use it unchecked.
  switch (pManager ? pManager->m_nCaptionVerticalMode : 0) {
    case 1:
      return TRUE;
    case 2: {
      const TKDockingDirection direction = pManager->GetPaneDirection(this);
      return direction == TKDockingDirection::Top || direction == TKDockingDirection::Bottom;
    }
    case 3:
      // Wider than high gives a vertical caption: 400 by 200 does, 200 by 200 does not.
      return m_rcWindow.Width() > m_rcWindow.Height();
    default:
      return FALSE;
  }
}

int CTKDockingPaneTabbedContainer::HitTest(CPoint point) const {
  if (!m_hWnd) return -1;
  CRect rcClient;
  ::GetClientRect(m_hWnd, &rcClient);
  if (!rcClient.PtInRect(point)) return -1;
  if (IsCaptionVisible()) {
    CRect rc = rcClient;
    // The look cuts the caption off a copy, and a point inside the client area but outside the
    // rest is on the caption. With a caption 20 high at the top, y = 5 answers -2 and y = 50 goes
    // on to the tabs.
    if (CTKDockingPanePaintManager* pPaintManager = CTKDockingPaneBase::GetPaintManager()) pPaintManager->AdjustCaptionRect(this, rc);
    if (!rc.PtInRect(point)) return kTKDockingPaneHitCaption;
  }
  if (IsTabsVisible()) {
    if (CTKTabManagerItem* pItem = CTKTabManager::HitTest(point)) return pItem->GetIndex();
  }
  return -1;
}

CString CTKDockingPaneTabbedContainer::GetTitle() const { return m_pSelectedPane ? m_pSelectedPane->GetTitle() : CString(); }

BOOL CTKDockingPaneTabbedContainer::CanMaximize() const {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!pManager || !pManager->m_bShowMaximizeButton || !m_pParentContainer ||
      !m_pParentContainer->IsType(TKDockingPaneType::SplitterContainer))
    return FALSE;
  auto* pSplitter = static_cast<CTKDockingPaneSplitterContainer*>(m_pParentContainer);
  // This container is counted too, so at least two non-empty ones must share the splitter. A
  // client area among the children rules it out, and nested splitters are not searched.
  int tabbed = 0;
  for (CTKDockingPaneBase* pSibling : pSplitter->GetChildren()) {
    if (pSibling->IsType(TKDockingPaneType::Client)) return FALSE;
    if (pSibling->IsType(TKDockingPaneType::TabbedContainer) && !pSibling->IsEmpty()) ++tabbed;
  }
  return tabbed > 1;
}

void CTKDockingPaneTabbedContainer::Maximize() {
  if (m_pParentContainer && m_pParentContainer->IsType(TKDockingPaneType::SplitterContainer)) {
    // The loop clears this container's flag too, and it is set again below, so one splitter has at
    // most one maximised child. GetMinMaxInfo depends on that: two would shrink each other to
    // nothing.
    for (CTKDockingPaneBase* pSibling : static_cast<CTKDockingPaneSplitterContainer*>(m_pParentContainer)->GetChildren())
      if (pSibling->IsType(TKDockingPaneType::TabbedContainer))
        static_cast<CTKDockingPaneTabbedContainer*>(pSibling)->m_bMaximized = FALSE;
  }
  m_bMaximized = TRUE;
  if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) pManager->RecalcFrameLayout(this, FALSE);
}

void CTKDockingPaneTabbedContainer::Restore() {
  m_bMaximized = FALSE;
  // With the flag gone, the siblings' GetMinMaxInfo gives their normal limits again in this pass.
  if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) pManager->RecalcFrameLayout(this, FALSE);
}

void CTKDockingPaneTabbedContainer::SwapPanes(int nFirst, int nSecond) {
  const int count = GetChildCount();
  // Indices out of range or equal are ignored. They count in m_lstPanes, the order the tabs
  // follow.
  if (nFirst < 0 || nSecond < 0 || nFirst >= count || nSecond >= count || nFirst == nSecond) return;
  std::swap(m_lstPanes[static_cast<size_t>(nFirst)], m_lstPanes[static_cast<size_t>(nSecond)]);
  m_bTabsDirty = TRUE;
  // UpdateTabs sees the new order and rebuilds the items; the selection is a pane pointer, not an
  // index, so it survives the swap.
  OnChildContentChanged(TRUE);
}

void CTKDockingPaneTabbedContainer::OnCaptionLButtonDown(CPoint point) {
  if (m_hWnd) ::SetFocus(m_hWnd);
  // The caption drags the whole container (point in screen coordinates).
  if (CTKDockingPaneManager* pManager = GetDockingPaneManager()) pManager->DragPane(this, point);
}

// rc is changed as well as tested: it loses the caption strip and then the tabs, so on FALSE with
// a look present it holds the area left for the pane. With a caption height of 20, a top of 0
// moves to 23 and the strip covers 0 to 23.
BOOL CTKDockingPaneTabbedContainer::IsPointInDockingArea(CRect& rc, CPoint pt) const {
  CTKDockingPanePaintManager* pPaintManager = CTKDockingPaneBase::GetPaintManager();
  if (!pPaintManager) return FALSE;
  if (IsCaptionVisible()) {
    CRect rcStrip = rc;
    if (IsCaptionVertical()) {
      rc.left += pPaintManager->GetCaptionHeight() + 3;
      rcStrip.right = rc.left;
    } else {
      rc.top += pPaintManager->GetCaptionHeight() + 3;
      rcStrip.bottom = rc.top;
    }
    if (rcStrip.PtInRect(pt)) return TRUE;
  }
  if (IsTabsVisible()) {
    CRect rcTabs = rc;
    rcTabs.top = rc.bottom - pPaintManager->GetTabsHeight();
    if (rcTabs.PtInRect(pt)) return TRUE;
    rc.bottom = rcTabs.top;
  }
  return FALSE;
}

void CTKDockingPaneTabbedContainer::OnCaptionButtonClick(CTKDockingPaneCaptionButton* pButton) {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!pManager) return;
  switch (static_cast<UINT>(pButton->GetID())) {
    case TK_IDS_DOCKINGPANE_CLOSE: {
      std::vector<CTKDockingPane*> panes;
      // Closing works on a copy of the list, since closed panes leave the container during the
      // loop.
      if (pManager->m_bCloseGroupOnButtonClick) panes = GetPanes();
      else if (m_pSelectedPane) panes.push_back(m_pSelectedPane);
      for (CTKDockingPane* pPane : panes) {
        // Button visibility follows the selected pane alone, so in a group each pane's own option
        // is checked here.
        if (pPane->GetOptions() & OptNoClose) continue;
        // Keeps the pane alive through ClosePane, as the Closed notification still needs it.
        const CTKRefPtr holdPane(pPane);
        // A nonzero answer from the owner cancels the close for this pane; the rest of the group
        // is still tried.
        if (!pManager->NotifyAction(TKDockingPaneAction::Closing, pPane)) {
          pManager->ClosePane(pPane);
          pManager->NotifyAction(TKDockingPaneAction::Closed, pPane);
        }
      }
      break;
    }
    case TK_IDS_DOCKINGPANE_MAXIMIZE:
      Maximize();
      break;
    case TK_IDS_DOCKINGPANE_RESTORE:
      Restore();
      break;
    case TK_IDS_DOCKINGPANE_AUTOHIDE:
      OnPinClick();
      break;
    default:
      break;  // the menu button opens the owner's menu at the press
  }
}

void CTKDockingPaneTabbedContainer::OnPinClick() {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  // Held in a local because docking and hiding can change m_pSelectedPane.
  CTKDockingPane* pSelected = m_pSelectedPane;
  if (!pManager || !pSelected) return;
  if (IsHidden()) {
    // Back to where it was docked, the same pane in front.
    const CTKRefPtr holdBack(pSelected);
    if (pManager->m_bHideGroupOnButtonClick) pManager->ToggleDocking(this);
    else pManager->ToggleDocking(pSelected);
    // The pane's container is looked up afresh, as docking back may have put it in a different
    // one.
    if (CTKDockingPaneTabbedContainer* pBack = pSelected->GetParentTabbedContainer())
      if (!pBack->IsHidden()) pBack->SelectPane(pSelected, FALSE, TRUE);
    return;
  }
  const CTKRefPtr holdSelected(pSelected);
  // A nonzero answer cancels the pinning before focus or sizes are touched.
  if (!pManager->NotifyAction(TKDockingPaneAction::Pinning, pSelected, this)) {
    if (CWnd* pSite = pManager->GetSite()) ::SetFocus(pSite->GetSafeHwnd());
    // The strip's window slides out at the size the container has now.
    const TKDockingDirection direction = pManager->GetPaneDirection(this);
    const BOOL bWidth = direction == TKDockingDirection::Left || direction == TKDockingDirection::Right;
    // Only the extent across the docking side is updated. At the left side, a window of 250 by 600
    // and a docking size of 200 by 150 give 250 by 150.
    CSize sz = m_szDocking;
    if (bWidth) sz.cx = m_rcWindow.Width();
    else sz.cy = m_rcWindow.Height();
    m_szDocking = sz;
    for (CTKDockingPane* pPane : GetPanes()) pPane->SetDockingSize(sz);
    pManager->HidePane(pSelected);
    pManager->NotifyAction(TKDockingPaneAction::Pinned, pSelected, this);
  }
}

// ---- tab manager ---------------------------------------------------------------------------------

void CTKDockingPaneTabbedContainer::Reposition() {
  // Tab edits made by UpdateTabs can end up here; without the lock test they would call UpdateTabs
  // again through OnChildContentChanged.
  if (!m_nLockUpdate) OnChildContentChanged(FALSE);
}

// This override answers the tabs' look. The docking look has the same method name in the other
// base, hence the qualified calls throughout.
CTKTabPaintManager* CTKDockingPaneTabbedContainer::GetPaintManager() const {
  CTKDockingPanePaintManager* pPaintManager = CTKDockingPaneBase::GetPaintManager();
  return pPaintManager ? pPaintManager->GetTabPaintManager() : nullptr;
}

void CTKDockingPaneTabbedContainer::RedrawControl(const RECT* lpRect, BOOL) {
  if (!m_nLockUpdate && m_hWnd) ::InvalidateRect(m_hWnd, lpRect, FALSE);
}

BOOL CTKDockingPaneTabbedContainer::DrawIcon(CDC*, CPoint, CTKTabManagerItem*, BOOL, CSize*) { return FALSE; }

// ---- the panes' windows -------------------------------------------------------------------------

BOOL CTKDockingPaneTabbedContainer::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
  const bool reflected = pHeader && pHeader->hwndFrom;
  // The control that sent the message gets it first, and if it handles it the site never sees it.
  if (reflected && ReflectLastMsg(pHeader->hwndFrom, pResult)) return TRUE;
  CWnd* pSite = GetDockingSite();
  if (!pSite || !pSite->GetSafeHwnd()) return FALSE;
  // The control has had its say; the site does not hand it back a second time
  // (a tree being destroyed sends one notification per item).
  *pResult = reflected ? PassOnReflected(pSite, WM_NOTIFY, wParam, lParam) : pSite->SendMessage(WM_NOTIFY, wParam, lParam);
  return TRUE;
}

BOOL CTKDockingPaneTabbedContainer::OnCommand(WPARAM wParam, LPARAM lParam) {
  HWND hwndControl = reinterpret_cast<HWND>(lParam);
  // Commands from menus and accelerators carry no control window, so there is nothing to reflect
  // and they go straight to the site.
  if (hwndControl && ReflectLastMsg(hwndControl)) return TRUE;
  CWnd* pSite = GetDockingSite();
  if (!pSite || !pSite->GetSafeHwnd()) return FALSE;
  if (hwndControl)
    PassOnReflected(pSite, WM_COMMAND, wParam, lParam);
  else
    pSite->SendMessage(WM_COMMAND, wParam, lParam);
  return TRUE;
}

// ---- persistence ---------------------------------------------------------------------------------

BOOL CTKDockingPaneTabbedContainer::DoPropExchange(CTKPropExchange* pPX) {
  if (!CTKDockingPaneBase::DoPropExchange(pPX)) return FALSE;
  auto* pContext = static_cast<CTKDockingPaneLayout::CExchangeContext*>(pPX->m_pLoadParent);
  if (!pContext) return FALSE;
  const std::vector<CTKDockingPane*> panes = GetPanes();
  int count = static_cast<int>(panes.size());
  // Selection is stored as a node number, with 0 standing for none.
  int selected = CTKDockingPaneLayout::CExchangeContext::NumberOf(m_pSelectedPane);
  // Loaded into locals, so the flag is set only after the panes and the selection have proved
  // valid.
  BOOL maximized = m_bMaximized;
  PropExchangeInt(pPX, u"Panes", &count);
  PropExchangeIntDefault(pPX, u"Selected", &selected, 0);
  // Layouts of an older schema do not hold this value, so it is not looked for and the current
  // state stays.
  if (pPX->m_nSchema > kTKDockingLayoutSchemaMaximized) PropExchangeBoolDefault(pPX, u"Maximized", &maximized, FALSE);
  if (pPX->IsStoring()) {
    for (int i = 0; i < count; ++i)
      CTKDockingPaneLayout::CExchangeContext::StoreChild(pPX, i, panes[static_cast<size_t>(i)]);
    return TRUE;
  }
  // A container holds no more panes than the layout has nodes.
  if (count < 0 || count > pContext->GetCount()) return FALSE;
  CTKDockingPane* pSelected = nullptr;
  for (int i = 0; i < count; ++i) {
    int number = 0;
    CTKDockingPaneBase* pNode = pContext->LoadChild(pPX, i, this, &number);
    // Failure returns at once, and panes added in earlier rounds stay in the container.
    if (!pNode || !pNode->IsType(TKDockingPaneType::Pane)) return FALSE;
    auto* pPane = static_cast<CTKDockingPane*>(pNode);
    AddPane(pPane, FALSE);
    // With panes numbered 4 and 5 and 4 selected, AddPane leaves 5 in front and the SelectPane at
    // the end brings back 4. A stored 7 matches neither, and the load fails.
    if (number == selected) pSelected = pPane;
  }
  // The selection names one of the listed panes, or none.
  if (selected != 0 && !pSelected) return FALSE;
  m_bMaximized = maximized;
  if (pSelected) SelectPane(pSelected, FALSE, TRUE);
  return TRUE;
}
