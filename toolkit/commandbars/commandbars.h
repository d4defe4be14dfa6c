// The frame-wide owner of the command bars: its options, the shared command
// actions, the look and icons its bars inherit, and customise mode. This is
// the data core the bars and controls call; the bar list, dock bars, popup
// tracking and the saved state join it with the bars that use them.
#pragma once

#include "platform/base/cmdtarget.h"
#include "platform/base/collections.h"
#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "toolkit/commandbars/commandbarlist.h"
#include "toolkit/commandbars/commandbarsdefs.h"
#include "toolkit/commandbars/commandbarsoptions.h"
#include "toolkit/commandbars/customizedragtracker.h"
#include "toolkit/common/painttheme.h"
#include "toolkit/common/refptr.h"

class CWnd;
struct MSG;
class CTKBarPaintManager;
class CTKPropExchange;
class CTKShortcutManager;
class CTKToolBar;
class CTKCommandBar;
class CTKCommandBarKeyboardTip;
class CTKControl;
class CTKControls;
class CTKControlAction;
class CTKControlActions;
class CTKImageManager;
class CTKDockBar;
class CTKMenuBar;
class CTKPopupBar;
struct CRuntimeClass;

class CTKCommandBars;
class CMenu;

// The context menus of the command bars: popup bars the application adds
// by id, each held with one reference.
class CTKCommandBarsContextMenus : public CTKCommandBarList {
 public:
  explicit CTKCommandBarsContextMenus(CTKCommandBars* pCommandBars) : m_pCommandBars(pCommandBars) {}
  // A popup bar of the menu with the id and title, its controls kept as
  // the original ones; null when the menu cannot be loaded.
  CTKPopupBar* Add(int nID, const CString& strTitle, CMenu* pMenu);
  // Takes over the caller's reference to a ready popup bar.
  virtual CTKPopupBar* AddPopup(CTKPopupBar* pPopup);

 private:
  CTKCommandBars* m_pCommandBars;
};

class CTKCommandBars : public CCmdTarget {
 public:
  CTKCommandBars();
  ~CTKCommandBars() override;
  CTKCommandBars(const CTKCommandBars&) = delete;
  CTKCommandBars& operator=(const CTKCommandBars&) = delete;

  CTKCommandBarsOptions* GetCommandBarsOptions() const { return m_pOptions.Get(); }

  // The frame window; the bars are customisable exactly when its command
  // routing has a handler for Customize (35001).
  CWnd* GetSite() const { return m_pSite; }
  void SetSite(CWnd* pSite);
  BOOL IsCustomizable() const { return m_bCustomizable; }

  // Shared actions: controls added by id link to them while enabled.
  void EnableActions(BOOL bEnable = TRUE) { m_bEnableActions = bEnable; }
  BOOL IsActionsEnabled() const { return m_bEnableActions; }
  CTKControlActions* GetActions() const { return m_pActions.Get(); }
  CTKControlAction* FindAction(int nId) const;
  // None while actions are off, or for an id no action may have.
  CTKControlAction* CreateAction(int nId);
  // The same with the id's prompt already read (empty when it has none).
  CTKControlAction* CreateAction(int nId, const CString& strPrompt);

  // The own look and icons, else the process-wide ones. Setting takes over
  // the caller's reference.
  CTKBarPaintManager* GetPaintManager() const;
  void SetPaintManager(CTKBarPaintManager* pPaintManager);
  CTKImageManager* GetImageManager() const;
  void SetImageManager(CTKImageManager* pImageManager);

  BOOL IsCustomizeMode() const { return m_bCustomizeMode; }
  // Marks the options changed, drops the drag control and shows the access
  // keys while customising.
  void SetCustomizeMode(BOOL bMode);
  // The control selected in customise mode; a reference is held.
  CTKControl* GetDragControl() const { return m_pDragControl.Get(); }
  void SetDragControl(CTKControl* pControl);

