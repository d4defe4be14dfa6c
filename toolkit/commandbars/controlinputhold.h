// What a control with an edit field keeps while its field has the input:
// the window that had the focus before (it gets the focus back when the
// input ends) and one suspension of the mouse manager, so that the
// tracked popups stay open while the user types.
#pragma once

#include "platform/base/wintypes.h"
#include "toolkit/common/mousemanager.h"

class CTKCommandBar;

class CTKControlInputHold {
 public:
  // Remembers where the focus came from, unless a window is remembered
  // already: hwndOld, else the site of the control's bar.
  void RememberFocusOwner(HWND hwndOld, CTKCommandBar* pParent);
  // Suspends the mouse manager, once however often it is called.
  void HoldMouse();
  // Ends that suspension, exactly once for a hold.
  void ReleaseMouse();
  // With the field's focus, gives the focus back to the remembered window
  // while it lives, else to hwndFallback; forgets the window either way.
  void ReturnFocus(BOOL bFieldHasFocus, HWND hwndFallback);

 private:
  CTKMouseManager::CSuspendScope m_suspend;
  HWND m_hwndFocusOwner = nullptr;
};
