#include "platform/base/exceptions.h"
#include "platform/framework/afxframe.h"
#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/dockbar.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/mousemanager.h"

namespace {

// The dock bars by side: child id and alignment style.
struct DockBarInfo {
  UINT nID;
  DWORD dwStyle;
};
constexpr DockBarInfo kDockBars[4] = {
    {0xE81B, kTKDockAlignTop | kTKDockBorderBottom},
    {0xE81E, kTKDockAlignBottom | kTKDockBorderTop},
    {0xE81C, kTKDockAlignLeft | kTKDockBorderRight},
    {0xE81D, kTKDockAlignRight | kTKDockBorderLeft},
};
constexpr DWORD kDockBarWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// A point this close to a dock bar still docks there.
constexpr int kDockDistance = 20;
// The menu bar's id among the tool bars.
constexpr int kMenuBarId = 1;

int DockIndex(TKBarPosition position) {
  const int n = static_cast<int>(position);
  return n >= 0 && n < 4 ? n : -1;
}

}  // namespace

// ---- the bar list ----

CTKToolBar* CTKCommandBars::Add(const CString& strTitle, TKBarPosition position, CRuntimeClass* pToolBarClass) {
  if (!pToolBarClass) pToolBarClass = m_pToolBarClass ? m_pToolBarClass : RUNTIME_CLASS(CTKToolBar);
  CObject* pObject = pToolBarClass->CreateObject();
  auto* pBar = dynamic_cast<CTKToolBar*>(pObject);
  if (!pBar) {
    delete pObject;
    return nullptr;
  }
  pBar->SetCommandBars(this);
  pBar->SetTitle(strTitle);
  if (!pBar->SetPosition(position)) {
    pBar->InternalRelease();
    return nullptr;
  }
  m_arrToolBars.Add(pBar);
  return pBar;
}

CTKToolBar* CTKCommandBars::AddCustomToolBar(const CString& strTitle, int nBarID, BOOL bTearOff) {
  CRuntimeClass* pClass = m_pToolBarClass ? m_pToolBarClass : RUNTIME_CLASS(CTKToolBar);
  CObject* pObject = pClass->CreateObject();
  auto* pBar = dynamic_cast<CTKToolBar*>(pObject);
  if (!pBar) {
    delete pObject;
    return nullptr;
  }
  pBar->SetCommandBars(this);
  if (m_pSite && m_pSite->GetSafeHwnd()) {
    TK_CREATEBAR_REQUEST request;
    request.pCommandBar = pBar;
    request.bCustomBar = TRUE;
    request.bTearOffBar = bTearOff;
    request.strCaption = strTitle;
    request.nID = nBarID;
    ::SendMessage(m_pSite->GetSafeHwnd(), TK_CBM_CREATECOMMANDBAR, 0, reinterpret_cast<LPARAM>(&request));
  }
  pBar->SetTitle(strTitle);
  if (!pBar->SetPosition(bTearOff ? TKBarPosition::Floating : TKBarPosition::Top)) {
    pBar->InternalRelease();
    return nullptr;
  }
  pBar->SetBarID(nBarID);
  pBar->SetBuiltIn(FALSE);
  pBar->SetTearOff(bTearOff);
  m_arrToolBars.Add(pBar);
  if (!bTearOff) RecalcFrameLayout();
  OnToolBarAdded(pBar);
  return pBar;
}

int CTKCommandBars::GetCount() const { return static_cast<int>(m_arrToolBars.GetSize()); }

CTKToolBar* CTKCommandBars::GetAt(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? m_arrToolBars[nIndex] : nullptr;
}

int CTKCommandBars::IndexOf(const CTKCommandBar* pBar) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_arrToolBars[i] == pBar) return i;
  return -1;
}

