// The MDI tab client: attaching, keeping the tabs in step with the MDI
// children, the single mode's layout, painting and the messages of the
// client window.
#include "toolkit/tabmanager/tabclientwnd.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/framework/afxframe.h"
#include "platform/framework/afxdoc.h"
#include "platform/base/clock.h"
#include "platform/system/resources.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/commandbars/mdiframewnd.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/tabmanager/controltabworkspace.h"
#include "toolkit/tabmanager/tabclientlooks.h"
#include "toolkit/tabmanager/tabmanagerres.h"
#include "toolkit/themes/paintmanager.h"

namespace {

// Item metrics of every workspace: fixed 70, no minimum, at most 220.
constexpr int kFixedItemLength = 70;
constexpr int kMaxItemLength = 220;

// Looks for the module that holds the cursor, so it is found whether the resources are in the
// program or in a library.
HCURSOR LoadToolkitCursor(UINT nID) {
  return ::LoadCursorW(::AfxFindResourceHandle(MAKEINTRESOURCEW(nID), RT_GROUP_CURSOR), MAKEINTRESOURCEW(nID));
}

}  // namespace

CTKTabClientWnd::CTKTabClientWnd() : m_pPaintManager(std::make_unique<CTKTabPaintManager>()) {
  m_pPaintManager->m_bBoldSelected = TRUE;
  m_pToolTipContext = std::make_unique<CTKToolTipContext>();
  // Windows gives the same number for the same name, so the other side needs nothing but the name.
  // A failed registration gives 0, which WindowProc guards against.
  m_nMsgUpdateSkinState = ::RegisterWindowMessageW(u"WM_SKINFRAMEWORK_UPDATESTATE");
  m_nMsgQuerySkinState = ::RegisterWindowMessageW(u"WM_SKINFRAMEWORK_QUERYSTATE");
  // The group commands' icons for menus and the drop menu.
  static const UINT kGroupIcons[] = {TK_ID_TABGROUP_NEWHORIZONTAL, TK_ID_TABGROUP_NEWVERTICAL};
  // The image manager is shared, so the icons are loaded by the first client and found there by
  // later ones. Its mask colour is set for this one bitmap and then put back for other users.
  if (CTKImageManager* pImages = CTKImageManager::GetDefault(); pImages && !pImages->HasIcon(kGroupIcons[0], 16)) {
    const COLORREF clrMask = pImages->SetMaskColor(RGB(0, 255, 0));
    pImages->SetIconsFromBitmapResource(TK_IDB_TABCLIENT_GROUPS, kGroupIcons, 2, CSize(16, 16));
    pImages->SetMaskColor(clrMask);
  }
}

// Loads the cursor on first use and keeps it in the member passed in. A load that failed leaves
// null there and is tried again the next time.
HCURSOR CTKTabClientWnd::ShownCursor(HCURSOR& hCursor, UINT nID) {
  if (!hCursor) hCursor = LoadToolkitCursor(nID);
  return hCursor;
}

// Detach comes first, while the rows still exist, because it destroys their windows. A row hosted
// by a control belongs to that control: it is emptied and told that its client is gone, but not
// deleted.
CTKTabClientWnd::~CTKTabClientWnd() {
  Detach();
  for (INT_PTR i = 0; i < m_arrWorkspaces.GetSize(); ++i)
    if (m_arrWorkspaces[i] != m_pHostedWorkspace) delete m_arrWorkspaces[i];
  m_arrWorkspaces.RemoveAll();
  if (m_pHostedWorkspace) {
    m_pHostedWorkspace->DeleteAllItems();
    m_pHostedWorkspace->SetClient(nullptr);
  }
}

// Takes over the frame's MDI client window by subclassing it, then brings look, layout and tabs up
// to date. It fails when either side is already attached or when the frame has no MDI client yet.
BOOL CTKTabClientWnd::Attach(CMDIFrameWnd* pFrame, BOOL bEnableGroups) {
  if (!pFrame || !::IsWindow(pFrame->GetSafeHwnd()) || !pFrame->m_hWndMDIClient || m_pFrame || m_hWnd) return FALSE;
  // A window that already has a permanent CWnd cannot be subclassed by another one.
  if (CWnd::FromHandlePermanent(pFrame->m_hWndMDIClient)) return FALSE;
  if (!SubclassWindow(pFrame->m_hWndMDIClient)) return FALSE;
  m_pFrame = pFrame;
  m_bEnableGroups = bEnableGroups;
  m_pCommandBars = nullptr;
  // Stays null when the frame has no command bars; the client then follows no theme and paints a
  // plain background.
  if (auto* pSite = dynamic_cast<CTKCommandBarsSiteBase<CMDIFrameWnd>*>(pFrame)) m_pCommandBars = pSite->GetCommandBars();
  if (!m_pDropTarget) m_pDropTarget = std::make_unique<CTabClientDropTarget>(this);
  SendMessage(m_nMsgUpdateSkinState, 0, 0);
  const std::optional<TKPaintTheme> themeBefore = m_lastTheme;
  UpdatePaintManager();
  // A look just applied for a new theme has been measured already.
  if (m_lastTheme == themeBefore) m_pPaintManager->RefreshMetrics();
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
  // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK for the tabs drawn on it.
  // WS_CLIPCHILDREN keeps the client's own painting off the MDI children.
  if (m_bEnableGroups) {
    ::SetClassLongPtrW(m_hWnd, GCL_STYLE, ::GetClassLongPtrW(m_hWnd, GCL_STYLE) | CS_DBLCLKS);
    ModifyStyle(0, WS_CLIPCHILDREN);
  }
  m_pFrame->RecalcLayout();
  UpdateContents();
  return TRUE;
}

// Gives the MDI client window back and destroys the row windows. The row objects stay until the
// destructor, and the cleared m_pFrame makes UpdateContents and Refresh do nothing from here on.
void CTKTabClientWnd::Detach() {
  if (m_pDropTarget) m_pDropTarget->Revoke();
  m_hWndDropTarget = nullptr;
  for (INT_PTR i = 0; i < m_arrWorkspaces.GetSize(); ++i)
    if (auto* pSingle = dynamic_cast<CSingleWorkspace*>(m_arrWorkspaces[i]); pSingle && pSingle->GetSafeHwnd())
      pSingle->DestroyWindow();
  if (m_hWnd) UnsubclassWindow();
  m_pFrame = nullptr;
}

// Brings the tabs, the hover state and the picture up to date, and on request the frame's layout
// too. It does nothing while UpdateContents is running.
void CTKTabClientWnd::Refresh(BOOL bRecalcLayout) {
  if (!m_pFrame || m_bLockUpdate) return;
  UpdateContents();
  if (GetWorkspaceCount() > 0 && m_hWnd) {
    POINT pt{};
    ::GetCursorPos(&pt);
    for (int i = 0; i < GetWorkspaceCount(); ++i) {
      CWorkspace* pWorkspace = m_arrWorkspaces[i];
      // Tabs may have moved under a pointer that stands still, so each row is told again where the
      // pointer is, in the coordinates of its own window.
      if (HWND hWnd = pWorkspace->GetWindow()) {
        POINT ptClient = pt;
        ::ScreenToClient(hWnd, &ptClient);
        pWorkspace->PerformMouseMove(hWnd, ptClient);
      }
    }
  }
  if (m_hWnd) Invalidate(FALSE);
  if (bRecalcLayout) {
    // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE, so a frame that the new look added or
    // dropped is taken into account.
    if (m_bEnableGroups && m_hWnd)
      SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (m_pCommandBars) m_pCommandBars->RecalcFrameLayout();
    else if (m_pFrame) m_pFrame->RecalcLayout();
  }
}

