/*
 * Keeps a frame's tool bars, dock bars and popup menus and handles the frame's messages for them.
 * The bar list holds a reference to each tool bar; the pointers that the add and find methods
 * return are borrowed from it. CreateDockBars has to run before a bar can dock, since docking to a
 * side without a dock bar fails. Layout requests go through RecalcFrameLayout, which does nothing
 * while m_bLockLayout is set, so batch operations set that flag, put its old value back and then
 * ask for a single layout. TrackPopupMenu returns after the menu's own message loop has ended.
 */
#include "toolkit/commandbars/commandbars.h"

#include "platform/base/exceptions.h"
#include "platform/framework/afxapp.h"
#include "platform/framework/afxdoc.h"
#include "platform/framework/afxframe.h"
#include "platform/framework/afxwnd.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbar.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/shortcutmanager.h"
#include "toolkit/commandbars/commandbareditctrl.h"
#include "toolkit/commandbars/controllists.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/dockbar.h"
#include "toolkit/commandbars/menubar.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/common/colormanager.h"
#include "toolkit/common/drawhelpers.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/keyboardmanager.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/refptr.h"

namespace {

// The dock bars by side: child id and alignment style.
struct DockBarInfo {
  UINT nID;
  DWORD dwStyle;
};
// Entry i describes the dock bar kept in m_pDocks[i], and GetDockBar uses the numeric value of a
// TKBarPosition as that index. The order here must therefore follow the enumeration's values 0 to
// 3.
constexpr DockBarInfo kDockBars[4] = {
    {0xE81B, kTKDockAlignTop | kTKDockBorderBottom},
    {0xE81E, kTKDockAlignBottom | kTKDockBorderTop},
    {0xE81C, kTKDockAlignLeft | kTKDockBorderRight},
    {0xE81D, kTKDockAlignRight | kTKDockBorderLeft},
};
constexpr DWORD kDockBarWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// A point this close to a dock bar still docks there.
constexpr int kDockDistance = 20;
// The id of the tool bars' context menu and of its items.
constexpr int kToolBarsContextMenuId = 0xE800;
// The menu bar's id among the tool bars.
constexpr int kMenuBarId = 1;

// The Alt key was down with the key (bit 29 of a key message's lParam).
constexpr LPARAM kAltDownBit = 0x20000000;
// What WM_COMMANDHELP carries for a help id.
constexpr LPARAM kHelpIdBase = 0x10000;
// The frame's status bar.
constexpr int kStatusBarId = 0xE801;
// Icons drawn mirrored when the device context lays out right to left.
constexpr int kDrawMirroredByDC = 2;

// Positions outside 0 to 3 have no dock bar and give -1, which GetDockBar turns into null.
int DockIndex(TKBarPosition position) {
  const int n = static_cast<int>(position);
  return n >= 0 && n < 4 ? n : -1;
}

}  // namespace

// ---- the bar list ----

CTKToolBar* CTKCommandBars::NewToolBar(CRuntimeClass* pToolBarClass) {
  // The caller's class wins, then the class registered in m_pToolBarClass, then the plain
  // CTKToolBar.
  if (!pToolBarClass) pToolBarClass = m_pToolBarClass ? m_pToolBarClass : RUNTIME_CLASS(CTKToolBar);
  CObject* pObject = pToolBarClass->CreateObject();
  // A runtime class can create any CObject, so the result is checked; an object that is no tool
  // bar is deleted here because nobody else holds it. The bar returned carries one reference,
  // which the callers adopt.
  auto* pBar = dynamic_cast<CTKToolBar*>(pObject);
  if (!pBar) {
    delete pObject;
    return nullptr;
  }
  pBar->SetCommandBars(this);
  return pBar;
}

CTKToolBar* CTKCommandBars::Add(const CString& strTitle, TKBarPosition position, CRuntimeClass* pToolBarClass) {
  const auto pBar = CTKRefPtr<CTKToolBar>::Adopt(NewToolBar(pToolBarClass));
  if (!pBar) return nullptr;
  pBar->SetTitle(strTitle);
  // The bar joins the list after its position is accepted. On failure the adopted reference goes
  // out of scope and releases the bar, so the list never sees it.
  if (!pBar->SetPosition(position)) return nullptr;
  m_arrToolBars.Add(pBar);
  return pBar.Get();
}

