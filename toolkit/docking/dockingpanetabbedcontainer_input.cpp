// The tabbed container's mouse: caption buttons (a modal press each), the
// caption, the tabs (a click selects, a drag over another tab swaps the two
// panes), double-clicks, the context menu, the move cursor and the help hit.
#include <algorithm>

#include "platform/framework/afxmsg.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

BEGIN_MESSAGE_MAP(CTKDockingPaneTabbedContainer, CWnd)
ON_WM_PAINT()
ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_CAPTURECHANGED()
ON_WM_SETCURSOR()
ON_WM_SETFOCUS()
ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
END_MESSAGE_MAP()

namespace {

// The caption's tool (caption buttons use their ids, tabs their indexes).
constexpr INT_PTR kCaptionToolId = 0x7FFF;

// The counterpart of storing the pane's pointer as the tab item's data; a null item gives a null
// pane.
CTKDockingPane* PaneOfItem(CTKTabManagerItem* pItem) {
  return pItem ? reinterpret_cast<CTKDockingPane*>(pItem->GetData()) : nullptr;
}

}  // namespace

// Buttons keep their rectangles while the caption or they themselves are not shown, so visibility
// is tested along with the point.
CTKDockingPaneCaptionButton* CTKDockingPaneTabbedContainer::HitTestCaptionButton(CPoint point) const {
  if (!IsCaptionVisible()) return nullptr;
  for (CTKDockingPaneCaptionButton* pButton : m_arrCaptionButtons)
    if (pButton->PtInRect(point) && IsCaptionButtonVisible(pButton)) return pButton;
  return nullptr;
}

LRESULT CTKDockingPaneTabbedContainer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // What the panes' controls tell their parent never moves or hides a tip;
  // a tree being destroyed sends one notification per item.
  if (message != WM_NOTIFY && message != WM_COMMAND) {
    // The tip context sees the message before the handlers do, because a handler may destroy this
    // container and leave nothing to relay from.
    CTKDockingPaneManager* pManager = GetDockingPaneManager();
    if (CTKToolTipContext* pContext = pManager ? pManager->GetToolTipContext() : nullptr)
      if (m_hWnd) pContext->RelayToolTipMessage(this, message, wParam, lParam);
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// Answers the id of the tool under the point, or -1 for no tip. The ids must differ between
// neighbouring tools, since a changed id is how the tip notices that the mouse has moved on to
// another one. An empty text counts as no tool.
INT_PTR CTKDockingPaneTabbedContainer::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  if (CTKDockingPaneCaptionButton* pButton = HitTestCaptionButton(point)) {
    CString strTip;
    strTip.LoadString(static_cast<UINT>(pButton->GetID()));
    if (strTip.IsEmpty()) return -1;
    CTKToolTipContext::InitToolInfoEx(pTI, m_hWnd, pButton->GetRect(), pButton->GetID(), strTip, strTip, u"",
                                      nullptr);
    return pButton->GetID();
  }
  const int hit = HitTest(point);
  // This method has to be const to override the base's, while PerformToolHitTest is not, hence the
  // cast.
  if (hit >= 0) return const_cast<CTKDockingPaneTabbedContainer*>(this)->PerformToolHitTest(m_hWnd, point, pTI);
  if (hit == kTKDockingPaneHitCaption && m_pSelectedPane) {
    const CString strTip = m_pSelectedPane->GetTitleToolTip();
    if (strTip.IsEmpty()) return -1;
    CTKDockingPanePaintManager* pPaintManager = CTKDockingPaneBase::GetPaintManager();
    const CRect rcCaption =
        pPaintManager ? pPaintManager->GetCaptionRect(this) : CRect(0, 0, 0, 0);
    CTKToolTipContext::InitToolInfoEx(pTI, m_hWnd, rcCaption, kCaptionToolId, strTip, strTip, u"", nullptr);
    return kCaptionToolId;
  }
  return -1;
}