// Returns null for an index out of range. TrackSplitter and RemoveWorkspace count on this when
// they ask for a neighbour that may not exist.
CTKTabClientWnd::CWorkspace* CTKTabClientWnd::GetWorkspace(int nIndex) const {
  return nIndex >= 0 && nIndex < GetWorkspaceCount() ? m_arrWorkspaces[nIndex] : nullptr;
}

// Compares addresses and does not touch the group passed in, so callers may use it to learn
// whether a kept pointer is still one of the groups.
int CTKTabClientWnd::FindIndex(const CTKTabManager* pWorkspace) const {
  for (int i = 0; i < GetWorkspaceCount(); ++i)
    if (m_arrWorkspaces[i] == pWorkspace) return i;
  return -1;
}

CTKTabManagerItem* CTKTabClientWnd::FindItem(HWND hWnd) const {
  // An item without a window would match a null handle, so null is turned away first.
  if (!hWnd) return nullptr;
  for (int i = 0; i < GetWorkspaceCount(); ++i) {
    CWorkspace* pWorkspace = m_arrWorkspaces[i];
    for (int j = 0; j < pWorkspace->GetItemCount(); ++j)
      if (pWorkspace->GetItem(j)->GetHandle() == hWnd) return pWorkspace->GetItem(j);
  }
  return nullptr;
}

CTKTabManagerItem* CTKTabClientWnd::HitTest(CPoint pt) const {
  if (!m_bEnabled) return nullptr;
  for (int i = 0; i < GetWorkspaceCount(); ++i)
    if (CTKTabManagerItem* pItem = m_arrWorkspaces[i]->HitTest(pt)) return pItem;
  return nullptr;
}

// Counts the placeholders too, unlike the groups' GetChildCount.
int CTKTabClientWnd::GetItemCount() const {
  int nCount = 0;
  for (int i = 0; i < GetWorkspaceCount(); ++i) nCount += m_arrWorkspaces[i]->GetItemCount();
  return nCount;
}

// The old group is switched off before the new one is switched on, so two groups are not active at
// the same time. Null leaves no group active.
void CTKTabClientWnd::SetActiveWorkspace(CWorkspace* pWorkspace) {
  if (m_pActiveWorkspace == pWorkspace) return;
  if (m_pActiveWorkspace) m_pActiveWorkspace->SetActive(FALSE);
  m_pActiveWorkspace = pWorkspace;
  if (m_pActiveWorkspace) m_pActiveWorkspace->SetActive(TRUE);
}

// Goes through the window's own message, so OnMDIMessage sees the change and moves the selection
// to the right tab. A minimised child is restored as well, or its tab would come up over nothing.
void CTKTabClientWnd::ActivateChild(CWnd* pChild) {
  if (!pChild || !m_hWnd) return;
  SendMessage(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pChild->GetSafeHwnd()), 0);
  if (pChild->GetSafeHwnd() && ::IsIconic(pChild->GetSafeHwnd())) pChild->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
}

void CTKTabClientWnd::SetNavigateButtonFlags(DWORD dwFlags) {
  m_dwNavigateButtonFlags = dwFlags;
  for (int i = 0; i < GetWorkspaceCount(); ++i) UpdateNavigateButtons(m_arrWorkspaces[i]);
  Reposition();
}

// True by the client's own flag or by the mirrored style of the frame.
BOOL CTKTabClientWnd::IsLayoutRTL() const {
  if (m_bRightToLeft) return TRUE;
  return m_pFrame && m_pFrame->GetSafeHwnd() && (m_pFrame->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
}

// Asks for a layout by one of three ways. Under the lock it is just noted in m_bNeedLayout for
// whoever set the lock; a hosted row leaves it to its control; otherwise the frame lays itself
// out, which leads back to CalcWindowRect.
void CTKTabClientWnd::Reposition() {
  if (m_bLockReposition) {
    m_bNeedLayout = TRUE;
    return;
  }
  if (m_pHostControl) {
    m_pHostControl->OnWorkspaceLayoutRequest();
    return;
  }
  if (m_pFrame && m_pFrame->GetSafeHwnd()) m_pFrame->RecalcLayout();
}

// ---- keeping the tabs in step -------------------------------------------------------------------------

void CTKTabClientWnd::UpdateContents() {
  // Makes the tabs match the MDI children: marks the tabs as not found, walks the child windows
  // and marks or adds their tabs, deletes the tabs still unmarked along with empty groups, then
  // selects the active child's tab. It is held off during a mouse press, and m_bLockUpdate stops
  // the messages sent below from entering it again.
  if (!m_hWnd || !m_bEnabled || m_bMouseDown || !m_pFrame || m_bLockUpdate) return;
  m_bLockUpdate = TRUE;
  UpdatePaintManager();
  // The value before is put back at the end, so a caller that already holds the lock keeps it.
  const BOOL bWasLocked = m_bLockReposition;
  m_bLockReposition = TRUE;

  // The tabs by window, sorted, so that the walk stays O(n log n) in the
  // children; a kept vector instead of a map of nodes made per update.
  std::vector<std::pair<HWND, CTKTabManagerItem*>>& byWindow = m_byWindow;
  byWindow.clear();
  for (int i = 0; i < GetWorkspaceCount(); ++i)
    for (int j = 0; j < m_arrWorkspaces[i]->GetItemCount(); ++j) {
      CTKTabManagerItem* pItem = m_arrWorkspaces[i]->GetItem(j);
      // A tab still marked like this after the walk has lost its window.
      pItem->SetFound(FALSE);
      if (pItem->GetHandle()) byWindow.emplace_back(pItem->GetHandle(), pItem);
    }
  // The first tab of a window wins, as the map's emplace kept it.
  std::stable_sort(byWindow.begin(), byWindow.end(),
                   [](const auto& a, const auto& b) { return std::less<HWND>()(a.first, b.first); });
  auto findItem = [&byWindow](HWND hWnd) -> CTKTabManagerItem* {
    auto it = std::lower_bound(byWindow.begin(), byWindow.end(), hWnd,
                               [](const auto& entry, HWND h) { return std::less<HWND>()(entry.first, h); });
    return it != byWindow.end() && it->first == hWnd ? it->second : nullptr;
  };

  const HWND hActive = reinterpret_cast<HWND>(SendMessage(WM_MDIGETACTIVE, 0, 0));
  CTKTabManagerItem* pActiveItem = nullptr;
  CTKTabManagerItem* pNewItem = nullptr;
  for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
    const BOOL bVisible = ::IsWindowVisible(hChild);
    CTKTabManagerItem* pItem = findItem(hChild);
    if (pItem) {
      if (!bVisible) {
        // A hidden child has no tab. When it is shown again, a later update finds no tab for it
        // and adds a new one.
        pItem->Remove();
        continue;
      }
      // SetCaption leaves an unchanged caption alone.
      if (m_bUpdateCaptions) pItem->SetCaption(GetItemText(CWnd::FromHandle(hChild)));
    } else {
      if (!bVisible) continue;
      pItem = AddItem(CWnd::FromHandle(hChild));
      if (!pItem) continue;
      // The handle must be set before the frame hears of the tab, so that the frame can get from
      // the tab to its child.
      pItem->SetHandle(hChild);
      m_pFrame->SendMessage(TK_WM_TABCLIENT_ITEMCREATED, reinterpret_cast<WPARAM>(pItem), 0);
      // The owner is asked for after the message, since the frame may have moved the tab or taken
      // it out.
      if (CTKTabManager* pOwner = pItem->GetTabManager()) pOwner->SetSelectedItem(pItem);
      pNewItem = pItem;
    }
    pItem->SetFound(TRUE);
    if (hChild == hActive) pActiveItem = pItem;
  }

  // Both loops run backwards, so a removal does not shift the indexes still to come.
  for (int i = GetWorkspaceCount() - 1; i >= 0; --i) {
    CWorkspace* pWorkspace = m_arrWorkspaces[i];
    for (int j = pWorkspace->GetItemCount() - 1; j >= 0; --j) {
      CTKTabManagerItem* pItem = pWorkspace->GetItem(j);
      // The placeholder has no window to be found by and must not be swept away.
      if (pItem != pWorkspace->m_pPlaceholder && !pItem->IsFound()) pWorkspace->DeleteItem(j);
    }
    // The group's share goes to a neighbour in RemoveWorkspace, which also asks for a layout of
    // the whole frame.
    if (pWorkspace->GetChildCount() == 0) RemoveWorkspace(i);
  }

  // Done after the clean-up, so the group made active is one that stays.
  if (pActiveItem) {
    if (auto* pWorkspace = static_cast<CWorkspace*>(pActiveItem->GetTabManager())) {
      pWorkspace->SetSelectedItem(pActiveItem);
      SetActiveWorkspace(pWorkspace);
    }
  }

  // The layout below must run unlocked, or Reposition would just note the request again.
  m_bLockReposition = bWasLocked;
  // With an outer lock still on, the request stays noted for its holder.
  if (m_bNeedLayout && !m_bLockReposition && m_pFrame->GetSafeHwnd()) {
    m_bNeedLayout = FALSE;
    // Tabs that changed within their rows need only the rows laid out
    // again; a row that came or went, or a client area that moved, needs
    // the frame's layout.
    if (m_bNeedFrameLayout || !RepositionRows()) Reposition();
    // Follows the layout, as whether a tab is in view depends on where the layout put it.
    if (pNewItem && pNewItem->GetTabManager()) pNewItem->GetTabManager()->EnsureVisible(pNewItem);
  }
  m_bLockUpdate = FALSE;
}

