/*
 * Keeps one notification-area icon in step with a NOTIFYICONDATAW record, m_nid, that is handed to
 * the shell for each change. Create fills the record, makes the hidden window that receives the
 * callbacks and then adds the icon; while the icon is hidden, changes are just stored in the
 * record. WindowProc passes clicks to OnTrayNotification, timer ticks to the animation, and calls
 * AddIcon when the task bar is re-created. The minimising half hides a frame window by giving it
 * an invisible parent.
 */
#include "toolkit/controls/trayicon.h"

#include <algorithm>

#include "toolkit/common/drawhelpers.h"

namespace {

constexpr WCHAR kTrayIconClass[] = u"TKTrayIcon";
constexpr UINT kRestoreFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW;  // 0x67

// Registered once: the shell sends it to every top-level window when the
// task bar has been re-created.
UINT TaskbarCreatedMessage() {
  static const UINT message = ::RegisterWindowMessageW(u"TaskbarCreated");
  return message;
}

}  // namespace

CTKTrayIcon::CTKTrayIcon() {
  CTKDrawHelpers::RegisterWndClass(nullptr, kTrayIconClass, 0, HICON{}, HBRUSH{});
  // This size tells the shell which generation of the structure it gets, and with it how long the
  // tip field is.
  m_nid.cbSize = NOTIFYICONDATAW_V2_SIZE;
  m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_nid.uCallbackMessage = TK_WM_TRAYICONNOTIFY;
}

// The icon goes first because the shell identifies it by window and id, so the window must still
// exist. The frames' icons are destroyed after that, when the shell no longer shows one of them.
CTKTrayIcon::~CTKTrayIcon() {
  RemoveIcon();
  if (m_hWnd) DestroyWindow();
  RemoveAnimationIcons();
  m_hIcon = nullptr;
  if (m_wndMinimize.m_hWnd) m_wndMinimize.DestroyWindow();
}

// ---- creation and the icon -------------------------------------------------------------------

BOOL CTKTrayIcon::Create(LPCTSTR lpszToolTip, DWORD /*dwStyle*/, CWnd* pOwner, UINT nIconID) {
  return Create(lpszToolTip, pOwner, nIconID, 0, 0, false);
}

BOOL CTKTrayIcon::Create(LPCTSTR lpszToolTip, CWnd* pOwner, UINT nIconID, UINT nMenuID, UINT nDefaultMenuItem,
                         bool bDefaultMenuItemByPos) {
  m_nIconID = nIconID;
  m_strToolTip = lpszToolTip ? lpszToolTip : u"";
  m_hWndNotify = CWnd::HwndOf(pOwner);
  // The record has the 128-character tip of its generation.
  m_nMaxTipLength = 127;
  SetIcon(nIconID);
  SetTooltipText(lpszToolTip);
  // A second Create reuses the window of the first and just updates the record.
  if (!m_hWnd) CreateEx(0, kTrayIconClass, lpszToolTip, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr);
  m_nid.hWnd = m_hWnd;
  // The menu's resource id doubles as the icon's id: the shell sends it back in wParam, and
  // OnTrayNotification loads the menu with it.
  m_nid.uID = nMenuID;
  m_nDefaultMenuItem = nDefaultMenuItem;
  m_bDefaultMenuItemByPos = bDefaultMenuItemByPos ? TRUE : FALSE;
  m_uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  return ShowIcon();
}

BOOL CTKTrayIcon::ShellNotify(DWORD dwMessage) { return ::Shell_NotifyIconW(dwMessage, &m_nid); }

BOOL CTKTrayIcon::ShowIcon() {
  // An icon already shown is deleted first, since the shell refuses to add the same window and id
  // twice.
  if (!m_bRemoved) RemoveIcon();
  m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  if (ShellNotify(NIM_ADD)) {
    m_bHidden = m_bRemoved = FALSE;
    return TRUE;
  }
  m_bAddFailed = TRUE;
  return FALSE;
}

BOOL CTKTrayIcon::RemoveIcon() {
  m_bAddFailed = FALSE;
  if (m_bRemoved) return TRUE;
  m_nid.uFlags = 0;
  // When the shell refuses the deletion the flags stay as they were, so the icon still counts as
  // shown and a later call tries again.
  if (!ShellNotify(NIM_DELETE)) return FALSE;
  m_bHidden = m_bRemoved = TRUE;
  return TRUE;
}

// Adds back just an icon that counts as shown, so a re-created task bar does not bring back one
// that was removed. A refusal sets m_bAddFailed but leaves the icon counted as shown, which lets
// the work-area message try again.
BOOL CTKTrayIcon::AddIcon() {
  if (m_bHidden || m_bRemoved) return FALSE;
  m_nid.uFlags = m_uFlags;
  BOOL bAdded = ShellNotify(NIM_ADD);
  m_bAddFailed = !bAdded;
  return bAdded;
}

