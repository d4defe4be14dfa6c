/*
 * Scrolls the groups of a ribbon bar sideways and tracks which group is highlighted. A pressed
 * scroll button runs its own message loop and calls the bar's OnGroupsScroll at each step;
 * ScrollGroups turns a step into a new offset, and OnScrollLayout has the bar lay out with it.
 * InitScrollableBar has to run first, since the buttons it makes are used when they are shown and
 * when a control is brought into view.
 */
#include "toolkit/ribbon/ribbonscrollablebar.h"

#include <algorithm>

#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/common/refptr.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbongroups.h"
#include "toolkit/ribbon/ribbonpaintmanager.h"

namespace {

constexpr DWORD kScrollButtonFlags = 18;

// Climbs through the parent bars, so a button on a pop-up bar also finds the ribbon; null when the
// chain holds none.
CTKRibbonBar* RibbonOf(CTKCommandBar* pBar) {
  while (pBar && !pBar->IsRibbonBar()) pBar = pBar->GetParentCommandBar();
  return static_cast<CTKRibbonBar*>(pBar);
}

}  // namespace

// ---- scroll buttons ----

CTKRibbonScrollableBar::CControlGroupsScroll::CControlGroupsScroll(BOOL bLeft) : m_bLeft(bLeft) {
  m_dwFlags = kScrollButtonFlags;
  m_bTemporary = TRUE;
}

void CTKRibbonScrollableBar::CControlGroupsScroll::Draw(CDC* pDC) {
  CTKRibbonBar* pRibbon = RibbonOf(m_pParent);
  if (CTKRibbonPaintManager* pPaintManager = pRibbon ? pRibbon->GetRibbonPaintManager() : nullptr)
    pPaintManager->DrawRibbonScrollButton(pDC, this, m_bLeft);
}

void CTKRibbonScrollableBar::CControlGroupsScroll::OnClick(BOOL bKeyboard, CPoint) {
  // Only a held mouse button scrolls.
  if (bKeyboard || ::GetKeyState(VK_LBUTTON) >= 0 || !m_pParent) return;
  auto* pScrollable = dynamic_cast<CTKRibbonScrollableBar*>(m_pParent);
  if (!pScrollable) return;
  CTKCommandBar* pBar = m_pParent;
  // The bar and this button stay alive while the loop runs handlers.
  const CTKRefPtr holdBar(pBar);
  const CTKRefPtr holdSelf(this);
  const HWND hWnd = pBar->GetSafeHwnd();
  m_nPressed = 1;
  RedrawParent(FALSE);
  pScrollable->OnGroupsScroll(m_bLeft);
  // With a double-click time of 500 ms the next step comes after 400 ms and later ones every 50
  // ms; setting the same timer id again replaces the first interval.
  const UINT nDoubleClick = ::GetDoubleClickTime();
  ::SetTimer(hWnd, kTimerId, nDoubleClick * 4 / 5, nullptr);
  ::SetCapture(hWnd);
  BOOL bFirst = TRUE;
  // Losing the capture, a step that hides this button, or its removal from the bar also ends the
  // loop.
  while (::GetCapture() == hWnd && IsVisible() && m_pParent) {
    MSG msg;
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      // A quit ends the loop and stays for the program's own loop (a test's
      // dry queue only ends the loop).
      if (msg.lParam != PV_DRY_CANCEL) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_TIMER && msg.hwnd == hWnd && msg.wParam == kTimerId) {
      pScrollable->OnGroupsScroll(m_bLeft);
      if (bFirst) ::SetTimer(hWnd, kTimerId, nDoubleClick / 10, nullptr);
      bFirst = FALSE;
      continue;
    }
    if (msg.message == WM_LBUTTONUP) break;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  if (::GetCapture() == hWnd) ::ReleaseCapture();
  if (::IsWindow(hWnd)) ::KillTimer(hWnd, kTimerId);
  m_nPressed = 0;
  // A button hidden by the last step must not stay the bar's selected control.
  if (m_pParent && !IsVisible()) m_pParent->SetSelected(-1);
  RedrawParent(FALSE);
}

