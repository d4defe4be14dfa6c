/*
 * Attaches the shell's auto-completion to an edit window and tracks the drop-down the shell opens
 * for it. Create yields an object only if the shell accepts the edit. SetupHook then starts a call
 * hook on the current thread, shared through static members, and a keyboard hook for the object.
 * The call hook passes position changes to OnWindowPosChanged, which records and trusts the
 * drop-down when it shows; its hiding or the end of the watch undoes both.
 */
#include "toolkit/commandbars/autocompletewnd.h"

#include <string_view>

#include "platform/shell/shellapi.h"
#include "platform/window/winuser.h"
#include "toolkit/commandbars/commandbarsdefs.h"
#include "toolkit/common/keyboardmanager.h"
#include "toolkit/common/mousemanager.h"

namespace {

constexpr char16_t kDropDownClass[] = u"Auto-Suggest Dropdown";
constexpr int kClassNameBuffer = 255;

}  // namespace

CTKControlComboBoxAutoCompleteWnd::~CTKControlComboBoxAutoCompleteWnd() { SetupHook(FALSE); }

CTKControlComboBoxAutoCompleteWnd* CTKControlComboBoxAutoCompleteWnd::Create(HWND hwndEdit, DWORD dwFlags) {
  if (dwFlags == 0 || !hwndEdit) return nullptr;
  auto* pWnd = new CTKControlComboBoxAutoCompleteWnd();
  if (FAILED(pWnd->ShellAutoComplete(hwndEdit, dwFlags))) {
    delete pWnd;
    return nullptr;
  }
  return pWnd;
}

HRESULT CTKControlComboBoxAutoCompleteWnd::ShellAutoComplete(HWND hwndEdit, DWORD dwFlags) {
  m_hwndEdit = hwndEdit;
  return ::SHAutoComplete(hwndEdit, dwFlags);
}

void CTKControlComboBoxAutoCompleteWnd::SetupHook(BOOL bWatch) {
  if (bWatch) {
    if (!s_pWatcher) {
      s_hHook = ::SetWindowsHookEx(WH_CALLWNDPROC, &CallWndProc, nullptr, ::GetCurrentThreadId());
      // The watcher is recorded only once the hook exists, so after a failure a later
      // SetupHook(TRUE) tries again. While another object is watching, this one gets just its
      // keyboard hook.
      if (s_hHook) s_pWatcher = this;
    }
    if (!m_bKeyboardHooked) {
      GetKeyboardManager()->AddKeyboardHook(this);
      m_bKeyboardHooked = TRUE;
    }
    return;
  }
  // Only the watcher that installed the hook removes it.
  if (s_pWatcher == this) {
    ::UnhookWindowsHookEx(s_hHook);
    s_hHook = nullptr;
    s_pWatcher = nullptr;
  }
  if (m_bKeyboardHooked) {
    GetKeyboardManager()->RemoveKeyboardHook(this);
    m_bKeyboardHooked = FALSE;
  }
  ForgetDropDown();
}

LRESULT CALLBACK CTKControlComboBoxAutoCompleteWnd::CallWndProc(int nCode, WPARAM wParam, LPARAM lParam) {
  // Copied first, because s_hHook becomes null if the watch ends while the message is being
  // handled.
  const HHOOK hHook = s_hHook;
  if (nCode == HC_ACTION && s_pWatcher) {
    const auto* pCall = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (pCall && pCall->message == WM_WINDOWPOSCHANGED && pCall->lParam) {
      const auto* pPos = reinterpret_cast<const WINDOWPOS*>(pCall->lParam);
      s_pWatcher->OnWindowPosChanged(pCall->hwnd, pPos->flags);
    }
  }
  return ::CallNextHookEx(hHook, nCode, wParam, lParam);
}

void CTKControlComboBoxAutoCompleteWnd::OnWindowPosChanged(HWND hWnd, UINT nFlags) {
  // The class name is looked up only when a window shows and no drop-down is recorded, which keeps
  // the hook cheap for other position changes.
  if (!m_hwndDropDown && (nFlags & SWP_SHOWWINDOW)) {
    char16_t szClass[kClassNameBuffer] = {};
    if (::GetClassName(hWnd, szClass, kClassNameBuffer) <= 0) return;
    if (std::u16string_view(szClass) != std::u16string_view(kDropDownClass)) return;
    m_hwndDropDown = hWnd;
    GetMouseManager()->TrustWindow(hWnd);
    // Posted rather than sent, so the edit handles it after this hook has returned.
    if (m_hwndEdit && ::IsWindow(m_hwndEdit)) ::PostMessage(m_hwndEdit, TK_WM_AUTOCOMPLETEDROPDOWN, 0, 0);
    return;
  }
  if (hWnd == m_hwndDropDown && (nFlags & SWP_HIDEWINDOW)) ForgetDropDown();
}

void CTKControlComboBoxAutoCompleteWnd::ForgetDropDown() {
  if (!m_hwndDropDown) return;
  GetMouseManager()->UntrustWindow(m_hwndDropDown);
  m_hwndDropDown = nullptr;
}

int CTKControlComboBoxAutoCompleteWnd::HandleHookedMessage(HWND, UINT nMessage, WPARAM&, LPARAM&, LRESULT&) {
  // The shell drop-down scrolls itself.
  return nMessage == WM_MOUSEWHEEL && m_hwndDropDown ? kTKKeyToWindow : kTKKeyRefused;
}
