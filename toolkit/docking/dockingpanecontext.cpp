// The drag-and-dock loop: following the mouse and keys, finding where the
// object would land, the outline, and the drop.
#include "toolkit/docking/dockingpanecontext.h"

#include <algorithm>
#include <cstdlib>

#include "platform/framework/afxgdi.h"
#include "platform/framework/afxwnd.h"
#include "platform/system/modules.h"
#include "platform/window/captureloop.h"
#include "toolkit/common/systemservices.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/tabmanager/tabpaintmanager.h"
#include "toolkit/docking/dockingpanecontextstickerwnd.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpaneclientcontainer.h"
#include "toolkit/docking/dockingpanelayout.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpaneminiwnd.h"
#include "toolkit/docking/dockingpanesidepanel.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

namespace {

// Walks from the node itself up through its containers, so a mini window node answers itself. A
// null node, or one with no frame above it, gives null, which the callers read as not floating.
CTKDockingPaneMiniWnd* FrameOf(const CTKDockingPaneBase* pNode) {
  for (const CTKDockingPaneBase* p = pNode; p; p = p->GetContainer())
    if (p->IsType(TKDockingPaneType::MiniWnd)) return static_cast<CTKDockingPaneMiniWnd*>(const_cast<CTKDockingPaneBase*>(p));
  return nullptr;
}

// The side panel the dragged object moves whole: its container, or the
// container's only pane.
CTKDockingPaneSidePanel* SidePanelOf(CTKDockingPaneBase* pNode) {
  // A pane stands for its container when nothing else shares that container; with two or more
  // panes the panel cannot move for one of them, so the answer is null. Drop uses the result to
  // choose between SetPanelRect and DockSidePanel.
  if (pNode && pNode->IsType(TKDockingPaneType::Pane)) {
    CTKDockingPaneBase* pTabbed = pNode->GetContainer();
    if (!pTabbed || static_cast<CTKDockingPaneTabbedContainer*>(pTabbed)->GetPaneCount() != 1) return nullptr;
    pNode = pTabbed;
  }
  CTKDockingPaneBase* pParent = pNode ? pNode->GetContainer() : nullptr;
  return pParent && pParent->IsType(TKDockingPaneType::SidePanel) ? static_cast<CTKDockingPaneSidePanel*>(pParent)
                                                                   : nullptr;
}

CRect WindowRectOf(HWND hWnd) {
  CRect rc(0, 0, 0, 0);
  if (hWnd) ::GetWindowRect(hWnd, &rc);
  return rc;
}

// The place of a top-level window in the z-order (0 the topmost); large
// when it is not found.
int ZOrderOf(HWND hWnd) {
  // Counts down from the top of the z-order, so a smaller number is nearer the user. The answer
  // for a window not found, 1 << 30, equals the starting value of the searches in
  // FindFloatingContainer and FindTarget, whose strict comparison then never picks it.
  int n = 0;
  for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT), ++n)
    if (h == hWnd) return n;
  return 1 << 30;
}

// Rectangle tests a move makes many times, without the library's calls:
// whether two rectangles share an area, and whether one lies wholly in
// another (an empty one lies nowhere).
bool Overlaps(const CRect& a, const CRect& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool LiesIn(const CRect& inner, const CRect& outer) {
  return inner.left < inner.right && inner.top < inner.bottom && inner.left >= outer.left && inner.top >= outer.top &&
         inner.right <= outer.right && inner.bottom <= outer.bottom;
}

}  // namespace

CTKDockingPaneContext::CTKDockingPaneContext(CTKDockingPaneManager* pManager) : m_pManager(pManager) {
  // Without layered windows the translucent way and the guides are off.
  TKEnsureUser32Module();
  // GetModuleHandleW finds a module that is already loaded and loads none. The pointer may stay
  // null: BeginDrag then leaves m_bUseAlpha off and the drag draws the classic outline on the
  // desktop.
  if (HMODULE user32 = ::GetModuleHandleW(u"USER32"))
    m_pfnSetLayeredWindowAttributes =
        pv::ProcAs<BOOL(HWND, COLORREF, BYTE, DWORD)>(::GetProcAddress(user32, "SetLayeredWindowAttributes"));
}

CTKDockingPaneContext::~CTKDockingPaneContext() {
  if (m_bLooping) CancelLoop();
  DestroyStickers();
  FreeStickerRegions();
  ReleaseDragged();
}

// ---- the drag ------------------------------------------------------------------------------------

void CTKDockingPaneContext::Drag(CTKDockingPaneBase* pNode, CPoint pt, CPoint ptPressed) {
  // One drag at a time: m_pDragged stays set until ReleaseDragged, so a call made by a handler
  // during the loop returns here at once.
  if (!pNode || !m_pManager || m_pDragged) return;
  // Starts from the window the user sees moving: the frame for a splitter in a frame, the
  // container's window for a pane, else the node's own.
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
  BeginDrag(pNode, pt, rc, ptPressed);
}

BOOL CTKDockingPaneContext::PastThreshold(CPoint pt) const {
  return std::abs(pt.x - m_ptThreshold.x) > kDragThreshold || std::abs(pt.y - m_ptThreshold.y) > kDragThreshold;
}

void CTKDockingPaneContext::BeginDrag(CTKDockingPaneBase* pNode, CPoint pt, CRect rc, CPoint ptPressed) {
  // The point (-1, -1) asks for a keyboard drag. The cursor goes halfway across the rectangle and
  // 15 pixels below its top, and both points are set to it, so no first move waits for Track: a
  // rectangle from (100, 50) to (300, 250) gives (200, 65).
  m_bKeyboard = pt == CPoint(-1, -1);
  if (m_bKeyboard) {
    pt = ptPressed = CPoint(rc.left + rc.Width() / 2, rc.top + 15);
    ::SetCursorPos(pt.x, pt.y);
  }
  // A drag does not start while another window has the mouse: nothing is
  // locked or drawn yet.
  HWND hwndCapture = ::GetCapture();
  if (hwndCapture && hwndCapture != m_pManager->GetSafeHwnd()) return;
  // The drag holds the mouse from here, not from its loop: input read
  // before (the paints taken ahead of the outline) would drop a release
  // queued over no window of ours, and the drag would run on without it.
  if (HWND hwndManager = m_pManager->GetSafeHwnd()) ::SetCapture(hwndManager);
  // The drag starts where the button went down; where the mouse is now is
  // its first move (Track).
  m_ptCurrent = m_ptThreshold = ptPressed;
  m_ptMouse = pt;
  m_bThresholdPassed = FALSE;
  // Brings the rectangle under the press point with 6 pixels to spare, since the size of a
  // remembered frame may not reach it. Pressed at x = 350 with the right edge at 300, the shift is
  // 350 + 6 - 300 = 56 and the edge ends at 356.
  if (ptPressed.x < rc.left) rc.OffsetRect(ptPressed.x - 6 - rc.left, 0);
  if (ptPressed.x > rc.right) rc.OffsetRect(ptPressed.x + 6 - rc.right, 0);
  if (ptPressed.y < rc.top) rc.OffsetRect(0, ptPressed.y - 6 - rc.top);
  if (ptPressed.y > rc.bottom) rc.OffsetRect(0, ptPressed.y + 6 - rc.bottom);
  // m_rcMoving follows the pointer exactly; m_rcFloating is the copy that Move keeps on the screen
  // and snaps. Two rectangles let a snapped object come loose again once the pointer has gone far
  // enough.
  m_rcFloating = m_rcMoving = rc;
  m_pDragged = pNode;
  m_bLiveFloated = FALSE;
  m_rcFrameStart = pNode->IsType(TKDockingPaneType::SplitterContainer) && FrameOf(pNode)
                       ? WindowRectOf(FrameOf(pNode)->GetSafeHwnd())
                       : CRect(0, 0, 0, 0);
  InvalidateTargets();
  // The panes are held: a handler run while the loop dispatches may close them.
  for (CTKDockingPane* pPane : DraggedPanes()) m_lstHeld.emplace_back(pPane);
  m_pTarget = nullptr;
  m_bAttach = FALSE;
  m_bSideDocking = FALSE;
  m_bCanFloat = m_bCanDock = TRUE;
  m_direction = TKDockingDirection::None;
  m_bUseAlpha = m_pManager->IsAlphaDockingContext() && m_pfnSetLayeredWindowAttributes;
  m_bUseStickers = m_bUseAlpha && m_pManager->IsShowDockingContextStickers();
  // One pane's refusal binds the whole object: a nonzero answer to Floating, or OptNoFloat, on one
  // of five panes keeps all five from floating. With m_bCanFloat off HitTestEdges widens its
  // reach; with m_bCanDock off Move does not look for a target.
  for (const CTKRefPtr<CTKDockingPane>& pPane : m_lstHeld) {
    if (m_pManager->NotifyAction(TKDockingPaneAction::Floating, pPane.Get()) || (pPane->GetOptions() & OptNoFloat))
      m_bCanFloat = FALSE;
    if (pPane->GetOptions() & OptNoDock) m_bCanDock = FALSE;
  }
  InitLoop();
  Track();
  ReleaseDragged();
}

