/*
 * Puts a frame window's menu on a tool bar and keeps it in step with the active MDI child.
 * CTKCommandBars::SetMenu makes the bar, and LoadMenuBar fills it, hooks the frame and its MDI
 * client and takes over the frame's menu handle, which is given back when the frame or the bar's
 * window is destroyed. HandleHookedMessage then drives the rest: a menu change leads to
 * SwitchMDIMenu, which swaps whole control collections stored by resource id, while size and
 * activation changes post a timer message that ends in SyncActiveMDIChild and RefreshSysButtons.
 */
#include "toolkit/commandbars/menubar.h"

#include <iterator>

#include "platform/framework/afxapp.h"
#include "platform/framework/afxdoc.h"
#include "platform/framework/afxframe.h"
#include "platform/framework/afxgdi.h"
#include "toolkit/commandbars/barpaintmanager.h"
#include "toolkit/commandbars/commandbars.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/common/hookmanager.h"
#include "toolkit/common/imagemanager.h"
#include "toolkit/common/mousemanager.h"
#include "toolkit/common/propexchangeschema.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/resourcemanager.h"

namespace {

// The system commands of a window's system menu; other ids in it are
// ordinary commands.
constexpr UINT kFirstSystemCommand = 0xF000;
constexpr UINT kLastSystemCommand = 0xF1EF;
constexpr int kMaxMenuText = 1024;
// The message an MDI child may answer with the icon its menu-bar popup shows.
constexpr UINT kGetChildIconMessage = 10336;
constexpr int kSysIconSize = 16;
// The glyphs of the maximised child's buttons in bitmap 9102.
constexpr int kMDIGlyphSize = 16;
constexpr DWORD kMDIButtonFlags =
    kTKControlFlagRightAlign | kTKControlFlagSkipFocus | kTKControlFlagManualUpdate | kTKControlFlagNoMovable;
// Answers of a hook client (CTKHookManagerHookAble).
constexpr int kHookNotHandled = 0;
constexpr int kHookHandled = 1;
constexpr DWORD kSysPopupFlags = kTKControlFlagManualUpdate | kTKControlFlagNoMovable;

// A range test on the ids: those of the three buttons and the popup must stay between these two
// ends, or RemoveMaximisedChildControls leaves some of them behind.
BOOL IsMaximisedChildControl(int nId) {
  return nId >= static_cast<int>(TK_ID_MENUBAR_CLOSE) && nId <= static_cast<int>(TK_ID_MENUBAR_SYSMENU);
}

// One item of a child's system menu: executing it hands the command to
// the child as the system would.
class CSysCommandButton : public CTKControlButton {
 public:
  explicit CSysCommandButton(HWND hwndChild) : m_hwndChild(hwndChild) {}
  void OnExecute() override {
    // Posted: the popup closes first, and the child may go away meanwhile.
    if (::IsWindow(m_hwndChild)) ::PostMessage(m_hwndChild, WM_SYSCOMMAND, static_cast<WPARAM>(GetID()), 0);
  }

 private:
  HWND m_hwndChild;
};

// The system menu's items enabled as the window's state allows, as the
// system does before it shows the menu itself.
void UpdateSystemMenuStates(HWND hwnd, HMENU hMenu) {
  // Reads the style at the time of the call, so it has to run again before each use of the menu. A
  // maximised window, for example, gets Restore enabled and Move, Size and Maximize greyed; Close
  // is left as it is.
  const DWORD dwStyle = static_cast<DWORD>(::GetWindowLong(hwnd, GWL_STYLE));
  const bool bMinimized = (dwStyle & WS_MINIMIZE) != 0;
  const bool bMaximized = (dwStyle & WS_MAXIMIZE) != 0;
  // By command id, so an item the menu lacks is simply passed over by EnableMenuItem.
  auto state = [](bool bOn) { return static_cast<UINT>(MF_BYCOMMAND | (bOn ? MF_ENABLED : MF_GRAYED)); };
  ::EnableMenuItem(hMenu, SC_RESTORE, state(bMinimized || bMaximized));
  ::EnableMenuItem(hMenu, SC_MOVE, state(!bMaximized));
  ::EnableMenuItem(hMenu, SC_SIZE, state(!bMinimized && !bMaximized && (dwStyle & WS_THICKFRAME)));
  ::EnableMenuItem(hMenu, SC_MINIMIZE, state(!bMinimized && (dwStyle & WS_MINIMIZEBOX)));
  ::EnableMenuItem(hMenu, SC_MAXIMIZE, state(!bMaximized && (dwStyle & WS_MAXIMIZEBOX)));
}

// Controls built from the menu, as the snapshot customisation compares with.
CTKControls* OriginalControlsFromMenu(CTKCommandBars* pCommandBars, CMenu* pMenu) {
  // A throwaway collection: it is filled from the menu only to have its snapshot made, and goes
  // when the function returns.
  const auto pLoaded = CTKRefPtr<CTKControls>::Adopt(new CTKControls());
  pLoaded->SetCommandBars(pCommandBars);
  pLoaded->LoadMenu(pMenu);
  pLoaded->CreateOriginalControls();
  // Takes a reference of its own on the snapshot before pLoaded releases its one, then hands that
  // reference to the caller, who has to pass it on or release it.
  return CTKRefPtr<CTKControls>(pLoaded->GetOriginalControls()).Detach();
}

}  // namespace

// ---- the document types' menus ----

