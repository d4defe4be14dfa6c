// The application's MDI main frame: it holds the work tree and the date
// tree, which of them is active, the current tree items, task and work the
// forms read and write, and the tree filter commands. The trees sit in the
// docking panes "Work View" (4000) and "Date View" (4004), tabs of one
// tabbed container at the frame's left side.
//
// What it shares with the views (the trees, which is active, the current
// items, task and work, the command flags, the enquiry words) is its
// CFrameState base, at the views' level.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/mainframe/framegalleries.h"
#include "app/messages/messagesettings.h"
#include "app/mainframe/popupsettings.h"
#include "app/mainframe/refusedsettings.h"
#include "app/mainframe/frameskins.h"
#include "app/mainframe/skins.h"
#include "app/mainframe/remindtimer.h"
#include "app/views/framestate.h"
#include "platform/framework/afxframe.h"
#include "toolkit/commandbars/mdiframewnd.h"
#include "toolkit/commandbars/messagebar.h"
#include "toolkit/commandbars/framehook.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/controls/trayicon.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/tabmanager/tabclientwnd.h"

#include "app/resource.h"

class CTKControlGalleryItems;
class CTKPaintManager;
class CTKMiniToolBar;
class CTKPopupBar;
class CTKRibbonBar;
struct TK_CREATECONTROL_REQUEST;

// The trees' window style.
#define TREE_STYLE \
  (WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS)

// The frame keeps its own parent when it hides in the notification area.
class CTKTrayIconEx : public CTKTrayIcon {
 public:
  BOOL RemoveTaskbarButton(CWnd*) override { return TRUE; }
};

class CMainFrame : public CTKMDIFrameWnd, public CFrameState {
  DECLARE_DYNAMIC(CMainFrame)
 public:
  CMainFrame();
  ~CMainFrame() override;

  // The profile of the command bars' options and accelerators: read at
  // creation, written when the frame closes.
  static constexpr const char16_t* kCommandBarsProfile = u"CommandBars";
  // A second stored state, read after the first when the frame is made and
  // never written.
  static constexpr const char16_t* kCommandBarsProfile3 = u"CommandBars3";
  // Posted by OnCreate: the stored bars are loaded once the frame is on the
  // screen, so that a bar stored floating appears above its frame.
  static constexpr UINT kLoadCommandBarsMessage = WM_APP + 0x3312;
  // Posted by the docking notifications: once the panes have moved, the
  // tree whose pane shows becomes the active one (FollowShownTree).
  static constexpr UINT kFollowShownTreeMessage = WM_APP + 0x3313;
  // Posted by the start once the minute timer is set: the boxes of what the
  // start could not read are shown from the loop, the ticks running while
  // they wait.
  static constexpr UINT kTellStartMessage = WM_APP + 0x3314;

  // The main work of a pane becoming the shown one: pane 4000 makes the
  // work tree active, 4004 the date tree, and the filter commands are
  // labelled for it.
  void ActivateTreePane(UINT paneId);
  // When one tree alone shows (its pane the one its container shows), it
  // becomes the active tree.
  void FollowShownTree();

  // The docking panes of the two trees: one tabbed container at the left,
  // panes that cannot be closed, hidden or floated. The manager owns the
  // panes.
  CTKDockingPaneManager& PaneManager() { return m_paneManager; }
  CTKDockingPane* WorkPane() const { return m_pWorkPane; }
  CTKDockingPane* DatePane() const { return m_pDatePane; }
  // The docking look the frame picks at creation, the one every skin then
  // gives the panes (coloured by the skin's package), and the name the
  // layout is saved under at close.
  static constexpr TKDockingPaneTheme kDockingTheme = TKDockingPaneTheme::VisualStudio2005Beta1;
  static constexpr TKDockingPaneTheme kSkinDockingTheme = TKDockingPaneTheme::Office2007Word;
  static constexpr const char16_t* kDockingLayoutName = u"NormalLayout";
  // ---- Works of the work tree (mainframe_work.cpp) ----
  static constexpr const char16_t* kEmptyWorkNameText = u"work name cannot be null,please change name";
  static constexpr const char16_t* kDeleteWorkQuestion = u"Confirm delete all task of this work?";
  void OnNewWork();
  void OnRenameWork();
  void OnDeleteWork();
  void OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
  void OnUpdateWorkCommand(CCmdUI* pCmdUI);
  // Whether the active window's form handles the task's delete command.
  bool ActiveFormDeletesTask();
  // The tree's command flags for a selected item of this level (0: none).
  void SetTreeFlagsForLevel(Tree tree, int level);
  // The date tree filled again under its filter (after a work is gone).
  void RefillDateTree();

