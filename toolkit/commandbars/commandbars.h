// The frame-wide owner of the command bars: its options, the shared command
// actions, the look and icons its bars inherit, and customise mode. This is
// the data core the bars and controls call; the bar list, dock bars, popup
// tracking and the saved state join it with the bars that use them.
#pragma once

#include "platform/base/cmdtarget.h"
#include "platform/base/collections.h"
#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "toolkit/commandbars/commandbarsoptions.h"

class CWnd;
struct MSG;
class CTKBarPaintManager;
class CTKPropExchange;
class CTKShortcutManager;
class CTKToolBar;
class CTKCommandBar;
class CTKControl;
class CTKControlAction;
class CTKControlActions;
class CTKImageManager;

class CTKCommandBars : public CCmdTarget {
 public:
  CTKCommandBars();
  ~CTKCommandBars() override;
  CTKCommandBars(const CTKCommandBars&) = delete;
  CTKCommandBars& operator=(const CTKCommandBars&) = delete;

  CTKCommandBarsOptions* GetCommandBarsOptions() const { return m_pOptions; }

  // The frame window; the bars are customisable exactly when its command
  // routing has a handler for Customize (35001).
  CWnd* GetSite() const { return m_pSite; }
  void SetSite(CWnd* pSite);
  BOOL IsCustomizable() const { return m_bCustomizable; }

  // Shared actions: controls added by id link to them while enabled.
  void EnableActions(BOOL bEnable = TRUE) { m_bEnableActions = bEnable; }
  BOOL IsActionsEnabled() const { return m_bEnableActions; }
  CTKControlActions* GetActions() const { return m_pActions; }
  CTKControlAction* FindAction(int nId) const;
  // None while actions are off, or for an id no action may have.
  CTKControlAction* CreateAction(int nId);

  // The own look and icons, else the process-wide ones. Setting takes over
  // the caller's reference.
  CTKBarPaintManager* GetPaintManager() const;
  void SetPaintManager(CTKBarPaintManager* pPaintManager);
  CTKImageManager* GetImageManager() const;
  void SetImageManager(CTKImageManager* pImageManager);

  BOOL IsCustomizeMode() const { return m_bCustomizeMode; }
  void SetCustomizeMode(BOOL bMode) { m_bCustomizeMode = bMode; }
  // The control selected in customise mode; a reference is held.
  CTKControl* GetDragControl() const { return m_pDragControl; }
  void SetDragControl(CTKControl* pControl);

  // Hidden commands stay out of short menus until used.
  BOOL IsCommandHidden(int nId) const;
  BOOL IsControlHidden(CTKControl* pControl) const;
  void SetCommandUsed(int nId);

  // The help id of the control now selected; 0 for none.
  int GetHelpId() const { return m_nHelpId; }
  void SetHelpId(int nHelpId) { m_nHelpId = nHelpId; }
  BOOL IsKeyboardCuesVisible() const { return m_bKeyboardCuesVisible; }

  // The resource id of the active document template; 0 for none.
  virtual UINT GetActiveDocTemplate() { return 0; }
  // Closes every popup tracked on the calling thread.
  static void ClosePopups();

  // ---- The bar list and the frame (commandbars_frame.cpp) ----
  int GetCount() const;
  CTKToolBar* GetAt(int nIndex) const;
  // The tool bar with id 1 when it is the menu bar; none otherwise.
  virtual CTKToolBar* GetMenuBar() const;
  // The next bar visible on screen from nIndex in nStep's direction (+1 or
  // -1), wrapping once; -1 when there is none.
  int GetNextVisibleBar(int nIndex, int nStep = 1) const;
  void CreateDockBars();
  // The frame's messages, before its own handling; TRUE = handled.
  BOOL PreTranslateFrameMessage(MSG* pMsg);
  BOOL OnFrameWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual void RecalcFrameLayout(BOOL bDelay = FALSE);
  void RedrawCommandBars();
  void OnSetPreviewMode(BOOL bPreview);

  // ---- Keyboard access, cues and tips (commandbars_access.cpp) ----
  // Alt+letter: TRUE when a control was reached.
  BOOL OnFrameAccel(UINT nChar);
  BOOL ActivateBarByKeyboard(CTKCommandBar* pBar, int nStep);
  virtual void OnTrackingModeChanged(CTKCommandBar* pBar, int bMode);
  void ShowKeyboardCues(BOOL bShow);
  void SetKeyboardCuesShow(int nShow);
  void ShowKeyboardTips(CTKCommandBar* pBar, int nLevel = 1);
  void HideKeyboardTips();
  virtual void CreateKeyboardTips(CTKCommandBar* pBar);

  // ---- Stored options (commandbarsoptions.cpp) ----
  void SaveOptions(LPCTSTR lpszProfileName);
  void LoadOptions(LPCTSTR lpszProfileName);

  // ---- Accelerators (shortcutmanager.cpp) ----
  CTKShortcutManager* GetShortcutManager() const { return m_pShortcutManager; }

 private:
  CTKBarPaintManager* m_pPaintManager = nullptr;
  CTKImageManager* m_pImageManager = nullptr;
  CTKControl* m_pDragControl = nullptr;
  BOOL m_bCustomizeMode = FALSE;
  BOOL m_bCustomizable = FALSE;
  CTKCommandBarsOptions* m_pOptions = nullptr;
  CWnd* m_pSite = nullptr;
  BOOL m_bKeyboardCuesVisible = TRUE;
  int m_nHelpId = 0;
  CTKControlActions* m_pActions = nullptr;
  BOOL m_bEnableActions = FALSE;
  CTKShortcutManager* m_pShortcutManager = nullptr;
};