CTKMenuBarMDIMenuInfo::CTKMenuBarMDIMenuInfo(CTKCommandBars* pCommandBars, UINT nIDResource)
    : m_nIDResource(nIDResource) {
  // Starts with an empty collection. SwitchMDIMenu either fills it from a menu or replaces it with
  // the collection the bar is showing.
  m_pControls = CTKRefPtr<CTKControls>::Adopt(new CTKControls());
  m_pControls->SetCommandBars(pCommandBars);
  if (CWinApp* pApp = AfxGetApp()) {
    // The first document template with this resource id gives the texts; with no match both
    // strings stay empty.
    for (POSITION pos = pApp->GetFirstDocTemplatePosition(); pos;) {
      CDocTemplate* pTemplate = pApp->GetNextDocTemplate(pos);
      if (!pTemplate || pTemplate->m_nIDResource != nIDResource) continue;
      pTemplate->GetDocString(m_strTitle, CDocTemplate::docName);
      pTemplate->GetDocString(m_strDescription, CDocTemplate::regFileTypeName);
      break;
    }
  }
  // A shared resource icon: never destroyed here.
  m_hIcon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}

CTKMenuBarMDIMenuInfo::~CTKMenuBarMDIMenuInfo() = default;

CTKMenuBarMDIMenus::~CTKMenuBarMDIMenus() { RemoveAll(); }
// The pointer is borrowed: the map holds the reference, so it is good only while the entry stays
// in the map. A caller that needs it longer takes a reference.
CTKMenuBarMDIMenuInfo* CTKMenuBarMDIMenus::Lookup(UINT nIDResource) const {
  CTKRefPtr<CTKMenuBarMDIMenuInfo> pInfo;
  return m_map.Lookup(nIDResource, pInfo) ? pInfo.Get() : nullptr;
}
void CTKMenuBarMDIMenus::SetAt(UINT nIDResource, CTKMenuBarMDIMenuInfo* pInfo) {
  Remove(nIDResource);
  m_map.SetAt(nIDResource, CTKRefPtr<CTKMenuBarMDIMenuInfo>::Adopt(pInfo));
}
void CTKMenuBarMDIMenus::Remove(UINT nIDResource) {
  // The entry goes from the map before its last reference.
  CTKRefPtr<CTKMenuBarMDIMenuInfo> pInfo;
  if (m_map.Lookup(nIDResource, pInfo)) m_map.RemoveKey(nIDResource);
}
void CTKMenuBarMDIMenus::RemoveAll() {
  m_map.RemoveAll();
}

// Advances pos as the map does and lends the entry without a reference, like Lookup.
void CTKMenuBarMDIMenus::GetNextAssoc(POSITION& pos, UINT& nIDResource, CTKMenuBarMDIMenuInfo*& pInfo) const {
  CTKRefPtr<CTKMenuBarMDIMenuInfo> pEntry;
  m_map.GetNextAssoc(pos, nIDResource, pEntry);
  pInfo = pEntry.Get();
}

// ---- the maximised child's controls ----

CTKMenuBar::CControlMDIButton::CControlMDIButton() { m_dwFlags |= kMDIButtonFlags; }

// Measuring and painting go through the same paint manager call, told apart by its last argument,
// so both follow one set of rules. The glyph size stands in when there is no paint manager.
CSize CTKMenuBar::CControlMDIButton::GetSize(CDC* pDC) {
  CTKBarPaintManager* pPaintManager = GetPaintManager();
  return pPaintManager ? pPaintManager->DrawMDIButton(pDC, this, FALSE) : CSize(kMDIGlyphSize, kMDIGlyphSize);
}

void CTKMenuBar::CControlMDIButton::Draw(CDC* pDC) {
  if (CTKBarPaintManager* pPaintManager = GetPaintManager()) pPaintManager->DrawMDIButton(pDC, this, TRUE);
}

// The child is looked up when the button is pressed, not remembered, so one button serves
// whichever child is active by then.
void CTKMenuBar::CControlMDIButton::OnExecute() {
  auto* pMenuBar = dynamic_cast<CTKMenuBar*>(GetParent());
  CWnd* pChild = pMenuBar ? pMenuBar->GetActiveMDIChild() : nullptr;
  if (!pChild) return;
  // An id other than close or restore counts as minimise. The command is posted because carrying
  // it out can lead RefreshSysButtons to remove this very button, which must not happen while it
  // is still executing.
  const UINT nCommand = GetID() == static_cast<int>(TK_ID_MENUBAR_CLOSE)     ? SC_CLOSE
                        : GetID() == static_cast<int>(TK_ID_MENUBAR_RESTORE) ? SC_RESTORE
                                                                             : SC_MINIMIZE;
  ::PostMessage(pChild->GetSafeHwnd(), WM_SYSCOMMAND, nCommand, 0);
}

// Only records the handles. Icon and items come from SetSystemMenu, which RefreshSysButtons calls
// once the popup has been added to the bar, since it needs the command bars to create its popup
// bar.
CTKMenuBar::CControlMDISysMenuPopup::CControlMDISysMenuPopup(CWnd* pChild, HMENU hSysMenu)
    : m_hSysMenu(hSysMenu), m_hwndChild(pChild ? pChild->GetSafeHwnd() : nullptr) {
  m_controlType = TKControlType::Popup;
  m_dwFlags |= kSysPopupFlags;
  m_strCaption = u"-";
}

// The icon is the copy made in SetSystemMenu, so this control owns it and has to destroy it.
CTKMenuBar::CControlMDISysMenuPopup::~CControlMDISysMenuPopup() {
  if (m_hIcon) ::DestroyIcon(m_hIcon);
}

