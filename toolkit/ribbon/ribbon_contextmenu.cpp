// The ribbon's context menu and what its items do: adding copies to the
// quick-access toolbar and taking them off, the toolbar above or below the
// ribbon, minimising; the more button's pop-up; right clicks on the ribbon
// and its pop-up bars; dropping controls in customise mode.
#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "platform/window/winuser.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controllists.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/refptr.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbongroups.h"
#include "toolkit/ribbon/ribbonpopups.h"
#include "toolkit/ribbon/ribbonquickaccess.h"
#include "toolkit/ribbon/ribbonres.h"
#include "toolkit/ribbon/ribbontab.h"

namespace {

// The ids the toolkit keeps: commands of these the ribbon does not pass on.
constexpr int kReservedFirst = 9000;
constexpr int kReservedLast = 10000;
// The tool-bar list of the context menu (the command bars' own id).
constexpr int kToolBarsListId = 0xE800;
// The marker at the end of a group a control is dropped into.
constexpr int kGroupMarkerLeft = 2;
constexpr int kGroupMarkerTop = 2;
constexpr int kGroupMarkerRight = 8;
constexpr int kGroupMarkerBottom = 22;

BOOL IsGalleryOrPopup(const CTKControl* pControl) {
  return pControl->GetType() == TKControlType::Gallery || TKIsPopupType(pControl->GetType());
}

}  // namespace

// ---- placement ----

void CTKRibbonBar::SetQuickAccessBelow(BOOL bBelow) {
  m_bShowQuickAccessBelow = bBelow;
  DelayLayout();
  OnRecalcLayout();
  RecalcRibbonLayout();
  // The caption row's height may change with it: the frame follows.
  if (!m_pFrameHook) return;
  if (IsDwmEnabled()) UpdateWindow();
  else if (CWnd* pSite = GetSite(); pSite && pSite->GetSafeHwnd())
    ::SendMessage(pSite->GetSafeHwnd(), WM_NCPAINT, 0, 0);
}

void CTKRibbonBar::OnQuickAccessPlacement(UINT nId) {
  CTKCommandBars::ClosePopups();
  SetQuickAccessBelow(nId == TK_ID_RIBBONCUSTOMIZE_QUICKACCESSBELOW);
}

// ---- what the toolbar takes ----

BOOL CTKRibbonBar::IsAllowQuickAccessControl(CTKControl* pControl) {
  if (!pControl) return FALSE;
  if (!m_bAllowQuickAccessDuplicates && m_pQuickAccessControls->FindDuplicate(pControl)) return FALSE;
  if (pControl->IsKindOf(RUNTIME_CLASS(CTKRibbonGroupControlPopup)) ||
      pControl->IsKindOf(RUNTIME_CLASS(CTKRibbonGroupOption)))
    return pControl->GetID() > 0;
  return (pControl->GetFlags() & kTKControlFlagNoMovable) == 0;
}

// ---- the context menu ----

