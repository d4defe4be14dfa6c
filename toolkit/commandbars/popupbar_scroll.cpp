// What changes a popup after it was placed: scrolling a popup taller than
// its room between two scroll buttons, and resizing a popup that holds a
// resizable gallery by the grip along its bottom.
#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "platform/window/captureloop.h"
#include "platform/window/winuser.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/shadowmanager.h"

// ---- scrolling ----

void CTKPopupBar::ScrollLayout(const CSize* pSize, BOOL bUpwards, BOOL bRedraw) {
  // One of the two indexes is fixed and the other is worked out here: downwards starts at
  // m_nFirstVisible and sets m_nEndIndex, upwards starts before m_nEndIndex and sets
  // m_nFirstVisible. m_nEndIndex is one past the last control shown, so it equals the control
  // count when nothing is hidden below.
  CSize sz;
  if (pSize) sz = *pSize;
  else if (GetSafeHwnd()) {
    CRect rcClient;
    GetClientRect(&rcClient);
    sz = rcClient.Size();
  }
  m_scrollUp.rc.SetRectEmpty();
  m_scrollDown.rc.SetRectEmpty();
  const int nCount = GetControlCount();
  CRect rcBorders = GetBorders();
  int nGripHeight = 0;
  if (m_nResizeMode != kTKResizeNone)
    nGripHeight = m_nResizeMode == kTKResizeHeight ? kResizeGripHeightOnly : kResizeGripBoth;
  // From here on the bottom border also contains the grip and, if shown, the expand button, so
  // both loops stop above these fixed parts.
  rcBorders.bottom += nGripHeight;
  CTKControl* pExpand = FindExpandButton();
  int nExpandHeight = 0;
  // The expand button does not scroll. It is hidden while the loops run so that they pass over it,
  // and is placed by hand afterwards.
  if (m_bHiddenCommands && pExpand) {
    nExpandHeight = pExpand->GetRect().Height();
    rcBorders.bottom += nExpandHeight;
    pExpand->SetHideFlag(kTKHideGeneric, TRUE);
  }
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  // With no DC the call serves only to measure; its height is the gap before a control that begins
  // a group.
  const int nSeparator = pPaintManager ? pPaintManager->DrawCommandBarSeparator(nullptr, this, nullptr, FALSE).cy : 0;
  const int nLeft = rcBorders.left;
  const int nRight = sz.cx - rcBorders.right;
  // Clears the scroll flag left by the previous layout before asking for visibility; otherwise a
  // control scrolled out once would never come back. Controls hidden for other reasons are still
  // skipped.
  auto placeable = [this](int i) {
    CTKControl* pControl = GetControl(i);
    pControl->SetHideFlag(kTKHideScroll, FALSE);
    return pControl->IsVisible();
  };

  if (!bUpwards) {
    // An up button hiding just the first control is not worth its room, so index 1 becomes 0 and
    // that control shows instead.
    if (m_nFirstVisible == 1) m_nFirstVisible = 0;
    int y = rcBorders.top;
    if (m_nFirstVisible != 0) {
      m_scrollUp.rc.SetRect(nLeft, rcBorders.top, nRight, rcBorders.top + kScrollButtonHeight);
      y += kScrollButtonHeight;
    }
    int i = m_nFirstVisible;
    BOOL bFirstPlaced = TRUE;
    for (; i < nCount; ++i) {
      if (!placeable(i)) continue;
      CTKControl* pControl = GetControl(i);
      const int nHeight = pControl->GetRect().Height();
      const int nGap = !bFirstPlaced && pControl->GetBeginGroup() ? nSeparator : 0;
      // Room for the down button is kept even if this turns out to be the last control. With a
      // height of 200, a bottom border of 4 and y at 150, a control 30 high just fits (20 left, 20
      // needed), and one 31 high does not.
      if (sz.cy - nHeight - (y + nGap) < rcBorders.bottom + kScrollButtonHeight) {
        if (!bFirstPlaced) break;
        // A control taller than the room takes all of it, alone.
        pControl->SetRect(CRect(nLeft, y, nRight, sz.cy - rcBorders.bottom));
        ++i;
        break;
      }
      y += nGap;
      pControl->SetRect(CRect(nLeft, y, nRight, y + nHeight));
      y += nHeight;
      bFirstPlaced = FALSE;
    }
    m_nEndIndex = i;
    // Starts at the control that did not fit, because testing it has cleared its flag.
    for (; i < nCount; ++i) GetControl(i)->SetHideFlag(kTKHideScroll, TRUE);
    for (int j = 0; j < m_nFirstVisible; ++j) GetControl(j)->SetHideFlag(kTKHideScroll, TRUE);
    if (m_nEndIndex != nCount)
      m_scrollDown.rc.SetRect(nLeft, sz.cy - rcBorders.bottom - kScrollButtonHeight, nRight, sz.cy - rcBorders.bottom);
  } else {
    // Mirrors the rule for the top: of 10 controls, an end index of 9 becomes 10, so the down
    // button never hides only the last one.
    if (m_nEndIndex == nCount - 1) m_nEndIndex = nCount;
    m_nEndIndex = std::min(m_nEndIndex, nCount);
    int y = sz.cy - rcBorders.bottom;
    if (m_nEndIndex != nCount) {
      m_scrollDown.rc.SetRect(nLeft, y - kScrollButtonHeight, nRight, y);
      y -= kScrollButtonHeight;
    }
    int i = m_nEndIndex - 1;
    BOOL bFirstPlaced = TRUE;
    for (; i >= 0; --i) {
      if (!placeable(i)) continue;
      CTKControl* pControl = GetControl(i);
      const int nHeight = pControl->GetRect().Height();
      if (y - nHeight < rcBorders.top + kScrollButtonHeight && !bFirstPlaced) break;
      if (y - nHeight < rcBorders.top + kScrollButtonHeight) {
        pControl->SetRect(CRect(nLeft, rcBorders.top + kScrollButtonHeight, nRight, y));
        --i;
        break;
      }
      pControl->SetRect(CRect(nLeft, y - nHeight, nRight, y));
      y -= nHeight;
      // Walking upwards, the separator lies above the control just placed, so its gap is taken
      // after the control and before the next one is tested.
      if (pControl->GetBeginGroup()) y -= nSeparator;
      bFirstPlaced = FALSE;
    }
    // The loop leaves i on the first control that is not shown, or at -1 when all fitted, which
    // gives 0.
    m_nFirstVisible = i + 1;
    for (; i >= 0; --i) GetControl(i)->SetHideFlag(kTKHideScroll, TRUE);
    for (int j = m_nEndIndex; j < nCount; ++j) GetControl(j)->SetHideFlag(kTKHideScroll, TRUE);
    if (m_nFirstVisible > 0) m_scrollUp.rc.SetRect(nLeft, rcBorders.top, nRight, rcBorders.top + kScrollButtonHeight);
  }
  // Restores the expand button below the run. The loops may have given it the scroll flag as well,
  // so both flags are cleared.
  if (m_bHiddenCommands && pExpand) {
    pExpand->SetHideFlag(kTKHideGeneric, FALSE);
    pExpand->SetHideFlag(kTKHideScroll, FALSE);
    const int nTop = sz.cy - rcBorders.bottom;
    pExpand->SetRect(CRect(nLeft, nTop, nRight, nTop + nExpandHeight));
  }
  // With a height of 300, a border of 4, an expand button of 20 and a grip of 11, the button
  // covers 265 to 285 and the grip 285 to 296. Without a resize mode the grip rectangle has no
  // height and is empty.
  const int nGripTop = sz.cy - rcBorders.bottom + nExpandHeight;
  m_rcResizeGrip.SetRect(nLeft, nGripTop, nRight, nGripTop + nGripHeight);
  if (bRedraw) Redraw(nullptr);
}

