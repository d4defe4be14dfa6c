/*
 * Stands between a bar's edit window, its owner control and the owner's bar, deciding which of
 * them acts on a key, command, focus change or colour request. HandleOwnerMessage picks out the
 * messages that concern the owner and answers FALSE for those left to the caller; OnChildNotify
 * does the same for reflected notices. IsCommandEnabled serves both command updates and the
 * context menu. The owner may be null, and focus, typing, Return and the menu hold a reference to
 * it while they call out.
 */
#include "toolkit/commandbars/commandbareditctrl.h"

#include "platform/framework/afxframe.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/refptr.h"

IMPLEMENT_DYNAMIC(CTKCommandBarEditCtrl, CEdit)

BOOL CTKCommandBarEditCtrl::IsCommandBarEdit(HWND hWnd) {
  CWnd* pWnd = hWnd ? CWnd::FromHandlePermanent(hWnd) : nullptr;
  return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CTKCommandBarEditCtrl));
}

LRESULT CTKCommandBarEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == TK_WM_ISCOMMANDBAREDIT) return 1;
  const LRESULT lResult = CEdit::WindowProc(message, wParam, lParam);
  if (message == WM_IME_STARTCOMPOSITION) m_bComposing = TRUE;
  // Losing the focus clears the flag too, so it does not stay set when no end message arrives.
  if (message == WM_IME_ENDCOMPOSITION || message == WM_KILLFOCUS) m_bComposing = FALSE;
  return lResult;
}

BOOL CTKCommandBarEditCtrl::ForwardEditKey(UINT nChar) {
  if (!GetSafeHwnd()) return FALSE;
  const bool bCtrl = ::GetKeyState(VK_CONTROL) < 0;
  // The range runs from Page Up (0x21) to Delete (0x2E), so it also takes in End, Home, the arrows
  // and Insert.
  const bool bEditKey = nChar == VK_BACK || (nChar >= VK_PRIOR && nChar <= VK_DELETE);
  const bool bClipboardKey = bCtrl && (nChar == 'C' || nChar == 'V' || nChar == 'X' || nChar == 'Z');
  if (!bEditKey && !bClipboardKey) return FALSE;
  // A key sent directly bypasses TranslateMessage, so no WM_CHAR would follow and it is sent by
  // hand: 'C' gives 67 - 65 + 1 = 3, the Ctrl+C character. Delete and the caret keys need only the
  // key-down.
  SendMessage(WM_KEYDOWN, nChar, 0);
  // The edit acts on the control characters these chords type.
  if (bClipboardKey) SendMessage(WM_CHAR, nChar - 'A' + 1, 0);
  else if (nChar == VK_BACK) SendMessage(WM_CHAR, VK_BACK, 0);
  return TRUE;
}

BOOL CTKCommandBarEditCtrl::IsCommandEnabled(UINT nID) const {
  if (!GetSafeHwnd()) return FALSE;
  int nStart = 0;
  int nEnd = 0;
  GetSel(nStart, nEnd);
  const DWORD dwStyle = GetStyle();
  const bool bWritable = (dwStyle & ES_READONLY) == 0 && (dwStyle & WS_DISABLED) == 0;
  switch (nID) {
    case ID_EDIT_COPY:
      // Copy needs only a selection, so it stays available in a read-only field; equal ends mean
      // nothing is selected.
      return nStart != nEnd;
    case ID_EDIT_CUT:
      return nStart != nEnd && bWritable;
    case ID_EDIT_PASTE:
      return bWritable && ::IsClipboardFormatAvailable(CF_TEXT);
    default:
      return FALSE;
  }
}