CTKToolBar* CTKCommandBars::AddCustomToolBar(const CString& strTitle, int nBarID, BOOL bTearOff) {
  const auto pBar = CTKRefPtr<CTKToolBar>::Adopt(NewToolBar(nullptr));
  if (!pBar) return nullptr;
  if (m_pSite && m_pSite->GetSafeHwnd()) {
    // The site hears of the bar before it has its title, id or place in the list. The request
    // lives on the stack, which works because SendMessage returns after the handler is done; a
    // handler must not keep its address.
    TK_CREATEBAR_REQUEST request;
    request.pCommandBar = pBar.Get();
    request.bCustomBar = TRUE;
    request.bTearOffBar = bTearOff;
    request.strCaption = strTitle;
    request.nID = nBarID;
    ::SendMessage(m_pSite->GetSafeHwnd(), TK_CBM_CREATECOMMANDBAR, 0, reinterpret_cast<LPARAM>(&request));
  }
  pBar->SetTitle(strTitle);
  if (!pBar->SetPosition(bTearOff ? TKBarPosition::Floating : TKBarPosition::Top)) return nullptr;
  pBar->SetBarID(nBarID);
  pBar->SetBuiltIn(FALSE);
  pBar->SetTearOff(bTearOff);
  m_arrToolBars.Add(pBar);
  // A tear-off bar floats and takes no room in the frame, so the layout is left alone for it.
  if (!bTearOff) RecalcFrameLayout();
  OnToolBarAdded(pBar.Get());
  return pBar.Get();
}

int CTKCommandBars::GetCount() const { return static_cast<int>(m_arrToolBars.GetSize()); }

CTKToolBar* CTKCommandBars::GetAt(int nIndex) const {
  return nIndex >= 0 && nIndex < GetCount() ? m_arrToolBars[nIndex].Get() : nullptr;
}

int CTKCommandBars::IndexOf(const CTKCommandBar* pBar) const {
  for (int i = 0; i < GetCount(); ++i)
    if (m_arrToolBars[i].Get() == pBar) return i;
  return -1;
}

CTKToolBar* CTKCommandBars::FindToolBar(int nBarID) const {
  // Zero means "no id". Stored dock rows use 0 as a row break, and loading them relies on the null
  // returned here, even if some bar has the id 0.
  if (nBarID == 0) return nullptr;
  for (int i = 0; i < GetCount(); ++i)
    if (m_arrToolBars[i]->GetBarID() == nBarID) return m_arrToolBars[i].Get();
  return nullptr;
}

// A bar that has the menu bar's id but is not a CTKMenuBar gives null.
CTKToolBar* CTKCommandBars::GetMenuBar() const { return dynamic_cast<CTKMenuBar*>(FindToolBar(kMenuBarId)); }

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
  // The index is looked up again because the handlers above may have added or removed bars, or
  // removed this one already.
  const int nNow = IndexOf(pBar);
  if (nNow == -1) return;
  // The reference is moved out first, so the bar is released when the method returns, after
  // RemoveAt has finished. A destructor that reaches back into the list then finds it consistent.
  const CTKRefPtr<CTKToolBar> pListRef = std::move(m_arrToolBars[nNow]);
  m_arrToolBars.RemoveAt(nNow);
}

void CTKCommandBars::RemoveAll() {
  const BOOL bLocked = m_bLockLayout;
  // With the layout locked, the recalculation inside each Remove returns at once. The old value is
  // restored rather than FALSE, so a caller's own lock survives, and a single delayed layout
  // covers all the removals.
  m_bLockLayout = TRUE;
  while (GetCount() > 0) Remove(m_arrToolBars[GetCount() - 1].Get());
  m_bLockLayout = bLocked;
  RecalcFrameLayout(TRUE);
}

