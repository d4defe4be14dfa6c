// The spin buttons and the buddy button of CTKControlEdit: the steps of a
// spin and the press loops of both buttons.
#include <climits>

#include "platform/base/clock.h"
#include "platform/window/winuser.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/controledit.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/refptr.h"

namespace {

// The number at the start of the text (0 when none), as wide as it comes.
long long LeadingNumber(const CString& strText) {
  const char16_t* p = strText.GetString();
  while (*p == u' ' || *p == u'\t') ++p;
  bool bNegative = false;
  if (*p == u'-' || *p == u'+') bNegative = *p++ == u'-';
  long long value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    // Past the range of an int the value only needs to stay past it.
    if (value < (1LL << 40)) value = value * 10 + (*p - u'0');
  }
  return bNegative ? -value : value;
}


}  // namespace

void CTKControlEdit::OnSpin(int nStep, int nDirection) {
  if (nStep <= 0 || (nDirection != 1 && nDirection != -1)) return;
  TK_NMSPIN spin;
  spin.nDelta = nStep * nDirection;
  if (NotifySiteWithHeader(nullptr, nDirection > 0 ? kNotifySpinUp : kNotifySpinDown, &spin.header) != 0) return;
  long long value = LeadingNumber(GetEditText()) + spin.nDelta;
  while (value % nStep != 0) value += nDirection;
  // A text beyond an int spins from its end of the range.
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  CString strValue;
  strValue.Format(u"%i", static_cast<int>(value));
  SetEditText(strValue);
  NotifySite(kNotifyExecuted);
}

namespace {

// Holds the control and its bar through a press loop and suspends the
// mouse manager while it runs (members end in reverse order: the
// suspension first).
struct CPressHold {
  CPressHold(CTKControl* pControl, CTKCommandBar* pBar) : control(pControl), bar(pBar) {}
  CTKRefPtr<CTKControl> control;
  CTKRefPtr<CTKCommandBar> bar;
  CTKMouseManager::CSuspendScope suspend = GetMouseManager()->Suspend();
};

// The next message of a press loop; FALSE on a quit, which is posted again
// for the program's loop.
BOOL NextLoopMessage(MSG& msg) {
  if (::GetMessageW(&msg, nullptr, 0, 0)) return TRUE;
  if (msg.lParam != PV_DRY_CANCEL) ::PostQuitMessage(static_cast<int>(msg.wParam));
  return FALSE;
}

}  // namespace

void CTKControlEdit::TrackSpinButton(CPoint point) {
  CTKCommandBar* pBar = m_pParent;
  if (!pBar || !pBar->GetSafeHwnd()) return;
  CPressHold hold(this, pBar);
  const HWND hwndBar = pBar->GetSafeHwnd();
  pBar->SetSelected(-1);
  pBar->SetSelected(m_nIndex, FALSE);
  const CRect rcSpin = GetSpinButtonsRect();
  const int nMiddle = (rcSpin.top + rcSpin.bottom) / 2;
  const CRect rcUp(rcSpin.left, rcSpin.top, rcSpin.right, nMiddle);
  const CRect rcDown(rcSpin.left, nMiddle, rcSpin.right, rcSpin.bottom);
  const bool bUp = rcUp.PtInRect(point) != FALSE;
  const int nDirection = bUp ? +1 : -1;
  const int nState = bUp ? kStateSpinUp : kStateSpinDown;
  const CRect rcHalf = bUp ? rcUp : rcDown;
  m_nSelected = nState;
  m_nPressed = nState;
  RedrawParent(FALSE);

  OnSpin(1, nDirection);
  ::SetCapture(hwndBar);
  ::SetTimer(hwndBar, kSpinTimerId, kSpinFirstDelay, nullptr);
  BOOL bFirstTick = TRUE;
  DWORD dwStart = ::GetTickCount();
  MSG msg{};
  while (m_pParent == pBar && ::GetCapture() == hwndBar) {
    if (!NextLoopMessage(msg)) break;
    if (msg.message == WM_LBUTTONUP) break;
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == hwndBar) {
      const CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
      const int nNow = rcHalf.PtInRect(pt) ? nState : kTKSelectedNone;
      if (nNow != m_nSelected) {
        // Back on the button the repeat starts slow again.
        m_nSelected = nNow;
        dwStart = ::GetTickCount();
        RedrawParent(FALSE);
      }
      continue;
    }
    if (msg.message == WM_TIMER && msg.hwnd == hwndBar && msg.wParam == kSpinTimerId) {
      if (m_nSelected != kTKSelectedNone) {
        const DWORD dwElapsed = ::GetTickCount() - dwStart;
        OnSpin(dwElapsed < 2048 ? 1 : dwElapsed < 5120 ? 5 : 20, nDirection);
      }
      if (bFirstTick) {
        bFirstTick = FALSE;
        ::SetTimer(hwndBar, kSpinTimerId, kSpinRepeatDelay, nullptr);
      }
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  if (::IsWindow(hwndBar)) ::KillTimer(hwndBar, kSpinTimerId);
  m_nPressed = 0;
  if (::GetCapture() == hwndBar) ::ReleaseCapture();
  if (m_pParent == pBar) {
    RedrawParent(FALSE);
    if (!pBar->IsPopupBar() && !m_bFocused) pBar->LeaveTrackingMode();
  }
}

void CTKControlEdit::TrackBuddyButton(CPoint) {
  CTKCommandBar* pBar = m_pParent;
  if (!pBar || !pBar->GetSafeHwnd()) return;
  CPressHold hold(this, pBar);
  const HWND hwndBar = pBar->GetSafeHwnd();
  pBar->SetSelected(-1);
  pBar->SetSelected(m_nIndex, FALSE);
  m_nSelected = kStateBuddy;
  m_nPressed = kStateBuddy;
  RedrawParent(FALSE);
  ::SetCapture(hwndBar);
  BOOL bReleased = FALSE;
  MSG msg{};
  while (m_pParent == pBar && ::GetCapture() == hwndBar) {
    if (!NextLoopMessage(msg)) break;
    if (msg.message == WM_LBUTTONUP) {
      bReleased = TRUE;
      break;
    }
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == hwndBar) {
      const CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
      const int nNow = GetBuddyButtonRect().PtInRect(pt) ? kStateBuddy : kTKSelectedMouse;
      if (nNow != m_nSelected) {
        m_nSelected = nNow;
        RedrawParent(FALSE);
      }
      continue;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  const BOOL bOnButton = m_nSelected == kStateBuddy;
  m_nPressed = 0;
  if (::GetCapture() == hwndBar) ::ReleaseCapture();
  if (m_pParent != pBar) return;
  m_nSelected = kTKSelectedMouse;
  RedrawParent(FALSE);
  // A loop ended by a quit or a lost capture clicked nothing.
  if (bReleased && bOnButton) NotifySite(kNotifyBuddyClick);
}

