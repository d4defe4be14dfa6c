#include "toolkit/commandbars/commandbareditctrl.h"

IMPLEMENT_DYNAMIC(CTKCommandBarEditCtrl, CEdit)

BOOL CTKCommandBarEditCtrl::IsCommandBarEdit(HWND hWnd) {
  CWnd* pWnd = hWnd ? CWnd::FromHandlePermanent(hWnd) : nullptr;
  return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CTKCommandBarEditCtrl));
}

LRESULT CTKCommandBarEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == TK_WM_ISCOMMANDBAREDIT) return 1;
  return CEdit::WindowProc(message, wParam, lParam);
}