void CTKDockingPaneContext::ReleaseDragged() {
  // The members are emptied before a reference is released. Releasing the last one may destroy a
  // pane, and code run from there already finds no drag in progress.
  std::vector<CTKRefPtr<CTKDockingPane>> held;
  held.swap(m_lstHeld);
  m_pDragged = nullptr;
  InvalidateTargets();
  m_pTarget = nullptr;
  held.clear();
}

void CTKDockingPaneContext::InitLoop() {
  m_rcLastPreview.SetRectEmpty();
  m_bLastAttach = FALSE;
  m_rcStickerContainer.SetRectEmpty();
  m_pStickerContainer = m_pStickersBuiltFor = nullptr;
  m_bStickersBuilt = FALSE;
  m_bLooping = TRUE;
  m_bLiveFloating = FALSE;
  if (!m_bUseAlpha) LockDesktop();
}

void CTKDockingPaneContext::LockDesktop() {
  if (m_pDC) return;
  // Paints pending now would draw over the outline.
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) ::DispatchMessageW(&msg);
  HWND hwndDesktop = ::GetDesktopWindow();
  // The system allows one locked window at a time, so the call can fail. m_bLocked then keeps the
  // matching unlock from running and leaves out DCX_LOCKWINDOWUPDATE, the flag that lets a context
  // draw despite the lock.
  m_bLocked = ::LockWindowUpdate(hwndDesktop);
  m_pDC = new CDC();
  m_pDC->Attach(::GetDCEx(hwndDesktop, nullptr, DCX_WINDOW | DCX_CACHE | (m_bLocked ? DCX_LOCKWINDOWUPDATE : 0)));
}

void CTKDockingPaneContext::UnlockDesktop() {
  if (!m_pDC) return;
  // The outline is erased while the device context and the lock are still there; windows
  // repainting first would leave pieces of an inverted outline behind.
  DrawClassicPreview(CRect(0, 0, 0, 0));
  if (m_bLocked) ::LockWindowUpdate(nullptr);
  m_bLocked = FALSE;
  ::ReleaseDC(::GetDesktopWindow(), m_pDC->Detach());
  // The handle was detached above because the CDC destructor deletes one it still owns, and a
  // context from GetDCEx has to go back through ReleaseDC.
  delete m_pDC;
  m_pDC = nullptr;
}

// Takes down what the loop shows and gives back the mouse, whether the drag ends in a drop or not.
// m_pDragged and m_pTarget stay as they are, because Drop and PutBack run after it.
void CTKDockingPaneContext::CancelLoop() {
  HWND hwndManager = m_pManager ? m_pManager->GetSafeHwnd() : nullptr;
  if (hwndManager && ::GetCapture() == hwndManager) ::ReleaseCapture();
  m_bLooping = FALSE;
  m_wndPreview.Close();
  m_wndTabPreview.Close();
  DestroyStickers();
  FreeStickerRegions();
  UnlockDesktop();
  // Cleared after UnlockDesktop, which needs the last rectangle to erase the outline.
  m_rcLastPreview.SetRectEmpty();
}

