// The bar between two children of a splitter container: its cursor, its
// tracking bounds and the drag that moves space from one child to the other.
#include <algorithm>

#include "platform/framework/afxmsg.h"
#include "platform/window/captureloop.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/common/splittertracker.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpaneres.h"
#include "toolkit/docking/dockingpanesplittercontainer.h"

// Painting has two entries, WM_PAINT and WM_PRINTCLIENT, and both end in the paint manager's
// DrawSplitter. A press of the left button runs the whole drag inside OnLButtonDown, so the map
// needs no entries for mouse moves or the button's release.
BEGIN_MESSAGE_MAP(CTKDockingPaneSplitterWnd, CWnd)
ON_WM_PAINT()
ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
ON_WM_ERASEBKGND()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

// The first pane below a node: the one the splitter actions are told about.
CTKDockingPane* FirstPaneOf(CTKDockingPaneBase* pNode) {
  CTKDockingPaneBaseList panes;
  pNode->FindPane(TKDockingPaneType::Pane, &panes);
  // The cast holds because the search asked for nodes of type Pane; a container without panes
  // gives null, which the caller passes on to the notifications.
  return panes.empty() ? nullptr : static_cast<CTKDockingPane*>(panes.front());
}

}  // namespace

CTKDockingPaneSplitterWnd::CTKDockingPaneSplitterWnd() = default;

CTKDockingPaneSplitterWnd::~CTKDockingPaneSplitterWnd() {
  if (m_hWnd) DestroyWindow();
}

// The bar starts with an empty rectangle and gets its place from a later layout. Its bHorizontal
// describes the bar itself, lying between stacked children, while the container's IsHorizontal
// means children side by side; the tracking code below asks the container.
BOOL CTKDockingPaneSplitterWnd::Create(CTKDockingPaneManager* pManager, BOOL bHorizontal, CWnd* pParent) {
  m_pManager = pManager;
  m_bHorizSplitter = bHorizontal;
  m_hCursor = GetResourceManager()->LoadCursor(bHorizontal ? TK_IDC_DOCKINGPANE_HSPLITBAR : TK_IDC_DOCKINGPANE_VSPLITBAR);
  return CreateEx(0, kWindowClass, u"Splitter", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                  CRect(0, 0, 0, 0), pParent, 0);
}

// The three pointers are stored without taking a reference. A bar that has no container still
// paints, but it offers no resize cursor and ignores the mouse.
void CTKDockingPaneSplitterWnd::Init(CTKDockingPaneSplitterContainer* pContainer, CTKDockingPaneBase* pFirst,
                                     CTKDockingPaneBase* pSecond) {
  m_pContainer = pContainer;
  m_pFirst = pFirst;
  m_pSecond = pSecond;
}

// BeginPaint and EndPaint run even without a paint manager, because they validate the update
// region; otherwise WM_PAINT would keep coming back.
void CTKDockingPaneSplitterWnd::OnPaint() {
  PAINTSTRUCT ps;
  CDC* pDC = BeginPaint(&ps);
  if (m_pManager && m_pManager->GetPaintManager()) m_pManager->GetPaintManager()->DrawSplitter(pDC, this);
  EndPaint(&ps);
}

LRESULT CTKDockingPaneSplitterWnd::OnPrintClient(WPARAM wParam, LPARAM) {
  if (m_pManager && m_pManager->GetPaintManager())
    m_pManager->GetPaintManager()->DrawSplitter(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), this);
  return 1;
}

// Reports the background as erased, which leaves all drawing to the paint handler and avoids a
// flash between the two.
BOOL CTKDockingPaneSplitterWnd::OnEraseBkgnd(CDC*) { return TRUE; }

// The union spans both neighbours and the gap between them, in screen coordinates.
CRect CTKDockingPaneSplitterWnd::GetNeighboursRect() const {
  CRect rc;
  const CRect rcFirst = m_pFirst->GetScreenRect(), rcSecond = m_pSecond->GetScreenRect();
  rc.UnionRect(rcFirst, rcSecond);
  return rc;
}

