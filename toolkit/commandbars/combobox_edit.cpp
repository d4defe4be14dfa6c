#include "toolkit/commandbars/combobox.h"

IMPLEMENT_DYNAMIC(CTKControlComboBoxEditCtrl, CTKCommandBarEditCtrl)

BOOL CTKControlComboBoxEditCtrl::CreateField(DWORD dwStyle, CWnd* pParent) {
  return Create(dwStyle, CRect(0, 0, 0, 0), pParent, 0);
}

LRESULT CTKControlComboBoxEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return CTKCommandBarEditCtrl::WindowProc(message, wParam, lParam);
}

BOOL CTKControlComboBoxEditCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return CTKCommandBarEditCtrl::OnChildNotify(message, wParam, lParam, pResult);
}
