/*
 * Turns a control's rectangle and scroll range into pixel positions, finds the part under a point
 * and runs a modal loop while a button is held on the bar. UpdateLayout has to fill m_spi first,
 * because hit testing, tracking and painting all read it. TrackScrollClick creates the track
 * state, feeds mouse and timer messages to the handlers and deletes the state afterwards. The
 * handlers split into two paths, auto-repeat for arrows and page areas and dragging for the thumb,
 * and both report to the control through DoScroll.
 */
#include "toolkit/common/scrollbase.h"

#include <algorithm>
#include <memory>

#include "platform/framework/afxwnd.h"
#include "platform/window/captureloop.h"
#include "toolkit/common/scrollbarpaintmanager.h"
#include "toolkit/common/painttheme.h"

namespace {

// A count rather than a flag, because messages dispatched from one bar's loop can start a track on
// another bar of the same thread.
thread_local int t_activeTrackings = 0;

bool IsMouseMessage(UINT nMessage) { return nMessage >= WM_MOUSEFIRST && nMessage <= 0x20D; }

}  // namespace

int CTKScrollBase::GetActiveTrackingCount() { return t_activeTrackings; }

// ---- layout --------------------------------------------------------------------------------------

void CTKScrollBase::UpdateLayout() {
  // Zeroed first, so fields that the control does not fill in count as 0.
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  const CRect rc = GetScrollBarRect();
  GetScrollInfo(&si);
  CalcPartRects(rc, &m_spi, &si);
}

// Example: a vertical bar from 0 to 134 with arrows of 17, range 0 to 99, page 20 and position 40.
// The space between the arrows is 100, the thumb 100 * 20 / 100 = 20 and its travel 80. The thumb
// starts at 17 + 40 * 80 / 80 = 57 and ends at 77.
void CTKScrollBase::CalcPartRects(CRect rc, TK_SCROLLBAR_POSINFO* pSBInfo, const SCROLLINFO* psi) {
  TK_SCROLLBAR_POSINFO& spi = *pSBInfo;
  spi.rc = rc;
  spi.pxTop = m_bVertical ? rc.top : rc.left;
  spi.pxBottom = m_bVertical ? rc.bottom : rc.right;
  spi.pxLeft = m_bVertical ? rc.left : rc.top;
  spi.pxRight = m_bVertical ? rc.right : rc.bottom;

  const CTKScrollBarPaintManager* pm = GetScrollBarPaintManager();
  const int arrow = pm ? (m_bVertical ? pm->m_cyVScroll : pm->m_cxHScroll)
                       : ::GetSystemMetrics(m_bVertical ? SM_CYVSCROLL : SM_CXHSCROLL);
  // On a bar too short for two full arrows each gets half: a length of 20 with arrows of 17 gives
  // 10 and 10, with no track between.
  const int a = std::min(arrow, (spi.pxBottom - spi.pxTop) / 2);
  spi.pxUpArrow = spi.pxTop + a;
  spi.pxDownArrow = spi.pxBottom - a;

  spi.posMin = psi->nMin;
  spi.posMax = psi->nMax;
  spi.page = static_cast<int>(psi->nPage);
  // std::clamp needs its lower bound not to exceed the upper one, so an inverted range collapses
  // to posMin.
  spi.pos = std::clamp(psi->nPos, spi.posMin, std::max(spi.posMin, spi.posMax));
  const int range = spi.posMax - spi.posMin + 1;

  // With no page or an empty range the thumb is as long as an arrow. A proportional thumb is at
  // least half an arrow long, and a fixed size from the paint manager overrides both.
  int thumb = arrow;
  if (spi.page && range) thumb = std::max(::MulDiv(spi.pxDownArrow - spi.pxUpArrow, spi.page, range), arrow / 2);
  if (pm && pm->m_nThumbSize) thumb = pm->m_nThumbSize;
  spi.pxThumbSize = thumb;

  spi.pxTrackStart = spi.pxTop + a;
  // This is how far the thumb's start can travel, not the visible track. It turns negative when
  // the thumb is longer than the space between the arrows.
  spi.pxTrackLength = spi.pxBottom - a - thumb - spi.pxTrackStart;
  const int p = spi.page ? spi.page : 1;
  // A page as large as the range would leave 0 as the divisor below, so the thumb is put just
  // before the track instead.
  if (range == p) spi.pxThumbTop = spi.pxTrackStart - 1;
  else spi.pxThumbTop = spi.pxTrackStart + ::MulDiv(spi.pos - spi.posMin, spi.pxTrackLength, range - p);
  spi.pxThumbBottom = spi.pxThumbTop + thumb;
  // Each layout clears the stop, so an override that wants one has to set it after calling this
  // method.
  spi.pxStop = 0;
}