void CTKMenuBar::CControlMDISysMenuPopup::SetSystemMenu(CWnd* pChild, HMENU hSysMenu) {
  m_hSysMenu = hSysMenu;
  m_hwndChild = pChild ? pChild->GetSafeHwnd() : nullptr;

  // The child's own icon as the system shows it, else a system icon.
  HICON hIcon = nullptr;
  // Asked in order of preference: the child's own answer, its small icon, its big icon, then the
  // small icon of its window class. The first that is not null wins.
  if (m_hwndChild) {
    hIcon = reinterpret_cast<HICON>(::SendMessage(m_hwndChild, kGetChildIconMessage, 0, 0));
    if (!hIcon) hIcon = reinterpret_cast<HICON>(::SendMessage(m_hwndChild, WM_GETICON, ICON_SMALL, 0));
    if (!hIcon) hIcon = reinterpret_cast<HICON>(::SendMessage(m_hwndChild, WM_GETICON, ICON_BIG, 0));
    if (!hIcon) hIcon = reinterpret_cast<HICON>(::GetClassLongPtr(m_hwndChild, GCLP_HICONSM));
  }
  if (!hIcon) hIcon = ::LoadIcon(nullptr, IDI_APPLICATION);
  if (m_hIcon) ::DestroyIcon(m_hIcon);
  // A 16 by 16 copy is kept because the handle found above belongs to the child, its class or the
  // system. The copy may be destroyed freely, and it outlasts a child that destroys its own icon.
  m_hIcon = hIcon ? static_cast<HICON>(::CopyImage(hIcon, IMAGE_ICON, kSysIconSize, kSysIconSize, 0)) : nullptr;

  // The popup bar is made once and reused; later calls only replace its items.
  if (!m_pCommandBar) {
    const auto pPopup = CTKRefPtr<CTKPopupBar>::Adopt(CTKPopupBar::CreatePopupBar(GetCommandBars()));
    pPopup->SetCustomizable(FALSE);
    SetCommandBar(pPopup.Get());
  }
  CTKControls* pControls = m_pCommandBar->GetControls();
  pControls->RemoveAll();
  // Without a valid menu the popup keeps its icon and has no items.
  if (!hSysMenu || !::IsMenu(hSysMenu)) return;
  CMenu* pMenu = CMenu::FromHandle(hSysMenu);
  // The default item's id, or -1 when there is none. As -1 lies outside the system command range,
  // no button is then marked as default.
  const UINT nDefault = ::GetMenuDefaultItem(hSysMenu, FALSE, 0);
  BOOL bBeginGroup = FALSE;
  const int nCount = ::GetMenuItemCount(hSysMenu);
  for (int i = 0; i < nCount; ++i) {
    const UINT nState = ::GetMenuState(hSysMenu, static_cast<UINT>(i), MF_BYPOSITION);
    // A separator makes no control of its own; it marks the next control as the start of a group.
    // Several in a row therefore give one group: Restore, separator, separator, Close ends up as
    // two controls with Close beginning a group.
    if (nState & MF_SEPARATOR) {
      bBeginGroup = TRUE;
      continue;
    }
    const UINT nId = ::GetMenuItemID(hSysMenu, i);
    CTKControl* pControl = nullptr;
    // Items outside the range become ordinary menu controls. A submenu lands here too, because
    // GetMenuItemID answers -1 for it, which as an unsigned value is above the last system
    // command.
    if (nId < kFirstSystemCommand || nId > kLastSystemCommand) {
      pControl = pControls->AddMenuItem(pMenu, i);
    } else {
      // SC_CLOSE, 0xF060, falls in the range and takes this way: its button sends the command to
      // the child instead of routing it as an ordinary command.
      auto* pButton = new CSysCommandButton(m_hwndChild);
      pButton->SetFlags(pButton->GetFlags() | kTKControlFlagManualUpdate);
      pControls->Add(pButton, static_cast<int>(nId));
      CString strText;
      CTKResourceManager::GetMenuString(pMenu, static_cast<UINT>(i), &strText, MF_BYPOSITION);
      if (strText.GetLength() > kMaxMenuText) strText = strText.Left(kMaxMenuText);
      pButton->SetCaption(strText);
      CString strDescription;
      if (GetResourceManager()->LoadString(&strDescription, TKSystemCommandStringId(nId)))
        pButton->SetDescription(strDescription);
      if (nDefault == nId) pButton->SetDefaultItem(TRUE);
      // Enabled or not is read from the menu, so UpdateSystemMenuStates has to have run on it
      // before.
      if (nState & (MF_DISABLED | MF_GRAYED)) pButton->SetEnabled(FALSE);
      pControl = pButton;
    }
    if (pControl && bBeginGroup) pControl->SetBeginGroup(TRUE);
    // The mark is cleared only once a control has taken it, so an item that yields no control
    // passes the group start on to the next one.
    if (pControl) bBeginGroup = FALSE;
  }
}

BOOL CTKMenuBar::CControlMDISysMenuPopup::SetPopuped(BOOL bPopuped) {
  // Only the step from closed to open rebuilds the items, and only while child and menu still
  // exist. The states go into the menu first, because SetSystemMenu copies them from there, and
  // both come before the base class opens the popup.
  if (bPopuped && !m_bPopuped && ::IsWindow(m_hwndChild) && ::IsMenu(m_hSysMenu)) {
    UpdateSystemMenuStates(m_hwndChild, m_hSysMenu);
    SetSystemMenu(CWnd::FromHandle(m_hwndChild), m_hSysMenu);
  }
  return CTKControlPopup::SetPopuped(bPopuped);
}