CTKPopupBar* CTKRibbonBar::CreateContextMenu(CTKControl* pControl) {
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (!pCommandBars) return nullptr;
  CWnd* pSite = GetSite();
  auto notifySite = [&](CTKPopupBar* pPopup) {
    if (pSite && pSite->GetSafeHwnd())
      ::SendMessage(pSite->GetSafeHwnd(), kTKRibbonContextMenu, reinterpret_cast<WPARAM>(this),
                    reinterpret_cast<LPARAM>(pPopup));
  };
  if (!m_bShowQuickAccess) {
    CTKPopupBar* pPopup = pCommandBars->CreateToolBarsContextMenu();
    if (pPopup) notifySite(pPopup);
    return pPopup;
  }
  // A gallery's item in a pop-up stands for the control that opened it.
  if (pControl && pControl->GetType() == TKControlType::Gallery && pControl->GetParent() &&
      pControl->GetParent()->IsPopupBar() && pControl->GetParent()->GetControlPopup() &&
      FindRibbonBar(pControl->GetParent()) == this)
    pControl = pControl->GetParent()->GetControlPopup();

  const BOOL bCustomizeMenu = pControl && pControl->GetID() == static_cast<int>(TK_ID_RIBBONCUSTOMIZE);
  CMenu menu;
  if (!menu.LoadMenu(bCustomizeMenu ? TK_IDR_RIBBONCUSTOMIZEMENU : TK_IDR_RIBBONCONTEXTMENU)) return nullptr;
  CMenu* pSubMenu = menu.GetSubMenu(0);
  CTKPopupBar* pPopup = CTKPopupBar::CreatePopupBar(pCommandBars);
  if (!pPopup) return nullptr;
  pPopup->SetNotifyWindow(this);
  CTKControls* pItems = pPopup->GetControls();
  pItems->LoadMenu(pSubMenu ? pSubMenu : &menu);
  auto* pToolbars = new CTKControlToolbars();
  pItems->Add(pToolbars, kToolBarsListId, CString(), bCustomizeMenu ? 0 : 2, TRUE);
  pToolbars->SetBeginGroup(TRUE);

  // The subject rides with the menu; the ribbon holds it while the menu
  // may still act on it.
  m_pContextMenuSubject = CTKRefPtr<CTKControl>(pControl);

  const BOOL bIn = IsQuickAccessControl(pControl);
  const BOOL bAllowed = IsAllowQuickAccessControl(pControl);
  // A group's own buttons are temporary only so that the bar's stored
  // controls leave them out: they go on the toolbar by their id.
  const BOOL bGroupButton = pControl && (pControl->IsKindOf(RUNTIME_CLASS(CTKRibbonGroupControlPopup)) ||
                                         pControl->IsKindOf(RUNTIME_CLASS(CTKRibbonGroupOption)));
  // A control on the toolbar can always be taken off (a group's copy is
  // not movable, and is refused as its own duplicate).
  const BOOL bLocked = pControl && (((pControl->GetFlags() & kTKControlFlagNoMovable) && !bAllowed && !bIn) ||
                                    (pControl->IsTemporary() && !bGroupButton));
  const BOOL bCustomizable = m_bQuickAccessCustomizable;
  CTKControls* pDefaults = m_pQuickAccessControls->GetOriginalControls();
  const BOOL bDefaults = pDefaults && pDefaults->GetCount() > 0;

  for (int i = 0; i < pItems->GetCount(); ++i) {
    CTKControl* pItem = pItems->GetAt(i);
    pItem->SetFlags(pItem->GetFlags() | kTKControlFlagManualUpdate);
    switch (static_cast<UINT>(pItem->GetID())) {
      case TK_ID_RIBBONCUSTOMIZE_MORE_MENU:
        pItem->SetID(static_cast<int>(TK_ID_RIBBONCUSTOMIZE_MORE));
        [[fallthrough]];
      case TK_ID_RIBBONCUSTOMIZE_MORE:
        if (!bCustomizable) {
          if (pCommandBars->IsCustomizable()) pItem->SetID(static_cast<int>(TK_ID_CUSTOMIZE));
          else pItem->SetVisible(FALSE);
        }
        break;
      case TK_ID_RIBBONCUSTOMIZE_BELOW_MENU:
        pItem->SetID(static_cast<int>(TK_ID_RIBBONCUSTOMIZE_QUICKACCESSBELOW));
        [[fallthrough]];
      case TK_ID_RIBBONCUSTOMIZE_QUICKACCESSBELOW:
        pItem->SetVisible(!m_bShowQuickAccessBelow);
        break;
      case TK_ID_RIBBONCUSTOMIZE_ABOVE_MENU:
        pItem->SetID(static_cast<int>(TK_ID_RIBBONCUSTOMIZE_QUICKACCESSABOVE2));
        [[fallthrough]];
      case TK_ID_RIBBONCUSTOMIZE_QUICKACCESSABOVE2:
        pItem->SetVisible(m_bShowQuickAccessBelow);
        break;
      case TK_ID_RIBBONCUSTOMIZE_REMOVE:
        pItem->SetVisible(bIn && !bLocked && bCustomizable);
        pItem->SetTag(reinterpret_cast<ULONG_PTR>(pControl));
        break;
      case TK_ID_RIBBONCUSTOMIZE_ADD:
        pItem->SetVisible(!bIn && !bLocked && bCustomizable);
        pItem->SetEnabled(bAllowed);
        pItem->SetTag(reinterpret_cast<ULONG_PTR>(pControl));
        break;
      case TK_ID_RIBBONCUSTOMIZE_MINIMIZE:
        pItem->SetVisible(m_bAllowMinimize);
        pItem->SetChecked(m_bMinimized ? 1 : 0);
        pItem->SetEnabled(GetTabCount() > 0);
        break;
      case TK_ID_RIBBONCUSTOMIZE_LABEL:
        pItem = pItems->ChangeControlType(pItem, TKControlType::Label);
        if (!pItem) break;
        pItem->SetFlags(pItem->GetFlags() | kTKControlFlagSkipFocus | kTKControlFlagManualUpdate);
        pItem->SetStyle(TKButtonStyle::Automatic);
        pItem->SetVisible(bCustomizable && bDefaults);
        break;
      case TK_ID_RIBBONCUSTOMIZE_COMMANDS: {
        pItem->SetVisible(FALSE);
        if (!bCustomizable || !bDefaults) break;
        // One entry per default control, checked while a copy is on the
        // toolbar.
        for (int j = 0; j < pDefaults->GetCount(); ++j) {
          CTKControl* pDefault = pDefaults->GetAt(j);
          auto* pEntry = new CControlQuickAccessCommand(m_pQuickAccessControls.Get(), pDefault,
                                                        m_pQuickAccessControls->FindDuplicate(pDefault));
          pEntry->SetFlags(pEntry->GetFlags() | kTKControlFlagManualUpdate);
          pItems->InsertAt(pEntry, ++i);
        }
        break;
      }
      default:
        break;
    }
  }
  notifySite(pPopup);
  return pPopup;
}

