// The tool bar that replaces the frame's own menu: it takes the menu away
// from the frame window, shows its items as popup controls and follows the
// MDI frame's switching between document types, keeping one collection of
// controls per document template so that each type's menu is customised
// apart. A maximised MDI child puts its system-menu popup and its
// minimise, restore and close buttons on the bar; Alt pressed alone opens
// the bar from the keyboard.
#pragma once

#include "platform/base/collections.h"
#include "toolkit/commandbars/controlbutton.h"
#include "toolkit/commandbars/controlpopup.h"
#include "toolkit/commandbars/popupbar.h"
#include "toolkit/commandbars/toolbar.h"

class CMenu;
class CTKControls;

// The controls of one document type's menu, shared by reference.
class CTKMenuBarMDIMenuInfo : public CCmdTarget {
 public:
  CTKMenuBarMDIMenuInfo(CTKCommandBars* pCommandBars, UINT nIDResource);
  ~CTKMenuBarMDIMenuInfo() override;

  CTKRefPtr<CTKControls> m_pControls;
  CString m_strTitle;
  CString m_strDescription;
  HICON m_hIcon = nullptr;
  UINT m_nIDResource = 0;
  BOOL m_bChanged = FALSE;
};

// Menu resource id -> the controls of that document type's menu, for every
// type but the one shown.
class CTKMenuBarMDIMenus : public CCmdTarget {
 public:
  CTKMenuBarMDIMenus() = default;
  ~CTKMenuBarMDIMenus() override;

  // Null when the id has no entry.
  CTKMenuBarMDIMenuInfo* Lookup(UINT nIDResource) const;
  // Takes over the caller's reference; an entry already there is released.
  void SetAt(UINT nIDResource, CTKMenuBarMDIMenuInfo* pInfo);
  void Remove(UINT nIDResource);
  void RemoveAll();
  int GetCount() const { return static_cast<int>(m_map.GetCount()); }
  POSITION GetStartPosition() const { return m_map.GetStartPosition(); }
  void GetNextAssoc(POSITION& pos, UINT& nIDResource, CTKMenuBarMDIMenuInfo*& pInfo) const;

 private:
  CMap<UINT, UINT, CTKRefPtr<CTKMenuBarMDIMenuInfo>, const CTKRefPtr<CTKMenuBarMDIMenuInfo>&> m_map;
};

class CTKMenuBar : public CTKToolBar {
  DECLARE_SERIAL(CTKMenuBar)

 public:
  // The maximised child's buttons at the right end of the bar.
  class CControlMDIButton : public CTKControlButton {
   public:
    CControlMDIButton();
    // Never starts a group: no separator between the buttons.
    void SetBeginGroup(BOOL /*bBeginGroup*/) override {}
    CSize GetSize(CDC* pDC) override;
    void Draw(CDC* pDC) override;
    void OnExecute() override;
  };
  // The maximised child's system menu, shown as its icon.
  class CControlMDISysMenuPopup : public CTKControlPopup {
   public:
    CControlMDISysMenuPopup(CWnd* pChild, HMENU hSysMenu);
    ~CControlMDISysMenuPopup() override;
    // The child's icon and its system menu's items as buttons.
    void SetSystemMenu(CWnd* pChild, HMENU hSysMenu);
    HMENU GetSystemMenu() const { return m_hSysMenu; }
    // Opening offers what the child's state allows now.
    BOOL SetPopuped(BOOL bPopuped) override;
    CSize GetSize(CDC* pDC) override;
    void Draw(CDC* pDC) override;

   private:
    HMENU m_hSysMenu = nullptr;
    HICON m_hIcon = nullptr;
    HWND m_hwndChild = nullptr;
  };

