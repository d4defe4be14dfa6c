/*
 * Holds what the bars of a frame share: options, actions, look, icons, the site window and
 * customise mode. Look and icons fall back to the process-wide ones when none is set here. The
 * constructor makes the options and actions that other methods use without a test, and the
 * destructor takes everything down in a fixed order. Whether a command is hidden follows from two
 * option maps, one of hidden and one of used commands.
 */
#include "toolkit/commandbars/commandbars.h"

#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controlaction.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/dockbar.h"
#include "toolkit/commandbars/shortcutmanager.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/menusoundplayer.h"
#include "toolkit/common/mousemanager.h"

CTKCommandBars::CTKCommandBars()
    : m_pOptions(CTKRefPtr<CTKCommandBarsOptions>::Adopt(new CTKCommandBarsOptions(this))),
      m_pActions(CTKRefPtr<CTKControlActions>::Adopt(new CTKControlActions(this))) {
  m_pShortcutManager = CTKRefPtr<CTKShortcutManager>::Adopt(new CTKShortcutManager(this));
  m_pContextMenus = CTKRefPtr<CTKCommandBarsContextMenus>::Adopt(new CTKCommandBarsContextMenus(this));
  GetMenuSoundPlayer();
  SetKeyboardCuesShow(2);
}

CTKCommandBars::~CTKCommandBars() {
  HideKeyboardTips();
  SetDragControl(nullptr);
  // The customise window's menu goes while the bars it reaches still live.
  m_dragTracker.SetCustomizeWindow(nullptr);
  m_pContextMenus->RemoveAll();
  m_pContextMenus.Reset();
  // The bars before the dock bars that hold their windows.
  m_bLockLayout = TRUE;
  RemoveAll();
  for (CTKDockBar*& pDockBar : m_pDocks) {
    // The window is destroyed while the object is still whole, since a destructor no longer
    // reaches derived overrides. The loop variable is a reference, so the array's own slot becomes
    // null.
    if (pDockBar && pDockBar->GetSafeHwnd()) pDockBar->DestroyWindow();
    delete pDockBar;
    pDockBar = nullptr;
  }
  // The resets fix the order of release; left to the members' own destruction, it would be the
  // reverse of their declaration.
  m_pPaintManager.Reset();
  m_pImageManager.Reset();
  m_pShortcutManager.Reset();
  m_pOptions.Reset();
  m_pActions.Reset();
  GetMenuSoundPlayer()->StopThread();
}

void CTKCommandBars::SetSite(CWnd* pSite) {
  m_pSite = pSite;
  AFX_CMDHANDLERINFO info{};
  // With handler information passed, the routing only reports whether a handler exists and does
  // not run the command.
  m_bCustomizable = pSite && pSite->OnCmdMsg(TK_ID_CUSTOMIZE, CN_COMMAND, nullptr, &info);
  m_bRightToLeft = pSite && pSite->GetSafeHwnd() && (pSite->GetExStyle() & WS_EX_LAYOUTRTL) != 0;
  m_pOptions->bPopupsRightToLeft = m_bRightToLeft;
}

CTKControlAction* CTKCommandBars::FindAction(int nId) const { return m_pActions->FindAction(nId); }

CTKControlAction* CTKCommandBars::CreateAction(int nId) {
  return m_bEnableActions ? m_pActions->CreateAction(nId) : nullptr;
}

CTKControlAction* CTKCommandBars::CreateAction(int nId, const CString& strPrompt) {
  return m_bEnableActions ? m_pActions->CreateAction(nId, strPrompt) : nullptr;
}

CTKBarPaintManager* CTKCommandBars::GetPaintManager() const {
  return m_pPaintManager ? m_pPaintManager.Get() : CTKBarPaintManager::GetCurrent();
}

void CTKCommandBars::SetPaintManager(CTKBarPaintManager* pPaintManager) {
  if (pPaintManager == m_pPaintManager.Get()) return;
  // Null is accepted and brings back the process-wide look. A new look refreshes its metrics
  // before the bars are told to lay out again.
  m_pPaintManager = CTKRefPtr<CTKBarPaintManager>::Adopt(pPaintManager);
  if (m_pPaintManager) m_pPaintManager->RefreshMetrics();
  // Every bar measures again in the new look.
  for (int i = 0; i < GetCount(); ++i) GetAt(i)->DelayLayout();
  GetImageManager()->ResetGeneratedImages();
  RedrawCommandBars();
}

CTKImageManager* CTKCommandBars::GetImageManager() const {
  return m_pImageManager ? m_pImageManager.Get() : CTKImageManager::GetDefault();
}

void CTKCommandBars::SetImageManager(CTKImageManager* pImageManager) {
  if (pImageManager == m_pImageManager.Get()) return;
  m_pImageManager = CTKRefPtr<CTKImageManager>::Adopt(pImageManager);
}

void CTKCommandBars::SetDragControl(CTKControl* pControl) {
  if (pControl == m_pDragControl.Get()) return;
  // The new control is in place before either parent is redrawn, and the local reference keeps the
  // old one alive until its redraw is done.
  CTKRefPtr<CTKControl> pOld = std::exchange(m_pDragControl, CTKRefPtr<CTKControl>(pControl));
  if (pOld) pOld->RedrawParent(FALSE);
  if (pControl) pControl->RedrawParent(FALSE);
  // No customise window yet: the site hears of the new selection.
  if (m_pSite && m_pSite->GetSafeHwnd()) ::SendMessage(m_pSite->GetSafeHwnd(), TK_CBM_CUSTOMIZESELCHANGED, 0, 0);
}

void CTKCommandBars::SetCustomizeMode(BOOL bMode) {
  m_pOptions->bDirty = TRUE;
  m_bCustomizeMode = bMode;
  // The mode is already switched here, so a site told of the dropped selection sees the new mode.
  SetDragControl(nullptr);
  ShowKeyboardCues(bMode);
}

BOOL CTKCommandBars::IsCommandHidden(int nId) const {
  BOOL bValue = FALSE;
  const UINT nKey = static_cast<UINT>(nId);
  // Only the presence of a key counts, not its stored value: id 500 in the hidden map is hidden
  // until SetCommandUsed(500) enters it in the used map.
  return m_pOptions->m_mapHiddenCommands.Lookup(nKey, bValue) && !m_pOptions->m_mapUsedCommands.Lookup(nKey, bValue);
}

BOOL CTKCommandBars::IsControlHidden(CTKControl* pControl) const {
  if (!pControl) return FALSE;
  if (IsCommandHidden(pControl->GetID())) return TRUE;
  if (!m_pOptions->bAutoHideUnusedPopups || !TKIsPopupType(pControl->GetType())) return FALSE;
  // A popup whose every item is hidden is hidden too.
  CTKCommandBar* pBar = pControl->GetCommandBar();
  // An empty popup stays visible; without this test the loop below would find no visible item and
  // hide it.
  if (!pBar || pBar->GetControlCount() == 0) return FALSE;
  for (int i = 0; i < pBar->GetControlCount(); ++i)
    if (!IsControlHidden(pBar->GetControl(i))) return FALSE;
  return TRUE;
}

void CTKCommandBars::SetCommandUsed(int nId) {
  // Once a command is marked used it no longer counts as hidden, so later uses return here and
  // leave the options unmarked.
  if (!IsCommandHidden(nId)) return;
  m_pOptions->m_mapUsedCommands.SetAt(static_cast<UINT>(nId), TRUE);
  m_pOptions->bDirty = TRUE;
}

void CTKCommandBars::ClosePopups() { GetMouseManager()->CloseAllTracked(); }