// Takes a row or group out, gives its share away, and asks for a frame layout. Its tabs are not
// saved: a caller that wants to keep them detaches them first.
void CTKTabClientWnd::RemoveWorkspace(int nIndex) {
  CWorkspace* pWorkspace = GetWorkspace(nIndex);
  if (!pWorkspace) return;
  if (m_pActiveWorkspace == pWorkspace) m_pActiveWorkspace = nullptr;
  // Its share goes to the group before it (the first's to the next one);
  // the only group leaves it to nobody.
  CWorkspace* pHeir = nIndex > 0 ? GetWorkspace(nIndex - 1) : GetWorkspace(nIndex + 1);
  // The splitter between the two goes as well, so its length is added. With 100 and 200 and a
  // splitter of 4, removing the second leaves the first with 304, the length both took up
  // together.
  if (pHeir) pHeir->m_dSize += pWorkspace->m_dSize + m_nSplitterSize;
  m_arrWorkspaces.RemoveAt(nIndex);
  if (pWorkspace != m_pHostedWorkspace) {
    if (auto* pSingle = dynamic_cast<CSingleWorkspace*>(pWorkspace)) {
      // The drop target must be revoked while the window it is registered on still exists.
      if (m_pDropTarget && m_hWndDropTarget == pSingle->GetSafeHwnd()) {
        m_pDropTarget->Revoke();
        m_hWndDropTarget = nullptr;
      }
      if (pSingle->GetSafeHwnd()) pSingle->DestroyWindow();
    }
    delete pWorkspace;
  } else {
    // The hosted row belongs to its control, so it is emptied and kept. Its placeholder went with
    // the items, so the pointer is cleared too.
    pWorkspace->DeleteAllItems();
    pWorkspace->m_pPlaceholder = nullptr;
  }
  m_bNeedLayout = TRUE;
  m_bNeedFrameLayout = TRUE;
}

// A hosted row is used again and not made anew. With a host control but no row there is nothing to
// create, and AddWorkspace passes the null on.
CTKTabClientWnd::CWorkspace* CTKTabClientWnd::CreateWorkspace() {
  if (m_pHostedWorkspace) return m_pHostedWorkspace;
  if (m_pHostControl) return nullptr;
  if (m_bEnableGroups) return new CWorkspace();
  return new CSingleWorkspace();
}

// Makes a row or group, gives it its window in the single mode, sets its sizes and buttons and
// inserts it at nIndex. Null means that nothing was added.
CTKTabClientWnd::CWorkspace* CTKTabClientWnd::AddWorkspace(int nIndex) {
  // One window at a time is registered for drags, so the old one is let go before another takes
  // its place.
  if (m_pDropTarget && m_hWndDropTarget) {
    m_pDropTarget->Revoke();
    m_hWndDropTarget = nullptr;
  }
  CWorkspace* pWorkspace = CreateWorkspace();
  if (!pWorkspace) return nullptr;
  pWorkspace->SetClient(this);
  if (m_bEnableGroups) {
    // Groups have no window of their own and are drawn on the client, so the client is what takes
    // drags.
    if (m_pDropTarget && m_pDropTarget->Register(this)) m_hWndDropTarget = m_hWnd;
  } else if (pWorkspace != m_pHostedWorkspace) {
    // Without groups and without a hosted row, CreateWorkspace gives this type, so the cast holds.
    auto* pSingle = static_cast<CSingleWorkspace*>(pWorkspace);
    const CString strClass = ::AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    // The row is a child of the frame and not of the MDI client, so it can lie beside the client,
    // which LayoutSingle then makes smaller.
    if (!pSingle->CreateEx(0, strClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                           m_pFrame, 0)) {
      delete pSingle;
      return nullptr;
    }
    if (IsLayoutRTL()) pSingle->ModifyStyleEx(0, WS_EX_LAYOUTRTL);
    if (m_pDropTarget && m_pDropTarget->Register(pSingle)) m_hWndDropTarget = pSingle->GetSafeHwnd();
  }
  // -1 or an index past the end appends.
  if (nIndex < 0 || nIndex > GetWorkspaceCount()) nIndex = GetWorkspaceCount();
  m_arrWorkspaces.InsertAt(nIndex, pWorkspace);
  pWorkspace->SetActive(FALSE);
  pWorkspace->SetItemMetrics(CSize(kFixedItemLength, 0), CSize(0, 0), CSize(kMaxItemLength, 0));
  // A hosted row passes through here again after it was emptied, and must not get a second button.
  if (!pWorkspace->FindNavigateButton(TKNavigateButtonId::ActiveFiles)) {
    CTKTabManagerNavigateButtons& buttons = pWorkspace->GetNavigateButtons();
    // The button goes to index 2, or to the end when there are fewer buttons.
    const INT_PTR nClose = buttons.GetSize() > 2 ? 2 : buttons.GetSize();
    buttons.InsertAt(nClose, new CNavigateButtonActiveFiles(pWorkspace, this));
  }
  UpdateNavigateButtons(pWorkspace);
  m_bNeedLayout = TRUE;
  m_bNeedFrameLayout = TRUE;
  return pWorkspace;
}

