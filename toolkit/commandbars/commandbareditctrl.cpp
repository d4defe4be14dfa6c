#include "toolkit/commandbars/commandbareditctrl.h"

IMPLEMENT_DYNAMIC(CTKCommandBarEditCtrl, CEdit)

BOOL CTKCommandBarEditCtrl::IsCommandBarEdit(HWND hWnd) {
  CWnd* pWnd = hWnd ? CWnd::FromHandlePermanent(hWnd) : nullptr;
  return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CTKCommandBarEditCtrl));
}

LRESULT CTKCommandBarEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == TK_WM_ISCOMMANDBAREDIT) return 1;
  const LRESULT lResult = CEdit::WindowProc(message, wParam, lParam);
  if (message == WM_IME_STARTCOMPOSITION) m_bComposing = TRUE;
  if (message == WM_IME_ENDCOMPOSITION || message == WM_KILLFOCUS) m_bComposing = FALSE;
  return lResult;
}
