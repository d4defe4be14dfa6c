// The tab client's groups: their layout along the client, the splitters
// between them, dragging a tab into another or a new group, and the group
// commands.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/framework/afxframe.h"
#include "platform/window/captureloop.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controlrecentfiles.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/splittertracker.h"
#include "toolkit/tabmanager/tabclientwnd.h"
#include "toolkit/tabmanager/tabmanagerres.h"

namespace {

// Pixels above a group's bottom (or left of its right edge) where a dropped
// tab makes a new group.
constexpr int kNewGroupBand = 30;


// A flag set for a scope.
class FlagScope {
 public:
  // Members are initialised before the body runs, so m_old holds the flag's earlier value. Nested
  // scopes on one flag therefore unwind to what the outer scope had set.
  FlagScope(BOOL& flag, BOOL value) : m_flag(flag), m_old(flag) { m_flag = value; }
  ~FlagScope() { m_flag = m_old; }
  // A copy would put the old value back a second time, perhaps after someone else had changed the
  // flag.
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  // The flag is held by reference, so it must outlive the scope.
  BOOL& m_flag;
  BOOL m_old;
};

}  // namespace

// Swaps the tab with its neighbour one step at a time, so the tabs it passes keep their order.
// From index 3 to 1 it goes 3, 2, 1, and the tabs that were at 1 and 2 end at 2 and 3. A tab that
// is not in this group is left alone.
void CTKTabClientWnd::CWorkspace::MoveItemTo(CTKTabManagerItem* pItem, int nIndex) {
  while (Contains(pItem) && pItem->GetIndex() != nIndex) {
    const int nFrom = pItem->GetIndex();
    const int nTo = nFrom < nIndex ? nFrom + 1 : nFrom - 1;
    m_arrItems[static_cast<size_t>(nTo)].Swap(m_arrItems[static_cast<size_t>(nFrom)]);
    // The loop reads GetIndex again on the next turn, so the indexes must follow the swap before
    // then or the loop would not come to its end.
    OnItemsChanged();
  }
}

// ---- layout ----------------------------------------------------------------------------------------------

