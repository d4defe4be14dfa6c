// The shell's auto-completion attached to the edit window of a bar's edit
// or combo box: attaching asks the shell, and while the field has the focus
// a call hook watches for the shell's suggestion drop-down, so that clicks
// in it keep the bars' popups open and the wheel reaches it.
#pragma once

#include "platform/base/wintypes.h"
#include "toolkit/common/hookmanager.h"

// Posted to the edit window when the shell's drop-down shows.
constexpr UINT TK_WM_AUTOCOMPLETEDROPDOWN = 10354;

class CTKControlComboBoxAutoCompleteWnd : public CTKHookManagerHookAble {
 public:
  CTKControlComboBoxAutoCompleteWnd() = default;
  ~CTKControlComboBoxAutoCompleteWnd() override;
  CTKControlComboBoxAutoCompleteWnd(const CTKControlComboBoxAutoCompleteWnd&) = delete;
  CTKControlComboBoxAutoCompleteWnd& operator=(const CTKControlComboBoxAutoCompleteWnd&) = delete;

  // Remembers the edit and asks the shell to complete in it; the shell's
  // answer (a failure means there is no completion).
  HRESULT ShellAutoComplete(HWND hwndEdit, DWORD dwFlags);
  // The shell's completion in a field's edit window, owned by the caller;
  // null without flags or window, or when the shell refuses (the field goes
  // on without it).
  static CTKControlComboBoxAutoCompleteWnd* Create(HWND hwndEdit, DWORD dwFlags);
  // Starts or stops watching, as the edit gains or loses the focus.
  void SetupHook(BOOL bWatch);

  HWND GetEditWindow() const { return m_hwndEdit; }
  // The shell's drop-down while it is shown; null otherwise.
  HWND GetDropDown() const { return m_hwndDropDown; }
  BOOL IsWatching() const { return s_pWatcher == this; }

  int HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;

 private:
  static LRESULT CALLBACK CallWndProc(int nCode, WPARAM wParam, LPARAM lParam);
  void OnWindowPosChanged(HWND hWnd, UINT nFlags);
  void ForgetDropDown();

  HWND m_hwndEdit = nullptr;
  HWND m_hwndDropDown = nullptr;
  BOOL m_bKeyboardHooked = FALSE;
  // One watcher at a time in the process, with its hook.
  static inline CTKControlComboBoxAutoCompleteWnd* s_pWatcher = nullptr;
  static inline HHOOK s_hHook = nullptr;
};