void CTKRibbonBar::ShowContextMenu(CPoint ptScreen, CTKControl* pControl) {
  // The menu runs application code that may release the ribbon or the
  // control.
  const CTKRefPtr<CTKCommandBar> holdSelf(this);
  const CTKRefPtr<CTKControl> holdControl(pControl);
  const auto pPopup = CTKRefPtr<CTKPopupBar>::Adopt(CreateContextMenu(pControl));
  if (!pPopup) return;
  UINT nFlags = TPM_RIGHTBUTTON;
  if (pControl && pControl->GetParent() != this) nFlags |= TPM_RECURSE;
  CWnd* pOwner = m_bShowQuickAccess ? static_cast<CWnd*>(this) : GetSite();
  CTKCommandBars::TrackPopupMenu(pPopup.Get(), nFlags, ptScreen.x, ptScreen.y, pOwner);
  if (m_pContextMenuSubject.Get() == pControl && pControl) m_pContextMenuSubject.Reset();
}

BOOL CTKRibbonBar::OnContextMenuClick(CPoint point) {
  CPoint ptScreen(point);
  ClientToScreen(&ptScreen);
  CTKControl* pControl = HitTestControl(point);
  if (!pControl) {
    // A group's caption row stands for its pop-up button; the quick-access
    // area for the tab strip.
    if (CTKRibbonGroup* pGroup = HitTestGroup(point); pGroup && pGroup->GetCaptionRect().PtInRect(point)) {
      ShowContextMenu(ptScreen, pGroup->GetControlGroupPopup());
      return TRUE;
    }
    if (m_bShowQuickAccess && m_rcQuickAccess.PtInRect(point)) {
      ShowContextMenu(ptScreen, m_pControlTab);
      return TRUE;
    }
    return FALSE;
  }
  if (CWnd* pSite = GetSite();
      pSite && pSite->GetSafeHwnd() &&
      ::SendMessage(pSite->GetSafeHwnd(), kTKRibbonControlRButtonUp, 0, reinterpret_cast<LPARAM>(pControl)) == 1)
    return TRUE;
  const CTKRefPtr<CTKControl> hold(pControl);
  if (pControl->OnRButtonUp(point)) return TRUE;
  ShowContextMenu(ptScreen, pControl);
  return TRUE;
}

BOOL CTKRibbonBar::ShowPopupBarContextMenu(CTKCommandBar* pBar, CPoint point) {
  if (!m_bShowQuickAccess || !pBar || !pBar->GetSafeHwnd()) return FALSE;
  // The two quick-access buttons' pop-ups have no menu of their own.
  if (CTKControl* pOpener = pBar->GetControlPopup();
      pOpener && (pOpener == m_pControlQuickAccess || pOpener == m_pControlQuickAccessMore))
    return FALSE;
  pBar->SetSelected(-1);
  CPoint ptScreen(point);
  pBar->ClientToScreen(&ptScreen);
  CTKControl* pControl = pBar->GetControls() ? pBar->GetControls()->HitTest(point) : nullptr;
  if (!pControl) {
    auto* pScrollable = dynamic_cast<CTKRibbonScrollableBar*>(pBar);
    CTKRibbonGroup* pGroup = pScrollable ? pScrollable->HitTestGroup(point) : nullptr;
    if (!pGroup || !pGroup->GetCaptionRect().PtInRect(point)) return FALSE;
    pControl = pGroup->GetControlGroupPopup();
  }
  ShowContextMenu(ptScreen, pControl);
  return TRUE;
}

