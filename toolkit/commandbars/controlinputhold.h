// What a control with an edit field keeps while its field has the input:
// the window that had the focus before (it gets the focus back when the
// input ends) and one raise of the mouse manager's lock count, so that the
// tracked popups stay open while the user types.
#pragma once

#include "platform/base/wintypes.h"

class CTKCommandBar;

class CTKControlInputHold {
 public:
  // Remembers where the focus came from, unless a window is remembered
  // already: hwndOld, else the site of the control's bar.
  void RememberFocusOwner(HWND hwndOld, CTKCommandBar* pParent);
  // Raises the lock count, once however often it is called.
  void HoldMouse();
  // Lowers the count again, exactly once for a raise.
  void ReleaseMouse();
  // With the field's focus, gives the focus back to the remembered window
  // while it lives, else to hwndFallback; forgets the window either way.
  void ReturnFocus(BOOL bFieldHasFocus, HWND hwndFallback);

 private:
  BOOL m_bHoldsLock = FALSE;
  HWND m_hwndFocusOwner = nullptr;
};
