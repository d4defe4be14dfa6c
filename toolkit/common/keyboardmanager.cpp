/*
 * Offers a thread's key presses and mouse wheel messages to registered clients before they reach
 * their window. The manager is thread-local and its three hooks cover just the calling thread, so
 * clients must be added and removed on the thread whose input they want. Adding a client installs
 * the hooks, and removing the last one takes them off. The keyboard and wheel hooks pass input
 * through OfferKeyToClients, whose answer decides whether it is swallowed, while a lone Alt press
 * or the application losing activation closes the mouse manager's tracked popups.
 */
#include "toolkit/common/keyboardmanager.h"

#include "platform/framework/afxwnd.h"
#include "platform/window/winuser.h"
#include "toolkit/common/mousemanager.h"

namespace {

CThreadLocal<CTKKeyboardManager> g_keyboardManager;

// Bits of a keyboard hook's lParam: 31 is set on release, 30 when the key was already down, 29
// while Alt is held.
constexpr LPARAM kKeyUpFlag = LPARAM(1) << 31;
constexpr LPARAM kRepeatFlag = LPARAM(1) << 30;
constexpr LPARAM kAltFlag = LPARAM(1) << 29;

}  // namespace

CTKKeyboardManager* GetKeyboardManager() { return g_keyboardManager.GetData(); }

CTKKeyboardManager::~CTKKeyboardManager() { RemoveHooks(); }

// Each hook is tested separately, so a later call retries one that failed to install. A client
// already listed is not added twice, and null installs the hooks without adding a client.
void CTKKeyboardManager::AddKeyboardHook(CTKHookManagerHookAble* pHook) {
  const HINSTANCE instance = AfxGetInstanceHandle();
  if (!m_hHookKeyboard)
    m_hHookKeyboard =
        ::SetWindowsHookExW(WH_KEYBOARD, &CTKKeyboardManager::KeyboardHookProc, instance, ::GetCurrentThreadId());
  if (!m_hHookCallWndProc)
    m_hHookCallWndProc =
        ::SetWindowsHookExW(WH_CALLWNDPROC, &CTKKeyboardManager::CallWndHookProc, instance, ::GetCurrentThreadId());
  if (!m_hHookMouseWheel)
    m_hHookMouseWheel =
        ::SetWindowsHookExW(WH_MOUSE, &CTKKeyboardManager::MouseWheelHookProc, instance, ::GetCurrentThreadId());
  if (pHook && !m_lstHookAble.Find(pHook)) m_lstHookAble.AddTail(pHook);
}

void CTKKeyboardManager::RemoveKeyboardHook(CTKHookManagerHookAble* pHook) {
  if (POSITION pos = m_lstHookAble.Find(pHook)) m_lstHookAble.RemoveAt(pos);
  if (m_lstHookAble.IsEmpty()) RemoveHooks();
}

void CTKKeyboardManager::RemoveHooks() {
  // Clearing each handle lets AddKeyboardHook install again and makes a second call, such as the
  // destructor's, do nothing.
  if (m_hHookMouseWheel) ::UnhookWindowsHookEx(m_hHookMouseWheel);
  m_hHookMouseWheel = nullptr;
  if (m_hHookCallWndProc) ::UnhookWindowsHookEx(m_hHookCallWndProc);
  m_hHookCallWndProc = nullptr;
  if (m_hHookKeyboard) ::UnhookWindowsHookEx(m_hHookKeyboard);
  m_hHookKeyboard = nullptr;
}

// A client answers 0 to let the next one look, 2 to stop and let the message through, or another
// value to stop and swallow it. TRUE means swallow, and that is also the result when every client
// answers 0.
BOOL CTKKeyboardManager::OfferKeyToClients(UINT nMessage, WPARAM wParam, LPARAM lParam) {
  // A client may remove itself (or others) while it answers: walk a copy and
  // skip clients already gone.
  CArray<CTKHookManagerHookAble*, CTKHookManagerHookAble*> clients;
  // Walking from the tail asks the most recently added client first.
  for (POSITION pos = m_lstHookAble.GetTailPosition(); pos;) clients.Add(m_lstHookAble.GetPrev(pos));
  for (INT_PTR i = 0; i < clients.GetSize(); ++i) {
    // Only the pointer is compared here, so a client deleted after its removal is not touched.
    if (!m_lstHookAble.Find(clients[i])) continue;
    WPARAM w = wParam;
    LPARAM l = lParam;
    LRESULT result = 0;
    const int answer = clients[i]->HandleHookedMessage(nullptr, nMessage, w, l, result);
    if (answer == 2) return FALSE;
    if (answer != 0) return TRUE;
  }
  return TRUE;
}

LRESULT CTKKeyboardManager::KeyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
  CTKKeyboardManager* manager = GetKeyboardManager();
  const HHOOK hook = manager->m_hHookKeyboard;
  if (nCode != HC_ACTION) return ::CallNextHookEx(hook, nCode, wParam, lParam);
  // Releases go on to the window even when the matching press was swallowed.
  if (manager->m_lstHookAble.IsEmpty() || (lParam & kKeyUpFlag)) return ::CallNextHookEx(hook, 0, wParam, lParam);

  // While the mouse manager is suspended, Alt is offered to the clients like other keys.
  if ((lParam & kAltFlag) && wParam == VK_MENU && !GetMouseManager()->IsSuspended()) {
    // Alt alone closes the popups, as a system menu does; holding it does nothing.
    if (lParam & kRepeatFlag) return ::CallNextHookEx(hook, nCode, wParam, lParam);
    GetMouseManager()->CloseAllTracked();
    return 1;
  }
  if (manager->OfferKeyToClients(WM_KEYDOWN, wParam, lParam)) return 1;
  return ::CallNextHookEx(hook, nCode, wParam, lParam);
}

LRESULT CTKKeyboardManager::CallWndHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
  CTKKeyboardManager* manager = GetKeyboardManager();
  const HHOOK hook = manager->m_hHookCallWndProc;
  if (nCode == HC_ACTION && lParam) {
    const auto* info = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // A zero wParam means the application is being deactivated. The message itself is always
    // passed on.
    if (info->message == WM_ACTIVATEAPP && !info->wParam) GetMouseManager()->CloseAllTracked();
  }
  return ::CallNextHookEx(hook, nCode, wParam, lParam);
}

LRESULT CTKKeyboardManager::MouseWheelHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
  CTKKeyboardManager* manager = GetKeyboardManager();
  const HHOOK hook = manager->m_hHookMouseWheel;
  if (nCode == HC_ACTION && lParam && (wParam == WM_MOUSEWHEEL || wParam == WM_MOUSEHWHEEL) &&
      !manager->m_lstHookAble.IsEmpty()) {
    // The clients see the wheel message as its window would.
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCTEX*>(lParam);
    // The hook gives only the wheel delta, so the modifier keys are added to form the message's
    // wParam: one notch up (120) with Ctrl held gives 0x00780008. The point stays in screen
    // coordinates, as wheel messages carry it.
    WORD keys = 0;
    if (::GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
    if (::GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
    const WPARAM w = MAKEWPARAM(keys, HIWORD(info->mouseData));
    const LPARAM l = MAKELPARAM(info->pt.x, info->pt.y);
    if (manager->OfferKeyToClients(static_cast<UINT>(wParam), w, l)) return 1;
  }
  return ::CallNextHookEx(hook, nCode, wParam, lParam);
}