CSize CTKMenuBar::CControlMDISysMenuPopup::GetSize(CDC*) { return CSize(kSysIconSize, kSysIconSize); }

void CTKMenuBar::CControlMDISysMenuPopup::Draw(CDC* pDC) {
  if (!pDC || !m_hIcon) return;
  pDC->DrawState(GetRect().TopLeft(), CSize(kSysIconSize, kSysIconSize), m_hIcon, DST_ICON | DSS_NORMAL);
}

// ---- the bar ----

IMPLEMENT_SERIAL(CTKMenuBar, CTKToolBar, VERSIONABLE_SCHEMA | kTKSchemaCurrent)

BEGIN_MESSAGE_MAP(CTKMenuBar, CTKToolBar)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTKMenuBar::CTKMenuBar() {
  // The base class has set up a plain tool bar by now; these values turn it into a menu bar.
  m_barType = TKBarType::MenuBar;
  m_nBarID = kMenuBarId;
  // 0x5F has none of the bits from 0x100 up, so a new bar shows the maximised child's three
  // buttons and follows WM_MDISETMENU, but has no system-menu popup until kFlagAddMDISysPopup is
  // set.
  m_dwFlags = kMenuBarFlags;
  m_bShowExpandButton = FALSE;
  m_bCloseable = FALSE;
  m_pMDIMenus = CTKRefPtr<CTKMenuBarMDIMenus>::Adopt(new CTKMenuBarMDIMenus());
}

CTKMenuBar::~CTKMenuBar() {
  // No hooked window may go on calling a bar that is gone.
  GetHookManager()->RemoveClient(this);
  m_pMDIMenus->RemoveAll();
  m_pMDIMenus.Reset();
}

BOOL CTKMenuBar::LoadMenuBar(UINT nIDResource) {
  // With id 0 both menu ids keep their values. On a new bar they are 0, which makes SwitchMDIMenu
  // return at once, so such a bar stays with the controls it is given.
  if (nIDResource != 0) {
    CMenu menu;
    // Loaded before the controls are cleared, so a missing resource leaves the bar as it was.
    if (!menu.LoadMenu(nIDResource)) return FALSE;
    m_pControls->RemoveAll();
    if (!m_pControls->LoadMenu(&menu)) return FALSE;
    // Default and current id start out equal: the bar shows its default menu until SwitchMDIMenu
    // changes the current one.
    m_nIDResource = m_nIDResourceCurrent = nIDResource;
    menu.DestroyMenu();
  }
  AttachFrameMenu();
  return TRUE;
}

// May be called again: the hooks are renewed, not doubled, and the frame's menu is taken only
// while the bar holds none.
void CTKMenuBar::AttachFrameMenu() {
  HookFrameWindows();
  if (CTKImageManager* pImageManager = GetImageManager()) {
    const UINT ids[] = {SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE};
    pImageManager->SetIconsFromBitmapResource(TK_IDB_MENUBAR_MDIBUTTONS, ids, static_cast<int>(std::size(ids)),
                                              kMDIGlyphSize, kMDIGlyphSize);
  }
  CWnd* pSite = GetSite();
  // Taking the menu off the frame does not destroy it, and from here on m_hMenu is the bar's hold
  // on it. Windows destroys a menu along with its window only while it is attached, which is why
  // the bar later puts it back.
  if (!m_hMenu && pSite && pSite->GetSafeHwnd()) {
    m_hMenu = ::GetMenu(pSite->GetSafeHwnd());
    ::SetMenu(pSite->GetSafeHwnd(), nullptr);
  }
}

void CTKMenuBar::HookFrameWindows() {
  CTKCommandBars* pCommandBars = GetCommandBars();
  CWnd* pSite = pCommandBars ? pCommandBars->GetSite() : GetSite();
  if (!pSite || !pSite->GetSafeHwnd()) return;
  auto* pFrame = dynamic_cast<CMDIFrameWnd*>(pSite);
  // Decides whether the bar follows MDI children at all: GetActiveMDIChild answers null as long as
  // this is FALSE.
  m_bMDIApp = pFrame != nullptr;
  CTKHookManager* pHooks = GetHookManager();
  // Removed before being added, so that a repeated call leaves a single registration for this bar.
  pHooks->RemoveHook(pSite->GetSafeHwnd(), this);
  pHooks->AddHook(pSite->GetSafeHwnd(), this);
  // The MDI client is hooked as well because messages such as WM_MDISETMENU and WM_MDICREATE are
  // sent to it and not to the frame.
  if (pFrame && pFrame->m_hWndMDIClient) {
    pHooks->RemoveHook(pFrame->m_hWndMDIClient, this);
    pHooks->AddHook(pFrame->m_hWndMDIClient, this);
  }
}

// The result may be one of MFC's temporary objects, valid only while the current message is
// handled. Keep the HWND if the child is needed later, as HookActiveMDIChild does.
CWnd* CTKMenuBar::GetActiveMDIChild(BOOL* pbMaximized) const {
  if (pbMaximized) *pbMaximized = FALSE;
  if (!m_bMDIApp) return nullptr;
  CTKCommandBars* pCommandBars = GetCommandBars();
  auto* pFrame = dynamic_cast<CMDIFrameWnd*>(pCommandBars ? pCommandBars->GetSite() : GetSite());
  if (!pFrame || !pFrame->m_hWndMDIClient) return nullptr;
  BOOL bMaximized = FALSE;
  const HWND hwndChild = reinterpret_cast<HWND>(
      ::SendMessage(pFrame->m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&bMaximized)));
  if (!hwndChild) return nullptr;
  if (pbMaximized) *pbMaximized = bMaximized;
  return CWnd::FromHandle(hwndChild);
}

