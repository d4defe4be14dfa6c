// Keyboard access of the ribbon: Alt and its letters, the tips of the
// quick-access controls, the tabs and the group controls, what a tip does,
// and the arrow keys moving between controls by where they stand.
#include "toolkit/ribbon/ribbonkeytips.h"

#include <cstdlib>

#include "platform/window/winuser.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controlaction.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/keyboardtip.h"
#include "toolkit/commandbars/shortcutmanager.h"
#include "toolkit/common/refptr.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbongroups.h"
#include "toolkit/ribbon/ribbonpopups.h"
#include "toolkit/ribbon/ribbonquickaccess.h"
#include "toolkit/ribbon/ribbontab.h"

namespace {

using Navigation = CTKCommandBar::Navigation;

// A hooked frame message: taken, or left to the others.
constexpr int kHookNotHandled = 0;
constexpr int kHookHandled = 1;
// Tip levels: the tabs and the quick-access toolbar, then a tab's groups.
constexpr int kLevelTabs = 1;
constexpr int kLevelGroups = 2;
// Quick-access tips: "1" to "9", then "01" to "09".
constexpr int kQuickAccessDigits = 9;
constexpr int kQuickAccessTips = 18;
// Where the tips stand against what they name.
constexpr int kQuickAccessTipRise = 11;
constexpr int kTabTipRise = 9;
constexpr int kLooseTipX = 12;
constexpr int kLooseTipRise = 11;
constexpr int kGroupTipX = 11;
constexpr int kCheckTipX = 6;
constexpr int kOptionTipRise = 6;
// The caption band of an option button, inside the group's edges.
constexpr int kOptionBandInset = 4;

CString TipTextOf(const CTKControl* pControl) {
  CString strTip = pControl->GetKeyboardTip();
  if (strTip.IsEmpty() && pControl->GetAction()) strTip = pControl->GetAction()->GetKeyboardTip();
  return strTip;
}

// The rectangle a control stands for in the spatial search.
CRect NavigationRect(const CTKCommandBar* pBar, const CTKControl* pControl, Navigation code, BOOL bReference) {
  CRect rc = pControl->GetRect();
  // The option button stands for the caption band less 4 at each side, so a vertical move can
  // reach it from controls well to the side of the small button: a band from 100 to 200 counts as
  // 104 to 196. This holds for the reference and for the candidates alike.
  if (auto* pGroup = static_cast<CTKRibbonGroup*>(pControl->GetRibbonGroup());
      pGroup && pControl == pGroup->GetControlGroupOption()) {
    rc = pGroup->GetCaptionRect();
    rc.DeflateRect(kOptionBandInset, 0);
    return rc;
  }
  const CTKRibbonBar* pRibbon = pBar->IsRibbonBar() ? static_cast<const CTKRibbonBar*>(pBar) : nullptr;
  if (!bReference || !pRibbon) return rc;
  // Going up from the tab control starts at the selected tab, so that controls are matched against
  // that tab and not against the whole tab row.
  if (code == Navigation::Up && pControl == pRibbon->GetControlTab())
    if (CTKRibbonTab* pTab = pRibbon->GetSelectedTab()) return pTab->GetRect();
  // A quick-access control outside a group is stretched to the bar's right edge. No control within
  // the bar then lies beyond it, so Right wraps round the row. The left edge stays, and Left
  // searches as usual.
  if ((code == Navigation::Left || code == Navigation::Right) && pControl == pRibbon->GetControlQuickAccess() &&
      !pControl->GetRibbonGroup()) {
    CRect rcBar;
    pRibbon->GetClientRect(&rcBar);
    rc.right = rcBar.right;
  }
  return rc;
}

// Both tests count touching edges as overlap: 0 to 22 and 22 to 44 overlap.
bool OverlapsVertically(const CRect& a, const CRect& b) { return a.top <= b.bottom && a.bottom >= b.top; }
bool OverlapsHorizontally(const CRect& a, const CRect& b) { return a.left <= b.right && a.right >= b.left; }

}  // namespace

// ---- tips of group controls ----