  // Bar id the command bars find their menu bar by.
  static constexpr int kMenuBarId = 1;
  // Bar flags of a new menu bar: every side, floating, alone in its row.
  static constexpr DWORD kMenuBarFlags = 0x5F;
  // Flags that keep the maximised child's buttons off the bar.
  static constexpr DWORD kFlagHideMinimizeBox = 0x100;
  static constexpr DWORD kFlagHideMaximizeBox = 0x200;
  // Keeps the bar on its menu whatever WM_MDISETMENU brings.
  static constexpr DWORD kFlagIgnoreSetMenuMessage = 0x400;
  static constexpr DWORD kFlagHideClose = 0x1000;
  // Shows the maximised child's system-menu popup.
  static constexpr DWORD kFlagAddMDISysPopup = 0x2000;
  // The posted refresh after an MDI change.
  static constexpr UINT_PTR kRefreshTimerId = 12223;

  CTKMenuBar();
  ~CTKMenuBar() override;

  // The menu resource into the bar (0: only takes the frame's menu); the
  // frame has no menu of its own from then on. FALSE when the resource is
  // missing or does not load.
  virtual BOOL LoadMenuBar(UINT nIDResource);
  void AttachFrameMenu();
  void HookFrameWindows();
  // The active MDI child; null for none or a site that is no MDI frame.
  CWnd* GetActiveMDIChild(BOOL* pbMaximized = nullptr) const;
  void SyncActiveMDIChild();
  // Shows the controls of the menu with the id (keeping the shown ones).
  virtual void SwitchMDIMenu(UINT nIDResource, CMenu* pMenu);
  void SwitchMDIMenuByHandle(HMENU hMenu);
  // The maximised child's buttons and system-menu popup.
  virtual void RefreshSysButtons();
  // Ribbon bars take the mouse wheel; a menu bar does not.
  virtual BOOL OnFrameMouseWheel(BOOL /*bForward*/) { return FALSE; }

  UINT GetDefaultMenuId() const { return m_nIDResource; }
  UINT GetCurrentMenuId() const { return m_nIDResourceCurrent; }
  CTKMenuBarMDIMenus* GetMDIMenus() const { return m_pMDIMenus.Get(); }
  HMENU GetFrameMenu() const { return m_hMenu; }

  void Reset(BOOL bAsk) override;
  BOOL IsChanged() override;
  // After a save that switched the bar to its default menu.
  void RestoreAfterSave();
  void Copy(CTKCommandBar* pSource, BOOL bRecursive = FALSE) override;
  CTKCommandBar* Clone(BOOL bRecursive = FALSE) override;

  int HandleHookedMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult) override;
  CTKHookMessageSet GetHookedMessages() const override;

  // ---- stored form (commandbar_exchange.cpp) ----
  // The tool bar's values, the menu id and each document type's controls.
  // Storing first shows the default menu again (RestoreAfterSave undoes it).
  void DoPropExchange(CTKPropExchange* pPX) override;
  // The walks also cover each document type's controls.
  void CollectCommandBars(int* pnNextId, CTKCommandBarList* pBars, const TK_COMMANDBARS_STATE_PARAMS* pParams) override;
  BOOL LinkLoadedCommandBars(CTKCommandBarList* pBars, const TKLinkPath* pPath = nullptr) override;
  // More stored document types than this are refused as damage.
  static constexpr int kMaxStoredMDIMenus = 1024;

 protected:
  void HookActiveMDIChild();
  // The refresh after an MDI change runs once the message that caused it
  // has been handled.
  void PostRefresh();
  // The temporary controls of a maximised child leave the collection.
  static void RemoveMaximisedChildControls(CTKControls* pControls);
  void OnTimer(UINT_PTR nIDEvent);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 protected:
  BOOL m_bMDIApp = FALSE;
  HWND m_hwndHookedChild = nullptr;
  HMENU m_hMenu = nullptr;
  UINT m_nIDResource = 0;
  UINT m_nIDResourceCurrent = 0;
  CTKRefPtr<CTKMenuBarMDIMenus> m_pMDIMenus;
  BOOL m_bSwitchedForSave = FALSE;
};