  // ---- Closing, the notification area and the frame's size ----
  static constexpr const char16_t* kCloseQuestion =
      u"Click on YES to exit software,or click on NO to minimize to your tray(recommended)";
  static constexpr const char16_t* kCloseTitle = u"Confirm Close";
  static constexpr int kBackstageMinWidth = 500;
  static constexpr int kBackstageMinHeight = 400;
  // Shown in the notification area, where the frame hides; without a
  // notification area the frame minimises as any window does.
  CTKTrayIconEx& TrayIcon() { return m_trayIcon; }
  // Whether the frame is hidden in the notification area.
  BYTE InTray() const { return m_bInTray; }
  // Hides the frame in the notification area when there is one, else
  // minimises it.
  void MinimizeToTray();
  void OnSysCommand(UINT nID, LPARAM lParam);
  // The window comes up at the stored size ("width"/"height"; 840 x 500
  // at first start, and for a stored size no window could have).
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // The frame is laid out once, when it is whole: while it is made, every
  // part added (the ribbon's frame, the status bar, the panes, the tab row,
  // the stored look) asks for a layout of every bar.
  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  void RecalcLayout(BOOL bNotify = TRUE) override;
  static constexpr int kDefaultWidth = 840;
  static constexpr int kDefaultHeight = 500;
  // Stores the window's restored size ("width"/"height") when it changed,
  // and whether it is maximised ("maximized") apart from it: a maximised
  // frame's size is the screen's, no size to come back at. The frame hears
  // of its size at every change of its frame, too.
  void OnSize(UINT nType, int cx, int cy);
  void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  void OnTrayRestore();
  // The floating panes go out of sight with the frame (into the
  // notification area, or minimised) and come back with it.
  void OnWindowPosChanged(WINDOWPOS* pPos);

  // The filter commands' labels for the active tree: 25, 23, 24.
  CString TreeFilterLabel(UINT nID) const;

  // ---- Reminders and pop-ups (mainframe_reminders.cpp; the timer: remindtimer.h) ----
  // Timer 33 fires the reminders every minute.
  static constexpr UINT_PTR kReminderTimerId = 33;
  static constexpr UINT kReminderTimerPeriod = 60000;

  // The pop-up settings and the skin, as stored.
  const CPopupSettings& PopupSettings() const { return m_popupSettings; }
  CPopupSettings& PopupSettings() { return m_popupSettings; }
  // A flagged reminder's message goes out when it falls due whenever
  // messages are on; m_runSend is kept for the settings dialog only.
  bool SendsMessagesWhileRunning() const { return m_messages.m_useMessage != 0; }
  bool SubmitsMessagesAtExit() const { return m_messages.m_useMessage != 0 && m_messages.m_quitSend != 0; }