// Loaded without LR_SHARED, so each call returns a handle of its own. RemoveAnimationIcons depends
// on this when it destroys the frames' icons.
HICON CTKTrayIcon::LoadSmallIcon(UINT nIconID) {
  HINSTANCE hModule = AfxFindResourceHandle(MAKEINTRESOURCE(nIconID), RT_GROUP_ICON);
  return static_cast<HICON>(::LoadImageW(hModule ? hModule : AfxGetResourceHandle(), MAKEINTRESOURCE(nIconID),
                                         IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON),
                                         LR_DEFAULTCOLOR));
}

BOOL CTKTrayIcon::SetIcon(UINT nIconID, UINT /*nUnused*/) {
  HICON hIcon = LoadSmallIcon(nIconID);
  if (!hIcon) return FALSE;
  m_hIcon = hIcon;
  return SetNotifyIcon(hIcon);
}

BOOL CTKTrayIcon::SetNotifyIcon(HICON hIcon) {
  // The same handle again needs no call to the shell, which spares an update on animation ticks
  // that repeat an icon.
  if (hIcon == m_nid.hIcon) return TRUE;
  m_nid.uFlags = NIF_ICON;
  m_nid.hIcon = hIcon;
  // While hidden the icon is only stored.
  return m_bHidden ? TRUE : ShellNotify(NIM_MODIFY);
}

void CTKTrayIcon::SetTooltipText(LPCTSTR lpszToolTip) {
  // With m_nMaxTipLength at 127 this keeps 126 characters; a null text becomes an empty tip.
  m_strToolTip = CString(lpszToolTip ? lpszToolTip : u"").Left(m_nMaxTipLength - 1);
  SetNotifyTip(m_strToolTip);
}

BOOL CTKTrayIcon::SetNotifyTip(LPCTSTR lpszToolTip) {
  m_nid.uFlags = NIF_TIP;
  const size_t nCapacity = sizeof(m_nid.szTip) / sizeof(m_nid.szTip[0]);
  // The smaller of the configured limit and the field's capacity less one, here min(126, 127) =
  // 126, so the terminating zero written after the loop has room.
  size_t nMax = std::min(static_cast<size_t>(std::max(m_nMaxTipLength - 1, 0)), nCapacity - 1);
  size_t n = 0;
  for (; lpszToolTip && n < nMax && lpszToolTip[n]; ++n) m_nid.szTip[n] = lpszToolTip[n];
  m_nid.szTip[n] = 0;
  return m_bHidden ? TRUE : ShellNotify(NIM_MODIFY);
}

// ---- animation -------------------------------------------------------------------------------

BOOL CTKTrayIcon::SetAnimationIcons(const UINT* pIconIDs, int nCount, const CString* pToolTips) {
  // The old frames go before the new ones load, so a null pIconIDs simply clears the animation.
  // When pToolTips is given it must hold nCount strings.
  RemoveAnimationIcons();
  for (int i = 0; pIconIDs && i < nCount; ++i) {
    HICON hIcon = LoadSmallIcon(pIconIDs[i]);
    if (!hIcon) return FALSE;
    TRAYICONDATA frame;
    frame.hIcon = hIcon;
    if (pToolTips) frame.strToolTip = pToolTips[i];
    m_arrFrames.push_back(frame);
  }
  return TRUE;
}

BOOL CTKTrayIcon::SetAnimationIcons(const UINT* pIconIDs, const CString* pToolTips, int nCount) {
  return SetAnimationIcons(pIconIDs, nCount, pToolTips);
}

void CTKTrayIcon::RemoveAnimationIcons() {
  std::vector<TRAYICONDATA> frames;
  // Swapping into a local vector leaves m_arrFrames empty before the first icon is destroyed.
  frames.swap(m_arrFrames);
  for (TRAYICONDATA& frame : frames) {
    if (frame.hIcon) ::DestroyIcon(frame.hIcon);
  }
}

void CTKTrayIcon::StartAnimation(UINT nPeriod) {
  if (m_hWnd) SetTimer(m_nIDEvent, nPeriod);
}

void CTKTrayIcon::StartAnimation(UINT nTimerID, UINT nPeriod) {
  m_nIDEvent = nTimerID;
  StartAnimation(nPeriod);
}

void CTKTrayIcon::StopAnimation() { StopAnimationTimer(); }

// Puts back the icon's own tip and reloads its icon from the resource id. The frame index is kept,
// so a later start goes on where the animation stopped.
void CTKTrayIcon::StopAnimationTimer() {
  if (m_hWnd) KillTimer(m_nIDEvent);
  SetNotifyTip(m_strToolTip);
  SetIcon(m_nIconID);
}