// Adds a tab for an MDI child to the active group, or to the last one when none is active, and
// makes the first group if there is none. It does not set the window handle; UpdateContents does
// that.
CTKTabManagerItem* CTKTabClientWnd::AddItem(CWnd* pChild) {
  if (!pChild) return nullptr;
  if (GetWorkspaceCount() == 0 && !AddWorkspace(-1)) return nullptr;
  CWorkspace* pWorkspace = m_pActiveWorkspace ? m_pActiveWorkspace : m_arrWorkspaces[GetWorkspaceCount() - 1];
  // Other windows inside the client get no tab. A group made just above for such a window stays
  // empty and goes in the clean-up of UpdateContents.
  if (!(pChild->GetExStyle() & WS_EX_MDICHILD)) return nullptr;
  if (pWorkspace->GetItemCount() == 0 && m_bShowPlaceholder) pWorkspace->AddPlaceholder();
  // The placeholder stays behind the tabs: with two tabs and a placeholder there are three items,
  // and a new tab goes in at 2.
  const int nEnd = pWorkspace->GetItemCount() - (pWorkspace->m_pPlaceholder ? 1 : 0);
  int nIndex = nEnd;
  if (m_insertPosition == TKTabInsertPosition::First) {
    nIndex = 0;
  } else if (m_insertPosition == TKTabInsertPosition::AfterSelected) {
    // With nothing selected, or with the placeholder selected, the tab goes to the end.
    if (CTKTabManagerItem* pSelected = pWorkspace->GetSelectedItem(); pSelected && pSelected != pWorkspace->m_pPlaceholder)
      nIndex = pSelected->GetIndex() + 1;
  }
  CTKTabManagerItem* pItem = pWorkspace->AddItem(nIndex);
  pItem->SetCaption(GetItemText(pChild));
  return pItem;
}

// Turns the client's flags into the modes of one row's buttons. For the arrows, hide and never
// together give Never, hide alone gives Automatic, and never without hide still gives Always.
void CTKTabClientWnd::UpdateNavigateButtons(CWorkspace* pWorkspace) {
  if (!pWorkspace) return;
  const DWORD f = m_dwNavigateButtonFlags;
  TKNavigateButtonFlags arrows = TKNavigateButtonFlags::Always;
  if ((f & kTKTabClientHideArrows) && (f & kTKTabClientArrowsNever)) arrows = TKNavigateButtonFlags::Never;
  else if (f & kTKTabClientHideArrows) arrows = TKNavigateButtonFlags::Automatic;
  if (auto* p = pWorkspace->FindNavigateButton(TKNavigateButtonId::Left)) p->SetFlags(arrows);
  if (auto* p = pWorkspace->FindNavigateButton(TKNavigateButtonId::Right)) p->SetFlags(arrows);
  if (auto* p = pWorkspace->FindNavigateButton(TKNavigateButtonId::Close))
    p->SetFlags((f & kTKTabClientHideClose) ? TKNavigateButtonFlags::Never : TKNavigateButtonFlags::Automatic);
  if (auto* p = pWorkspace->FindNavigateButton(TKNavigateButtonId::ActiveFiles))
    p->SetFlags((f & kTKTabClientShowActiveFiles) ? TKNavigateButtonFlags::Always : TKNavigateButtonFlags::Never);
  // With neither flag set, the close buttons on the tabs keep the mode they had.
  if (f & kTKTabClientTabCloseSelected) pWorkspace->SetCloseButtonMode(TKNavigateButtonFlags::Automatic);
  else if (f & kTKTabClientTabCloseAlways) pWorkspace->SetCloseButtonMode(TKNavigateButtonFlags::Always);
}

// ---- what a child's tab shows ---------------------------------------------------------------------------

CString CTKTabClientWnd::GetItemText(CWnd* pChild) const {
  // The caption comes from the first that has one: the child's own answer to the message, the
  // title of its document, then its window text.
  if (!pChild || !pChild->GetSafeHwnd()) return CString();
  // The text belongs to the child, so it is copied here before anything else runs.
  if (auto lpsz = reinterpret_cast<LPCTSTR>(pChild->SendMessage(TK_WM_TABCLIENT_GETCAPTION, 0, 0))) return CString(lpsz);
  // The runtime class, not a dynamic_cast: this runs for every child on
  // every update.
  if (auto* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, pChild))
    if (CDocument* pDocument = pFrame->GetActiveDocument()) return pDocument->GetTitle();
  // One WM_GETTEXT with room for most captions; the length is asked (a
  // second message) only when the text may not have fitted.
  constexpr int kRoom = 63;
  const HWND hChild = pChild->GetSafeHwnd();
  char16_t szText[kRoom + 1];
  const int nShort = ::GetWindowTextW(hChild, szText, kRoom + 1);
  // Fewer than 63 characters means the whole text fitted; exactly 63 may have been cut off, so the
  // longer way follows.
  if (nShort < kRoom) return CString(szText, std::max(nShort, 0));
  // GetBuffer leaves room for the terminating zero beyond nRoom, which is why the call below may
  // pass nRoom + 1.
  const int nRoom = std::max(::GetWindowTextLengthW(hChild), kRoom);
  CString strText;
  const int nLength = ::GetWindowTextW(hChild, strText.GetBuffer(nRoom), nRoom + 1);
  // The text can change between the two messages, so the length really copied counts, kept within
  // the buffer.
  strText.ReleaseBuffer(std::clamp(nLength, 0, nRoom));
  return strText;
}

// -1 stands for no colour of its own. A window that does not know the message answers 0, so 0 is
// read as no colour, and pure black cannot be asked for.
COLORREF CTKTabClientWnd::GetItemColor(const CTKTabManagerItem* pItem) const {
  if (!pItem || !::IsWindow(pItem->GetHandle())) return static_cast<COLORREF>(-1);
  const auto clr = static_cast<COLORREF>(::SendMessageW(pItem->GetHandle(), TK_WM_TABCLIENT_GETCOLOR, 0, 0));
  return clr == 0 ? static_cast<COLORREF>(-1) : clr;
}