// The tests run along the axis and each relies on the ones before it. The stop is tested ahead of
// the second arrow, so a point beyond the stop gives kHitStop even on that arrow.
int CTKScrollBase::HitTest(CPoint point) const {
  if (!m_spi.rc.PtInRect(point)) return 0;
  const int v = Along(point);
  if (v < m_spi.pxUpArrow) return kHitUpArrow;
  if (m_spi.pxStop > 0 && m_spi.pxStop < v) return kHitStop;
  if (v >= m_spi.pxDownArrow) return kHitDownArrow;
  if (v < m_spi.pxThumbTop) return kHitPageUp;
  if (v < m_spi.pxThumbBottom) return kHitThumb;
  return kHitPageDown;
}

CRect CTKScrollBase::PartRect(int from, int to) const {
  return m_bVertical ? CRect(m_spi.pxLeft, from, m_spi.pxRight, to) : CRect(from, m_spi.pxLeft, to, m_spi.pxRight);
}

CRect CTKScrollBase::CalcTrackingRect(const TK_SCROLLBAR_TRACKINFO*) const {
  CRect rc = m_spi.rc;
  if (m_bVertical) rc.InflateRect(8 * rc.Width(), 2 * ::GetSystemMetrics(SM_CYVTHUMB));
  else rc.InflateRect(2 * ::GetSystemMetrics(SM_CXHTHUMB), 8 * rc.Height());
  return rc;
}

// A style set on the bar wins. With no paint manager, or one without a theme source, the theme
// counts as Default and the bar is flat.
TKScrollBarStyle CTKScrollBase::GetScrollBarStyle() const {
  if (m_scrollBarStyle != TKScrollBarStyle::FromTheme) return m_scrollBarStyle;
  const CTKScrollBarPaintManager* pm = GetScrollBarPaintManager();
  const TKPaintTheme theme = pm && pm->m_pPaintManager ? pm->m_pPaintManager->GetBaseTheme() : TKPaintTheme::Default;
  if (theme == TKPaintTheme::Default) return TKScrollBarStyle::Flat;
  if (theme == TKPaintTheme::Resource || theme == TKPaintTheme::Ribbon) return TKScrollBarStyle::Images;
  return TKScrollBarStyle::Themed;
}

// ---- tracking ------------------------------------------------------------------------------------