// The order of the tests matters: caption buttons lie on the caption, so they must be tried before
// the caption can start a drag, and the navigate buttons before the tabs. A press on none of these
// just takes the focus.
void CTKDockingPaneTabbedContainer::OnLButtonDown(UINT, CPoint point) {
  if (CTKDockingPaneCaptionButton* pButton = HitTestCaptionButton(point)) {
    ::SetFocus(m_hWnd);
    if (pButton->GetID() == static_cast<int>(TK_IDS_DOCKINGPANE_MENU)) {
      OnMenuButtonDown(pButton);
      return;
    }
    // The press loop answers FALSE without touching the button again when
    // a handler deleted it (and with it this container).
    if (pButton->TrackClick(m_hWnd, point) && m_pSelectedPane) OnCaptionButtonClick(pButton);
    return;
  }
  if (IsTabsVisible() && PerformClick(m_hWnd, point, TRUE)) return;  // a navigate button

  const int hit = HitTest(point);
  if (hit == kTKDockingPaneHitCaption) {
    // A hidden container's caption doesn't start a drag; the press is simply used up.
    if (!IsHidden()) {
      CPoint pt = point;
      ClientToScreen(&pt);
      OnCaptionLButtonDown(pt);
    }
    return;
  }
  if (hit >= 0) {
    CTKDockingPane* pPane = PaneOfItem(GetItem(hit));
    if (!pPane) return;
    CTKDockingPaneManager* pManager = GetDockingPaneManager();
    // TRUE from NotifyAction means the owner refused. The tab is still selected, but no drag
    // begins.
    if (pManager && pManager->NotifyAction(TKDockingPaneAction::DragStarting, pPane, this)) {
      SelectPane(pPane, TRUE, FALSE);
      return;
    }
    // The tab rectangles are frozen at the press, and OnTabDragMove measures against them. Take
    // tabs at 0-50 and 50-150 with the first dragged to x = 60: after the swap the wide tab would
    // lie at 0-100, under the mouse again, and live rectangles would swap the two back and forth
    // on each move. In the frozen ones x = 60 stays in the second place, where the dragged pane
    // now is.
    m_lstRects.clear();
    for (int i = 0; i < GetItemCount(); ++i) m_lstRects.push_back(GetItem(i)->GetRect());
    m_ptTabPressed = point;
    ClientToScreen(&m_ptTabPressed);
    // Selecting may move focus or capture. As m_pTrackingPane is still null, an EndTabDrag caused
    // by that returns at once and leaves the saved rectangles alone.
    SelectPane(pPane, TRUE, FALSE);
    m_pTrackingPane = pPane;
    ::SetCapture(m_hWnd);
    return;
  }
  ::SetFocus(m_hWnd);
}

// Sends the owner a context menu request placed at the button's lower left corner. For a button at
// (100, 4, 114, 18) in a client area starting at screen point (300, 200), the menu's point is
// (400, 218) and its button rectangle (400, 204, 414, 218).
void CTKDockingPaneTabbedContainer::OnMenuButtonDown(CTKDockingPaneCaptionButton* pButton) {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!pManager || !m_pSelectedPane) return;
  const CRect rcButton = pButton->GetRect();
  TK_DOCKINGPANE_MENU menu{m_pSelectedPane, this, POINT{rcButton.left, rcButton.bottom}, RECT(rcButton)};
  // In a mirrored window client x grows leftwards, so the rectangle's right edge is the one that
  // lies on the left of the screen.
  if (GetExStyle() & WS_EX_LAYOUTRTL) menu.pt.x = rcButton.right;
  ClientToScreen(&menu.pt);
  CRect rcScreen = rcButton;
  ClientToScreen(&rcScreen);
  menu.rcButton = rcScreen;
  // Drawn pressed while the owner's menu is up; the button may be gone
  // afterwards only with this container, so nothing is touched then.
  const HWND hWnd = m_hWnd;
  pButton->SetPressed(TRUE);
  pManager->NotifyOwner(TKDockingPaneNotifyContextMenu, reinterpret_cast<LPARAM>(&menu));
  // A live handle isn't proof enough, as Windows may have given the same value to a new window;
  // the handle must still belong to this object.
  if (::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == this) pButton->SetPressed(FALSE);
}