void CTKCommandBars::ToggleVisible(int nIndex) {
  CTKToolBar* pBar = GetAt(nIndex);
  if (!pBar) return;
  pBar->SetVisible(!pBar->IsVisible());
  // Marks the bar state as changed; SaveBarState and LoadBarState clear the mark.
  m_pOptions->bDirty = TRUE;
}

BOOL CTKCommandBars::DockCommandBar(CTKToolBar* pBar, const CRect* prcScreen, CTKDockBar* pDockBar) {
  if (!pBar || !pDockBar) return FALSE;
  // FALSE asks for a docked window, where FloatCommandBar passes TRUE. The window must exist
  // before the dock bar takes the bar in, and a failure here leaves the dock bar's rows untouched.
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
  // The bar leaves its dock bar after the floating window has been made, so a failed creation
  // returns with the bar still in its row.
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
  // Near a corner of the frame the margins of two dock bars can overlap. The preferred one then
  // wins; without it the first match in m_pDocks order does.
  if (isNear(pPreferred)) return pPreferred;
  for (CTKDockBar* pDockBar : m_pDocks)
    if (isNear(pDockBar)) return pDockBar;
  return nullptr;
}

int CTKCommandBars::GetNextVisibleBar(int nIndex, int nStep) const {
  const int nCount = GetCount();
  if (nCount == 0 || nStep == 0) return -1;
  // Just the sign of the step counts: a step of 5 moves by one bar, like a step of 1.
  nStep = nStep > 0 ? 1 : -1;
  // From -1 backwards the walk starts at the last bar without wrapping.
  int i = nIndex == -1 && nStep < 0 ? nCount : nIndex;
  BOOL bWrapped = FALSE;
  for (;;) {
    i += nStep;
    if (i < 0 || i >= nCount) {
      // A start of -1 ends at the end of the list. Any other start may wrap once; a second wrap
      // means that nIndex names no bar in the list, and without this test the loop would never
      // end.
      if (nIndex == -1 || bWrapped) return -1;
      bWrapped = TRUE;
      i = nStep > 0 ? 0 : nCount - 1;
    }
    // Back at the start, the walk returns the start itself without asking whether it is visible.
    // With four bars, nIndex 2 and step 1 it looks at 3, 0 and 1 and then returns 2.
    if (i == nIndex) return nIndex;
    if (m_arrToolBars[i]->IsVisibleOnScreen()) return i;
  }
}

// The frame's bar host is not there yet: nothing to tell.
void CTKCommandBars::OnToolBarAdded(CTKToolBar*) {}
void CTKCommandBars::OnToolBarRemoved(CTKToolBar*) {}

CTKControl* CTKCommandBars::FindControl(TKControlType type, int nId, BOOL bVisibleBarsOnly, BOOL bRecursive) const {
  // Bars are searched from last to first, so when several hold a matching control the bar added
  // latest wins.
  for (int i = GetCount() - 1; i >= 0; --i) {
    CTKToolBar* pBar = m_arrToolBars[i].Get();
    if (bVisibleBarsOnly && !pBar->IsVisible()) continue;
    if (CTKControl* pControl = pBar->GetControls()->FindControl(type, nId, bVisibleBarsOnly, bRecursive))
      return pControl;
  }
  return nullptr;
}

BOOL CTKCommandBars::IsVerticalBarPositionEx(TKBarPosition position) {
  return TKIsVertical(position) || position == TKBarPosition::Popup;
}

void CTKCommandBars::CreateDockBars() {
  CRuntimeClass* pClass = m_pDockBarClass ? m_pDockBarClass : RUNTIME_CLASS(CTKDockBar);
  for (int i = 0; i < 4; ++i) {
    // Sides that already have a dock bar are skipped, so a call after a failure creates just the
    // missing ones.
    if (m_pDocks[i]) continue;
    CObject* pObject = pClass->CreateObject();
    auto* pDockBar = dynamic_cast<CTKDockBar*>(pObject);
    if (!pDockBar) {
      delete pObject;
      AfxThrowResourceException();
    }
    pDockBar->SetCommandBars(this);
    if (!pDockBar->Create(m_pSite, kDockBars[i].dwStyle | kDockBarWindowStyle, kDockBars[i].nID)) {
      // The dock bar is not in m_pDocks yet, so it must be deleted here before the exception
      // leaves the method.
      delete pDockBar;
      AfxThrowResourceException();
    }
    m_pDocks[i] = pDockBar;
  }
}