  // The minute timer with its pop-ups.
  CReminderTimer& Reminders() { return m_reminders; }
  // Reads every setting above (defaults for missing values) and converts
  // the pop-up settings into the pop-up owner; the constructor calls it.
  void LoadReminderSettings();
  // Writes the eight "PopSettings" values; the destructor calls it.
  void SavePopupSettings();
  // Writes the text-message values (the settings dialog's OK).
  void SaveMessageSettings();
  // The text-message settings, each in a section of its own ("UseMessage",
  // "RunSend", "QuitSend", "day", "UserName", "UserPwd", "TongDao",
  // "PhoneNo", "houzhui").
  const CMessageSettings& MessageSettings() const { return m_messages; }
  CMessageSettings& MessageSettings() { return m_messages; }
  // Text messages (mainframe_reminders.cpp): the submission of the coming
  // days' messages at exit, and command 307, the settings dialog. The
  // minute timer's requests get until `queueDeadline`, the submission until
  // `deadline` (pv::Clock tick counts).
  void SubmitPendingMessagesAtExit(std::uint64_t deadline, std::uint64_t queueDeadline);
  // How long the exit may take in all, from the close going ahead to the
  // program's end, however slowly the service answers (tests shorten it).
  static constexpr std::uint32_t kExitTimeLimitMs = 10000;
  void SetExitTimeLimit(std::uint32_t ms) { m_exitTimeLimitMs = ms; }
  // Of the limit, what is kept for after the submission: libcurl ends a
  // request somewhat after its time-out, and the frame and the application
  // are torn down then.
  static constexpr std::uint32_t kExitTeardownMs = 1500;
  // libcurl looks at a stop flag about once a second: the minute timer's
  // request in flight is stopped that long before the submission's end.
  static constexpr std::uint32_t kStopLatencyMs = 1000;
  // When the exit's waits end (pv::Clock tick counts), for a close at
  // `closed` and a limit of `limitMs`: the timer's requests (`queue`), then
  // the submission.
  struct ExitDeadlines {
    std::uint64_t queue = 0, submission = 0;
  };
  static ExitDeadlines ExitDeadlinesFrom(std::uint64_t closed, std::uint32_t limitMs);
  // The window shown while the exit's submission runs.
  static constexpr const char16_t* kExitProgressText = u"Submitting text messages: %d of %d...";
  void OnMessageSetup();

  // One tick of the reminder timer at `now`: rebuilds today's list when the
  // date changed or reminders were edited, fires every occurrence due since
  // the last tick that has not fired, and withdraws the scheduled message
  // of an un-flagged reminder coming up in the current hour.
  void OnReminderTick(const COleDateTime& now);
  // Opens the scheduled-task form of the task, or activates the one a
  // pop-up opened before; restores the frame from the notification area.
  void OpenScheduledTaskForm(int taid);

  void OnTimer(UINT_PTR nIDEvent);
  LRESULT OnPopupNotify(WPARAM wParam, LPARAM lParam);
  // Replies of the text-message service have come in.
  LRESULT OnTextMessageReply(WPARAM wParam, LPARAM lParam);
  // The start's boxes (kTellStartMessage).
  LRESULT OnTellStart(WPARAM wParam, LPARAM lParam);

 private:
  CPopupSettings m_popupSettings;
  CMessageSettings m_messages;
  CReminderTimer m_reminders{*this, m_messages, m_popupSettings};
  std::uint32_t m_exitTimeLimitMs = kExitTimeLimitMs;
  // ---- end of reminders and pop-ups ----

  // The status bar: the prompt of the menu item under the mouse (else
  // "Ready") and the Caps Lock, Num Lock and Scroll Lock indicators.
  CTKStatusBar m_wndStatusBar;
  static constexpr DWORD kStatusBarStyle = 0x56008200;  // child, visible, clipping; at the bottom, top border

  // The forms as tabs above the MDI area, in groups the user can split.
  CTKTabClientWnd m_wndClient;
  // Attaches m_wndClient with tab groups (OnCreate, once the bars exist).
  BOOL AttachTabClient();

  // The stored bars have been loaded (once the frame is on the screen);
  // only then does closing store them again.
  BOOL m_bCommandBarsLoaded = FALSE;
  // Stored parts refused at start, and what each looked like right after
  // (the program's own arrangement): unchanged at close, the refused store
  // is left as it is (mainframe_refused.cpp).
  CRefusedSettings m_refused;
  std::map<RefusedPart, std::vector<BYTE>> m_refusedSnapshots;
  std::vector<BYTE> Snapshot(RefusedPart part);
  void NoteRefused(RefusedPart part, LPCTSTR lpszSection);
  // Whether closing stores the part: a refused part only once changed.
  bool ShouldStore(RefusedPart part);
  static bool IsStored(LPCTSTR lpszSection);


