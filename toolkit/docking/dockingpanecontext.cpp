// The drag-and-dock loop: following the mouse and keys, finding where the
// object would land, the outline, and the drop.
#include "toolkit/docking/dockingpanecontext.h"

#include <algorithm>
#include <cstdlib>

#include "platform/framework/afxgdi.h"
#include "platform/framework/afxwnd.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpaneclientcontainer.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpaneminiwnd.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

namespace {

CTKDockingPaneMiniWnd* FrameOf(const CTKDockingPaneBase* pNode) {
  for (const CTKDockingPaneBase* p = pNode; p; p = p->GetContainer())
    if (p->IsType(TKDockingPaneType::MiniWnd)) return static_cast<CTKDockingPaneMiniWnd*>(const_cast<CTKDockingPaneBase*>(p));
  return nullptr;
}

CRect WindowRectOf(HWND hWnd) {
  CRect rc(0, 0, 0, 0);
  if (hWnd) ::GetWindowRect(hWnd, &rc);
  return rc;
}

// The place of a top-level window in the z-order (0 the topmost); large
// when it is not found.
int ZOrderOf(HWND hWnd) {
  int n = 0;
  for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT), ++n)
    if (h == hWnd) return n;
  return 1 << 30;
}

}  // namespace

CTKDockingPaneContext::CTKDockingPaneContext(CTKDockingPaneManager* pManager) : m_pManager(pManager) {}

CTKDockingPaneContext::~CTKDockingPaneContext() {
  if (m_pDC) CancelLoop();
  ReleaseDragged();
}

// ---- the drag ------------------------------------------------------------------------------------

void CTKDockingPaneContext::Drag(CTKDockingPaneBase* pNode, CPoint pt) {
  if (!pNode || !m_pManager || m_pDragged) return;
  CRect rc = pNode->IsType(TKDockingPaneType::SplitterContainer) && FrameOf(pNode)
                 ? WindowRectOf(FrameOf(pNode)->GetSafeHwnd())
                 : pNode->IsType(TKDockingPaneType::Pane) && pNode->GetContainer()
                       ? WindowRectOf(pNode->GetContainer()->GetPaneHwnd())
                       : WindowRectOf(pNode->GetPaneHwnd());
  if (rc.IsRectEmpty()) rc = pNode->GetScreenRect();
  if ((pNode->IsType(TKDockingPaneType::Pane) || pNode->IsType(TKDockingPaneType::TabbedContainer)) && !FrameOf(pNode)) {
    // Out of the docked tree it takes the size of the frame that held it last.
    CTKDockingPane* pFirst = pNode->IsType(TKDockingPaneType::Pane)
                                 ? static_cast<CTKDockingPane*>(pNode)
                                 : static_cast<CTKDockingPaneTabbedContainer*>(pNode)->GetSelected();
    CTKDockingPaneBase* pHolder = pFirst ? m_pManager->GetPaneHolder(pFirst, TRUE) : nullptr;
    CTKDockingPaneMiniWnd* pFrame = FrameOf(pHolder);
    if (pFrame) {
      const CRect rcFrame = pFrame->GetFrameRect();
      rc.right = rc.left + rcFrame.Width();
      rc.bottom = rc.top + rcFrame.Height();
    }
  }
  BeginDrag(pNode, pt, rc);
}

