// A control that hosts one of the application's own child windows on a
// bar: the window is placed in the control's rectangle less its borders and
// shown or hidden with the control. Without a window (or with the window
// hidden) it is an ordinary button.
#pragma once

#include "toolkit/commandbars/controlbutton.h"
#include "toolkit/common/hookmanager.h"

// What a vertical layout does to a custom control ("VerticalOptions").
enum class TKCustomVerticalOption : int {
  HideControl = 0,  // the whole control goes (hide flag 0x04)
  Keep = 1,         // nothing changes
  HideWindow = 2,   // the control stays as a button, its window is hidden
};

class CTKControlCustom : public CTKControlButton, public CTKHookManagerHookAble {
  DECLARE_SERIAL(CTKControlCustom)

 public:
  CTKControlCustom();
  ~CTKControlCustom() override;

  // The window is not owned; copies share it.
  void SetControl(HWND hwndControl) { m_hwndControl = hwndControl; }
  HWND GetControlHwnd() const { return m_hwndControl; }
  void SetBorders(CRect rcBorders) { m_rcBorders = rcBorders; }
  CRect GetBorders() const { return m_rcBorders; }
  void SetSize(CSize szControl) { m_szControl = szControl; }
  CSize GetControlSize() const { return m_szControl; }
  void SetVerticalPositionOption(TKCustomVerticalOption option) { m_verticalOption = option; }
  TKCustomVerticalOption GetVerticalPositionOption() const { return m_verticalOption; }
  // The dialog id a load finds the window by.
  void SetControlId(int nId) { m_nControlId = nId; }
  int GetControlId() const { return m_nControlId; }

  // Makes the window a child of the bar and moves it into the rectangle.
  void SetRect(CRect rcControl) override;
  // The window's size and borders while it shows, else the button's.
  CSize GetSize(CDC* pDC) override;
  void Draw(CDC* pDC) override;
  void OnClick(BOOL bKeyboard = FALSE, CPoint pt = CPoint(0, 0)) override;
  void OnEnabledChanged() override;
  void SetHideFlags(DWORD dwFlags) override;
  void OnCalcDynamicSize(DWORD dwMode) override;
  // Leaving the collection hides the window.
  void ResetAction() override;
  void Copy(CTKControl* pSource, BOOL bRecursive = FALSE) override;
  CTKControl* Clone(BOOL bRecursive = FALSE) override;
  // Only into popup bars.
  BOOL IsCustomizeDragOverAvail(CTKCommandBar* pBar, CPoint point, TKCustomizeDropEffect& effect) override;
  void DoPropExchange(CTKPropExchange* pPX) override;

  // The window's mouse moves reach the bar, in its client coordinates, and
  // go on to the window.
  int HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;

  // The window of the id: among the site's children first, then among each
  // bar's; null when none has it.
  static HWND FindControlWindow(CTKCommandBars* pCommandBars, int nControlId);

 protected:
  // Shows the window while it should show and the control is visible on a
  // bar with a window, hides it otherwise; leaves alone a window it has not
  // placed and every window of a snapshot kept for resetting a bar.
  void UpdateWindowVisibility();

  HWND m_hwndControl = nullptr;
  CRect m_rcBorders;
  BOOL m_bControlVisible = TRUE;
  CSize m_szControl;
  TKCustomVerticalOption m_verticalOption = TKCustomVerticalOption::HideControl;
  int m_nControlId = 0;
};
