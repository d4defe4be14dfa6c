/*
 * Maps site windows to their managers and holds a keyboard hook for as long as that map has
 * entries. A key press goes from KeyboardProc to OnKeyDown, which finds the manager through the
 * focus, checks its option bits and then runs the modal chooser or posts a system command. While a
 * chooser runs, m_pWindowSelect points at it, so further presses reach it instead of opening a
 * second one. The map holds plain pointers, so a manager has to be unregistered before it is
 * destroyed.
 */
#include "toolkit/docking/dockingpanekeyboardhook.h"

#include "platform/framework/afxwnd.h"
#include "platform/window/winuser.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpaneminiwnd.h"
#include "toolkit/docking/dockingpanewindowselect.h"

namespace {

CThreadLocal<CTKDockingPaneKeyboardHook> g_dockingKeyboardHook;

// Bit 31 of a keyboard hook's lParam is set when the key is being released; only presses are
// handled.
constexpr LPARAM kKeyTransitionFlag = LPARAM(1) << 31;
constexpr UINT kSiteMapBuckets = 17;
constexpr INT_PTR kSiteMapBlock = 10;
constexpr LPARAM kPaneMenuChar = '-';

// GetKeyState sets the high bit of its SHORT while the key is down, which makes the value
// negative.
bool IsDown(int vk) { return ::GetKeyState(vk) < 0; }

}  // namespace

CTKDockingPaneKeyboardHook::CTKDockingPaneKeyboardHook() : m_mapSites(kSiteMapBlock) {
  m_mapSites.InitHashTable(kSiteMapBuckets);
}

CTKDockingPaneKeyboardHook::~CTKDockingPaneKeyboardHook() {
  if (m_hHook) ::UnhookWindowsHookEx(m_hHook);
  m_hHook = nullptr;
}

CTKDockingPaneKeyboardHook* CTKDockingPaneKeyboardHook::GetThreadHook() { return g_dockingKeyboardHook.GetData(); }

void CTKDockingPaneKeyboardHook::InstallHook(CTKDockingPaneManager* pManager, BOOL bInstall) {
  if (!pManager) return;
  CWnd* pSite = pManager->GetSite();
  const HWND hwndSite = pSite ? pSite->GetSafeHwnd() : nullptr;
  if (bInstall) {
    CTKDockingPaneManager* pKnown = nullptr;
    // A site without a window cannot be a key of the map, and a window already registered keeps
    // its first manager.
    if (!hwndSite || m_mapSites.Lookup(hwndSite, pKnown)) return;
    if (!m_hHook)
      m_hHook = ::SetWindowsHookExW(WH_KEYBOARD, &CTKDockingPaneKeyboardHook::KeyboardProc, AfxGetInstanceHandle(),
                                    ::GetCurrentThreadId());
    m_mapSites.SetAt(hwndSite, pManager);
    return;
  }
  // The site may already be gone: the manager is looked up by value.
  for (POSITION pos = m_mapSites.GetStartPosition(); pos;) {
    HWND hwnd = nullptr;
    CTKDockingPaneManager* pRegistered = nullptr;
    // GetNextAssoc moves pos on before the entry is removed, so the walk does not depend on the
    // removed one.
    m_mapSites.GetNextAssoc(pos, hwnd, pRegistered);
    if (pRegistered == pManager) m_mapSites.RemoveKey(hwnd);
  }
  if (m_pWindowSelect && m_pWindowSelect->GetManager() == pManager) m_pWindowSelect->OnManagerGone();
  if (m_mapSites.IsEmpty() && m_hHook) {
    ::UnhookWindowsHookEx(m_hHook);
    m_hHook = nullptr;
  }
}