void CTKMenuBar::SyncActiveMDIChild() {
  // Before the visibility test, so the hook follows the active child even while the bar is hidden;
  // only the menu and the buttons wait until the bar shows.
  HookActiveMDIChild();
  if (!IsVisible() || !GetSafeHwnd()) return;
  // The frame took its default menu before the framework could note it, so
  // no WM_MDISETMENU brings that menu back when the last document window
  // goes: with none left, the bar shows it again itself.
  if (m_bMDIApp && m_hMenu && m_nIDResourceCurrent != m_nIDResource && !(m_dwFlags & kFlagIgnoreSetMenuMessage) &&
      !IsCustomizeMode() && !GetActiveMDIChild())
    SwitchMDIMenuByHandle(m_hMenu);
  RefreshSysButtons();
}

void CTKMenuBar::HookActiveMDIChild() {
  CWnd* pChild = GetActiveMDIChild();
  const HWND hwndChild = pChild ? pChild->GetSafeHwnd() : nullptr;
  // Nothing to do for the same child. Otherwise the hook moves: the old window is released if it
  // still exists, and WM_SIZE then counts only for the new one.
  if (hwndChild == m_hwndHookedChild) return;
  CTKHookManager* pHooks = GetHookManager();
  if (m_hwndHookedChild && ::IsWindow(m_hwndHookedChild)) pHooks->RemoveHook(m_hwndHookedChild, this);
  m_hwndHookedChild = hwndChild;
  if (hwndChild) pHooks->AddHook(hwndChild, this);
}

void CTKMenuBar::RemoveMaximisedChildControls(CTKControls* pControls) {
  // Backwards, since removing an item shifts those after it. A control with one of these ids that
  // is not temporary stays.
  for (int i = pControls->GetCount() - 1; i >= 0; --i) {
    CTKControl* pControl = pControls->GetAt(i);
    if (pControl->IsTemporary() && IsMaximisedChildControl(pControl->GetID())) pControls->RemoveAt(i);
  }
}

void CTKMenuBar::SwitchMDIMenu(UINT nIDResource, CMenu* pMenu) {
  // Id 0 on either side means there is no document type to switch from or to.
  if (nIDResource == 0 || m_nIDResourceCurrent == 0 || nIDResource == m_nIDResourceCurrent) return;
  CTKCommandBars* pCommandBars = GetCommandBars();
  CTKMenuBarMDIMenuInfo* pInfo = m_pMDIMenus->Lookup(nIDResource);
  // Collections are stored per type when the bars can be customised or this type already has an
  // entry. Say the default is 128 and a child brings 129: 128 is stored and 129 is built and
  // stored. Going back, 128 returns to the bar and leaves the map, while 129 stays there for the
  // next time.
  if ((pCommandBars && pCommandBars->IsCustomizable()) || pInfo) {
    // Neither a menu to build from nor a stored entry: the shown controls stay, and so does the
    // current id.
    if (!pMenu && !pInfo) return;
    // Menu tracking ends before the controls it works on are exchanged.
    SetTrackingMode(TKTrackingMode::Off);
    // The maximised child's controls belong to no document type; they come
    // back with the next refresh.
    RemoveMaximisedChildControls(m_pControls.Get());
    // Stores the outgoing controls unless they already have an entry. The two ids differ here, so
    // this SetAt cannot release the entry pInfo points to.
    if (!m_pMDIMenus->Lookup(m_nIDResourceCurrent)) {
      auto* pCurrent = new CTKMenuBarMDIMenuInfo(pCommandBars, m_nIDResourceCurrent);
      pCurrent->m_pControls = m_pControls;
      m_pMDIMenus->SetAt(m_nIDResourceCurrent, pCurrent);
    }
    // The entry keeps its own reference; the bar lets its go.
    m_pControls->SetCommandBars(pCommandBars);
    if (pInfo) {
      // SetControls takes over a reference, so a copy of the entry's is detached for it; the entry
      // and the bar then share one collection.
      SetControls(CTKRefPtr<CTKControls>(pInfo->m_pControls).Detach());
      // An entry may hold controls without a snapshot of the originals. If the menu is at hand the
      // snapshot is made from it, and Reset can then use it.
      if (!m_pControls->GetOriginalControls() && pMenu)
        m_pControls->SetOriginalControls(OriginalControlsFromMenu(pCommandBars, pMenu));
      // The default menu's controls live in the bar itself while shown. pInfo may be gone after
      // this line.
      if (nIDResource == m_nIDResource) m_pMDIMenus->Remove(nIDResource);
    } else {
      auto* pNew = new CTKMenuBarMDIMenuInfo(pCommandBars, nIDResource);
      SetControls(CTKRefPtr<CTKControls>(pNew->m_pControls).Detach());
      if (pMenu) m_pControls->LoadMenu(pMenu);
      // Taken straight after loading, before the maximised child's buttons or any customisation
      // can get into the snapshot.
      m_pControls->CreateOriginalControls();
      m_pMDIMenus->SetAt(nIDResource, pNew);
    }
  } else if (pMenu) {
    // Without customisation there is nothing to preserve, so the one collection is emptied and
    // filled again.
    SetTrackingMode(TKTrackingMode::Off);
    m_pControls->RemoveAll();
    m_pControls->LoadMenu(pMenu);
  }
  OnRecalcLayout();
  m_nIDResourceCurrent = nIDResource;
}