void CTKDockingPaneContext::BeginDrag(CTKDockingPaneBase* pNode, CPoint pt, CRect rc) {
  m_bKeyboard = pt == CPoint(-1, -1);
  if (m_bKeyboard) {
    pt = CPoint(rc.left + rc.Width() / 2, rc.top + 15);
    ::SetCursorPos(pt.x, pt.y);
  }
  // A drag does not start while another window has the mouse: nothing is
  // locked or drawn yet.
  HWND hwndCapture = ::GetCapture();
  if (hwndCapture && hwndCapture != m_pManager->GetSafeHwnd()) return;
  m_ptCurrent = m_ptThreshold = pt;
  m_bThresholdPassed = FALSE;
  if (pt.x < rc.left) rc.OffsetRect(pt.x - 6 - rc.left, 0);
  if (pt.x > rc.right) rc.OffsetRect(pt.x + 6 - rc.right, 0);
  if (pt.y < rc.top) rc.OffsetRect(0, pt.y - 6 - rc.top);
  if (pt.y > rc.bottom) rc.OffsetRect(0, pt.y + 6 - rc.bottom);
  m_rcFloating = m_rcMoving = rc;
  m_pDragged = pNode;
  // The panes are held: a handler run while the loop dispatches may close them.
  for (CTKDockingPane* pPane : DraggedPanes()) {
    pPane->InternalAddRef();
    m_lstHeld.push_back(pPane);
  }
  m_pTarget = nullptr;
  m_bAttach = FALSE;
  m_bCanFloat = m_bCanDock = TRUE;
  m_direction = TKDockingDirection::None;
  for (CTKDockingPane* pPane : m_lstHeld) {
    if (m_pManager->NotifyAction(TKDockingPaneAction::Floating, pPane) || (pPane->GetOptions() & OptNoFloat))
      m_bCanFloat = FALSE;
    if (pPane->GetOptions() & OptNoDock) m_bCanDock = FALSE;
  }
  InitLoop();
  Track();
  ReleaseDragged();
}

void CTKDockingPaneContext::ReleaseDragged() {
  std::vector<CTKDockingPane*> held;
  held.swap(m_lstHeld);
  m_pDragged = nullptr;
  m_pTarget = nullptr;
  for (CTKDockingPane* pPane : held) pPane->InternalRelease();
}

void CTKDockingPaneContext::InitLoop() {
  m_rcLastPreview.SetRectEmpty();
  // Paints pending now would draw over the outline.
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) ::DispatchMessageW(&msg);
  HWND hwndDesktop = ::GetDesktopWindow();
  m_bLocked = ::LockWindowUpdate(hwndDesktop);
  m_pDC = new CDC();
  m_pDC->Attach(::GetDCEx(hwndDesktop, nullptr, DCX_WINDOW | DCX_CACHE | (m_bLocked ? DCX_LOCKWINDOWUPDATE : 0)));
}

void CTKDockingPaneContext::CancelLoop() {
  HWND hwndManager = m_pManager ? m_pManager->GetSafeHwnd() : nullptr;
  if (hwndManager && ::GetCapture() == hwndManager) ::ReleaseCapture();
  if (!m_pDC) return;
  DrawPreview(TRUE);
  if (m_bLocked) ::LockWindowUpdate(nullptr);
  m_bLocked = FALSE;
  ::ReleaseDC(::GetDesktopWindow(), m_pDC->Detach());
  delete m_pDC;
  m_pDC = nullptr;
}

