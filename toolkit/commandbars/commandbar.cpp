/*
 * Runs a command bar window: it paints a collection of controls, routes mouse input to them, and
 * keeps the hot control and the open popup as indexes into that collection, with -1 for none.
 * Tracking mode ties this together: opening a popup enters it and registers the bar with the mouse
 * and keyboard managers, and leaving it closes the popup and undoes both. What a bar does not hold
 * itself, such as its site, options or paint manager, is looked up through its parent bars. Layout
 * changes are only marked when they happen, and the idle cycle carries them out.
 */
#include "toolkit/commandbars/commandbar.h"

#include <climits>

#include "platform/framework/afxapp.h"
#include "platform/framework/afxdlg.h"
#include "platform/framework/afxmsg.h"
#include "platform/window/winuser.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbaranimation.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsinternal.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/keyboardmanager.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/scrollbase.h"
#include "toolkit/common/scopeddc.h"
#include "toolkit/common/tooltipcontext.h"

namespace {

// The frame's status-text messages.
constexpr UINT kSetMessageString = 0x362;
constexpr UINT kPopMessageString = 0x375;

// What WM_HELPHITTEST answers: a control's help id, else the bar's own id.
constexpr LRESULT kHelpHitControl = 0x10000;
constexpr LRESULT kHelpHitBar = 0x50000;

bool IsHelpMode() {
  CWinApp* pApp = AfxGetApp();
  return pApp && pApp->m_bHelpMode;
}

}  // namespace

IMPLEMENT_DYNAMIC(CTKCommandBar, CWnd)