void CTKMenuBar::SwitchMDIMenuByHandle(HMENU hMenu) {
  CTKCommandBars* pCommandBars = GetCommandBars();
  // The active document template's id names the menu, as a handle alone carries none. The frame's
  // own menu is the exception and stands for the default id, whatever document is active.
  UINT nId = pCommandBars ? pCommandBars->GetActiveDocTemplate() : 0;
  if (hMenu && hMenu == m_hMenu) nId = m_nIDResource;
  if (m_nIDResourceCurrent != 0 && nId != m_nIDResourceCurrent && hMenu && ::GetMenuItemCount(hMenu) > 0)
    SwitchMDIMenu(nId, CMenu::FromHandle(hMenu));
}

// Brings the child's controls in line with its present state: with no maximised child they go,
// otherwise the missing ones are added.
void CTKMenuBar::RefreshSysButtons() {
  BOOL bMaximized = FALSE;
  CWnd* pChild = GetActiveMDIChild(&bMaximized);
  const DWORD dwStyle = pChild ? static_cast<DWORD>(::GetWindowLong(pChild->GetSafeHwnd(), GWL_STYLE)) : 0;
  BOOL bChanged = FALSE;

  auto* pSysPopup = dynamic_cast<CControlMDISysMenuPopup*>(m_pControls->FindControl(TK_ID_MENUBAR_SYSMENU));
  if (!bMaximized || !(m_dwFlags & kFlagAddMDISysPopup)) {
    if (pSysPopup) {
      m_pControls->Remove(pSysPopup);
      bChanged = TRUE;
    }
  } else {
    // FALSE asks for the window's own copy of the system menu, whose handle stays the same from
    // call to call. A different handle below therefore means the popup was filled from another
    // menu, usually that of another child.
    const HMENU hSysMenu = ::GetSystemMenu(pChild->GetSafeHwnd(), FALSE);
    if (hSysMenu && ::IsMenu(hSysMenu)) {
      UpdateSystemMenuStates(pChild->GetSafeHwnd(), hSysMenu);
      if (pSysPopup && pSysPopup->GetSystemMenu() != hSysMenu) {
        // Refilled in place. The popup always measures 16 by 16, so a redraw is enough and no new
        // layout is needed.
        pSysPopup->SetSystemMenu(pChild, hSysMenu);
        DelayRedraw();
      } else if (!pSysPopup) {
        pSysPopup = new CControlMDISysMenuPopup(pChild, hSysMenu);
        // At position 0, ahead of the menu's items, and temporary, which is what
        // RemoveMaximisedChildControls looks for. SetSystemMenu follows only after the popup has
        // been added.
        m_pControls->Add(pSysPopup, TK_ID_MENUBAR_SYSMENU, CString(), 0, TRUE);
        pSysPopup->SetSystemMenu(pChild, hSysMenu);
        bChanged = TRUE;
      }
    } else if (pSysPopup) {
      m_pControls->Remove(pSysPopup);
      bChanged = TRUE;
    }
  }

  struct Button {
    UINT nId;
    DWORD dwNeededStyle;
    DWORD dwHideFlag;
    const char16_t* parameter;
  };
  // Every bit of the needed style must be set. A child with WS_SYSMENU and WS_MAXIMIZEBOX but no
  // WS_MINIMIZEBOX gets restore and close, not minimise; one without WS_SYSMENU gets no buttons.
  const Button buttons[] = {
      {TK_ID_MENUBAR_MINIMIZE, WS_MINIMIZEBOX | WS_SYSMENU, kFlagHideMinimizeBox, u"0"},
      {TK_ID_MENUBAR_RESTORE, WS_MAXIMIZEBOX | WS_SYSMENU, kFlagHideMaximizeBox, u"2"},
      {TK_ID_MENUBAR_CLOSE, WS_SYSMENU, kFlagHideClose, u"r"},
  };
  for (const Button& button : buttons) {
    CTKControl* pExisting = m_pControls->FindControl(static_cast<int>(button.nId));
    if (!bMaximized) {
      if (pExisting) {
        m_pControls->Remove(pExisting);
        bChanged = TRUE;
      }
    } else if (!pExisting && (dwStyle & button.dwNeededStyle) == button.dwNeededStyle &&
               !(m_dwFlags & button.dwHideFlag)) {
      m_pControls->Add(new CControlMDIButton(), static_cast<int>(button.nId), CString(button.parameter), -1, TRUE);
      bChanged = TRUE;
    }
  }
  // Each posted refresh comes through here, so the frame is laid out again only if a control came
  // or went.
  if (bChanged) {
    DelayLayout();
    OnRecalcLayout();
  }
}