// Starts from the minimum sizes of both neighbours, then narrows the range by their maximum sizes.
// For a span of 0 to 400, a gap of 4, a manager minimum of 30 and neighbour minimums of 50 and 20,
// low is 50 and high is 400 - 34 = 366.
BOOL CTKDockingPaneSplitterWnd::GetTrackingBounds(int* pLow, int* pHigh) const {
  if (!m_pContainer || !m_pFirst || !m_pSecond || !m_pManager) return FALSE;
  const BOOL bHoriz = m_pContainer->IsHorizontal();
  const CRect rcUnion = GetNeighboursRect();
  const int start = bHoriz ? rcUnion.left : rcUnion.top;
  const int end = bHoriz ? rcUnion.right : rcUnion.bottom;
  const int extent = end - start;
  CTKDockingPanePaintManager* pPaintManager = m_pManager->GetPaintManager();
  const int gap = pPaintManager ? pPaintManager->GetSplitterGap() : 0;
  const int minimum = m_pManager->m_nSplitterMinSize;
  MINMAXINFO first, second;
  m_pFirst->GetMinMaxInfo(&first);
  m_pSecond->GetMinMaxInfo(&second);
  const int firstMin = bHoriz ? first.ptMinTrackSize.x : first.ptMinTrackSize.y;
  const int firstMax = bHoriz ? first.ptMaxTrackSize.x : first.ptMaxTrackSize.y;
  const int secondMin = bHoriz ? second.ptMinTrackSize.x : second.ptMinTrackSize.y;
  const int secondMax = bHoriz ? second.ptMaxTrackSize.x : second.ptMaxTrackSize.y;
  int low = start + std::max(minimum, firstMin);
  // The bar itself takes the gap out of the second neighbour's side: the
  // minimum holds for the second neighbour as it does for the first.
  int high = end - (std::max(minimum, secondMin) + gap);
  // A maximum only matters when it is smaller than the span, and the test also keeps very large
  // maximums out of the sums. In the example above, a first maximum of 200 lowers high to 200, and
  // a second maximum of 300 raises low to 400 - 304 = 96.
  if (firstMax < extent) high = std::min(high, start + firstMax);
  if (secondMax < extent) low = std::max(low, end - (secondMax + gap));
  *pLow = low;
  *pHigh = high;
  // Equal bounds count as immovable too, and a TRUE result guarantees the ordered range that the
  // clamp in TrackLive needs.
  return low < high;
}

// Needs the container, the manager and both neighbours to be set. It only changes docking sizes;
// the caller has to recalculate the layout to make the change visible.
void CTKDockingPaneSplitterWnd::ApplyPosition(int position) {
  const BOOL bHoriz = m_pContainer->IsHorizontal();
  const CRect rcUnion = GetNeighboursRect();
  const int start = bHoriz ? rcUnion.left : rcUnion.top;
  const int extent = bHoriz ? rcUnion.Width() : rcUnion.Height();
  if (extent <= 0) return;
  CTKDockingPanePaintManager* pPaintManager = m_pManager->GetPaintManager();
  const int gap = pPaintManager ? pPaintManager->GetSplitterGap() : 0;
  const int overlap = pPaintManager ? pPaintManager->GetSplitterOverlap() : 0;
  CSize szFirst = m_pFirst->GetDockingSize(), szSecond = m_pSecond->GetDockingSize();
  const double total = static_cast<double>(bHoriz ? szFirst.cx + szSecond.cx : szFirst.cy + szSecond.cy);
  // Adding the gap makes one pixel of movement worth one unit when the sizes match the screen.
  // With sizes 196 and 200, a gap of 4, an extent of 400 and no overlap, a bar 100 from the start
  // gives 400 * 100 / 400 = 100 for the first.
  double first = static_cast<double>(static_cast<long long>((total + gap) * (position + overlap - start) / extent));
  // In a right-to-left layout the measured distance belongs to the second neighbour, so the shares
  // swap: 100 of 396 becomes 296.
  if (bHoriz && m_pManager->IsLayoutRTL()) first = total - first;
  // The second size is the remainder, so rounding never changes the sum of the two.
  const LONG nFirst = static_cast<LONG>(first), nSecond = static_cast<LONG>(total) - nFirst;
  (bHoriz ? szFirst.cx : szFirst.cy) = nFirst;
  (bHoriz ? szSecond.cx : szSecond.cy) = nSecond;
  m_pFirst->SetDockingSize(szFirst);
  m_pSecond->SetDockingSize(szSecond);
}

// The resize cursor appears only where a press would start a drag; otherwise default handling
// decides.
BOOL CTKDockingPaneSplitterWnd::OnSetCursor(CWnd*, UINT, UINT) {
  int low = 0, high = 0;
  if (m_pContainer && m_pManager && !m_pManager->m_bLockSplitters && GetTrackingBounds(&low, &high) && m_hCursor) {
    ::SetCursor(m_hCursor);
    return TRUE;
  }
  return static_cast<BOOL>(Default());
}