BEGIN_MESSAGE_MAP(CTKCommandBar, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_NCMOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_NCHITTEST()
ON_WM_NCLBUTTONDOWN()
ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
ON_MESSAGE(WM_GETOBJECT, OnGetObject)
END_MESSAGE_MAP()

CTKCommandBar::CTKCommandBar() : m_pControls(CTKRefPtr<CTKControls>::Adopt(new CTKControls())) {
  EnableAutomation();
  // The collection points back at its bar, a link that CheckInvariants tests and SetControls
  // renews.
  m_pControls->SetParent(this);
  m_pAnimation = new CTKCommandBarAnimation(this);
}

CTKCommandBar::~CTKCommandBar() {
  // The flag is written through a pointer, so whoever keeps it can see that the bar is gone
  // without touching the bar.
  if (m_pAlive) *m_pAlive = false;
  // Tracking ends while the controls still exist, because leaving it closes the popup through
  // them. The qualified name keeps the call in this class, as a derived part is already destroyed
  // here.
  CTKCommandBar::SetTrackingMode(TKTrackingMode::Off);
  GetKeyboardManager()->RemoveKeyboardHook(this);
  GetMouseManager()->ForgetBar(this);
  if (m_pControls) {
    // Emptied and detached before the release: another reference could keep the collection alive,
    // and it must not point at a dead bar.
    m_pControls->RemoveAll();
    m_pControls->SetParent(nullptr);
    m_pControls.Reset();
  }
  m_pPaintManager.Reset();
  m_pImageManager.Reset();
  m_pToolTipContext.Reset();
  // The animation is a plain owned pointer, not a counted one, so it needs this explicit delete.
  delete m_pAnimation;
  m_pAnimation = nullptr;
}

// Returns TRUE only when the bar really enters or leaves tracking. bSelectFirst has two meanings:
// on the way in it picks the first control, on the way out it clears the selection.
BOOL CTKCommandBar::SetTrackingMode(TKTrackingMode mode, BOOL bSelectFirst, BOOL bKeyboard) {
  const bool entering = mode != TKTrackingMode::Off;
  // Going from one tracking mode to another only stores the new mode, so the hooks are not added
  // twice. Setting Off on a bar that is off does nothing, which lets teardown code call it freely.
  if ((IsTrackingMode() && entering) || m_tracking == mode) {
    m_tracking = mode;
    return FALSE;
  }
  // Stored before any call below, so code that comes back into the bar sees the new mode and a
  // nested call with the same mode returns at once.
  m_tracking = mode;
  if (entering) {
    if (m_barType == TKBarType::MenuBar)
      if (CWnd* pSite = GetSite(); pSite && pSite->GetSafeHwnd())
        ::SendMessage(pSite->GetSafeHwnd(), TK_CBM_MENUBARTRACKING, reinterpret_cast<WPARAM>(this), 0);
    m_bKeyboardSelect = bKeyboard;
    m_bMouseTracking = !bSelectFirst && !bKeyboard;
    if (m_bHideCaret) {
      HWND hwndCaret = ::GetFocus();
      if (!hwndCaret)
        if (CWnd* pSite = GetSite()) hwndCaret = pSite->GetSafeHwnd();
      // HideCaret calls add up and each needs its own ShowCaret, so the window is remembered only
      // when the hide succeeded.
      if (hwndCaret && ::HideCaret(hwndCaret)) m_hwndCaret = hwndCaret;
    }
    GetMouseManager()->TrackBar(this);
    GetKeyboardManager()->AddKeyboardHook(this);
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    // The search starts at -1, before the first index, and steps forward.
    if (bSelectFirst && m_pControls) SetSelected(m_pControls->GetNext(-1, +1), kTKSelectedKeyboard);
  } else {
    m_bKeyboardSelect = FALSE;
    m_bMouseTracking = FALSE;
    // Locks do not outlast tracking; a count left over would keep the hover and expand timers
    // blocked.
    m_nLockCount = 0;
    GetMouseManager()->UntrackBar(this);
    GetKeyboardManager()->RemoveKeyboardHook(this);
    SetPopupedControl(-1);
    if (bSelectFirst) SetSelected(-1);
    if (m_hwndCaret) {
      // The window may have been destroyed while the bar was tracking, so its handle is tested
      // before the caret is given back.
      if (::IsWindow(m_hwndCaret)) ::ShowCaret(m_hwndCaret);
      m_hwndCaret = nullptr;
    }
    Redraw(nullptr, TRUE);
    if (GetSafeHwnd() && ::GetFocus() == m_hWnd) {
      // The bar never keeps the focus once the user is done with it.
      const HWND hwndParent = ::GetParent(m_hWnd);
      const HWND hwndNext = hwndParent ? ::GetNextDlgTabItem(hwndParent, m_hWnd, FALSE) : nullptr;
      if (hwndNext && hwndNext != m_hWnd) ::SetFocus(hwndNext);
    }
  }
  // Cues and keyboard tips follow the bars in and out of tracking; a bar
  // being torn down has no command bars to tell.
  if (GetSafeHwnd())
    if (CTKCommandBars* pCommandBars = GetCommandBars()) pCommandBars->OnTrackingModeChanged(this, entering);
  return TRUE;
}

// Moves the highlight from one control to another; -1 clears it. FALSE means that the index was
// hot already or that the bar has no window. bKeyboard can carry a selection kind as well as a
// plain yes or no.
BOOL CTKCommandBar::SetSelected(int nSelected, BOOL bKeyboard) {
  if (nSelected == m_nSelected) return FALSE;
  m_bKeyboardSelect = bKeyboard;
  if (!GetSafeHwnd()) return FALSE;
  if (CTKControl* pPrevious = GetControl(m_nSelected)) {
    // A point outside every control tells the old one that the mouse has left it.
    pPrevious->OnMouseMove(CPoint(-1, -1));
    // The index changes before the old control is told, so code run from there already finds the
    // new selection.
    m_nSelected = nSelected;
    pPrevious->SetSelected(kTKSelectedNone);
  }
  // Needed again for the case where no control was hot before, as the block above is then skipped.
  m_nSelected = nSelected;
  if (nSelected == -1) {
    ::KillTimer(m_hWnd, kHoverTimerId);
    return TRUE;
  }
  if (CTKControl* pControl = GetControl(nSelected)) {
    if (bKeyboard) {
      EnsureVisible(pControl);
      // A value above kTKSelectedMouse is a selection kind and goes through unchanged; other
      // nonzero values become kTKSelectedKeyboard.
      pControl->SetSelected(bKeyboard > kTKSelectedMouse ? bKeyboard : kTKSelectedKeyboard);
    } else {
      pControl->SetSelected(kTKSelectedMouse);
    }
    // Child ids in accessibility events start at 1, because 0 stands for the object itself: index
    // 2 is announced as child 3.
    if (IsTrackingMode() && GetSafeHwnd()) ::NotifyWinEvent(EVENT_OBJECT_FOCUS, m_hWnd, OBJID_MENU, nSelected + 1);
  }
  // The bar holding the hot control.
  GetMouseManager()->SetRememberedBar(this);
  // Setting a timer with the same id starts its delay again, so sweeping over several controls
  // triggers the hover only where the mouse comes to rest. Keyboard selection starts no timer.
  if (!bKeyboard && m_bPopupOnHover && GetSafeHwnd()) ::SetTimer(m_hWnd, kHoverTimerId, kHoverDelay, nullptr);
  return TRUE;
}

void CTKCommandBar::OnTrackLost() { SetTrackingMode(TKTrackingMode::Off); }

void CTKCommandBar::ClearSelection() { SetSelected(-1); }

// Answers 1 for a screen point on the bar, else 0. A bar without a window is never hit.
int CTKCommandBar::HitTestScreenPoint(POINT ptScreen) const {
  if (!GetSafeHwnd()) return 0;
  RECT rc{};
  ::GetWindowRect(m_hWnd, &rc);
  if (!::PtInRect(&rc, ptScreen)) return 0;
  // A popup window can have a shape, so a point in its rectangle may still lie outside it.
  if (m_barPosition == TKBarPosition::Popup) {
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    // Without a window region the call reports an error, and the rectangle test alone decides.
    // Region coordinates start at the window's corner: screen x 105 with the window's left at 100
    // is tested as 5.
    const int kind = ::GetWindowRgn(m_hWnd, region);
    const bool outside = (kind == SIMPLEREGION || kind == COMPLEXREGION) &&
                         !::PtInRegion(region, ptScreen.x - rc.left, ptScreen.y - rc.top);
    ::DeleteObject(region);
    if (outside) return 0;
  }
  return 1;
}

void CTKCommandBar::OnFinalRelease() {
  // Leaving tracking on the way out holds and releases the bar again: that
  // release reaches zero once more and must not delete it a second time.
  if (m_bDeleting) return;
  m_bDeleting = true;
  // The window goes first, so that OnDestroy runs while the object is still whole.
  if (GetSafeHwnd()) DestroyWindow();
  delete this;
}

// ---- controls ----

void CTKCommandBar::SetControls(CTKControls* pControls) {
  if (pControls == m_pControls.Get()) return;
  if (m_pControls) m_pControls->SetParent(nullptr);
  // Adopt takes over the caller's reference instead of adding one, as it does for the new
  // collection in the constructor.
  m_pControls = CTKRefPtr<CTKControls>::Adopt(pControls);
  if (m_pControls) m_pControls->SetParent(this);
  // The hot and open indexes belonged to the old collection and must not be used on the new one.
  OnControlsChanged();
}

int CTKCommandBar::GetControlCount() const { return m_pControls ? m_pControls->GetCount() : 0; }

CTKControl* CTKCommandBar::GetControl(int nIndex) const { return m_pControls ? m_pControls->GetAt(nIndex) : nullptr; }

// Closes the open popup, then opens the one at nPopuped; -1 only closes. The index is always set
// or cleared before the control is told, so a nested call does not repeat the work.
BOOL CTKCommandBar::SetPopupedControl(int nPopuped, BOOL bKeyboard) {
  if (nPopuped == m_nPopuped) return FALSE;
  if (m_nPopuped != -1) {
    CTKControl* pOpen = GetControl(m_nPopuped);
    // With the index already cleared, a nested request to close returns at the first test.
    m_nPopuped = -1;
    if (pOpen) pOpen->SetPopuped(FALSE);
  }
  if (nPopuped == -1) return TRUE;
  CTKControl* pControl = GetControl(nPopuped);
  // A missing or disabled control is refused only here, after the previous popup has closed, so
  // the bar ends with none open.
  if (!pControl || pControl->GetEnabled() == 0) return FALSE;
  m_nPopuped = nPopuped;
  // On a bar that already tracks this only changes the mode. On an idle bar it installs the mouse
  // and keyboard handling that the popup needs.
  SetTrackingMode(TKTrackingMode::PopupOpen, FALSE, bKeyboard);
  SetSelected(nPopuped, bKeyboard);
  // The two calls above send messages to the site and the controls, and one of those may have
  // ended tracking. The popup must not open then, so the index and the highlight are taken back.
  if (!IsTrackingMode()) {
    m_nPopuped = -1;
    SetSelected(-1);
    return FALSE;
  }
  // Opening runs application code that may release the bar.
  const CTKRefPtr holdSelf(this);
  const BOOL bOpened = pControl->SetPopuped(TRUE);
  // A control may decline to open; the index must not name a popup that is not there.
  if (!bOpened) m_nPopuped = -1;
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (bOpened && pCommandBars && pCommandBars->GetCommandBarsOptions()->bShowFullAfterDelay && GetSafeHwnd())
    ::SetTimer(m_hWnd, kExpandTimerId, kExpandDelay, nullptr);
  return bOpened;
}

// To be called whenever the collection changes. Indexes may now name other controls, so the
// selection and popup indexes return to -1 and a layout is requested. The result is always -1.
int CTKCommandBar::OnControlsChanged() {
  if (CTKCommandBars* pCommandBars = GetCommandBars()) pCommandBars->HideKeyboardTipsOf(this);
  DelayLayout();
  // The hot control loses its highlight with the selection; its index may
  // have moved, so every control still marked is cleared.
  m_nSelected = -1;
  // The collection and its count are read again at each turn, because clearing a highlight calls
  // into the control.
  for (int i = 0; m_pControls && i < m_pControls->GetCount(); ++i)
    if (CTKControl* pControl = m_pControls->GetAt(i); pControl->GetSelected() != kTKSelectedNone)
      pControl->SetSelected(kTKSelectedNone);
  m_nPopuped = -1;
  return -1;
}

// Tells the site, the help id and the status line about a highlight that comes or goes. On the way
// out the site gets a null control and the help id becomes 0.
void CTKCommandBar::OnControlSelected(BOOL bSelected, CTKControl* pControl) {
  if (CWnd* pSite = GetSite(); pSite && pSite->GetSafeHwnd())
    ::SendMessage(pSite->GetSafeHwnd(), TK_CBM_CONTROLSELECTED,
                  reinterpret_cast<WPARAM>(bSelected ? pControl : nullptr), 0);
  if (CTKCommandBars* pCommandBars = GetCommandBars())
    pCommandBars->SetHelpId(bSelected && pControl ? pControl->GetHelpId() : 0);
  // While m_nStatusControl names this control, its selection leaves the status text alone.
  // Deselecting it ends the exception, and so does a change on another control.
  const bool bStatusControl = pControl && m_nStatusControl != -1 && pControl->GetIndex() == m_nStatusControl;
  if (bStatusControl) {
    if (!bSelected) m_nStatusControl = -1;
    return;
  }
  m_nStatusControl = -1;
  SetStatusText(bSelected && pControl ? pControl->GetDescription() : CString());
}

// An empty text brings back the frame's idle message instead of leaving the line blank.
void CTKCommandBar::SetStatusText(const CString& strText) {
  CTKCommandBars* pCommandBars = GetCommandBars();
  // The option exists only with command bars; a bar without them shows its descriptions.
  if (pCommandBars && !pCommandBars->GetCommandBarsOptions()->bShowStatusBarDescriptions) return;
  CWnd* pSite = pCommandBars && pCommandBars->GetSite() ? pCommandBars->GetSite() : GetSite();
  if (!pSite || !pSite->GetSafeHwnd()) return;
  if (!strText.IsEmpty())
    ::SendMessage(pSite->GetSafeHwnd(), kSetMessageString, 0, reinterpret_cast<LPARAM>(strText.GetString()));
  else ::SendMessage(pSite->GetSafeHwnd(), kPopMessageString, AFX_IDS_IDLEMESSAGE, 0);
}

// ---- the chain up to the command bars ----

CTKCommandBars* CTKCommandBar::GetCommandBars() const {
  // The walk begins with this bar, so its own pointer wins over a parent's. A popup without one
  // uses that of the bar it hangs from.
  for (const CTKCommandBar* pBar = this; pBar; pBar = pBar->GetParentCommandBar())
    if (pBar->m_pCommandBars) return pBar->m_pCommandBars;
  return nullptr;
}

CTKCommandBar* CTKCommandBar::GetTopParentBar() const {
  // A bar without a parent is its own top bar, so the result is never null.
  auto* pBar = const_cast<CTKCommandBar*>(this);
  while (CTKCommandBar* pParent = pBar->GetParentCommandBar()) pBar = pParent;
  return pBar;
}

BOOL CTKCommandBar::IsCustomizeMode() const {
  CTKCommandBars* pCommandBars = GetCommandBars();
  return pCommandBars && pCommandBars->IsCustomizeMode();
}

// Tries the command bars' site, then the top bar's m_pOwner, then its window's owner or parent,
// and last the main window. Even that can be null, so callers test the result.
CWnd* CTKCommandBar::GetSite() const {
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (pCommandBars && pCommandBars->GetSite()) return pCommandBars->GetSite();
  CTKCommandBar* pTop = GetTopParentBar();
  if (pTop->m_pOwner) return pTop->m_pOwner;
  if (HWND hwnd = pTop->GetSafeHwnd()) {
    HWND hwndOwner = ::GetWindow(hwnd, GW_OWNER);
    // A child window has no owner, so its parent is taken instead.
    if (!hwndOwner) hwndOwner = ::GetParent(hwnd);
    if (hwndOwner) return CWnd::FromHandle(hwndOwner);
  }
  return AfxGetMainWnd();
}

// Finds the window that command updates go to. Unlike GetSite it asks each bar on the way up, so a
// popup's own m_pNotifyWnd comes before that of the bar below it.
CWnd* CTKCommandBar::GetOwnerWindow() const {
  for (const CTKCommandBar* pBar = this; pBar; pBar = pBar->GetParentCommandBar()) {
    if (pBar->m_pNotifyWnd) return pBar->m_pNotifyWnd;
    if (HWND hwnd = pBar->GetSafeHwnd())
      if (HWND hwndOwner = ::GetWindow(hwnd, GW_OWNER)) return CWnd::FromHandle(hwndOwner);
  }
  return GetSite();
}

// The bar's own manager comes first, then the command bars', and the top bar's only when there are
// no command bars; the shared current one is the last resort.
CTKBarPaintManager* CTKCommandBar::GetPaintManager() const {
  if (m_pPaintManager) return m_pPaintManager.Get();
  if (CTKCommandBars* pCommandBars = GetCommandBars()) return pCommandBars->GetPaintManager();
  CTKCommandBar* pTop = GetTopParentBar();
  if (pTop->m_pPaintManager) return pTop->m_pPaintManager.Get();
  return CTKBarPaintManager::GetCurrent();
}

void CTKCommandBar::SetPaintManager(CTKBarPaintManager* pPaintManager) {
  if (pPaintManager == m_pPaintManager.Get()) return;
  // Takes over the caller's reference. Passing null drops the bar's own manager, and
  // GetPaintManager goes back to its search.
  m_pPaintManager = CTKRefPtr<CTKBarPaintManager>::Adopt(pPaintManager);
  if (m_pPaintManager) m_pPaintManager->RefreshMetrics();
}

CTKImageManager* CTKCommandBar::GetImageManager() const {
  if (m_pImageManager) return m_pImageManager.Get();
  if (CTKCommandBars* pCommandBars = GetCommandBars()) return pCommandBars->GetImageManager();
  CTKCommandBar* pTop = GetTopParentBar();
  if (pTop->m_pImageManager) return pTop->m_pImageManager.Get();
  return CTKImageManager::GetDefault();
}

void CTKCommandBar::SetImageManager(CTKImageManager* pImageManager) {
  if (pImageManager == m_pImageManager.Get()) return;
  m_pImageManager = CTKRefPtr<CTKImageManager>::Adopt(pImageManager);
}

BOOL CTKCommandBar::IsKeyboardCuesVisible() const {
  CTKCommandBars* pCommandBars = GetCommandBars();
  // A bar without command bars has nobody to switch the cues off, so they stay visible.
  return pCommandBars ? pCommandBars->IsKeyboardCuesVisible() : TRUE;
}

int CTKCommandBar::GetKeyboardTipsLevel() const {
  CTKCommandBars* pCommandBars = GetCommandBars();
  // Only the bar that shows the tips now has a level; the others answer 0, even under the same
  // command bars.
  return pCommandBars && pCommandBars->GetKeyboardTipsBar() == this ? pCommandBars->GetKeyboardTipsLevel() : 0;
}

// ---- sizes and settings ----

CSize CTKCommandBar::GetIconSize() const {
  // A size of (0, 0) means not set, here and in the options, and passes the choice on to the next
  // source.
  if (m_szIcons != CSize(0, 0)) return m_szIcons;
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (!pCommandBars) return CSize(16, 16);
  const CTKCommandBarsOptions* pOptions = pCommandBars->GetCommandBarsOptions();
  // Popups are decided before the large icon option is read, so it has no effect on them.
  if (m_barType == TKBarType::Popup)
    return pOptions->szPopupIcons != CSize(0, 0) ? pOptions->szPopupIcons : GetAutoIconSize(FALSE);
  // A bar with its own button size keeps small icons: large ones would
  // not fit its buttons.
  if (pOptions->bLargeIcons && m_szButtons == CSize(0, 0))
    return pOptions->szLargeIcons != CSize(0, 0) ? pOptions->szLargeIcons : GetAutoIconSize(TRUE);
  return pOptions->szIcons != CSize(0, 0) ? pOptions->szIcons : GetAutoIconSize(FALSE);
}

CSize CTKCommandBar::GetButtonSize() const {
  if (m_szButtons != CSize(0, 0)) return m_szButtons;
  const CSize szIcon = GetIconSize();
  // Leaves 3 pixels on each side of the icon: 16 by 16 gives a button of 22 by 22.
  return CSize(szIcon.cx + 6, szIcon.cy + 6);
}

void CTKCommandBar::ModifyFlags(DWORD dwAdd, DWORD dwRemove) {
  // Removal is applied last and wins for a flag in both masks: flags 1, add 2 and remove 3 leave
  // 0.
  const DWORD dwFlags = (m_dwFlags | dwAdd) & ~dwRemove;
  if (dwFlags == m_dwFlags) return;
  m_dwFlags = dwFlags;
  DelayLayout();
}

// Gives the large size whether or not large icons are switched on. With 16 by 16 as the base, no
// button size, no fixed large size and bAutomatic off, the result is 32 by 32.
CSize CTKCommandBar::GetLargeIconSize(BOOL bAutomatic) const {
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (!pCommandBars) return m_szIcons != CSize(0, 0) ? CSize(m_szIcons.cx * 2, m_szIcons.cy * 2) : CSize(32, 32);
  const CTKCommandBarsOptions* pOptions = pCommandBars->GetCommandBarsOptions();
  const CSize szBase = m_szIcons != CSize(0, 0)           ? m_szIcons
                       : pOptions->szIcons != CSize(0, 0) ? pOptions->szIcons
                                                          : CSize(16, 16);
  // A bar with its own button size has no room for larger icons, as in GetIconSize.
  if (m_szButtons != CSize(0, 0)) return szBase;
  if (pOptions->szLargeIcons != CSize(0, 0)) return pOptions->szLargeIcons;
  if (bAutomatic) {
    if (CTKBarPaintManager* pPaintManager = GetPaintManager()) return pPaintManager->GetIconSize(TRUE);
  }
  return CSize(szBase.cx * 2, szBase.cy * 2);
}

void CTKCommandBar::SetSpacing(int nHorizontal, int nVertical) {
  if (nHorizontal == m_nHorizontalSpacing && nVertical == m_nVerticalSpacing) return;
  m_nHorizontalSpacing = nHorizontal;
  m_nVerticalSpacing = nVertical;
  DelayLayout();
}

void CTKCommandBar::SetShowGripper(BOOL bShow) {
  const DWORD dwStyle = bShow ? (m_dwStyle | kTKBarStyleShowGripper) : (m_dwStyle & ~kTKBarStyleShowGripper);
  if (dwStyle == m_dwStyle) return;
  m_dwStyle = dwStyle;
  DelayLayout();
}

void CTKCommandBar::SetReturnCommand(int* pReturnCommand, BOOL bRecursive) {
  // The address is kept, not the value, so the caller's variable must stay alive while the bar can
  // still use it. PumpMessage clears it when the program quits.
  m_pReturnCmd = pReturnCommand;
  m_bRecursePopup = bRecursive;
}

BOOL CTKCommandBar::IsVisible() const { return FALSE; }

// ---- the idle cycle ----

void CTKCommandBar::UnlockRedraw() {
  // The count stops at 0; a surplus unlock would otherwise cancel the next lock.
  if (m_nLockRedraw > 0) --m_nLockRedraw;
}

void CTKCommandBar::Redraw(const CRect* pRect, BOOL bAnimate) {
  if (m_nLockRedraw > 0) {
    // The request is kept for the idle cycle. Unlocking by itself draws nothing.
    DelayRedraw();
    return;
  }
  // Only a redraw of the whole bar settles the pending one; after a partial one the rest may still
  // be out of date.
  if (!pRect) m_dwLayoutState &= ~kTKBarRedrawPending;
  if (!m_pAnimation) return;
  if (GetSafeHwnd() && IsVisible()) m_pAnimation->RedrawRect(pRect, bAnimate);
  // What a hidden bar would have shown is out of date once it shows again.
  else m_pAnimation->DeleteCache();
}

void CTKCommandBar::OnIdleUpdate() {
  // A hidden bar keeps its pending marks and catches up at the first idle after it shows.
  if (!GetSafeHwnd() || !::IsWindowVisible(m_hWnd)) return;
  // This step and the next can hide, enable or rename controls, so they run before the layout,
  // which then takes in their changes in the same cycle.
  UpdateDocTemplateControls();
  UpdateCommandUI();
  if (IsRedrawPending()) Redraw(nullptr);
  if (IsLayoutDirty()) {
    OnRecalcLayout();
    m_dwLayoutState &= ~kTKBarLayoutDirty;
  }
}

// Finds where a dragged control would land: the control whose centre is nearest along the bar's
// direction, the side of it, and the marker to draw. With centres at 20 and 60 and the point at 45
// the distances are 25 and 15, so the result is index 1, and before it since 45 is less than 60.
void CTKCommandBar::FindInsertPosition(CTKControl* pDragged, CPoint point, CRect& rcMarker, int& nIndex, BOOL& bAfter) {
  constexpr int kMarker = 6;
  const bool bVertical =
      m_barType == TKBarType::Popup || TKIsVertical(m_barPosition);
  int nBest = -1;
  int nBestDistance = INT_MAX;
  BOOL bBestAfter = FALSE;
  for (int i = 0; i < GetControlCount(); ++i) {
    CTKControl* pControl = GetControl(i);
    if (!pControl->IsVisible() || !pControl->IsCustomizable()) continue;
    const CRect rc = pControl->GetRect();
    const CRect rcRow = pControl->GetRowRect();
    if (m_bMultiLine) {
      // Only the row (column) under the point takes part.
      if (!bVertical && (point.y < rcRow.top || point.y >= rcRow.bottom)) continue;
      if (bVertical && (point.x < rcRow.left || point.x >= rcRow.right)) continue;
    } else if (pControl->GetWrap()) {
      // A new row below, or a new column to the right, of the point ends
      // the search; a column the point reaches starts the race again.
      if (!bVertical && point.y < rcRow.top) break;
      if (bVertical && point.x < rcRow.left) break;
      if (bVertical) nBestDistance = INT_MAX;
    }
    const int nCentre = bVertical ? rc.CenterPoint().y : rc.CenterPoint().x;
    const int nPoint = bVertical ? point.y : point.x;
    const int nDistance = nPoint > nCentre ? nPoint - nCentre : nCentre - nPoint;
    // On a tie the earlier control wins. A point exactly on a centre counts as before the control.
    if (nDistance < nBestDistance) {
      nBestDistance = nDistance;
      nBest = i;
      bBestAfter = nPoint > nCentre;
    }
  }
  nIndex = nBest;
  bAfter = nBest == -1 ? TRUE : bBestAfter;
  // No control took part, as on an empty bar. The marker then stands at the start: in a client
  // area 30 high it covers x from 2 to 8 and y from 2 to 28. A ribbon gets none.
  if (nBest == -1) {
    CRect rcClient;
    if (GetSafeHwnd()) GetClientRect(&rcClient);
    rcMarker = m_barType == TKBarType::Ribbon ? CRect() : CRect(2, 2, 2 + kMarker, rcClient.Height() - 2);
    return;
  }
  CTKControl* pWinner = GetControl(nBest);
  // Dropping a control on itself moves nothing, and an empty marker is not drawn.
  if (pWinner == pDragged) {
    rcMarker.SetRectEmpty();
    return;
  }
  const CRect rc = pWinner->GetRect();
  const CTKControl* pNext = GetControl(nBest + 1);
  // After the last control of the bar, a group or a row the marker is drawn inside the control's
  // edge instead of past it. With a right edge at 80 it covers 74 to 80 there, and 80 to 86
  // otherwise.
  const bool bClosing = !pNext || pNext->GetBeginGroup() || (!bVertical && pNext->GetWrap());
  if (bVertical) {
    const int y = !bAfter ? rc.top : bClosing ? rc.bottom - kMarker : rc.bottom;
    rcMarker = CRect(rc.left, y, rc.right, y + kMarker);
  } else {
    const int x = !bAfter ? rc.left : bClosing ? rc.right - kMarker : rc.right;
    rcMarker = CRect(x, rc.top, x + kMarker, rc.bottom);
  }
}

void CTKCommandBar::UpdateDocTemplateControls() {
  CTKCommandBars* pCommandBars = GetCommandBars();
  const UINT nTemplate = pCommandBars ? pCommandBars->GetActiveDocTemplate() : 0;
  // Without an active template the hide flags stay as they are.
  if (nTemplate == 0) return;
  BOOL bChanged = FALSE;
  for (int i = 0; i < GetControlCount(); ++i) {
    CTKControl* pControl = GetControl(i);
    // The collection can hold a control whose parent is another bar; this bar leaves its flags
    // alone.
    if (pControl->GetParent() != this) continue;
    // Lookup needs somewhere to put the value, but only whether the template was found counts.
    UINT nValue = 0;
    // An assigned list hides the control for templates that are not in it, an excluded list for
    // those that are. An empty list sets no condition.
    if (!pControl->GetDocTemplatesAssigned().IsEmpty())
      bChanged |=
          pControl->SetHideFlag(kTKHideDocTemplate, !pControl->GetDocTemplatesAssigned().Lookup(nTemplate, nValue));
    if (!pControl->GetDocTemplatesExcluded().IsEmpty())
      bChanged |=
          pControl->SetHideFlag(kTKHideDocTemplate, pControl->GetDocTemplatesExcluded().Lookup(nTemplate, nValue));
  }
  // One layout request covers all the controls, and none is made when no flag changed.
  if (bChanged) DelayLayout();
}

// Asks the application for the state of each control. Every request goes to the bar's own handlers
// first, under the general code and then under the command's id, and to the owner window only when
// neither handled it.
void CTKCommandBar::UpdateCommandUI() {
  CWnd* pOwner = GetOwnerWindow();
  if (!GetSafeHwnd() || !pOwner) return;
  CTKCommandBars* pCommandBars = GetCommandBars();
  const BOOL bDisableIfNoHandler =
      pCommandBars ? pCommandBars->GetCommandBarsOptions()->bDisableCommandIfNoHandler : TRUE;
  const BOOL bCustomize = IsCustomizeMode();
  const BOOL bNoNotify = GetTopParentBar()->IsNoNotify();
  CCommandBarCmdUI cmdUI;
  cmdUI.m_pOther = this;
  for (int i = 0; i < GetControlCount(); ++i) {
    CTKControl* pControl = GetControl(i);
    if (!pControl->IsVisible(kTKHideGeneric | kTKHideScroll | kTKHideExpand)) continue;
    // Runs before the next test, so controls that take no command updates still get their idle
    // call.
    pControl->OnIdleUpdate();
    if (bNoNotify || (pControl->GetFlags() & kTKControlFlagManualUpdate)) continue;
    cmdUI.m_pControl = pControl;
    cmdUI.m_nID = static_cast<UINT>(pControl->GetID());
    cmdUI.m_nIndex = static_cast<UINT>(i);
    cmdUI.m_nIndexMax = static_cast<UINT>(GetControlCount());
    // One object serves all controls, so what the previous handler changed must be forgotten, or
    // Enable would misjudge the check state.
    cmdUI.m_bEnableChanged = FALSE;
    cmdUI.m_bCheckChanged = FALSE;
    if (OnCmdMsg(0, kUpdateCommandUICode, &cmdUI, nullptr)) continue;
    if (OnCmdMsg(cmdUI.m_nID, CN_UPDATE_COMMAND_UI, &cmdUI, nullptr)) continue;
    // In customise mode the owner is not asked and controls are enabled instead, except those that
    // follow an action.
    if (!bCustomize) cmdUI.DoUpdate(pOwner, bDisableIfNoHandler);
    else if (pControl->GetEnabled() != kTKEnabledFollowAction) pControl->SetEnabled(TRUE);
  }
  // Covers real child windows on the bar, such as dialog buttons, which are not in the collection.
  UpdateDialogControls(pOwner, bDisableIfNoHandler);
}

void CTKCommandBar::CCommandBarCmdUI::Enable(BOOL bOn) {
  m_bEnableChanged = TRUE;
  if (!m_pControl) return;
  // With an action behind it, the control is not enabled directly: on means following the action's
  // state again, and off overrides it. Its check mark is left alone.
  if (m_pControl->GetAction()) {
    m_pControl->SetEnabled(bOn ? kTKEnabledFollowAction : 0);
    return;
  }
  m_pControl->SetEnabled(bOn);
  // Disabling also clears the check mark, unless the handler has set one in this pass. SetCheck(1)
  // followed by Enable(FALSE) therefore keeps the mark.
  if (!bOn && !m_bCheckChanged) m_pControl->SetChecked(0);
}

void CTKCommandBar::CCommandBarCmdUI::SetCheck(int nCheck) {
  m_bCheckChanged = TRUE;
  if (m_pControl) m_pControl->SetChecked(nCheck);
}

void CTKCommandBar::CCommandBarCmdUI::SetText(LPCTSTR lpszText) {
  if (m_pControl) m_pControl->SetCaption(lpszText ? CString(lpszText) : CString());
}

#ifndef NDEBUG
// Returns the text of the first broken rule. The collection is tested for null first, since the
// later tests use it, and its own check comes last.
std::string CTKCommandBar::CheckInvariants() const {
  if (!m_pControls) return "the bar has no collection";
  if (m_pControls->GetParent() != this) return "the bar's collection has another parent";
  if (m_nPopuped != -1 && !GetControl(m_nPopuped)) return "the open popup is no control of the bar";
  return m_pControls->CheckInvariants();
}
#endif

// ---- the window ----

LRESULT CTKCommandBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The tip context sees each message before the bar handles it, because handling may destroy the
  // window.
  if (m_pToolTipContext && GetSafeHwnd()) m_pToolTipContext->RelayToolTipMessage(this, message, wParam, lParam);
  return CWnd::WindowProc(message, wParam, lParam);
}