// Runs the drag as a modal loop. Moves, keys and dispatched messages are each followed by an
// IsDraggedAlive test, since owner code may run in them. A button release or, in a keyboard drag,
// Return accepts; other endings cancel and put things back.
void CTKDockingPaneContext::Track() {
  HWND hwndManager = m_pManager->GetSafeHwnd();
  if (!hwndManager) {
    CancelLoop();
    return;
  }
  pv::CaptureLoop loop(hwndManager, pv::CaptureRules{.check = pv::CaptureCheck::BeforeEachMessage});
  BOOL bAccepted = FALSE;
  // Nothing moves until the mouse is past the drag distance from the press.
  const auto moveTo = [&](CPoint pt) {
    if (!m_bThresholdPassed && !PastThreshold(pt)) return pv::CaptureStep::Swallow;
    m_bThresholdPassed = TRUE;
    Move(pt);
    return IsDraggedAlive() ? pv::CaptureStep::Swallow : pv::CaptureStep::Stop;
  };
  const auto onMessage = [&](MSG& msg) {
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) {
      const UINT vk = static_cast<UINT>(msg.wParam);
      // Return and the arrows count in a keyboard drag only. Return before any arrow key or Ctrl
      // drops nothing, because m_bThresholdPassed is still off and the test after the loop
      // cancels.
      if (msg.message == WM_KEYDOWN && m_bKeyboard) {
        if (vk == VK_RETURN) {
          bAccepted = TRUE;
          return pv::CaptureStep::Stop;
        }
        CPoint step(0, 0);
        if (vk == VK_LEFT) step.x = -kKeyStep;
        if (vk == VK_RIGHT) step.x = kKeyStep;
        if (vk == VK_UP) step.y = -kKeyStep;
        if (vk == VK_DOWN) step.y = kKeyStep;
        if (step != CPoint(0, 0)) {
          CPoint pt = m_ptCurrent + step;
          // Keeps the point on the virtual screen, whose origin is negative when a monitor lies
          // left of or above the primary one. With origin 0 and width 1920, x stays between 0 and
          // 1919.
          const int x0 = ::GetSystemMetrics(SM_XVIRTUALSCREEN), y0 = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
          pt.x = std::clamp<LONG>(pt.x, x0, x0 + ::GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1);
          pt.y = std::clamp<LONG>(pt.y, y0, y0 + ::GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1);
          ::SetCursorPos(pt.x, pt.y);
          Move(pt);
          m_bThresholdPassed = TRUE;
        }
      }
      // Pressing and releasing Ctrl both run Move at the unchanged point: the object shifts by
      // nothing, but the target search goes off or on and the preview follows without waiting for
      // the mouse.
      if (vk == VK_CONTROL) {
        Move(m_ptCurrent);
        m_bThresholdPassed = TRUE;
      }
      // The Escape pressed is the loop's cancel; one let go ends the drag too.
      if (!IsDraggedAlive() || vk == VK_ESCAPE) return pv::CaptureStep::Stop;
      return pv::CaptureStep::Swallow;
    }
    if (msg.message == WM_MOUSEMOVE) {
      // The halves are read as signed, because a captured pointer can be left of or above the
      // window: 0xFFF6 is -10, where an unsigned reading would give 65526.
      CPoint pt(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
      ::ClientToScreen(msg.hwnd, &pt);
      return moveTo(pt);
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    InvalidateTargets();
    // A handler may have closed what is dragged: the drag ends untouched.
    return IsDraggedAlive() ? pv::CaptureStep::Swallow : pv::CaptureStep::Stop;
  };
  // A press that dragged something else first (a tab pulled off its row)
  // may have had all its moves taken already, the release next in the
  // queue: where the mouse went is the first move.
  const pv::CaptureEnd ended = m_ptMouse != m_ptCurrent && moveTo(m_ptMouse) == pv::CaptureStep::Stop
                                   ? pv::CaptureEnd::Stopped
                                   : loop.Run(onMessage);
  if (ended == pv::CaptureEnd::ButtonUp) bAccepted = TRUE;
  // A release before the drag distance was passed is a plain click and takes this branch too.
  // CancelLoop comes before PutBack so that the desktop is unlocked when windows move back.
  if (!bAccepted || !m_bThresholdPassed || !IsDraggedAlive()) {
    CancelLoop();
    // What floated or moved live goes back where it was.
    PutBack();
    return;
  }
  // The target is looked up again in the live layout (with the guides
  // still up): what the last move found may have gone while messages were
  // dispatched.
  InvalidateTargets();
  // Moving to the current point shifts the rectangle by zero and leaves just a new search. It has
  // to precede CancelLoop, which clears m_bLooping and destroys the guides that HitTestStickers
  // tests.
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

CRect CTKDockingPaneContext::FloatingWorkArea() {
  // The cached monitor serves as long as the rectangle lies wholly inside it; one that straddles
  // two monitors is looked up on each move, since its nearest monitor can change.
  // InvalidateTargets empties m_rcMonitor and so forces a new look-up.
  if (m_bTargetsValid && !m_rcMonitor.IsRectEmpty() && LiesIn(m_rcFloating, m_rcMonitor)) return m_rcMonitorWork;
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  HMONITOR monitor = ::MonitorFromRect(&m_rcFloating, MONITOR_DEFAULTTONEAREST);
  if (!monitor || !::GetMonitorInfoW(monitor, &info)) return CRect(0, 0, 0, 0);
  m_rcMonitor = info.rcMonitor;
  m_rcMonitorWork = info.rcWork;
  return m_rcMonitorWork;
}

// One step of the drag: shift the free rectangle, fit the floating one to the screen, search for a
// target and show the result. The target fields are reset each time, so Drop reads the findings of
// the latest call alone.
void CTKDockingPaneContext::Move(CPoint pt) {
  m_rcMoving.OffsetRect(pt.x - m_ptCurrent.x, pt.y - m_ptCurrent.y);
  // Called before FloatingWorkArea, which uses its cached monitor only while m_bTargetsValid is
  // set.
  Targets();
  const CRect rcWork = FloatingWorkArea();
  if (Overlaps(m_rcMoving, rcWork)) m_rcFloating = m_rcMoving;
  // The rectangle keeps a grip inside the work area on every side.
  if (!rcWork.IsRectEmpty()) {
    // With a work area ending at 1040, a top edge below 1040 - kWorkAreaKeep is pulled up to that
    // line, leaving kWorkAreaKeep pixels of the object in view; the other sides work alike.
    if (m_rcFloating.top > rcWork.bottom - kWorkAreaKeep) m_rcFloating.OffsetRect(0, rcWork.bottom - kWorkAreaKeep - m_rcFloating.top);
    if (m_rcFloating.bottom < rcWork.top + kWorkAreaKeep) m_rcFloating.OffsetRect(0, rcWork.top + kWorkAreaKeep - m_rcFloating.bottom);
    if (m_rcFloating.left > rcWork.right - kWorkAreaKeep) m_rcFloating.OffsetRect(rcWork.right - kWorkAreaKeep - m_rcFloating.left, 0);
    if (m_rcFloating.right < rcWork.left + kWorkAreaKeep) m_rcFloating.OffsetRect(rcWork.left + kWorkAreaKeep - m_rcFloating.right, 0);
  }
  if (m_pManager->IsStickyFloatingFrames() && !m_rcFloating.IsRectEmpty()) SnapFloatingRect(m_rcFloating);
  m_pTarget = nullptr;
  m_bAttach = FALSE;
  m_bSideDocking = FALSE;
  m_direction = TKDockingDirection::None;
  m_rcDocking.SetRectEmpty();
  m_rcStickerContainer.SetRectEmpty();
  m_pStickerContainer = nullptr;
  // Control held: the object floats.
  const int nOwnerCalls = m_nOwnerCalls;
  // GetKeyState sets the high bit for a key that is down, which makes the value negative; zero or
  // more means Ctrl is up.
  if (::GetKeyState(VK_CONTROL) >= 0 && m_bCanDock) FindTarget(pt);
  m_ptCurrent = pt;
  // The owner's answers may have closed what is dragged: nothing more of it
  // is touched, and the loop ends.
  if (nOwnerCalls != m_nOwnerCalls && !IsDraggedAlive()) return;
  // Runs after FindTarget because a guide under the pointer outranks whatever container lies
  // beneath it.
  if (m_bUseStickers && m_bLooping) {
    UpdateStickers();
    HitTestStickers(pt);
  }
  DrawPreview(FALSE);
}

// Work area edges come first, then the site, then the other visible frames; a later match moves
// the rectangle again, so the last one within reach wins. A gap of 10 moves a left edge at 7 onto
// a work area starting at 0, but leaves one at 10 alone.
void CTKDockingPaneContext::SnapFloatingRect(CRect& rc) {
  const int d = m_pManager->m_nStickyGap;
  const CRect rcWork = WorkAreaOf(rc);
  if (std::abs(rc.top - rcWork.top) < d) rc.OffsetRect(0, rcWork.top - rc.top);
  if (std::abs(rc.bottom - rcWork.bottom) < d) rc.OffsetRect(0, rcWork.bottom - rc.bottom);
  if (std::abs(rc.right - rcWork.right) < d) rc.OffsetRect(rcWork.right - rc.right, 0);
  if (std::abs(rc.left - rcWork.left) < d) rc.OffsetRect(rcWork.left - rc.left, 0);
  CWnd* pSite = m_pManager->GetSite();
  if (pSite && pSite->GetSafeHwnd()) {
    HWND hSite = pSite->GetSafeHwnd();
    if (!::IsIconic(hSite) && !::IsZoomed(hSite)) SnapToWindow(rc, hSite);
  }
  const CTKDockingPaneMiniWnd* pDraggedFrame = FrameOf(m_pDragged);
  for (CTKDockingPaneMiniWnd* pFrame : m_pManager->GetFloatingFrames()) {
    HWND hFrame = pFrame->GetSafeHwnd();
    if (pFrame == pDraggedFrame || !hFrame || !::IsWindowVisible(hFrame)) continue;
    SnapToWindow(rc, hFrame);
  }
}

namespace {

// Two rectangles within d of each other (touching or overlapping counts).
BOOL Near(const CRect& a, const CRect& b, int d) {
  // The distance has to be smaller than d: at exactly d the grown rectangle shares just an edge
  // with b, and IntersectRect reports no overlap for that.
  CRect grown = a;
  grown.InflateRect(d, d);
  CRect overlap;
  return overlap.IntersectRect(grown, b);
}

}  // namespace

void CTKDockingPaneContext::SnapToWindow(CRect& rc, HWND hWnd) const {
  const int d = m_pManager->m_nStickyGap;
  const CRect w = WindowRectOf(hWnd);
  if (w.IsRectEmpty() || !Near(rc, w, d)) return;
  // Each step moves the whole rectangle: an edge onto the window's edge.
  struct Step {
    LONG CRect::*mine;
    LONG CRect::*theirs;
    BOOL vertical;
  };
  static constexpr Step kSteps[] = {
      {&CRect::top, &CRect::bottom, TRUE},  {&CRect::bottom, &CRect::top, TRUE},   {&CRect::right, &CRect::left, FALSE},
      {&CRect::left, &CRect::right, FALSE}, {&CRect::left, &CRect::left, FALSE},   {&CRect::right, &CRect::right, FALSE},
      {&CRect::bottom, &CRect::bottom, TRUE}, {&CRect::top, &CRect::top, TRUE},
  };
  // Facing edges are tried first, then edges on the same side, each against the rectangle as
  // already moved. With a gap of 10 and a window spanning 100 to 300, a rectangle at 305 to 405
  // gets -5 from left onto right and ends at 300 to 400.
  for (const Step& step : kSteps) {
    const LONG delta = w.*step.theirs - rc.*step.mine;
    if (std::abs(delta) >= d) continue;
    if (step.vertical)
      rc.OffsetRect(0, delta);
    else
      rc.OffsetRect(delta, 0);
  }
}

// Unlike SnapToWindow this moves single edges, and only those being dragged, so the opposite side
// stays put and the size changes. The range tests rely on kSizeTop to kSizeTopRight and
// kSizeBottom to kSizeBottomRight being unbroken runs.
void CTKDockingPaneContext::SnapResizeRect(CTKDockingPaneMiniWnd* pFrame, int nSide, CRect& rc) {
  if (!m_pManager->IsStickyFloatingFrames()) return;
  const int d = m_pManager->m_nStickyGap;
  std::vector<HWND> others;
  if (CWnd* pSite = m_pManager->GetSite()) others.push_back(pSite->GetSafeHwnd());
  for (CTKDockingPaneMiniWnd* pOther : m_pManager->GetFloatingFrames())
    if (pOther != pFrame && pOther->GetSafeHwnd() && ::IsWindowVisible(pOther->GetSafeHwnd()))
      others.push_back(pOther->GetSafeHwnd());
  const BOOL bTop = nSide >= kSizeTop && nSide <= kSizeTopRight;
  const BOOL bBottom = nSide >= kSizeBottom && nSide <= kSizeBottomRight;
  const BOOL bLeft = nSide == kSizeLeft || nSide == kSizeTopLeft || nSide == kSizeBottomLeft;
  const BOOL bRight = nSide == kSizeRight || nSide == kSizeTopRight || nSide == kSizeBottomRight;
  auto snap = [d](LONG& edge, std::initializer_list<LONG> targets) {
    // The first target within reach wins: with d = 10, an edge at 203 and targets 200 and 400 give
    // 200.
    for (LONG target : targets)
      if (std::abs(edge - target) < d) {
        edge = target;
        return;
      }
  };
  for (HWND hOther : others) {
    const CRect w = WindowRectOf(hOther);
    if (w.IsRectEmpty() || !Near(rc, w, d)) continue;
    if (bTop) snap(rc.top, {w.bottom});
    if (bBottom) snap(rc.bottom, {w.top});
    if (bLeft) snap(rc.left, {w.left, w.right});
    if (bRight) snap(rc.right, {w.left, w.right});
  }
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
  // The pointer is looked up by address before it is followed, because the node may have been
  // deleted by a handler.
  if (std::find(nodes.begin(), nodes.end(), m_pDragged) == nodes.end()) return FALSE;
  if (m_pDragged->IsType(TKDockingPaneType::Pane)) return m_pDragged->GetContainer() != nullptr;
  // A container is the one dragged only while the held panes still sit in
  // it (an address freed and reused by a new node holds other panes).
  for (const CTKRefPtr<CTKDockingPane>& pPane : m_lstHeld) {
    BOOL bInside = FALSE;
    for (const CTKDockingPaneBase* p = pPane->GetContainer(); p && !bInside; p = p->GetContainer()) bInside = p == m_pDragged;
    if (!bInside) return FALSE;
  }
  return !m_lstHeld.empty();
}

// Asks the owner about each held pane, even after a refusal, and one nonzero answer refuses for
// all. The call count tells Move that owner code has run and that the dragged object has to be
// tested again.
BOOL CTKDockingPaneContext::Refused(TKDockingPaneAction action, CTKDockingPaneBase* pTarget, LONG_PTR extra) const {
  BOOL bRefused = FALSE;
  for (const CTKRefPtr<CTKDockingPane>& pPane : m_lstHeld) {
    ++m_nOwnerCalls;
    if (m_pManager->NotifyAction(action, pPane.Get(), pTarget, extra)) bRefused = TRUE;
  }
  return bRefused;
}

// Keeps the object from being its own target, as Targets leaves out whatever this accepts. A pane
// dragged from a container of three may still dock beside the other two; from a container of one
// it may not.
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

// Finds the edge nearest the point, inside the rectangle or, with bInside off, in a band of
// kEdgeSensitivity around it. The target fields are written after the owner has agreed, so FALSE
// leaves them as they were.
BOOL CTKDockingPaneContext::HitTestEdges(CRect rc, CPoint pt, CTKDockingPaneBase* pContainer, BOOL bInside) {
  long sensitivity = kEdgeSensitivity;
  double ratio = 1.0;
  if (bInside && !m_bCanFloat) {
    // Floating refused: every point inside docks at some edge.
    sensitivity = 32000;
    // Scaling sideways distances by height over width divides the rectangle along its diagonals.
    // In one 400 by 200, ratio 0.5, a point 60 from the left and 40 from the top scores 30 for
    // Left against 40 for Top and docks left.
    ratio = rc.Width() > 0 ? static_cast<double>(rc.Height()) / rc.Width() : 1.0;
  }
  CRect rcTest = rc;
  if (!bInside) rcTest.InflateRect(kEdgeSensitivity, kEdgeSensitivity);
  if (!rcTest.PtInRect(pt)) return FALSE;
  // Most points are far from every edge: no edge would count below.
  if (!bInside && rc.PtInRect(pt)) return FALSE;
  if (bInside && sensitivity == kEdgeSensitivity && pt.x - rc.left >= sensitivity && rc.right - pt.x >= sensitivity &&
      pt.y - rc.top >= sensitivity && rc.bottom - pt.y >= sensitivity)
    return FALSE;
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
    // The strict comparison gives a tie to the edge listed first. Outside the rectangle, inner
    // picks the edges the point is beyond: one straight above the top fails pt.y >= rc.top and so
    // qualifies for Top, while Left and Right do not count.
    if (edge.distance < best && edge.inner == bInside) {
      best = edge.distance;
      direction = edge.direction;
    }
  }
  if (direction == TKDockingDirection::None) return FALSE;
  // The owner is asked about the winning edge alone; after a refusal the next nearest is not
  // tried.
  if (Refused(TKDockingPaneAction::Docking, pContainer, static_cast<LONG_PTR>(direction))) return FALSE;
  m_direction = direction;
  m_pTarget = pContainer;
  m_rcDocking = DockingRectFor(direction, pContainer);
  return TRUE;
}

// Has to run whenever the layout or its windows may have changed, because these caches keep plain
// node pointers and rectangles read earlier. The next call of Targets rebuilds the list.
void CTKDockingPaneContext::InvalidateTargets() {
  m_bTargetsValid = FALSE;
  m_rcMonitor.SetRectEmpty();
  m_lstTargets.clear();
  m_lstDockingRects.clear();
  m_limitsCache.clear();
}

// Builds the list of containers a point can hit and keeps it until InvalidateTargets, so most
// mouse moves need no walk of the panes. The result refers to the member list itself, which the
// next invalidation empties.
const std::vector<CTKDockingPaneContext::TargetEntry>& CTKDockingPaneContext::Targets() {
  if (m_bTargetsValid) return m_lstTargets;
  m_lstTargets.clear();
  m_lstDockingRects.clear();
  m_limitsCache.clear();
  m_bAnyFloatingTarget = FALSE;
  // Every container of a pane that may dock, once, in pane-list order.
  std::vector<CTKDockingPaneTabbedContainer*> seen;
  for (const TK_DOCKINGPANE_INFO& info : m_pManager->GetPaneList()) {
    CTKDockingPane* pPane = info.pPane;
    // One pane without OptNoDock is enough to let its container in; the others are merely passed
    // over.
    if (pPane->GetOptions() & OptNoDock) continue;
    CTKDockingPaneTabbedContainer* pTabbed = pPane->GetParentTabbedContainer();
    if (!pTabbed || std::find(seen.begin(), seen.end(), pTabbed) != seen.end()) continue;
    seen.push_back(pTabbed);
    CTKDockingPaneBase* pParent = pTabbed->GetContainer();
    if (!pParent || !(pParent->IsType(TKDockingPaneType::SplitterContainer) || pParent->IsType(TKDockingPaneType::SidePanel)))
      continue;
    HWND hTabbed = pTabbed->GetSafeHwnd();
    if (!hTabbed || !::IsWindowVisible(hTabbed) || BelongsToDragged(pTabbed)) continue;
    const BOOL bInFrame = FrameOf(pTabbed) != nullptr;
    if (bInFrame) m_bAnyFloatingTarget = TRUE;
    // Stacking matters only where windows overlap: among floating frames,
    // and for the compass over a docked container against a frame.
    const int zOrder = bInFrame || m_bUseStickers ? ZOrderOf(::GetAncestor(hTabbed, GA_ROOT)) : 0;
    m_lstTargets.push_back(
        {pTabbed, WindowRectOf(hTabbed), bInFrame, pParent->IsType(TKDockingPaneType::SidePanel), zOrder});
  }
  CTKDockingPaneBase* pClient = m_pManager->GetClientContainer();
  CTKDockingPaneBase* pTop = m_pManager->GetTopContainer();
  // The bounding rectangle of the windows lets FindTarget dismiss a point with one test. Empty
  // rectangles are left out, since (0, 0, 0, 0) would stretch it to the screen's origin.
  m_rcAllTargets.SetRectEmpty();
  for (const TargetEntry& entry : m_lstTargets) {
    if (entry.rcWindow.IsRectEmpty()) continue;
    if (m_rcAllTargets.IsRectEmpty()) {
      m_rcAllTargets = entry.rcWindow;
      continue;
    }
    m_rcAllTargets.left = std::min(m_rcAllTargets.left, entry.rcWindow.left);
    m_rcAllTargets.top = std::min(m_rcAllTargets.top, entry.rcWindow.top);
    m_rcAllTargets.right = std::max(m_rcAllTargets.right, entry.rcWindow.right);
    m_rcAllTargets.bottom = std::max(m_rcAllTargets.bottom, entry.rcWindow.bottom);
  }
  m_rcClientTarget = pClient ? pClient->GetScreenRect() : CRect(0, 0, 0, 0);
  m_rcTopTarget = pTop ? pTop->GetScreenRect() : CRect(0, 0, 0, 0);
  m_bTargetsValid = TRUE;
  return m_lstTargets;
}

CRect CTKDockingPaneContext::DockingRectFor(TKDockingDirection direction, CTKDockingPaneBase* pNode) {
  for (const DockingRectEntry& entry : m_lstDockingRects)
    if (entry.pNode == pNode && entry.direction == direction) return entry.rc;
  if (!m_bTargetsValid) return m_pManager->CalcDockingRect(m_pDragged, direction, pNode);
  CTKDockingPaneSplitterContainer::LimitsCacheScope scope(&m_limitsCache);
  const CRect rc = m_pManager->CalcDockingRect(m_pDragged, direction, pNode);
  m_lstDockingRects.push_back({pNode, direction, rc});
  return rc;
}

// An object of the very type Targets refers to, so the conditional in FindTarget binds a reference
// to either list without copying.
const std::vector<CTKDockingPaneContext::TargetEntry> CTKDockingPaneContext::kNoTargets;

CTKDockingPaneTabbedContainer* CTKDockingPaneContext::FindFloatingContainer(CPoint pt) {
  CTKDockingPaneTabbedContainer* pBest = nullptr;
  int bestOrder = 1 << 30;
  if (!Targets().empty() && !m_bAnyFloatingTarget) return nullptr;
  for (const TargetEntry& entry : Targets()) {
    if (!entry.bInFrame || entry.bSidePanel || !entry.rcWindow.PtInRect(pt)) continue;
    // Containers of one frame share their z-order number, and the strict comparison then keeps the
    // first in pane-list order.
    if (entry.zOrder < bestOrder) {
      bestOrder = entry.zOrder;
      pBest = entry.pTabbed;
    }
  }
  return pBest;
}

// Tries the candidates in a fixed order: a container whose HitTest answers at the point, then
// container edges (or the compass), side docking, the client, and last the outside of the whole
// docked tree. An accepted place ends the search.
void CTKDockingPaneContext::FindTarget(CPoint pt) {
  CTKDockingPaneTabbedContainer* pFloating = FindFloatingContainer(pt);
  int stickerOrder = 1 << 30;
  // A point outside every container's window skips them all.
  const std::vector<TargetEntry>& targets = Targets().empty() || m_rcAllTargets.PtInRect(pt) ? Targets() : kNoTargets;
  for (const TargetEntry& entry : targets) {
    if (!entry.rcWindow.PtInRect(pt)) continue;
    CTKDockingPaneTabbedContainer* pTabbed = entry.pTabbed;
    // Over a floating frame, docked containers hidden beneath it cannot take the drop.
    if (pFloating && pTabbed != pFloating) continue;
    CPoint ptClient = pt;
    ::ScreenToClient(pTabbed->GetSafeHwnd(), &ptClient);
    if (pTabbed->HitTest(ptClient) != -1 && !Refused(TKDockingPaneAction::Attaching, pTabbed)) {
      m_bAttach = TRUE;
      m_pTarget = pTabbed;
      m_rcDocking = entry.rcWindow;
      // An earlier container may have claimed the compass; clearing it makes UpdateStickers take
      // the guides down while attaching.
      m_pStickerContainer = nullptr;
      m_rcStickerContainer.SetRectEmpty();
      return;
    }
    if (entry.bSidePanel) continue;
    if (m_bUseStickers) {
      // The topmost container under the point carries the compass.
      if (entry.zOrder < stickerOrder) {
        // The search goes on after this, because a later container may still answer with an
        // attach.
        stickerOrder = entry.zOrder;
        m_pStickerContainer = pTabbed;
        m_rcStickerContainer = entry.rcWindow;
      }
    } else if (HitTestEdges(entry.rcWindow, pt, pTabbed, TRUE)) {
      return;
    }
  }
  CTKDockingPaneBase* pClient = m_pManager->GetClientContainer();
  CTKDockingPaneBase* pTop = m_pManager->GetTopContainer();
  if (pFloating) {
    if (m_bUseStickers && !m_pStickerContainer && m_rcTopTarget.PtInRect(pt)) m_rcStickerContainer = m_rcTopTarget;
    return;
  }
  // Side docking goes by the edges of the floating rectangle, not by the pointer. A compass chosen
  // above stays up, and a guide accepted in HitTestStickers turns m_bSideDocking off again.
  if (m_pManager->IsSideDocking() && pClient && HitTestFrameEdges(pClient, m_rcFloating)) {
    m_bSideDocking = TRUE;
    return;
  }
  if (m_bUseStickers) {
    if (m_pStickerContainer) return;
    if (pClient && m_rcClientTarget.PtInRect(pt)) {
      m_pStickerContainer = pClient;
      m_rcStickerContainer = m_rcClientTarget;
    } else if (m_rcTopTarget.PtInRect(pt)) {
      // The container stays null while the rectangle is set: UpdateStickers then builds the edge
      // guides without a compass.
      m_rcStickerContainer = m_rcTopTarget;
    }
    return;
  }
  if (pClient && HitTestEdges(m_rcClientTarget, pt, pClient, TRUE)) return;
  if (pTop) HitTestEdges(m_rcTopTarget, pt, pTop, FALSE);
}

// Compares the floating rectangle with the client area less its margins and takes the nearest edge
// under 10 pixels away. With area.top at 100 and a floating top of 106 the distance is 6 and the
// docking rectangle moves up by 6.
BOOL CTKDockingPaneContext::HitTestFrameEdges(CTKDockingPaneBase* pClient, const CRect& rcFloating) {
  const CRect& margin = m_pManager->m_rcSideDockingMargin;
  CRect area = m_bTargetsValid ? m_rcClientTarget : pClient->GetScreenRect();
  area.DeflateRect(margin.left, margin.top, margin.right, margin.bottom);
  CRect overlap;
  if (area.IsRectEmpty() || !overlap.IntersectRect(area, rcFloating)) return FALSE;
  constexpr int kNear = 10;
  int best = kNear;
  TKDockingDirection direction = TKDockingDirection::None;
  CRect rcDocking = rcFloating;
  auto consider = [&](LONG distance, TKDockingDirection side, CPoint offset) {
    distance = std::abs(distance);
    if (distance >= best) return;
    best = distance;
    direction = side;
    // Starts again from the floating rectangle, so a nearer edge replaces the earlier shift
    // instead of adding to it.
    rcDocking = rcFloating;
    rcDocking.OffsetRect(offset);
  };
  consider(rcFloating.top - area.top, TKDockingDirection::Top, CPoint(0, area.top - rcFloating.top));
  consider(rcFloating.bottom - area.bottom, TKDockingDirection::Bottom, CPoint(0, area.bottom - rcFloating.bottom));
  consider(rcFloating.left - area.left, TKDockingDirection::Left, CPoint(area.left - rcFloating.left, 0));
  consider(rcFloating.right - area.right, TKDockingDirection::Right, CPoint(area.right - rcFloating.right, 0));
  if (direction == TKDockingDirection::None) return FALSE;
  if (Refused(TKDockingPaneAction::Docking, pClient, static_cast<LONG_PTR>(direction))) return FALSE;
  m_direction = direction;
  m_pTarget = pClient;
  m_rcDocking = rcDocking;
  return TRUE;
}

// ---- the guides ----------------------------------------------------------------------------------

TKDockingStickerStyle CTKDockingPaneContext::StickerStyle() const {
  return m_pManager->GetDockingContextStickerStyle();
}

void CTKDockingPaneContext::UpdateStickers() {
  using Sticker = CTKDockingPaneContextStickerWnd;
  if (m_rcStickerContainer.IsRectEmpty()) {
    DestroyStickers();
    return;
  }
  const TKDockingStickerStyle style = StickerStyle();
  // The same container keeps its guides (the compass would only flicker).
  if (m_bStickersBuilt && m_pStickersBuiltFor == m_pStickerContainer && !m_lstStickers.empty()) return;
  DestroyStickers();
  auto allowed = [this](CTKDockingPaneBase* pTarget, TKDockingDirection direction) {
    return !Refused(TKDockingPaneAction::Docking, pTarget, static_cast<LONG_PTR>(direction));
  };
  if (m_pStickerContainer) {
    // Refused directions stay out of the mask. kPartCompass is set from the start and later tells
    // HitTestStickers that the guide belongs to m_pStickerContainer and not to the top container.
    int parts = Sticker::kPartCompass;
    if (allowed(m_pStickerContainer, TKDockingDirection::Left)) parts |= Sticker::kPartLeft;
    if (allowed(m_pStickerContainer, TKDockingDirection::Right)) parts |= Sticker::kPartRight;
    if (allowed(m_pStickerContainer, TKDockingDirection::Top)) parts |= Sticker::kPartTop;
    if (allowed(m_pStickerContainer, TKDockingDirection::Bottom)) parts |= Sticker::kPartBottom;
    if (m_pStickerContainer != m_pManager->GetClientContainer() &&
        !Refused(TKDockingPaneAction::Attaching, m_pStickerContainer))
      parts |= Sticker::kPartCenter;
    const CSize size = Sticker::GetStickerSize(style, Sticker::kPartCompass);
    const CPoint centre = m_rcStickerContainer.CenterPoint();
    const CPoint corner(centre.x - size.cx / 2, centre.y - size.cy / 2);
    CreateSticker(CRect(corner, size), parts);
  }
  CTKDockingPaneBase* pTop = m_pManager->GetTopContainer();
  if (pTop) {
    const CRect rc = WindowRectOf(pTop->GetDockingSite() ? pTop->GetDockingSite()->GetSafeHwnd() : nullptr);
    const CRect rcTop = pTop->GetScreenRect().IsRectEmpty() ? rc : pTop->GetScreenRect();
    constexpr int kInset = 16;
    struct Edge {
      int part;
      TKDockingDirection direction;
    };
    const Edge edges[] = {{Sticker::kPartTop, TKDockingDirection::Top},
                          {Sticker::kPartLeft, TKDockingDirection::Left},
                          {Sticker::kPartBottom, TKDockingDirection::Bottom},
                          {Sticker::kPartRight, TKDockingDirection::Right}};
    for (const Edge& edge : edges) {
      if (!allowed(pTop, edge.direction)) continue;
      const CSize size = Sticker::GetStickerSize(style, edge.part);
      const int cx = rcTop.CenterPoint().x - size.cx / 2, cy = rcTop.CenterPoint().y - size.cy / 2;
      CPoint corner;
      // In a rectangle from 0 to 800, a guide 30 wide is centred at 400 - 15 = 385, and on the
      // right it starts at 800 - 16 - 30 = 754.
      if (edge.part == Sticker::kPartTop) corner = CPoint(cx, rcTop.top + kInset);
      if (edge.part == Sticker::kPartLeft) corner = CPoint(rcTop.left + kInset, cy);
      if (edge.part == Sticker::kPartBottom) corner = CPoint(cx, rcTop.bottom - kInset - size.cy);
      if (edge.part == Sticker::kPartRight) corner = CPoint(rcTop.right - kInset - size.cx, cy);
      CreateSticker(CRect(corner, size), edge.part);
    }
  }
  // Null is a real answer here (edge guides alone), so m_bStickersBuilt tells it apart from
  // nothing built.
  m_pStickersBuiltFor = m_pStickerContainer;
  m_bStickersBuilt = TRUE;
}

void CTKDockingPaneContext::CreateSticker(CRect rc, int nParts) {
  using Sticker = CTKDockingPaneContextStickerWnd;
  // A compass with all its parts refused has nothing to offer, so no window is made.
  if (nParts == 0 || nParts == Sticker::kPartCompass) return;
  auto* pSticker = new Sticker(nParts, StickerStyle());
  m_lstStickers.push_back(pSticker);
  HRGN& hRgn = m_mapStickerRegions[nParts];
  if (!hRgn) hRgn = pSticker->BuildRegion();
  CWnd* pOwner = m_pManager->GetSite();
  // Windows are owned by top-level windows, so a child site passes the part to its top-level
  // parent.
  if (pOwner && (pOwner->GetStyle() & WS_CHILD)) pOwner = pOwner->GetTopLevelParent();
  pSticker->Create(rc, pOwner, hRgn);
}

void CTKDockingPaneContext::DestroyStickers() {
  std::vector<CTKDockingPaneContextStickerWnd*> stickers;
  stickers.swap(m_lstStickers);
  for (CTKDockingPaneContextStickerWnd* pSticker : stickers) delete pSticker;
  m_bStickersBuilt = FALSE;
  m_pStickersBuiltFor = nullptr;
}

void CTKDockingPaneContext::FreeStickerRegions() {
  for (auto& [parts, hRgn] : m_mapStickerRegions)
    if (hRgn) ::DeleteObject(hRgn);
  m_mapStickerRegions.clear();
}

// An accepted guide replaces what FindTarget found; with no guide hit, those fields stay as they
// are.
void CTKDockingPaneContext::HitTestStickers(CPoint pt) {
  using Sticker = CTKDockingPaneContextStickerWnd;
  Sticker* pHit = nullptr;
  int part = 0;
  for (Sticker* pSticker : m_lstStickers) {
    // The first guide hit wins, and UpdateStickers creates the compass first, so it takes
    // precedence over an edge guide it overlaps.
    part = pSticker->HitTest(pt);
    if (part) {
      pHit = pSticker;
      break;
    }
  }
  if (pHit) {
    CTKDockingPaneBase* pTarget = (pHit->GetParts() & Sticker::kPartCompass) ? m_pStickerContainer
                                                                             : m_pManager->GetTopContainer();
    TKDockingDirection direction = TKDockingDirection::None;
    if (part == Sticker::kPartLeft) direction = TKDockingDirection::Left;
    if (part == Sticker::kPartRight) direction = TKDockingDirection::Right;
    if (part == Sticker::kPartTop) direction = TKDockingDirection::Top;
    if (part == Sticker::kPartBottom) direction = TKDockingDirection::Bottom;
    BOOL bAllowed = FALSE;
    if (pTarget && part == Sticker::kPartCenter) {
      bAllowed = !Refused(TKDockingPaneAction::Attaching, pTarget);
      if (bAllowed) {
        m_bAttach = TRUE;
        m_rcDocking = WindowRectOf(pTarget->GetPaneHwnd());
        if (m_rcDocking.IsRectEmpty()) m_rcDocking = pTarget->GetScreenRect();
      }
    } else if (pTarget && direction != TKDockingDirection::None) {
      bAllowed = !Refused(TKDockingPaneAction::Docking, pTarget, static_cast<LONG_PTR>(direction));
      if (bAllowed) m_rcDocking = DockingRectFor(direction, pTarget);
    }
    if (bAllowed) {
      m_pTarget = pTarget;
      m_direction = direction;
      m_bSideDocking = FALSE;
    } else {
      // A refused guide is not passed over: it clears the target, even one from FindTarget, and a
      // drop here floats the object if it may float.
      m_pTarget = nullptr;
      m_bAttach = FALSE;
      m_direction = TKDockingDirection::None;
      pHit = nullptr;
    }
  }
  for (Sticker* pSticker : m_lstStickers) pSticker->SetHighlighted(pSticker == pHit ? part : 0);
}

// ---- showing the place ---------------------------------------------------------------------------

void CTKDockingPaneContext::DrawPreview(BOOL bErase) {
  if (!m_bLooping && !m_pDC) return;
  if (!bErase && m_bLooping) {
    // With live floating the object itself shows where it would float.
    if (m_pManager->IsShowContentsWhileDragging() && !m_pTarget && m_bCanFloat && !m_bAttach &&
        !m_rcFloating.IsRectEmpty() && DrawLivePreview())
      return;
    // Reached when live floating gives way to a docking place, or when DrawLivePreview could not
    // float the object; the classic outline needs the desktop lock that live floating had
    // released.
    if (m_bLiveFloating) {
      m_bLiveFloating = FALSE;
      if (!m_bUseAlpha) LockDesktop();
    }
  }
  CRect rc(0, 0, 0, 0);
  if (!bErase) rc = m_pTarget ? m_rcDocking : m_bCanFloat ? m_rcFloating : CRect(0, 0, 0, 0);
  if (m_bUseAlpha)
    DrawAlphaPreview(rc);
  else
    DrawClassicPreview(rc);
}

void CTKDockingPaneContext::DrawAlphaPreview(CRect rc) {
  const BOOL bAttach = m_bAttach && !rc.IsRectEmpty();
  if (rc == m_rcLastPreview && bAttach == m_bLastAttach) return;
  m_rcLastPreview = rc;
  m_bLastAttach = bAttach;
  CWnd* pParent = m_pManager;
  if (!bAttach) {
    m_wndTabPreview.Close();
    m_wndPreview.ShowAt(rc, pParent, m_pfnSetLayeredWindowAttributes);
    return;
  }
  // Attached as a tab: the body and the tab in two windows.
  const int tabHeight = std::min<int>(20, rc.Height() / 2);
  // A 200 by 100 rectangle at the origin with tabs below gives a body of (0, 0, 200, 80) and a tab
  // of (5, 80, 55, 100). At a height of 30 the tab shrinks to 15.
  const int tabWidth = std::min<int>(50, rc.Width() - 5);
  CRect body = rc, tab;
  BOOL bTabsOnTop = FALSE;
  if (m_pTarget && m_pTarget->IsType(TKDockingPaneType::TabbedContainer)) {
    auto* pTabbed = static_cast<CTKDockingPaneTabbedContainer*>(m_pTarget);
    CTKTabPaintManager* pTabs = pTabbed->GetPaintManager();
    bTabsOnTop = pTabs && pTabs->GetPosition() == static_cast<int>(TKTabPosition::Top);
    if (bTabsOnTop) {
      // The container has a GetPaintManager of its own that answers the tab painter; the qualified
      // call reaches the docking one for the caption height. The tab sits below the caption and
      // the body begins under the tab.
      const int caption = pTabbed->IsCaptionVisible() && pTabbed->CTKDockingPaneBase::GetPaintManager()
                              ? pTabbed->CTKDockingPaneBase::GetPaintManager()->GetCaptionHeight()
                              : 0;
      tab = CRect(rc.left + 5, rc.top + caption, rc.left + 5 + tabWidth, rc.top + caption + tabHeight);
      body.top = tab.bottom;
    }
  }
  if (!bTabsOnTop) {
    body.bottom = rc.bottom - tabHeight;
    tab = CRect(rc.left + 5, body.bottom, rc.left + 5 + tabWidth, rc.bottom);
  }
  m_wndPreview.ShowAt(body, pParent, m_pfnSetLayeredWindowAttributes);
  m_wndTabPreview.ShowAt(tab, pParent, m_pfnSetLayeredWindowAttributes);
}

void CTKDockingPaneContext::DrawClassicPreview(CRect rc) {
  if (!m_pDC || rc == m_rcLastPreview) return;
  const CSize size(kOutlineWidth, kOutlineWidth);
  const CSize none(0, 0);
  // DrawDragRect inverts pixels, so drawing the old outline again removes it. This depends on
  // m_rcLastPreview being exactly what is on the screen; the first outline has nothing to remove
  // and passes null.
  if (m_rcLastPreview.IsRectEmpty()) {
    if (!rc.IsRectEmpty()) m_pDC->DrawDragRect(&rc, size, nullptr, size);
  } else {
    m_pDC->DrawDragRect(&rc, rc.IsRectEmpty() ? none : size, &m_rcLastPreview, size);
  }
  m_rcLastPreview = rc;
}

BOOL CTKDockingPaneContext::DrawLivePreview() {
  // Runs at the change from outline to live floating. While the desktop is locked its windows do
  // not paint, so the lock goes before the frame moves.
  if (!m_bLiveFloating) {
    m_bLiveFloating = TRUE;
    m_wndPreview.Close();
    m_wndTabPreview.Close();
    UnlockDesktop();
    m_rcLastPreview.SetRectEmpty();
    m_bLastAttach = FALSE;
  }
  // TRUE although nothing was shown: it keeps DrawPreview from drawing, and the loop stops at its
  // own test.
  if (!IsDraggedAlive()) return TRUE;
  CTKDockingPaneMiniWnd* pFrame = FrameOf(m_pDragged);
  if (m_pDragged->IsType(TKDockingPaneType::SplitterContainer) && pFrame) {
    ::SetWindowPos(pFrame->GetSafeHwnd(), nullptr, m_rcFloating.left, m_rcFloating.top, m_rcFloating.Width(),
                   m_rcFloating.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
  }
  // Docked until now: it floats at once, and the rest of the drag moves its
  // frame.
  CRect rc = m_rcFloating;
  if (rc.top < 0) rc.OffsetRect(0, -rc.top);
  CTKDockingPaneMiniWnd* pNew = FrameOf(m_pManager->FloatPane(m_pDragged, rc));
  if (!pNew || !pNew->GetTopContainer()) return FALSE;  // the outline shows instead
  pNew->ShowWindow(SW_SHOWNOACTIVATE);
  // The held panes now sit under this node, which is what IsDraggedAlive checks. When it is a
  // splitter container, later moves take the branch above and just shift the frame.
  m_pDragged = pNew->GetTopContainer();
  m_bLiveFloated = TRUE;
  InvalidateTargets();
  for (const CTKRefPtr<CTKDockingPane>& pPane : m_lstHeld) m_pManager->NotifyAction(TKDockingPaneAction::Floated, pPane.Get());
  return TRUE;
}

void CTKDockingPaneContext::PutBack() {
  // A pane closed meanwhile: nothing of the drag is touched.
  if (!IsDraggedAlive()) return;
  // An object that live floating took out of its docked place goes through ToggleDocking; a frame
  // that was dragged whole gets its recorded rectangle back further down.
  if (m_bLiveFloated) {
    m_bLiveFloated = FALSE;
    m_pManager->ToggleDocking(m_pDragged);
    m_pManager->RecalcFrameLayout(nullptr, FALSE);
    return;
  }
  CTKDockingPaneMiniWnd* pFrame = FrameOf(m_pDragged);
  if (!pFrame || !m_pDragged->IsType(TKDockingPaneType::SplitterContainer) || m_rcFrameStart.IsRectEmpty()) return;
  CRect rc;
  ::GetWindowRect(pFrame->GetSafeHwnd(), &rc);
  if (rc != m_rcFrameStart)
    ::SetWindowPos(pFrame->GetSafeHwnd(), nullptr, m_rcFrameStart.left, m_rcFrameStart.top, m_rcFrameStart.Width(),
                   m_rcFrameStart.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- the drop ------------------------------------------------------------------------------------

void CTKDockingPaneContext::Drop() {
  // Plain pointers are enough: the references in m_lstHeld are released after Track, and so after
  // this method, has returned.
  std::vector<CTKDockingPane*> panes;
  for (const CTKRefPtr<CTKDockingPane>& pPane : m_lstHeld) panes.push_back(pPane.Get());
  CTKDockingPaneBase* pTarget = m_pTarget;
  TKDockingPaneAction done;
  // Attaching, side docking and plain docking all set m_pTarget; the two flags tell them apart, so
  // plain docking is tested after both.
  if (m_bAttach && pTarget) {
    m_pManager->AttachPane(m_pDragged, pTarget);
    done = TKDockingPaneAction::Attached;
  } else if (m_bSideDocking && pTarget) {
    // The panel's rectangle is relative to the area the side panels lie over.
    CRect rc = m_rcDocking;
    const CRect rcClient = pTarget->GetScreenRect();
    // With the client at 200 and a left margin of 4, a panel aligned at 204 becomes 0, since
    // HitTestFrameEdges measured against the same reduced area.
    rc.OffsetRect(-(rcClient.left + m_pManager->m_rcSideDockingMargin.left),
                  -(rcClient.top + m_pManager->m_rcSideDockingMargin.top));
    if (CTKDockingPaneSidePanel* pPanel = SidePanelOf(m_pDragged))
      pPanel->SetPanelRect(m_direction, rc);
    else
      m_pManager->DockSidePanel(m_pDragged, m_direction, rc);
    done = TKDockingPaneAction::Docked;
  } else if (pTarget) {
    // The direction is mirrored for DockPane alone; the owner is told m_direction as it was found.
    TKDockingDirection direction = m_pManager->MirrorDirection(m_direction);
    m_pManager->DockPane(m_pDragged, direction, pTarget);
    if (CTKDockingPaneMiniWnd* pFrame = FrameOf(pTarget))
      ::SetWindowPos(pFrame->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    done = TKDockingPaneAction::Docked;
  } else if (m_bCanFloat && !m_rcFloating.IsRectEmpty()) {
    CRect rc = m_rcFloating;
    const CRect rcWork = WorkAreaOf(rc);
    // Moves a frame dropped partly above the work area down until its top edge can be reached.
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
    // With no target and no leave to float, the object stays as it is and the owner hears nothing.
    return;
  }
  // The frame shows the new arrangement at once, not at some later idle time.
  m_pManager->RecalcFrameLayout(nullptr, FALSE);
  // The target goes to the owner only while it is still a node of the layout.
  const CTKDockingPaneBaseList& nodes = m_pManager->GetNodeList();
  if (std::find(nodes.begin(), nodes.end(), pTarget) == nodes.end()) pTarget = nullptr;
  for (CTKDockingPane* pPane : panes) m_pManager->NotifyAction(done, pPane, pTarget, static_cast<LONG_PTR>(m_direction));
}