BOOL CTKCommandBars::IsLayoutRTL() const {
  // Either source is enough: the flag set by SetLayoutRTL or the site window's own mirrored style.
  if (m_bRightToLeft) return TRUE;
  return m_pSite && m_pSite->GetSafeHwnd() &&
         (::GetWindowLong(m_pSite->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
}

// ---- the frame ----

void CTKCommandBars::RecalcFrameLayout(BOOL bDelay) {
  if (m_bLockLayout || !m_pSite || !m_pSite->GetSafeHwnd()) return;
  if (auto* pFrame = dynamic_cast<CFrameWnd*>(m_pSite)) {
    // The delayed form sets a flag for the framework's idle processing, so many requests in a row
    // cost one layout. FlushDelayedLayout carries out a pending one early.
    if (bDelay) pFrame->m_nIdleFlags |= CFrameWnd::idleLayout;
    else pFrame->RecalcLayout(FALSE);
    return;
  }
  // A site that is no CFrameWnd has no idle flag, so bDelay is ignored and it is laid out at once
  // by a WM_SIZE that repeats its present client size.
  CRect rc;
  ::GetClientRect(m_pSite->GetSafeHwnd(), &rc);
  ::SendMessage(m_pSite->GetSafeHwnd(), WM_SIZE, 0, MAKELPARAM(rc.Width(), rc.Height()));
}

void CTKCommandBars::FlushDelayedLayout() {
  auto* pFrame = dynamic_cast<CFrameWnd*>(m_pSite);
  // Without a pending request there is nothing to do; a frame already laid out is not laid out
  // again.
  if (!pFrame || !pFrame->GetSafeHwnd() || !(pFrame->m_nIdleFlags & CFrameWnd::idleLayout)) return;
  pFrame->RecalcLayout(FALSE);
  pFrame->m_nIdleFlags &= ~CFrameWnd::idleLayout;
}

BOOL CTKCommandBars::PreTranslateFrameMessage(MSG* pMsg) {
  if (!pMsg) return FALSE;
  const BOOL bTracking = GetMouseManager()->GetTrackedCount() > 0;
  const UINT message = pMsg->message;
  // F10 also arrives as WM_SYSKEYDOWN but without the Alt bit, so it skips this branch and reaches
  // the shortcut manager below.
  if (message == WM_SYSKEYDOWN && (pMsg->lParam & kAltDownBit) && !bTracking &&
      CTKDrawHelpers::IsTopParentActive(m_pSite)) {
    const UINT nKey = static_cast<UINT>(pMsg->wParam);
    if (nKey == VK_MENU) {
      ShowKeyboardCues(TRUE);
      // Alt by itself only switches the cues on. The message is not consumed, so the system still
      // sees the key.
      return FALSE;
    }
    // With m_bIgnoreShiftMenuKey set, Alt+Shift+F does not open a menu by its access key but falls
    // through to the shortcut manager, where it can be a shortcut.
    if (nKey != 0 && !(m_bIgnoreShiftMenuKey && ::GetKeyState(VK_SHIFT) < 0)) return OnFrameAccel(nKey);
  }
  // Hiding the cues does not consume the key; the message goes on to the tests below.
  if ((message == WM_SYSKEYUP || message == WM_KEYUP) && m_bCuesHiddenUntilAlt && m_bKeyboardCuesVisible && !bTracking)
    ShowKeyboardCues(FALSE);
  // While popups are tracked these messages end here whatever the clients answer, so that neither
  // a second context menu nor the system menu opens over them.
  if ((message == WM_CONTEXTMENU || message == WM_SYSKEYUP) && bTracking) {
    GetKeyboardManager()->OfferKeyToClients(message, pMsg->wParam, pMsg->lParam);
    return TRUE;
  }
  if (message == WM_MOUSEWHEEL && GetKeyboardManager()->GetClientCount() > 0)
    return GetKeyboardManager()->OfferKeyToClients(message, pMsg->wParam, pMsg->lParam);
  if (message >= WM_KEYFIRST && message <= WM_KEYLAST) return m_pShortcutManager->TranslateAccelerator(pMsg);
  return FALSE;
}

BOOL CTKCommandBars::OnFrameWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // WM_COMMAND is the one message that can be reported as handled. The others are merely observed
  // and return FALSE, so the frame's normal processing still runs.
  switch (message) {
    case WM_SYSCOLORCHANGE:
      // Colors, metrics and images are renewed before the redraw, which would otherwise paint with
      // the old ones.
      RefreshColorManager();
      GetPaintManager()->RefreshMetrics();
      GetImageManager()->ResetGeneratedImages();
      RedrawCommandBars();
      break;
    case WM_SETTINGCHANGE:
      GetPaintManager()->RefreshMetrics();
      RedrawCommandBars();
      break;
    case WM_ACTIVATEAPP:
      // A zero wParam means that the application is losing activation.
      if (!wParam) ClosePopups();
      break;
    case WM_CANCELMODE:
      ClosePopups();
      break;
    case WM_COMMAND:
      return OnFrameCommand(wParam, lParam, pResult);
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of a system command itself, so they are masked off: a move
      // can arrive as 0xF012 and compares as 0xF010. Keyboard menu access leaves the popups open.
      if ((wParam & 0xFFF0) != SC_KEYMENU && !(wParam != 0 && LOWORD(wParam) == 0) && !m_bCustomizeMode) ClosePopups();
      break;
    case WM_IDLEUPDATECMDUI:
      // Docked bars get the update from the frame.
      for (int i = 0; i < GetCount(); ++i)
        if (CTKToolBar* pBar = GetAt(i); pBar->GetPosition() == TKBarPosition::Floating) pBar->OnIdleUpdate();
      break;
    default:
      break;
  }
  return FALSE;
}

BOOL CTKCommandBars::OnFrameCommand(WPARAM wParam, LPARAM, LRESULT* pResult) {
  // An edit field of a bar that has the focus takes its commands first.
  const HWND hwndFocus = ::GetFocus();
  if (hwndFocus && ::SendMessage(hwndFocus, TK_WM_ISCOMMANDBAREDIT, 0, 0) == 1) {
    // The permanent lookup makes no temporary wrapper, so an edit window without its own C++
    // object gives null and the command goes on to the frame.
    CWnd* pEdit = CWnd::FromHandlePermanent(hwndFocus);
    if (pEdit && pEdit->OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, nullptr)) {
      if (pResult) *pResult = 1;
      return TRUE;
    }
  }
  if (LOWORD(wParam) == ID_HELP && m_nHelpId > 0 && m_pSite && m_pSite->GetSafeHwnd()) {
    AFX_CMDHANDLERINFO info{};
    // With a handler info passed in, OnCmdMsg asks whether a handler exists without calling it.
    // When one does, the help id is sent in its place: an m_nHelpId of 5 goes out as 0x10005.
    if (m_pSite->OnCmdMsg(ID_HELP, CN_COMMAND, nullptr, &info)) {
      ::SendMessage(m_pSite->GetSafeHwnd(), WM_COMMANDHELP, 0, static_cast<LPARAM>(m_nHelpId) + kHelpIdBase);
      return TRUE;
    }
  }
  return FALSE;
}