// ---- what the menus' items do ----

LRESULT CTKRibbonBar::OnControlNotify(WPARAM wParam, LPARAM lParam) {
  auto* pHeader = reinterpret_cast<TK_NMCONTROL*>(lParam);
  if (!pHeader || pHeader->hdr.code != static_cast<UINT>(TK_CBN_EXECUTE)) return 0;
  const int nId = static_cast<int>(wParam);
  // The subject only while the ribbon still holds it for its menu.
  CTKControl* pMenuControl = pHeader->pControl;
  CTKControl* pSubject = pMenuControl && m_pContextMenuSubject &&
                                 pMenuControl->GetTag() == reinterpret_cast<ULONG_PTR>(m_pContextMenuSubject.Get())
                             ? m_pContextMenuSubject.Get()
                             : nullptr;
  const CTKRefPtr<CTKCommandBar> holdSelf(this);
  const CTKRefPtr<CTKControl> holdSubject(pSubject);
  CWnd* pSite = GetSite();
  const HWND hwndSite = pSite ? pSite->GetSafeHwnd() : nullptr;
  switch (static_cast<UINT>(nId)) {
    case TK_ID_RIBBONCUSTOMIZE_ADD: {
      CTKCommandBars::ClosePopups();
      if (!pSubject || !IsAllowQuickAccessControl(pSubject)) return TRUE;
      m_bAddingQuickAccess = TRUE;
      CTKControl* pCopy = m_pQuickAccessControls->AddClone(pSubject, -1, TRUE);
      m_bAddingQuickAccess = FALSE;
      if (!pCopy) return TRUE;
      pCopy->SetRibbonGroup(nullptr);
      // The copy of a group's button is the toolbar's own, stored with it;
      // it finds its group by id whenever it opens.
      pCopy->SetTemporary(FALSE);
      if (auto* pGroupButton = DYNAMIC_DOWNCAST(CTKRibbonGroupControlPopup, pCopy)) pGroupButton->SetGroup(nullptr);
      pCopy->SetBeginGroup(FALSE);
      pCopy->SetHideFlags(0);
      pCopy->SetReducedStyle(TKButtonStyle::Automatic);
      pCopy->SetStyle(IsGalleryOrPopup(pCopy) ? TKButtonStyle::Icon : TKButtonStyle::Automatic);
      if (m_nQuickAccessFallbackIconId != -1 &&
          (pCopy->GetType() == TKControlType::Button || IsGalleryOrPopup(pCopy)) && !pCopy->GetImage(16))
        pCopy->SetIconId(m_nQuickAccessFallbackIconId);
      RecalcRibbonLayout();
      OnRecalcLayout();
      return TRUE;
    }
    case TK_ID_RIBBONCUSTOMIZE_REMOVE:
      if (pSubject) m_pQuickAccessControls->Remove(pSubject);
      RecalcRibbonLayout();
      OnRecalcLayout();
      return TRUE;
    case TK_ID_RIBBONCUSTOMIZE_MORE:
      CTKCommandBars::ClosePopups();
      if (hwndSite && ::SendMessage(hwndSite, TK_CBM_CONTROLNOTIFY, wParam, lParam) == 0)
        ::SendMessage(hwndSite, WM_COMMAND, wParam, 0);
      return TRUE;
    case TK_ID_RIBBONCUSTOMIZE_MINIMIZE:
      SetMinimized(!m_bMinimized);
      return TRUE;
    default:
      break;
  }
  if (nId >= kReservedFirst && nId <= kReservedLast) return 0;
  CTKCommandBars::ClosePopups();
  if (hwndSite && ::SendMessage(hwndSite, TK_CBM_CONTROLNOTIFY, wParam, lParam) == 0)
    ::SendMessage(hwndSite, WM_COMMAND, wParam, 0);
  return TRUE;
}

// ---- the more button's pop-up ----