 public:
  // The message bar along the frame's top: its window is made only when a
  // message is shown (none is yet); it follows the frame's reading order.
  CTKMessageBar& MessageBar() { return m_wndMessageBar; }

  // ---- The ribbon, its galleries, the mini tool bar and the context menu
  // (mainframe_ribbon.cpp; the galleries: framegalleries.h) ----
  // The ribbon in place of the menus (owned by the command bars).
  CTKRibbonBar* GetRibbonBar() const { return m_pRibbonBar; }
  // The gallery item collections and the galleries' selections.
  CFrameGalleries& Galleries() { return m_galleries; }
  // The mini tool bar shown above the context menu (the command bars'
  // context menus hold it).
  CTKMiniToolBar* MiniToolBar() const { return m_pMiniToolBar; }
  // Forgets the ribbon and the mini tool bar before the command bars that
  // own them are made again.
  void ForgetBarControls() {
    m_pRibbonBar = nullptr;
    m_pMiniToolBar = nullptr;
  }
  // The context menu 147 (held by the command bars' context menus).
  CTKPopupBar* GetContextMenu() const;
  // Shows the mini tool bar with the context menu at the screen point;
  // the chosen command runs.
  void ShowContextMenu(CPoint ptScreen);

  // ---- Looks (mainframe_appearance.cpp) ----
  // The skin of the name (gallery 284, the "SkinStyle" setting): its
  // package in the ribbon look; FALSE, with the previous look and style
  // kept, for an unknown name or a library that does not load.
  BOOL ApplySkin(const CString& strSkin);
  // The stored size and skin, at creation.
  void ApplyStoredLook();
  // The stored skin's package put in the images' store, before any look
  // reads it (a skin unknown or not loading leaves the store as it is).
  void LoadStoredSkinPackage();
  // The ribbon's font height (0: the look's own), kept across looks.
  void SetRibbonFontHeight(int nHeight);
  int GetRibbonFontHeight() const;
  // The looks' state kept across skins (the checked Style command among it).
  const CFrameSkins& Skins() const { return m_skins; }
  // "Ready", or why the look asked for is not shown.
  void GetMessageString(UINT nID, CString& rMessage) const override;
  static constexpr const char16_t* kSkinMissingText = u"The skin library %s could not be loaded; the current look is kept.";
  static constexpr const char16_t* kTransparencyRefusedText = u"Transparency in the 1-255";
  static constexpr const char16_t* kTransparencyRefusedTitle = u"Illegal";
  static constexpr const char16_t* kPreviewText = u"Preview";

