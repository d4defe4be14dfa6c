// The ribbon's mouse: clicks on tabs (selecting, minimising with a double
// click on the selected tab, opening the tab pop-up of a minimised ribbon),
// hot tabs and highlighted groups, and the wheel moving the selection.
#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbongroup.h"
#include "toolkit/ribbon/ribbonpaintmanager.h"
#include "toolkit/ribbon/ribbontab.h"

namespace {

constexpr int kHookNotHandled = 0;
constexpr int kHookHandled = 1;
// The frame's system menu at a screen point.
constexpr UINT kTKPopupSystemMenu = 0x313;

}  // namespace

// The areas are tried in a fixed order: context headers, caption, tab row, then groups and
// controls. A branch that takes the press returns, so the same press does not also reach an area
// behind it.
void CTKRibbonBar::OnLButtonDown(UINT nFlags, CPoint point) {
  // A control lying over a context header keeps its click, because the header takes the press only
  // where HitTestControl finds nothing.
  for (CTKRibbonTabContextHeader* pHeader : m_arrContextHeaders)
    if (pHeader->m_rcRect.PtInRect(point) && !HitTestControl(point)) {
      m_pControlTab->SetSelectedItem(pHeader->m_pFirstTab);
      return;
    }
  if (const int nHit = HitTestCaption(point)) {
    CTKCommandBars::ClosePopups();
    UpdateWindow();
    CWnd* pSite = GetSite();
    const HWND hwndSite = pSite->GetSafeHwnd();
    if (nHit == HTSYSMENU) {
      // The menu hangs from the caption's lower left corner, wherever on the system icon the press
      // landed.
      CPoint pt(m_rcCaption.left, m_rcCaption.bottom);
      ClientToScreen(&pt);
      ::SendMessage(hwndSite, kTKPopupSystemMenu, HTSYSMENU, MAKELPARAM(pt.x, pt.y));
    } else if (nHit == HTCAPTION || (!::IsZoomed(hwndSite) && nHit >= HTLEFT && nHit <= HTBOTTOMRIGHT)) {
      // The sizing codes are consecutive, HTLEFT (10) to HTBOTTOMRIGHT (17), so one range test
      // covers the borders and corners. DefWindowProc is called directly, so the system starts its
      // move or size loop without the site's own window procedure seeing the message.
      CPoint pt(point);
      ClientToScreen(&pt);
      ::DefWindowProc(hwndSite, WM_NCLBUTTONDOWN, static_cast<WPARAM>(nHit), MAKELPARAM(pt.x, pt.y));
    }
    // Other non-zero codes, such as a border hit while the frame is zoomed, also end here and do
    // nothing.
    return;
  }
  if (m_bTabsVisible && m_rcTabControl.PtInRect(point)) {
    CTKTabManagerItem* pItem = m_pControlTab->HitTest(point);
    // Read before anything is closed below, since closing pop-ups can change m_nPopuped. The test
    // against -1 keeps a missing index from matching "no pop-up".
    const BOOL bPopupOpen = m_nPopuped == m_pControlTab->GetIndex() && m_nPopuped != -1;
    if (!m_bMinimized) CTKCommandBars::ClosePopups();
    CloseBackstageView();
    if (!pItem) {
      m_bTabClickedTwice = FALSE;
      m_pControlTab->PerformClick(m_hWnd, point, TRUE);
      return;
    }
    if (pItem == m_pControlTab->GetSelectedItem()) {
      // This remembers for OnLButtonDblClk that the first press of a pair hit a tab that was
      // already selected. With tab A selected, a double click on B first selects B with the flag
      // FALSE, so the ribbon stays open; a later double click on B sets it TRUE and minimises.
      m_bTabClickedTwice = !IsCustomizeMode() && (!m_bMinimized || bPopupOpen);
      if (m_bMinimized && !bPopupOpen) m_pControlTab->ShowPopupBar(FALSE);
      return;
    }
    m_bTabClickedTwice = FALSE;
    if (m_bMinimized) {
      // The minimised ribbon shows the tab's groups in a pop-up.
      CTKCommandBars::ClosePopups();
      m_pControlTab->SetSelectedItem(pItem);
      // The selection can stay where it was, so the pop-up opens only if the clicked tab really
      // became the selected one.
      if (m_pControlTab->GetSelectedItem() == pItem) m_pControlTab->ShowPopupBar(FALSE);
      return;
    }
    m_pControlTab->PerformClick(m_hWnd, point);
    return;
  }
  m_bTabClickedTwice = FALSE;
  if (IsCustomizeMode() && !HitTestControl(point)) {
    if (CTKRibbonGroup* pGroup = HitTestGroup(point)) {
      // In customize mode a press on a group's free area drags the whole group, represented by its
      // pop-up button.
      if (CTKCommandBars* pCommandBars = GetCommandBars()) pCommandBars->SetDragControl(pGroup->GetControlGroupPopup());
      return;
    }
  }
  CTKMenuBar::OnLButtonDown(nFlags, point);
}