void CTKDockingPaneSplitterWnd::OnLButtonDown(UINT, CPoint point) {
  if (!m_pContainer || !m_pManager || m_pManager->m_bLockSplitters) return;
  int low = 0, high = 0;
  if (!GetTrackingBounds(&low, &high)) return;
  // What a handler run inside the loop may free is held, and the bar checks
  // that it still exists (its container did not rebuild the bars) before it
  // touches its own members again.
  CTKDockingPaneManager* pManager = m_pManager;
  CTKDockingPaneSplitterContainer* pContainer = m_pContainer;
  const CTKRefPtr holdContainer(pContainer);
  CTKDockingPane* pPane = FirstPaneOf(pContainer);
  const CTKRefPtr holdPane(pPane);
  const unsigned generation = pContainer->GetSplittersGeneration();
  // A nonzero answer from the notification cancels the drag, and then no SplitterResized follows.
  if (!pManager->NotifyAction(TKDockingPaneAction::SplitterResizing, pPane, pContainer) &&
      generation == pContainer->GetSplittersGeneration()) {
    // The sizes the user sees become the docking sizes the drag shares out.
    const BOOL bHoriz = pContainer->IsHorizontal();
    for (CTKDockingPaneBase* pChild : pContainer->GetChildren()) {
      // Empty children keep their stored size, since they have no visible extent to take over.
      if (pChild->IsEmpty()) continue;
      const CRect rc = pChild->GetPaneWindowRect();
      CSize sz = pChild->GetDockingSize();
      (bHoriz ? sz.cx : sz.cy) = bHoriz ? rc.Width() : rc.Height();
      pChild->SetDockingSize(sz);
    }
    // The tracker lays out once, after the drag is accepted; the live variant lays out again on
    // each mouse move.
    if (pManager->m_bUseSplitterTracker) {
      CRect rcBar;
      GetWindowRect(&rcBar);
      CRect rcAvail = rcBar;
      if (bHoriz) {
        rcAvail.left = low;
        rcAvail.right = high;
      } else {
        rcAvail.top = low;
        rcAvail.bottom = high;
      }
      CPoint ptScreen = point;
      ClientToScreen(&ptScreen);
      CTKSplitterTracker tracker;
      const BOOL bAccepted = tracker.Track(this, rcAvail, rcBar, ptScreen, bHoriz);
      // ApplyPosition reads the bar's members, so it must not run if the bars were rebuilt during
      // tracking.
      if (bAccepted && generation == pContainer->GetSplittersGeneration()) {
        ApplyPosition(bHoriz ? rcBar.left : rcBar.top);
        pManager->RecalcFrameLayout(pContainer, TRUE);
      }
    } else {
      TrackLive(point, low, high);
    }
    // Sent after a cancelled or interrupted drag as well; it uses only local variables because the
    // bar may be gone by now.
    pManager->NotifyAction(TKDockingPaneAction::SplitterResized, pPane, pContainer);
  }
}

void CTKDockingPaneSplitterWnd::TrackLive(CPoint point, int low, int high) {
  CTKDockingPaneSplitterContainer* pContainer = m_pContainer;
  CTKDockingPaneManager* pManager = m_pManager;
  const unsigned generation = pContainer->GetSplittersGeneration();
  const BOOL bHoriz = pContainer->IsHorizontal();
  CRect rcBar;
  GetWindowRect(&rcBar);
  CPoint ptStart = point;
  ClientToScreen(&ptStart);
  // Keeps the grabbed point under the pointer: with the bar at 200 and the press at 203 the offset
  // is -3, so a pointer at 250 puts the bar at 247.
  const int offset = bHoriz ? rcBar.left - ptStart.x : rcBar.top - ptStart.y;
  const HWND hWnd = m_hWnd;
  pv::CaptureLoop loop(hWnd, pv::CaptureRules{.check = pv::CaptureCheck::BeforeEachMessage});
  // Pending paints first, so that the panes are drawn before they move.
  MSG paint;
  while (::PeekMessageW(&paint, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) ::DispatchMessageW(&paint);
  // A handler may rebuild the container's splitters: the drag ends then.
  const auto sameSplitters = [&] { return generation == pContainer->GetSplittersGeneration(); };
  auto onMessage = [&](MSG& msg) {
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == hWnd) {
      // The casts keep the sign, as a captured pointer can lie left of or above the bar: a low
      // word of 65531 means -5.
      CPoint pt(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
      ::ClientToScreen(hWnd, &pt);
      ApplyPosition(std::clamp((bHoriz ? pt.x : pt.y) + offset, low, high));
      pManager->RecalcFrameLayout(pContainer, FALSE);
    } else {
      ::DispatchMessageW(&msg);
    }
    // Compares through the container and a captured number, not through the bar, which the
    // dispatched message or the layout may have destroyed.
    return sameSplitters() ? pv::CaptureStep::Swallow : pv::CaptureStep::Stop;
  };
  // Dispatching the pending paints above can already have rebuilt the bars, in which case the loop
  // is not entered.
  if (sameSplitters()) loop.Run(onMessage);
  loop.ReleaseCapture();
}