void CTKDockingPaneTabbedContainer::OnLButtonUp(UINT, CPoint) { EndTabDrag(); }

// Capture can be lost without a button release, for example to another window, and the drag must
// end then as well.
void CTKDockingPaneTabbedContainer::OnCaptureChanged(CWnd*) { EndTabDrag(); }

void CTKDockingPaneTabbedContainer::EndTabDrag() {
  if (!m_pTrackingPane) return;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once and so calls this method
  // again; the inner call finds no pane and returns.
  m_pTrackingPane = nullptr;
  m_lstRects.clear();
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CTKDockingPaneTabbedContainer::OnMouseMove(UINT, CPoint point) {
  if (IsTabsVisible()) PerformMouseMove(m_hWnd, point);
  if (m_pTrackingPane) {
    OnTabDragMove(point);
    // While a tab is dragged the caption buttons get no moves, so they don't light up under the
    // mouse.
    return;
  }
  for (CTKDockingPaneCaptionButton* pButton : m_arrCaptionButtons) pButton->OnMouseMove(point);
}

void CTKDockingPaneTabbedContainer::OnTabDragMove(CPoint point) {
  // Fetched anew on each move, since the pane may have left the container since the last one; the
  // drag then ends.
  const std::vector<CTKDockingPane*> panes = GetPanes();
  const auto it = std::find(panes.begin(), panes.end(), m_pTrackingPane);
  if (it == panes.end()) {
    EndTabDrag();
    return;
  }
  const int nDragged = static_cast<int>(it - panes.begin());
  for (int i = 0; i < static_cast<int>(m_lstRects.size()) && i < static_cast<int>(panes.size()); ++i) {
    if (!m_lstRects[static_cast<size_t>(i)].PtInRect(point)) continue;
    // Over its own place the pane stays put. Otherwise it trades places with the pane there, and
    // the next move finds it under its new index.
    if (i != nDragged) SwapPanes(nDragged, i);
    return;
  }
  // Off the tabs: the pane leaves the container when the owner allows it,
  // dragged on by the docking context from the press, as by a caption: a
  // quick hand's moves may all have come in this one, the release next.
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  // After a refusal the drag goes on: the pane can still be swapped, and each further move off the
  // tabs asks the owner again.
  if (pManager && pManager->NotifyAction(TKDockingPaneAction::TabDetaching, m_pTrackingPane, this)) return;
  // Both values are copied because EndTabDrag clears the tracked pane, and it has to run first so
  // that the capture is free for the docking context. ptPressed has been in screen coordinates
  // since the press, so only the current point is converted.
  CTKDockingPane* pPane = m_pTrackingPane;
  const CPoint ptPressed = m_ptTabPressed;
  EndTabDrag();
  if (!pManager || !pPane) return;
  CPoint pt = point;
  ClientToScreen(&pt);
  pManager->DragPane(pPane, pt, ptPressed);
}

void CTKDockingPaneTabbedContainer::OnMouseLeave() {
  // (-1, -1) lies outside every tab and button. Without this last move the item the mouse left
  // would stay highlighted.
  if (IsTabsVisible()) PerformMouseMove(m_hWnd, CPoint(-1, -1));
  for (CTKDockingPaneCaptionButton* pButton : m_arrCaptionButtons) pButton->OnMouseMove(CPoint(-1, -1));
}

// A double-click on the caption toggles the whole container, one on a tab only that pane. The
// second press of a quick double-click on a caption or navigate button does nothing here.
void CTKDockingPaneTabbedContainer::OnLButtonDblClk(UINT, CPoint point) {
  if (HitTestCaptionButton(point)) return;
  if (IsTabsVisible() && HitTestNavigateButton(point, FALSE)) return;
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!pManager) return;
  const int hit = HitTest(point);
  if (hit == kTKDockingPaneHitCaption) {
    const DWORD options = m_pSelectedPane ? m_pSelectedPane->GetOptions() : 0;
    // The option that forbids the toggle depends on the state: OptNoHide for a hidden container,
    // OptNoCaptionDblClick otherwise. Without a selected pane no option applies.
    if (IsHidden() ? (options & OptNoHide) != 0 : (options & OptNoCaptionDblClick) != 0) return;
    pManager->ToggleDocking(this);
    return;
  }
  if (hit >= 0) {
    CTKDockingPane* pPane = PaneOfItem(GetItem(hit));
    if (!pPane || (pPane->GetOptions() & OptNoTabDblClick)) return;
    pManager->ToggleDocking(pPane);
  }
}

