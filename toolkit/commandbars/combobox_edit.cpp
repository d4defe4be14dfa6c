// The edit window of a combo box: it tells its owner of focus, typing and
// the shell's suggestions, and takes part in customisation as its owner.
#include "platform/controls/commctrl.h"
#include "toolkit/commandbars/autocompletewnd.h"
#include "toolkit/commandbars/combobox.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/tooltipcontext.h"

IMPLEMENT_DYNAMIC(CTKControlComboBoxEditCtrl, CTKCommandBarEditCtrl)

BOOL CTKControlComboBoxEditCtrl::CreateField(DWORD dwStyle, CWnd* pParent) {
  pv::controls::RegisterStandardControls();
  return Create(dwStyle, CRect(0, 0, 0, 0), pParent, 0);
}

LRESULT CTKControlComboBoxEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CTKControlComboBox* pOwner = m_pOwner;
  if (!pOwner) return CTKCommandBarEditCtrl::WindowProc(message, wParam, lParam);
  // The bar's tips show over the edit as over the rest of the control.
  if (CTKCommandBar* pBar = pOwner->GetParent(); pBar && pBar->GetSafeHwnd())
    if (CTKToolTipContext* pContext = pBar->GetToolTipContext())
      pContext->RelayToolTipMessage(pBar, message, wParam, lParam);
  if (LRESULT lResult = 0; HandleOwnerMessage(message, wParam, lParam, lResult)) return lResult;
  switch (message) {
    case WM_DESTROY:
      pOwner->OnEditWindowDestroyed();
      break;
    case WM_LBUTTONDOWN:
      if (pOwner->IsCustomizeMode()) {
        if (pOwner->IsCustomizable()) pOwner->OnClick(FALSE, CPoint(0, 0));
        return 0;
      }
      break;
    case WM_RBUTTONDOWN: {
      CTKCommandBar* pBar = pOwner->GetParent();
      const CTKRefPtr<CTKControl> hold(pOwner);
      if (pOwner->GetPopuped() && pBar) pBar->SetPopupedControl(-1);
      if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
      if (ShowContextMenu(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))) return 0;
      break;
    }
    case TK_WM_AUTOCOMPLETEDROPDOWN:
      // The shell's suggestions replace the combo's own drop-down.
      if (CTKCommandBar* pDropDown = pOwner->GetDropDown(); pDropDown && pDropDown->IsTrackingMode())
        pDropDown->SetTrackingMode(TKTrackingMode::Off);
      return 0;
    default:
      break;
  }
  return CTKCommandBarEditCtrl::WindowProc(message, wParam, lParam);
}