void CTKTrayIcon::OnAnimationTimer() {
  // With no frames there is nothing to show and no index to advance.
  if (m_arrFrames.empty()) return;
  // The index may lie past the end after a shorter set of frames was loaded. Index 5 with 3 frames
  // shows nothing on this tick and moves on to (5 + 1) % 3 = 0.
  if (m_nCurrentFrame >= 0 && m_nCurrentFrame < static_cast<int>(m_arrFrames.size())) {
    const TRAYICONDATA& frame = m_arrFrames[static_cast<size_t>(m_nCurrentFrame)];
    SetNotifyTip(frame.strToolTip.IsEmpty() ? m_strToolTip : frame.strToolTip);
    if (frame.hIcon) SetNotifyIcon(frame.hIcon);
  }
  m_nCurrentFrame = (m_nCurrentFrame + 1) % static_cast<int>(m_arrFrames.size());
  if (m_nCurrentFrame < 0) m_nCurrentFrame = 0;
}

// ---- messages --------------------------------------------------------------------------------

LRESULT CTKTrayIcon::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == TK_WM_TRAYICONNOTIFY) return OnTrayNotification(wParam, lParam);
  // Registering the message can fail and give 0, which is also WM_NULL; the first test keeps a
  // plain WM_NULL from being taken for a new task bar.
  if (message != 0 && message == TaskbarCreatedMessage()) {
    AddIcon();
    return 0;
  }
  if (message == WM_TIMER) {
    if (wParam == m_nIDEvent) OnAnimationTimer();
    return 0;
  }
  if (message == WM_SETTINGCHANGE) {
    LRESULT lResult = CWnd::WindowProc(message, wParam, lParam);
    // An icon the shell refused gets another chance when the work area changes.
    if (wParam == SPI_SETWORKAREA && m_bAddFailed) AddIcon();
    return lResult;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CTKTrayIcon::OnTrayNotification(WPARAM wParam, LPARAM lParam) {
  // wParam carries the icon's id and lParam the mouse or keyboard event. The result is 1 once the
  // event was dealt with, and 0 for another id, without an owner or when the menu cannot be
  // loaded.
  if (wParam != m_nid.uID || !m_hWndNotify) return 0;
  // A non-zero answer from the owner replaces the built-in menu and default command.
  if (::SendMessage(m_hWndNotify, TK_WM_TRAYICONNOTIFY, wParam, lParam)) return 1;
  switch (LOWORD(lParam)) {
    case WM_CONTEXTMENU:
    case WM_RBUTTONUP:
    case NIN_SELECT:
    case NIN_KEYSELECT: {
      CMenu menu;
      if (!menu.LoadMenu(m_nid.uID)) return 0;
      // A menu resource is a menu bar, and TrackPopupMenu needs a pop-up, so the bar's first
      // submenu is the one shown.
      HMENU hSubMenu = ::GetSubMenu(menu.GetSafeHmenu(), 0);
      if (!hSubMenu) return 0;
      ::SetMenuDefaultItem(hSubMenu, m_nDefaultMenuItem, m_bDefaultMenuItemByPos);
      // Where the click was: the desktop's notification area passes its
      // point with the message; our pointer may be anywhere.
      const DWORD pos = ::GetMessagePos();
      // The casts to short keep the sign: on a monitor left of the primary one, 0xFF9C must become
      // -100 and not 65436.
      POINT pt{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
      ::SetForegroundWindow(m_hWndNotify);
      ::TrackPopupMenu(hSubMenu, 0, pt.x, pt.y, 0, m_hWndNotify, nullptr);
      // So that the menu closes properly when the user clicks elsewhere.
      ::PostMessage(m_hWndNotify, WM_NULL, 0, 0);
      menu.DestroyMenu();
      ShellNotify(NIM_SETFOCUS);
      break;
    }
    case WM_LBUTTONDBLCLK: {
      ::SetForegroundWindow(m_hWndNotify);
      UINT nCommand = m_nDefaultMenuItem;
      // WM_COMMAND needs a command id, so a default given by position is looked up in the menu
      // first.
      if (m_bDefaultMenuItemByPos) {
        CMenu menu;
        if (!menu.LoadMenu(m_nid.uID)) return 0;
        HMENU hSubMenu = ::GetSubMenu(menu.GetSafeHmenu(), 0);
        if (!hSubMenu) return 0;
        nCommand = ::GetMenuItemID(hSubMenu, static_cast<int>(m_nDefaultMenuItem));
      }
      ::SendMessage(m_hWndNotify, WM_COMMAND, nCommand, 0);
      break;
    }
    default:
      break;
  }
  return 1;
}

// ---- minimising into the tray ----------------------------------------------------------------

BOOL CTKTrayIcon::IsWindowAnimationOn() {
  ANIMATIONINFO info{};
  // The size must be set before the call. If the call fails, iMinAnimate stays 0 and animation
  // counts as off.
  info.cbSize = sizeof(info);
  ::SystemParametersInfoW(SPI_GETANIMATION, sizeof(info), &info, 0);
  return info.iMinAnimate != 0;
}

namespace {

struct TrayWalk {
  RECT* rect;
};

// Called for each child of the task bar: the notification area sets the rectangle, and the clock,
// met later, cuts itself off and ends the walk.
BOOL CALLBACK FindTrayChild(HWND hwnd, LPARAM lParam) {
  auto* walk = reinterpret_cast<TrayWalk*>(lParam);
  WCHAR name[64] = {};
  ::GetClassNameW(hwnd, name, 64);
  std::u16string_view className(name);
  if (className == u"TrayNotifyWnd") {
    ::GetWindowRect(hwnd, walk->rect);
  } else if (className == u"TrayClockWClass") {
    RECT clock{};
    ::GetWindowRect(hwnd, &clock);
    // With the area's bottom at 1080, a clock ending at 1080 sits beside the icons and limits the
    // right edge; one ending at 1000 sits above them and limits the top.
    if (clock.bottom < walk->rect->bottom - 5) {
      walk->rect->top = clock.bottom;  // a vertical task bar
    } else {
      walk->rect->right = clock.left;
    }
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL CTKTrayIcon::GetTrayWndRect(RECT* pRect) {
  if (!pRect) return FALSE;
  if (HWND hTray = ::FindWindowW(u"Shell_TrayWnd", nullptr)) {
    ::GetWindowRect(hTray, pRect);
    TrayWalk walk{pRect};
    ::EnumChildWindows(hTray, &FindTrayChild, reinterpret_cast<LPARAM>(&walk));
    return TRUE;
  }
  // Without a task bar window the shell is asked for the bar's position and the area is estimated
  // near its end; failing that, the lower right corner of the work area is used.
  APPBARDATA abd{};
  abd.cbSize = sizeof(abd);
  if (::SHAppBarMessage(ABM_GETTASKBARPOS, &abd)) {
    const RECT& bar = abd.rc;
    if (abd.uEdge == ABE_LEFT || abd.uEdge == ABE_RIGHT) {
      *pRect = RECT{bar.left, bar.bottom - 100, bar.right, bar.bottom - 16};
    } else if (abd.uEdge == ABE_TOP || abd.uEdge == ABE_BOTTOM) {
      *pRect = RECT{bar.right - 100, bar.top, bar.right - 16, bar.bottom};
    }
    return TRUE;
  }
  RECT work{};
  if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return FALSE;
  *pRect = RECT{work.right - 150, work.bottom - 30, work.right, work.bottom};
  return TRUE;
}

BOOL CTKTrayIcon::RemoveTaskbarButton(CWnd* pFrame) {
  if (!m_wndMinimize.m_hWnd) {
    LPCTSTR lpszClass = AfxRegisterWndClass(0);
    if (!m_wndMinimize.CreateEx(0, lpszClass, u"", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                nullptr, nullptr))
      return FALSE;
  }
  // A window whose parent is hidden has no task bar button, and m_wndMinimize is never shown here.
  if (pFrame) pFrame->SetParent(&m_wndMinimize);
  return TRUE;
}

void CTKTrayIcon::MinimizeToTray(CWnd* pFrame) {
  if (!pFrame || !pFrame->m_hWnd) return;
  // The animation comes first, while the frame is still visible and has its old parent.
  if (IsWindowAnimationOn()) {
    CRect rcFrame, rcTray;
    pFrame->GetWindowRect(&rcFrame);
    GetTrayWndRect(&rcTray);
    ::DrawAnimatedRects(pFrame->m_hWnd, IDANI_CAPTION, &rcFrame, &rcTray);
  }
  RemoveTaskbarButton(pFrame);
  pFrame->ShowWindow(SW_HIDE);
}

void CTKTrayIcon::MaximizeFromTray(CWnd* pFrame) {
  if (!pFrame || !pFrame->m_hWnd) return;
  if (IsWindowAnimationOn()) {
    CRect rcFrame, rcTray;
    pFrame->GetWindowRect(&rcFrame);
    GetTrayWndRect(&rcTray);
    pFrame->SetParent(nullptr);
    ::DrawAnimatedRects(pFrame->m_hWnd, IDANI_CAPTION, &rcTray, &rcFrame);
  } else {
    pFrame->SetParent(nullptr);
  }
  // Size, position and z-order are left alone; the call shows the frame and makes it recalculate
  // its borders after the change of parent.
  pFrame->SetWindowPos(nullptr, 0, 0, 0, 0, kRestoreFlags);
  if (m_wndMinimize.m_hWnd) m_wndMinimize.SetActiveWindow();
  pFrame->SetActiveWindow();
  pFrame->SetForegroundWindow();
}