// Goes from the most particular to the most general: the child's answer to the toolkit's message,
// its small and big window icons, the class icons, and last a system icon. A live window thus gets
// some icon; null means there is no window.
HICON CTKTabClientWnd::GetItemIcon(const CTKTabManagerItem* pItem) const {
  const HWND hWnd = pItem ? pItem->GetHandle() : nullptr;
  if (!::IsWindow(hWnd)) return nullptr;
  if (auto hIcon = reinterpret_cast<HICON>(::SendMessageW(hWnd, TK_WM_TABCLIENT_GETICON, 0, 0))) return hIcon;
  if (auto hIcon = reinterpret_cast<HICON>(::SendMessageW(hWnd, WM_GETICON, ICON_SMALL, 0))) return hIcon;
  if (auto hIcon = reinterpret_cast<HICON>(::SendMessageW(hWnd, WM_GETICON, ICON_BIG, 0))) return hIcon;
  if (auto hIcon = reinterpret_cast<HICON>(::GetClassLongPtrW(hWnd, GCLP_HICONSM))) return hIcon;
  if (auto hIcon = reinterpret_cast<HICON>(::GetClassLongPtrW(hWnd, GCLP_HICON))) return hIcon;
  return ::LoadIconW(nullptr, IDI_WINLOGO);
}

// A tooltip set on the tab wins, then the child's own answer, then the path of a saved document.
// The caption is the last resort, also for a document that has no path yet.
CString CTKTabClientWnd::GetItemTooltip(const CTKTabManagerItem* pItem) const {
  if (!pItem) return CString();
  if (!pItem->GetTooltip().IsEmpty()) return pItem->GetTooltip();
  const HWND hWnd = pItem->GetHandle();
  if (::IsWindow(hWnd)) {
    if (auto lpsz = reinterpret_cast<LPCTSTR>(
            ::SendMessageW(hWnd, TK_WM_TABCLIENT_GETTOOLTIP, reinterpret_cast<WPARAM>(pItem), 0)))
      return CString(lpsz);
    // Asks for the permanent object only: the temporary one that FromHandle would make is a plain
    // CWnd and would not pass the cast.
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hWnd)))
      if (CDocument* pDocument = pFrame->GetActiveDocument(); pDocument && !pDocument->GetPathName().IsEmpty())
        return pDocument->GetPathName();
  }
  return pItem->GetCaption();
}

// ---- the look ----------------------------------------------------------------------------------------------

void CTKTabClientWnd::UpdatePaintManager() {
  // Runs on each update and compares the theme's number with the last one, so a theme change is
  // noticed without a message.
  if (!m_bFollowTheme || !m_pCommandBars) return;
  auto* pBarLook = dynamic_cast<CTKPaintManager*>(m_pCommandBars->GetPaintManager());
  if (!pBarLook) return;
  const TKPaintTheme barTheme = pBarLook->GetThemeNumber();
  // Also ends the recursion: Refresh below calls UpdateContents, which comes back here, and by
  // then m_lastTheme is already set.
  if (m_lastTheme == barTheme) return;
  CTKToolBar* pMenuBar = m_pCommandBars->GetMenuBar();
  const BOOL bRibbonMenuBar = pMenuBar && pMenuBar->GetType() == TKBarType::Ribbon;
  // A copy, so that the rows' buttons are touched only when the look really changed the flags.
  DWORD dwFlags = m_dwNavigateButtonFlags;
  // A look installed directly (Custom) gets the plain tabs.
  TKApplyTabClientLook(*m_pPaintManager, barTheme, bRibbonMenuBar, pBarLook->m_bClearTypeTextQuality, &dwFlags);
  m_pPaintManager->RefreshMetrics();
  m_lastTheme = barTheme;
  if (dwFlags != m_dwNavigateButtonFlags) {
    m_dwNavigateButtonFlags = dwFlags;
    for (int i = 0; i < GetWorkspaceCount(); ++i) UpdateNavigateButtons(m_arrWorkspaces[i]);
  }
  // Called from within UpdateContents the update lock is on and Refresh would return at once, so
  // the layout is just noted and done at the end of that update.
  if (!m_bLockUpdate) {
    Refresh(TRUE);
  } else {
    m_bNeedLayout = TRUE;
    m_bNeedFrameLayout = TRUE;
  }
}

// ---- layout ----------------------------------------------------------------------------------------------------

void CTKTabClientWnd::CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType) {
  // The frame's layout is under way at this point, so the request for it is met.
  m_bNeedFrameLayout = FALSE;
  if (GetWorkspaceCount() > 0 && m_bEnabled && !m_pHostControl) {
    if (m_bEnableGroups) {
      // Groups are laid out in the window's own coordinates, so the rectangle is moved to the
      // origin; the client keeps the size the frame gave it.
      CRect rc(0, 0, lpClientRect->right - lpClientRect->left, lpClientRect->bottom - lpClientRect->top);
      const CRect rcInsets = GroupFrameInsets();
      rc.DeflateRect(rcInsets.left, rcInsets.top, rcInsets.right, rcInsets.bottom);
      LayoutGroups(rc);
    } else {
      // The row takes its part of the rectangle, and the MDI client gets what is left, in the
      // frame's coordinates.
      CRect rc(lpClientRect);
      LayoutSingle(rc);
      *lpClientRect = rc;
    }
  }
  CWnd::CalcWindowRect(lpClientRect, nAdjustType);
}

// Lays out just the rows, without the frame. FALSE means the change reaches beyond them, or that
// there is nothing to lay out here, and the caller must use Reposition.
BOOL CTKTabClientWnd::RepositionRows() {
  if (GetWorkspaceCount() == 0 || !m_bEnabled || m_pHostControl || !m_hWnd) return FALSE;
  if (m_bEnableGroups) {
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    // The full window less the frame insets, the same area CalcWindowRect hands to LayoutGroups.
    CRect rc(0, 0, rcWindow.Width(), rcWindow.Height());
    const CRect rcInsets = GroupFrameInsets();
    rc.DeflateRect(rcInsets.left, rcInsets.top, rcInsets.right, rcInsets.bottom);
    LayoutGroups(rc);
    return TRUE;
  }
  auto* pSingle = dynamic_cast<CSingleWorkspace*>(m_arrWorkspaces[0]);
  if (!pSingle || !pSingle->GetSafeHwnd() || !pSingle->IsWindowVisible()) return FALSE;
  CRect rc;
  // The class has two methods of this name: the window's, which gives the whole row window, and
  // the workspace's, which gives the area the tabs leave free.
  pSingle->CWnd::GetClientRect(&rc);
  const CRect rcBefore = pSingle->CWorkspace::GetClientRect();
  {
    CClientDC dc(pSingle);
    m_pPaintManager->RepositionTabControl(pSingle, &dc, rc);
  }
  // More or fewer rows move the MDI client: the frame places it.
  if (pSingle->CWorkspace::GetClientRect() != rcBefore) return FALSE;
  pSingle->Invalidate(FALSE);
  return TRUE;
}

// On entry rc is the area for row and client together, in the frame's coordinates; on return it is
// what the tabs leave for the MDI client. Without a row window it stays as it is.
void CTKTabClientWnd::LayoutSingle(CRect& rc) {
  auto* pSingle = dynamic_cast<CSingleWorkspace*>(m_arrWorkspaces[0]);
  if (!pSingle || !pSingle->GetSafeHwnd()) return;
  pSingle->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  {
    CClientDC dc(pSingle);
    // The row is laid out in its own window, from 0, 0; the offset below brings its client area
    // back to the frame's coordinates.
    m_pPaintManager->RepositionTabControl(pSingle, &dc, CRect(0, 0, rc.Width(), rc.Height()));
  }
  CRect rcClient = pSingle->CWorkspace::GetClientRect();
  rcClient.OffsetRect(rc.left, rc.top);
  // An area too small for the tabs must not give the MDI client a negative size.
  if (rcClient.right < rcClient.left) rcClient.right = rcClient.left;
  if (rcClient.bottom < rcClient.top) rcClient.bottom = rcClient.top;
  pSingle->ShowWindow(SW_SHOWNOACTIVATE);
  pSingle->Invalidate(FALSE);
  rc = rcClient;
}