void CTKScrollBase::TrackScrollClick(HWND hWnd, CPoint point, TK_SCROLLBAR_POSINFO* pSBInfo, BOOL bJump) {
  // A bar runs one track at a time. The hit test reads m_spi while the part rectangles come from
  // pSBInfo, so the caller has to pass a layout that agrees with m_spi.
  if (!hWnd || !pSBInfo || m_pSBTrack) return;
  const TK_SCROLLBAR_POSINFO& spi = *pSBInfo;
  const int hit = HitTest(point);
  // Held by a unique_ptr so that the early returns below free it; ownership passes to m_pSBTrack
  // once the track really starts.
  auto track = std::make_unique<TK_SCROLLBAR_TRACKINFO>();
  track->hWnd = hWnd;
  BOOL thumb = FALSE;
  switch (hit) {
    case kHitUpArrow:
      track->nPart = SB_LINEUP;
      track->rcPart = PartRect(spi.pxTop, spi.pxUpArrow);
      break;
    case kHitPageUp:
      track->nPart = SB_PAGEUP;
      track->rcPart = PartRect(spi.pxUpArrow, spi.pxThumbTop);
      thumb = bJump;
      break;
    case kHitThumb:
      thumb = TRUE;
      break;
    case kHitPageDown:
      track->nPart = SB_PAGEDOWN;
      track->rcPart = PartRect(spi.pxThumbBottom, spi.pxDownArrow);
      thumb = bJump;
      break;
    case kHitDownArrow:
      track->nPart = SB_LINEDOWN;
      track->rcPart = PartRect(spi.pxDownArrow, spi.pxBottom);
      break;
    default:
      return;
  }
  m_nPressedHt = thumb ? kHitThumb : hit;
  if (thumb) {
    // A thumb that fills the space between the arrows cannot be dragged.
    if (spi.pxThumbSize >= spi.pxDownArrow - spi.pxUpArrow) return;
    track->nPart = kPartThumb;
    track->rcPart = CalcTrackingRect(track.get());
    m_spi.pxStart = spi.pxThumbTop;
    track->pxThumb = spi.pxThumbTop;
    track->posNew = track->posOld = spi.pos;
    // The offset keeps the grabbed spot under the pointer. A thumb starting at 57 and grabbed at
    // 60 gives -3, so a pointer at 70 puts its start at 67. With bJump the offset is minus half
    // the thumb.
    track->dpxThumb = bJump ? -(spi.pxThumbSize / 2) : spi.pxThumbTop - Along(point);
    track->bDragThumb = TRUE;
  }
  // From here on GetTrackInfo returns the track, so painting treats m_nPressedHt as pressed rather
  // than hot.
  m_pSBTrack = track.release();
  if (m_pSBTrack->bDragThumb) DoScroll(SB_THUMBTRACK, m_pSBTrack->posNew);

  {
    // The track's own handlers end it (the button coming up clears it).
    pv::CaptureLoop loop(hWnd, pv::CaptureRules{.leftUpEnds = false,
                                                .escapeCancels = false,
                                                .check = pv::CaptureCheck::BeforeEachMessage});
    ++t_activeTrackings;
    // The press itself is handled before the loop waits for messages; this makes the first scroll
    // step or places the thumb for a jump.
    HandleTrackMouse(WM_LBUTTONDOWN, point);
    if (m_pSBTrack) {
      loop.Run([&](MSG& msg) {
        if (!::IsWindow(hWnd)) return pv::CaptureStep::Stop;
        // The bar's two timers are handled here instead of being dispatched. The window is
        // compared too, so another window's timer with the same number still reaches its owner.
        if (msg.message == WM_TIMER && msg.hwnd == hWnd && msg.wParam == kRepeatTimerId) {
          OnRepeatTimer();
        } else if (msg.message == WM_TIMER && msg.hwnd == hWnd && msg.wParam == kAnimationTimerId) {
          OnScrollAnimationStep();
        } else if (IsMouseMessage(msg.message)) {
          // msg.pt is in screen coordinates for every message, which avoids unpacking lParam by
          // message type.
          CPoint pt(msg.pt);
          ::ScreenToClient(hWnd, &pt);
          HandleTrackMouse(msg.message, pt);
        } else {
          ::TranslateMessage(&msg);
          ::DispatchMessageW(&msg);
        }
        return m_pSBTrack ? pv::CaptureStep::Swallow : pv::CaptureStep::Stop;
      });
    }
  }
  --t_activeTrackings;
  // Also covers a loop that stopped without EndTracking. The window may be gone by now, since a
  // scroll command can run code that destroys it.
  if (::IsWindow(hWnd)) ::KillTimer(hWnd, kRepeatTimerId);
  delete m_pSBTrack;
  m_pSBTrack = nullptr;

  if (::IsWindow(hWnd)) {
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ::ScreenToClient(hWnd, &cursor);
    // With the track gone, m_nPressedHt means the hot part again, so it is taken from where the
    // pointer is now before the redraw.
    m_nPressedHt = HitTest(cursor);
    RedrawScrollBar();
  }
  // The smooth scroll started by the track plays out.
  MSG msg{};
  // The control has to clear m_bAnimation when its scroll is finished, since this loop waits for
  // that.
  while (m_bAnimation) {
    if (!::GetMessageW(&msg, nullptr, 0, 0)) {
      // GetMessageW returns 0 for WM_QUIT and has removed it from the queue, so it is posted again
      // for the outer message loop, except when lParam marks a PV_DRY_CANCEL.
      if (msg.lParam != PV_DRY_CANCEL) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_TIMER && msg.wParam == kAnimationTimerId) OnScrollAnimationStep();
    else ::DispatchMessageW(&msg);
  }
}

void CTKScrollBase::HandleTrackMouse(UINT nMessage, CPoint point) {
  if (!m_pSBTrack) return;
  if (m_pSBTrack->bDragThumb) OnThumbTrackMove(nMessage, point);
  else OnArrowOrPageMouse(nMessage, point);
}

void CTKScrollBase::FollowThumb() {
  // A page area reaches from the arrow to where the thumb is now.
  TK_SCROLLBAR_TRACKINFO& track = *m_pSBTrack;
  if (track.nPart == SB_PAGEUP) track.rcPart = PartRect(m_spi.pxUpArrow, m_spi.pxThumbTop);
  if (track.nPart == SB_PAGEDOWN) track.rcPart = PartRect(m_spi.pxThumbBottom, m_spi.pxDownArrow);
}

void CTKScrollBase::OnArrowOrPageMouse(UINT nMessage, CPoint point) {
  TK_SCROLLBAR_TRACKINFO& track = *m_pSBTrack;
  FollowThumb();
  const BOOL inside = track.rcPart.PtInRect(point);
  // bInside starts as FALSE, so the press counts as an entry and makes the first step. Coming back
  // after leaving the part counts as another.
  const BOOL entered = inside && !track.bInside;
  if (inside != track.bInside) {
    track.bInside = inside;
    RedrawScrollBar();
  }
  UINT interval = 0;
  switch (nMessage) {
    case WM_LBUTTONDOWN:
      // With a double-click time of 500 ms the first repeat comes after 400 ms; re-entering the
      // part with the button held uses 50 ms.
      interval = ::GetDoubleClickTime() * 4 / 5;
      break;
    case WM_MOUSEMOVE:
      interval = ::GetDoubleClickTime() / 10;
      break;
    case WM_LBUTTONUP:
      EndTracking(FALSE);
      return;
    default:
      return;
  }
  // Moves within the part stop here, so they neither scroll nor restart the timer.
  if (!entered) return;
  m_nTimerElapse = interval;
  track.nTimerID = ::SetTimer(track.hWnd, kRepeatTimerId, interval, nullptr);
  DoScroll(track.nPart, 0);
}

