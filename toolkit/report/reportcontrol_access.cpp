// The report control's accessible face (the control, its header and its
// body rows as children) and the routing of messages to the cell tip, the
// tooltip context and markup elements.
#include "toolkit/report/reportcontrol.h"

#include "toolkit/common/lockguard.h"
#include "toolkit/common/tooltipcontext.h"
#include "toolkit/markup/markupcontext.h"
#include "toolkit/report/reportheader.h"
#include "toolkit/report/reportrecorditem.h"
#include "toolkit/report/reportrow.h"
#include "toolkit/report/reportrows.h"
#include "toolkit/report/reporttip.h"

namespace {
// Numbers the accessible children one way throughout: 0 is the control itself, 1 the header, and
// body row i is child i + 2. The child count, the child lookup and the location all rest on this
// numbering and must change together. OnWndMsg handles window messages on a separate path: the
// visible cell tip, then the tooltip context, then markup get them before the framework's own
// dispatch. Row hit tests take client coordinates, while accessibility callers give and expect
// screen coordinates, so the methods convert between the two.
HRESULT PutRect(LONG* left, LONG* top, LONG* width, LONG* height, const CRect& rc) {
  *left = rc.left;
  *top = rc.top;
  *width = rc.Width();
  *height = rc.Height();
  return S_OK;
}
}  // namespace

// ---- tips ---------------------------------------------------------------------------------------------

BOOL CTKReportControl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Hiding the tip sends messages of its own, which must not be relayed to
  // it again; another grid's tip still sees them.
  if (m_pTip && m_pTip->m_hWnd && m_pTip->IsWindowVisible()) {
    // The flag is held until the end of this block. A message nested in the relay skips the relay
    // but still passes through the rest of this function.
    CTKReentryGuard relaying(m_bRelayingToTip);
    if (relaying.Entered()) RelayToolTipEvent(message);
  }
  if (m_bShowTooltips && m_pToolTipContext && m_hWnd) {
    // MSG carries its point in screen coordinates, so the cursor position is not converted here as
    // it is for the row hit test below.
    MSG msg{m_hWnd, message, wParam, lParam, 0, {}};
    ::GetCursorPos(&msg.pt);
    m_pToolTipContext->FilterToolTipMessage(this, &msg);
  }
  // Hyperlinks and buttons of markup captions see the messages first.
  if (m_pMarkupContext && m_hWnd) {
    // The element is sought under the cursor, not at a point taken from lParam, because only some
    // messages carry a position there.
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    CTKMarkupObject* element = nullptr;
    if (CTKReportRow* row = HitTestRow(pt)) {
      if (CTKReportRecordItem* item = row->HitTest(pt)) element = item->GetMarkupUIElement();
      // An item's own element wins over the row's. The cast holds only because IsGroupRow has just
      // been checked.
      if (!element && row->IsGroupRow()) element = static_cast<CTKReportGroupRow*>(row)->GetMarkupUIElement();
    }
    LRESULT result = 0;
    const BOOL handled = element ? MarkupRelayElementMessage(element, message, wParam, lParam, &result)
                                 : MarkupRelayContextMessage(m_pMarkupContext, message, wParam, lParam, &result);
    if (handled) {
      // A caller may pass no pResult; the message still counts as handled and the base class does
      // not see it.
      if (pResult) *pResult = result;
      return TRUE;
    }
  }
  return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// Judges by where the cursor is now. Keys, clicks, the wheel and the mouse leaving deactivate the
// tip even with the cursor inside it; other messages do so only once the cursor is outside. For a
// tip spanning x 100 to 200, a mouse move at 150 leaves it alone and one at 200 deactivates it,
// since PtInRect excludes the right edge.
void CTKReportControl::RelayToolTipEvent(UINT message) {
  if (!m_pTip || !m_pTip->m_hWnd || !m_pTip->IsWindowVisible()) return;
  CPoint cursor;
  ::GetCursorPos(&cursor);
  CRect rc;
  m_pTip->GetWindowRect(&rc);
  const BOOL outside = !rc.PtInRect(cursor);
  if (outside) m_pTip->SetTooltipText(u"");
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSELEAVE:
      m_pTip->Activate(FALSE, FALSE);
      break;
    default:
      if (outside) m_pTip->Activate(FALSE, FALSE);
      break;
  }
}

// The framework is asked first, then the header, then the row under the point; the first answer
// other than -1 wins.
INT_PTR CTKReportControl::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  INT_PTR hit = CWnd::OnToolHitTest(point, pTI);
  if (hit != -1) return hit;
  if (m_pReportHeader) {
    hit = m_pReportHeader->OnToolHitTest(point, pTI);
    if (hit != -1) return hit;
  }
  if (CTKReportRow* row = HitTestRow(point)) return row->OnToolHitTest(point, pTI);
  return -1;
}

// ---- accessibility ----------------------------------------------------------------------------------

LRESULT CTKReportControl::OnGetObject(WPARAM wParam, LPARAM lParam) {
  // Object ids are signed 32-bit values and OBJID_CLIENT is negative, so lParam is cut to LONG: in
  // a 64-bit process its upper half need not be sign-extended.
  if (static_cast<LONG>(lParam) != OBJID_CLIENT) return Default();
  LRESULT result = GetLresultFromObject(IID_IAccessible, wParam, GetAccessibleInterface());
  return result;
}