BOOL CTKCommandBarEditCtrl::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  const UINT nMessage = nID == ID_EDIT_COPY ? WM_COPY : nID == ID_EDIT_CUT ? WM_CUT : nID == ID_EDIT_PASTE ? WM_PASTE : 0;
  if (nMessage != 0 && GetSafeHwnd()) {
    if (nCode == CN_UPDATE_COMMAND_UI) {
      if (pExtra) static_cast<CCmdUI*>(pExtra)->Enable(IsCommandEnabled(nID));
      return TRUE;
    }
    if (nCode == CN_COMMAND) {
      // Handler information means the caller only asks whether a handler exists, so nothing is
      // sent then.
      if (!pHandlerInfo) SendMessage(nMessage, 0, 0);
      return TRUE;
    }
  }
  return CEdit::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CTKCommandBarEditCtrl::ShowContextMenu(CPoint point) {
  CTKControl* pOwner = GetOwnerControl();
  CString strCut;
  if (!pOwner || !strCut.LoadString(ID_EDIT_CUT)) return FALSE;
  CTKCommandBar* pBar = pOwner->GetParent();
  CTKCommandBars* pCommandBars = pOwner->GetCommandBars();
  if (!pBar || !pCommandBars) return FALSE;
  auto resume = GetMouseManager()->ResumeOnce();
  ClientToScreen(&point);
  MSG msg{};
  // The select-all posted by HandleFocusMessage may still be queued when the click that gave the
  // focus also opens the menu. It is applied now, so that the items below are enabled for the full
  // selection.
  if (::PeekMessage(&msg, m_hWnd, EM_SETSEL, EM_SETSEL, PM_REMOVE)) SetSel(0, -1);
  const CTKRefPtr<CTKControl> holdOwner(pOwner);
  const CTKRefPtr<CTKCommandBar> holdBar(pBar);
  auto pPopup = CTKRefPtr<CTKPopupBar>::Adopt(CTKPopupBar::CreatePopupBar(pCommandBars));
  // The menu runs without command updates: each item is set as the field
  // allows it now.
  for (UINT nID : {static_cast<UINT>(ID_EDIT_CUT), static_cast<UINT>(ID_EDIT_COPY), static_cast<UINT>(ID_EDIT_PASTE)})
    if (CTKControl* pItem = pPopup->GetControls()->AddByType(TKControlType::Button, static_cast<int>(nID)))
      pItem->SetEnabled(IsCommandEnabled(nID));
  UINT nFlags = TPM_RECURSE | TPM_NONOTIFY | TPM_RETURNCMD;
  if (pBar->GetSafeHwnd() && (pBar->GetExStyle() & (WS_EX_LAYOUTRTL | WS_EX_RIGHT)) != 0) nFlags |= TPM_RIGHTALIGN;
  // The menu's loop dispatches messages, so the window may be gone afterwards: the handle is kept
  // for that test, and the command's state is asked again because the selection or clipboard may
  // have changed.
  const HWND hwndSelf = m_hWnd;
  const int nCommand = CTKCommandBars::TrackPopupMenu(pPopup.Get(), nFlags, point.x, point.y, this);
  if (nCommand != 0 && ::IsWindow(hwndSelf) && IsCommandEnabled(static_cast<UINT>(nCommand)))
    OnCmdMsg(static_cast<UINT>(nCommand), CN_COMMAND, nullptr, nullptr);
  resume.End();
  pPopup.Reset();
  if (pBar->GetSafeHwnd()) pBar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  return TRUE;
}

LRESULT CTKCommandBarEditCtrl::HandleFocusMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  CTKControl* pOwner = GetOwnerControl();
  // The qualified call skips any override in a derived class, so a derived WindowProc that hands
  // its messages to HandleOwnerMessage is not entered a second time.
  if (!pOwner || pOwner->IsCustomizeMode()) return CTKCommandBarEditCtrl::WindowProc(message, wParam, lParam);
  const CTKRefPtr<CTKControl> hold(pOwner);
  if (message == WM_KILLFOCUS) {
    // The default handling goes first here, so the composing flag is already cleared when the
    // owner hears of the loss.
    const LRESULT lResult = CTKCommandBarEditCtrl::WindowProc(message, wParam, lParam);
    OnOwnerKillFocus();
    return lResult;
  }
  OnOwnerSetFocus(reinterpret_cast<HWND>(wParam));
  const LRESULT lResult = CTKCommandBarEditCtrl::WindowProc(message, wParam, lParam);
  SetSel(0, 0);
  SendMessage(EM_SCROLLCARET, 0, 0);
  // Everything is selected once the click that focused the edit is over.
  ::PostMessage(m_hWnd, EM_SETSEL, 0, -1);
  return lResult;
}

