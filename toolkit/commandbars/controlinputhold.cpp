/*
 * Pairs each step that starts text input with one that undoes it. The two undo steps are
 * independent: ReturnFocus does not resume the mouse manager, and ReleaseMouse leaves the
 * remembered window alone.
 */
#include "toolkit/commandbars/controlinputhold.h"

#include "platform/framework/afxwnd.h"
#include "platform/window/winuser.h"
#include "toolkit/commandbars/commandbar.h"

void CTKControlInputHold::RememberFocusOwner(HWND hwndOld, CTKCommandBar* pParent) {
  if (m_hwndFocusOwner) return;
  m_hwndFocusOwner = hwndOld;
  if (!m_hwndFocusOwner && pParent)
    if (CWnd* pSite = pParent->GetSite()) m_hwndFocusOwner = pSite->GetSafeHwnd();
}

void CTKControlInputHold::HoldMouse() {
  if (!m_suspend.IsHeld()) m_suspend = GetMouseManager()->Suspend();
}

void CTKControlInputHold::ReleaseMouse() { m_suspend.End(); }

void CTKControlInputHold::ReturnFocus(BOOL bFieldHasFocus, HWND hwndFallback) {
  if (bFieldHasFocus) {
    // The remembered window may have been destroyed while the field had the input.
    const HWND hwndOwner = m_hwndFocusOwner && ::IsWindow(m_hwndFocusOwner) ? m_hwndFocusOwner : hwndFallback;
    ::SetFocus(hwndOwner);
  }
  m_hwndFocusOwner = nullptr;
}