// ---- painting ------------------------------------------------------------------------------------------------------

void CTKTabClientWnd::FillClientBackground(CDC* pDC, CRect rc) {
  // Without command bars the system colour is used, with them the theme's. When the client is not
  // to paint its background, the MDI client's own procedure draws into the DC.
  if (!m_pCommandBars) {
    pDC->FillSolidRect(rc, ::GetSysColor(COLOR_APPWORKSPACE));
    return;
  }
  if (m_bPaintBackground) {
    CTKBarPaintManager* pLook = m_pCommandBars->GetPaintManager();
    pDC->FillSolidRect(rc, pLook ? pLook->GetColor(COLOR_APPWORKSPACE) : ::GetSysColor(COLOR_APPWORKSPACE));
    return;
  }
  DefWindowProc(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(pDC->GetSafeHdc()), PRF_CLIENT);
}

void CTKTabClientWnd::DrawClient(CDC* pDC, CRect rc) {
  // In the single mode the tabs are in a window of their own, and a hosted row is its control's
  // affair, so the background is all there is to draw.
  if (!m_bEnableGroups || m_pHostControl) {
    FillClientBackground(pDC, rc);
    return;
  }
  FillClientBackground(pDC, rc);
  CRect rcClip;
  pDC->GetClipBox(&rcClip);
  for (int i = 0; i < GetWorkspaceCount(); ++i) {
    CWorkspace* pWorkspace = m_arrWorkspaces[i];
    CRect rcMeet;
    // Groups outside the area being painted are skipped; their splitters cost just a fill.
    if (rcMeet.IntersectRect(rcClip, pWorkspace->GetControlRect()))
      m_pPaintManager->DrawTabControl(pWorkspace, pDC, pWorkspace->GetControlRect());
    if (!pWorkspace->m_rcSplitter.IsRectEmpty())
      TKDrawTabWorkspacePart(*m_pPaintManager, pDC, pWorkspace->m_rcSplitter,
                             m_bHorizSplitting ? TKTabWorkspacePart::SplitterStacked : TKTabWorkspacePart::Splitter);
  }
}

// Draws by way of CTKBufferDC and not straight to the window, because background and tabs lie over
// one another.
void CTKTabClientWnd::PaintClient(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  CTKBufferDC buffer(pDC->GetSafeHdc(), rc);
  DrawClient(&buffer, rc);
}

// The one source of the frame's width for WM_NCCALCSIZE, WM_NCPAINT and the group layout. They
// must agree, or the tabs would run under the frame.
CRect CTKTabClientWnd::GroupFrameInsets() const {
  CRect rc(0, 0, 0, 0);
  if (m_bEnableGroups && m_pPaintManager->m_bStaticFrame)
    rc = TKTabWorkspaceFrameInsets(*m_pPaintManager);
  return rc;
}

// ---- input and messages ------------------------------------------------------------------------------------------

INT_PTR CTKTabClientWnd::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  // -1 tells the framework that there is no tool under the point. While the mouse is locked no tip
  // comes up.
  if (!m_bEnabled || GetMouseManager()->IsMouseLocked(nullptr)) return -1;
  for (int i = 0; i < GetWorkspaceCount(); ++i)
    if (m_arrWorkspaces[i]->GetControlRect().PtInRect(point))
      return m_arrWorkspaces[i]->PerformToolHitTest(m_hWnd, point, pTI);
  return -1;
}