  // The steps of creation that make them.
  void LoadCommandIcons();
  BOOL CreateRibbonTabs();
  void CreateMiniToolBar();
  // The bars' tips (the ribbon's and the mini tool bar's): the look's own
  // tip window, a title with the information icon, after 900 ms.
  void GiveBarsToolTips();
  static constexpr int kBarsTipTitleIcon = 1;
  static constexpr int kBarsTipMargin = 2;
  static constexpr int kBarsTipMaxWidth = 180;
  static constexpr int kBarsTipDelay = 900;
  // The bars' store carries the ribbon's quick-access toolbar too.
  void SaveCommandBars(LPCTSTR lpszProfileName) override;
  void LoadCommandBars(LPCTSTR lpszProfileName, BOOL bSilent = FALSE) override;
  // The answer to the command bars' control creation (1: made here).
  LRESULT OnCreateControl(WPARAM wParam, LPARAM lParam);
  // The command bars' control notifications: a tab change of the ribbon
  // is allowed (0), and the newly shown groups are laid out and painted.
  LRESULT OnControlNotify(WPARAM wParam, LPARAM lParam);
  // A menu the ribbon or the bars built, before it opens: the quick-access
  // toolbar's customise command is left out (the program has no dialog
  // for it).
  LRESULT OnRibbonContextMenu(WPARAM wParam, LPARAM lParam);

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  // A close that arrives while a reminder tick runs, or while a modal box
  // or dialog holds the frame disabled (their message loops take the
  // desktop's and the session's closes), waits for their end: closed at
  // once, the frame would be gone under the handler that showed the box.
  void OnClose();
  void OnEnable(BOOL bEnable);
  void OnDestroy();
  LRESULT OnDockingPaneNotify(WPARAM wParam, LPARAM lParam);
  LRESULT OnLoadCommandBars(WPARAM wParam, LPARAM lParam);
  LRESULT OnFollowShownTree(WPARAM wParam, LPARAM lParam);
  void OnTreeFilter(UINT nID);
  // Command 12: Save of every open task form.
  void OnSaveAll();
  void OnUpdateTreeFilter(CCmdUI* pCmdUI);
  void OnTreeClick(NMHDR* pNMHDR, LRESULT* pResult);
  void OnWorkTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  void OnDateTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  // Ribbon: minimise and expand, the galleries' choices, help, the
  // settings tab's controls, the context menu.
  void OnToggleRibbon();
  void OnUpdateRibbonMinimize(CCmdUI* pCmdUI);
  void OnUpdateRibbonExpand(CCmdUI* pCmdUI);
  void OnGalleryChosen(UINT nId, NMHDR* pNMHDR, LRESULT* pResult);
  void OnUpdateGallery(CCmdUI* pCmdUI);
  void OnUpdateEnable(CCmdUI* pCmdUI);
  void OnPopSetting(UINT nId, NMHDR* pNMHDR, LRESULT* pResult);
  void OnSkinSetting(UINT nId, NMHDR* pNMHDR, LRESULT* pResult);
  // Looks (mainframe_appearance.cpp).
  void OnStyleCommand(UINT nId);
  void OnUpdateStyle(CCmdUI* pCmdUI);
  void OnSystemStyle();
  void OnFontSize(UINT nId);
  void OnUpdateFontSize(CCmdUI* pCmdUI);
  void OnAutoResizeIcons();
  void OnUpdateAutoResizeIcons(CCmdUI* pCmdUI);
  void OnFrameTheme();
  void OnUpdateFrameTheme(CCmdUI* pCmdUI);
  void OnAnimation();
  void OnUpdateAnimation(CCmdUI* pCmdUI);
  void OnRightToLeft();
  void OnUpdateRightToLeft(CCmdUI* pCmdUI);
  void OnPopSound();
  void OnIgnoredCommand(UINT nId);
  void OnUpdateDisable(CCmdUI* pCmdUI);
  void OnContextMenu(CWnd* pWnd, CPoint point);
  // ---- Tree, window, enquiry and help commands (mainframe_view.cpp) ----
 public:
  void OnExpandAll();
  void OnFoldAll();
  void OnFoldOther();
  void OnCloseAll();
  void OnCloseOther();
  void OnVerticalTile();
  void OnEnquiryRangeChange(NMHDR* pNMHDR, LRESULT* pResult);
  void OnEnquiryKeywordEnter(NMHDR* pNMHDR, LRESULT* pResult);
  void OnSearch();
  void OnManual();
  void OnAbout();
  void OnThemes();
  void OnUpdateThemes(CCmdUI* pCmdUI);
  void OnViewOption(UINT nId);
  void OnUpdateViewOption(CCmdUI* pCmdUI);
  void OnViewLayout(UINT nId);
  void OnUpdateCapsIndicator(CCmdUI* pCmdUI);
  void OnShowProgress();
  // A deleted tree item is no longer the last one hit: its handle may name
  // the next item inserted.
  void OnTreeItemDeleted(NMHDR* pNMHDR, LRESULT* pResult);
  static constexpr const char16_t* kEnquiryRangeHint = u"Enter enquiry range";
  static constexpr const char16_t* kEnquiryKeywordHint = u"Enter enquiry keyword";
  static constexpr const char16_t* kAboutText =
      u"Pravenor Version2.1.0, an organiser of works and tasks with reminders.";
  static constexpr const char16_t* kManualMissingText = u"The manual could not be opened:\n%s";
  DECLARE_MESSAGE_MAP()