void CTKCommandBar::SetToolTipContext(CTKToolTipContext* pContext) {
  if (pContext == m_pToolTipContext.Get()) return;
  // This constructor adds a reference, where the manager setters adopt the caller's; the caller
  // keeps its own here.
  m_pToolTipContext = CTKRefPtr<CTKToolTipContext>(pContext);
}

CTKControl* CTKCommandBar::HitTestControl(CPoint point) const {
  return m_pControls ? m_pControls->HitTest(point) : nullptr;
}

BOOL CTKCommandBar::IsMouseLocked() const { return !m_bMouseLockExempt && GetMouseManager()->IsMouseMoveLocked(); }

int CTKCommandBar::OnCreate(LPCREATESTRUCT) {
  const int nResult = static_cast<int>(Default());
  // An answer of -1 stops the creation of the window, so nothing may be registered for it.
  if (nResult == -1) return -1;
  // Bars of their own show the framework's tips; popups have none.
  if (!GetCommandBars() && m_barType != TKBarType::Popup && m_barPosition != TKBarPosition::List) EnableToolTips(TRUE);
  // Every bar but a combo's list takes customise drops.
  if (CTKCommandBars* pCommandBars = GetCommandBars(); pCommandBars && m_barPosition != TKBarPosition::List)
    pCommandBars->GetDragTracker()->Register(this);
  return nResult;
}

