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

CTKControl* CTKControlComboBoxEditCtrl::GetOwnerControl() const { return m_pComboBox; }

void CTKControlComboBoxEditCtrl::OnOwnerSetFocus(HWND hwndOld) {
  if (m_pComboBox) m_pComboBox->OnSetFocus(hwndOld);
}

void CTKControlComboBoxEditCtrl::OnOwnerKillFocus() {
  if (m_pComboBox) m_pComboBox->OnKillFocus();
}

LRESULT CTKControlComboBoxEditCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CTKControlComboBox* pOwner = m_pComboBox;
  if (!pOwner) return CTKCommandBarEditCtrl::WindowProc(message, wParam, lParam);
  // The bar's tips show over the edit as over the rest of the control.
  if (CTKCommandBar* pBar = pOwner->GetParent(); pBar && pBar->GetSafeHwnd())
    if (CTKToolTipContext* pContext = pBar->GetToolTipContext())
      pContext->RelayToolTipMessage(pBar, message, wParam, lParam);
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      return HandleFocusMessage(message, wParam, lParam);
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
      if (pOwner->IsCustomizeMode()) {
        // In customise mode the edit is part of its bar.
        if (pBar && pBar->GetSafeHwnd()) {
          CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
          ::MapWindowPoints(m_hWnd, pBar->GetSafeHwnd(), &pt, 1);
          ::SendMessage(pBar->GetSafeHwnd(), WM_RBUTTONDOWN, wParam, MAKELPARAM(pt.x, pt.y));
        }
        return 0;
      }
      const CTKRefPtr<CTKControl> hold(pOwner);
      if (pOwner->GetPopuped() && pBar) pBar->SetPopupedControl(-1);
      if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
      if (ShowContextMenu(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))) return 0;
      break;
    }
    case WM_MOUSEMOVE: {
      const LRESULT lResult = CTKCommandBarEditCtrl::WindowProc(message, wParam, lParam);
      if (CTKCommandBar* pBar = pOwner->GetParent(); pBar && pBar->GetSafeHwnd()) {
        CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        ::MapWindowPoints(m_hWnd, pBar->GetSafeHwnd(), &pt, 1);
        pBar->OnMouseMove(static_cast<UINT>(wParam), pt);
      }
      return lResult;
    }
    case WM_CONTEXTMENU:
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN && ::GetFocus() == m_hWnd) {
        const CTKRefPtr<CTKControl> hold(pOwner);
        pOwner->OnExecute();
        return 0;
      }
      break;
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

BOOL CTKControlComboBoxEditCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  CTKControlComboBox* pOwner = m_pComboBox;
  if (pOwner && message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
    const CTKRefPtr<CTKControl> hold(pOwner);
    pOwner->OnTextChangedInWindow();
    return TRUE;
  }
  if (pOwner && (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORSTATIC)) {
    const HBRUSH hBrush = pOwner->GetFieldBrush(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    if (pResult) *pResult = reinterpret_cast<LRESULT>(hBrush);
    return TRUE;
  }
  return CTKCommandBarEditCtrl::OnChildNotify(message, wParam, lParam, pResult);
}