void CTKTabClientWnd::LayoutGroups(CRect rc) {
  // Shares the length of rc out among the groups in proportion to m_dSize, with a splitter after
  // each group but the last. With a splitter of 4, three equal shares and a client from 0 to 308,
  // 300 pixels are left to share: the groups become 0-100, 104-204 and 208-308. Then it places the
  // child windows in the groups' client areas.
  const int nCount = GetWorkspaceCount();
  if (nCount == 0 || !m_hWnd) return;
  double dTotal = 0;
  for (int i = 0; i < nCount; ++i) dTotal += m_arrWorkspaces[i]->m_dSize;
  // Shares that add up to less than 1 would make the division below meaningless. With a total of 1
  // and shares of 0, the last group gets the length that the splitters leave.
  if (static_cast<int>(dTotal) == 0) dTotal = 1;
  const BOOL bStacked = m_bHorizSplitting;
  const int nOrigin = bStacked ? rc.top : rc.left;
  const int nEnd = bStacked ? rc.bottom : rc.right;
  // This can fall below 0 when the client is shorter than its splitters together; the clamp on
  // nGroupEnd takes care of that.
  const int nAvail = (nEnd - nOrigin) - m_nSplitterSize * (nCount - 1);
  // Right-to-left layout changes the order of side-by-side groups only; stacked groups run from
  // top to bottom either way.
  const BOOL bMirror = !bStacked && IsLayoutRTL();

  CClientDC dc(this);
  double dSum = 0;
  int nStart = nOrigin;
  for (int i = 0; i < nCount; ++i) {
    CWorkspace* pWorkspace = m_arrWorkspaces[i];
    dSum += pWorkspace->m_dSize;
    CRect rcGroup = rc;
    CRect rcSplitter(0, 0, 0, 0);
    // The last group runs to the end of rc, so the pixels lost to rounding go to it.
    int nGroupEnd = nEnd;
    if (i < nCount - 1) {
      // The end comes from the running sum of shares and not from this group's own length, so
      // rounding errors do not add up from group to group.
      nGroupEnd = nOrigin + static_cast<int>(dSum * nAvail / dTotal) + m_nSplitterSize * i;
      // Keeps a group from ending before it starts when there is less room than the splitters
      // need.
      nGroupEnd = std::max(nGroupEnd, nStart);
      rcSplitter = rc;
      if (bStacked) rcSplitter.SetRect(rc.left, nGroupEnd, rc.right, nGroupEnd + m_nSplitterSize);
      else rcSplitter.SetRect(nGroupEnd, rc.top, nGroupEnd + m_nSplitterSize, rc.bottom);
    }
    if (bStacked) rcGroup.SetRect(rc.left, nStart, rc.right, nGroupEnd);
    else rcGroup.SetRect(nStart, rc.top, nGroupEnd, rc.bottom);
    nStart = nGroupEnd + m_nSplitterSize;
    if (bMirror) {
      // Mirrors about the middle of rc: with rc from 0 to 404, a group at 0-100 moves to 304-404.
      // The first group then lies at the right.
      rcGroup.SetRect(rc.left + rc.right - rcGroup.right, rcGroup.top, rc.left + rc.right - rcGroup.left, rcGroup.bottom);
      if (!rcSplitter.IsRectEmpty())
        rcSplitter.SetRect(rc.left + rc.right - rcSplitter.right, rcSplitter.top, rc.left + rc.right - rcSplitter.left,
                           rcSplitter.bottom);
    }
    // Kept for HitTestSplitter and for painting. The last group stores an empty rectangle, which
    // also clears one it had before it became the last.
    pWorkspace->m_rcSplitter = rcSplitter;
    m_pPaintManager->RepositionTabControl(pWorkspace, &dc, rcGroup);
    CRect rcClient = pWorkspace->GetClientRect();
    // A group smaller than its tab row can give a client area turned inside out; SetWindowPos must
    // not be handed a negative size.
    if (rcClient.right < rcClient.left) rcClient.right = rcClient.left;
    if (rcClient.bottom < rcClient.top) rcClient.bottom = rcClient.top;
    for (int j = 0; j < pWorkspace->GetItemCount(); ++j) {
      // Items without a live window, and windows that are no longer direct children of this
      // client, are left where they are. The hidden tabs' windows are sized too, so they fit when
      // they come up.
      const HWND hChild = pWorkspace->GetItem(j)->GetHandle();
      if (::IsWindow(hChild) && ::GetParent(hChild) == m_hWnd)
        ::SetWindowPos(hChild, nullptr, rcClient.left, rcClient.top, rcClient.Width(), rcClient.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // No erase is asked for: the paint handler fills the background itself in group mode.
  Invalidate(FALSE);
}

// Turns the shares into the pixel lengths the groups have now. Shares are otherwise just
// proportions, while ApplySplitter and MoveItem add and subtract m_nSplitterSize in pixels, so
// both need this call before them. It reads the rectangles of the last layout.
void CTKTabClientWnd::ResetSizes() {
  for (int i = 0; i < GetWorkspaceCount(); ++i) {
    const CRect rc = m_arrWorkspaces[i]->GetControlRect();
    m_arrWorkspaces[i]->m_dSize = m_bHorizSplitting ? rc.Height() : rc.Width();
  }
}

// ---- splitters ------------------------------------------------------------------------------------------------

int CTKTabClientWnd::HitTestSplitter(CPoint pt) const {
  // A splitter belongs to the group before it, so the last group is not asked. The result is that
  // group's index, or -1 when the point is on no splitter.
  for (int i = 0; i < GetWorkspaceCount() - 1; ++i)
    if (m_arrWorkspaces[i]->m_rcSplitter.PtInRect(pt)) return i;
  return -1;
}

// A press in group mode, in client coordinates. A splitter takes it first; otherwise it goes to
// the one group under the point, and a press outside the groups does nothing.
void CTKTabClientWnd::OnGroupMouseDown(CPoint pt) {
  if (const int nSplitter = HitTestSplitter(pt); nSplitter >= 0) {
    TrackSplitter(nSplitter, pt);
    return;
  }
  for (int i = 0; i < GetWorkspaceCount(); ++i) {
    CWorkspace* pWorkspace = m_arrWorkspaces[i];
    if (!pWorkspace->GetControlRect().PtInRect(pt)) continue;
    // A press in a group that is not active first brings up that group's selected tab, so the
    // click that follows works on the active group.
    if (pWorkspace != m_pActiveWorkspace && pWorkspace->GetSelectedItem()) {
      pWorkspace->OnItemClick(pWorkspace->GetSelectedItem());
      // Activating the child may have closed or moved groups.
      if (FindIndex(pWorkspace) < 0) return;
    }
    pWorkspace->PerformClick(m_hWnd, pt, FALSE);
    return;
  }
}

// Shares the two groups' length anew from the splitter's place; rcSplitter and rcBounds must be in
// the same coordinates. With shares of 100 and 300, a splitter of 4 and bounds 404 long, a
// splitter 150 from the start gives 404 * 150 / 404 = 150 and 404 - 150 - 4 = 250. The sum stays
// 400, so the other groups keep their places.
void CTKTabClientWnd::ApplySplitter(int nIndex, CRect rcSplitter, CRect rcBounds) {
  CWorkspace* pFirst = GetWorkspace(nIndex);
  CWorkspace* pSecond = GetWorkspace(nIndex + 1);
  if (!pFirst || !pSecond) return;
  const int nLength = m_bHorizSplitting ? rcBounds.Height() : rcBounds.Width();
  // Nothing to share out along a client of no length.
  if (nLength == 0) return;
  const double dSum = pFirst->m_dSize + pSecond->m_dSize + m_nSplitterSize;
  double dFirst = m_bHorizSplitting ? dSum * (rcSplitter.top - rcBounds.top) / nLength
                                    : dSum * (rcSplitter.left - rcBounds.left) / nLength;
  // Mirrored, the first group lies to the right of the splitter, so the length just computed is
  // the second group's. In the numbers above the first group gets 404 - 150 - 4 = 250.
  if (!m_bHorizSplitting && IsLayoutRTL()) dFirst = dSum - dFirst - m_nSplitterSize;
  pFirst->m_dSize = dFirst;
  pSecond->m_dSize = dSum - dFirst - m_nSplitterSize;
  // The frame's layout comes back through CalcWindowRect to LayoutGroups, which turns the new
  // shares into rectangles.
  if (m_pFrame) m_pFrame->RecalcLayout();
}

// Drags the splitter after group nIndex, either with a tracker that changes the sizes once at the
// end or live with a layout for each step. Both ways end in ApplySplitter.
void CTKTabClientWnd::TrackSplitter(int nIndex, CPoint pt) {
  CWorkspace* pFirst = GetWorkspace(nIndex);
  CWorkspace* pSecond = GetWorkspace(nIndex + 1);
  if (!pFirst || !pSecond) return;
  // Must come before ApplySplitter, which adds the splitter's pixels to the shares.
  ResetSizes();
  CRect rcBounds;
  // The outer edges of the pair do not move during the drag, so the bounds are measured once and
  // stay good for each step.
  rcBounds.UnionRect(pFirst->GetControlRect(), pSecond->GetControlRect());
  CRect rcSplitter = pFirst->m_rcSplitter;
  // Screen coordinates let the mouse positions be compared with the rectangles whichever window
  // the message came to.
  ClientToScreen(&rcBounds);
  ClientToScreen(&rcSplitter);
  // The direction in which the splitter moves, the opposite of how the flag reads: with
  // m_bHorizSplitting the groups are stacked and the splitter moves up and down.
  const BOOL bHoriz = !m_bHorizSplitting;
  if (m_bUseSplitterTracker) {
    CTKSplitterTracker tracker(FALSE, TRUE);
    CRect rcAvail = rcBounds;
    // The range ends one splitter width early, the same limit the live drag below puts on the
    // splitter's leading edge.
    if (bHoriz) rcAvail.right -= m_nSplitterSize;
    else rcAvail.bottom -= m_nSplitterSize;
    CPoint ptScreen = pt;
    ClientToScreen(&ptScreen);
    CRect rcTracker = rcSplitter;
    if (tracker.Track(this, rcAvail, rcTracker, ptScreen, bHoriz)) ApplySplitter(nIndex, rcTracker, rcBounds);
    return;
  }
  // Live: the groups follow the mouse.
  CPoint ptScreen = pt;
  ClientToScreen(&ptScreen);
  // The distance from the pointer to the splitter's leading edge, kept for the whole drag so the
  // splitter does not jump on the first move. An edge at 100 pressed at 102 gives -2, and a move
  // to 152 puts the edge at 150.
  const int nOffset = bHoriz ? rcSplitter.left - ptScreen.x : rcSplitter.top - ptScreen.y;
  // The release and Escape end the drag where it is; so does a change of
  // the two groups' places.
  pv::CaptureLoop loop(m_hWnd, pv::CaptureRules{.check = pv::CaptureCheck::BeforeEachMessage});
  // FindIndex compares addresses and does not look into the group, so this also works after a
  // group has been deleted.
  auto groupsMoved = [&] { return FindIndex(pFirst) != nIndex || FindIndex(pSecond) != nIndex + 1; };
  loop.Run([&](MSG& msg) {
    if (msg.message == WM_CANCELMODE) return pv::CaptureStep::Stop;
    // The window still gets the message, so that it can drop its own capture state, before the
    // loop ends.
    if (msg.message == WM_CAPTURECHANGED) {
      ::DispatchMessageW(&msg);
      return pv::CaptureStep::Stop;
    }
    if (msg.message == WM_MOUSEMOVE) {
      CPoint ptMove(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
      ::ClientToScreen(msg.hwnd, &ptMove);
      CRect rcNew = rcSplitter;
      if (bHoriz) {
        const int x = std::clamp(ptMove.x + nOffset, rcBounds.left, rcBounds.right - m_nSplitterSize);
        // At the end of the range the clamp gives the same place again and again; leaving early
        // saves a layout of the whole frame for each move.
        if (x == rcSplitter.left) return pv::CaptureStep::Swallow;
        rcNew.OffsetRect(x - rcSplitter.left, 0);
      } else {
        const int y = std::clamp(ptMove.y + nOffset, rcBounds.top, rcBounds.bottom - m_nSplitterSize);
        if (y == rcSplitter.top) return pv::CaptureStep::Swallow;
        rcNew.OffsetRect(0, y - rcSplitter.top);
      }
      // The new place becomes the base for the next move, since the offset is worked out from
      // rcSplitter.
      rcSplitter = rcNew;
      ApplySplitter(nIndex, rcSplitter, rcBounds);
    } else if (msg.message == WM_KEYDOWN) {
      // Other keys are eaten, so that no keyboard command runs in the middle of the drag.
      return pv::CaptureStep::Swallow;
    } else {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    // Asked after a layout and after a dispatched message, as both can run code that closes a
    // group.
    return groupsMoved() ? pv::CaptureStep::Stop : pv::CaptureStep::Swallow;
  });
  loop.ReleaseCapture();
}

// ---- dragging a tab between groups ---------------------------------------------------------------------------

TKTabDropKind CTKTabClientWnd::HitTestDropTarget(CTKTabManagerItem* pItem, CPoint pt, CWorkspace** ppTarget,
                                                 CRect* prcMarker) const {
  // Tells what a drop at pt, in client coordinates, would do. A tab row means moving into that
  // group, the band at a group's bottom or right edge means a new group, any other point in the
  // client means the menu, and outside the client there is no drop. Both outputs may be null and
  // are cleared first.
  if (ppTarget) *ppTarget = nullptr;
  if (prcMarker) prcMarker->SetRectEmpty();
  CRect rcClient;
  ::GetClientRect(m_hWnd, &rcClient);
  if (!rcClient.PtInRect(pt)) return TKTabDropKind::None;
  const int nCount = GetWorkspaceCount();
  for (int i = 0; i < nCount; ++i) {
    CWorkspace* pWorkspace = m_arrWorkspaces[i];
    // A tab that is alone in its group cannot split that same group: the new group would just take
    // the place of the emptied one.
    const BOOL bOther = !pItem || pItem->GetTabManager() != pWorkspace || pWorkspace->GetChildCount() > 1;
    const CRect rc = pWorkspace->GetControlRect();
    auto target = [&](TKTabDropKind kind, const CRect& rcMarker) {
      if (ppTarget) *ppTarget = pWorkspace;
      if (prcMarker) *prcMarker = rcMarker;
      return kind;
    };
    // Asked before the bands, so a tab row that reaches into a band still means moving into the
    // group. The marker then covers the whole group.
    if (pWorkspace->GetHeaderRect().PtInRect(pt)) return target(TKTabDropKind::MoveInto, rc);
    if (!rc.PtInRect(pt)) continue;
    // Groups run one way at a time, so with several groups only the band that fits the present
    // direction counts. In a single group 300 high, a point below 270 gives a new stacked group
    // marked by the lower half, 150 to 300. In the corner where both bands meet, this test wins
    // because it comes first.
    if ((nCount == 1 || m_bHorizSplitting) && bOther && pt.y > rc.bottom - kNewGroupBand)
      return target(TKTabDropKind::NewStacked, CRect(rc.left, rc.top + rc.Height() / 2, rc.right, rc.bottom));
    if ((nCount == 1 || !m_bHorizSplitting) && bOther && pt.x > rc.right - kNewGroupBand)
      return target(TKTabDropKind::NewSideBySide, CRect(rc.left + rc.Width() / 2, rc.top, rc.right, rc.bottom));
  }
  // Also reached over a splitter, where no target is set.
  return TKTabDropKind::Menu;
}

// Shows, moves or removes the drag outline on the desktop. DrawDragRect inverts pixels, so an
// outline goes away by being drawn again in the same place; m_rcDragShown and m_bDragShown must
// therefore match what is on the screen.
void CTKTabClientWnd::DrawDragOutline(const CRect& rcClient, BOOL bErase) {
  if (!m_hDesktopDC) return;
  CDC* pDC = CDC::FromHandle(m_hDesktopDC);
  const CSize szFrame(::GetSystemMetrics(SM_CXFRAME), ::GetSystemMetrics(SM_CYFRAME));
  CRect rcScreen = rcClient;
  if (!rcScreen.IsRectEmpty()) ClientToScreen(&rcScreen);
  if (bErase || rcScreen.IsRectEmpty()) {
    // The new outline has no thickness, so this call just takes the old one off.
    if (m_bDragShown) pDC->DrawDragRect(&m_rcDragShown, CSize(0, 0), &m_rcDragShown, szFrame);
    m_bDragShown = FALSE;
    m_rcDragShown.SetRectEmpty();
    return;
  }
  // For the first outline there is nothing to take off, hence the null.
  pDC->DrawDragRect(&rcScreen, szFrame, m_bDragShown ? &m_rcDragShown : nullptr, szFrame);
  m_rcDragShown = rcScreen;
  m_bDragShown = TRUE;
}

// Follows a press on a tab until release. Within its own row the tab is moved at once; outside it
// an outline shows where it would land, and the move is made after the loop by MoveItem or by a
// choice from the drop menu. In the end the tab is clicked, also when the drag was cancelled.
void CTKTabClientWnd::TrackGroupDrag(CWorkspace* pWorkspace, HWND hWnd, CTKTabManagerItem* pItem) {
  if (pItem == pWorkspace->m_pPlaceholder) {
    SetActiveWorkspace(pWorkspace);
    pWorkspace->SetHotItem(nullptr);
    pWorkspace->OnItemClick(pItem);
    return;
  }
  // The one tab of the one group has nowhere to go, so the press is a plain click.
  if (GetWorkspaceCount() == 1 && pWorkspace->GetItemCount() == 1) {
    pWorkspace->OnItemClick(pItem);
    return;
  }
  // A form closed while the loop runs (a timer, a pop-up) takes its tab out
  // of the groups: the reference keeps the item, and only a tab still in
  // a group is dropped.
  const CTKRefPtr<CTKTabManagerItem> hold(pItem);
  auto inGroup = [&] { return pItem->GetTabManager() && FindIndex(pItem->GetTabManager()) >= 0; };
  {
    // Selecting the tab can ask for a layout; the lock holds it back until the Reposition below
    // does it once.
    FlagScope lock(m_bLockReposition, TRUE);
    pWorkspace->SetSelectedItem(pItem);
    SetActiveWorkspace(pWorkspace);
  }
  if (m_pPaintManager->m_bHotTracking) pWorkspace->SetHotItem(pItem);
  // The release drops the tab; Escape, the right button or a cancelled mode
  // end the drag without effect.
  pv::CaptureLoop loop(hWnd, pv::CaptureRules{.check = pv::CaptureCheck::BeforeEachMessage});
  // The tab rectangles are read next, so the layout has to be done first.
  Reposition();
  // The slots as they were when the drag began. Moving a tab shifts the live rectangles, and tabs
  // of unequal width could then swap back and forth under a pointer that hardly moves.
  CArray<CRect, const CRect&> rects;
  for (int i = 0; i < pWorkspace->GetItemCount(); ++i) rects.Add(pWorkspace->GetItem(i)->GetRect());

  BOOL bOutside = FALSE;
  BOOL bDrop = FALSE;
  CPoint ptDrop;
  m_dropKind = TKTabDropKind::None;
  m_pDropWorkspace = nullptr;
  m_rcMarker.SetRectEmpty();
  // Ends the part of the drag outside the row, in the reverse order of its start: the outline goes
  // while the desktop DC still exists, then the DC, then the lock. It does nothing when the drag
  // is not outside, so it can be called on each return to the row and once more after the loop.
  auto endOutside = [&] {
    if (!bOutside) return;
    DrawDragOutline(CRect(), TRUE);
    if (m_hDesktopDC) ::ReleaseDC(::GetDesktopWindow(), m_hDesktopDC);
    m_hDesktopDC = nullptr;
    if (m_bDesktopLocked) ::LockWindowUpdate(nullptr);
    m_bDesktopLocked = FALSE;
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    bOutside = FALSE;
  };

  const pv::CaptureEnd ended = loop.Run([&](MSG& msg) {
    if (msg.message == WM_CAPTURECHANGED) {
      ::DispatchMessageW(&msg);
      return pv::CaptureStep::Stop;
    }
    if (msg.message == WM_CANCELMODE || msg.message == WM_RBUTTONDOWN) return pv::CaptureStep::Stop;
    if (msg.message == WM_KEYDOWN) return pv::CaptureStep::Swallow;
    if (msg.message != WM_MOUSEMOVE) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
      // A dispatched message can close the tab or its group, and the next move would then work on
      // something that is gone.
      return !inGroup() || FindIndex(pWorkspace) < 0 ? pv::CaptureStep::Stop : pv::CaptureStep::Swallow;
    }
    if (!inGroup() || FindIndex(pWorkspace) < 0) return pv::CaptureStep::Stop;
    const CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
    const CRect rcHeader = pWorkspace->GetHeaderRect();
    // With groups switched off, or while the row has no area, the drag can only reorder tabs,
    // wherever the pointer is.
    if (rcHeader.PtInRect(pt) || rcHeader.IsRectEmpty() || !m_bEnableGroups) {
      endOutside();
      m_dropKind = TKTabDropKind::None;
      // Tabs may have come or gone since the slots were read, so neither list may be indexed past
      // its end.
      const int nLimit = std::min(static_cast<int>(rects.GetSize()), pWorkspace->GetItemCount());
      for (int i = 0; i < nLimit; ++i) {
        if (i == pItem->GetIndex() || !rects[i].PtInRect(pt)) continue;
        // The placeholder keeps its place: no tab is moved into its slot.
        if (pWorkspace->GetItem(i) == pWorkspace->m_pPlaceholder) break;
        pWorkspace->MoveItemTo(pItem, i);
        break;
      }
      return pv::CaptureStep::Swallow;
    }
    if (!bOutside) {
      // Pending paints first, so that the outline goes over finished windows.
      if (m_pFrame) m_pFrame->UpdateWindow();
      bOutside = TRUE;
      m_rcMarker.SetRectEmpty();
      m_bDragShown = FALSE;
      // The lock keeps other windows from painting over the inverted outline. It can be refused,
      // as one window at a time may be locked, so the result decides the DC's flags here and the
      // unlock in endOutside.
      m_bDesktopLocked = ::LockWindowUpdate(::GetDesktopWindow());
      m_hDesktopDC = ::GetDCEx(::GetDesktopWindow(), nullptr,
                               DCX_WINDOW | DCX_CACHE | (m_bDesktopLocked ? DCX_LOCKWINDOWUPDATE : 0));
    }
    CWorkspace* pTarget = nullptr;
    CRect rcMarker;
    // The kind and target of the last move are what the release acts on.
    m_dropKind = HitTestDropTarget(pItem, pt, &pTarget, &rcMarker);
    m_pDropWorkspace = pTarget;
    ::SetCursor(m_dropKind == TKTabDropKind::None ? ShownCursor(m_hCursorOutside, TK_IDC_TABCLIENT_DRAGOUTSIDE)
                                                  : ShownCursor(m_hCursorMove, TK_IDC_TABCLIENT_DRAGMOVE));
    // Redrawing an unchanged marker would make the outline flicker.
    if (rcMarker != m_rcMarker) {
      m_rcMarker = rcMarker;
      DrawDragOutline(m_rcMarker, m_rcMarker.IsRectEmpty());
    }
    return pv::CaptureStep::Swallow;
  });
  if (ended == pv::CaptureEnd::ButtonUp) {
    bDrop = TRUE;
    ptDrop = CPoint(GET_X_LPARAM(loop.LastMessage().lParam), GET_Y_LPARAM(loop.LastMessage().lParam));
  }
  loop.ReleaseCapture();
  // Read before endOutside, which clears bOutside. A release inside the row moves nothing more,
  // since the tab was already reordered during the drag.
  const TKTabDropKind kind = bDrop && bOutside ? m_dropKind : TKTabDropKind::None;
  CWorkspace* pTarget = m_pDropWorkspace;
  endOutside();
  m_dropKind = TKTabDropKind::None;
  m_pDropWorkspace = nullptr;
  if (!inGroup()) return;
  // inGroup has just found the tab's manager among this client's groups, so the cast holds.
  auto* pOwner = static_cast<CWorkspace*>(pItem->GetTabManager());
  POINT ptCursor{};
  ::GetCursorPos(&ptCursor);
  ::ScreenToClient(hWnd, &ptCursor);
  // The mouse moves went to the loop and not to the group, so its hover state is brought up to
  // date with the real pointer.
  pOwner->PerformMouseMove(hWnd, ptCursor);
  // The click activates the child. The group commands act on the active child, so this must come
  // before the drop menu. Activation can also close the tab, hence the check after it.
  pOwner->OnItemClick(pItem);
  if (!inGroup()) return;
  if (kind == TKTabDropKind::Menu) {
    CPoint ptScreen = ptDrop;
    ::ClientToScreen(hWnd, &ptScreen);
    ShowDropMenu(ptScreen);
  } else if (kind != TKTabDropKind::None && FindIndex(pTarget) >= 0) {
    MoveItem(pItem, pTarget, kind);
  }
  if (inGroup()) pItem->GetTabManager()->EnsureVisible(pItem);
}

// Offers the group commands at the drop point when the release was over no clear target. Without
// command bars there is no menu and the drop has no effect.
void CTKTabClientWnd::ShowDropMenu(CPoint ptScreen) {
  if (!m_pCommandBars) return;
  // Adopt takes over the reference that comes with the new bar, so the bar is let go when this
  // method returns.
  const auto pPopup = CTKRefPtr<CTKPopupBar>::Adopt(CTKPopupBar::CreatePopupBar(m_pCommandBars));
  pPopup->GetControls()->Add(new CTKControlWorkspaceActions(), 0);
  if (CTKControl* pCancel = pPopup->GetControls()->AddByType(TKControlType::Button, TK_ID_TABGROUP_CANCEL)) {
    pCancel->SetBeginGroup(TRUE);
    pCancel->SetStyle(TKButtonStyle::Caption);
    // Nothing handles Cancel: choosing it only closes the menu.
    pCancel->SetFlags(pCancel->GetFlags() | kTKControlFlagManualUpdate);
  }
  CTKCommandBars::TrackPopupMenu(pPopup.Get(), 0, ptScreen.x, ptScreen.y, m_pFrame);
}

// ---- moving tabs between groups --------------------------------------------------------------------------------

void CTKTabClientWnd::MoveItem(CTKTabManagerItem* pItem, CWorkspace* pTarget, TKTabDropKind kind) {
  // Moves a tab into pTarget or into a new group placed after it. The groups are changed with
  // layout and updates held off, then UpdateContents removes a group left empty and one layout
  // follows. A target or source that is no longer a group of this client is refused.
  if (!pItem || !pTarget || FindIndex(pTarget) < 0) return;
  auto* pSource = static_cast<CWorkspace*>(pItem->GetTabManager());
  if (!pSource || FindIndex(pSource) < 0) return;
  // Between DetachItem and InsertItem the tab is in no group; this reference keeps pItem valid
  // throughout.
  const CTKRefPtr<CTKTabManagerItem> hold(pItem);
  {
    FlagScope lock(m_bLockReposition, TRUE);
    // UpdateContents returns at once while this is set. An activation set off by selecting a tab
    // would otherwise run it while the tab is in no group, and it would make a second tab for the
    // same window.
    m_bMouseDown = TRUE;
    if (kind == TKTabDropKind::MoveInto) {
      if (pTarget == pSource) {
        pSource->SetSelectedItem(pItem);
      } else {
        pTarget->InsertItem(pSource->DetachItem(pItem));
        pTarget->SetSelectedItem(pItem);
      }
    } else if (kind == TKTabDropKind::NewStacked || kind == TKTabDropKind::NewSideBySide) {
      // The target's share is halved below with the splitter's pixels taken off, so it must be in
      // pixels.
      ResetSizes();
      CTKRefPtr<CTKTabManagerItem> pMoved = pSource->DetachItem(pItem);
      CWorkspace* pNew = AddWorkspace(FindIndex(pTarget) + 1);
      if (!pNew) {
        // Without a new group the tab goes back where it came from.
        pSource->InsertItem(std::move(pMoved));
      } else {
        if (m_bShowPlaceholder) pNew->AddPlaceholder();
        pNew->InsertItem(std::move(pMoved));
        pNew->SetSelectedItem(pItem);
        // A group narrower than the splitter has nothing to give.
        const double dNew = std::max(0.0, (pTarget->m_dSize - m_nSplitterSize) * 0.5);
        pNew->m_dSize = dNew;
        pTarget->m_dSize = std::max(0.0, pTarget->m_dSize - dNew - m_nSplitterSize);
        // The drop test and the group commands offer the other direction only while there is a
        // single group, so several groups are not turned by them.
        m_bHorizSplitting = kind == TKTabDropKind::NewStacked;
      }
    }
    // The source group shows the tab whose window is highest in the z-order, which is the one of
    // its tabs used last.
    if (FindIndex(pSource) >= 0 && pSource->GetChildCount() > 1) {
      for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        CTKTabManagerItem* pTop = FindItem(hChild);
        if (pTop && pTop->GetTabManager() == pSource) {
          pSource->SetSelectedItem(pTop);
          break;
        }
      }
    }
  }
  // Cleared before UpdateContents, which would otherwise return without doing anything.
  m_bMouseDown = FALSE;
  m_bNeedLayout = TRUE;
  UpdateContents();
  // Still set when UpdateContents returned early and made no layout; then it is made here.
  if (m_bNeedLayout) {
    m_bNeedLayout = FALSE;
    Reposition();
  }
}

void CTKTabClientWnd::ArrangeGroups(BOOL bStacked) {
  // Gives each tab a group of its own, stacked or side by side, in the order the tabs had. There
  // must be more than one item, groups must be enabled, and the row must not be hosted by a
  // control.
  if (!m_bEnableGroups || m_pHostControl || GetItemCount() <= 1) return;
  // The tabs live on in these references while their groups are deleted.
  std::vector<CTKRefPtr<CTKTabManagerItem>> items;
  {
    FlagScope lock(m_bLockReposition, TRUE);
    for (int i = 0; i < GetWorkspaceCount(); ++i) {
      CWorkspace* pWorkspace = m_arrWorkspaces[i];
      while (pWorkspace->GetChildCount() > 0) {
        // The placeholder is not counted by GetChildCount and goes with its group, so when it
        // comes first the next item is taken.
        CTKTabManagerItem* pItem = pWorkspace->GetItem(0) == pWorkspace->m_pPlaceholder ? pWorkspace->GetItem(1)
                                                                                         : pWorkspace->GetItem(0);
        items.push_back(pWorkspace->DetachItem(pItem));
      }
    }
    // Cleared before the groups are deleted: a later SetActiveWorkspace would otherwise call into
    // a deleted one.
    m_pActiveWorkspace = nullptr;
    while (GetWorkspaceCount() > 0) {
      CWorkspace* pWorkspace = m_arrWorkspaces[GetWorkspaceCount() - 1];
      m_arrWorkspaces.RemoveAt(GetWorkspaceCount() - 1);
      delete pWorkspace;
    }
    for (size_t i = 0; i < items.size(); ++i) {
      CWorkspace* pWorkspace = AddWorkspace(static_cast<int>(i));
      if (!pWorkspace) {
        // Without a group the tab is let go; UpdateContents below looks for child windows that
        // have no tab.
        items[i].Reset();
        continue;
      }
      if (m_bShowPlaceholder) pWorkspace->AddPlaceholder();
      // Read before the reference is moved into the group and left empty.
      CTKTabManagerItem* pItem = items[i].Get();
      pWorkspace->InsertItem(std::move(items[i]));
      pWorkspace->SetSelectedItem(pItem);
      // Equal shares make equal groups; 100 is just a proportion until ResetSizes turns it into
      // pixels.
      pWorkspace->m_dSize = 100.0;
    }
    m_bHorizSplitting = bStacked;
  }
  m_bNeedLayout = TRUE;
  UpdateContents();
  if (m_pFrame) m_pFrame->RecalcLayout();
  // Must follow the layout, because it reads the rectangles the layout has just set.
  ResetSizes();
}

#ifndef NDEBUG
// Returns the first broken rule in words, or an empty string when the groups are in order.
std::string CTKTabClientWnd::CheckInvariants() const {
  std::unordered_set<HWND> windows;
  for (int i = 0; i < GetWorkspaceCount(); ++i) {
    CWorkspace* pWorkspace = m_arrWorkspaces[i];
    if (pWorkspace->GetClient() != this) return "a group of another client";
    if (!std::isfinite(pWorkspace->m_dSize) || pWorkspace->m_dSize < 0) return "a share below 0 or not finite";
    // While UpdateContents runs, a group may be empty until its clean-up loop removes it.
    if (pWorkspace->GetChildCount() <= 0 && !m_bLockUpdate) return "a group without tabs";
    for (int j = 0; j < pWorkspace->GetItemCount(); ++j) {
      CTKTabManagerItem* pItem = pWorkspace->GetItem(j);
      if (pItem->GetTabManager() != pWorkspace) return "a tab that names another group";
      // The placeholder stands for no child window, so it takes no part in the test for
      // duplicates.
      if (pItem == pWorkspace->m_pPlaceholder) continue;
      if (!windows.insert(pItem->GetHandle()).second) return "two tabs of one window";
    }
  }
  if (m_pActiveWorkspace && FindIndex(m_pActiveWorkspace) < 0) return "an active group that is gone";
  return {};
}
#endif

// ---- the group commands -----------------------------------------------------------------------------------------

BOOL CTKTabClientWnd::IsGroupCommandEnabled(UINT nID, CTKTabManagerItem** ppItem) const {
  // Answers for the active child's tab, which comes back in ppItem even when the command itself is
  // not available. Without groups, an active child or a tab for it the answer is FALSE and the
  // item is null.
  if (ppItem) *ppItem = nullptr;
  if (!m_bEnableGroups || !m_hWnd) return FALSE;
  const HWND hActive = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, WM_MDIGETACTIVE, 0, 0));
  CTKTabManagerItem* pItem = FindItem(hActive);
  if (!hActive || !pItem) return FALSE;
  if (ppItem) *ppItem = pItem;
  auto* pWorkspace = static_cast<CWorkspace*>(pItem->GetTabManager());
  const int nIndex = FindIndex(pWorkspace);
  const BOOL bMore = pWorkspace->GetChildCount() > 1;
  switch (nID) {
    case TK_ID_TABGROUP_MOVEPREVIOUS:
      return nIndex > 0;
    case TK_ID_TABGROUP_MOVENEXT:
      return nIndex < GetWorkspaceCount() - 1;
    case TK_ID_TABGROUP_NEWHORIZONTAL:
      // The same rule as for a drop in HitTestDropTarget: the direction must fit the groups there
      // are, and the tab must not be the only one in its group.
      return (GetWorkspaceCount() == 1 || m_bHorizSplitting) && bMore;
    case TK_ID_TABGROUP_NEWVERTICAL:
      return (GetWorkspaceCount() == 1 || !m_bHorizSplitting) && bMore;
    default:
      return TRUE;
  }
}

// Asks again whether the command is enabled, as it may arrive without an update before it. The
// check also makes sure that the neighbour asked for below exists.
void CTKTabClientWnd::OnGroupCommand(UINT nID) {
  CTKTabManagerItem* pItem = nullptr;
  if (!IsGroupCommandEnabled(nID, &pItem) || !pItem) return;
  auto* pWorkspace = static_cast<CWorkspace*>(pItem->GetTabManager());
  const int nIndex = FindIndex(pWorkspace);
  switch (nID) {
    case TK_ID_TABGROUP_MOVEPREVIOUS:
      MoveItem(pItem, GetWorkspace(nIndex - 1), TKTabDropKind::MoveInto);
      break;
    case TK_ID_TABGROUP_MOVENEXT:
      MoveItem(pItem, GetWorkspace(nIndex + 1), TKTabDropKind::MoveInto);
      break;
    case TK_ID_TABGROUP_NEWHORIZONTAL:
      // Target and source are the same group: the new group is placed after it and takes half its
      // length.
      MoveItem(pItem, pWorkspace, TKTabDropKind::NewStacked);
      break;
    case TK_ID_TABGROUP_NEWVERTICAL:
      MoveItem(pItem, pWorkspace, TKTabDropKind::NewSideBySide);
      break;
    default:
      break;
  }
}
