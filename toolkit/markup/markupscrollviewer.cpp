// The scroll viewer, its bars and the gripper.
#include "toolkit/markup/markupscrollviewer.h"

#include <algorithm>

#include "platform/gdi/syscolors.h"
#include "platform/gdi/wingdi.h"
#include "platform/window/winuser.h"
#include "toolkit/common/winthemewrapper.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/markup/markupconverters.h"
#include "toolkit/markup/markupdrawingcontext.h"
#include "toolkit/markup/markuplayoutmath.h"

// Scrolls one piece of content under up to two bars, drawing the bars and handling their mouse
// input itself. A press on a bar runs a nested message loop in TrackMouse, which turns mouse and
// timer messages into scroll commands. The commands go to the viewer's ScrollBy, which only
// changes an offset and asks for a new arrange. That arrange corrects the offset, hands the bar
// its new range and position, and shifts the content, so the viewer's two offsets are the state
// the bars follow. Measuring comes first, since it decides which bars exist.
TK_DEFINE_MARKUPCLASS(CTKMarkupScrollBar)
TK_DEFINE_MARKUPCLASS(CTKMarkupScrollBarGripper)
TK_DEFINE_MARKUPCLASS(CTKMarkupScrollViewer)

CTKMarkupDependencyProperty* CTKMarkupScrollViewer::m_pVerticalScrollBarVisibilityProperty = nullptr;
CTKMarkupDependencyProperty* CTKMarkupScrollViewer::m_pHorizontalScrollBarVisibilityProperty = nullptr;

namespace {

// Offered as a measuring extent, this means no limit. MeasureOverride tests for it before taking a
// bar's thickness off, because a reduced value would no longer be recognised as unlimited.
constexpr int kUnbounded = 2147483647;
constexpr int kLineStep = 16;
constexpr int kWheelStep = 48;

// Scroll commands, as the system's scroll bars send them.
enum {
  kLineUp = 0,
  kLineDown = 1,
  kPageUp = 2,
  kPageDown = 3,
  kThumbPosition = 4,
  kThumbTrack = 5,
  kTop = 6,
  kBottom = 7,
  kEndScroll = 8
};

bool IsMouseMessage(UINT nMessage) { return nMessage >= WM_MOUSEFIRST && nMessage <= WM_MOUSELAST; }

// Sets a bar to a content `content` long in a view `view` long, the offset
// first brought back so that no room is left past the content's end, and
// places the bar in rc.
void ArrangeBar(CTKMarkupScrollBar* pBar, int& nOffset, int content, int view, const RECT& rc) {
  // nOffset is the viewer's own field, so the correction also governs where the content goes. With
  // content 1000, view 300 and offset 800, 1000 < 1100 and the offset becomes 700; content shorter
  // than the view gives 0. The sum is made in 64 bits so that it can't overflow.
  if (nOffset > 0 && content < static_cast<long long>(view) + nOffset) nOffset = std::max(MarkupSub(content, view), 0);
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  // nMax is inclusive: content 1000 gives the range 0 to 999. A view squeezed below zero by the
  // bars must not reach the unsigned nPage, where it would turn into a huge page.
  si.nMin = 0, si.nMax = content - 1, si.nPage = static_cast<UINT>(std::max(view, 0)), si.nPos = nOffset;
  // The numbers go in before the bar is arranged, because its layout places the thumb from them.
  pBar->UpdateScrollInfo(si);
  pBar->Arrange(rc);
}

}  // namespace

// ---- scroll bar --------------------------------------------------------------------------------

CTKMarkupScrollBar::CTKMarkupScrollBar() : m_pTheme(new CTKWinThemeWrapper(TRUE)) { m_si.cbSize = sizeof(m_si); }

CTKMarkupScrollBar::~CTKMarkupScrollBar() {
  delete m_pTracking;
  delete m_pTheme;
}

void CTKMarkupScrollBar::UpdateScrollInfo(const SCROLLINFO& si) {
  // ArrangeBar calls this on each arrange of the viewer; unchanged numbers must not ask for yet
  // another arrange. nMin is not compared, as ArrangeBar passes 0 for it.
  if (si.nMax == m_si.nMax && si.nPage == m_si.nPage && si.nPos == m_si.nPos) return;
  m_si = si;
  InvalidateArrange();
}

void CTKMarkupScrollBar::SendScrollCommand(int nCommand, int nValue) {
  // A bar dropped by ReleaseScrollBar has no logical parent, so commands it still sends from a
  // running tracking loop go nowhere.
  if (auto* pViewer = MarkupDynamicCast<CTKMarkupScrollViewer>(GetLogicalParent()))
    pViewer->ScrollBy(m_nOrientation, nCommand, nValue);
}

BOOL CTKMarkupScrollBar::IsScrollEnabled() const {
  // Counts the positions of an inclusive range: 0 to 999 is 1000, more than a page of 300, so the
  // bar is live. Content exactly as long as the page leaves nothing to scroll. The 64-bit
  // arithmetic keeps the + 1 from overflowing.
  return static_cast<long long>(m_si.nMax) - m_si.nMin + 1 > static_cast<long long>(m_si.nPage);
}

