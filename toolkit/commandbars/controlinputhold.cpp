#include "toolkit/commandbars/controlinputhold.h"

#include "platform/framework/afxwnd.h"
#include "platform/window/winuser.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/common/mousemanager.h"

void CTKControlInputHold::RememberFocusOwner(HWND hwndOld, CTKCommandBar* pParent) {
  if (m_hwndFocusOwner) return;
  m_hwndFocusOwner = hwndOld;
  if (!m_hwndFocusOwner && pParent)
    if (CWnd* pSite = pParent->GetSite()) m_hwndFocusOwner = pSite->GetSafeHwnd();
}

void CTKControlInputHold::HoldMouse() {
  if (m_bHoldsLock) return;
  ++GetMouseManager()->m_nSuspendCount;
  m_bHoldsLock = TRUE;
}

void CTKControlInputHold::ReleaseMouse() {
  if (!m_bHoldsLock) return;
  m_bHoldsLock = FALSE;
  if (GetMouseManager()->m_nSuspendCount > 0) --GetMouseManager()->m_nSuspendCount;
}

void CTKControlInputHold::ReturnFocus(BOOL bFieldHasFocus, HWND hwndFallback) {
  if (bFieldHasFocus) {
    const HWND hwndOwner = m_hwndFocusOwner && ::IsWindow(m_hwndFocusOwner) ? m_hwndFocusOwner : hwndFallback;
    ::SetFocus(hwndOwner);
  }
  m_hwndFocusOwner = nullptr;
}
