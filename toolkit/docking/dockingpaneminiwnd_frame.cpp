// The floating frame's window: the themed non-client area (caption the look
// draws, sizing edges, caption buttons), the timers of roll-up and hover,
// closing, the caption's double-click and context menu.
#include <algorithm>

#include "platform/framework/afxmsg.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanecaptionbutton.h"
#include "toolkit/docking/dockingpanecontext.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpaneminiwnd.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpaneres.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

// A message passes through stages here: the tooltip relay first, then the themed non-client
// handler, then the panes' control messages, and only then the switch. Either middle stage can end
// the message by returning its own result. In the switch, cases that return keep the base class
// out, while those that break still reach CMiniFrameWnd at the end.
LRESULT CTKDockingPaneMiniWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (CTKToolTipContext* pContext = pManager ? pManager->GetToolTipContext() : nullptr)
    if (m_hWnd) pContext->RelayToolTipMessage(this, message, wParam, lParam);
  LRESULT result = 0;
  if (IsThemed() && OnThemedNcMessage(message, wParam, lParam, &result)) return result;
  // The panes' controls speak to the frame they belong to, floating too.
  if (pManager && pManager->PassControlMessageToSite(this, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_TIMER:
      OnFrameTimer(static_cast<UINT_PTR>(wParam));
      return 0;
    case WM_CLOSE:
      OnFrameClose();
      return 0;
    case WM_DESTROY:
      ::GetWindowRect(m_hWnd, &m_rcWindow);
      // A rolled-up window is only as tall as its caption, so the stored rectangle takes its
      // height from m_nExpandedHeight instead. With a top of 100 and an expanded height of 300 the
      // bottom becomes 400, whatever the window measured when it was destroyed.
      if (m_bRollUp && m_nExpandedHeight > 0) m_rcWindow.bottom = m_rcWindow.top + m_nExpandedHeight;
      break;
    case WM_SIZE:
      // The base class handles the new size first, then the content is laid out against it.
      result = CMiniFrameWnd::WindowProc(message, wParam, lParam);
      RecalcLayout(FALSE);
      return result;
    case WM_SETFOCUS:
      OnFrameSetFocus();
      return 0;
    case WM_SIZING:
      // The dragged edges snap to the frame and the other floating frames.
      if (pManager && lParam) {
        CRect rc(*reinterpret_cast<RECT*>(lParam));
        pManager->GetDockingContext()->SnapResizeRect(this, static_cast<int>(wParam), rc);
        *reinterpret_cast<RECT*>(lParam) = rc;
      }
      break;
    case WM_GETMINMAXINFO:
      // The base class goes first so that the frame's own limits, written into the same structure
      // afterwards, have the last word.
      result = CMiniFrameWnd::WindowProc(message, wParam, lParam);
      OnFrameMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
      return result;
    case WM_IDLEUPDATECMDUI:
      // Work put off earlier is caught up at idle time: a pending content change first, then a
      // layout if one was requested, and the captions last so that they reflect the result.
      if (m_bUpdatePending) OnChildContentChanged(FALSE);
      if (m_nIdleFlags & idleLayout) RecalcLayout(FALSE);
      if (pManager) pManager->SyncActiveCaptions();
      return 0;
    case WM_NCLBUTTONDOWN:
      // With a themed frame a press on a caption button has already been consumed by
      // OnThemedNcMessage, so only the bare caption gets here. Returning 0 keeps the system's own
      // move loop from starting beside the manager's drag.
      if (wParam == HTCAPTION && pManager && m_pTopContainer) {
        // The caption drags the frame's content; the drag moves the frame.
        if (CWnd* pTop = GetTopLevelParent()) pTop->SetActiveWindow();
        ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        pManager->DragPane(m_pTopContainer, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
      }
      break;
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTCAPTION && OnCaptionDblClk()) return 0;
      break;
    // The system uses the low four bits of wParam itself in this message, so they are masked off
    // before comparing: 0xF023 still counts as SC_MINIMIZE, which is 0xF020.
    case WM_SYSCOMMAND:
      // Its system menu has no minimise or maximise: a frame minimised on
      // its own would hide its panes where no command reaches them (the
      // window manager's minimise goes to the main window).
      if ((wParam & 0xFFF0) == SC_MINIMIZE || (wParam & 0xFFF0) == SC_MAXIMIZE) return 0;
      break;
    case WM_CONTEXTMENU:
      OnFrameContextMenu(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    default:
      break;
  }
  return CMiniFrameWnd::WindowProc(message, wParam, lParam);
}

// WindowProc calls this only while the frame is themed. TRUE means that *pResult is the final
// answer; FALSE lets the message go on, which is how a press on the caption beside the buttons
// still reaches the code that starts a drag.
BOOL CTKDockingPaneMiniWnd::OnThemedNcMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_NCCALCSIZE: {
      // lParam points to a RECT or to NCCALCSIZE_PARAMS depending on wParam, and the latter begins
      // with its rectangle array, so one cast serves both.
      auto* pRect = reinterpret_cast<RECT*>(lParam);  // the first rectangle either way
      ::InflateRect(pRect, -kThemedBorder, -kThemedBorder);
      // For a look with a caption height of 18 the client starts 3 + 18 + 2 = 23 pixels below the
      // window's top.
      pRect->top += GetThemedCaptionHeight() + kThemedCaptionExtra;
      // A frame rolled up to its caption can be too short for all the insets; the client then
      // becomes empty rather than inverted.
      if (pRect->bottom < pRect->top) pRect->bottom = pRect->top;
      *pResult = 0;
      return TRUE;
    }
    case WM_NCHITTEST: {
      const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      CRect rc;
      ::GetWindowRect(m_hWnd, &rc);
      // The right and bottom of a window rectangle lie just outside it, hence >= on those sides:
      // for a window from 0 to 100, columns 97 to 99 are the right edge.
      const BOOL bLeft = pt.x < rc.left + kThemedBorder, bRight = pt.x >= rc.right - kThemedBorder;
      const BOOL bTop = pt.y < rc.top + kThemedBorder, bBottom = pt.y >= rc.bottom - kThemedBorder;
      // Sizing edges are tested before client and caption. The PtInRect test is needed because a
      // point far outside the window also satisfies one of the edge comparisons.
      if (rc.PtInRect(pt) && (bLeft || bRight || bTop || bBottom)) {
        if (bTop) *pResult = bLeft ? HTTOPLEFT : bRight ? HTTOPRIGHT : HTTOP;
        else if (bBottom) *pResult = bLeft ? HTBOTTOMLEFT : bRight ? HTBOTTOMRIGHT : HTBOTTOM;
        else *pResult = bLeft ? HTLEFT : HTRIGHT;
        return TRUE;
      }
      CRect rcClient;
      ::GetClientRect(m_hWnd, &rcClient);
      ClientToScreen(&rcClient);
      if (rcClient.PtInRect(pt)) {
        *pResult = HTCLIENT;
      } else {
        *pResult = rc.PtInRect(pt) && pt.y < rc.top + GetThemedCaptionHeight() + 4 ? HTCAPTION : HTNOWHERE;
      }
      return TRUE;
    }
    case WM_NCPAINT:
      PaintThemedFrame();
      *pResult = 0;
      return TRUE;
    // The base class is bypassed because its default handling would draw the standard caption over
    // the themed one. The TRUE result lets the change of activation go ahead.
    case WM_NCACTIVATE:
      PaintThemedFrame();
      *pResult = TRUE;
      return TRUE;
    case WM_NCMOUSEMOVE: {
      const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      CRect rc;
      ::GetWindowRect(m_hWnd, &rc);
      BOOL bChanged = FALSE;
      // Button rectangles are relative to the window's corner, so the screen point is shifted
      // before each test. Every visible button is told about the move, since one may lose its
      // highlight as another gains it.
      for (CTKDockingPaneCaptionButton* pButton : m_arrCaptionButtons)
        if (pButton->IsVisible()) bChanged |= pButton->OnMouseMove(CPoint(pt.x - rc.left, pt.y - rc.top));
      // No further non-client moves arrive once the pointer has left the frame, so a timer watches
      // for that. The flag keeps it from being restarted on each change.
      if (bChanged && !m_bHoverTimer) {
        m_bHoverTimer = TRUE;
        SetTimer(kTimerHover, kHoverInterval, nullptr);
      }
      if (bChanged) PaintThemedFrame();
      // Moving over the caption also opens a rolled-up frame.
      Expand();
      *pResult = 0;
      return TRUE;
    }
    case WM_NCLBUTTONDOWN: {
      const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (CTKDockingPaneCaptionButton* pButton = HitTestCaptionButton(pt)) {
        CRect rc;
        ::GetWindowRect(m_hWnd, &rc);
        if (pButton->GetID() == static_cast<int>(TK_IDS_DOCKINGPANE_MENU)) {
          CTKDockingPaneManager* pManager = GetDockingPaneManager();
          CTKDockingPane* pPane = GetSelectedPane();
          if (pManager && pPane) {
            // The button's rectangle is moved to screen coordinates, and the menu hangs from its
            // bottom edge, at the right corner in a right-to-left layout and at the left one
            // otherwise.
            CRect rcButton = pButton->GetRect() + rc.TopLeft();
            TK_DOCKINGPANE_MENU menu{pPane, this, {pManager->IsLayoutRTL() ? rcButton.right : rcButton.left, rcButton.bottom},
                                     rcButton};
            m_bActive = TRUE;
            pManager->NotifyOwner(TKDockingPaneNotifyContextMenu, reinterpret_cast<LPARAM>(&menu));
          }
        } else if (pButton->TrackClick(m_hWnd, CPoint(pt.x - rc.left, pt.y - rc.top), FALSE)) {
          CTKDockingPaneStayOpen::OnCaptionButtonClick(pButton, *this);
        }
        *pResult = 0;
        return TRUE;
      }
      return FALSE;
    }
    case WM_NCRBUTTONUP:
      if (wParam == HTCAPTION) {
        OnFrameContextMenu(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        *pResult = 0;
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// Gives null without a window or a themed caption, and passes over hidden buttons, so a press
// where one would be drags the frame like the rest of the caption.
CTKDockingPaneCaptionButton* CTKDockingPaneMiniWnd::HitTestCaptionButton(CPoint ptScreen) const {
  if (!m_hWnd || !IsThemed()) return nullptr;
  CRect rc;
  ::GetWindowRect(m_hWnd, &rc);
  for (CTKDockingPaneCaptionButton* pButton : m_arrCaptionButtons)
    if (pButton->IsVisible() && pButton->PtInRect(CPoint(ptScreen.x - rc.left, ptScreen.y - rc.top))) return pButton;
  return nullptr;
}

void CTKDockingPaneMiniWnd::PaintThemedFrame() {
  CTKDockingPanePaintManager* pPaintManager = GetPaintManager();
  if (!m_hWnd || !pPaintManager) return;
  // A window DC has its origin at the window's corner, not the client's, so both rectangles are
  // shifted by that corner. With the window at (200, 100), a client starting at screen (203, 123)
  // becomes (3, 23).
  CWindowDC dc(this);
  CRect rc;
  ::GetWindowRect(m_hWnd, &rc);
  rc.OffsetRect(-rc.left, -rc.top);
  CRect rcClient;
  ::GetClientRect(m_hWnd, &rcClient);
  ClientToScreen(&rcClient);
  CRect rcWindow;
  ::GetWindowRect(m_hWnd, &rcWindow);
  rcClient.OffsetRect(-rcWindow.left, -rcWindow.top);
  // Keeps the frame drawing from painting over the panes.
  dc.ExcludeClipRect(rcClient);
  pPaintManager->DrawFloatingFrame(&dc, this, rc);
}

void CTKDockingPaneMiniWnd::OnFrameTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case CTKDockingPaneStayOpen::kTimerLeave:
      LeaveTick();
      break;
    case CTKDockingPaneStayOpen::kTimerCollapse:
      CollapseStep();
      break;
    case kTimerHover: {
      CPoint pt;
      ::GetCursorPos(&pt);
      CRect rc;
      ::GetWindowRect(m_hWnd, &rc);
      CRect rcStrip(rc.left, rc.top, rc.right, rc.top + GetThemedCaptionHeight() + 4);
      // While the pointer stays in the caption strip the timer keeps running. Once it has left,
      // (-1, -1), a point outside the window, clears the highlight of every button, and the timer
      // stops until the next hover change.
      if (!rcStrip.PtInRect(pt)) {
        for (CTKDockingPaneCaptionButton* pButton : m_arrCaptionButtons) pButton->OnMouseMove(CPoint(-1, -1));
        KillTimer(kTimerHover);
        m_bHoverTimer = FALSE;
        if (IsThemed()) PaintThemedFrame();
      }
      break;
    }
    default:
      break;
  }
}

void CTKDockingPaneMiniWnd::OnFrameClose() { CloseFrame(); }

// The frame passes the focus on to its selected pane, if there is a single one, before the
// captions are synchronised, so that they see where the focus ended up.
void CTKDockingPaneMiniWnd::OnFrameSetFocus() {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (CTKDockingPane* pPane = GetSelectedPane()) pPane->SetFocus();
  if (pManager) pManager->SyncActiveCaptions();
}

void CTKDockingPaneMiniWnd::OnFrameMinMaxInfo(MINMAXINFO* pMMI) {
  // Set before GetMinMaxInfo, which receives the structure with this width already in it and can
  // still change it.
  if (IsThemed()) pMMI->ptMinTrackSize.x = kThemedMinTrackWidth;
  GetMinMaxInfo(pMMI);
}

// A rolled-up frame is only unrolled by the double-click; it takes a second one to toggle docking.
// FALSE, given without a manager or content, leaves the click to the default handling.
BOOL CTKDockingPaneMiniWnd::OnCaptionDblClk() {
  if (m_bRollUp) {
    ToggleRollUp();
    return TRUE;
  }
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  if (!pManager || !m_pTopContainer) return FALSE;
  pManager->ToggleDocking(m_pTopContainer);
  return TRUE;
}

void CTKDockingPaneMiniWnd::OnFrameContextMenu(CPoint ptScreen) {
  CTKDockingPaneManager* pManager = GetDockingPaneManager();
  CTKDockingPane* pPane = GetSelectedPane();
  if (!pPane) {
    // With several tabbed containers there is no single selected pane, so the active container
    // supplies it. If none is active, no menu is requested.
    CTKDockingPaneBaseList tabbed;
    if (m_pTopContainer) m_pTopContainer->FindPane(TKDockingPaneType::TabbedContainer, &tabbed);
    for (CTKDockingPaneBase* p : tabbed)
      if (static_cast<CTKDockingPaneTabbedContainer*>(p)->IsActive()) pPane = static_cast<CTKDockingPaneTabbedContainer*>(p)->GetSelected();
  }
  if (!pManager || !pPane) return;
  pPane->SetFocus();
  // No button opened this menu, so its button rectangle is left empty.
  TK_DOCKINGPANE_MENU menu{pPane, this, {ptScreen.x, ptScreen.y}, {0, 0, 0, 0}};
  pManager->NotifyOwner(TKDockingPaneNotifyContextMenu, reinterpret_cast<LPARAM>(&menu));
}