SIZE CTKMarkupScrollBar::MeasureOverride(CTKMarkupDrawingContext*, int, int) {
  // Only the thickness is asked for; the length comes from the rectangle the viewer arranges the
  // bar in.
  if (m_nOrientation) return SIZE{::GetSystemMetrics(SM_CXVSCROLL), 0};
  return SIZE{0, ::GetSystemMetrics(SM_CYHSCROLL)};
}

SIZE CTKMarkupScrollBar::ArrangeOverride(int cx, int cy) {
  CalcScrollBarLayout(RECT{0, 0, cx, cy});
  return SIZE{cx, cy};
}

// Splits the bar along its axis into arrow, track and arrow, and places the thumb. For a vertical
// bar 300 long with 17-pixel arrows, range 0 to 999, page 300 and position 350: the track runs
// from 17 to 283, the thumb is 266 * 300 / 1000 = 80 long, the free travel is 186, and the thumb
// starts at 17 + 350 * 186 / 700 = 110 and ends at 190.
void CTKMarkupScrollBar::CalcScrollBarLayout(const RECT& rc) {
  TKMARKUPSCROLLBARLAYOUT& l = m_layout;
  l.bVertical = m_nOrientation != 0;
  l.rcBar = rc;
  if (l.bVertical) {
    l.nStart = rc.top, l.nEnd = rc.bottom, l.nAcrossStart = rc.left, l.nAcrossEnd = rc.right;
  } else {
    l.nStart = rc.left, l.nEnd = rc.right, l.nAcrossStart = rc.top, l.nAcrossEnd = rc.bottom;
  }
  const int nMetric = ::GetSystemMetrics(l.bVertical ? SM_CYVSCROLL : SM_CXHSCROLL);
  int a = nMetric;
  l.nThumbLength = nMetric;
  l.nMin = m_si.nMin, l.nMax = m_si.nMax, l.nPage = static_cast<int>(m_si.nPage), l.nPos = m_si.nPos;
  // On a short bar the arrows shrink to half the length each, so they never overlap. The thumb
  // isn't shrunk with them, so the free travel worked out below can be negative.
  a = std::min(a, (l.nEnd - l.nStart) / 2);
  l.nFirstArrowEnd = l.nStart + a;
  l.nSecondArrowStart = l.nEnd - a;
  const int nRange = l.nMax - l.nMin + 1;
  // Without a page the thumb keeps the system arrow length. Otherwise it is proportional but at
  // least 16 pixels, so it can still be grabbed in very long content.
  if (l.nPage != 0 && nRange != 0)
    l.nThumbLength =
        std::max(::MulDiv(l.nSecondArrowStart - l.nFirstArrowEnd, l.nPage, nRange), std::max(nMetric / 2, 16));
  l.nTravelStart = l.nStart + a;
  l.nFreeTravel = l.nEnd - (l.nTravelStart + a + l.nThumbLength);
  const int p = l.nPage ? l.nPage : 1;
  // A page covering the whole range would make the divisor zero, for which MulDiv returns -1 and
  // would put the thumb one pixel off.
  if (nRange == p) l.nThumbStart = l.nTravelStart;
  else l.nThumbStart = l.nTravelStart + ::MulDiv(l.nPos - l.nMin, l.nFreeTravel, nRange - p);
  l.nThumbEnd = l.nThumbStart + l.nThumbLength;
}

RECT CTKMarkupScrollBar::AlongRect(int nFrom, int nTo) const {
  const TKMARKUPSCROLLBARLAYOUT& l = m_layout;
  if (l.bVertical) return RECT{l.nAcrossStart, nFrom, l.nAcrossEnd, nTo};
  return RECT{nFrom, l.nAcrossStart, nTo, l.nAcrossEnd};
}

// The tests run from the start of the bar to its end, each relying on the ones before it; a pixel
// on a boundary belongs to the later part. A disabled bar has no parts, so it neither highlights
// nor reacts.
int CTKMarkupScrollBar::HitTestPart(int x, int y) const {
  const TKMARKUPSCROLLBARLAYOUT& l = m_layout;
  const POINT pt{x, y};
  if (!IsScrollEnabled() || !::PtInRect(&l.rcBar, pt)) return kPartNone;
  const int c = l.bVertical ? y : x;
  if (c < l.nFirstArrowEnd) return kPartFirstArrow;
  if (c >= l.nSecondArrowStart) return kPartSecondArrow;
  if (c < l.nThumbStart) return kPartPageBefore;
  if (c < l.nThumbEnd) return kPartThumb;
  return kPartPageAfter;
}

// The inverse of the thumb placement in CalcScrollBarLayout: nPixel is where the thumb starts, not
// where the pointer is. In the example there, pixel 110 gives 700 * 93 / 186 = 350.
int CTKMarkupScrollBar::PosFromPixel(int nPixel) const {
  const TKMARKUPSCROLLBARLAYOUT& l = m_layout;
  if (nPixel < l.nTravelStart) return l.nMin;
  if (nPixel < l.nTravelStart + l.nFreeTravel) {
    if (l.nFreeTravel == 0) return l.nMin - 1;
    return l.nMin + ::MulDiv(l.nMax - l.nMin - (l.nPage ? l.nPage - 1 : 0), nPixel - l.nTravelStart, l.nFreeTravel);
  }
  // At or past the end of the travel the result is the last position that still fills the page:
  // 999 - 300 + 1 = 700.
  return l.nPage ? l.nMax - l.nPage + 1 : l.nMax;
}