CTKPopupBar* CTKRibbonBar::CreateMoreQuickAccessPopup() {
  auto* pPopup = new CTKRibbonBarMorePopupToolBar(this);
  pPopup->SetCommandBars(GetCommandBars());
  CTKControls* pItems = pPopup->GetControls();
  auto addCopy = [&](CTKControl* pControl) {
    if (CTKControl* pCopy = pItems->AddClone(pControl, -1, TRUE)) pCopy->SetHideFlag(kTKHideWrap, FALSE);
  };
  for (int i = 0; i < m_pQuickAccessControls->GetCount(); ++i) {
    CTKControl* pControl = m_pQuickAccessControls->GetAt(i);
    if (pControl->GetHideFlags() & kTKHideWrap) addCopy(pControl);
  }
  addCopy(m_pControlQuickAccess);
  return pPopup;
}

// ---- customise mode ----

void CTKRibbonBar::FindInsertPosition(CTKControl* pDragged, CPoint point, CRect& rcMarker, int& nIndex, BOOL& bAfter) {
  CTKMenuBar::FindInsertPosition(pDragged, point, rcMarker, nIndex, bAfter);
  CTKControl* pFound = GetControl(nIndex);
  if (pFound && IsQuickAccessControl(pFound)) {
    // No marker on the quick-access toolbar.
    rcMarker.SetRectEmpty();
    nIndex = -1;
    return;
  }
  if (nIndex != -1 || !IsCustomizable() || !GetSelectedTab()) return;
  CTKRibbonGroup* pGroup = HitTestGroup(point);
  if (!pGroup || HitTestControl(point)) return;
  const CRect rcGroup = pGroup->GetRect();
  rcMarker = CRect(rcGroup.left + kGroupMarkerLeft, rcGroup.top + kGroupMarkerTop, rcGroup.left + kGroupMarkerRight,
                   rcGroup.top + kGroupMarkerBottom);
  // Before the group's option button: at the group's end.
  nIndex = pGroup->GetControlGroupOption()->GetIndex();
  bAfter = FALSE;
}

void CTKRibbonBar::OnCustomizeDrop(CTKControl* pDragged, TKCustomizeDropEffect& effect, CPoint point, CPoint ptStart) {
  CRect rcMarker;
  int nIndex = -1;
  BOOL bAfter = FALSE;
  FindInsertPosition(pDragged, point, rcMarker, nIndex, bAfter);
  CTKControl* pTarget = GetControl(nIndex);
  if (!pTarget || pTarget == pDragged) {
    // Dropped on itself (or nowhere): the base changes only the group mark.
    CTKMenuBar::OnCustomizeDrop(pDragged, effect, point, ptStart);
    return;
  }
  const CTKRefPtr<CTKCommandBar> holdSelf(this);
  SetSelected(-1);
  SetPopupedControl(-1);
  auto* pGroup = static_cast<CTKRibbonGroup*>(pTarget->GetRibbonGroup());
  CTKControl* pCopy = nullptr;
  if (pGroup && pGroup->IndexOf(pTarget) >= 0) {
    const int nGroupIndex = pGroup->IndexOf(pTarget) + (bAfter ? 1 : 0);
    pCopy = pGroup->AddClone(pDragged, nGroupIndex, TRUE);
  } else if (pGroup && pTarget == pGroup->GetControlGroupOption()) {
    pCopy = pGroup->AddClone(pDragged, pGroup->GetCount(), TRUE);
  } else {
    pCopy = m_pControls->AddClone(pDragged, nIndex + (bAfter ? 1 : 0), TRUE);
  }
  if (!pCopy) return;
  // The copy takes over the group mark of the control it goes before.
  CTKControl* pNext = bAfter ? nullptr : pTarget;
  pCopy->SetBeginGroup(pNext && pNext->GetBeginGroup());
  if (pNext && pNext->GetBeginGroup()) pNext->SetBeginGroup(FALSE);
  if (!pCopy->GetRibbonGroup() && pTarget == m_pControlTab && bAfter)
    pCopy->SetFlags(pCopy->GetFlags() | kTKControlFlagRightAlign);
  if (CTKCommandBars* pCommandBars = GetCommandBars()) pCommandBars->SetDragControl(pCopy);
  RefreshGroupControlsVisibility();
  RecalcRibbonLayout();
  m_rcMarker.SetRectEmpty();
  Redraw();
}