void CTKRibbonBar::OnLButtonDblClk(UINT nFlags, CPoint point) {
  int nHit = HitTestCaption(point);
  // With a frame hook, a context header counts as caption for a double click, although a single
  // press on it selects a tab.
  for (CTKRibbonTabContextHeader* pHeader : m_arrContextHeaders)
    if (m_pFrameHook && pHeader->m_rcRect.PtInRect(point) && !HitTestControl(point)) nHit = HTCAPTION;
  if (nHit == HTCAPTION || nHit == HTSYSMENU) {
    CPoint pt(point);
    ClientToScreen(&pt);
    ::SendMessage(GetSite()->GetSafeHwnd(), WM_NCLBUTTONDBLCLK, static_cast<WPARAM>(nHit), MAKELPARAM(pt.x, pt.y));
    return;
  }
  if (m_bTabsVisible && m_rcTabControl.PtInRect(point)) {
    CTKTabManagerItem* pItem = m_pControlTab->HitTest(point);
    // The flag is taken and cleared before any return, so a stale value cannot minimise the ribbon
    // on a later double click.
    const BOOL bTwice = m_bTabClickedTwice;
    m_bTabClickedTwice = FALSE;
    if (!pItem || IsCustomizeMode()) return;
    if (pItem != m_pControlTab->GetSelectedItem()) {
      // The second click of a fast pair on another tab selects it.
      OnLButtonDown(nFlags, point);
      return;
    }
    if (!m_bAllowMinimize) return;
    // A minimised ribbon is restored whatever the flag says; only minimising needs both presses on
    // the selected tab.
    if (m_bMinimized) SetMinimized(FALSE);
    else if (bTwice) SetMinimized(TRUE);
    return;
  }
  CTKMenuBar::OnLButtonDblClk(nFlags, point);
}

void CTKRibbonBar::OnRButtonDown(UINT nFlags, CPoint point) {
  if (!IsCustomizeMode()) SetTrackingMode(TKTrackingMode::Off);
  // The caption's menu opens when the button comes up.
  if (HitTestCaption(point)) return;
  if (IsCustomizeMode()) {
    CTKMenuBar::OnRButtonDown(nFlags, point);
    return;
  }
  // The context menu opens when the button comes up.
  if (CTKControl* pControl = HitTestControl(point)) pControl->OnRButtonDown(point);
}

void CTKRibbonBar::OnRButtonUp(UINT nFlags, CPoint point) {
  const int nHit = HitTestCaption(point);
  if (nHit == HTCAPTION || nHit == HTSYSMENU) {
    // The frame's system menu, where the button came up.
    CPoint pt(point);
    ClientToScreen(&pt);
    ::SendMessage(GetSite()->GetSafeHwnd(), kTKPopupSystemMenu, static_cast<WPARAM>(nHit), MAKELPARAM(pt.x, pt.y));
    return;
  }
  // The remaining caption codes, such as the sizing band, have no menu, and customize mode opens
  // none from here.
  if (nHit || IsCustomizeMode()) return;
  if (OnContextMenuClick(point)) return;
  CTKMenuBar::OnRButtonUp(nFlags, point);
}

BOOL CTKRibbonBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // Over the caption's sizing band the frame shows its sizing cursor.
  CPoint pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  const int nHit = HitTestCaption(pt);
  if (nHit >= HTLEFT && nHit <= HTBOTTOMRIGHT) {
    const HWND hwndSite = GetSite()->GetSafeHwnd();
    // WM_SETCURSOR expects the hit code in the low word and the mouse message in the high word.
    return static_cast<BOOL>(
        ::SendMessage(hwndSite, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwndSite), MAKELPARAM(nHit, message)));
  }
  return CTKMenuBar::OnSetCursor(pWnd, nHitTest, message);
}