void CTKMarkupScrollBar::Redraw() { InvalidateVisual(); }

void CTKMarkupScrollBar::OnMouseMove(CTKMarkupMouseEventArgs* e) {
  const POINT pt = e->GetPosition(this);
  const int nPart = HitTestPart(pt.x, pt.y);
  // Repaints only when the pointer crosses into another part, not on each move.
  if (nPart != m_layout.nActivePart) {
    m_layout.nActivePart = nPart;
    Redraw();
  }
  e->m_bHandled = TRUE;
}

void CTKMarkupScrollBar::OnMouseLeave(CTKMarkupMouseEventArgs* e) {
  if (m_layout.nActivePart != kPartNone) {
    m_layout.nActivePart = kPartNone;
    Redraw();
  }
  CTKMarkupControl::OnMouseLeave(e);
}

void CTKMarkupScrollBar::OnMouseLeftButtonDown(CTKMarkupMouseButtonEventArgs* e) {
  e->m_bHandled = TRUE;
  // TrackMouse dispatches messages while it runs, so a second press can arrive during a tracking
  // and must not start another one.
  if (!IsScrollEnabled() || m_pTracking || !GetMarkupContext()) return;
  TrackMouse(GetMarkupContext()->GetHostWindow(), e->GetPosition(this), ::GetKeyState(VK_SHIFT) < 0);
}

POINT CTKMarkupScrollBar::CursorInBar() const {
  POINT pt{};
  ::GetCursorPos(&pt);
  if (m_pTracking && m_pTracking->hWnd) ::ScreenToClient(m_pTracking->hWnd, &pt);
  const RECT rc =
      GetMarkupContext() ? GetMarkupContext()->GetElementRect(const_cast<CTKMarkupScrollBar*>(this)) : RECT{};
  return POINT{pt.x - rc.left, pt.y - rc.top};
}