HRESULT CTKReportControl::GetAccessibleParent(IDispatch** ppdispParent) {
  return GetWindowAsAccessibleParent(m_hWnd, ppdispParent);
}

// The extra one is the header. With 3 body rows the count is 4, and the last row is child 4.
HRESULT CTKReportControl::GetAccessibleChildCount(LONG* pcountChildren) {
  if (!pcountChildren) return E_POINTER;
  *pcountChildren = GetBodyRows()->GetCount() + 1;
  return S_OK;
}

// Child 5, for example, is body row 3. The control itself, child 0, is refused here. The reference
// added at the end belongs to the caller, and on a bad index the output stays null.
HRESULT CTKReportControl::GetAccessibleChild(VARIANT varChild, IDispatch** ppdispChild) {
  if (!ppdispChild) return E_POINTER;
  *ppdispChild = nullptr;
  const LONG child = GetChildIndex(&varChild);
  if (child == 1 && m_pReportHeader) {
    *ppdispChild = m_pReportHeader->GetAccessibleInterface();
  } else if (child >= 2 && child - 2 < GetBodyRows()->GetCount() && GetBodyRows()->GetAt(child - 2)) {
    *ppdispChild = GetBodyRows()->GetAt(child - 2)->GetAccessibleInterface();
  } else {
    return E_INVALIDARG;
  }
  (*ppdispChild)->AddRef();
  return S_OK;
}

// Only the control's own name is given here; other child numbers are refused. The string is
// allocated for the caller to free.
HRESULT CTKReportControl::GetAccessibleName(VARIANT varChild, BSTR* pszName) {
  if (!pszName) return E_POINTER;
  *pszName = nullptr;
  if (GetChildIndex(&varChild) != 0) return E_INVALIDARG;
  CString text;
  if (m_hWnd) GetWindowText(text);
  if (text.IsEmpty()) text = u"Report";
  *pszName = text.AllocSysString();
  return S_OK;
}

HRESULT CTKReportControl::GetAccessibleRole(VARIANT varChild, VARIANT* pvarRole) {
  if (!pvarRole) return E_POINTER;
  // Initialised before the index is checked, so that a refused call still leaves a valid, empty
  // variant.
  VariantInit(pvarRole);
  if (GetChildIndex(&varChild) != 0) return E_INVALIDARG;
  pvarRole->vt = VT_I4;
  pvarRole->lVal = ROLE_SYSTEM_TABLE;
  return S_OK;
}

HRESULT CTKReportControl::GetAccessibleState(VARIANT varChild, VARIANT* pvarState) {
  if (!pvarState) return E_POINTER;
  VariantInit(pvarState);
  if (GetChildIndex(&varChild) != 0) return E_INVALIDARG;
  pvarState->vt = VT_I4;
  pvarState->lVal = STATE_SYSTEM_FOCUSABLE;
  return S_OK;
}

HRESULT CTKReportControl::AccessibleLocation(LONG* pxLeft, LONG* pyTop, LONG* pcxWidth, LONG* pcyHeight,
                                             VARIANT varChild) {
  if (!pxLeft || !pyTop || !pcxWidth || !pcyHeight) return E_POINTER;
  if (!m_hWnd) return E_FAIL;
  const LONG child = GetChildIndex(&varChild);
  CRect rc;
  if (child == 0) {
    // The window rectangle is already in screen coordinates, so this case returns before the
    // ClientToScreen below, which would shift it a second time.
    GetWindowRect(&rc);
    return PutRect(pxLeft, pyTop, pcxWidth, pcyHeight, rc);
  }
  if (child == 1) {
    rc = m_rcHeaderArea;
  } else if (child >= 2 && child - 2 < GetBodyRows()->GetCount() && GetBodyRows()->GetAt(child - 2)) {
    rc = GetBodyRows()->GetAt(child - 2)->GetRect();
  } else {
    return E_INVALIDARG;
  }
  ClientToScreen(&rc);
  return PutRect(pxLeft, pyTop, pcxWidth, pcyHeight, rc);
}

// A point outside the window gives S_FALSE and an empty variant. Inside it, the header or a row is
// returned as an object with a reference for the caller, and any other spot, such as blank space
// below the rows, counts as the control itself.
HRESULT CTKReportControl::AccessibleHitTest(LONG xLeft, LONG yTop, VARIANT* pvarChild) {
  if (!pvarChild) return E_POINTER;
  VariantInit(pvarChild);
  if (!m_hWnd) return E_FAIL;
  CPoint pt(xLeft, yTop);
  CRect window;
  GetWindowRect(&window);
  if (!window.PtInRect(pt)) return S_FALSE;
  ScreenToClient(&pt);
  IDispatch* object = nullptr;
  if (m_rcHeaderArea.PtInRect(pt) && m_pReportHeader) {
    object = m_pReportHeader->GetAccessibleInterface();
  } else if (CTKReportRow* row = HitTestRow(pt)) {
    object = row->GetAccessibleInterface();
  }
  if (object) {
    object->AddRef();
    pvarChild->vt = VT_DISPATCH;
    pvarChild->pdispVal = object;
  } else {
    pvarChild->vt = VT_I4;
    pvarChild->lVal = CHILDID_SELF;
  }
  return S_OK;
}