CTKToolBar* CTKCommandBars::FindToolBar(int nBarID) const {
  if (nBarID == 0) return nullptr;
  for (int i = 0; i < GetCount(); ++i)
    if (m_arrToolBars[i]->GetBarID() == nBarID) return m_arrToolBars[i];
  return nullptr;
}

CTKToolBar* CTKCommandBars::GetMenuBar() const {
  CTKToolBar* pBar = FindToolBar(kMenuBarId);
  return pBar && pBar->GetType() == TKBarType::MenuBar ? pBar : nullptr;
}

void CTKCommandBars::Remove(CTKToolBar* pBar) {
  const int nIndex = IndexOf(pBar);
  if (nIndex == -1) return;
  // The list's reference keeps the bar until the end, whatever the
  // handlers below do with the list.
  if (pBar->GetSafeHwnd()) ::ShowWindow(pBar->GetSafeHwnd(), SW_HIDE);
  pBar->SetVisibleFlag(FALSE);
  if (CTKDockBar* pDockBar = pBar->GetDockBar()) {
    pDockBar->RemoveCommandBar(pBar);
    RecalcFrameLayout();
  }
  OnToolBarRemoved(pBar);
  pBar->SetTrackingMode(TKTrackingMode::Off);
  if (pBar->GetSafeHwnd()) pBar->DestroyWindow();
  const int nNow = IndexOf(pBar);
  if (nNow != -1) m_arrToolBars.RemoveAt(nNow);
  pBar->InternalRelease();
}

void CTKCommandBars::RemoveAll() {
  const BOOL bLocked = m_bLockLayout;
  m_bLockLayout = TRUE;
  while (GetCount() > 0) Remove(m_arrToolBars[GetCount() - 1]);
  m_bLockLayout = bLocked;
  RecalcFrameLayout(TRUE);
}

void CTKCommandBars::ToggleVisible(int nIndex) {
  CTKToolBar* pBar = GetAt(nIndex);
  if (!pBar) return;
  pBar->SetVisible(!pBar->IsVisible());
  m_pOptions->bDirty = TRUE;
}

BOOL CTKCommandBars::DockCommandBar(CTKToolBar* pBar, const CRect* prcScreen, CTKDockBar* pDockBar) {
  if (!pBar || !pDockBar) return FALSE;
  if (!pBar->CreateBarWindow(m_pSite, FALSE)) return FALSE;
  pDockBar->DockCommandBar(pBar, prcScreen);
  pBar->SetBarPosition(pDockBar->GetPosition());
  return TRUE;
}

BOOL CTKCommandBars::DockCommandBar(CTKToolBar* pBar, TKBarPosition position) {
  return DockCommandBar(pBar, nullptr, GetDockBar(position));
}

BOOL CTKCommandBars::FloatCommandBar(CTKToolBar* pBar) {
  if (!pBar || !pBar->CreateBarWindow(m_pSite, TRUE)) return FALSE;
  if (CTKDockBar* pDockBar = pBar->GetDockBar()) pDockBar->RemoveCommandBar(pBar);
  pBar->SetBarPosition(TKBarPosition::Floating);
  pBar->OnRecalcLayout();
  return TRUE;
}

CTKDockBar* CTKCommandBars::GetDockBar(TKBarPosition position) const {
  const int n = DockIndex(position);
  return n == -1 ? nullptr : m_pDocks[n];
}

CTKDockBar* CTKCommandBars::CanDock(CPoint ptScreen, CTKDockBar* pPreferred) const {
  // Less than 20 pixels from the edges on every side: a point at
  // left - 19 or right + 19 docks, at left - 20 or right + 20 not.
  auto isNear = [&ptScreen](const CTKDockBar* pDockBar) {
    if (!pDockBar || !pDockBar->GetSafeHwnd()) return false;
    CRect rc;
    ::GetWindowRect(pDockBar->GetSafeHwnd(), &rc);
    return ptScreen.x > rc.left - kDockDistance && ptScreen.x < rc.right + kDockDistance &&
           ptScreen.y > rc.top - kDockDistance && ptScreen.y < rc.bottom + kDockDistance;
  };
  if (isNear(pPreferred)) return pPreferred;
  for (CTKDockBar* pDockBar : m_pDocks)
    if (isNear(pDockBar)) return pDockBar;
  return nullptr;
}

