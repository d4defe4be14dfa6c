// How in-cell buttons react to the mouse, and the window that holds the
// mouse while one is pressed.
#include "toolkit/report/reportcontrol.h"
#include "toolkit/common/refptr.h"
#include "toolkit/report/reportitemcontrols.h"

namespace {
constexpr int kStateNormal = 1;
constexpr int kStatePushed = 3;
constexpr int kStateDisabled = 4;

// The right and bottom edges lie outside: a rectangle from 10 to 20 contains x from 10 to 19.
BOOL InRect(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}
}  // namespace

void CTKReportRecordItemButton::OnLButtonDown(TK_REPORTRECORDITEM_CLICKARGS*) {
  if (m_bEnabled) m_nState = kStatePushed;
}

void CTKReportRecordItemButton::OnLButtonUp(TK_REPORTRECORDITEM_CLICKARGS* pClickArgs) {
  CTKReportControl* control = pClickArgs ? pClickArgs->pControl : nullptr;
  // In edit mode the release neither changes the state nor sends a click.
  if (control && control->IsEditMode()) return;
  m_nState = m_bEnabled ? kStateNormal : kStateDisabled;
  // Forgets the press, so that re-entering the button later does not show it pushed.
  m_nSavedState = m_nState;
  // A disabled button is not clickable: it sends nothing.
  if (!control || !m_bEnabled) return;
  // Both the press and the release must lie inside, so dragging onto or off the button sends no
  // click.
  if (!InRect(m_rcControl, pClickArgs->ptClient) || !InRect(m_rcControl, control->GetMouseDownPoint())) return;
  TK_NM_REPORTITEMCONTROL nm{};
  nm.pRow = pClickArgs->pRow;
  nm.pItem = pClickArgs->pItem;
  nm.pColumn = pClickArgs->pColumn;
  nm.pt = pClickArgs->ptClient;
  nm.pItemControl = this;
  // The header is the structure's first member, so the receiver can reach the whole structure
  // through it.
  control->SendOwnerNotify(TK_NM_REPORT_ITEMBUTTONCLICK, &nm.hdr);
}

void CTKReportRecordItemButton::OnMouseLeave(UINT, POINT) {
  // Press sets state 3; leaving saves the 3 and shows 1; entering with the mouse button still held
  // brings back 3.
  m_nSavedState = m_nState;
  m_nState = m_bEnabled ? kStateNormal : kStateDisabled;
}

void CTKReportRecordItemButton::OnMouseEnter(UINT nFlags, POINT) {
  if (m_nSavedState == kStatePushed && (nFlags & MK_LBUTTON)) m_nState = kStatePushed;
}

void CTKReportRecordItemButton::OnMouseMove(UINT nFlags, POINT point) {
  // Gives the same return to pushed when the pointer comes back as a plain move.
  if (InRect(m_rcControl, point) && m_nSavedState == kStatePushed && (nFlags & MK_LBUTTON)) m_nState = kStatePushed;
}

// ---- the capture window ---------------------------------------------------------------------------

CTKReportRecordItemControlHookWnd::CTKReportRecordItemControlHookWnd(TK_REPORTRECORDITEM_CLICKARGS* pClickArgs) {
  if (pClickArgs) {
    // Copied, because the messages that need it arrive after the caller's structure may be gone.
    m_ClickArgs = *pClickArgs;
    m_ptClick = pClickArgs->ptClient;
  }
  m_holdItem = CTKRefPtr(m_ClickArgs.pItem);
}

CTKReportRecordItemControlHookWnd::~CTKReportRecordItemControlHookWnd() {
  if (m_hWnd) DestroyWindow();
  // The plain pointer goes first, since releasing the reference may delete the item.
  m_ClickArgs.pItem = nullptr;
  m_holdItem.Reset();
}

LRESULT CTKReportRecordItemControlHookWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_MOUSEMOVE) {
    // Signed coordinates: with the mouse captured, the pointer can be left of or above this
    // window.
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ClientToScreen(m_hWnd, &pt);
    CTKReportRecordItem* item = m_ClickArgs.pItem;
    if (!item) return 0;
    TK_REPORTRECORDITEM_CLICKARGS args(m_ClickArgs);
    args.ptClient = pt;
    if (message == WM_LBUTTONDOWN) {
      // A press while captured lands in the control's coordinates.
      if (args.pControl && args.pControl->m_hWnd) ::ScreenToClient(args.pControl->m_hWnd, &args.ptClient);
      item->OnLButtonDown(&args);
    } else if (message == WM_LBUTTONUP) {
      // With m_bAutoDelete this object and its m_holdItem go during the call, so a local reference
      // keeps the item alive until it returns. No member may be used afterwards.
      const CTKRefPtr holdItem(item);
      item->OnLButtonUp(&args);  // destroys this window
    } else {
      item->OnMouseMove(static_cast<UINT>(wParam), pt, args.pControl);
    }
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
