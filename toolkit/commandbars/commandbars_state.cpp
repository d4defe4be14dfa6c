// The stored places of the tool bars and the rows of the dock bars.
#include "platform/system/msgbox.h"
#include "toolkit/commandbars/barlayoutlist.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/dialogbar.h"
#include "toolkit/commandbars/dockbar.h"
#include "toolkit/commandbars/dockcontext.h"
#include "toolkit/commandbars/menubar.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/propexchange_backends.h"
#include "toolkit/common/refptr.h"

namespace {

// The dock bars in the order their sections are numbered.
constexpr TKBarPosition kDockSides[CTKBarLayoutList::kDockBarCount] = {TKBarPosition::Top, TKBarPosition::Bottom,
                                                                       TKBarPosition::Left, TKBarPosition::Right};
// The status bar's entry in the section named by the profile.
constexpr const char16_t* kStatusBarKey = u"StatusBar";
const CPoint kNoPosition{-1, -1};

// Every tool bar's record, in bar-list order, and every dock bar's slots.
void CollectLayout(const CTKCommandBars& commandBars, CTKBarLayoutList& layout) {
  for (int i = 0; i < commandBars.GetCount(); ++i) commandBars.GetAt(i)->GetBarLayoutInfo(layout.Add());
  for (int d = 0; d < CTKBarLayoutList::kDockBarCount; ++d) {
    const CTKDockBar* pDockBar = commandBars.GetDockBar(kDockSides[d]);
    if (!pDockBar) continue;
    std::vector<int>& arrSlots = layout.GetDockSlots(d);
    for (int k = 0; k < pDockBar->GetDockedCount(); ++k) {
      const CTKToolBar* pBar = pDockBar->GetDockedCommandBar(k);
      arrSlots.push_back(pBar ? pBar->GetBarID() : 0);
    }
  }
}

// Each dock bar takes its stored rows; an id that names no bar is a row
// break. A floating bar gets a docked window first.
void LoadDockBarsState(CTKCommandBars& commandBars, const CTKBarLayoutList& layout) {
  for (int d = 0; d < CTKBarLayoutList::kDockBarCount; ++d) {
    CTKDockBar* pDockBar = commandBars.GetDockBar(kDockSides[d]);
    const std::vector<int>& arrSlots = layout.GetDockSlots(d);
    if (!pDockBar || arrSlots.empty()) continue;
    CArray<CTKToolBar*, CTKToolBar*> arrEntries;
    for (int nId : arrSlots) {
      CTKToolBar* pBar = commandBars.FindToolBar(nId);
      // A side the bar may not be dragged to is no place for it either.
      if (pBar && !pBar->GetDockContext()->MayDockAt(kDockSides[d])) pBar = nullptr;
      if (pBar && !pBar->CreateBarWindow(commandBars.GetSite(), FALSE)) pBar = nullptr;
      arrEntries.Add(pBar);
    }
    pDockBar->SetStoredRows(arrEntries);
  }
}

// Each record's bar floats or docks as the record says and takes its place.
void SetBarsLayoutInfo(CTKCommandBars& commandBars, const CTKBarLayoutList& layout) {
  for (int n = 0; n < layout.GetCount(); ++n) {
    CTKToolBar::CToolBarInfo info = *layout.GetAt(n);
    CTKToolBar* pBar = commandBars.FindToolBar(info.m_nBarID);
    if (!pBar) continue;
    // A record does what the user could: it floats a bar that may float and
    // hides one that may be closed; a bar fixed in its place (the ribbon)
    // stays docked and shown, wherever it lies now.
    if (info.m_bFloating && !pBar->GetDockContext()->MayFloat()) {
      info.m_bFloating = FALSE;
      info.m_ptPos = kNoPosition;
    }
    if (!info.m_bVisible && !pBar->IsCloseable()) info.m_bVisible = TRUE;
    // Making the bar's window again runs handlers that may take the bar
    // from the list.
    const CTKRefPtr holdBar(pBar);
    info.m_pBar = pBar;
    if (info.m_bFloating) {
      commandBars.FloatCommandBar(pBar);
    } else if (!pBar->GetDockBar() && pBar->GetPosition() == TKBarPosition::Floating) {
      // Docked, yet in no dock bar's rows: a child window of the frame
      // would still float; it goes to the side it was last docked at.
      commandBars.DockCommandBar(pBar, static_cast<TKBarPosition>(info.m_uMRUDockID));
    } else {
      pBar->CreateBarWindow(commandBars.GetSite(), FALSE);
    }
    pBar->SetBarLayoutInfo(&info);
  }
}

}  // namespace

// ---- one bar's record ----

void CTKToolBar::GetBarLayoutInfo(CToolBarInfo* pInfo) const {
  if (!pInfo) return;
  pInfo->m_pBar = const_cast<CTKToolBar*>(this);
  pInfo->m_nBarID = GetBarID();
  pInfo->m_bVisible = IsVisible();
  pInfo->m_bFloating = GetPosition() == TKBarPosition::Floating;
  if (GetSafeHwnd()) {
    CRect rc;
    ::GetWindowRect(m_hWnd, &rc);
    // A docked bar's place is in its parent's (the dock bar's) client area.
    if (!pInfo->m_bFloating) ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&rc), 2);
    pInfo->m_ptPos = rc.TopLeft();
  } else {
    pInfo->m_ptPos = m_pDockContext->m_ptMRUFloatPos;
  }
  pInfo->m_nMRUWidth = GetMRUWidth();
  pInfo->m_uMRUDockID = static_cast<int>(m_pDockContext->m_uMRUDockPosition);
  pInfo->m_rectMRUDockPos = m_pDockContext->m_rectMRUDockPos;
  pInfo->m_ptMRUFloatPos = m_pDockContext->m_ptMRUFloatPos;
  pInfo->m_bDialogBar = IsDialogBar();
  if (const auto* pDialogBar = dynamic_cast<const CTKDialogBar*>(this)) {
    pInfo->m_szDialogBarDockingClient = pDialogBar->GetDockedSize();
    pInfo->m_szDialogBarFloatingClient = pDialogBar->GetFloatingSize();
  }
}