void CTKMenuBar::Reset(BOOL bAsk) {
  // With a snapshot the base class restores from it; without one the current menu is loaded again
  // from its resource.
  if (m_pControls->GetOriginalControls()) {
    CTKToolBar::Reset(bAsk);
  } else if (m_nIDResourceCurrent != 0) {
    if (bAsk) {
      CString strFormat;
      GetResourceManager()->LoadString(&strFormat, TK_IDS_CONFIRMRESET);
      CString strMessage;
      strMessage.Format(strFormat, m_strTitle.GetString());
      // Cancelling leaves everything as it is, including the layout.
      if (GetResourceManager()->ShowMessageBox(strMessage, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) return;
    }
    CMenu menu;
    if (menu.LoadMenu(m_nIDResourceCurrent)) {
      m_pControls->RemoveAll();
      m_pControls->LoadMenu(&menu);
      menu.DestroyMenu();
    }
    if (CWnd* pSite = GetSite(); pSite && pSite->GetSafeHwnd())
      ::SendMessage(pSite->GetSafeHwnd(), TK_CBM_BARRESET, 0, reinterpret_cast<LPARAM>(this));
  }
  // Reloading also cleared the maximised child's controls; this puts them back.
  SyncActiveMDIChild();
  OnIdleUpdate();
  OnRecalcLayout();
}

// More than a query: it can switch the bar to its default menu. A caller that goes on to save has
// to call RestoreAfterSave afterwards to get the active document's menu back.
BOOL CTKMenuBar::IsChanged() {
  if (!IsCustomizable()) return FALSE;
  if (m_pMDIMenus->GetCount() > 0) {
    // Saved state always describes the default menu in the bar itself.
    SwitchMDIMenu(m_nIDResource, nullptr);
    m_bSwitchedForSave = TRUE;
  }
  BOOL bChanged = FALSE;
  for (POSITION pos = m_pMDIMenus->GetStartPosition(); pos;) {
    UINT nId = 0;
    CTKMenuBarMDIMenuInfo* pInfo = nullptr;
    m_pMDIMenus->GetNextAssoc(pos, nId, pInfo);
    // Each entry's flag is set for its own use, so the loop goes through them all instead of
    // stopping at the first change.
    pInfo->m_bChanged = pInfo->m_pControls->IsChanged();
    bChanged |= pInfo->m_bChanged;
  }
  return bChanged || m_pControls->IsChanged();
}

void CTKMenuBar::RestoreAfterSave() {
  if (!m_bSwitchedForSave) return;
  // Cleared first, so a second call does nothing until IsChanged has switched the bar again.
  m_bSwitchedForSave = FALSE;
  // Nothing in the frame's layout asks for the menu again: the active
  // document's menu comes back from its stored entry here.
  CTKCommandBars* pCommandBars = GetCommandBars();
  // Without an active child the id is 0 and the bar stays on its default menu.
  const UINT nActive = pCommandBars && GetActiveMDIChild() ? pCommandBars->GetActiveDocTemplate() : 0;
  if (nActive && m_pMDIMenus->Lookup(nActive)) SwitchMDIMenu(nActive, nullptr);
  SyncActiveMDIChild();
  if (pCommandBars) pCommandBars->RecalcFrameLayout();
}

void CTKMenuBar::Copy(CTKCommandBar* pSource, BOOL bRecursive) {
  // The base class copies the shown controls; the rest adds what only a menu bar has.
  CTKToolBar::Copy(pSource, bRecursive);
  auto* pMenuBar = dynamic_cast<CTKMenuBar*>(pSource);
  if (!pMenuBar || pMenuBar == this) return;
  m_nIDResource = pMenuBar->m_nIDResource;
  CTKMenuBarMDIMenus* pSourceMenus = pMenuBar->m_pMDIMenus.Get();
  for (POSITION pos = pSourceMenus->GetStartPosition(); pos;) {
    UINT nId = 0;
    CTKMenuBarMDIMenuInfo* pSourceInfo = nullptr;
    pSourceMenus->GetNextAssoc(pos, nId, pSourceInfo);
    // An entry already here gets its contents copied into its own collection. One that is missing
    // is shared by reference, so both bars then hold the same object and a change to it shows in
    // both.
    if (CTKMenuBarMDIMenuInfo* pInfo = m_pMDIMenus->Lookup(nId)) {
      pInfo->m_pControls->Copy(pSourceInfo->m_pControls.Get(), bRecursive);
      if (!pInfo->m_pControls->GetOriginalControls())
        if (CTKControls* pOriginal = pSourceInfo->m_pControls->GetOriginalControls())
          pInfo->m_pControls->SetOriginalControls(CTKRefPtr<CTKControls>(pOriginal).Detach());
    } else {
      m_pMDIMenus->SetAt(nId, CTKRefPtr<CTKMenuBarMDIMenuInfo>(pSourceInfo).Detach());
    }
  }
}

CTKCommandBar* CTKMenuBar::Clone(BOOL bRecursive) {
  // Created through the runtime class, so a derived bar is cloned as its own type. The caller owns
  // the result.
  auto* pBar = static_cast<CTKMenuBar*>(GetRuntimeClass()->CreateObject());
  pBar->SetCommandBars(GetCommandBars());
  pBar->Copy(this, bRecursive);
  return pBar;
}

void CTKMenuBar::PostRefresh() {
  // Repeated calls restart the same timer id, so a burst of MDI messages does not need a refresh
  // for each one.
  if (!GetSafeHwnd()) return;
  // The window layer drops a posted WM_TIMER whose timer does not run: the
  // one-shot timer keeps the posted copy alive, and the handler kills it
  // (dropping any other copy still queued).
  ::SetTimer(m_hWnd, kRefreshTimerId, USER_TIMER_MINIMUM, nullptr);
  ::PostMessage(m_hWnd, WM_TIMER, kRefreshTimerId, 0);
}

CTKHookMessageSet CTKMenuBar::GetHookedMessages() const {
  // Matches the cases in HandleHookedMessage; a new case there for a hooked window needs its
  // message listed here.
  return {WM_DESTROY,      WM_SIZE,     WM_WINDOWPOSCHANGED, WM_MDICREATE, WM_MDIDESTROY,
          WM_MDIACTIVATE, WM_SYSCOMMAND, WM_MDISETMENU};
}

int CTKMenuBar::HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) {
  CTKCommandBars* pCommandBars = GetCommandBars();
  CWnd* pSite = pCommandBars ? pCommandBars->GetSite() : GetSite();
  const HWND hwndSite = pSite ? pSite->GetSafeHwnd() : nullptr;
  // The frame gets its menu back just in time to destroy it along with itself. Clearing m_hMenu
  // keeps OnDestroy from returning it a second time.
  if (hWnd && hWnd == hwndSite && nMessage == WM_DESTROY && m_hMenu) {
    ::SetMenu(hwndSite, m_hMenu);
    m_hMenu = nullptr;
    return kHookNotHandled;
  }
  switch (nMessage) {
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
      // Other hooked windows report their size here too, but only the active child's can change
      // the buttons.
      if (hWnd && hWnd == m_hwndHookedChild) PostRefresh();
      return kHookNotHandled;
    case WM_MDICREATE:
    case WM_MDIDESTROY:
    case WM_MDIACTIVATE:
      if (hWnd) PostRefresh();
      return kHookNotHandled;
    case WM_SYSCOMMAND:
      // The low four bits of a system command belong to the system and are masked off: 0xF103
      // gives 0xF100, SC_KEYMENU. An lParam of 0 means no letter came with Alt; Alt with a letter,
      // or with Shift held down, is left alone.
      if (hWnd && (wParam & 0xFFF0) == SC_KEYMENU && lParam == 0 && IsVisibleOnScreen() &&
          !GetMouseManager()->IsSuspended() && ::GetKeyState(VK_SHIFT) >= 0 && !IsCustomizeMode()) {
        if (pCommandBars) pCommandBars->ActivateBarByKeyboard(this, 0);
        lResult = 0;
        return kHookHandled;
      }
      return kHookNotHandled;
    case WM_MDISETMENU: {
      if (!hWnd) return kHookNotHandled;
      if (!IsVisibleOnScreen()) {
        // A hidden bar leaves the message to a frame that has a menu of its own. If the frame has
        // none, the message is swallowed below without switching.
        if (hwndSite && ::GetMenu(hwndSite)) return kHookNotHandled;
      } else if (IsCustomizeMode()) {
        if (hwndSite) ::SetMenu(hwndSite, nullptr);
      } else {
        // A null handle asks for no new menu; the frame's own one is used instead, which
        // SwitchMDIMenuByHandle turns into the default id.
        const HMENU hNewMenu = reinterpret_cast<HMENU>(wParam);
        if (!(m_dwFlags & kFlagIgnoreSetMenuMessage) && (hNewMenu || m_hMenu))
          SwitchMDIMenuByHandle(hNewMenu ? hNewMenu : m_hMenu);
        if (hwndSite) ::SetMenu(hwndSite, nullptr);
        SyncActiveMDIChild();
      }
      // Reported as handled, so the MDI client does not put the new menu on the frame next to the
      // bar.
      wParam = 0;
      lResult = 0;
      return kHookHandled;
    }
    default:
      break;
  }
  // The base handles keys while the bar tracks; they reach it from the
  // keyboard manager (no window), never a second time from a hooked window.
  if (hWnd) return kHookNotHandled;
  return CTKToolBar::HandleHookedMessage(hWnd, nMessage, wParam, lParam, lResult);
}