int CTKCommandBars::GetNextVisibleBar(int nIndex, int nStep) const {
  const int nCount = GetCount();
  if (nCount == 0 || nStep == 0) return -1;
  nStep = nStep > 0 ? 1 : -1;
  // From -1 backwards the walk starts at the last bar without wrapping.
  int i = nIndex == -1 && nStep < 0 ? nCount : nIndex;
  BOOL bWrapped = FALSE;
  for (;;) {
    i += nStep;
    if (i < 0 || i >= nCount) {
      if (nIndex == -1 || bWrapped) return -1;
      bWrapped = TRUE;
      i = nStep > 0 ? 0 : nCount - 1;
    }
    if (i == nIndex) return nIndex;
    if (m_arrToolBars[i]->IsVisibleOnScreen()) return i;
  }
}

// The frame's bar host is not there yet: nothing to tell.
void CTKCommandBars::OnToolBarAdded(CTKToolBar*) {}
void CTKCommandBars::OnToolBarRemoved(CTKToolBar*) {}

CTKControl* CTKCommandBars::FindControl(TKControlType type, int nId, BOOL bVisibleBarsOnly, BOOL bRecursive) const {
  for (int i = GetCount() - 1; i >= 0; --i) {
    CTKToolBar* pBar = m_arrToolBars[i];
    if (bVisibleBarsOnly && !pBar->IsVisible()) continue;
    if (CTKControl* pControl = pBar->GetControls()->FindControl(type, nId, bVisibleBarsOnly, bRecursive))
      return pControl;
  }
  return nullptr;
}

BOOL CTKCommandBars::IsVerticalBarPositionEx(TKBarPosition position) {
  return position == TKBarPosition::Left || position == TKBarPosition::Right || position == TKBarPosition::Popup;
}

void CTKCommandBars::CreateDockBars() {
  CRuntimeClass* pClass = m_pDockBarClass ? m_pDockBarClass : RUNTIME_CLASS(CTKDockBar);
  for (int i = 0; i < 4; ++i) {
    if (m_pDocks[i]) continue;
    CObject* pObject = pClass->CreateObject();
    auto* pDockBar = dynamic_cast<CTKDockBar*>(pObject);
    if (!pDockBar) {
      delete pObject;
      AfxThrowResourceException();
    }
    pDockBar->SetCommandBars(this);
    if (!pDockBar->Create(m_pSite, kDockBars[i].dwStyle | kDockBarWindowStyle, kDockBars[i].nID)) {
      delete pDockBar;
      AfxThrowResourceException();
    }
    m_pDocks[i] = pDockBar;
  }
}