void CTKCommandBars::RedrawCommandBars() {
  const BOOL bLocked = m_bLockLayout;
  // Laying out a bar can ask for a frame layout; the lock folds those requests into the one made
  // after the loop.
  m_bLockLayout = TRUE;
  for (int i = 0; i < GetCount(); ++i) {
    CTKToolBar* pBar = GetAt(i);
    for (int j = 0; j < pBar->GetControlCount(); ++j) pBar->GetControl(j)->OnThemeChanged();
    if (pBar->IsVisible()) pBar->OnRecalcLayout();
  }
  const HWND hwndSite = m_pSite ? m_pSite->GetSafeHwnd() : nullptr;
  if (hwndSite)
    for (HWND hChild = ::GetWindow(hwndSite, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
      if (CWnd::FromHandlePermanent(hChild)) ::InvalidateRect(hChild, nullptr, TRUE);
  // The lock has to be restored before RecalcFrameLayout is called, since that returns at once
  // while the layout is locked.
  m_bLockLayout = bLocked;
  if (!hwndSite) return;
  RecalcFrameLayout();
  ::SetWindowPos(hwndSite, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  ::SendMessage(hwndSite, WM_NCPAINT, 0, 0);
}

void CTKCommandBars::OnSetPreviewMode(BOOL bPreview) {
  // Reduced to TRUE or FALSE so that the comparison works; a caller passing 2 would otherwise
  // count as a change every time.
  bPreview = bPreview ? TRUE : FALSE;
  if (bPreview == m_bPreviewMode) return;
  m_bPreviewMode = bPreview;
  m_pShortcutManager->SuspendAccelerators(bPreview);
  for (int i = 0; i < GetCount(); ++i) GetAt(i)->OnSetPreviewMode(bPreview);
  // The dock bars give up or take back the room of their bars.
  RecalcFrameLayout(TRUE);
}

namespace {

// Sets or clears right-to-left layout on the window and its children; a
// bar's edit field always lays out right to left and its children stay.
void SetLayoutRTLTree(HWND hWnd, BOOL bRightToLeft) {
  // The status bar's handle comes straight from GetDlgItem and is null when the frame has none.
  if (!hWnd) return;
  const LONG dwExStyle = ::GetWindowLong(hWnd, GWL_EXSTYLE);
  if (::SendMessage(hWnd, TK_WM_ISCOMMANDBAREDIT, 0, 0) == 1) {
    ::SetWindowLong(hWnd, GWL_EXSTYLE, dwExStyle | WS_EX_LAYOUTRTL);
    return;
  }
  ::SetWindowLong(hWnd, GWL_EXSTYLE, bRightToLeft ? (dwExStyle | WS_EX_LAYOUTRTL) : (dwExStyle & ~WS_EX_LAYOUTRTL));
  for (HWND hChild = ::GetWindow(hWnd, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
    SetLayoutRTLTree(hChild, bRightToLeft);
}

}  // namespace

void CTKCommandBars::SetLayoutRTL(BOOL bRightToLeft) {
  bRightToLeft = bRightToLeft ? TRUE : FALSE;
  if (bRightToLeft == m_bRightToLeft) return;
  m_bRightToLeft = bRightToLeft;
  m_pOptions->bPopupsRightToLeft = bRightToLeft;
  // Docked bars are child windows of the dock bars and are reached through them. Floating bars are
  // not, so the next loop handles them.
  for (CTKDockBar* pDockBar : m_pDocks)
    if (pDockBar) SetLayoutRTLTree(pDockBar->GetSafeHwnd(), bRightToLeft);
  for (int i = 0; i < GetCount(); ++i)
    if (CTKToolBar* pBar = GetAt(i); pBar->GetPosition() == TKBarPosition::Floating)
      SetLayoutRTLTree(pBar->GetSafeHwnd(), bRightToLeft);
  if (m_pSite && m_pSite->GetSafeHwnd())
    SetLayoutRTLTree(::GetDlgItem(m_pSite->GetSafeHwnd(), kStatusBarId), bRightToLeft);
  // Icons mirror where the device context lays out right to left.
  GetImageManager()->m_nDrawMirrored = kDrawMirroredByDC;
  // Changing the extended style does not repaint or lay out a window, so the bars are redrawn once
  // every window has its new direction.
  RedrawCommandBars();
}

BOOL CTKCommandBars::SetTheme(TKPaintTheme theme) {
  const CTKBarPaintManager::Factory factory = CTKBarPaintManager::GetFactory();
  CTKBarPaintManager* pPaintManager = factory ? factory(theme) : nullptr;
  // Without a factory, or with a theme it does not make, the present paint manager stays in use.
  if (!pPaintManager) return FALSE;
  SetPaintManager(pPaintManager);
  return TRUE;
}

UINT CTKCommandBars::GetActiveDocTemplate() {
  auto* pFrame = dynamic_cast<CMDIFrameWnd*>(m_pSite);
  if (!pFrame || !pFrame->GetSafeHwnd()) return 0;
  CMDIChildWnd* pChild = pFrame->MDIGetActive();
  // The default template id stands for an MDI frame with no child open; a site that is no MDI
  // frame gives 0 above.
  if (!pChild) return m_nDefaultTemplateId;
  CDocument* pDocument = pChild->GetActiveDocument();
  if (!pDocument) return pChild->m_nIDHelp;
  const HMENU hMenu = pChild->m_hMenuShared;
  CDocTemplate* pTemplate = pDocument->GetDocTemplate();
  // The document's own template is the answer unless the child shows a menu differing from that
  // template's.
  if (pTemplate && (!hMenu || pTemplate->m_hMenuShared == hMenu)) return pTemplate->m_nIDResource;
  // The child shows another template's menu: that template it is.
  CWinApp* pApp = AfxGetApp();
  if (!pApp) return 0;
  for (POSITION pos = pApp->GetFirstDocTemplatePosition(); pos;) {
    CDocTemplate* pOther = pApp->GetNextDocTemplate(pos);
    if (pOther && pOther->m_hMenuShared == hMenu) return pOther->m_nIDResource;
  }
  return 0;
}

// ---- menus of the bars ----

CTKPopupBar* CTKCommandBarsContextMenus::Add(int nID, const CString& strTitle, CMenu* pMenu) {
  auto pPopup = CTKRefPtr<CTKPopupBar>::Adopt(CTKPopupBar::CreatePopupBar(m_pCommandBars));
  // A null menu or a failed load returns here, and the adopted reference releases the half-built
  // popup.
  if (!pMenu || !pPopup->GetControls()->LoadMenu(pMenu)) return nullptr;
  pPopup->SetBarID(nID);
  pPopup->SetTitle(strTitle);
  pPopup->GetControls()->CreateOriginalControls();
  pPopup->m_bContextMenu = TRUE;
  // The list takes the reference over.
  CTKPopupBar* pListed = pPopup.Detach();
  CTKCommandBarList::Add(pListed);
  return pListed;
}

CTKPopupBar* CTKCommandBarsContextMenus::AddPopup(CTKPopupBar* pPopup) {
  if (!pPopup) return nullptr;
  pPopup->m_bContextMenu = TRUE;
  // As in Add above, the list takes over a reference, here the caller's, so the caller must not
  // release the popup afterwards.
  CTKCommandBarList::Add(pPopup);
  return pPopup;
}

// One item per tool bar the user may show or hide, then Customize when the
// site offers it; with no such bar and no Customize the menu stays empty
// and does not open.
CTKPopupBar* CTKCommandBars::CreateToolBarsContextMenu() {
  CTKPopupBar* pPopup = CTKPopupBar::CreatePopupBar(this);
  CTKControlToolbars::AddToolbarItems(pPopup, 0, kToolBarsContextMenuId, TRUE, FALSE);
  // The popup is returned with its reference, which the caller has to adopt or release.
  return pPopup;
}

void CTKCommandBars::ShowToolBarsContextMenu(WPARAM wParam, CPoint ptScreen, const CRect* prcExclude) {
  if (m_bCustomizeMode) return;
  const auto pPopup = CTKRefPtr<CTKPopupBar>::Adopt(CreateToolBarsContextMenu());
  if (!pPopup) return;
  if (m_pSite && m_pSite->GetSafeHwnd())
    ::SendMessage(m_pSite->GetSafeHwnd(), TK_CBM_TOOLBARSCONTEXTMENU, wParam, reinterpret_cast<LPARAM>(pPopup.Get()));
  // Counted after the site has answered, because its handler may add items or empty the menu to
  // keep it from opening.
  if (pPopup->GetControlCount() > 0) {
    ClosePopups();
    pPopup->SetDirection(IsLayoutRTL() ? (kTKPopupLeft | kTKPopupBelow) : kTKPopupBelow);
    if (pPopup->PopupAt(ptScreen.x, ptScreen.y, prcExclude)) pPopup->PumpMessage();
  }
}

void CTKCommandBars::FillExpandPopup(CTKToolBar* pBar, CTKPopupBar* pPopup) {
  CTKDockBar* pDockBar = pBar ? pBar->GetDockBar() : nullptr;
  // A floating bar has no dock bar and so no row to collect from; the popup stays as it was.
  if (!pDockBar || !pPopup) return;
  // Every bar of the row hands over what did not fit.
  CArray<CTKToolBar*, CTKToolBar*> arrRow;
  pDockBar->GetRowBars(pDockBar->FindBar(pBar), arrRow);
  for (INT_PTR i = 0; i < arrRow.GetSize(); ++i) arrRow[i]->AddWrappedControlsTo(pPopup);
}

// ---- popup tracking ----

int CTKCommandBars::TrackPopupMenu(CTKPopupBar* pPopup, UINT nFlags, int x, int y, CWnd* pOwner,
                                   const CRect* prcExclude, CWnd* pNotifyWnd) {
  if (!pPopup) return FALSE;
  // The loop runs the owner's handlers, which may release the popup.
  const CTKRefPtr<CTKPopupBar> pKeepPopup(pPopup);
  // Null is possible here and is tested before use below.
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
  // Without TPM_RETURNCMD the result says whether the menu was shown. With it the result starts at
  // 0, meaning nothing chosen, and the popup writes the command through the pointer set next.
  int nResult = TRUE;
  if (nFlags & TPM_RETURNCMD) nResult = 0;
  pPopup->SetReturnCommand((nFlags & TPM_RETURNCMD) ? &nResult : nullptr, bRecurse);
  pPopup->SetRightButtonTracking((nFlags & TPM_RIGHTBUTTON) != 0);
  pPopup->SetNoNotify((nFlags & TPM_NONOTIFY) != 0);
  DWORD dwDirection = (nFlags & TPM_RIGHTALIGN) ? kTKPopupLeft : 0;
  // The flags translate one by one: right and bottom alignment together give kTKPopupLeft with
  // kTKPopupBottomAligned, and no flags give kTKPopupBelow alone.
  dwDirection |= (nFlags & TPM_BOTTOMALIGN) ? kTKPopupBottomAligned : kTKPopupBelow;
  pPopup->SetDirection(dwDirection);

  // A menu opened from a menu command keeps the menus it came from open.
  CTKMouseManager* pMouseManager = GetMouseManager();
  CTKMouseManager::CTrackArray locked;
  if (bRecurse) {
    // Menus without a lock are closed first, so the array collects just those that remain. Each
    // gets one more lock for the time of the nested menu: a count of 1 becomes 2 and returns to 1
    // at the end.
    pMouseManager->CloseUnlockedTracked();
    for (INT_PTR i = 0; i < pMouseManager->GetTrackedCount(); ++i) locked.Add(pMouseManager->GetTrackedBar(i));
    for (INT_PTR i = 0; i < locked.GetSize(); ++i) ++locked[i]->m_nLockCount;
  } else {
    pMouseManager->CloseAllTracked();
    ::ReleaseCapture();
  }

  // PumpMessage returns when the popup is done, by which time a chosen command is in nResult.
  if (pPopup->PopupAt(x, y, prcExclude)) pPopup->PumpMessage();
  else nResult = FALSE;
  // Nothing may write the result once this call returns.
  pPopup->SetReturnCommand(nullptr);

  // A menu may have closed during the loop, and the array holds plain pointers, so the manager is
  // asked whether the bar is still tracked before its lock count is read.
  for (INT_PTR i = 0; i < locked.GetSize(); ++i)
    if (pMouseManager->IsTracked(locked[i]) && locked[i]->m_nLockCount > 0) --locked[i]->m_nLockCount;
  return nResult;
}