void CTKCommandBar::OnDestroy() {
  // Comes first because leaving tracking still needs the window, for the focus and for telling the
  // command bars.
  SetTrackingMode(TKTrackingMode::Off);
  // No tip may go on pointing at this bar or its controls, nor a drag at it.
  if (CTKCommandBars* pCommandBars = GetCommandBars()) {
    pCommandBars->HideKeyboardTipsOf(this);
    pCommandBars->GetDragTracker()->Unregister(this);
  }
  if (GetSafeHwnd()) {
    ::KillTimer(m_hWnd, kHoverTimerId);
    ::KillTimer(m_hWnd, kExpandTimerId);
  }
  // Only the cached content goes here; the animation object itself lives until the destructor.
  if (m_pAnimation) {
    m_pAnimation->DeleteCache();
    m_pAnimation->RemoveAll();
  }
  Default();
}

void CTKCommandBar::OnPaint() {
  // Constructing the paint DC validates the window. Without it Windows would send WM_PAINT again
  // and again, so it is made even when there is nothing to draw with.
  CPaintDC paintDC(this);
  if (m_pAnimation) m_pAnimation->OnPaint(&paintDC);
}

LRESULT CTKCommandBar::OnPrintClient(WPARAM wParam, LPARAM) {
  CRect rcClient;
  GetClientRect(&rcClient);
  // Printing draws straight into the DC passed in wParam and goes round the animation that OnPaint
  // uses.
  DrawCommandBar(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), rcClient);
  return TRUE;
}