  // Hidden commands stay out of short menus until used.
  BOOL IsCommandHidden(int nId) const;
  BOOL IsControlHidden(CTKControl* pControl) const;
  void SetCommandUsed(int nId);

  // The help id of the control now selected; 0 for none.
  int GetHelpId() const { return m_nHelpId; }
  void SetHelpId(int nHelpId) { m_nHelpId = nHelpId; }
  BOOL IsKeyboardCuesVisible() const { return m_bKeyboardCuesVisible; }

  // The resource id of the active MDI child's document template: the
  // default template id when no child is active, the child's own id when it
  // has no document; 0 for none and for a site that is no MDI frame.
  virtual UINT GetActiveDocTemplate();
  void SetDefaultDocTemplate(UINT nIDResource) { m_nDefaultTemplateId = nIDResource; }
  // Closes every popup tracked on the calling thread.
  static void ClosePopups();
  // Opens the popup at the screen point (keeping clear of the rectangle)
  // and runs the tracking loop until it closes. The owner (default: the
  // popup's site) receives its commands; the notify window, when given,
  // its notifications. With TPM_RETURNCMD the chosen command's id is
  // returned instead of sent (0 when none was chosen); otherwise TRUE.
  // FALSE when the popup cannot open.
  static int TrackPopupMenu(CTKPopupBar* pPopup, UINT nFlags, int x, int y, CWnd* pOwner = nullptr,
                            const CRect* prcExclude = nullptr, CWnd* pNotifyWnd = nullptr);