void CTKDockingPaneContext::Track() {
  HWND hwndManager = m_pManager->GetSafeHwnd();
  if (!hwndManager) {
    CancelLoop();
    return;
  }
  ::SetCapture(hwndManager);
  BOOL bAccepted = FALSE;
  MSG msg{};
  while (::GetCapture() == hwndManager) {
    if (!::GetMessageW(&msg, nullptr, 0, 0)) {
      if (msg.lParam != PV_DRY_CANCEL) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) {
      const UINT vk = static_cast<UINT>(msg.wParam);
      if (msg.message == WM_KEYDOWN && m_bKeyboard) {
        if (vk == VK_RETURN) {
          bAccepted = TRUE;
          break;
        }
        CPoint step(0, 0);
        if (vk == VK_LEFT) step.x = -kKeyStep;
        if (vk == VK_RIGHT) step.x = kKeyStep;
        if (vk == VK_UP) step.y = -kKeyStep;
        if (vk == VK_DOWN) step.y = kKeyStep;
        if (step != CPoint(0, 0)) {
          CPoint pt = m_ptCurrent + step;
          const int x0 = ::GetSystemMetrics(SM_XVIRTUALSCREEN), y0 = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
          pt.x = std::clamp<LONG>(pt.x, x0, x0 + ::GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1);
          pt.y = std::clamp<LONG>(pt.y, y0, y0 + ::GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1);
          ::SetCursorPos(pt.x, pt.y);
          Move(pt);
          m_bThresholdPassed = TRUE;
        }
      }
      if (vk == VK_CONTROL) {
        Move(m_ptCurrent);
        m_bThresholdPassed = TRUE;
      }
      if (vk == VK_ESCAPE) break;
      continue;
    }
    if (msg.message == WM_MOUSEMOVE) {
      CPoint pt(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
      ::ClientToScreen(msg.hwnd, &pt);
      if (m_bThresholdPassed || std::abs(pt.x - m_ptThreshold.x) > kDragThreshold ||
          std::abs(pt.y - m_ptThreshold.y) > kDragThreshold) {
        m_bThresholdPassed = TRUE;
        Move(pt);
      }
      continue;
    }
    if (msg.message == WM_LBUTTONUP) {
      bAccepted = TRUE;
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    // A handler may have closed what is dragged: the drag ends untouched.
    if (!IsDraggedAlive()) break;
  }
  CancelLoop();
  if (!bAccepted || !m_bThresholdPassed || !IsDraggedAlive()) return;
  // The target is looked up again in the live layout: what the last move
  // found may have gone while messages were dispatched.
  Move(m_ptCurrent);
  CancelLoop();
  Drop();
}

// ---- where the object lands ----------------------------------------------------------------------

CRect CTKDockingPaneContext::WorkAreaOf(const CRect& rc) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  HMONITOR monitor = ::MonitorFromRect(&rc, MONITOR_DEFAULTTONEAREST);
  if (!monitor || !::GetMonitorInfoW(monitor, &info)) return CRect(0, 0, 0, 0);
  return CRect(info.rcWork);
}

void CTKDockingPaneContext::Move(CPoint pt) {
  m_rcMoving.OffsetRect(pt.x - m_ptCurrent.x, pt.y - m_ptCurrent.y);
  const CRect rcWork = WorkAreaOf(m_rcFloating);
  CRect overlap;
  if (overlap.IntersectRect(m_rcMoving, rcWork)) m_rcFloating = m_rcMoving;
  // The rectangle keeps a grip inside the work area on every side.
  if (!rcWork.IsRectEmpty()) {
    if (m_rcFloating.top > rcWork.bottom - kWorkAreaKeep) m_rcFloating.OffsetRect(0, rcWork.bottom - kWorkAreaKeep - m_rcFloating.top);
    if (m_rcFloating.bottom < rcWork.top + kWorkAreaKeep) m_rcFloating.OffsetRect(0, rcWork.top + kWorkAreaKeep - m_rcFloating.bottom);
    if (m_rcFloating.left > rcWork.right - kWorkAreaKeep) m_rcFloating.OffsetRect(rcWork.right - kWorkAreaKeep - m_rcFloating.left, 0);
    if (m_rcFloating.right < rcWork.left + kWorkAreaKeep) m_rcFloating.OffsetRect(rcWork.left + kWorkAreaKeep - m_rcFloating.right, 0);
  }
  if (m_pManager->IsStickyFloatingFrames() && !m_rcFloating.IsRectEmpty()) SnapFloatingRect(m_rcFloating);
  m_pTarget = nullptr;
  m_bAttach = FALSE;
  m_direction = TKDockingDirection::None;
  m_rcDocking.SetRectEmpty();
  // Control held: the object floats.
  if (::GetKeyState(VK_CONTROL) >= 0 && m_bCanDock) FindTarget(pt);
  m_ptCurrent = pt;
  DrawPreview(FALSE);
}

void CTKDockingPaneContext::SnapFloatingRect(CRect& rc) {
  const int d = m_pManager->m_nStickyGap;
  const CRect rcWork = WorkAreaOf(rc);
  if (std::abs(rc.top - rcWork.top) < d) rc.OffsetRect(0, rcWork.top - rc.top);
  if (std::abs(rc.bottom - rcWork.bottom) < d) rc.OffsetRect(0, rcWork.bottom - rc.bottom);
  if (std::abs(rc.right - rcWork.right) < d) rc.OffsetRect(rcWork.right - rc.right, 0);
  if (std::abs(rc.left - rcWork.left) < d) rc.OffsetRect(rcWork.left - rc.left, 0);
}

std::vector<CTKDockingPane*> CTKDockingPaneContext::DraggedPanes() const {
  std::vector<CTKDockingPane*> panes;
  if (!m_pDragged) return panes;
  if (m_pDragged->IsType(TKDockingPaneType::Pane)) {
    panes.push_back(static_cast<CTKDockingPane*>(m_pDragged));
    return panes;
  }
  CTKDockingPaneBaseList list;
  m_pDragged->FindPane(TKDockingPaneType::Pane, &list);
  for (CTKDockingPaneBase* p : list) panes.push_back(static_cast<CTKDockingPane*>(p));
  return panes;
}

BOOL CTKDockingPaneContext::IsDraggedAlive() const {
  if (!m_pDragged || !m_pManager->GetCurrentLayout()) return FALSE;
  const CTKDockingPaneBaseList& nodes = m_pManager->GetNodeList();
  if (std::find(nodes.begin(), nodes.end(), m_pDragged) == nodes.end()) return FALSE;
  if (m_pDragged->IsType(TKDockingPaneType::Pane)) return m_pDragged->GetContainer() != nullptr;
  // A container is the one dragged only while the held panes still sit in
  // it (an address freed and reused by a new node holds other panes).
  for (CTKDockingPane* pPane : m_lstHeld) {
    BOOL bInside = FALSE;
    for (const CTKDockingPaneBase* p = pPane->GetContainer(); p && !bInside; p = p->GetContainer()) bInside = p == m_pDragged;
    if (!bInside) return FALSE;
  }
  return !m_lstHeld.empty();
}

BOOL CTKDockingPaneContext::Refused(TKDockingPaneAction action, CTKDockingPaneBase* pTarget, LONG_PTR extra) const {
  BOOL bRefused = FALSE;
  for (CTKDockingPane* pPane : m_lstHeld)
    if (m_pManager->NotifyAction(action, pPane, pTarget, extra)) bRefused = TRUE;
  return bRefused;
}

BOOL CTKDockingPaneContext::BelongsToDragged(const CTKDockingPaneBase* pNode) const {
  if (!m_pDragged || !pNode) return FALSE;
  if (pNode == m_pDragged || m_pDragged->ContainsPane(pNode)) return TRUE;
  // The container of a dragged pane that holds nothing else goes with it.
  if (m_pDragged->IsType(TKDockingPaneType::Pane) && pNode->IsType(TKDockingPaneType::TabbedContainer)) {
    const auto* pTabbed = static_cast<const CTKDockingPaneTabbedContainer*>(pNode);
    return pTabbed->GetPaneCount() == 1 && m_pDragged->GetContainer() == pNode;
  }
  return FALSE;
}

BOOL CTKDockingPaneContext::HitTestEdges(CRect rc, CPoint pt, CTKDockingPaneBase* pContainer, BOOL bInside) {
  long sensitivity = kEdgeSensitivity;
  double ratio = 1.0;
  if (bInside && !m_bCanFloat) {
    // Floating refused: every point inside docks at some edge.
    sensitivity = 32000;
    ratio = rc.Width() > 0 ? static_cast<double>(rc.Height()) / rc.Width() : 1.0;
  }
  CRect rcTest = rc;
  if (!bInside) rcTest.InflateRect(kEdgeSensitivity, kEdgeSensitivity);
  if (!rcTest.PtInRect(pt)) return FALSE;
  double best = sensitivity;
  TKDockingDirection direction = TKDockingDirection::None;
  struct Edge {
    double distance;
    BOOL inner;
    TKDockingDirection direction;
  };
  const Edge edges[] = {
      {static_cast<double>(std::abs(pt.y - rc.top)), pt.y >= rc.top, TKDockingDirection::Top},
      {static_cast<double>(std::abs(rc.bottom - pt.y)), pt.y < rc.bottom, TKDockingDirection::Bottom},
      {std::abs(pt.x - rc.left) * ratio, pt.x >= rc.left, TKDockingDirection::Left},
      {std::abs(rc.right - pt.x) * ratio, pt.x < rc.right, TKDockingDirection::Right},
  };
  for (const Edge& edge : edges) {
    if (edge.distance < best && edge.inner == bInside) {
      best = edge.distance;
      direction = edge.direction;
    }
  }
  if (direction == TKDockingDirection::None) return FALSE;
  if (Refused(TKDockingPaneAction::Docking, pContainer, static_cast<LONG_PTR>(direction))) return FALSE;
  m_direction = direction;
  m_pTarget = pContainer;
  m_rcDocking = m_pManager->CalcDockingRect(m_pDragged, direction, pContainer);
  return TRUE;
}

CTKDockingPaneTabbedContainer* CTKDockingPaneContext::FindFloatingContainer(CPoint pt) const {
  CTKDockingPaneTabbedContainer* pBest = nullptr;
  int bestOrder = 1 << 30;
  for (CTKDockingPaneBase* pNode : m_pManager->GetNodeList()) {
    if (!pNode->IsType(TKDockingPaneType::TabbedContainer)) continue;
    auto* pTabbed = static_cast<CTKDockingPaneTabbedContainer*>(pNode);
    CTKDockingPaneBase* pParent = pTabbed->GetContainer();
    if (!pParent || !pParent->IsType(TKDockingPaneType::SplitterContainer)) continue;
    if (!pTabbed->GetSafeHwnd() || !::IsWindowVisible(pTabbed->GetSafeHwnd()) || BelongsToDragged(pTabbed)) continue;
    CTKDockingPaneMiniWnd* pFrame = FrameOf(pTabbed);
    if (!pFrame || !WindowRectOf(pTabbed->GetSafeHwnd()).PtInRect(pt)) continue;
    const int order = ZOrderOf(pFrame->GetSafeHwnd());
    if (order < bestOrder) {
      bestOrder = order;
      pBest = pTabbed;
    }
  }
  return pBest;
}

void CTKDockingPaneContext::FindTarget(CPoint pt) {
  CTKDockingPaneTabbedContainer* pFloating = FindFloatingContainer(pt);
  std::vector<CTKDockingPaneTabbedContainer*> visited;
  for (const TK_DOCKINGPANE_INFO& info : m_pManager->GetPaneList()) {
    CTKDockingPane* pPane = info.pPane;
    if (pPane->GetOptions() & OptNoDock) continue;
    CTKDockingPaneTabbedContainer* pTabbed = pPane->GetParentTabbedContainer();
    if (!pTabbed || std::find(visited.begin(), visited.end(), pTabbed) != visited.end()) continue;
    visited.push_back(pTabbed);
    if (pFloating && pTabbed != pFloating) continue;
    CTKDockingPaneBase* pParent = pTabbed->GetContainer();
    if (!pParent || !pParent->IsType(TKDockingPaneType::SplitterContainer)) continue;
    HWND hTabbed = pTabbed->GetSafeHwnd();
    if (!hTabbed || !::IsWindowVisible(hTabbed) || BelongsToDragged(pTabbed)) continue;
    const CRect rcWindow = WindowRectOf(hTabbed);
    CPoint ptClient = pt;
    ::ScreenToClient(hTabbed, &ptClient);
    if (rcWindow.PtInRect(pt) && pTabbed->HitTest(ptClient) != -1 &&
        !Refused(TKDockingPaneAction::Attaching, pTabbed)) {
      m_bAttach = TRUE;
      m_pTarget = pTabbed;
      m_rcDocking = rcWindow;
      return;
    }
    if (HitTestEdges(rcWindow, pt, pTabbed, TRUE)) return;
  }
  if (pFloating) return;
  CTKDockingPaneBase* pClient = m_pManager->GetClientContainer();
  CTKDockingPaneBase* pTop = m_pManager->GetTopContainer();
  if (pClient && HitTestEdges(pClient->GetScreenRect(), pt, pClient, TRUE)) return;
  if (pTop) HitTestEdges(pTop->GetScreenRect(), pt, pTop, FALSE);
}

// ---- showing the place ---------------------------------------------------------------------------

void CTKDockingPaneContext::DrawPreview(BOOL bErase) {
  if (!m_pDC) return;
  CRect rc(0, 0, 0, 0);
  if (!bErase) rc = m_pTarget ? m_rcDocking : m_bCanFloat ? m_rcFloating : CRect(0, 0, 0, 0);
  if (rc == m_rcLastPreview) return;
  const CSize size(kOutlineWidth, kOutlineWidth);
  const CSize none(0, 0);
  if (m_rcLastPreview.IsRectEmpty()) {
    if (!rc.IsRectEmpty()) m_pDC->DrawDragRect(&rc, size, nullptr, size);
  } else {
    m_pDC->DrawDragRect(&rc, rc.IsRectEmpty() ? none : size, &m_rcLastPreview, size);
  }
  m_rcLastPreview = rc;
}

// ---- the drop ------------------------------------------------------------------------------------

void CTKDockingPaneContext::Drop() {
  std::vector<CTKDockingPane*> panes = m_lstHeld;
  CTKDockingPaneBase* pTarget = m_pTarget;
  TKDockingPaneAction done;
  if (m_bAttach && pTarget) {
    m_pManager->AttachPane(m_pDragged, pTarget);
    done = TKDockingPaneAction::Attached;
  } else if (pTarget) {
    TKDockingDirection direction = m_pManager->MirrorDirection(m_direction);
    m_pManager->DockPane(m_pDragged, direction, pTarget);
    if (CTKDockingPaneMiniWnd* pFrame = FrameOf(pTarget))
      ::SetWindowPos(pFrame->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    done = TKDockingPaneAction::Docked;
  } else if (m_bCanFloat && !m_rcFloating.IsRectEmpty()) {
    CRect rc = m_rcFloating;
    const CRect rcWork = WorkAreaOf(rc);
    if (rc.top < rcWork.top) rc.OffsetRect(0, rcWork.top - rc.top);
    CTKDockingPaneMiniWnd* pFrame = FrameOf(m_pDragged);
    if (m_pDragged->IsType(TKDockingPaneType::SplitterContainer) && pFrame) {
      ::SetWindowPos(pFrame->GetSafeHwnd(), nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      m_pManager->FloatPane(m_pDragged, rc);
    }
    done = TKDockingPaneAction::Floated;
  } else {
    return;
  }
  // The frame shows the new arrangement at once, not at some later idle time.
  m_pManager->RecalcFrameLayout(nullptr, FALSE);
  // The target goes to the owner only while it is still a node of the layout.
  const CTKDockingPaneBaseList& nodes = m_pManager->GetNodeList();
  if (std::find(nodes.begin(), nodes.end(), pTarget) == nodes.end()) pTarget = nullptr;
  for (CTKDockingPane* pPane : panes) m_pManager->NotifyAction(done, pPane, pTarget, static_cast<LONG_PTR>(m_direction));
}
