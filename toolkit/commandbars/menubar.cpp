#include "toolkit/commandbars/menubar.h"

#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"

// ---- the document types' menus ----

CTKMenuBarMDIMenuInfo::CTKMenuBarMDIMenuInfo(CTKCommandBars*, UINT nIDResource) : m_nIDResource(nIDResource) {}
CTKMenuBarMDIMenuInfo::~CTKMenuBarMDIMenuInfo() = default;

CTKMenuBarMDIMenus::~CTKMenuBarMDIMenus() { RemoveAll(); }
CTKMenuBarMDIMenuInfo* CTKMenuBarMDIMenus::Lookup(UINT nIDResource) const {
  CTKMenuBarMDIMenuInfo* pInfo = nullptr;
  return m_map.Lookup(nIDResource, pInfo) ? pInfo : nullptr;
}
void CTKMenuBarMDIMenus::SetAt(UINT nIDResource, CTKMenuBarMDIMenuInfo* pInfo) {
  Remove(nIDResource);
  m_map.SetAt(nIDResource, pInfo);
}
void CTKMenuBarMDIMenus::Remove(UINT nIDResource) {
  if (CTKMenuBarMDIMenuInfo* pInfo = Lookup(nIDResource)) {
    m_map.RemoveKey(nIDResource);
    pInfo->InternalRelease();
  }
}
void CTKMenuBarMDIMenus::RemoveAll() {
  for (POSITION pos = m_map.GetStartPosition(); pos;) {
    UINT nId = 0;
    CTKMenuBarMDIMenuInfo* pInfo = nullptr;
    m_map.GetNextAssoc(pos, nId, pInfo);
    pInfo->InternalRelease();
  }
  m_map.RemoveAll();
}

// ---- the maximised child's controls ----

CTKMenuBar::CControlMDIButton::CControlMDIButton() = default;
CSize CTKMenuBar::CControlMDIButton::GetSize(CDC*) { return CSize(16, 16); }
void CTKMenuBar::CControlMDIButton::Draw(CDC*) {}
void CTKMenuBar::CControlMDIButton::OnExecute() {}

CTKMenuBar::CControlMDISysMenuPopup::CControlMDISysMenuPopup(CWnd*, HMENU hSysMenu) : m_hSysMenu(hSysMenu) {}
CTKMenuBar::CControlMDISysMenuPopup::~CControlMDISysMenuPopup() = default;
void CTKMenuBar::CControlMDISysMenuPopup::SetSystemMenu(CWnd*, HMENU hSysMenu) { m_hSysMenu = hSysMenu; }
CSize CTKMenuBar::CControlMDISysMenuPopup::GetSize(CDC*) { return CSize(16, 16); }
void CTKMenuBar::CControlMDISysMenuPopup::Draw(CDC*) {}

// ---- the bar ----

IMPLEMENT_DYNCREATE(CTKMenuBar, CTKToolBar)

BEGIN_MESSAGE_MAP(CTKMenuBar, CTKToolBar)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTKMenuBar::CTKMenuBar() {
  m_barType = TKBarType::MenuBar;
  m_nBarID = kMenuBarId;
  m_dwFlags = kMenuBarFlags;
  m_bShowExpandButton = FALSE;
  m_bCloseable = FALSE;
  m_pMDIMenus = new CTKMenuBarMDIMenus(this);
}

CTKMenuBar::~CTKMenuBar() { m_pMDIMenus->InternalRelease(); }

BOOL CTKMenuBar::LoadMenuBar(UINT) { return FALSE; }
void CTKMenuBar::AttachFrameMenu() {}
void CTKMenuBar::HookFrameWindows() {}
CWnd* CTKMenuBar::GetActiveMDIChild(BOOL* pbMaximized) const {
  if (pbMaximized) *pbMaximized = FALSE;
  return nullptr;
}
void CTKMenuBar::SyncActiveMDIChild() {}
void CTKMenuBar::HookActiveMDIChild() {}
void CTKMenuBar::SwitchMDIMenu(UINT, CMenu*) {}
void CTKMenuBar::SwitchMDIMenuByHandle(HMENU) {}
void CTKMenuBar::RefreshSysButtons() {}
void CTKMenuBar::Reset(BOOL bAsk) { CTKToolBar::Reset(bAsk); }
BOOL CTKMenuBar::IsChanged() { return CTKToolBar::IsChanged(); }
void CTKMenuBar::RestoreAfterSave() {}
void CTKMenuBar::Copy(CTKCommandBar* pSource, BOOL bRecursive) { CTKToolBar::Copy(pSource, bRecursive); }
CTKCommandBar* CTKMenuBar::Clone(BOOL bRecursive) {
  auto* pBar = new CTKMenuBar;
  pBar->Copy(this, bRecursive);
  return pBar;
}
int CTKMenuBar::HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) {
  return CTKToolBar::HandleHookedMessage(hWnd, nMessage, wParam, lParam, lResult);
}
void CTKMenuBar::OnTimer(UINT_PTR nIDEvent) { CTKCommandBar::OnTimer(nIDEvent); }
void CTKMenuBar::OnDestroy() { CTKCommandBar::OnDestroy(); }

CTKMenuBar* CTKCommandBars::SetMenu(const CString&, UINT) { return nullptr; }