// Reports the background as erased, since DrawCommandBar fills it; a separate erase would flicker.
BOOL CTKCommandBar::OnEraseBkgnd(CDC*) { return TRUE; }

CRect CTKCommandBar::GetBorders() {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  return pPaintManager ? pPaintManager->GetCommandBarBorders(this) : CRect();
}

void CTKCommandBar::FillCommandBarEntry(CDC* pDC) {
  if (CTKBarPaintManager* pPaintManager = GetPaintManager()) pPaintManager->FillCommandBarEntry(pDC, this);
}

// Draws from back to front: background, gripper, separators and controls, then the insert marker,
// so that the marker stays on top.
void CTKCommandBar::DrawCommandBar(CDC* pDC, CRect rcClipBox) {
  if (!pDC || !pDC->GetSafeHdc()) return;
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  // A control's drawing may change the look; this one lives until the end.
  const CTKRefPtr<CTKBarPaintManager> hold(pPaintManager);
  FillCommandBarEntry(pDC);
  if (!pPaintManager) return;
  if (GetShowGripper() || m_barPosition == TKBarPosition::Floating)
    pPaintManager->DrawCommandBarGripper(pDC, this, TRUE);
  pDC->SetBkMode(TRANSPARENT);
  CTKFontDC font(pDC, pPaintManager->GetCommandBarFont(this));
  CTKCommandBars* pCommandBars = GetCommandBars();
  CTKControl* pCustomizeSelection =
      pCommandBars && pCommandBars->IsCustomizeMode() ? pCommandBars->GetDragControl() : nullptr;
  // Only visible controls count, so when those before a group are hidden, no separator stands
  // alone at the start of the bar.
  BOOL bFirst = TRUE;
  for (int i = 0; i < GetControlCount(); ++i) {
    CTKControl* pControl = GetControl(i);
    if (pControl->GetParent() != this || !pControl->IsVisible()) continue;
    if (pControl->GetBeginGroup() && !bFirst) pPaintManager->DrawCommandBarSeparator(pDC, this, pControl, TRUE);
    bFirst = FALSE;
    const CRect rcControl = pControl->GetRect();
    CRect rcMeet;
    // Controls outside the clip box are not drawn. The separators and the customise frame do not
    // take this test.
    if (rcMeet.IntersectRect(&rcClipBox, &rcControl)) pControl->Draw(pDC);
    if (pControl == pCustomizeSelection) {
      // Two frames, one pixel apart, make a border 2 pixels thick.
      CRect rc(rcControl);
      pDC->Draw3dRect(&rc, RGB(0, 0, 0), RGB(0, 0, 0));
      rc.DeflateRect(1, 1);
      pDC->Draw3dRect(&rc, RGB(0, 0, 0), RGB(0, 0, 0));
    }
  }
  if (pCommandBars && pCommandBars->IsCustomizeMode() && !m_rcMarker.IsRectEmpty()) DrawInsertMarker(pDC);
}