void CTKMenuBar::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kRefreshTimerId) {
    ::KillTimer(m_hWnd, kRefreshTimerId);
    const CTKRefPtr holdSelf(this);
    SyncActiveMDIChild();
  }
  CTKToolBar::OnTimer(nIDEvent);
}

void CTKMenuBar::OnDestroy() {
  // A window made again as the bar docks or floats keeps the frame's menu
  // with the bar.
  if (m_hMenu && !IsRecreatingWindow()) {
    // Given back only if the frame's window still exists; the bar forgets the handle either way.
    if (CWnd* pSite = GetSite(); pSite && ::IsWindow(pSite->GetSafeHwnd())) ::SetMenu(pSite->GetSafeHwnd(), m_hMenu);
    m_hMenu = nullptr;
  }
  if (GetSafeHwnd()) ::KillTimer(m_hWnd, kRefreshTimerId);
  CTKToolBar::OnDestroy();
}

CTKMenuBar* CTKCommandBars::SetMenu(const CString& strName, UINT nIDMenu) {
  // A menu that does not load leaves the bars as they are.
  if (nIDMenu != 0) {
    // A trial load, because the old bar is removed before the new one is filled and could not be
    // brought back.
    CMenu probe;
    if (!probe.LoadMenu(nIDMenu)) return nullptr;
    probe.DestroyMenu();
  }
  // One menu bar: the one there gives the frame its menu back first.
  if (CTKToolBar* pOld = GetMenuBar()) Remove(pOld);
  // Added only after the old bar has gone: AttachFrameMenu asks the frame for its menu and would
  // find none while another bar still held it.
  auto* pMenuBar = static_cast<CTKMenuBar*>(Add(strName, TKBarPosition::Top, RUNTIME_CLASS(CTKMenuBar)));
  if (!pMenuBar) return nullptr;
  if (!pMenuBar->LoadMenuBar(nIDMenu)) {
    // A bar that could not be filled is taken out again, so the caller gets either a working menu
    // bar or null.
    Remove(pMenuBar);
    return nullptr;
  }
  pMenuBar->OnRecalcLayout();
  return pMenuBar;
}