void CTKPopupBar::OnScrollButtonsHover(CPoint point) {
  for (CScrollButton* pButton : {&m_scrollDown, &m_scrollUp}) {
    if (!pButton->rc.IsRectEmpty() && pButton->rc.PtInRect(point)) {
      // The timer is started only on entry; setting it again on each mouse move would restart the
      // interval and hold the scrolling back.
      if (pButton->nTimer == 0) {
        SetPopupedControl(-1);
        pButton->nTimer = ::SetTimer(m_hWnd, pButton->nEvent, kScrollInterval, nullptr);
      }
    } else if (pButton->nTimer != 0) {
      ::KillTimer(m_hWnd, pButton->nEvent);
      pButton->nTimer = 0;
    }
  }
}

// Scrolling down advances the end index and lays out upwards, so the newly reached control is
// placed at the bottom and the first index follows. Scrolling up does the reverse. With 10
// controls, a step from end index 8 gives 9, which the layout turns into 10, so the last two
// controls appear together.
void CTKPopupBar::StepScroll(UINT_PTR nEvent) {
  CScrollButton& button = nEvent == kScrollDownTimerId ? m_scrollDown : m_scrollUp;
  const BOOL bDown = nEvent == kScrollDownTimerId;
  if (!m_bScrolling || (bDown ? m_nEndIndex >= GetControlCount() : m_nFirstVisible <= 0)) {
    ::KillTimer(m_hWnd, nEvent);
    button.nTimer = 0;
    return;
  }
  if (bDown) {
    ++m_nEndIndex;
    ScrollLayout(nullptr, TRUE, TRUE);
  } else {
    --m_nFirstVisible;
    ScrollLayout(nullptr, FALSE, TRUE);
  }
  // The end reached: the button is gone and its timer stops.
  if (button.rc.IsRectEmpty()) {
    ::KillTimer(m_hWnd, nEvent);
    button.nTimer = 0;
  }
}