void CTKToolBar::SetBarLayoutInfo(CToolBarInfo* pInfo) {
  if (!pInfo) return;
  SetMRUWidth(pInfo->m_nMRUWidth);
  if (auto* pDialogBar = dynamic_cast<CTKDialogBar*>(this); pDialogBar && pInfo->m_bDialogBar) {
    pDialogBar->SetDockedSize(pInfo->m_szDialogBarDockingClient);
    pDialogBar->SetFloatingSize(pInfo->m_szDialogBarFloatingClient);
  }
  m_pDockContext->m_uMRUDockPosition = static_cast<TKBarPosition>(pInfo->m_uMRUDockID);
  m_pDockContext->m_rectMRUDockPos = pInfo->m_rectMRUDockPos;
  m_pDockContext->m_ptMRUFloatPos = pInfo->m_ptMRUFloatPos;

  const BOOL bFloating = pInfo->m_bFloating;
  if (GetSafeHwnd()) {
    // The size is the bar's own layout's: a hidden floating bar keeps the
    // one it has until it shows again.
    UINT nFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE;
    // The frame places a bar outside the dock bars; -1, -1 is no place.
    if ((!bFloating && !m_pDockBar) || pInfo->m_ptPos == kNoPosition) nFlags |= SWP_NOMOVE;
    nFlags |= pInfo->m_bVisible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
    ::SetWindowPos(m_hWnd, nullptr, pInfo->m_ptPos.x, pInfo->m_ptPos.y, 0, 0, nFlags);
  }
  SetVisibleFlag(pInfo->m_bVisible ? TRUE : FALSE);
  if (bFloating) OnRecalcLayout();
}

// ---- the whole state ----

void CTKCommandBars::SaveBarState(LPCTSTR lpszProfileName, BOOL bOnlyCustomized) {
  // Bars hidden for print preview count as shown.
  OnSetPreviewMode(FALSE);
  {
    CTKBarLayoutList layout;
    CollectLayout(*this, layout);
    layout.Save(lpszProfileName);
  }
  SaveStatusBarState(lpszProfileName);
  if (IsCustomizable()) SaveControlsBlob(lpszProfileName, bOnlyCustomized);
  // Storing the controls showed the menu bar's default menu.
  if (auto* pMenuBar = dynamic_cast<CTKMenuBar*>(GetMenuBar())) pMenuBar->RestoreAfterSave();
  m_pOptions->bDirty = FALSE;
}

void CTKCommandBars::LoadBarState(LPCTSTR lpszProfileName, BOOL bSilent) {
  m_strStateProblem.Empty();
  if (IsCustomizable() && !LoadControlsBlob(lpszProfileName, bSilent))
    m_strStateProblem = u"the stored controls are damaged";
  CTKBarLayoutList layout;
  CString strProblem;
  if (layout.Load(lpszProfileName, strProblem)) {
    LoadDockBarsState(*this, layout);
    SetBarsLayoutInfo(*this, layout);
  } else {
    // Nothing of a layout that cannot be applied whole is applied.
    const CString strMessage = CString(u"The tool bars' stored layout was not loaded: ") + strProblem + u".\n";
    OutputDebugStringW(strMessage.GetString());
    m_strStateProblem = strProblem;
  }
  // The status bar's entry stands apart from the bars' layout.
  LoadStatusBarState(lpszProfileName);
  RecalcFrameLayout(TRUE);
  m_pOptions->bDirty = FALSE;
}

namespace {

// The frame's status bar: its child of the framework's status-bar id.
CTKStatusBar* FindStatusBar(CWnd* pSite) {
  if (!pSite || !pSite->GetSafeHwnd()) return nullptr;
  const HWND hwnd = ::GetDlgItem(pSite->GetSafeHwnd(), AFX_IDW_STATUS_BAR);
  return hwnd ? dynamic_cast<CTKStatusBar*>(CWnd::FromHandlePermanent(hwnd)) : nullptr;
}

}  // namespace

void CTKCommandBars::SaveStatusBarState(LPCTSTR lpszProfileName) {
  if (CTKStatusBar* pStatusBar = FindStatusBar(GetSite())) {
    pStatusBar->SaveState(lpszProfileName);
    return;
  }
  // Without a status bar its entry goes: a keyed store removes a value
  // stored equal to its default.
  CTKPropExchangeProfileSection px(FALSE, lpszProfileName);
  int nNone = 0;
  px->UseDefaultOnSave(TRUE);
  px->ExchangeProp(kStatusBarKey, VT_I4, &nNone, &nNone);
}

void CTKCommandBars::LoadStatusBarState(LPCTSTR lpszProfileName) {
  if (CTKStatusBar* pStatusBar = FindStatusBar(GetSite())) pStatusBar->LoadState(lpszProfileName);
}