void CTKRibbonKeyboardAccess::AddGroupControlTip(CTKCommandBars* pCommandBars, CTKControl* pControl,
                                                 const CRect& rcGroups, const CString& strPrefix) {
  auto* pGroup = static_cast<CTKRibbonGroup*>(pControl->GetRibbonGroup());
  if (!pGroup || !pControl->IsVisible()) return;
  const CString strCaption = pControl->GetCaption();
  const CString strTip = TipTextOf(pControl);
  if (strCaption.IsEmpty() && strTip.IsEmpty()) return;
  const CRect rc = pControl->GetRect();
  CRect rcInside;
  // The control must lie wholly inside the groups' area; one cut off at an edge by scrolling gets
  // no tip.
  if (!rcInside.IntersectRect(rc, rcGroups) || rcInside != rc) return;

  const CRect rcGroup = pGroup->GetRect();
  const CRect rcCaption = pGroup->GetCaptionRect();
  // The controls' area of the group: above its caption band.
  const int nTop = rcGroup.top;
  const int nBottom = rcCaption.top;
  CPoint pt;
  DWORD dwAlign = 0;
  // For a control inside the caption band, such as the option button, the height comes from the
  // bottom of the whole groups' area and not from the control, so these tips line up across the
  // groups.
  if (rc.top >= rcCaption.top + 2 && rc.bottom <= rcGroup.bottom) {
    pt = CPoint(rc.CenterPoint().x, rcGroups.bottom - kOptionTipRise);
    dwAlign = kTKKeyboardTipCenterHorz;
  } else if (pControl->GetType() == TKControlType::Gallery) {
    pt = CPoint(rc.right, nBottom);
    dwAlign = kTKKeyboardTipCenterHorz | kTKKeyboardTipCenterVert;
  } else if (pControl->GetStyle() == TKButtonStyle::IconAboveCaption && rc.Height() > (nBottom - nTop) / 2) {
    // A button with its icon above the caption counts as large only when it is taller than half
    // the controls' area. A lower one falls through to the small controls below.
    pt = CPoint(rc.CenterPoint().x, nBottom);
    dwAlign = kTKKeyboardTipCenterHorz | kTKKeyboardTipCenterVert;
  } else {
    // Small controls snap to one of three heights, by the third their centre falls in, so the tips
    // of a row line up even when control heights differ. With nTop 0 and nBottom 66 a third is 22:
    // centre 11 gives y 2, centre 33 gives 33 and centre 55 gives 66.
    const int nThird = (nBottom - nTop) / 3;
    const int yCentre = rc.CenterPoint().y;
    int y = (nBottom + nTop + 2) / 2 - 1;
    if (yCentre < nTop + nThird) y = nTop + 2;
    else if (yCentre >= nBottom - nThird) y = nBottom;
    int x = rc.left + kGroupTipX;
    dwAlign = kTKKeyboardTipCenterVert;
    if (pControl->GetType() == TKControlType::CheckBox || pControl->GetType() == TKControlType::RadioButton) {
      x = rc.left + kCheckTipX;
    } else if ((pControl->GetType() == TKControlType::ComboBox || pControl->GetType() == TKControlType::Edit) &&
               pControl->GetStyle() == TKButtonStyle::Automatic) {
      x = rc.CenterPoint().x;
      dwAlign |= kTKKeyboardTipCenterHorz;
    }
    pt = CPoint(x, y);
  }
  // The caption is passed as the text, or the key text when there is no caption, while m_strTip
  // carries the key text alone and may be empty. A disabled control still gets a tip, created with
  // the enabled argument false.
  auto* pTip = new CTKCommandBarKeyboardTip(pCommandBars, pControl, strCaption.IsEmpty() ? strTip : strCaption, pt,
                                            dwAlign, pControl->GetEnabled() != 0);
  pTip->m_strTip = strTip;
  pTip->m_strPrefix = strPrefix;
  pCommandBars->AddKeyboardTip(pTip);
}

void CTKRibbonKeyboardAccess::AddGroupTips(CTKCommandBars* pCommandBars, CTKRibbonGroup* pGroup,
                                           const CRect& rcGroups) {
  if (!pGroup->IsVisible()) return;
  // A reduced group offers only its pop-up button, under the prefix Z; its controls get no tips
  // from here.
  if (pGroup->IsReduced()) {
    AddGroupControlTip(pCommandBars, pGroup->GetControlGroupPopup(), rcGroups, u"Z");
    return;
  }
  for (int i = 0; i < pGroup->GetCount(); ++i) {
    CTKControl* pControl = pGroup->GetAt(i);
    // Controls hidden by the group's reduction get none.
    if (!(pControl->GetHideFlags() & kTKHideWrap)) AddGroupControlTip(pCommandBars, pControl, rcGroups, CString());
  }
  if (pGroup->IsOptionButtonVisible())
    AddGroupControlTip(pCommandBars, pGroup->GetControlGroupOption(), rcGroups, CString());
}