CTKDockingPaneManager* CTKDockingPaneKeyboardHook::FindFocusedManager() const {
  HWND hwnd = ::GetFocus();
  while (hwnd && (::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) {
    CTKDockingPaneManager* pManager = nullptr;
    // The nearest registered site decides alone: when it is disabled the answer is null, and no
    // outer site is tried.
    if (m_mapSites.Lookup(hwnd, pManager)) return ::IsWindowEnabled(hwnd) ? pManager : nullptr;
    hwnd = ::GetParent(hwnd);
  }
  if (!hwnd) return nullptr;
  CTKDockingPaneManager* pManager = nullptr;
  if (m_mapSites.Lookup(hwnd, pManager)) return ::IsWindowEnabled(hwnd) ? pManager : nullptr;
  // A floating frame answers for the manager it belongs to.
  if (::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) {
    if (auto* pFrame = dynamic_cast<CTKDockingPaneMiniWnd*>(CWnd::FromHandlePermanent(hwnd))) {
      CTKDockingPaneManager* pFrameManager = pFrame->GetDockingPaneManager();
      CTKDockingPaneManager* pRegistered = nullptr;
      if (pFrameManager && pFrameManager->GetSite() &&
          m_mapSites.Lookup(pFrameManager->GetSite()->GetSafeHwnd(), pRegistered))
        return pRegistered;
    }
  }
  return nullptr;
}

LRESULT CTKDockingPaneKeyboardHook::KeyboardProc(int nCode, WPARAM wParam, LPARAM lParam) {
  CTKDockingPaneKeyboardHook* pHook = GetThreadHook();
  // The handle is copied first, because handling the key can run a modal loop in which InstallHook
  // may clear m_hHook.
  const HHOOK hHook = pHook->m_hHook;
  // Other codes are just passed on: negative ones must be, and HC_NOREMOVE reports a message that
  // stays in the queue and would be handled twice.
  if (nCode == HC_ACTION && !(lParam & kKeyTransitionFlag) && pHook->OnKeyDown(static_cast<UINT>(wParam))) return 1;
  return ::CallNextHookEx(hHook, nCode, wParam, lParam);
}

BOOL CTKDockingPaneKeyboardHook::OnKeyDown(UINT nChar) {
  const bool bControl = IsDown(VK_CONTROL);
  const bool bAlt = IsDown(VK_MENU);
  const bool bShift = IsDown(VK_SHIFT);

  if ((nChar == VK_TAB && bControl && !bAlt) || (nChar == VK_F7 && bAlt && !bControl)) {
    // A second press moves the open chooser's selection.
    if (m_pWindowSelect) {
      // Alt+F7 is passed on as Tab too, so the chooser gets the same key for both combinations.
      m_pWindowSelect->OnKeyPress(VK_TAB);
      return TRUE;
    }
    CTKDockingPaneManager* pManager = FindFocusedManager();
    const DWORD dwNeeded = nChar == VK_TAB ? kTKDockingPaneKeyChooseDocument : kTKDockingPaneKeyChoosePane;
    if (!pManager || !(pManager->GetKeyboardOptions() & dwNeeded)) return FALSE;
    return RunWindowSelect(pManager, nChar == VK_TAB ? 0 : 1);
  }

  if (nChar == VK_F6 && bAlt && !bControl) {
    CTKDockingPaneManager* pManager = FindFocusedManager();
    if (!pManager || !(pManager->GetKeyboardOptions() & kTKDockingPaneKeyNextPane)) return FALSE;
    // Posted rather than sent, so the pane change runs after the hook procedure has returned.
    pManager->PostMessage(WM_SYSCOMMAND, bShift ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
    return TRUE;
  }

  if ((nChar == VK_OEM_MINUS || nChar == VK_SUBTRACT) && bAlt && !bControl && !bShift) {
    CTKDockingPaneManager* pManager = FindFocusedManager();
    if (!pManager || !(pManager->GetKeyboardOptions() & kTKDockingPaneKeyPaneMenu)) return FALSE;
    CTKDockingPane* pActive = pManager->GetActivePane();
    // With no active pane the key goes on to the window. An active pane that is hidden or has no
    // container swallows it without opening a menu.
    if (!pActive) return FALSE;
    if (pActive->GetContainer() && !pActive->IsHidden())
      pManager->PostMessage(WM_SYSCOMMAND, SC_KEYMENU, kPaneMenuChar);
    return TRUE;
  }
  return FALSE;
}

BOOL CTKDockingPaneKeyboardHook::RunWindowSelect(CTKDockingPaneManager* pManager, int nMode) {
  CRuntimeClass* pClass = pManager->m_pWindowSelectClass ? pManager->m_pWindowSelectClass
                                                         : RUNTIME_CLASS(CTKDockingPaneWindowSelect);
  CObject* pObject = pClass->CreateObject();
  auto* pSelect = dynamic_cast<CTKDockingPaneWindowSelect*>(pObject);
  // The manager may name its own chooser class; an object that is not a CTKDockingPaneWindowSelect
  // is deleted and the key is not swallowed.
  if (!pSelect) {
    delete pObject;
    return FALSE;
  }
  pSelect->SetManager(pManager);
  pSelect->SetMode(static_cast<TKWindowSelectMode>(nMode));
  // Set before DoModal, whose message loop lets OnKeyDown be entered again, and cleared before the
  // chooser is deleted.
  m_pWindowSelect = pSelect;
  const BOOL bShown = pSelect->DoModal();
  m_pWindowSelect = nullptr;
  delete pSelect;
  return bShown;
}