  // ---- The bar list and the frame (commandbars_frame.cpp) ----
  // A new tool bar of the class (null: the configured tool-bar class) with
  // the title, placed at the position and appended; null when its window
  // cannot be made.
  CTKToolBar* Add(const CString& strTitle, TKBarPosition position, CRuntimeClass* pToolBarClass = nullptr);
  // A tool bar the user makes (floating when torn off a popup, else at the
  // top); the site may adjust it first (message 10337). Null when its
  // window cannot be made.
  virtual CTKToolBar* AddCustomToolBar(const CString& strTitle, int nBarID, BOOL bTearOff = FALSE);
  // The class of the tool bars Add and AddCustomToolBar make.
  void SetToolBarClass(CRuntimeClass* pClass) { m_pToolBarClass = pClass; }
  int GetCount() const;
  // Null out of range.
  CTKToolBar* GetAt(int nIndex) const;
  // -1 when the bar is not in the list.
  int IndexOf(const CTKCommandBar* pBar) const;
  // The first bar with the id; id 0 finds nothing.
  CTKToolBar* FindToolBar(int nBarID) const;
  // The tool bar with id 1 when it is the menu bar; none otherwise.
  virtual CTKToolBar* GetMenuBar() const;
  // The menu bar, docked at the top and loaded from the menu resource
  // (menubar.cpp); null when it cannot be made or the menu not loaded.
  CTKMenuBar* SetMenu(const CString& strName, UINT nIDMenu);
  // The bar leaves its dock bar and the list, its window goes and the
  // list's reference is released.
  void Remove(CTKToolBar* pBar);
  void RemoveAll();
  // Shows a hidden bar or hides a shown one.
  void ToggleVisible(int nIndex);
  // The bar's window becomes a child of the dock bar, which takes it; FALSE
  // without a dock bar or when the window cannot be made.
  BOOL DockCommandBar(CTKToolBar* pBar, const CRect* prcScreen, CTKDockBar* pDockBar);
  // By side (0-3); any other position has no dock bar.
  BOOL DockCommandBar(CTKToolBar* pBar, TKBarPosition position);
  // The bar's window floats, owned by the site, out of any dock bar.
  BOOL FloatCommandBar(CTKToolBar* pBar);
  // The dock bar of a side; null for any other position.
  CTKDockBar* GetDockBar(TKBarPosition position) const;
  // The first of the preferred dock bar and the four by side whose window
  // lies less than 20 pixels from the screen point; null when none.
  CTKDockBar* CanDock(CPoint ptScreen, CTKDockBar* pPreferred = nullptr) const;
  // The next bar visible on screen from nIndex in nStep's direction (+1 or
  // -1), wrapping once; nIndex itself when the walk comes back to it; -1
  // for an empty list, a second wrap, or any wrap from -1 (-1 with -1
  // starts at the last bar).
  int GetNextVisibleBar(int nIndex, int nStep = 1) const;
  // A bar came or went; the frame's bar host (a rebar) would hear of it.
  virtual void OnToolBarAdded(CTKToolBar* pBar);
  virtual void OnToolBarRemoved(CTKToolBar* pBar);
  // Searches the bars from the last to the first (Plain: any type, -1 any id).
  CTKControl* FindControl(TKControlType type, int nId, BOOL bVisibleBarsOnly, BOOL bRecursive) const;
  // Left, right and popup bars lay their controls out top to bottom.
  static BOOL IsVerticalBarPositionEx(TKBarPosition position);
  // The four dock bars around the site's client area, of the configured
  // dock-bar class; a window that cannot be made throws.
  void CreateDockBars();
  void SetDockBarClass(CRuntimeClass* pClass) { m_pDockBarClass = pClass; }
  // The frame's messages, before its own handling; TRUE = handled.
  BOOL PreTranslateFrameMessage(MSG* pMsg);
  BOOL OnFrameWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Unless the layout lock is on: a frame lays out now or at its next idle
  // time; another site gets WM_SIZE with its client size.
  virtual void RecalcFrameLayout(BOOL bDelay = FALSE);
  // A frame waiting for its idle layout lays out now.
  void FlushDelayedLayout();
  void RedrawCommandBars();
  void OnSetPreviewMode(BOOL bPreview);
  BOOL IsPreviewMode() const { return m_bPreviewMode; }
  // The site lays out right to left, or the bars were told to.
  BOOL IsLayoutRTL() const;
  BOOL IsLayoutLocked() const { return m_bLockLayout; }
  // Every bar, its dock bar, floating window and the status bar switch
  // between left-to-right and right-to-left layout.
  void SetLayoutRTL(BOOL bRightToLeft);
  // The look made by the looks' layer; FALSE, the look unchanged, when no
  // looks are installed (CTKPaintManager::InstallForBars).
  BOOL SetTheme(TKPaintTheme theme);
  // When set, Alt+letter with Shift down is no access key.
  void SetIgnoreShiftMenuKey(BOOL bIgnore) { m_bIgnoreShiftMenuKey = bIgnore; }
  // Access keys are drawn only while Alt is down; the keyboard-cue
  // settings switch it.
  BOOL IsKeyboardCuesHiddenUntilAlt() const { return m_bCuesHiddenUntilAlt; }
  void SetKeyboardCuesHiddenUntilAlt(BOOL bHidden) { m_bCuesHiddenUntilAlt = bHidden; }
  // The context menus the application registers.
  CTKCommandBarsContextMenus* GetContextMenus() const { return m_pContextMenus.Get(); }
  // The menu of the tool bars at the screen point, offered to the site
  // first (message 10332, wParam passed on); nothing in customise mode.
  void ShowToolBarsContextMenu(WPARAM wParam, CPoint ptScreen, const CRect* prcExclude = nullptr);
  // A new popup listing the tool bars; the caller holds its reference.
  virtual CTKPopupBar* CreateToolBarsContextMenu();
  // The controls the bars of the bar's dock row hid for want of room, as
  // copies in the popup.
  virtual void FillExpandPopup(CTKToolBar* pBar, CTKPopupBar* pPopup);
  // One "Add or Remove Buttons" entry per bar of the bar's dock row (the
  // bar alone when it floats), then Customize when the bars may be
  // customised (toolbar.cpp).
  virtual void FillCustomizePopup(CTKToolBar* pBar, CTKPopupBar* pPopup);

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
  // The tips now shown, the bar they label and the level they were asked
  // at (above 0 while keyboard access is active), and how many of their
  // letters have been typed.
  int GetKeyboardTipCount() const { return static_cast<int>(m_arrKeyboardTips.GetSize()); }
  CTKCommandBarKeyboardTip* GetKeyboardTip(int nIndex) const;
  CTKCommandBar* GetKeyboardTipsBar() const { return m_pKeyboardTipsBar; }
  int GetKeyboardTipsLevel() const { return m_nKeyboardTipsLevel; }
  int GetKeyboardTipsTyped() const { return m_nKeyboardTipsCounter; }
  // Takes over the tip; bars add theirs while the command bars make tips.
  void AddKeyboardTip(CTKCommandBarKeyboardTip* pTip);
  // Hides the tips when one of them reaches the bar or one of its controls
  // (the bar or its controls are going).
  void HideKeyboardTipsOf(const CTKCommandBar* pBar);
  // The letters typed so far: the tips that do not begin with them go.
  void NarrowKeyboardTips(const CString& strTyped);

