/*
 * Connects a command-bar control to the popup bar it opens, and turns mouse, keyboard and
 * customise-drag events into opening, closing or executing. The event handlers do not show the bar
 * themselves: they hand this control's index to the parent's SetPopupedControl, so that the parent
 * knows which popup is open. SetPopuped does the actual showing and hiding and keeps m_bPopuped in
 * step with the result. A split button is divided by the paint manager's rectangle into a command
 * part, which executes, and the rest, which opens the menu.
 */
#include "toolkit/commandbars/controlpopup.h"

#include "platform/framework/afxwnd.h"
#include "platform/window/winuser.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/shadowmanager.h"

IMPLEMENT_SERIAL(CTKControlPopup, CTKControlButton, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

namespace {

// Whether the bar, or a bar opened from any of its popups, is pTarget.
bool BarTreeContains(CTKCommandBar* pBar, CTKCommandBar* pTarget, int nDepth = 0) {
  // Shared bars can form a cycle; no real menu is this deep.
  constexpr int kMaxDepth = 64;
  // A null bar is the normal end of a branch, reached at a control that opens nothing. The root
  // has depth 0, so bars down to depth 64 are still examined.
  if (!pBar || nDepth > kMaxDepth) return false;
  if (pBar == pTarget) return true;
  for (int i = 0; i < pBar->GetControlCount(); ++i)
    if (BarTreeContains(pBar->GetControl(i)->GetCommandBar(), pTarget, nDepth + 1)) return true;
  return false;
}

bool IsKeyboardSelection(int nSelected) {
  // Both keyboard directions count alike. The answer is passed on as the keyboard flag when a
  // popup opens.
  return nSelected == kTKSelectedKeyboard || nSelected == kTKSelectedKeyboardBack;
}

}  // namespace

CTKControlPopup::CTKControlPopup() { m_controlType = TKControlType::Popup; }

CTKControlPopup::~CTKControlPopup() = default;

CTKControlPopup* CTKControlPopup::CreateControlPopup(TKControlType type) {
  // Tested before anything is allocated, so a refused type leaves no object behind.
  if (!TKIsPopupType(type)) return nullptr;
  auto* pControl = new CTKControlPopup();
  pControl->m_controlType = type;
  return pControl;
}

void CTKControlPopup::SetCommandBar(CTKCommandBar* pBar) {
  if (pBar == m_pCommandBar.Get()) return;
  // Building the pointer from a raw bar adds a reference, unlike the Adopt used in Copy, which
  // takes over an existing one.
  m_pCommandBar = CTKRefPtr<CTKCommandBar>(pBar);
}

BOOL CTKControlPopup::IsSharingBarWith(CTKControlPopup* pOther) {
  if (!pOther || !m_pCommandBar || !pOther->m_pCommandBar) return FALSE;
  // The search only goes down from this popup's bar, so the answer depends on who asks. If A's bar
  // holds popup B, A shares with B, but B does not share with A unless its own tree leads back to
  // A's bar.
  return BarTreeContains(m_pCommandBar.Get(), pOther->m_pCommandBar.Get());
}

void CTKControlPopup::OnCustomizeDragOver(CTKControl* pDragged, CPoint, TKCustomizeDropEffect&) {
  if (!m_pCommandBar || !m_pCommandBar->IsCustomizable() || !m_pParent) return;
  auto* pDraggedPopup = dynamic_cast<CTKControlPopup*>(pDragged);
  // The dragged popup is the one asked, because its tree is the one that must not receive it.
  // Opening this popup would offer a drop target inside the thing being dragged.
  if (pDraggedPopup && pDraggedPopup->IsSharingBarWith(this)) {
    m_pParent->SetPopupedControl(-1);
    m_pParent->SetSelected(-1);
    return;
  }
  // A popup that is already open is left alone, so further drag-over calls do not open it again.
  if (m_pParent->GetPopupedIndex() != m_nIndex) m_pParent->SetPopupedControl(m_nIndex);
}

BOOL CTKControlPopup::IsCustomizeDragOverAvail(CTKCommandBar* pBar, CPoint, TKCustomizeDropEffect&) {
  // Climbs from the target bar through its parents. Meeting this popup's own bar on the way means
  // that the drop would put the popup inside itself.
  for (CTKCommandBar* pAt = pBar; pAt; pAt = pAt->GetParentCommandBar())
    if (pAt == m_pCommandBar.Get()) return FALSE;
  return TRUE;
}

CRect CTKControlPopup::GetCommandPartRect() {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  // Without a paint manager the whole control counts as the command part.
  return pPaintManager ? pPaintManager->GetSplitButtonCommandRect(this) : m_rcControl;
}

void CTKControlPopup::Execute() {
  // A control that has a bar but no parent does nothing here, since only a parent can open the
  // bar.
  if (m_pCommandBar && m_pParent) m_pParent->SetPopupedControl(m_nIndex, TRUE);
  else if (!m_pCommandBar) OnExecute();
}

BOOL CTKControlPopup::SetPopuped(BOOL bPopuped) {
  if (!m_pCommandBar || !m_pParent || !m_pParent->GetSafeHwnd()) return FALSE;
  if (IsSplitButton() && GetEnabled() == kTKEnabledNoDropDown) return FALSE;
  // Set before the redraws below, so that painting can already see the control as open; a failed
  // opening takes it back at the end.
  m_bPopuped = bPopuped;
  if (!bPopuped) {
    m_pCommandBar->SetTrackingMode(TKTrackingMode::Off);
    RedrawParent(TRUE);
    return TRUE;
  }
  // The pressed look is on the screen before the popup covers it.
  RedrawParent(FALSE);
  if (CWnd* pSite = m_pParent->GetSite(); pSite && pSite->GetSafeHwnd()) ::UpdateWindow(pSite->GetSafeHwnd());
  ::UpdateWindow(m_pParent->GetSafeHwnd());
  // The bar is already being tracked, so it is not shown a second time.
  if (m_pCommandBar->IsTrackingMode()) return TRUE;

  // Showing runs application code (the popup's notification, its idle
  // update) that may remove this control and with it the last reference
  // on the popup bar.
  const CTKRefPtr holdSelf(this);
  // The checks after Popup must concern the bar that was shown, even if a handler gives this
  // control another one meanwhile.
  CTKCommandBar* pPopupBar = m_pCommandBar.Get();
  const CTKRefPtr holdPopupBar(pPopupBar);
  BOOL bShown = pPopupBar->Popup(this, IsKeyboardSelection(m_nSelected));
  // A handler may have closed the popup while it was being shown.
  bShown = bShown && m_bPopuped && pPopupBar->IsTrackingMode();
  if (bShown) {
    UpdateShadow();
  } else {
    m_bPopuped = FALSE;
  }
  return bShown;
}

void CTKControlPopup::UpdateShadow() {
  // A control that itself sits in a popup gets no joined shadow; neither does one on a floating
  // bar of popup type, tested below.
  if (!m_pCommandBar || !m_pParent || m_pParent->GetPosition() == TKBarPosition::Popup) return;
  if (!TKIsPopupType(m_controlType)) return;
  if (m_pParent->GetPosition() == TKBarPosition::Floating && m_pParent->GetType() == TKBarType::Popup) return;
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  auto* pPopupBar = dynamic_cast<CTKPopupBar*>(m_pCommandBar.Get());
  // The paint manager, the popup bar and this control can each switch the shadow off, and
  // customising does so too.
  if (!pPaintManager || !pPaintManager->m_bShowShadow || !pPopupBar || !pPopupBar->m_bShowShadow || !m_bShadowJoined ||
      IsCustomizeMode())
    return;
  CTKShadowManager* pShadowManager = pPaintManager->GetShadowManager();
  if (!pShadowManager || !m_pParent->GetSafeHwnd()) return;
  // The control's rectangle is in the parent's client coordinates, while the shadow is placed on
  // the screen, so a copy is converted.
  CRect rc(m_rcControl);
  m_pParent->ClientToScreen(&rc);
  pShadowManager->AddControlShadows(rc.left, rc.top, rc.right, rc.bottom, m_pCommandBar.Get());
}

BOOL CTKControlPopup::SetSelected(int nSelected) {
  if (!CTKControlButton::SetSelected(nSelected)) return FALSE;
  if (!m_pCommandBar || !m_pParent) return TRUE;
  const BOOL bEnabled = GetEnabled() != 0;
  // A selection by mouse does not say which part of a split button is hot. The cursor position
  // settles it at once instead of at the next mouse move.
  if (nSelected == kTKSelectedMouse && bEnabled && IsSplitButton() && m_pParent->GetSafeHwnd()) {
    CPoint pt;
    ::GetCursorPos(&pt);
    m_pParent->ScreenToClient(&pt);
    if (m_rcControl.PtInRect(pt)) OnMouseMove(pt);
  }
  const BOOL bPopupOpen = m_pParent->GetTrackingMode() == TKTrackingMode::PopupOpen;
  const BOOL bAtPopupPosition = m_pParent->GetPosition() == TKBarPosition::Popup;
  // Buttons with a menu on an ordinary bar stop here: selecting them by mouse opens nothing, and
  // deselecting them closes nothing.
  if (m_controlType != TKControlType::Popup && m_pParent->GetType() != TKBarType::Popup) {
    // A tool-bar button with a menu opens when the keyboard reaches it
    // while another menu of the bar is open.
    if (IsKeyboardSelection(nSelected) && bEnabled && bPopupOpen) m_pParent->SetPopupedControl(m_nIndex, TRUE);
    return TRUE;
  }
  // Controls inside a popup are left out, as their sub-menus open from OnMouseHover or a click
  // instead.
  if (nSelected != kTKSelectedNone && bEnabled && bPopupOpen && !bAtPopupPosition) {
    // Moving along a menu bar with a menu open opens the next menu.
    m_pParent->SetPopupedControl(m_nIndex, IsKeyboardSelection(nSelected));
  } else if (nSelected == kTKSelectedNone && m_bPopuped && !bAtPopupPosition) {
    m_pParent->SetPopupedControl(-1);
  }
  return TRUE;
}

void CTKControlPopup::OnClick(BOOL bKeyboard, CPoint pt) {
  if (GetEnabled() == 0) return;
  if (!m_pParent) return;
  // Opening runs application code that may remove the control.
  const CTKRefPtr holdSelf(this);
  const BOOL bCustomize = IsCustomizeMode();
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (bCustomize && pCommandBars) pCommandBars->SetDragControl(this);
  // Inside a popup a second click does not close the sub-menu; it goes on to the code below.
  if (m_bPopuped && m_pParent->GetPosition() != TKBarPosition::Popup) {
    // A second click on an open menu closes it.
    m_pParent->SetTrackingMode(TKTrackingMode::Off);
    return;
  }
  if (IsSplitButton() && !bCustomize) {
    const int nEnabled = GetEnabled();
    // A key press has no position to test, so it runs the command, or opens the menu when only the
    // command is disabled.
    if (bKeyboard) {
      if (nEnabled == kTKEnabledNoCommand) m_pParent->SetPopupedControl(m_nIndex, FALSE);
      else OnExecute();
      return;
    }
    const CRect rcCommand = GetCommandPartRect();
    if (rcCommand.PtInRect(pt)) {
      // In a menu the release executes the command part.
      if (m_pParent->GetType() == TKBarType::Popup) {
        // Stops a pending hover from opening the sub-menu while the command part is pressed.
        if (m_pParent->GetSafeHwnd()) ::KillTimer(m_pParent->GetSafeHwnd(), CTKCommandBar::kHoverTimerId);
      } else if (nEnabled != kTKEnabledNoCommand) {
        PressLoop(rcCommand);
      }
      return;
    }
    if (nEnabled == kTKEnabledNoDropDown) {
      return;
    }
  }
  // While customising, a control whose bar is missing or not customisable skips the opening and
  // goes straight to the drag. When an opening is tried and fails, no drag starts either.
  if (!bCustomize || (m_pCommandBar && m_pCommandBar->IsCustomizable())) {
    if (!m_pParent || !m_pParent->SetPopupedControl(m_nIndex, FALSE)) {
      return;
    }
  }
  if (bCustomize) CustomizeStartDrag(pt);
}

void CTKControlPopup::OnLButtonUp(CPoint point) {
  if (!m_pCommandBar) {
    CTKControlButton::OnLButtonUp(point);
    return;
  }
  // This is the release that OnClick leaves the command part of a split button in a menu to wait
  // for.
  if (!IsSplitButton() || !m_pParent || m_pParent->GetType() != TKBarType::Popup) return;
  const int nEnabled = GetEnabled();
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  const int nArrow = pPaintManager ? pPaintManager->m_nSplitButtonDropDownWidth : 0;
  // The arrow strip at the right edge does not execute. With a right edge of 200 and an arrow of
  // 20, x = 179 executes and x = 180 does not.
  if (nEnabled != 0 && nEnabled != kTKEnabledNoCommand && point.x + nArrow < m_rcControl.right) OnExecute();
}

BOOL CTKControlPopup::OnLButtonDblClk(CPoint point) {
  const bool bMenuKind = m_controlType == TKControlType::Popup || m_controlType == TKControlType::ButtonPopup;
  auto* pPopupBar = dynamic_cast<CTKPopupBar*>(m_pCommandBar.Get());
  if (!bMenuKind || !pPopupBar || !m_pParent) return CTKControlButton::OnLButtonDblClk(point);
  // Windows sends the double-click message in place of the second button-down, so a closed menu is
  // first opened by sending that button-down.
  if (!m_bPopuped) {
    ::SendMessage(m_pParent->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    if (!m_bPopuped) return FALSE;
  }
  // An open menu answers a double click with its default item; without one it expands to its full
  // form.
  const int nDefault = pPopupBar->GetDefaultItem(TRUE);
  if (CTKControl* pDefault = nDefault != -1 ? pPopupBar->GetControl(nDefault) : nullptr) {
    pDefault->OnExecute();
    return TRUE;
  }
  if (!pPopupBar->GetSafeHwnd()) return FALSE;
  pPopupBar->ExpandBar();
  return TRUE;
}

void CTKControlPopup::OnMouseMove(CPoint point) {
  if (!IsSplitButton() || !m_pCommandBar || GetEnabled() == 0 || m_nSelected == kTKSelectedNone) return;
  const int nSelected = GetCommandPartRect().PtInRect(point) ? kTKSelectedCommandPart : kTKSelectedDropDownPart;
  // Moves within the same part cause no redraw.
  if (nSelected == m_nSelected) return;
  m_nSelected = nSelected;
  RedrawParent(FALSE);
}

void CTKControlPopup::OnMouseHover() {
  // Hovering opens the popup only from inside a menu or while the bar already has a menu open;
  // otherwise the base handles it.
  if (m_pCommandBar && m_pParent && GetEnabled() != 0 &&
      (m_pParent->GetTrackingMode() == TKTrackingMode::PopupOpen || m_pParent->GetPosition() == TKBarPosition::Popup)) {
    m_pParent->SetPopupedControl(m_nIndex, FALSE);
    return;
  }
  CTKControlButton::OnMouseHover();
}

BOOL CTKControlPopup::IsEqual(CTKControl* pOther) {
  if (!CTKControlButton::IsEqual(pOther)) return FALSE;
  auto* pPopup = dynamic_cast<CTKControlPopup*>(pOther);
  if (!pPopup) return FALSE;
  // The bars are compared by their controls and not by pointer, so a popup and its recursive clone
  // can be equal although each has its own bar.
  if (m_pCommandBar && pPopup->m_pCommandBar) {
    CTKControls* pMine = m_pCommandBar->GetControls();
    CTKControls* pTheirs = pPopup->m_pCommandBar->GetControls();
    if (pMine && pTheirs && !pMine->IsEqual(pTheirs)) return FALSE;
  }
  return TRUE;
}

void CTKControlPopup::Copy(CTKControl* pSource, BOOL bRecursive) {
  CTKControlButton::Copy(pSource, bRecursive);
  auto* pPopup = dynamic_cast<CTKControlPopup*>(pSource);
  // A source that is not a popup has given its base values by now and has nothing more to copy.
  if (!pPopup || pPopup == this) return;
  m_bShadowJoined = pPopup->m_bShadowJoined;
  CTKCommandBar* pSourceBar = pPopup->m_pCommandBar.Get();
  if (bRecursive && pSourceBar) {
    // The clone comes with the one reference this control keeps.
    m_pCommandBar = CTKRefPtr<CTKCommandBar>::Adopt(pSourceBar->Clone(TRUE));
  } else {
    SetCommandBar(pSourceBar);
  }
}