void CTKDockingPaneTabbedContainer::OnRButtonDown(UINT, CPoint point) {
  const int hit = HitTest(point);
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (hit >= 0) {
    if (CTKDockingPane* pPane = PaneOfItem(GetItem(hit))) {
      SelectPane(pPane, TRUE, TRUE);
      if (pManager) pManager->RecalcFrameLayout(this, FALSE);
    }
  }
  if (m_pSelectedPane)
    m_pSelectedPane->SetFocus();
  else
    ::SetFocus(m_hWnd);
  if (pManager) {
    pManager->SyncActiveCaptions();
    // The pointer travels as a plain number, so it is cast to CTKDockingPaneBase first; with
    // several base classes its address may differ from this, and the receiver has to cast back to
    // that very type.
    pManager->NotifyOwner(TKDockingPaneNotifyRClick, reinterpret_cast<LPARAM>(static_cast<CTKDockingPaneBase*>(this)));
  }
}

// The menu is for the pane whose tab is under the mouse, else for the selected one, which may be
// null. The empty rectangle marks a request that didn't come from a caption button.
void CTKDockingPaneTabbedContainer::OnRButtonUp(UINT, CPoint point) {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!pManager) return;
  CTKDockingPane* pPane = m_pSelectedPane;
  const int hit = HitTest(point);
  if (hit >= 0 && PaneOfItem(GetItem(hit))) pPane = PaneOfItem(GetItem(hit));
  TK_DOCKINGPANE_MENU menu{pPane, this, point, RECT{0, 0, 0, 0}};
  ClientToScreen(&menu.pt);
  pManager->NotifyOwner(TKDockingPaneNotifyContextMenu, reinterpret_cast<LPARAM>(&menu));
}

BOOL CTKDockingPaneTabbedContainer::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  CTKDockingPanePaintManager* pPaintManager = CTKDockingPaneBase::GetPaintManager();
  if (pManager && pPaintManager && pManager->m_bShowSizeCursorWhileDragging && nHitTest == HTCLIENT) {
    // The message carries no position, so the mouse is asked for it.
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    if (pPaintManager->GetCaptionGripperRect(this).PtInRect(pt)) {
      ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
      // TRUE ends the handling; passing the message on would let the default cursor replace this
      // one.
      return TRUE;
    }
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

// Focus set on the container, as OnLButtonDown does, is passed on to the selected pane's window.
// Without such a window the container keeps it.
void CTKDockingPaneTabbedContainer::OnSetFocus(CWnd*) {
  if (m_pSelectedPane && m_pSelectedPane->HasChildWindow()) m_pSelectedPane->SetFocus();
}

LRESULT CTKDockingPaneTabbedContainer::OnHelpHitTest(WPARAM, LPARAM lParam) {
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  CTKDockingPane* pPane = m_pSelectedPane;
  const int hit = HitTest(point);
  if (hit >= 0 && PaneOfItem(GetItem(hit))) pPane = PaneOfItem(GetItem(hit));
  if (!pPane) return 0;
  const DWORD helpId = pPane->GetHelpID();
  // A pane without a help id is known by its own id instead. The base is added to either, while 0
  // stands for no help here.
  return kTKDockingPaneHelpBase + static_cast<LRESULT>(helpId ? helpId : static_cast<DWORD>(pPane->GetID()));
}