  // ---- Stored options (commandbarsoptions.cpp) ----
  void SaveOptions(LPCTSTR lpszProfileName);
  void LoadOptions(LPCTSTR lpszProfileName);

  // ---- Stored bar state (commandbars_state.cpp) ----
  // Every tool bar's place and visibility, the dock bars' rows and, for
  // customisable bars, their controls, under the profile name's sections.
  void SaveBarState(LPCTSTR lpszProfileName, BOOL bOnlyCustomized = TRUE);
  void LoadBarState(LPCTSTR lpszProfileName, BOOL bSilent = FALSE);
  // Why the last LoadBarState refused a stored part (the layout or the
  // controls); empty when it refused nothing.
  const CString& GetStateProblem() const { return m_strStateProblem; }
  // The status bar's own entry in the section named by the profile name:
  // the site's status bar (id 0xE801) saves and loads its own; saving
  // without one deletes "StatusBar".
  virtual void SaveStatusBarState(LPCTSTR lpszProfileName);
  virtual void LoadStatusBarState(LPCTSTR lpszProfileName);

  // ---- Stored controls (commandbars_blob.cpp) ----
  // The customised bars as one compressed blob in "%s-Controls" (or, when
  // large, in the file GetControlsFileName names). FALSE when nothing could
  // be stored; the previous state is then kept.
  BOOL SaveControlsBlob(LPCTSTR lpszProfileName, BOOL bOnlyCustomized);
  // FALSE when a stored blob was refused; the live bars are then unchanged.
  BOOL LoadControlsBlob(LPCTSTR lpszProfileName, BOOL bSilent);
  // Where a large blob is kept: the path set here, else a file named after
  // the profile in the program's folder of the application-data folder.
  CString GetControlsFileName(LPCTSTR lpszProfileName) const;
  void SetControlsFileName(const CString& strPath) { m_strControlsFileName = strPath; }
  // The bars a save stores: the tool bars (unless not saved, or built-in
  // and unchanged when only customised bars are asked for), the context
  // menus, and every bar their controls open.
  virtual void GenerateCommandBarList(CTKCommandBarList* pBars, const TK_COMMANDBARS_STATE_PARAMS* pParams);
  // The bars with their classes under "CommandBars"; FALSE when the
  // exchange failed.
  virtual BOOL SaveCommandBarList(CTKPropExchange* pPX, CTKCommandBarList* pBars);
  // New bars of their stored classes (bars only) into the list; FALSE for
  // a damaged store, which leaves the list as it was.
  virtual BOOL LoadCommandBarList(CTKPropExchange* pPX, CTKCommandBarList* pBars);
  // The loaded bars take their places: a live tool bar of the same id
  // merges its loaded bar, a loaded tool bar without one joins the bars,
  // a loaded context menu replaces the controls of its live one.
  virtual void RestoreCommandBarList(CTKCommandBarList* pBars, BOOL bSilent);
  // Reads a blob from any file; FALSE when it is refused, and the live
  // bars are then unchanged.
  BOOL LoadCommandBarsFromFile(CFile* pFile, TK_COMMANDBARS_STATE_PARAMS* pParams);
  // A blob above this many bytes goes to the file, not the profile.
  static constexpr UINT kMaxProfileBlob = 16000;
  // More stored bars than this are refused as damage.
  static constexpr int kMaxStoredBars = 4096;