void CTKCommandBar::OnTimer(UINT_PTR nIDEvent) {
  Default();
  switch (nIDEvent) {
    // While popups are blocked the timer is left running and tries again at the next tick. Once
    // they are free it is stopped and fires just once.
    case kHoverTimerId: {
      // A modal loop of a bar, or a bar locked open, leaves the popups alone.
      if (m_nLockCount > 0 || GetMouseManager()->IsSuspended()) return;
      ::KillTimer(m_hWnd, kHoverTimerId);
      if (CTKControl* pSelected = GetControl(m_nSelected)) pSelected->OnMouseHover();
      return;
    }
    case kExpandTimerId: {
      if (m_nLockCount > 0) return;
      ::KillTimer(m_hWnd, kExpandTimerId);
      // Much can change during the delay, so the popup must still be open, still be the hot
      // control and still lie under the cursor.
      CTKControl* pOpen = GetControl(m_nPopuped);
      if (!pOpen || m_nPopuped != m_nSelected || pOpen->GetType() != TKControlType::Popup || !pOpen->GetPopuped())
        return;
      CPoint ptCursor;
      ::GetCursorPos(&ptCursor);
      ScreenToClient(&ptCursor);
      if (!pOpen->GetRect().PtInRect(ptCursor)) return;
      if (auto* pPopupBar = dynamic_cast<CTKPopupBar*>(pOpen->GetCommandBar())) pPopupBar->ExpandBar();
      return;
    }
    case kKeyboardTipsTimerId: {
      ::KillTimer(m_hWnd, kKeyboardTipsTimerId);
      // Set when the tips went away while this bar still tracks: the
      // innermost bar shows its own again.
      CTKCommandBars* pCommandBars = GetCommandBars();
      CTKMouseManager* pMouseManager = GetMouseManager();
      const INT_PTR nTracked = pMouseManager->GetTrackedCount();
      // The innermost bar is the last in the tracked list: with three bars it is index 2. Tips
      // already on show are not started over.
      if (pCommandBars && nTracked > 0 && pMouseManager->GetTrackedBar(nTracked - 1) == this &&
          pCommandBars->GetKeyboardTipCount() == 0)
        pCommandBars->ShowKeyboardTips(this, 1);
      return;
    }
    case kAnimationTimerId:
      if (m_pAnimation) m_pAnimation->OnAnimate();
      return;
    case CTKScrollBase::kAnimationTimerId: {
      // The self-drawn scroll bars of controls animate on the bar's timer;
      // it stops once none of them animates.
      bool bAnimating = false;
      for (int i = 0; i < GetControlCount(); ++i)
        if (auto* pScroll = dynamic_cast<CTKScrollBase*>(GetControl(i)); pScroll && pScroll->m_bAnimation) {
          bAnimating = true;
          pScroll->OnScrollAnimationStep();
        }
      if (!bAnimating) ::KillTimer(m_hWnd, CTKScrollBase::kAnimationTimerId);
      return;
    }
    default:
      return;
  }
}