BOOL CTKCommandBars::IsLayoutRTL() const {
  if (m_bRightToLeft) return TRUE;
  return m_pSite && m_pSite->GetSafeHwnd() &&
         (::GetWindowLong(m_pSite->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
}

// ---- the frame ----

void CTKCommandBars::RecalcFrameLayout(BOOL bDelay) {
  if (m_bLockLayout || !m_pSite || !m_pSite->GetSafeHwnd()) return;
  if (auto* pFrame = dynamic_cast<CFrameWnd*>(m_pSite)) {
    if (bDelay) pFrame->m_nIdleFlags |= CFrameWnd::idleLayout;
    else pFrame->RecalcLayout(FALSE);
    return;
  }
  CRect rc;
  ::GetClientRect(m_pSite->GetSafeHwnd(), &rc);
  ::SendMessage(m_pSite->GetSafeHwnd(), WM_SIZE, 0, MAKELPARAM(rc.Width(), rc.Height()));
}

void CTKCommandBars::FlushDelayedLayout() {
  auto* pFrame = dynamic_cast<CFrameWnd*>(m_pSite);
  if (!pFrame || !pFrame->GetSafeHwnd() || !(pFrame->m_nIdleFlags & CFrameWnd::idleLayout)) return;
  pFrame->RecalcLayout(FALSE);
  pFrame->m_nIdleFlags &= ~CFrameWnd::idleLayout;
}

BOOL CTKCommandBars::PreTranslateFrameMessage(MSG*) { return FALSE; }
BOOL CTKCommandBars::OnFrameWndMsg(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }
void CTKCommandBars::RedrawCommandBars() {}
void CTKCommandBars::OnSetPreviewMode(BOOL) {}

// ---- popup tracking ----

int CTKCommandBars::TrackPopupMenu(CTKPopupBar* pPopup, UINT nFlags, int x, int y, CWnd* pOwner,
                                   const CRect* prcExclude, CWnd* pNotifyWnd) {
  if (!pPopup) return FALSE;
  // The loop runs the owner's handlers, which may release the popup.
  pPopup->InternalAddRef();
  CTKCommandBars* pCommandBars = pPopup->GetCommandBars();
  // A menu opened from the keyboard shows its access keys.
  const MSG& lastSent = AfxGetThreadState()->m_lastSentMsg;
  if (pCommandBars && lastSent.message == WM_CONTEXTMENU && lastSent.lParam == -1) pCommandBars->ShowKeyboardCues(TRUE);

  if (!pOwner) pOwner = pPopup->GetSite();
  if (pOwner && pOwner->GetSafeHwnd() && (pOwner->GetExStyle() & (WS_EX_LAYOUTRTL | WS_EX_RIGHT)))
    nFlags |= TPM_RIGHTALIGN;
  pPopup->SetOwner(pOwner);
  if (pNotifyWnd) pPopup->SetNotifyWindow(pNotifyWnd);

  const BOOL bRecurse = (nFlags & TPM_RECURSE) != 0;
  int nResult = TRUE;
  if (nFlags & TPM_RETURNCMD) nResult = 0;
  pPopup->SetReturnCommand((nFlags & TPM_RETURNCMD) ? &nResult : nullptr, bRecurse);
  pPopup->SetRightButtonTracking((nFlags & TPM_RIGHTBUTTON) != 0);
  pPopup->SetNoNotify((nFlags & TPM_NONOTIFY) != 0);
  DWORD dwDirection = (nFlags & TPM_RIGHTALIGN) ? kTKPopupLeft : 0;
  dwDirection |= (nFlags & TPM_BOTTOMALIGN) ? kTKPopupBottomAligned : kTKPopupBelow;
  pPopup->SetDirection(dwDirection);

  // A menu opened from a menu command keeps the menus it came from open.
  CTKMouseManager* pMouseManager = GetMouseManager();
  CTKMouseManager::CTrackArray locked;
  if (bRecurse) {
    pMouseManager->CloseUnlockedTracked();
    for (INT_PTR i = 0; i < pMouseManager->GetTrackedCount(); ++i) locked.Add(pMouseManager->GetTrackedBar(i));
    for (INT_PTR i = 0; i < locked.GetSize(); ++i) ++locked[i]->m_nLockCount;
  } else {
    pMouseManager->CloseAllTracked();
    ::ReleaseCapture();
  }

  if (pPopup->PopupAt(x, y, prcExclude)) pPopup->PumpMessage();
  else nResult = FALSE;
  // Nothing may write the result once this call returns.
  pPopup->SetReturnCommand(nullptr);

  for (INT_PTR i = 0; i < locked.GetSize(); ++i)
    if (pMouseManager->IsTracked(locked[i]) && locked[i]->m_nLockCount > 0) --locked[i]->m_nLockCount;
  pPopup->InternalRelease();
  return nResult;
}