// Runs one press from button down to release and returns only then. It picks the pressed part and
// its command, takes the capture, then pumps messages itself. EndTracking only marks the end and
// gives up the capture; the tracking record is deleted here, so the helpers can go on using it
// after sending a command.
void CTKMarkupScrollBar::TrackMouse(HWND hWnd, POINT pt, BOOL bShift) {
  CTKMarkupContext* pContext = GetMarkupContext();
  TKMARKUPSCROLLBARLAYOUT& l = m_layout;
  AddRef();  // the commands may rebuild the viewer's bars
  // Dispatched messages can do anything, including dropping the context, which is still used after
  // the loop.
  pContext->AddRef();
  m_pTracking = new TRACKING();
  TRACKING& t = *m_pTracking;
  t.hWnd = hWnd;
  t.pLayout = &l;
  const int c = l.bVertical ? pt.y : pt.x;
  t.rcTrack = AlongRect(l.nStart, l.nEnd);
  bool bDrag = false;
  // The order matches HitTestPart: the arrows win over a thumb that reaches into them on a very
  // short bar.
  if (c < l.nFirstArrowEnd) {
    l.nActivePart = kPartFirstArrow;
    t.nCommand = kLineUp;
    t.rcTrack = AlongRect(l.nStart, l.nFirstArrowEnd);
  } else if (c < l.nSecondArrowStart && c < l.nThumbStart) {
    l.nActivePart = kPartPageBefore;
    t.nCommand = kPageUp;
    t.rcTrack = AlongRect(l.nFirstArrowEnd, l.nThumbStart);
    // With Shift held, a press in a page area doesn't page but brings the thumb to the pointer and
    // drags it from there.
    bDrag = bShift;
  } else if (c < l.nSecondArrowStart && c < l.nThumbEnd) {
    l.nActivePart = kPartThumb;
    bDrag = true;
  } else if (c < l.nSecondArrowStart) {
    l.nActivePart = kPartPageAfter;
    t.nCommand = kPageDown;
    t.rcTrack = AlongRect(l.nThumbEnd, l.nSecondArrowStart);
    bDrag = bShift;
  } else {
    l.nActivePart = kPartSecondArrow;
    t.nCommand = kLineDown;
    t.rcTrack = AlongRect(l.nSecondArrowStart, l.nEnd);
  }
  bool bRun = true;
  if (bDrag) {
    // A thumb as long as the track has nowhere to go, so the loop is skipped and only the cleanup
    // below runs.
    if (l.nThumbLength >= l.nSecondArrowStart - l.nFirstArrowEnd) {
      bRun = false;
    } else {
      l.nActivePart = kPartThumb;
      t.nCommand = kThumbPosition;
      // Where the drag stays live: the bar widened across by eight times its
      // width and lengthened by twice the system thumb size at each end.
      RECT rc = l.rcBar;
      if (l.bVertical) ::InflateRect(&rc, 8 * (rc.right - rc.left), 2 * ::GetSystemMetrics(SM_CYVTHUMB));
      else ::InflateRect(&rc, 2 * ::GetSystemMetrics(SM_CXHTHUMB), 8 * (rc.bottom - rc.top));
      t.rcTrack = rc;
      // TrackThumb returns the thumb to this pixel while the pointer is outside the live area.
      l.nDragStart = l.nThumbStart;
      t.nLastPixel = l.nThumbStart;
      t.nTrackPos = t.nNewPos = m_si.nPos;
      // Added to the pointer to get the thumb's start. Pressing at 130 on a thumb starting at 110
      // gives -20, so a move to 140 puts the start at 120 and the thumb doesn't jump. With Shift,
      // an 80-pixel thumb gives -40, centring it on the pointer.
      t.nDragOffset = bShift ? -(l.nThumbLength / 2) : l.nThumbStart - c;
      t.bDragging = TRUE;
    }
  }
  if (bRun) {
    // The capture must be held before the loop, whose condition ends it as soon as either the
    // window or this element loses it.
    pContext->SetCapture(this);
    if (t.bDragging) {
      SendScrollCommand(kThumbTrack, m_si.nPos);
      // For a plain drag the computed pixel equals the last one and nothing moves; for a Shift
      // press this is the jump to the pointer.
      TrackThumb(WM_LBUTTONDOWN, pt.x, pt.y);
    } else {
      TrackPart(WM_LBUTTONDOWN, pt.x, pt.y);
    }
    MSG msg{};
    while (m_pTracking && ::GetCapture() == hWnd && pContext->GetCapturedElement() == this) {
      if (!::GetMessageW(&msg, nullptr, 0, 0)) {
        // The quit message has been taken off the queue here, so it is posted again for the outer
        // loop, unless its lParam says that only this loop was to end.
        if (msg.lParam != PV_DRY_CANCEL) ::PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      // The host window may have been destroyed by a message dispatched in the previous round.
      if (!::IsWindow(hWnd)) break;
      if (msg.message == WM_TIMER && msg.hwnd == hWnd && msg.wParam == kRepeatTimerId) {
        OnRepeatTimer();
      } else if (IsMouseMessage(msg.message)) {
        // Uses the message's screen position, because the coordinates in lParam are relative to
        // whichever window received it. The bar's rectangle is fetched anew each time, since
        // scrolling may lay things out again.
        POINT ptScreen = msg.pt;
        ::ScreenToClient(hWnd, &ptScreen);
        const RECT rcBar = pContext->GetElementRect(this);
        const int x = ptScreen.x - rcBar.left, y = ptScreen.y - rcBar.top;
        if (m_pTracking && m_pTracking->bDragging) TrackThumb(msg.message, x, y);
        else TrackPart(msg.message, x, y);
      } else {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
    }
    // Capture taken away (or the loop ended otherwise): the tracking ends as a release would.
    if (m_pTracking && m_pTracking->nCommand != -1) EndTracking();
  }
  if (::IsWindow(hWnd)) ::KillTimer(hWnd, kRepeatTimerId);
  delete m_pTracking;
  m_pTracking = nullptr;
  if (::IsWindow(hWnd)) {
    const POINT ptCursor = CursorInBar();
    l.nActivePart = HitTestPart(ptCursor.x, ptCursor.y);
    Redraw();
  }
  pContext->Release();
  Release();
}

// Handles a held arrow or page area. Because a page area ends at the current thumb, paging stops
// once the thumb reaches the pointer. In the layout example, a press at 50 pages up from 350 to
// 50; after the next layout the thumb starts at 30, the area is 17 to 30, and the pointer is
// outside it.
void CTKMarkupScrollBar::TrackPart(UINT nMessage, int x, int y) {
  if (!m_pTracking) return;
  TRACKING& t = *m_pTracking;
  TKMARKUPSCROLLBARLAYOUT& l = m_layout;
  if (nMessage != WM_NULL && !IsMouseMessage(nMessage)) return;
  // The page areas end at the thumb wherever it has got to.
  if (t.nCommand == kPageUp) {
    (l.bVertical ? t.rcTrack.bottom : t.rcTrack.right) = l.nThumbStart;
  } else if (t.nCommand == kPageDown) {
    (l.bVertical ? t.rcTrack.top : t.rcTrack.left) = l.nThumbEnd;
  }
  const POINT pt{x, y};
  const BOOL bInside = ::PtInRect(&t.rcTrack, pt);
  const BOOL bWasInside = t.bInside;
  if (bInside != t.bInside) {
    t.bInside = bInside;
    Redraw();
  }
  const UINT nDoubleClick = ::GetDoubleClickTime();
  UINT nInterval;
  if (nMessage == WM_MOUSEMOVE) {
    nInterval = nDoubleClick / 10;
  } else if (nMessage == WM_LBUTTONDOWN) {
    // The first repeat waits longer than the later ones: with a double-click time of 500 ms it
    // comes after 400 ms, then every 50 ms. Coming back into the part with the button held uses
    // the short interval at once.
    nInterval = 4 * nDoubleClick / 5;
    t.nTimer = 0;
  } else {
    // Other messages, including the WM_NULL passed by the repeat timer, only bring bInside up to
    // date; the timer handler sends its own command.
    if (nMessage == WM_LBUTTONUP) EndTracking();
    return;
  }
  // Acts on the entry only, so moving about within the part sends no extra commands.
  if (bInside && !bWasInside) {
    t.nTimer = ::SetTimer(t.hWnd, kRepeatTimerId, nInterval, nullptr);
    SendScrollCommand(t.nCommand, 0);
  }
}

// Looks up the pointer itself, because the thumb can move under a pointer that stays still and
// sends no message. Outside the part the timer keeps running but sends nothing.
void CTKMarkupScrollBar::OnRepeatTimer() {
  if (!m_pTracking) return;
  const POINT pt = CursorInBar();
  TrackPart(WM_NULL, pt.x, pt.y);
  if (m_pTracking && m_pTracking->bInside) {
    m_pTracking->nTimer = ::SetTimer(m_pTracking->hWnd, kRepeatTimerId, ::GetDoubleClickTime() / 10, nullptr);
    SendScrollCommand(m_pTracking->nCommand, 0);
  }
}

// Moves the thumb before looking at the button, so the place of release still counts. In the
// layout example a pointer far down the bar is held to 17 + 186 = 203, the last start at which the
// thumb fits.
void CTKMarkupScrollBar::TrackThumb(UINT nMessage, int x, int y) {
  if (!m_pTracking || !IsMouseMessage(nMessage)) return;
  TRACKING& t = *m_pTracking;
  const TKMARKUPSCROLLBARLAYOUT& l = m_layout;
  const POINT pt{x, y};
  int nPixel;
  if (::PtInRect(&t.rcTrack, pt))
    nPixel =
        std::clamp((l.bVertical ? y : x) + t.nDragOffset, l.nTravelStart, l.nTravelStart + std::max(l.nFreeTravel, 0));
  else nPixel = l.nDragStart;  // dragged far away: back where the drag began
  MoveThumb(nPixel);
  // The key state also catches a release whose button-up message never got here.
  if (nMessage == WM_LBUTTONUP || ::GetKeyState(VK_LBUTTON) >= 0) EndTracking();
}

void CTKMarkupScrollBar::MoveThumb(int nPixel) {
  TRACKING& t = *m_pTracking;
  TKMARKUPSCROLLBARLAYOUT& l = m_layout;
  if (nPixel == t.nLastPixel) return;
  const int nPos = PosFromPixel(nPixel);
  // Several pixels can stand for one position when the content is only a little longer than the
  // view; the thumb then follows the pointer without a command.
  if (nPos != t.nTrackPos) {
    t.nTrackPos = nPos;
    SendScrollCommand(kThumbTrack, nPos);
  }
  // Set after the command, so that a layout made while sending it doesn't leave the thumb away
  // from the pointer.
  l.nThumbStart = nPixel;
  l.nThumbEnd = nPixel + l.nThumbLength;
  t.nLastPixel = nPixel;
  Redraw();
}

void CTKMarkupScrollBar::EndTracking() {
  if (!m_pTracking) return;
  TRACKING& t = *m_pTracking;
  // Marks the tracking as finished before anything else is called; TrackMouse checks it after its
  // loop so as not to end the tracking twice.
  t.nCommand = -1;
  if (GetMarkupContext()) GetMarkupContext()->ReleaseCapture(this);
  if (t.bDragging) {
    // The final position is sent once more as kThumbPosition, which ScrollBy treats like
    // kThumbTrack.
    SendScrollCommand(kThumbPosition, t.nTrackPos);
    Redraw();
  } else if (::IsWindow(t.hWnd)) {
    ::KillTimer(t.hWnd, kRepeatTimerId);
  }
  SendScrollCommand(kEndScroll, 0);
}

void CTKMarkupScrollBar::OnRender(CTKMarkupDrawingContext* pDC) {
  const TKMARKUPSCROLLBARLAYOUT& l = m_layout;
  if (l.nAcrossEnd - l.nAcrossStart <= 0) return;
  const BOOL bEnabled = IsScrollEnabled();
  const BOOL bPressed = m_pTracking && (m_pTracking->bInside || m_pTracking->bDragging);
  // The theme's state numbers: 1 normal, 2 hot, 3 pressed, 4 disabled. A held part whose pointer
  // has slid off shows as hot, not pressed, which tells the user that repeating has paused.
  auto StateOf = [&](int nPart) {
    if (!bEnabled) return 4;
    if (l.nActivePart != nPart) return 1;
    if (m_pTracking) return bPressed ? 3 : 2;
    return 2;
  };
  RECT rcFirst = AlongRect(l.nStart, l.nFirstArrowEnd);
  RECT rcSecond = AlongRect(l.nSecondArrowStart, l.nEnd);
  int nThumbLength = l.nThumbLength;
  // A thumb that doesn't fit before the second arrow is left out. The area before it then becomes
  // empty and the one after it covers the whole track.
  if (!bEnabled || l.nThumbEnd > l.nSecondArrowStart) nThumbLength = 0;
  RECT rcTrack = AlongRect(l.nFirstArrowEnd, l.nSecondArrowStart);
  RECT rcBefore = AlongRect(l.nFirstArrowEnd, nThumbLength ? l.nThumbStart : l.nFirstArrowEnd);
  RECT rcThumb = AlongRect(l.nThumbStart, l.nThumbStart + nThumbLength);
  RECT rcAfter = AlongRect(nThumbLength ? l.nThumbEnd : l.nSecondArrowStart, l.nSecondArrowStart);

  HDC hDC = pDC->GetDC();
  m_pTheme->OpenThemeData(nullptr, u"SCROLLBAR");
  if (m_pTheme->IsAppThemed()) {
    // Arrows are part 1, states 1-4 after the arrow's base.
    m_pTheme->DrawThemeBackground(hDC, 1, (l.bVertical ? 0 : 8) + StateOf(kPartFirstArrow), &rcFirst, nullptr);
    // The base picks the arrow and StateOf the look: a pressed down arrow is 4 + 3 = 7.
    m_pTheme->DrawThemeBackground(hDC, 1, (l.bVertical ? 4 : 12) + StateOf(kPartSecondArrow), &rcSecond, nullptr);
    if (!::IsRectEmpty(&rcTrack)) {
      if (!::IsRectEmpty(&rcBefore))
        m_pTheme->DrawThemeBackground(hDC, l.bVertical ? 6 : 4, StateOf(kPartPageBefore), &rcBefore, nullptr);
      if (!::IsRectEmpty(&rcThumb)) {
        m_pTheme->DrawThemeBackground(hDC, l.bVertical ? 3 : 2, StateOf(kPartThumb), &rcThumb, nullptr);
        if (nThumbLength > 13)
          m_pTheme->DrawThemeBackground(hDC, l.bVertical ? 9 : 8, StateOf(kPartThumb), &rcThumb, nullptr);
      }
      if (!::IsRectEmpty(&rcAfter))
        m_pTheme->DrawThemeBackground(hDC, l.bVertical ? 7 : 5, StateOf(kPartPageAfter), &rcAfter, nullptr);
    }
  } else {
    auto Arrow = [&](RECT rc, int nPart, UINT nStyle) {
      UINT nState = nStyle;
      if (StateOf(nPart) == 3) nState |= DFCS_PUSHED;
      if (!bEnabled) nState |= DFCS_INACTIVE;
      ::DrawFrameControl(hDC, &rc, DFC_SCROLL, nState);
    };
    Arrow(rcFirst, kPartFirstArrow, l.bVertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT);
    Arrow(rcSecond, kPartSecondArrow, l.bVertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);
    // The brush returned below may be a two-colour pattern, which GDI paints in the device
    // context's text and background colours; both are put back after the fill.
    const COLORREF clrOldBack = ::SetBkColor(hDC, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    const COLORREF clrOldText = ::SetTextColor(hDC, ::GetSysColor(COLOR_BTNFACE));
    HBRUSH hBrush = reinterpret_cast<HBRUSH>(
        ::SendMessageW(::GetDesktopWindow(), WM_CTLCOLORSCROLLBAR, reinterpret_cast<WPARAM>(hDC), 0));
    ::FillRect(hDC, &rcTrack, hBrush ? hBrush : ::GetSysColorBrush(COLOR_SCROLLBAR));
    ::SetBkColor(hDC, clrOldBack);
    ::SetTextColor(hDC, clrOldText);
    // Without a theme, inverting the page area is what shows that it is held down.
    if (bPressed && l.nActivePart == kPartPageBefore) ::InvertRect(hDC, &rcBefore);
    if (bPressed && l.nActivePart == kPartPageAfter) ::InvertRect(hDC, &rcAfter);
    if (nThumbLength && !::IsRectEmpty(&rcTrack)) {
      pDC->FillSolidRect(rcThumb, ::GetSysColor(COLOR_BTNFACE));
      ::DrawEdge(hDC, &rcThumb, EDGE_RAISED, BF_RECT | BF_ADJUST);
    }
  }
  pDC->ReleaseDC(hDC);
}

// ---- gripper -----------------------------------------------------------------------------------

void CTKMarkupScrollBarGripper::OnRender(CTKMarkupDrawingContext* pDC) {
  const SIZE size = GetRenderSize();
  pDC->FillSolidRect(RECT{0, 0, size.cx, size.cy}, ::GetSysColor(COLOR_BTNFACE));
}

void CTKMarkupScrollBarGripper::ArrangeCore(int left, int top, int right, int bottom) {
  // A bare UI element keeps its offset when arranged; the corner square must
  // move to the corner, or it covers the content's top-left corner.
  CTKMarkupUIElement::ArrangeCore(left, top, right, bottom);
  SetVisualOffset(POINT{left, top});
}

// ---- viewer ------------------------------------------------------------------------------------

void CTKMarkupScrollViewer::RegisterMarkupDependencyProperties() {
  // Both properties have no default value, so GetVisibility supplies the one its caller names. A
  // change needs a new measure, because that is where bars are made and dropped.
  m_pVerticalScrollBarVisibilityProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"VerticalScrollBarVisibility", CTKMarkupEnum::GetMarkupClass(), GetMarkupClass(),
      new CTKMarkupPropertyMetadata(nullptr, &ConvertScrollBarVisibility, MPF_AFFECTSMEASURE));
  m_pHorizontalScrollBarVisibilityProperty = CTKMarkupDependencyProperty::RegisterProperty(
      u"HorizontalScrollBarVisibility", CTKMarkupEnum::GetMarkupClass(), GetMarkupClass(),
      new CTKMarkupPropertyMetadata(nullptr, &ConvertScrollBarVisibility, MPF_AFFECTSMEASURE));
}

CTKMarkupScrollViewer::CTKMarkupScrollViewer() {
  GetMarkupClass()->EnsureRegistered();
  // Scrolled content is arranged at negative offsets and is often larger than the viewer, so
  // without clipping it would paint over its neighbours.
  SetValue(m_pClipToBoundsProperty, CTKMarkupBool::CreateBool(TRUE));
}

CTKMarkupScrollViewer::~CTKMarkupScrollViewer() {
  // A bar can outlive the viewer, since its tracking loop holds a reference; ReleaseScrollBar
  // clears its parent so that it can't call back into a destroyed viewer.
  ReleaseScrollBar(1);
  ReleaseScrollBar(0);
  if (m_pGripper) {
    m_pGripper->SetLogicalParent(nullptr);
    MarkupRelease(m_pGripper);
  }
}

int CTKMarkupScrollViewer::GetVisibility(CTKMarkupDependencyProperty* pProperty, int nUnset) const {
  const auto* p = MarkupDynamicCast<CTKMarkupEnum>(GetValue(pProperty));
  return p ? p->GetValue() : nUnset;
}

int CTKMarkupScrollViewer::GetVisualChildrenCount() const {
  return (GetContent() ? 1 : 0) + (m_pVerticalBar ? 1 : 0) + (m_pHorizontalBar ? 1 : 0) + (m_pGripper ? 1 : 0);
}

CTKMarkupVisual* CTKMarkupScrollViewer::GetVisualChild(int nIndex) const {
  // The index counts only children that exist: without a vertical bar, index 1 is the horizontal
  // one. The set must agree with GetVisualChildrenCount.
  CTKMarkupVisual* children[] = {GetContent(), m_pVerticalBar, m_pHorizontalBar, m_pGripper};
  for (CTKMarkupVisual* p : children) {
    if (!p) continue;
    if (nIndex-- == 0) return p;
  }
  return nullptr;
}

void CTKMarkupScrollViewer::EnsureScrollBar(int nOrientation) {
  CTKMarkupScrollBar*& pBar = nOrientation ? m_pVerticalBar : m_pHorizontalBar;
  // Does nothing for a bar that exists. Without a context, or if creation fails, the bar stays
  // null, which the callers check for.
  if (pBar || !GetMarkupContext()) return;
  pBar = MarkupDynamicCast<CTKMarkupScrollBar>(GetMarkupContext()->CreateObject(CTKMarkupScrollBar::GetMarkupClass()));
  if (!pBar) return;
  pBar->SetOrientation(nOrientation);
  pBar->SetLogicalParent(this);
}

void CTKMarkupScrollViewer::ReleaseScrollBar(int nOrientation) {
  CTKMarkupScrollBar*& pBar = nOrientation ? m_pVerticalBar : m_pHorizontalBar;
  if (!pBar) return;
  pBar->SetLogicalParent(nullptr);
  MarkupRelease(pBar);
}

int CTKMarkupScrollViewer::GetMaxOffset(int nOrientation) const {
  const CTKMarkupScrollBar* pBar = GetScrollBar(nOrientation);
  if (!pBar) return 0;
  const SCROLLINFO& si = pBar->GetScrollInfo();
  // nMax is inclusive and so is the page: 999 - (300 - 1) = 700. A page of 0 or 1 takes nothing
  // off. Without a bar the result is 0, so that axis can't be scrolled.
  const int nMax = si.nPage >= 2 ? MarkupSaturate(static_cast<long long>(si.nMax) - (si.nPage - 1)) : si.nMax;
  return std::max(nMax, 0);
}

void CTKMarkupScrollViewer::SetOffset(int nOrientation, int nValue) {
  nValue = std::max(nValue, 0);
  // While a measure or arrange is pending the bar's range may be out of date, so only the lower
  // limit is applied here; ArrangeBar applies the upper one.
  if (!m_bMeasureDirty && !m_bArrangeDirty) nValue = std::min(nValue, GetMaxOffset(nOrientation));
  int& nOffset = nOrientation ? m_nVerticalOffset : m_nHorizontalOffset;
  if (nValue == nOffset) return;
  nOffset = nValue;
  // Scrolling only moves the content, so a new arrange is enough and nothing is measured again.
  InvalidateArrange();
}

void CTKMarkupScrollViewer::ScrollBy(int nOrientation, int nCommand, int nValue) {
  const CTKMarkupScrollBar* pBar = GetScrollBar(nOrientation);
  const int nPos = pBar ? pBar->GetScrollInfo().nPos : GetOffset(nOrientation);
  const int nPage = pBar ? static_cast<int>(pBar->GetScrollInfo().nPage) : 0;
  const int nMax = GetMaxOffset(nOrientation);
  int nNew = nPos;
  switch (nCommand) {
    case kLineUp:
      nNew = nPos > kLineStep ? nPos - kLineStep : 0;
      break;
    case kLineDown:
      nNew = std::min(MarkupAdd(nPos, kLineStep), nMax);
      break;
    case kPageUp:
      nNew = std::max(MarkupSub(nPos, nPage), 0);
      break;
    case kPageDown:
      nNew = std::min(MarkupAdd(nPos, nPage), nMax);
      break;
    case kTop:
      nNew = 0;
      break;
    case kBottom:
      nNew = nMax;
      break;
    case kThumbPosition:
    case kThumbTrack:
      nNew = nValue;
      break;
    // kEndScroll ends up here and leaves the position as it was.
    default:
      break;
  }
  SetOffset(nOrientation, nNew);
}

void CTKMarkupScrollViewer::OnMouseWheel(CTKMarkupMouseWheelEventArgs* e) {
  // Each message moves one fixed step whatever the size of its delta. It starts from the offset,
  // not the bar's position, so several messages before the next arrange add up.
  SetOffset(1, MarkupAdd(m_nVerticalOffset, e->m_nDelta < 0 ? kWheelStep : -kWheelStep));
  e->m_bHandled = TRUE;
}

// Settles the vertical bar first, because its width narrows the room the horizontal decision is
// made with, and measures the content a last time once both are known.
SIZE CTKMarkupScrollViewer::MeasureOverride(CTKMarkupDrawingContext* pDC, int cx, int cy) {
  CTKMarkupUIElement* pContent = GetContent();
  if (!pContent) return SIZE{0, 0};
  int nVertical = GetVisibility(m_pVerticalScrollBarVisibilityProperty, kVisible);
  int nHorizontal = GetVisibility(m_pHorizontalScrollBarVisibilityProperty, kDisabled);
  int cw = nHorizontal != kDisabled ? kUnbounded : cx;
  int ch = cy;
  int bw = 0, bh = 0;

  if (nVertical == kAuto) {
    pContent->Measure(pDC, cw, kUnbounded);
    // Content of exactly the offered height needs no bar. The -1 means no bar but, unlike
    // kDisabled, still lets the content be as tall as it likes.
    nVertical = pContent->GetDesiredSize().cy > cy ? kVisible : -1;
  }
  if (nVertical == kVisible) {
    EnsureScrollBar(1);
    if (m_pVerticalBar) {
      m_pVerticalBar->Measure(pDC, cx, cy);
      bw = m_pVerticalBar->GetDesiredSize().cx;
    }
    if (cw != kUnbounded) cw = std::max(cw - bw, 0);
    ch = kUnbounded;
  } else {
    ch = nVertical == kDisabled ? cy : kUnbounded;
    ReleaseScrollBar(1);
    // With the bar gone nothing could scroll the content back, so it must not stay shifted.
    m_nVerticalOffset = 0;
  }

  if (nHorizontal == kAuto) {
    pContent->Measure(pDC, cw, ch);
    nHorizontal = pContent->GetDesiredSize().cx > cx - bw ? kVisible : -1;
  }
  if (nHorizontal == kVisible) {
    EnsureScrollBar(0);
    if (m_pHorizontalBar) {
      m_pHorizontalBar->Measure(pDC, cx, cy);
      bh = m_pHorizontalBar->GetDesiredSize().cy;
    }
    if (ch != kUnbounded) ch = std::max(ch - bh, 0);
  } else {
    ReleaseScrollBar(0);
    m_nHorizontalOffset = 0;
  }

  if (m_pVerticalBar && m_pHorizontalBar) {
    if (!m_pGripper && GetMarkupContext()) {
      m_pGripper = MarkupDynamicCast<CTKMarkupScrollBarGripper>(
          GetMarkupContext()->CreateObject(CTKMarkupScrollBarGripper::GetMarkupClass()));
      if (m_pGripper) m_pGripper->SetLogicalParent(this);
    }
  } else if (m_pGripper) {
    m_pGripper->SetLogicalParent(nullptr);
    MarkupRelease(m_pGripper);
  }

  // Repeated even after the trial measures above, because ArrangeOverride relies on the desired
  // size for these final limits.
  pContent->Measure(pDC, cw, ch);
  const SIZE content = pContent->GetDesiredSize();
  // Added in 64 bits, as unlimited content can be close to the largest int. The result never
  // exceeds what was offered: offered 400 by 300, content 390 by 1000 beside a 17-pixel bar gives
  // 407 and 1000, cut to 400 by 300.
  const long long w = static_cast<long long>(bw) + content.cx, h = static_cast<long long>(bh) + content.cy;
  return SIZE{static_cast<LONG>(std::min<long long>(cx, w)), static_cast<LONG>(std::min<long long>(cy, h))};
}

SIZE CTKMarkupScrollViewer::ArrangeOverride(int cx, int cy) {
  CTKMarkupUIElement* pContent = GetContent();
  if (!pContent) return SIZE{cx, cy};
  const int vbw = m_pVerticalBar ? m_pVerticalBar->GetDesiredSize().cx : 0;
  const int hbh = m_pHorizontalBar ? m_pHorizontalBar->GetDesiredSize().cy : 0;
  const int vw = cx - vbw, vh = cy - hbh;
  const SIZE content = pContent->GetDesiredSize();
  // The bars come before the content because ArrangeBar may correct the offsets used below. Each
  // bar stops short of the other, which leaves the corner for the gripper.
  if (m_pVerticalBar) ArrangeBar(m_pVerticalBar, m_nVerticalOffset, content.cy, vh, RECT{cx - vbw, 0, cx, vh});
  if (m_pHorizontalBar) ArrangeBar(m_pHorizontalBar, m_nHorizontalOffset, content.cx, vw, RECT{0, cy - hbh, vw, cy});
  if (m_pGripper && m_pVerticalBar && m_pHorizontalBar) m_pGripper->Arrange(RECT{cx - vbw, cy - hbh, cx, cy});
  // Content smaller than the view is stretched to fill it. Content 1000 tall at offset 350 is
  // placed from -350 to 650, which brings its row 350 to the top of the view.
  const int w = std::max<int>(content.cx, vw), h = std::max<int>(content.cy, vh);
  pContent->Arrange(RECT{-m_nHorizontalOffset, -m_nVerticalOffset, w - m_nHorizontalOffset, h - m_nVerticalOffset});
  return SIZE{cx, cy};
}