// ---- the shared part ----

void CTKRibbonScrollableBar::InitScrollableBar(CTKCommandBar* pParent) {
  m_pParent = pParent;
  m_pScrollLeft = new CControlGroupsScroll(TRUE);
  m_pScrollRight = new CControlGroupsScroll(FALSE);
  pParent->GetControls()->Append(m_pScrollLeft);
  pParent->GetControls()->Append(m_pScrollRight);
  m_pScrollLeft->SetHideFlag(kTKHideScroll, TRUE);
  m_pScrollRight->SetHideFlag(kTKHideScroll, TRUE);
}

void CTKRibbonScrollableBar::ScrollGroups(CTKRibbonGroups* pGroups, BOOL bLeft) {
  if (!pGroups || !m_pParent) return;
  if (m_pParent->GetPopupedIndex() != -1) m_pParent->SetPopupedControl(-1);
  if (CTKCommandBars* pCommandBars = m_pParent->GetCommandBars()) pCommandBars->HideKeyboardTips();
  const int nCurrent = pGroups->GetScrollPos();
  const int nNew = bLeft ? std::max(0, nCurrent - kScrollStep) : nCurrent + kScrollStep;
  // A right step always changes the position, so this return is met just by a left step at 0.
  if (nNew == m_nScrollOffset && nNew == nCurrent) return;
  m_nScrollOffset = nNew;
  OnScrollLayout();
}

// For a groups area from 100 to 500 the left button spans 99 to 112 and the right one 488 to 501.
// A hidden button keeps its old rectangle.
void CTKRibbonScrollableBar::ShowScrollButtons(BOOL bLeft, BOOL bRight) {
  const CRect rc = GetGroupsRect();
  m_pScrollLeft->SetHideFlag(kTKHideScroll, !bLeft);
  m_pScrollRight->SetHideFlag(kTKHideScroll, !bRight);
  if (bLeft) m_pScrollLeft->SetRect(CRect(rc.left - 1, rc.top, rc.left + kScrollButtonWidth, rc.bottom));
  if (bRight) m_pScrollRight->SetRect(CRect(rc.right - kScrollButtonWidth, rc.top, rc.right + 1, rc.bottom));
}

void CTKRibbonScrollableBar::EnsureVisible(CTKRibbonGroups* pGroups, CTKControl* pControl) {
  if (!pGroups || !pControl) return;
  const BOOL bLeft = m_pScrollLeft->IsVisible();
  const BOOL bRight = m_pScrollRight->IsVisible();
  if (!bLeft && !bRight) return;
  const CRect rcGroups = GetGroupsRect();
  const CRect rc = pControl->GetRect();
  int nOffset = pGroups->GetScrollPos();
  // At offset 100, a control starting at -30 gives 100 - 42 = 58, which moves its left edge to 12,
  // clear of the left button. A right edge at 530 in an area ending at 500 adds 42 and lands at
  // 488, where the right button begins.
  if (rc.left < kScrollButtonWidth && bLeft) nOffset = std::max(0, nOffset - (kScrollButtonWidth - rc.left));
  else if (rc.right > rcGroups.right && bRight) nOffset += rc.right - rcGroups.right + kScrollButtonWidth;
  if (nOffset == pGroups->GetScrollPos()) return;
  m_nScrollOffset = nOffset;
  OnScrollLayout();
}

// The group is held as a plain pointer and its rectangle is read at the next change, so clear the
// highlight before the group is destroyed.
void CTKRibbonScrollableBar::SetHighlightedGroup(CTKRibbonGroup* pGroup) {
  if (pGroup == m_pHighlightedGroup) return;
  if (m_pHighlightedGroup && m_pParent && m_pParent->GetSafeHwnd()) {
    CRect rc = m_pHighlightedGroup->GetRect();
    m_pParent->Redraw(&rc, FALSE);
  }
  m_pHighlightedGroup = pGroup;
  if (pGroup && m_pParent && m_pParent->GetSafeHwnd()) {
    CRect rc = pGroup->GetRect();
    m_pParent->Redraw(&rc, FALSE);
  }
}