void CTKPopupBar::KillScrollTimers() {
  for (CScrollButton* pButton : {&m_scrollDown, &m_scrollUp}) {
    if (pButton->nTimer != 0 && GetSafeHwnd()) ::KillTimer(m_hWnd, pButton->nEvent);
    pButton->nTimer = 0;
  }
}

void CTKPopupBar::DrawScrollArrows(CDC* pDC) {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  const COLORREF clr = pPaintManager ? pPaintManager->GetColor(COLOR_BTNTEXT) : ::GetSysColor(COLOR_BTNTEXT);
  // Triangles 7 pixels wide and 3 high at the buttons' centres.
  auto triangle = [&](const CRect& rc, BOOL bDown) {
    const CPoint c = rc.CenterPoint();
    for (int row = 0; row < 3; ++row) {
      // Row by row, the down arrow is 7, 5 and 3 pixels wide, the up arrow 1, 3 and 5.
      const int nHalf = bDown ? 3 - row : row + 1;
      const int y = c.y - 1 + row;
      pDC->FillSolidRect(c.x - nHalf, y, nHalf * 2 + (bDown ? 1 : -1), 1, clr);
    }
  };
  if (!m_scrollDown.rc.IsRectEmpty()) triangle(m_scrollDown.rc, TRUE);
  if (!m_scrollUp.rc.IsRectEmpty()) triangle(m_scrollUp.rc, FALSE);
}

// ---- the resize grip ----