 private:
  // ---- The frame's state (the parts' are their own) ----
  // A FollowShownTree is posted and not yet run.
  BOOL m_bFollowShownTreePosted = FALSE;
  CTKDockingPaneManager m_paneManager;
  CTKDockingPane* m_pWorkPane = nullptr;
  CTKDockingPane* m_pDatePane = nullptr;
  CTKTrayIconEx m_trayIcon;
  bool m_bTrayIconShown = false;
  BYTE m_bInTray = 0;
  // A close is waiting for the running tick or the modal window to end.
  bool m_bCloseWaiting = false;
  // When the frame's destruction began, every question of the close
  // answered (a pv::Clock tick count; 0: not yet): the exit's bound counts
  // from there.
  std::uint64_t m_destroyTick = 0;
  // Posts the waiting close once nothing holds it any more.
  void CloseWhenFree();
  // The layout held while the frame is made (LoadFrame), and asked for.
  BOOL m_bHoldLayout = FALSE;
  BOOL m_bLayoutHeld = FALSE;
  // The restored size and the maximised state as stored.
  CSize m_szStoredWindow;
  int m_nStoredMaximized = -1;  // -1: not read or written yet
  // The checked filter command (25, 23 or 24) of each tree.
  UINT m_workTreeFilter = 25;
  UINT m_dateTreeFilter = 24;
  // The message bar along the frame's top.
  CTKMessageBar m_wndMessageBar;
  // The ribbon in place of the menus and the mini tool bar (owned by the
  // command bars).
  CTKRibbonBar* m_pRibbonBar = nullptr;
  CTKMiniToolBar* m_pMiniToolBar = nullptr;
  CFrameGalleries m_galleries;
  // The display toggles that are only shown checked: 32827 and 2807-2811.
  BOOL m_bThemesChecked = FALSE;
  int m_viewOptions[6] = {};
  // Installs the docking panes and gives them the trees (OnCreate, after
  // the bars and before the tab client).
  BOOL CreateTreePanes();
  void SetWorkLabelsEditable(bool editable);
  // A deleted work's reminders (none read: any may have gone), named to
  // the reminder list's owner.
  static void NameDeletedReminders(const std::optional<std::vector<int>>& reminders);
  CString m_strNameBeforeEdit;  // the work's name when renaming began
  void HandleTreeClick(CTKTreeCtrl& tree, Tree activeTree);
  // Opens the form of the task a tree item names (data < 0 scheduled).
  void OpenTaskOfItem(LPARAM itemData);
  // No work is current (the root or a kind is selected).
  void ClearCurrentWork();
  // Makes the task's work (read from the database) the current work. False
  // when a read failed (shown): the task would not be read either.
  bool SetCurrentWorkOfTask(int taid);
  // Looks: the skin-change sequence, the look's settings the frame keeps
  // across looks, everything repainted, the pop-up preview.
  BOOL ChangeSkin(const SkinSource& skin);
  // The look the command bars (the ribbon among them) draw in.
  CTKPaintManager* BarsTheme() const;
  void ApplyPaintSettings();
  // A new skinned look for the bars, in the ribbon's font size and icon
  // scaling from the start; FALSE when none could be made.
  bool GiveBarsSkinLook();
  // Whether a part's look is already the new one (made after the package
  // was read): it is then neither measured nor redrawn again.
  enum class LookFresh : bool { No, Yes };
  void RefreshLooks(LookFresh panes = LookFresh::No, LookFresh bars = LookFresh::No);
  void PreviewPopup();
  CFrameSkins m_skins;
  // What was reset at start, said in place of "Ready" once the bars loaded.
  CString m_strStoreNotice;
};
