// The manager's system commands: moving between panes (SC_NEXTWINDOW,
// SC_PREVWINDOW), the pane's system menu (SC_KEYMENU with '-'), the
// keyboard options that register it with the docking keyboard hook, and the
// accessible object the manager window hands out.
#include "platform/framework/afxwnd.h"
#include "platform/shell/oleacc.h"
#include "toolkit/common/refptr.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanekeyboardhook.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"

namespace {

// The key that opens the active pane's system menu (with Alt).
constexpr LPARAM kPaneMenuKey = '-';

}  // namespace

LRESULT CTKDockingPaneManager::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A destroyed site must leave the hook's map before its handle is reused.
  if (message == WM_DESTROY && m_dwKeyboardOptions) SetKeyboardOptions(0, m_bWindowSelectPanesOnly);
  if (message == WM_SYSCOMMAND && OnPaneSysCommand(static_cast<UINT>(wParam & 0xFFF0), lParam)) return 0;
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
    IUnknown* pAccessible = GetInterface(&IID_IAccessible);
    if (!pAccessible) return static_cast<LRESULT>(E_FAIL);
    return GetLresultFromObject(IID_IAccessible, wParam, pAccessible);
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CTKDockingPaneManager::OnPaneSysCommand(UINT nID, LPARAM lParam) {
  if (nID == SC_NEXTWINDOW || nID == SC_PREVWINDOW) {
    ActivateNextPane(m_pActivePane.Get(), nID == SC_NEXTWINDOW);
    return TRUE;
  }
  if (nID == SC_KEYMENU && lParam == kPaneMenuKey && m_pActivePane && m_pActivePane->GetContainer() &&
      !m_pActivePane->IsHidden()) {
    ShowPaneSystemMenu(m_pActivePane.Get());
    return TRUE;
  }
  return FALSE;
}

void CTKDockingPaneManager::SetKeyboardOptions(DWORD dwOptions, BOOL bPanesOnly) {
  m_dwKeyboardOptions = dwOptions;
  m_bWindowSelectPanesOnly = bPanesOnly;
  CTKDockingPaneKeyboardHook::GetThreadHook()->InstallHook(this, dwOptions != 0);
}

void CTKDockingPaneManager::ReadMoveText() {
  m_strMove = u"&Move";
  if (!m_pSite || !m_pSite->GetSafeHwnd()) return;
  HMENU hSystem = ::GetSystemMenu(m_pSite->GetSafeHwnd(), FALSE);
  if (!hSystem) return;
  WCHAR text[128] = {};
  if (::GetMenuStringW(hSystem, SC_MOVE, text, 128, MF_BYCOMMAND) > 0) m_strMove = text;
}

void CTKDockingPaneManager::ShowPaneSystemMenu(CTKDockingPane* pPane) {
  CTKDockingPaneTabbedContainer* pContainer = pPane ? pPane->GetParentTabbedContainer() : nullptr;
  if (!pContainer || !pContainer->GetSafeHwnd() || !m_pSite || !m_pPaintManager) return;
  // The menu opens where the caption begins, as the look lays it out.
  const CRect rcCaption = m_pPaintManager->GetCaptionRect(pContainer);
  CPoint pt = rcCaption.TopLeft();
  pContainer->ClientToScreen(&pt);
  // The container may go while the menu is open (a handler closes it): the
  // pane is held and asked for its container again afterwards.
  const CTKRefPtr holdPane(pPane);
  HMENU hMenu = ::CreatePopupMenu();
  ::AppendMenuW(hMenu, MF_STRING, SC_MOVE, m_strMove.GetString());
  const UINT nCommand = static_cast<UINT>(
      ::TrackPopupMenu(hMenu, TPM_LEFTALIGN | TPM_RETURNCMD, pt.x, pt.y, 0, m_pSite->GetSafeHwnd(), nullptr));
  ::DestroyMenu(hMenu);
  if (nCommand == SC_MOVE && pPane->GetContainer()) MovePaneByKeyboard(pPane->GetContainer());
}

void CTKDockingPaneManager::MovePaneByKeyboard(CTKDockingPaneBase*) {}
