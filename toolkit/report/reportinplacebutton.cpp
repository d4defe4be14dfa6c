/*
 * Runs the small buttons shown at a cell being edited, from placing the window to telling the item
 * that it was pressed. Create copies the cell and lays the button out; WindowProc then turns
 * mouse, capture and timer messages into calls of the handlers. A spin button notifies on the
 * press and again on timer ticks while held, the others once on release. The handlers share the
 * press state, tick count and increment.
 */
#include "toolkit/report/reportinplacebutton.h"

#include <cstdlib>

#include "toolkit/common/refptr.h"
#include "toolkit/report/reportcontrol.h"
#include "toolkit/report/reportpaintmanager.h"
#include "toolkit/report/reportrow.h"

// ---- the cell description ----------------------------------------------------------------------

CTKReportInplaceControl::~CTKReportInplaceControl() {
  pItem = nullptr;
  m_holdItem.Reset();
}

void CTKReportInplaceControl::SetItemArgs(TK_REPORTRECORDITEM_ARGS* pItemArgs) {
  if (pItemArgs) {
    pControl = pItemArgs->pControl;
    pRow = pItemArgs->pRow;
    pColumn = pItemArgs->pColumn;
    pItem = pItemArgs->pItem;
    rcItem = pItemArgs->rcItem;
    // The new item's reference is taken before the old one goes.
    m_holdItem = CTKRefPtr(pItem);
  } else {
    pControl = nullptr;
    pRow = nullptr;
    pColumn = nullptr;
    pItem = nullptr;
    rcItem = RECT{};
    m_holdItem.Reset();
  }
}

// ---- the button --------------------------------------------------------------------------------

namespace {
constexpr UINT_PTR kSpinTimer = 1;
constexpr UINT kSpinFirstDelay = 500;
constexpr UINT kSpinRepeat = 100;
}  // namespace

CTKReportInplaceButton::CTKReportInplaceButton(int nID) : m_nID(nID) {}

CTKReportInplaceButton::~CTKReportInplaceButton() {
  // The window goes while the object is still whole, since its last messages come to this class's
  // WindowProc.
  if (m_hWnd) DestroyWindow();
  SetItemArgs(nullptr);
}

void CTKReportInplaceButton::ResetState() {
  m_bPressed = FALSE;
  m_bPushed = FALSE;
  m_nSpinState = 0;
  m_nTickCount = 0;
  m_unSpinTimerId = 0;
  m_nSpinIncrement = 0;
}

void CTKReportInplaceButton::Create(TK_REPORTRECORDITEM_ARGS* pItemArgs, CRect& rcButtons) {
  if (!pItemArgs || !pItemArgs->pControl) return;
  SetItemArgs(pItemArgs);
  CTKReportControl* control = pItemArgs->pControl;
  CRect rect(pItemArgs->rcItem);
  // Inside buttons stack leftwards and outside ones rightwards. With rcButtons.left at 100 and a
  // width of 17, the button spans 83 to 100, and the next inside one ends at 83.
  if (m_bInsideCellButton) {
    rect.right = rcButtons.left;
    rect.left = rect.right - m_nWidth;
    rcButtons.left -= m_nWidth;
  } else {
    rect.left = rcButtons.right;
    rect.right = rect.left + m_nWidth;
    rcButtons.right += m_nWidth;
  }
  rect.top += 1;
  rect.bottom -= 2;
  rect.left -= 1;
  if (m_nID == kTKReportComboButton) rect.right -= 1;
  CTKReportPaintManager* paint = control->GetPaintManager();
  if (paint && paint->m_bSingleLineButtons) rect.bottom = std::min<LONG>(rect.bottom, rect.top + m_nFixedHeight);
  // The window is made once and only moved afterwards. SS_NOTIFY is needed because a static
  // control without it lets mouse messages pass through to its parent.
  if (!m_hWnd) CStatic::Create(u"", WS_CHILD | SS_NOTIFY, rect, control, 0xFFFF);
  ResetState();
  if (m_hWnd) SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_SHOWWINDOW | SWP_NOZORDER);
}

void CTKReportInplaceButton::StartSpinTimer(UINT nElapse) {
  if (!m_hWnd) return;
  // Setting a timer with the same id replaces the running one, so a new delay needs no kill first.
  m_unSpinTimerId = SetTimer(kSpinTimer, nElapse, nullptr);
}

void CTKReportInplaceButton::KillSpinTimer() {
  if (m_unSpinTimerId && m_hWnd) KillTimer(kSpinTimer);
  m_unSpinTimerId = 0;
}

void CTKReportInplaceButton::NotifyItem() {
  if (pItem) pItem->OnInplaceButtonDown(this);
}

BOOL CTKReportInplaceButton::InSpinPart(CPoint point) const {
  CRect rc;
  ::GetClientRect(m_hWnd, &rc);
  if (!rc.PtInRect(point)) return FALSE;
  // In a client area 18 high, y from 0 to 8 is the upper half and 9 onwards the lower.
  const BOOL upper = point.y < rc.top + rc.Height() / 2;
  return m_nSpinState == (upper ? 1 : 2);
}