// ---- spatial navigation ----

int CTKRibbonKeyboardAccess::FindSpatialNeighbour(const CTKCommandBar* pBar, Navigation code) {
  // Answers the index of the nearest control in the given direction, or -1. One scan keeps two
  // candidates: nFound lies wholly on the asked side, and nWrap, kept for Left and Right only, is
  // the far end of the row. nWrap counts only when nFound stays -1, so Up and Down do not wrap.
  const CTKControl* pSelected = pBar->GetControl(pBar->GetSelected());
  if (!pSelected) return -1;
  const CRect rcRef = NavigationRect(pBar, pSelected, code, TRUE);
  const int yRef = rcRef.CenterPoint().y;
  const int xRef = rcRef.CenterPoint().x;
  int nFound = -1, nWrap = -1;
  CRect rcFound, rcWrap;
  for (int i = 0; i < pBar->GetControlCount(); ++i) {
    const CTKControl* pControl = pBar->GetControl(i);
    if (pControl == pSelected || !pControl->IsVisible(kTKHideScroll) ||
        (pControl->GetFlags() & kTKControlFlagSkipFocus))
      continue;
    const CRect rc = NavigationRect(pBar, pControl, code, FALSE);
    switch (code) {
      case Navigation::Right:
      case Navigation::Left: {
        if (!OverlapsVertically(rc, rcRef)) break;
        const bool bRight = code == Navigation::Right;
        // The distance between centres decides only between equal edges, and a full tie keeps the
        // lower index. Before the first find rcFound holds no candidate, hence the test of nFound.
        const bool bCloser =
            nFound != -1 && std::abs(rc.CenterPoint().y - yRef) < std::abs(rcFound.CenterPoint().y - yRef);
        // The nearest edge wins, not the nearest centre: going right from a reference that ends at
        // 30, a control starting at 32 beats one starting at 50, whatever their heights. One
        // starting at 29 does not qualify.
        if (bRight ? rc.left >= rcRef.right : rc.right <= rcRef.left) {
          const bool bBetter = nFound == -1 || (bRight ? rc.left < rcFound.left : rc.right > rcFound.right) ||
                               ((bRight ? rc.left == rcFound.left : rc.right == rcFound.right) && bCloser);
          if (bBetter) nFound = i, rcFound = rc;
        }
        // Round the row: the far end from the other side.
        if (nWrap == -1 || (bRight ? rc.left < rcWrap.left : rc.right > rcWrap.right)) nWrap = i, rcWrap = rc;
        break;
      }
      case Navigation::Down:
      case Navigation::Up: {
        if (!OverlapsHorizontally(rc, rcRef)) break;
        const bool bDown = code == Navigation::Down;
        // Nothing is kept for wrapping here, so at the top or bottom edge the result stays -1.
        if (!(bDown ? rc.top >= rcRef.bottom : rc.bottom <= rcRef.top)) break;
        const bool bCloser =
            nFound != -1 && std::abs(rc.CenterPoint().x - xRef) < std::abs(rcFound.CenterPoint().x - xRef);
        const bool bBetter = nFound == -1 || (bDown ? rc.top < rcFound.top : rc.bottom > rcFound.bottom) ||
                             ((bDown ? rc.top == rcFound.top : rc.bottom == rcFound.bottom) && bCloser);
        if (bBetter) nFound = i, rcFound = rc;
        break;
      }
      default:
        return -1;
    }
  }
  return nFound != -1 ? nFound : nWrap;
}