void CTKCommandBar::OnMouseMove(UINT, CPoint point) {
  if (!GetSafeHwnd() || !m_pControls) return;
  CTKMouseManager* pMouseManager = GetMouseManager();
  // Another bar's popups are tracked, or this bar is locked open.
  if (pMouseManager->IsMouseLocked(this)) return;
  // Outside tracking, a bar that is no popup lights up only while its owner is in the foreground.
  if (!IsTrackingMode() && m_barPosition != TKBarPosition::Popup && !CTKMouseManager::IsOwnerForeground(this)) return;
  if (IsMouseLocked()) return;
  if (IsCustomizeMode()) {
    // Only the customise selection's edges show the resize cursor.
    CTKControl* pSelection = GetCommandBars()->GetDragControl();
    if (pSelection && pSelection->GetParent() == this) pSelection->SetCustomizeResizeCursor(point);
    return;
  }
  // Without popups on hover, the highlight stays on the control whose popup is open.
  if (m_nPopuped != -1 && !m_bPopupOnHover) return;
  int nTarget = -1;
  if (CTKControl* pControl = m_pControls->HitTest(point)) {
    // Windows sends WM_MOUSELEAVE only on request, and OnMouseLeave depends on it to clear the
    // highlight.
    pMouseManager->WatchMouseLeave(m_hWnd);
    // The control may run a handler that empties the bar.
    const CTKRefPtr holdControl(pControl);
    pControl->OnMouseMove(point);
    // If the handler took the control off this bar, its index means nothing here and the highlight
    // is cleared.
    nTarget = pControl->GetParent() == this ? pControl->GetIndex() : -1;
  } else if ((IsTrackingMode() && !IsPopupBar()) || m_nPopuped != -1 || m_bKeyboardSelect) {
    // Over a gap between controls, a tracking bar, an open popup or a keyboard choice keeps its
    // hot control; otherwise -1 clears it.
    nTarget = m_nSelected;
  }
  SetSelected(nTarget, FALSE);
}

void CTKCommandBar::OnMouseLeave() {
  // A tracking bar keeps its hot control when the mouse leaves. A popup does so only while a popup
  // of its own is open, as the mouse may have moved into that one.
  const bool bKeepsSelection = IsTrackingMode() && (!IsPopupBar() || m_nPopuped != -1);
  if (!IsMouseLocked() && !bKeepsSelection && m_nLockCount == 0) SetSelected(-1);
}

void CTKCommandBar::OnNcMouseMove(UINT, CPoint) {
  // Moving onto the bar's border is leaving its client area, so the highlight is treated the same
  // way.
  OnMouseLeave();
  Default();
}

void CTKCommandBar::OnLButtonDown(UINT, CPoint point) {
  if (m_barPosition == TKBarPosition::Popup && m_barType == TKBarType::Normal && m_nPopuped != -1) {
    // A click in a popup tool bar away from the open popup's button closes it.
    CTKControl* pOpen = GetControl(m_nPopuped);
    if (pOpen && !pOpen->GetRect().PtInRect(point)) {
      // Noted before the close, which resets m_nPopuped to -1 and would spoil the comparison.
      const BOOL bSelected = m_nSelected == m_nPopuped;
      SetPopupedControl(-1);
      if (bSelected) SetSelected(-1);
    }
  }
  CTKControl* pControl = HitTestControl(point);
  if (!pControl) {
    Default();
    return;
  }
  pControl->OnLButtonDown(point);
}