void CTKReportInplaceButton::OnButtonDown(CPoint point) {
  if (m_nID == kTKReportSpinButton) {
    CRect rc;
    if (m_hWnd) ::GetClientRect(m_hWnd, &rc);
    m_bPushed = TRUE;
    m_nSpinState = point.y < rc.top + rc.Height() / 2 ? 1 : 2;
    // The increment carries the direction in its sign and must be set before the item is notified,
    // which can read it through GetSpinIncrement.
    m_nSpinIncrement = m_nSpinState == 1 ? m_nSpinStep : -m_nSpinStep;
    NotifyItem();
    // The item may have ended the edit and hidden the button meanwhile.
    if (!m_hWnd) return;
    m_nTickCount = 0;
    StartSpinTimer(kSpinFirstDelay);
  } else {
    m_bPressed = TRUE;
    m_bPushed = TRUE;
  }
  if (m_hWnd) {
    Invalidate(FALSE);
    SetCapture();
  }
}

void CTKReportInplaceButton::OnButtonMove(CPoint point) {
  if (m_nID == kTKReportSpinButton) {
    if (!m_nSpinState) return;
    const BOOL over = InSpinPart(point);
    // Only crossing the edge of the pressed half matters; moves that stay on one side must not
    // restart the delay.
    if (over == m_bPushed) return;
    m_bPushed = over;
    if (over) {
      // Re-entering steps by one again, whatever the step.
      m_nSpinIncrement = m_nSpinState == 1 ? 1 : -1;
      m_nTickCount = 0;
      StartSpinTimer(kSpinFirstDelay);
    } else {
      KillSpinTimer();
      m_nSpinIncrement = 0;
      m_nTickCount = 0;
    }
    Invalidate(FALSE);
    return;
  }
  if (!m_bPressed) return;
  CRect rc;
  ::GetClientRect(m_hWnd, &rc);
  const BOOL over = rc.PtInRect(point);
  if (over != m_bPushed) {
    m_bPushed = over;
    Invalidate(FALSE);
  }
}

void CTKReportInplaceButton::OnButtonUp() {
  if (!m_bPressed && !m_nSpinState) return;
  // Read before the state is cleared, as it decides below whether the release counts.
  const BOOL pushed = m_bPushed;
  KillSpinTimer();
  m_bPressed = FALSE;
  m_bPushed = FALSE;
  m_nSpinState = 0;
  m_nSpinIncrement = 0;
  m_nTickCount = 0;
  if (m_hWnd) {
    Invalidate(FALSE);
    // Releasing capture sends WM_CAPTURECHANGED at once; the press state is already clear, so that
    // handler finds nothing to cancel.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  }
  // Expand and combo buttons act on release, over the button only.
  if (pushed && m_nID != kTKReportSpinButton) NotifyItem();
}

void CTKReportInplaceButton::OnSpinTimer() {
  // The first tick of a held press changes the long first delay to the short repeat. Once the
  // increment has grown to 10 the timer is already fast and is left running.
  if (m_nTickCount == 0 && std::abs(m_nSpinIncrement) < 10) StartSpinTimer(kSpinRepeat);
  // Every twentieth tick multiplies the increment before notifying: from 1, ticks 1 to 19 step by
  // 1, tick 20 by 10 and tick 40 by 100. Growth stops once the size reaches 100000, which keeps
  // the product far from int overflow.
  if (++m_nTickCount == 20) {
    if (std::abs(m_nSpinIncrement) < 100000) m_nSpinIncrement *= 10;
    m_nTickCount = 0;
  }
  NotifyItem();
}

LRESULT CTKReportInplaceButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_LBUTTONDOWN:
      OnButtonDown(point);
      return 0;
    case WM_LBUTTONDBLCLK:
      // Windows sends the second press of a quick pair as a double click. A spin button must count
      // it as a press, while the others ignore it and so act once.
      if (m_nID == kTKReportSpinButton) OnButtonDown(point);
      return 0;
    case WM_MOUSEMOVE:
      OnButtonMove(point);
      return 0;
    case WM_LBUTTONUP:
      OnButtonUp();
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the capture, so no release will arrive here: the press is dropped
      // without notifying the item.
      if (reinterpret_cast<HWND>(lParam) != m_hWnd && (m_bPressed || m_nSpinState)) {
        KillSpinTimer();
        m_bPressed = FALSE;
        m_bPushed = FALSE;
        m_nSpinState = 0;
        m_nSpinIncrement = 0;
        Invalidate(FALSE);
      }
      return 0;
    case WM_TIMER:
      if (wParam == kSpinTimer) {
        OnSpinTimer();
        return 0;
      }
      break;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_PAINT: {
      CPaintDC dc(this);
      if (pControl && pControl->GetPaintManager()) pControl->GetPaintManager()->DrawInplaceButton(&dc, this);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the background as erased, so it is not cleared before WM_PAINT draws the button.
      return 1;
    default:
      break;
  }
  return CStatic::WindowProc(message, wParam, lParam);
}