void CTKScrollBase::OnRepeatTimer() {
  if (!m_pSBTrack) return;
  TK_SCROLLBAR_TRACKINFO& track = *m_pSBTrack;
  CPoint point;
  ::GetCursorPos(&point);
  ::ScreenToClient(track.hWnd, &point);
  FollowThumb();
  // A page area shrinks as the thumb comes closer, so repeating stops once the thumb reaches the
  // pointer. The timer is left running and scrolling resumes if the pointer is inside again.
  if (!track.rcPart.PtInRect(point)) return;
  m_nTimerElapse = ::GetDoubleClickTime() / 10;
  // Setting a timer with the same window and number replaces the old one, which changes the long
  // first delay to the short repeat interval.
  track.nTimerID = ::SetTimer(track.hWnd, kRepeatTimerId, m_nTimerElapse, nullptr);
  DoScroll(track.nPart, 0);
}

void CTKScrollBase::OnThumbTrackMove(UINT nMessage, CPoint point) {
  TK_SCROLLBAR_TRACKINFO& track = *m_pSBTrack;
  const CTKScrollBarPaintManager* pm = GetScrollBarPaintManager();
  int px;
  // A thumb of fixed size follows the pointer at any distance. The travel is raised to at least 0
  // to keep the clamp's bounds in order.
  if ((pm && pm->m_nThumbSize) || CalcTrackingRect(&track).PtInRect(point))
    px = std::clamp(Along(point) + track.dpxThumb, m_spi.pxTrackStart,
                    m_spi.pxTrackStart + std::max(0, m_spi.pxTrackLength));
  else px = m_spi.pxStart;  // too far off the bar: back to where the drag began
  MoveThumb(px);
  if (!m_pSBTrack) return;
  // The key state is checked on every mouse message, so the drag also ends if the button-up
  // message was missed. The move above comes first, so the release point still counts.
  if (nMessage == WM_LBUTTONUP || ::GetKeyState(VK_LBUTTON) >= 0) EndTracking(FALSE);
}

void CTKScrollBase::MoveThumb(int px) {
  TK_SCROLLBAR_TRACKINFO& track = *m_pSBTrack;
  const int start = m_spi.pxTrackStart;
  const int length = m_spi.pxTrackLength;
  int pos;
  // The reverse of CalcPartRects: with start 17, travel 80, range 0 to 99 and page 20, pixel 57
  // gives 80 * 40 / 80 = position 40. The end test comes before the division and also catches a
  // travel of 0.
  if (px < start) pos = m_spi.posMin;
  else if (px >= start + length) pos = m_spi.page ? m_spi.posMax - m_spi.page + 1 : m_spi.posMax;
  else
    pos = m_spi.posMin +
          ::MulDiv(m_spi.posMax - m_spi.posMin - (m_spi.page > 0 ? m_spi.page - 1 : 0), px - start, length);
  if (pos != track.posNew) {
    DoScroll(SB_THUMBTRACK, pos);
    if (!m_pSBTrack) return;
    track.posNew = pos;
  }
  // Set after DoScroll, so the thumb stays at the pointer's pixel even if the control has laid the
  // bar out again from the rounded position.
  track.pxThumb = px;
  m_spi.pxThumbTop = px;
  m_spi.pxThumbBottom = px + m_spi.pxThumbSize;
  RedrawScrollBar();
}

// A drag ends with SB_THUMBPOSITION, carrying the start position if cancelled, and an arrow or
// page click ends by stopping its timer; SB_ENDSCROLL follows in both cases. The track is not
// freed here, because TrackScrollClick deletes it after its loop.
void CTKScrollBase::EndTracking(BOOL bCancel) {
  if (!m_pSBTrack) return;
  TK_SCROLLBAR_TRACKINFO& track = *m_pSBTrack;
  const HWND hWnd = track.hWnd;
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  if (track.bDragThumb) {
    if (bCancel) track.posNew = track.posOld;
    DoScroll(SB_THUMBPOSITION, track.posNew);
    RedrawScrollBar();
  } else if (::IsWindow(hWnd)) {
    ::KillTimer(hWnd, kRepeatTimerId);
  }
  DoScroll(SB_ENDSCROLL, 0);
}