void CTKRibbonBar::OnMouseMove(UINT nFlags, CPoint point) {
  CTKMenuBar::OnMouseMove(nFlags, point);
  // Outside the tab row the tabs get (-1, -1), a point on no tab, so a hot tab does not stay lit
  // when the mouse moves down to the groups.
  if (m_bTabsVisible) m_pControlTab->PerformMouseMove(m_hWnd, m_rcTabControl.PtInRect(point) ? point : CPoint(-1, -1));
  CTKRibbonPaintManager* pPaintManager = GetRibbonPaintManager();
  // An open pop-up, a selected control or keyboard tracking makes this FALSE. The group found is
  // then null, which also removes a highlight set earlier.
  const BOOL bHighlight = pPaintManager && pPaintManager->IsGroupHighlight() && m_nPopuped == -1 &&
                          m_nSelected == -1 && !IsTrackingMode();
  CTKRibbonGroup* pGroup = bHighlight ? HitTestGroup(point) : nullptr;
  if (pGroup != m_pHighlightedGroup) SetHighlightedGroup(pGroup);
  GetMouseManager()->WatchMouseLeave(m_hWnd);
}

void CTKRibbonBar::OnMouseLeave() {
  CTKMenuBar::OnMouseLeave();
  m_pControlTab->PerformMouseMove(m_hWnd, CPoint(-1, -1));
  if (m_pHighlightedGroup) SetHighlightedGroup(nullptr);
}

void CTKRibbonBar::SelectNeighbourTab(BOOL bNext) {
  CTKTabManagerItem* pSelected = m_pControlTab->GetSelectedItem();
  CTKTabManagerItem* pNext = m_pControlTab->FindNextFocusable(pSelected ? pSelected->GetIndex() : -1, bNext ? +1 : -1);
  if (pNext) m_pControlTab->SetSelectedItem(pNext);
}

BOOL CTKRibbonBar::OnFrameMouseWheel(BOOL bForward) {
  // FALSE tells HandleHookedMessage that the wheel was not used. Once past this test the answer is
  // TRUE even if there is no further tab, so the wheel is still consumed at either end.
  if (!m_bTabsVisible || !GetSafeHwnd() || !::IsWindowVisible(m_hWnd)) return FALSE;
  SelectNeighbourTab(bForward);
  return TRUE;
}

CTKHookMessageSet CTKRibbonBar::GetHookedMessages() const {
  CTKHookMessageSet messages = CTKMenuBar::GetHookedMessages();
  // Keyboard access (Alt, F10 and the menu key while tracking) and the wheel.
  messages.Add({WM_SYSCOMMAND, WM_KEYDOWN, WM_CONTEXTMENU, WM_MOUSEWHEEL});
  return messages;
}

int CTKRibbonBar::HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) {
  // Keyboard access sees each hooked message first and can end its handling before the wheel or
  // the menu bar is considered.
  if (HandleKeyboardAccessMessage(hWnd, nMessage, wParam, lParam, lResult) == kHookHandled) return kHookHandled;
  CWnd* pSite = GetSite();
  if (nMessage == WM_MOUSEWHEEL && hWnd && pSite && hWnd == pSite->GetSafeHwnd() && GetSafeHwnd()) {
    // The wheel over the ribbon (or a window on it) moves the selection:
    // towards the user (0 or below) the next tab, away the previous one.
    CPoint ptCursor(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    // WM_MOUSEWHEEL carries screen coordinates, so the point is compared with the window rectangle
    // without conversion.
    CRect rcRibbon;
    GetWindowRect(&rcRibbon);
    const BOOL bOver = rcRibbon.PtInRect(ptCursor);
    const BOOL bTrackingFrame = IsTrackingMode() && GetMouseManager()->GetTrackedCount() == 0;
    if ((bOver && ::IsWindowEnabled(hWnd)) || bTrackingFrame) {
      // One notch towards the user is -120, giving TRUE and the next tab; +120 gives FALSE and the
      // previous one.
      if (OnFrameMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam) <= 0)) {
        lResult = 0;
        return kHookHandled;
      }
    }
    return kHookNotHandled;
  }
  return CTKMenuBar::HandleHookedMessage(hWnd, nMessage, wParam, lParam, lResult);
}