// In group mode the frame sees a press on the client before the client does: the message number
// comes in wParam and the position in lParam. A result other than 0 keeps the press from the tabs.
BOOL CTKTabClientWnd::PreTranslateMessage(MSG* pMsg) {
  if (m_bEnableGroups && m_pFrame && pMsg->hwnd == m_hWnd &&
      (pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONDBLCLK || pMsg->message == WM_RBUTTONDOWN ||
       pMsg->message == WM_RBUTTONDBLCLK || pMsg->message == WM_MBUTTONDOWN || pMsg->message == WM_MBUTTONDBLCLK)) {
    if (m_pFrame->SendMessage(TK_WM_TABCLIENT_MOUSEPRESS, pMsg->message, pMsg->lParam)) return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

BOOL CTKTabClientWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The test takes the group commands' ids as one run from the first to the last. Without groups
  // the ids pass on to other handlers.
  if (nID >= TK_ID_TABGROUP_MOVEPREVIOUS && nID <= TK_ID_TABGROUP_NEWVERTICAL && m_bEnableGroups) {
    if (nCode == CN_UPDATE_COMMAND_UI) {
      if (auto* pCmdUI = static_cast<CCmdUI*>(pExtra)) pCmdUI->Enable(IsGroupCommandEnabled(nID));
      return TRUE;
    }
    // A command arrives as CN_COMMAND with the message in the high word.
    if (static_cast<WORD>(nCode) == CN_COMMAND) {
      // With pHandlerInfo the framework only asks whether there is a handler, so nothing may be
      // carried out.
      if (!pHandlerInfo) OnGroupCommand(nID);
      return TRUE;
    }
  }
  return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Handles the MDI messages that change which children there are or which one is active. The
// window's own procedure does its work before UpdateContents looks at the children.
LRESULT CTKTabClientWnd::OnMDIMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = 0;
  switch (message) {
    case WM_MDIACTIVATE:
      if (!m_bEnableGroups && !m_bIgnoreFlickersOnActivate && m_bEnabled) {
        // In the single mode the switch from one child to the other is drawn in one go once it is
        // complete, so the steps in between are not seen.
        SetRedraw(FALSE);
        lResult = CWnd::WindowProc(message, wParam, lParam);
        SetRedraw(TRUE);
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
      } else {
        lResult = CWnd::WindowProc(message, wParam, lParam);
      }
      break;
    case WM_MDICREATE:
      lResult = CWnd::WindowProc(message, wParam, lParam);
      // In a group the tab stands for the child's caption, so the new child loses its caption,
      // sizing border and client edge. Windows reads the styles again only after a frame change,
      // which the SetWindowPos below asks for. A result of 0 means no child was made.
      if (m_bEnableGroups && lResult) {
        const HWND hChild = reinterpret_cast<HWND>(lResult);
        ::SetWindowLongPtrW(hChild, GWL_STYLE,
                            ::GetWindowLongPtrW(hChild, GWL_STYLE) &
                                ~static_cast<LONG_PTR>(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                                       WS_MAXIMIZEBOX));
        ::SetWindowLongPtrW(hChild, GWL_EXSTYLE,
                            ::GetWindowLongPtrW(hChild, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE));
        ::SetWindowPos(hChild, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
      }
      break;
    case WM_MDIDESTROY:
      if (!m_bDelayLock) {
        // The tab to the right (else the left) of the closed one comes up.
        if (CTKTabManagerItem* pItem = FindItem(reinterpret_cast<HWND>(wParam))) {
          CTKTabManager* pOwner = pItem->GetTabManager();
          CTKTabManagerItem* pNext = pOwner->GetItem(pItem->GetIndex() + 1);
          auto* pWorkspace = static_cast<CWorkspace*>(pOwner);
          // With no tab to the right, or just the placeholder there, the tab to the left is taken;
          // for a single tab there is neither.
          if (!pNext || pNext == pWorkspace->m_pPlaceholder) pNext = pOwner->GetItem(pItem->GetIndex() - 1);
          // Goes straight to the base class and not through this window's procedure, so the tabs
          // are not updated between the activation and the closing. UpdateContents runs once at
          // the end.
          if (pNext && ::IsWindow(pNext->GetHandle()))
            CWnd::WindowProc(WM_MDIACTIVATE, reinterpret_cast<WPARAM>(pNext->GetHandle()), 0);
        }
      }
      lResult = CWnd::WindowProc(message, wParam, lParam);
      break;
    default:
      lResult = CWnd::WindowProc(message, wParam, lParam);
      break;
  }
  UpdateContents();
  return lResult;
}

namespace {

// The frame hook of a window that draws its own frame, or null.
CTKCommandBarsFrameHook* FrameHookOf(HWND hWnd) {
  // The hook is asked for by message each time and not stored, since it can go away with its
  // window. A window without one answers 0.
  if (!::IsWindow(hWnd)) return nullptr;
  return reinterpret_cast<CTKCommandBarsFrameHook*>(
      ::SendMessageW(hWnd, CTKCommandBarsFrameHook::GetFrameHookMessage(), 0, 0));
}

// How long after an arrangement the hooked children's frames are computed again.
constexpr UINT kArrangeFrameResetDelay = 100;

}  // namespace

BOOL CTKTabClientWnd::IsImageDrawnTheme() const {
  if (!m_pCommandBars) return FALSE;
  auto* pBarLook = dynamic_cast<CTKPaintManager*>(m_pCommandBars->GetPaintManager());
  if (!pBarLook) return FALSE;
  const TKPaintTheme theme = pBarLook->GetThemeNumber();
  return theme == TKPaintTheme::Resource || theme == TKPaintTheme::Ribbon;
}

LRESULT CTKTabClientWnd::OnArrangeChildren(UINT message, WPARAM wParam, LPARAM lParam) {
  // Children whose frames the image-drawn looks paint keep a frame size
  // of the look through the arrangement; their hooks compute it again
  // once the windows have settled.
  std::vector<HWND> hooked;
  // Under other themes the list stays empty and the message just passes through.
  if (IsImageDrawnTheme()) {
    for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
      hooked.push_back(hChild);
    // The handles are collected before any message is sent: a child's answer could change the
    // order of the windows while they are being walked.
    std::erase_if(hooked, [](HWND hChild) { return !FrameHookOf(hChild); });
    for (HWND hChild : hooked) {
      CTKCommandBarsFrameHook* pHook = FrameHookOf(hChild);
      if (!pHook) continue;
      // The count is raised while the child works out its frame size, and lowered by the same hook
      // afterwards.
      ++pHook->m_nLockCount;
      CRect rc;
      ::GetWindowRect(hChild, &rc);
      ::SendMessageW(hChild, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&rc));
      // The child (and its hook) may have gone meanwhile: lower the count
      // only of the hook it still answers with.
      if (FrameHookOf(hChild) == pHook) --pHook->m_nLockCount;
      // The timer belongs to the child window, so it goes away with it.
      if (::IsWindow(hChild)) ::SetTimer(hChild, kTKFrameHookResetTimer, kArrangeFrameResetDelay, nullptr);
    }
  }
  const LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
  // Each hook is looked up again, as the arrangement sends messages that can close a child.
  for (HWND hChild : hooked)
    if (CTKCommandBarsFrameHook* pHook = FrameHookOf(hChild)) pHook->RefreshFrameRegion();
  return lResult;
}

// In group mode the client paints itself and answers mouse and frame messages for the tabs drawn
// on it. In the single mode most messages go on to the MDI client's own procedure, as the row has
// its own window.
LRESULT CTKTabClientWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_bEnableGroups && m_pToolTipContext && m_pFrame) {
    // The tooltips see a message before it is handled here, as a mouse press can run a whole drag
    // before it returns.
    MSG msg{m_hWnd, message, wParam, lParam, 0, {0, 0}};
    m_pToolTipContext->FilterToolTipMessage(this, &msg);
  }
  // The second test matters when the registration failed: the number is then 0, and WM_NULL must
  // not be taken for the query.
  if (message == m_nMsgQuerySkinState && message) return m_bEnableGroups && m_pFrame ? 1 : 0;
  switch (message) {
    case WM_MDIACTIVATE:
    case WM_MDICREATE:
    case WM_MDINEXT:
    case WM_MDIDESTROY:
      return OnMDIMessage(message, wParam, lParam);
    case WM_MDITILE:
    case WM_MDICASCADE:
    case WM_MDIICONARRANGE:
      return OnArrangeChildren(message, wParam, lParam);
    case WM_IDLEUPDATECMDUI:
      // The press flag set by WM_LBUTTONDOWN is cleared here at the latest. Once the program is
      // idle the drag is over, and updates held off during it are made up for.
      m_bMouseDown = FALSE;
      UpdateContents();
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_ERASEBKGND:
      // Reported as done without drawing: WM_PAINT fills the whole area, and an erase before it
      // would flicker.
      if (m_bEnableGroups || m_bPaintBackground) return TRUE;
      break;
    case WM_PAINT:
      if (m_bEnableGroups || m_bPaintBackground) {
        CPaintDC dc(this);
        PaintClient(&dc);
        return 0;
      }
      break;
    case WM_PRINTCLIENT:
      if (m_bEnableGroups || m_bPaintBackground) {
        CDC* pDC = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
        CRect rc;
        GetClientRect(&rc);
        DrawClient(pDC, rc);
        return 0;
      }
      break;
    case WM_NCCALCSIZE:
      if (m_bEnableGroups) {
        // lParam points to a RECT or to NCCALCSIZE_PARAMS, depending on wParam; the latter starts
        // with the same rectangle, so one pointer serves both.
        auto* pRect = reinterpret_cast<RECT*>(lParam);
        if (pRect) {
          const CRect rcInsets = GroupFrameInsets();
          pRect->left += rcInsets.left;
          pRect->top += rcInsets.top;
          pRect->right -= rcInsets.right;
          pRect->bottom -= rcInsets.bottom;
        }
        // The default procedure is not called, so no standard border or scroll bar takes room.
        return 0;
      }
      break;
    case WM_NCPAINT:
      if (m_bEnableGroups) {
        const CRect rcInsets = GroupFrameInsets();
        if (!rcInsets.IsRectNull()) {
          CWindowDC dc(this);
          CRect rcWindow;
          GetWindowRect(&rcWindow);
          // A window DC starts at the window's corner, so the screen rectangle is moved to 0, 0.
          rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
          TKDrawTabWorkspacePart(*m_pPaintManager, &dc, rcWindow, TKTabWorkspacePart::Frame);
        }
        return 0;
      }
      break;
    case WM_NCACTIVATE:
      // TRUE lets the activation go on, while the default procedure would draw its own non-client
      // area over the frame.
      if (m_bEnableGroups) return TRUE;
      break;
    case WM_SYSCOLORCHANGE:
      // The metrics hold values taken from the system colours and must be read again before the
      // repaint.
      m_pPaintManager->RefreshMetrics();
      Refresh(TRUE);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (m_bEnableGroups) {
        // Set before the press is handled, so an activation caused by the click does not rebuild
        // the tabs while a drag or click still uses them.
        m_bMouseDown = TRUE;
        OnGroupMouseDown(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
      if (m_bEnableGroups) {
        const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // Each group hears of the move, so the one the pointer has just left can drop its hot tab.
        for (int i = 0; i < GetWorkspaceCount(); ++i) m_arrWorkspaces[i]->PerformMouseMove(m_hWnd, pt);
      }
      break;
    case WM_MOUSELEAVE:
      if (m_bEnableGroups) {
        // A point outside the client clears the hover state in each group.
        for (int i = 0; i < GetWorkspaceCount(); ++i) m_arrWorkspaces[i]->PerformMouseMove(m_hWnd, CPoint(-1, -1));
        return 0;
      }
      break;
    case WM_SETCURSOR:
      // Over an MDI child wParam names that child, which sets its own cursor.
      if (m_bEnableGroups && reinterpret_cast<HWND>(wParam) == m_hWnd && LOWORD(lParam) == HTCLIENT) {
        POINT pt{};
        ::GetCursorPos(&pt);
        ::ScreenToClient(m_hWnd, &pt);
        if (HitTestSplitter(pt) >= 0) {
          ::SetCursor(m_bHorizSplitting ? ShownCursor(m_hCursorVert, TK_IDC_TABCLIENT_SPLITV)
                                        : ShownCursor(m_hCursorHoriz, TK_IDC_TABCLIENT_SPLITH));
          return TRUE;
        }
      }
      break;
    case WM_NCDESTROY: {
      // The frame's client goes before this object: let it go.
      const LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
      // The drop target was registered on this window or on a row, and must not stay registered
      // once the frame is going. Without m_pFrame, later updates return at once.
      if (m_pDropTarget) m_pDropTarget->Revoke();
      m_hWndDropTarget = nullptr;
      m_pFrame = nullptr;
      return lResult;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// ---- in-process drags over the tabs ------------------------------------------------------------------------------

DROPEFFECT CTKTabClientWnd::CTabClientDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState,
                                                              CPoint point) {
  // A new drag starts with no waiting time behind it; the first point is then handled like any
  // other.
  m_dwTicks = 0;
  m_bResting = FALSE;
  m_ptLast = CPoint(-1, -1);
  return OnDragOver(pWnd, pDataObject, dwKeyState, point);
}

DROPEFFECT CTKTabClientWnd::CTabClientDropTarget::OnDragOver(CWnd* pWnd, COleDataObject*, DWORD, CPoint point) {
  // 0 switches this off, 1 brings a tab up as soon as the drag is over it, and other values ask
  // for the pointer to rest on a tab first.
  const int nActivation = m_pClient->GetPaintManager()->m_nDrawOverActivation;
  if (nActivation == 0 || !pWnd) return DROPEFFECT_NONE;
  CTKTabManagerItem* pItem = nullptr;
  for (int i = 0; i < m_pClient->GetWorkspaceCount() && !pItem; ++i) {
    CWorkspace* pWorkspace = m_pClient->GetWorkspace(i);
    // The point is relative to pWnd. In group mode the groups share the client's window, so each
    // is asked in turn; in the single mode just the row in that window is.
    if (pWorkspace->GetWindow() == pWnd->GetSafeHwnd()) pItem = pWorkspace->HitTest(point);
  }
  if (!pItem) {
    // Over no tab: the wait starts again.
    m_bResting = FALSE;
    m_dwTicks = 0;
    m_ptLast = point;
    return DROPEFFECT_NONE;
  }
  // After one rest, the tabs that follow come up at once, until the pointer leaves the tabs.
  BOOL bActivate = nActivation == 1 || m_bResting;
  if (!bActivate) {
    const DWORD dwNow = ::GetTickCount();
    // A move starts the wait again. A pointer still since tick 1000 brings the tab up with the
    // first call at 1300 or later. The difference is unsigned, so it stays right when the tick
    // count wraps.
    if (point != m_ptLast || m_dwTicks == 0) {
      m_dwTicks = dwNow;
    } else if (dwNow - m_dwTicks >= 300) {
      m_bResting = TRUE;
      bActivate = TRUE;
    }
  }
  m_ptLast = point;
  // A tab that is already selected is not activated again on each call.
  if (bActivate && pItem->GetTabManager()->GetSelectedItem() != pItem && ::IsWindow(pItem->GetHandle()))
    m_pClient->ActivateChild(CWnd::FromHandle(pItem->GetHandle()));
  // The target only switches tabs and takes no data, so the answer is none even over a tab.
  return DROPEFFECT_NONE;
}

void CTKTabClientWnd::CTabClientDropTarget::OnDragLeave(CWnd*) {
  m_dwTicks = 0;
  m_bResting = FALSE;
  m_ptLast = CPoint(-1, -1);
}

// ---- a row hosted by a command-bar control -----------------------------------------------------------------------

void CTKTabClientWnd::SetHostedWorkspace(CWorkspace* pWorkspace, CTKControlTabWorkspace* pControl) {
  // Moves the tabs into a row that a control owns, or back into the client's own when both
  // arguments are null. The old hosted row is let go first, then the client's own rows are
  // removed, and only then is the new one set.
  if (m_pHostedWorkspace == pWorkspace) return;
  ForgetHostedWorkspace();
  // The client's own rows give way to the hosted one.
  for (int i = GetWorkspaceCount() - 1; i >= 0; --i) RemoveWorkspace(i);
  m_pHostedWorkspace = pWorkspace;
  m_pHostControl = pControl;
  if (pWorkspace) pWorkspace->SetClient(this);
  // Finds the children without tabs and adds them again. The first one calls AddWorkspace, where
  // CreateWorkspace now gives the hosted row.
  UpdateContents();
  Reposition();
}

// Cuts the tie to the hosted row without deleting it, because its control owns it. The members are
// cleared first, so code reached from here no longer sees a host.
void CTKTabClientWnd::ForgetHostedWorkspace() {
  if (!m_pHostedWorkspace) return;
  CWorkspace* pHosted = m_pHostedWorkspace;
  m_pHostedWorkspace = nullptr;
  m_pHostControl = nullptr;
  for (int i = GetWorkspaceCount() - 1; i >= 0; --i)
    if (m_arrWorkspaces[i] == pHosted) m_arrWorkspaces.RemoveAt(i);
  // Left in place, the pointer would make AddItem put new tabs into a row that no longer belongs
  // to the client.
  if (m_pActiveWorkspace == pHosted) m_pActiveWorkspace = nullptr;
  // The items go before the client pointer is cleared, so they are taken out while the row still
  // has its client.
  pHosted->DeleteAllItems();
  pHosted->SetClient(nullptr);
  m_arrWorkspaces.RemoveAll();
}