void CTKPopupBar::TrackResize() {
  CTKControl* pGallery = FirstVisibleGallery();
  // Does nothing while another window holds the mouse capture.
  if (!pGallery || !GetSafeHwnd() || (::GetCapture() && ::GetCapture() != m_hWnd)) return;
  // The gallery may go while the loop dispatches: hold it.
  const CTKRefPtr holdGallery(pGallery);
  const int nStartWidth = pGallery->GetWidth();
  const int nStartHeight = pGallery->GetRect().Height();
  const int nMinWidth = pGallery->GetCustomizeMinWidth();
  const int nMinHeight = pGallery->GetCustomizeMinHeight();
  const BOOL bRtl = (::GetWindowLong(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
  SetPopupedControl(-1);
  SetSelected(-1);
  HWND hWnd = m_hWnd;
  m_bTrackingResize = TRUE;
  CPoint ptLast;
  ::GetCursorPos(&ptLast);
  // A gallery without a width of its own starts the drag from the width it is shown at.
  int nWidth = nStartWidth > 0 ? nStartWidth : pGallery->GetRect().Width();
  int nHeight = nStartHeight;
  // Only the applied size is limited to the minimum; the running totals are not. With a minimum of
  // 100 and a total of 70, the cursor must travel back 30 pixels before the gallery grows again.
  auto apply = [&](int cx, int cy) {
    if (m_nResizeMode & kTKResizeWidth) pGallery->SetWidth(std::max(cx, nMinWidth));
    if (m_nResizeMode & kTKResizeHeight) pGallery->SetHeight(std::max(cy, nMinHeight));
    ApplyResize();
  };
  {
    pv::CaptureLoop loop(hWnd, pv::CaptureRules{.check = pv::CaptureCheck::BeforeEachMessage});
    const pv::CaptureEnd end = loop.Run([&](MSG& msg) {
      // Other keys do nothing while the gallery is sized.
      if (msg.message == WM_KEYDOWN) return pv::CaptureStep::Swallow;
      if (msg.message == WM_MOUSEMOVE) {
        CPoint pt;
        ::GetCursorPos(&pt);
        // Windows also sends mouse moves when the cursor has not moved, for instance after a
        // window changes under it. Screen positions are compared because the popup itself changes
        // size during the drag.
        if (pt != ptLast) {
          // In a right-to-left popup the right edge stays put, so moving left widens it.
          nWidth += bRtl ? ptLast.x - pt.x : pt.x - ptLast.x;
          nHeight += pt.y - ptLast.y;
          ptLast = pt;
          apply(nWidth, nHeight);
          return pv::CaptureStep::Swallow;
        }
      }
      ::DispatchMessageW(&msg);
      return pv::CaptureStep::Swallow;
    });
    // Escape puts the gallery back as it was.
    if (end == pv::CaptureEnd::Escaped) apply(nStartWidth, nStartHeight);
    m_bTrackingResize = FALSE;
    loop.ReleaseCapture();
  }
}

// Fits the window to the gallery's new size, keeping its top edge in place. The layout guard keeps
// a size change made during a layout from starting another one.
void CTKPopupBar::ApplyResize() {
  if (m_bInLayout || !GetSafeHwnd() || !IsTrackingMode()) return;
  const CSize sz = CalcDynamicLayout(0, 0);
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  CRect rc(rcWindow.TopLeft(), sz);
  // A right-to-left popup keeps its top-right corner.
  if (::GetWindowLong(m_hWnd, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) rc.OffsetRect(rcWindow.right - rc.right, 0);
  // The old window region is removed before resizing, as it would clip the larger window; the
  // paint manager then sets one for the new size. Shadows are adjusted by the difference in size,
  // and only if they were added.
  if (rc != rcWindow) {
    ::SetWindowRgn(m_hWnd, nullptr, FALSE);
    ::SetWindowPos(m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
    CTKBarPaintManager* pPaintManager = GetPaintManager();
    if (pPaintManager) {
      pPaintManager->SetCommandBarRegion(this);
      if (m_bShadowsAdded)
        pPaintManager->GetShadowManager()->OffsetShadows(this, rc.Width() - rcWindow.Width(),
                                                         rc.Height() - rcWindow.Height());
    }
  }
  // Runs even when the window kept its size, since the layout inside it was calculated anew.
  Redraw(nullptr);
}