BOOL CTKRibbonKeyboardAccess::ProcessSpatialNavigation(CTKCommandBar* pBar, Navigation code) {
  switch (code) {
    case Navigation::Up:
    case Navigation::Down:
    case Navigation::Left:
    case Navigation::Right: {
      const int nFound = FindSpatialNeighbour(pBar, code);
      // FALSE leaves the key to the calling bar, which then hands it to its base class.
      if (nFound == -1) return FALSE;
      const BOOL bForward = code == Navigation::Right || code == Navigation::Down;
      pBar->SetSelected(nFound, bForward ? kTKSelectedKeyboard : kTKSelectedKeyboardBack);
      return TRUE;
    }
    case Navigation::Execute:
    case Navigation::SystemMenu: {
      CTKControl* pSelected = pBar->GetControl(pBar->GetSelected());
      if (!pSelected) return FALSE;
      // Opening a pop-up or running a click can lead to the bar or the control being destroyed, so
      // both are held until the return. A disabled pop-up control takes the click path.
      const CTKRefPtr<CTKCommandBar> holdBar(pBar);
      const CTKRefPtr<CTKControl> holdControl(pSelected);
      if (TKIsPopupType(pSelected->GetType()) && pSelected->GetEnabled())
        pBar->SetPopupedControl(pSelected->GetIndex(), TRUE);
      else pSelected->OnClick(TRUE);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// ---- the ribbon's keys ----

BOOL CTKRibbonBar::PreviewAccelKey(UINT nChar) {
  if (::GetKeyState(VK_CONTROL) < 0) return FALSE;
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (!pCommandBars || !GetSafeHwnd()) return FALSE;
  const CTKRefPtr<CTKCommandBar> holdSelf(this);
  // Open pop-ups are closed before tracking starts, and the tips come last, once the selection
  // stands. A minimized ribbon gets no selection here. With the tab row hidden, the selection goes
  // to the first control GetNext offers instead of the tab control.
  if (nChar == VK_MENU) {
    if (GetTabCount() == 0) return FALSE;
    CTKCommandBars::ClosePopups();
    pCommandBars->ShowKeyboardCues(TRUE);
    m_bKeyboardEntered = FALSE;
    if (m_bMinimized) {
      SetTrackingMode(TKTrackingMode::Tracking, TRUE, TRUE);
    } else {
      SetTrackingMode(TKTrackingMode::Tracking, FALSE, TRUE);
      SetSelected(m_bTabsVisible ? m_pControlTab->GetIndex() : m_pControls->GetNext(-1, +1), kTKSelectedKeyboard);
    }
    pCommandBars->ShowKeyboardTips(this, kLevelTabs);
    return TRUE;
  }
  if (nChar >= '1' && nChar <= '9') {
    // The visible quick-access control of that place.
    int nPlace = static_cast<int>(nChar - '0');
    for (int i = 0; i < m_pQuickAccessControls->GetCount(); ++i) {
      CTKControl* pControl = m_pQuickAccessControls->GetAt(i);
      // Hidden controls use up no place, because visibility is tested before the decrement. For
      // '3' with the first control hidden and the next three shown, nPlace goes 2, 1, 0 and the
      // fourth control is taken.
      if (!pControl->IsVisible() || --nPlace > 0) continue;
      // A disabled control at the asked place ends the search; the next one is not tried in its
      // stead.
      if (!pControl->GetEnabled()) return FALSE;
      const CTKRefPtr<CTKControl> holdControl(pControl);
      // Tracking is turned on only for a pop-up control; any other runs its command and leaves the
      // tracking mode alone.
      if (TKIsPopupType(pControl->GetType())) {
        SetTrackingMode(TKTrackingMode::Tracking, FALSE, TRUE);
        SetPopupedControl(pControl->GetIndex(), TRUE);
      } else {
        pControl->Execute();
      }
      return TRUE;
    }
    return FALSE;
  }
  // A tab's letter, under any of the keyboard's layouts.
  for (int i = 0; i < GetTabCount(); ++i) {
    CTKRibbonTab* pTab = GetTab(i);
    if (!pTab->IsVisible() || !pTab->IsEnabled()) continue;
    const CString strCaption = pTab->GetCaption();
    const int nMnemonic = CTKShortcutManager::FindMnemonicIndex(strCaption);
    // The letter stands right behind the marker, so a caption without a marker, or with one as its
    // last character, has none. When tabs share a letter, the first that is visible and enabled
    // wins.
    if (nMnemonic < 0 || nMnemonic + 1 >= strCaption.GetLength()) continue;
    if (!CTKShortcutManager::MatchMnemonicKey(strCaption[nMnemonic + 1], nChar)) continue;
    CTKCommandBars::ClosePopups();
    pCommandBars->ShowKeyboardCues(TRUE);
    // The tab is chosen before tips are asked for, since the group tips are built from the
    // selected tab.
    m_pControlTab->SetSelectedItem(pTab);
    m_bKeyboardEntered = TRUE;
    SetTrackingMode(TKTrackingMode::Tracking, FALSE, TRUE);
    SetSelected(m_pControlTab->GetIndex(), kTKSelectedKeyboard);
    if (m_bMinimized) ShowTabPopupTips();
    else pCommandBars->ShowKeyboardTips(this, kLevelGroups);
    return TRUE;
  }
  return FALSE;
}

void CTKRibbonBar::CreateKeyboardTips() {
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (!pCommandBars) return;
  // The level picks the set. From the groups' level on, only the selected tab's groups get tips;
  // below it come the quick-access controls, then the tabs or, without them, the loose controls.
  if (pCommandBars->GetKeyboardTipsLevel() >= kLevelGroups) {
    CTKRibbonTab* pSelected = GetSelectedTab();
    if (!pSelected || !IsGroupsVisible()) return;
    // A tab chosen a moment ago waits for the frame's idle time to lay its
    // groups out: the tips need them where they will be.
    RecalcRibbonLayout();
    CTKRibbonGroups* pGroups = pSelected->GetGroups();
    for (int i = 0; i < pGroups->GetCount(); ++i)
      CTKRibbonKeyboardAccess::AddGroupTips(pCommandBars, pGroups->GetAt(i), m_rcGroups);
    return;
  }

  // The quick-access controls: "1" to "9", then "01" to "09".
  int nPlace = 0;
  // Places count visible controls just as PreviewAccelKey does, so for the first nine the number
  // shown is the digit that works. Place 12 reads 03, from 12 - 9, and controls after the
  // eighteenth visible one get no tip.
  for (int i = 0; i < m_pQuickAccessControls->GetCount() && nPlace < kQuickAccessTips; ++i) {
    CTKControl* pControl = m_pQuickAccessControls->GetAt(i);
    if (!pControl->IsVisible()) continue;
    ++nPlace;
    CString strTip;
    if (nPlace <= kQuickAccessDigits) strTip.Format(u"%d", nPlace);
    else strTip.Format(u"0%d", nPlace - kQuickAccessDigits);
    const CRect rc = pControl->GetRect();
    auto* pTip = new CTKCommandBarKeyboardTip(pCommandBars, pControl, strTip,
                                              CPoint(rc.CenterPoint().x, rc.bottom - kQuickAccessTipRise),
                                              kTKKeyboardTipCenterHorz, pControl->GetEnabled() != 0);
    pTip->m_strTip = strTip;
    pCommandBars->AddKeyboardTip(pTip);
  }

  // The tabs, by their letter or their own tip (the anchor on the screen:
  // a tab is no control of a bar).
  if (m_bTabsVisible) {
    for (int i = 0; i < GetTabCount(); ++i) {
      CTKRibbonTab* pTab = GetTab(i);
      if (!pTab->IsVisible() || !pTab->IsEnabled() || pTab->GetCaption().IsEmpty()) continue;
      const CRect rc = pTab->GetRect();
      CPoint pt(rc.CenterPoint().x, rc.bottom - kTabTipRise);
      ClientToScreen(&pt);
      auto* pTip =
          new CTKCommandBarKeyboardTip(pCommandBars, pTab, pTab->GetCaption(), pt, kTKKeyboardTipCenterHorz, TRUE);
      pTip->m_strTip = pTab->GetKeyboardTip();
      pCommandBars->AddKeyboardTip(pTip);
    }
  }
  if (GetTabCount() > 0 && m_bTabsVisible) return;
  // Without tabs, the loose controls of the tab row.
  for (int i = 0; i < GetControlCount(); ++i) {
    CTKControl* pControl = GetControl(i);
    // Group controls are left out because they get their tips at the groups' level, and
    // quick-access controls because they were numbered above.
    if (pControl->GetRibbonGroup() || IsQuickAccessControl(pControl) || pControl == m_pControlTab ||
        !pControl->IsVisible() || pControl->GetCaption().IsEmpty() || pControl->GetType() == TKControlType::Gallery)
      continue;
    const CRect rc = pControl->GetRect();
    auto* pTip = new CTKCommandBarKeyboardTip(pCommandBars, pControl, pControl->GetCaption(),
                                              CPoint(rc.left + kLooseTipX, rc.bottom - kLooseTipRise), 0,
                                              pControl->GetEnabled() != 0);
    pTip->m_strTip = TipTextOf(pControl);
    pCommandBars->AddKeyboardTip(pTip);
  }
}

void CTKRibbonBar::OnKeyboardTip(CTKCommandBarKeyboardTip* pTip) {
  CTKCommandBars* pCommandBars = GetCommandBars();
  const CTKRefPtr<CTKCommandBar> holdSelf(this);
  if (auto* pTab = dynamic_cast<CTKRibbonTab*>(pTip->m_pOwner)) {
    bool bOurs = false;
    // The tip's owner is acted on only when it is one of this ribbon's own tabs.
    for (int i = 0; i < GetTabCount(); ++i) bOurs = bOurs || GetTab(i) == pTab;
    if (!bOurs) return;
    // The tab was read from the tip beforehand and pTip is not used after this call, so nothing
    // here depends on the tip outliving it. The pop-up branch below keeps the same order.
    if (pCommandBars) pCommandBars->HideKeyboardTips();
    m_pControlTab->SetSelectedItem(pTab);
    SetTrackingMode(TKTrackingMode::Tracking, FALSE, TRUE);
    SetSelected(m_pControlTab->GetIndex(), kTKSelectedKeyboard);
    if (m_bMinimized) ShowTabPopupTips();
    else if (pCommandBars) pCommandBars->ShowKeyboardTips(this, kLevelGroups);
    return;
  }
  CTKControl* pControl = pTip->GetTargetControl();
  // Only an enabled pop-up control of this very bar is opened here. A plain button, a disabled
  // pop-up or a control of another bar goes to the menu bar's handling at the end.
  if (pControl && pControl->GetParent() == this && TKIsPopupType(pControl->GetType()) && pControl->GetEnabled()) {
    // A pop-up opens as if by keyboard.
    if (pCommandBars) pCommandBars->HideKeyboardTips();
    const CTKRefPtr<CTKControl> holdControl(pControl);
    SetTrackingMode(TKTrackingMode::Tracking, FALSE, TRUE);
    SetSelected(pControl->GetIndex(), kTKSelectedKeyboard);
    SetPopupedControl(pControl->GetIndex(), TRUE);
    return;
  }
  CTKMenuBar::OnKeyboardTip(pTip);
}

void CTKRibbonBar::ShowTabPopupTips() {
  // The tab's groups open in the pop-up, which shows their tips itself.
  if (!m_pControlTab->ShowPopupBar(TRUE)) return;
  // The bar is fetched only after ShowPopupBar has succeeded, and tips need its window.
  // CTKRibbonTabPopupToolBar makes group tips without looking at the level, so the tabs' level
  // passed here does not turn them into tab tips.
  CTKCommandBar* pPopup = m_pControlTab->GetCommandBar();
  if (CTKCommandBars* pCommandBars = GetCommandBars(); pCommandBars && pPopup && pPopup->GetSafeHwnd())
    pCommandBars->ShowKeyboardTips(pPopup, kLevelTabs);
}

BOOL CTKRibbonBar::ProcessNavigationKey(Navigation code) {
  CTKCommandBars* pCommandBars = GetCommandBars();
  // Any key but Escape takes the tips off before it can move the selection. Escape skips both this
  // and the spatial search, and reaches the menu bar with the tips still up.
  if (code != Navigation::Escape && pCommandBars && pCommandBars->GetKeyboardTipCount() > 0)
    pCommandBars->HideKeyboardTips();
  if (code != Navigation::Escape && CTKRibbonKeyboardAccess::ProcessSpatialNavigation(this, code)) return TRUE;
  return CTKMenuBar::ProcessNavigationKey(code);
}

int CTKRibbonBar::HandleKeyboardAccessMessage(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam,
                                              LRESULT& lResult) {
  // Alt counts only when it comes to the site window without a letter, which a zero lParam tells.
  // The system uses the low four bits of the command value itself, hence the mask 0xFFF0. F10 and
  // the menu requests further down are taken only while the bar is tracking.
  CWnd* pSite = GetSite();
  const HWND hwndSite = pSite ? pSite->GetSafeHwnd() : nullptr;
  // Alt alone: the tips of the tabs and the quick-access toolbar; a ribbon
  // without tabs lets it be.
  if (nMessage == WM_SYSCOMMAND && hWnd && hWnd == hwndSite && (wParam & 0xFFF0) == SC_KEYMENU && lParam == 0 &&
      ::IsWindowVisible(m_hWnd) && !IsCustomizeMode() && ::GetKeyState(VK_SHIFT) >= 0) {
    if (GetTabCount() > 0) PreviewAccelKey(VK_MENU);
    lResult = 0;
    return kHookHandled;
  }
  if (!IsTrackingMode()) return kHookNotHandled;
  // F10 leaves; the keyboard's context-menu request (Shift+F10 or the
  // menu key, which the tracking bar takes before the window could turn it
  // into WM_CONTEXTMENU) opens the selection's menu.
  const BOOL bMenuKey =
      nMessage == WM_KEYDOWN && (wParam == VK_APPS || (wParam == VK_F10 && ::GetKeyState(VK_SHIFT) < 0));
  if (nMessage == WM_KEYDOWN && wParam == VK_F10 && !bMenuKey) {
    SetTrackingMode(TKTrackingMode::Off);
    return kHookHandled;
  }
  // An lParam of -1 marks a WM_CONTEXTMENU from the keyboard, which carries no mouse position, so
  // the menu opens at the selection's top left corner in screen coordinates. Without a selection
  // the message is left to the others.
  if (bMenuKey || (nMessage == WM_CONTEXTMENU && lParam == -1)) {
    if (CTKControl* pSelected = GetControl(m_nSelected)) {
      CPoint pt = pSelected->GetRect().TopLeft();
      ClientToScreen(&pt);
      ShowContextMenu(pt, pSelected);
      return kHookHandled;
    }
  }
  return kHookNotHandled;
}

// ---- the pop-up bars that show groups ----

void CTKRibbonTabPopupToolBar::CreateKeyboardTips() {
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (!pCommandBars || !m_pTab) return;
  // Hidden groups need no test here, since AddGroupTips passes over them, and it also drops
  // controls that are not wholly inside m_rcGroups.
  CTKRibbonGroups* pGroups = m_pTab->GetGroups();
  for (int i = 0; i < pGroups->GetCount(); ++i)
    CTKRibbonKeyboardAccess::AddGroupTips(pCommandBars, pGroups->GetAt(i), m_rcGroups);
}

BOOL CTKRibbonTabPopupToolBar::ProcessNavigationKey(Navigation code) {
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (code == Navigation::Escape) {
    // Escape closes all pop-ups at once when the ribbon reports that it was not entered by
    // keyboard. Otherwise, or with no ribbon bar, the base class decides what it does.
    if (m_pRibbonBar && !m_pRibbonBar->IsKeyboardEntered()) {
      CTKCommandBars::ClosePopups();
      return TRUE;
    }
    return CTKPopupToolBar::ProcessNavigationKey(code);
  }
  if (pCommandBars && pCommandBars->GetKeyboardTipCount() > 0) pCommandBars->HideKeyboardTips();
  if (CTKRibbonKeyboardAccess::ProcessSpatialNavigation(this, code)) return TRUE;
  return CTKPopupToolBar::ProcessNavigationKey(code);
}

void CTKRibbonGroupPopupToolBar::CreateKeyboardTips() {
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (!pCommandBars || !m_pShownGroup) return;
  CTKRibbonKeyboardAccess::AddGroupTips(pCommandBars, m_pShownGroup, GetGroupsRect());
}

BOOL CTKRibbonGroupPopupToolBar::ProcessNavigationKey(Navigation code) {
  CTKCommandBars* pCommandBars = GetCommandBars();
  // Escape goes straight to the base class, with the tips untouched and no question of how the
  // ribbon was entered, unlike in the tab's pop-up. Other keys hide the tips, try the spatial move
  // and reach the base class only when that finds nothing.
  if (code == Navigation::Escape) return CTKPopupToolBar::ProcessNavigationKey(code);
  if (pCommandBars && pCommandBars->GetKeyboardTipCount() > 0) pCommandBars->HideKeyboardTips();
  if (CTKRibbonKeyboardAccess::ProcessSpatialNavigation(this, code)) return TRUE;
  return CTKPopupToolBar::ProcessNavigationKey(code);
}
