// The docking panes' keys, one keyboard hook per UI thread: Ctrl+Tab and
// Alt+F7 open the pane chooser, Alt+F6 moves between panes, Alt+minus opens
// the active pane's menu, each only for a manager whose keyboard options ask
// for it. The hook is installed while at least one manager is registered.
#pragma once

#include "platform/base/collections.h"
#include "platform/base/wintypes.h"
#include "platform/framework/afxapp.h"

class CTKDockingPaneManager;
class CTKDockingPaneWindowSelect;

// A manager's keyboard options (bits of SetKeyboardOptions).
constexpr DWORD kTKDockingPaneKeyPaneMenu = 0x1;        // Alt+minus: the active pane's menu
constexpr DWORD kTKDockingPaneKeyNextPane = 0x2;        // Alt+F6, Alt+Shift+F6: next or previous pane
constexpr DWORD kTKDockingPaneKeyChoosePane = 0x4;      // Alt+F7: the chooser on the panes
constexpr DWORD kTKDockingPaneKeyChooseDocument = 0x8;  // Ctrl+Tab: the chooser on the documents

class CTKDockingPaneKeyboardHook : public CNoTrackObject {
 public:
  CTKDockingPaneKeyboardHook();
  ~CTKDockingPaneKeyboardHook() override;
  CTKDockingPaneKeyboardHook(const CTKDockingPaneKeyboardHook&) = delete;
  CTKDockingPaneKeyboardHook& operator=(const CTKDockingPaneKeyboardHook&) = delete;

  // The calling thread's hook object, made on first use.
  static CTKDockingPaneKeyboardHook* GetThreadHook();

  // On: registers the manager's site window (once), installing the hook when
  // missing. Off: unregisters it and removes the hook with the last site; a
  // chooser open on that manager is cancelled.
  void InstallHook(CTKDockingPaneManager* pManager, BOOL bInstall);
  // The manager the keys are for: the first registered site window from the
  // focus up through its child-window parents (only while that site is
  // enabled), or the manager of the floating frame the focus lies in.
  CTKDockingPaneManager* FindFocusedManager() const;

  BOOL IsHookInstalled() const { return m_hHook != nullptr; }
  INT_PTR GetSiteCount() const { return m_mapSites.GetCount(); }
  CTKDockingPaneWindowSelect* GetWindowSelect() const { return m_pWindowSelect; }

 private:
  static LRESULT KeyboardProc(int nCode, WPARAM wParam, LPARAM lParam);
  // TRUE swallows the key.
  BOOL OnKeyDown(UINT nChar);
  // Makes and runs a chooser; TRUE when it showed.
  BOOL RunWindowSelect(CTKDockingPaneManager* pManager, int nMode);

  HHOOK m_hHook = nullptr;
  CMap<HWND, HWND, CTKDockingPaneManager*, CTKDockingPaneManager*> m_mapSites;
  CTKDockingPaneWindowSelect* m_pWindowSelect = nullptr;  // the open chooser
};