void CTKCommandBar::OnLButtonUp(UINT, CPoint point) {
  // A click selects a control in customise mode and must not run its command.
  if (IsCustomizeMode()) return;
  if (CTKControl* pControl = HitTestControl(point)) pControl->OnLButtonUp(point);
  else Default();
}

void CTKCommandBar::OnLButtonDblClk(UINT, CPoint point) {
  if (IsCustomizeMode()) return;
  if (CTKControl* pControl = HitTestControl(point)) pControl->OnLButtonDblClk(point);
}

void CTKCommandBar::OnRButtonDown(UINT, CPoint point) {
  CTKControl* pControl = HitTestControl(point);
  // The control has the first say; the customise menu follows only when it does not take the
  // click.
  if (pControl && pControl->OnRButtonDown(point)) return;
  CTKCommandBars* pCommandBars = GetCommandBars();
  if (pCommandBars && pCommandBars->IsCustomizeMode() && IsCustomizable() && pControl && pControl->IsVisible() &&
      pControl->IsCustomizable()) {
    // The popup and the highlight go before the menu opens, so neither stays behind it.
    SetPopupedControl(-1);
    SetSelected(-1);
    pCommandBars->SetDragControl(pControl);
    CPoint ptScreen(point);
    ClientToScreen(&ptScreen);
    pCommandBars->GetDragTracker()->ShowCustomizeMenu(ptScreen);
    return;
  }
  Default();
}

void CTKCommandBar::OnRButtonUp(UINT, CPoint point) {
  if (IsCustomizeMode()) return;
  CTKControl* pControl = HitTestControl(point);
  if (pControl) {
    CWnd* pSite = GetSite();
    // The site gets the address of a local point, in this bar's client coordinates, which is valid
    // only during the call. An answer of 1 ends the handling here.
    if (pSite && pSite->GetSafeHwnd() &&
        ::SendMessage(pSite->GetSafeHwnd(), TK_CBM_CONTROLRBUTTONUP, reinterpret_cast<WPARAM>(&point),
                      reinterpret_cast<LPARAM>(pControl)) == 1)
      return;
    // A popup tracked for the right button chooses with it.
    if (GetTopParentBar()->IsRightButtonTracking()) {
      pControl->OnLButtonUp(point);
      return;
    }
    if (pControl->OnRButtonUp(point)) return;
  }
  // A popup hands the click to the bar at the top of its chain, along with itself, because the
  // point is in the popup's coordinates.
  CTKCommandBar* pTop = GetTopParentBar();
  if (pTop != this) {
    pTop->OnPopupRButtonUp(this, point);
    return;
  }
  Default();
}

// Outside help mode the default answer stands. HTMENU makes Windows send the click as a non-client
// one, which OnNcLButtonDown turns back into a normal click that opens the sub-menu.
LRESULT CTKCommandBar::OnNcHitTest(CPoint point) {
  if (!IsHelpMode()) return Default();
  CPoint ptClient(point);
  ScreenToClient(&ptClient);
  CTKControl* pControl = HitTestControl(ptClient);
  // A sub-menu without a command of its own opens in help mode.
  if (pControl && TKIsPopupType(pControl->GetType()) && pControl->GetID() <= 0) return HTMENU;
  return HTCLIENT;
}

void CTKCommandBar::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  if (!IsHelpMode()) {
    Default();
    return;
  }
  (void)nHitTest;
  // Non-client messages carry screen coordinates, while OnLButtonDown expects client ones.
  CPoint ptClient(point);
  ScreenToClient(&ptClient);
  OnLButtonDown(0, ptClient);
}

LRESULT CTKCommandBar::OnHelpHitTest(WPARAM, LPARAM lParam) {
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  // The offset tells the two kinds of answer apart: a control with help id 0x123 gives 0x10123,
  // and a bar with id 0x456 gives 0x50456. A bar without an id gives 0, meaning no help.
  if (CTKControl* pControl = HitTestControl(point)) return kHelpHitControl + pControl->GetHelpId();
  const int nId = GetSafeHwnd() ? ::GetDlgCtrlID(m_hWnd) : 0;
  return nId != 0 ? kHelpHitBar + nId : 0;
}

// ---- copies ----

void CTKCommandBar::Copy(CTKCommandBar* pSource, BOOL bRecursive) {
  if (!pSource || pSource == this) return;
  m_barType = pSource->m_barType;
  m_barPosition = pSource->m_barPosition;
  m_nBarID = pSource->m_nBarID;
  m_dwFlags = pSource->m_dwFlags;
  m_dwStyle = pSource->m_dwStyle;
  m_strTitle = pSource->m_strTitle;
  m_bCustomizable = pSource->m_bCustomizable;
  m_nMRUWidth = pSource->m_nMRUWidth;
  m_szIcons = pSource->m_szIcons;
  m_szButtons = pSource->m_szButtons;
  // The command bars are shared with the source, not copied. The window, the selection, the open
  // popup and the bar's own managers are not taken over.
  m_pCommandBars = pSource->m_pCommandBars;
  m_defaultButtonStyle = pSource->m_defaultButtonStyle;
  m_pControls->Copy(pSource->m_pControls.Get(), bRecursive);
  DelayLayout();
}

CTKCommandBar* CTKCommandBar::Clone(BOOL bRecursive) {
  // The copy is a plain CTKCommandBar, whatever class this object has. The caller receives its
  // first reference and must release it.
  auto* pBar = new CTKCommandBar();
  pBar->Copy(this, bRecursive);
  return pBar;
}

// ---- the tracking loop ----

void CTKCommandBar::PumpMessage() {
  // The messages dispatched here may release the bar.
  const CTKRefPtr holdSelf(this);
  CWinThread* pThread = AfxGetThread();
  MSG msg{};
  // Holds the caller until tracking ends, which can happen in a dispatched handler as well as in
  // the loop itself.
  while (IsTrackingMode()) {
    // The message is only looked at, not removed, so a click outside the tracked bars stays in the
    // queue and still reaches the window it was meant for.
    if (!::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      ::WaitMessage();
    } else if (GetMouseManager()->IsClickOutsideTracked(this, &msg)) {
      SetTrackingMode(TKTrackingMode::Off);
      break;
    }
    // GetMessage returns 0 for WM_QUIT.
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      // The quit belongs to the program's loop: tracking ends, no command is
      // returned to a caller that is gone, and the quit goes on.
      SetTrackingMode(TKTrackingMode::Off);
      m_pReturnCmd = nullptr;
      // WM_QUIT has just been taken from the queue, so it is posted again for the outer loop. One
      // marked with PV_DRY_CANCEL ends here.
      if (msg.lParam != PV_DRY_CANCEL) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // GetMessage also delivers messages sent from other threads, and their handlers may have ended
    // tracking.
    if (!IsTrackingMode()) {
      // Ended meanwhile: the message is for whoever reads the queue next.
      ::PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
      break;
    }
    // The kick is used up here and not dispatched; the loop just tests the tracking mode again.
    if (msg.message == WM_KICKIDLE) continue;
    if (!pThread || !pThread->PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
}