BOOL CTKCommandBarEditCtrl::HandleOwnerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& lResult) {
  CTKControl* pOwner = GetOwnerControl();
  CTKCommandBar* pBar = pOwner ? pOwner->GetParent() : nullptr;
  const HWND hwndBar = pBar ? pBar->GetSafeHwnd() : nullptr;
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      lResult = HandleFocusMessage(message, wParam, lParam);
      return TRUE;
    case WM_CONTEXTMENU:
      lResult = 0;
      return TRUE;
    case WM_KEYDOWN: {
      if (wParam != VK_RETURN || !pOwner || ::GetFocus() != m_hWnd) return FALSE;
      const CTKRefPtr<CTKControl> hold(pOwner);
      pOwner->OnExecute();
      lResult = 0;
      return TRUE;
    }
    case WM_RBUTTONDOWN:
      if (!pOwner || !pOwner->IsCustomizeMode()) return FALSE;
      // In customise mode the field is part of its bar.
      if (hwndBar) {
        // The press comes in the edit's client coordinates: with the edit at (40, 3) in the bar,
        // (5, 6) becomes (45, 9).
        CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        ::MapWindowPoints(m_hWnd, hwndBar, &pt, 1);
        ::SendMessage(hwndBar, WM_RBUTTONDOWN, wParam, MAKELPARAM(pt.x, pt.y));
      }
      lResult = 0;
      return TRUE;
    case WM_MOUSEMOVE:
      lResult = CTKCommandBarEditCtrl::WindowProc(message, wParam, lParam);
      // The bar is looked up after the edit's own handling.
      pBar = pOwner ? pOwner->GetParent() : nullptr;
      if (pBar && pBar->GetSafeHwnd()) {
        CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        ::MapWindowPoints(m_hWnd, pBar->GetSafeHwnd(), &pt, 1);
        pBar->OnMouseMove(static_cast<UINT>(wParam), pt);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CTKCommandBarEditCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  CTKControl* pOwner = GetOwnerControl();
  if (pOwner && message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
    const CTKRefPtr<CTKControl> hold(pOwner);
    OnOwnerTextChanged();
    return TRUE;
  }
  // A read-only or disabled edit asks with WM_CTLCOLORSTATIC instead of WM_CTLCOLOREDIT, so both
  // get the owner's brush.
  if (pOwner && (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORSTATIC)) {
    const HBRUSH hBrush = GetOwnerFieldBrush(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    if (pResult) *pResult = reinterpret_cast<LRESULT>(hBrush);
    return TRUE;
  }
  return CEdit::OnChildNotify(message, wParam, lParam, pResult);
}

// The brush stays owned by this object: callers must not delete it, and a call with another colour
// ends the earlier handle. The handle test also brings a new attempt after a failed creation.
HBRUSH CTKFieldBrush::Get(COLORREF clrBack) {
  if (clrBack != m_clrBack || !m_brush.GetSafeHandle()) {
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(clrBack);
    m_clrBack = clrBack;
  }
  return m_brush;
}

int TKEditIconRoom(CTKImageManager* pImageManager, int nIconId) {
  if (nIconId <= 0 || !pImageManager) return 0;
  CTKImageManagerIcon* pIcon = pImageManager->LookupIcon(static_cast<UINT>(nIconId));
  return pIcon ? pIcon->GetWidth() + 2 : 0;
}