  // ---- Accelerators (shortcutmanager.cpp) ----
  CTKShortcutManager* GetShortcutManager() const { return m_pShortcutManager.Get(); }

  // ---- customise drag ----
  // The drag tracker that moves and copies controls between the bars.
  CTKCustomizeDragTracker* GetDragTracker() { return &m_dragTracker; }

 private:
  CTKCustomizeDragTracker m_dragTracker{this};

 public:
 private:
  CTKRefPtr<CTKBarPaintManager> m_pPaintManager;
  CTKRefPtr<CTKImageManager> m_pImageManager;
  CTKRefPtr<CTKControl> m_pDragControl;
  BOOL m_bCustomizeMode = FALSE;
  BOOL m_bCustomizable = FALSE;
  CTKRefPtr<CTKCommandBarsOptions> m_pOptions;
  CWnd* m_pSite = nullptr;
  BOOL m_bKeyboardCuesVisible = TRUE;
  int m_nHelpId = 0;
  CTKRefPtr<CTKControlActions> m_pActions;
  BOOL m_bEnableActions = FALSE;
  CTKRefPtr<CTKShortcutManager> m_pShortcutManager;
  CString m_strControlsFileName;
  CString m_strStateProblem;

  // The bar list, one reference each, and the dock bars by side.
  CArray<CTKRefPtr<CTKToolBar>> m_arrToolBars;
  CTKDockBar* m_pDocks[4] = {};
  CRuntimeClass* m_pToolBarClass = nullptr;
  CRuntimeClass* m_pDockBarClass = nullptr;
  // While set, RecalcFrameLayout does nothing.
  BOOL m_bLockLayout = FALSE;
  BOOL m_bRightToLeft = FALSE;
  BOOL m_bPreviewMode = FALSE;
  CTKRefPtr<CTKCommandBarsContextMenus> m_pContextMenus;
  UINT m_nDefaultTemplateId = 0;
  BOOL m_bIgnoreShiftMenuKey = FALSE;
  BOOL m_bCuesHiddenUntilAlt = FALSE;

  // A tool bar of the class (null: the configured one) belonging to these
  // command bars; null when the class makes no tool bar.
  CTKToolBar* NewToolBar(CRuntimeClass* pToolBarClass);
  // WM_COMMAND: a focused bar edit field first, then help on a control.
  BOOL OnFrameCommand(WPARAM wParam, LPARAM lParam, LRESULT* pResult);

  // ---- Keyboard access, cues and tips (commandbars_access.cpp) ----
  // The control Alt+key reaches on the bar (or, with KeyboardCuesUse bit 1,
  // on the bars after it); ambiguous when another matches the same way.
  CTKControl* FindAccelControl(CTKCommandBar* pBar, UINT nChar, BOOL& bAmbiguous) const;
  // The next navigable control after the index in the collection, moving
  // on to the next visible bar at the end with KeyboardCuesUse bit 1;
  // answers the collection and index it stands at.
  CTKControl* GetNextControl(CTKControls*& pControls, int& nIndex) const;
  // Letters for every tip, then the tips placed and shown.
  void AssignKeyboardTipLetters();
  void PlaceKeyboardTips(CTKCommandBar* pBar);
  CArray<CTKCommandBarKeyboardTip*, CTKCommandBarKeyboardTip*> m_arrKeyboardTips;
  CTKCommandBar* m_pKeyboardTipsBar = nullptr;
  int m_nKeyboardTipsLevel = 0;
  int m_nKeyboardTipsCounter = 0;
};
