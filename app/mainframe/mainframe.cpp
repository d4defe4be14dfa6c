#include "app/mainframe/mainframe.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "app/data/datastore.h"
#include "app/messages/messageids.h"
#include "app/mainframe/ribbonids.h"
#include "app/messages/servicemessenger.h"
#include "app/resource.h"
#include "app/views/forms.h"
#include "app/views/formsapp.h"
#include "app/views/planthings.h"
#include "app/views/pravenorview.h"
#include "app/views/treetasks.h"
#include "platform/base/clock.h"
#include "platform/framework/afxapp.h"
#include "platform/shell/mmsystem.h"
#include "platform/system/files.h"
#include "platform/system/resources.h"
#include "toolkit/common/propexchange_backends.h"
#include "toolkit/common/refptr.h"
#include "toolkit/common/registrymanager.h"
#include "toolkit/common/tooltipcontext.h"
#include "platform/system/registry.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/commandbars/commandbarsdefs.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/commandbars/commandbarsoptions.h"
#include "toolkit/commandbars/minitoolbar.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbonres.h"
#include "toolkit/tabmanager/tabpaintmanager.h"
#include "toolkit/themes/paintmanager.h"

IMPLEMENT_DYNAMIC(CMainFrame, CTKMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CTKMDIFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_ENABLE()
ON_WM_DESTROY()
ON_MESSAGE(TK_WM_DOCKINGPANE_NOTIFY, OnDockingPaneNotify)
ON_MESSAGE(kLoadCommandBarsMessage, OnLoadCommandBars)
ON_MESSAGE(kFollowShownTreeMessage, OnFollowShownTree)
ON_NOTIFY(NM_CLICK, IDC_WORKTREE, OnTreeClick)
ON_NOTIFY(NM_CLICK, IDC_DATETREE, OnTreeClick)
ON_NOTIFY(TVN_SELCHANGED, IDC_WORKTREE, OnWorkTreeSelChanged)
ON_NOTIFY(TVN_SELCHANGED, IDC_DATETREE, OnDateTreeSelChanged)
ON_COMMAND_RANGE(ID_TREE_FILTER_FIRST, ID_TREE_FILTER_LAST, OnTreeFilter)
ON_UPDATE_COMMAND_UI_RANGE(ID_TREE_FILTER_FIRST, ID_TREE_FILTER_LAST, OnUpdateTreeFilter)
ON_WM_TIMER()                                 // reminders
ON_MESSAGE(TK_WM_POPUPNOTIFY, OnPopupNotify)  // reminder pop-ups
ON_MESSAGE(kTextMessageReplyMessage, OnTextMessageReply)
ON_MESSAGE(kTellStartMessage, OnTellStart)
ON_COMMAND(ID_MESSAGE_SETUP, OnMessageSetup)  // text-message settings
ON_COMMAND(ID_TASK_SAVEALL, OnSaveAll)
// Works of the work tree (mainframe_work.cpp).
ON_COMMAND(ID_WORK_NEW, OnNewWork)

ON_COMMAND(ID_WORK_RENAME, OnRenameWork)
ON_COMMAND(ID_WORK_DELETE, OnDeleteWork)
ON_UPDATE_COMMAND_UI(ID_WORK_NEW, OnUpdateWorkCommand)
ON_UPDATE_COMMAND_UI(ID_WORK_RENAME, OnUpdateWorkCommand)
ON_UPDATE_COMMAND_UI(ID_WORK_DELETE, OnUpdateWorkCommand)
ON_UPDATE_COMMAND_UI(ID_NEW_COMPLETED, OnUpdateWorkCommand)
ON_UPDATE_COMMAND_UI(ID_NEW_SCHEDULED, OnUpdateWorkCommand)
ON_UPDATE_COMMAND_UI(ID_TASK_DELETE, OnUpdateWorkCommand)
ON_NOTIFY(TVN_BEGINLABELEDIT, IDC_WORKTREE, OnBeginLabelEdit)
ON_NOTIFY(TVN_ENDLABELEDIT, IDC_WORKTREE, OnEndLabelEdit)
// Closing, the notification area, the frame's size.
ON_WM_SYSCOMMAND()
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_GETMINMAXINFO()
ON_COMMAND(ID_TRAY_RESTORE, OnTrayRestore)
// The ribbon (mainframe_ribbon.cpp).
ON_MESSAGE(TK_CBM_CREATECONTROL, OnCreateControl)
ON_MESSAGE(TK_CBM_CONTROLNOTIFY, OnControlNotify)
ON_MESSAGE(kTKRibbonContextMenu, OnRibbonContextMenu)
ON_COMMAND(ID_RIBBON_TOGGLE, OnToggleRibbon)
ON_COMMAND(ID_RIBBON_MENU_MINIMIZE, OnToggleRibbon)
ON_COMMAND(ID_RIBBON_MINIMIZE, OnToggleRibbon)
ON_COMMAND(ID_RIBBON_EXPAND, OnToggleRibbon)
ON_UPDATE_COMMAND_UI(ID_RIBBON_MINIMIZE, OnUpdateRibbonMinimize)
ON_UPDATE_COMMAND_UI(ID_RIBBON_EXPAND, OnUpdateRibbonExpand)
ON_NOTIFY_RANGE(TK_CBN_EXECUTE, ID_GALLERY_STYLES, ID_GALLERY_STYLES, OnGalleryChosen)
ON_NOTIFY_RANGE(TK_CBN_EXECUTE, ID_GALLERY_COLUMNS, ID_GALLERY_COLUMNS, OnGalleryChosen)
ON_NOTIFY_RANGE(TK_CBN_EXECUTE, ID_GALLERY_SHAPES, ID_GALLERY_SHAPES, OnGalleryChosen)
ON_NOTIFY_RANGE(TK_CBN_EXECUTE, ID_GALLERY_STYLESET, ID_GALLERY_STYLESET, OnGalleryChosen)
ON_NOTIFY_RANGE(TK_CBN_EXECUTE, ID_GALLERY_THEMECOLORS, ID_GALLERY_THEMECOLORS, OnGalleryChosen)
ON_NOTIFY_RANGE(TK_CBN_EXECUTE, ID_GALLERY_THEMEFONTS, ID_GALLERY_THEMEFONTS, OnGalleryChosen)
ON_UPDATE_COMMAND_UI(ID_GALLERY_STYLES, OnUpdateGallery)
ON_UPDATE_COMMAND_UI(ID_GALLERY_COLUMNS, OnUpdateGallery)
ON_UPDATE_COMMAND_UI(ID_GALLERY_SHAPES, OnUpdateGallery)
ON_UPDATE_COMMAND_UI(ID_GALLERY_STYLESET, OnUpdateGallery)
ON_UPDATE_COMMAND_UI(ID_GALLERY_THEMECOLORS, OnUpdateGallery)
ON_UPDATE_COMMAND_UI(ID_GALLERY_THEMEFONTS, OnUpdateGallery)
ON_UPDATE_COMMAND_UI_RANGE(ID_GROUP_POPUP, ID_SKIN_SIZE_GALLERY, OnUpdateEnable)
ON_UPDATE_COMMAND_UI_RANGE(IDC_ENQUIRY_RANGE, ID_ENQUIRY_RANGE_GALLERY, OnUpdateEnable)
ON_UPDATE_COMMAND_UI(ID_HELP_POPUP, OnUpdateEnable)
ON_NOTIFY_RANGE(TK_CBN_EXECUTE, ID_POP_STYLE, ID_POP_SPEED, OnPopSetting)
ON_NOTIFY_RANGE(TK_CBN_EXECUTE, ID_SKIN_STYLE, ID_SKIN_SIZE, OnSkinSetting)
// Looks (mainframe_appearance.cpp).
ON_COMMAND(ID_POP_SOUND, OnPopSound)
ON_COMMAND_RANGE(ID_STYLE_FIRST, ID_STYLE_LAST - 1, OnStyleCommand)
ON_COMMAND(ID_STYLE_LAST, OnSystemStyle)
ON_UPDATE_COMMAND_UI_RANGE(ID_STYLE_FIRST, ID_STYLE_LAST, OnUpdateStyle)
ON_COMMAND_RANGE(ID_FONT_SYSTEM, ID_FONT_EXTRA, OnFontSize)
ON_UPDATE_COMMAND_UI_RANGE(ID_FONT_SYSTEM, ID_FONT_EXTRA, OnUpdateFontSize)
ON_COMMAND(ID_AUTO_RESIZE_ICONS, OnAutoResizeIcons)
ON_UPDATE_COMMAND_UI(ID_AUTO_RESIZE_ICONS, OnUpdateAutoResizeIcons)
ON_COMMAND(ID_FRAME_THEME, OnFrameTheme)
ON_UPDATE_COMMAND_UI(ID_FRAME_THEME, OnUpdateFrameTheme)
ON_COMMAND(ID_ANIMATION, OnAnimation)
ON_UPDATE_COMMAND_UI(ID_ANIMATION, OnUpdateAnimation)
ON_COMMAND(ID_RIGHT_TO_LEFT, OnRightToLeft)
ON_UPDATE_COMMAND_UI(ID_RIGHT_TO_LEFT, OnUpdateRightToLeft)
// Tree, window, enquiry and help commands (mainframe_view.cpp).
ON_COMMAND(ID_TREE_EXPAND_ALL, OnExpandAll)
ON_COMMAND(ID_TREE_FOLD_ALL, OnFoldAll)
ON_COMMAND(ID_TREE_FOLD_OTHER, OnFoldOther)
ON_COMMAND(ID_WINDOW_CLOSE_ALL, OnCloseAll)
ON_COMMAND(ID_WINDOW_CLOSE_OTHER, OnCloseOther)
ON_COMMAND(ID_WINDOW_VERTICAL_TILE, OnVerticalTile)
ON_NOTIFY(TK_CBN_EXECUTE, IDC_ENQUIRY_RANGE, OnEnquiryRangeChange)
ON_NOTIFY(TK_CBN_EXECUTE, IDC_ENQUIRY_KEYWORD, OnEnquiryKeywordEnter)
ON_COMMAND(ID_OPEN_ENQUIRY, OnSearch)
ON_COMMAND(ID_HELP_MANUAL, OnManual)
ON_COMMAND(ID_HELP_ABOUT, OnAbout)
ON_COMMAND(ID_THEMES, OnThemes)
ON_UPDATE_COMMAND_UI(ID_THEMES, OnUpdateThemes)
ON_COMMAND_RANGE(ID_VIEW_OPTION_FIRST, ID_VIEW_OPTION_LAST, OnViewOption)
ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_OPTION_FIRST, ID_VIEW_OPTION_LAST, OnUpdateViewOption)
ON_COMMAND_RANGE(ID_VIEW_LAYOUT_FIRST, ID_VIEW_LAYOUT_LAST, OnViewLayout)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS_STATE, OnUpdateCapsIndicator)
ON_COMMAND(ID_SHOW_PROGRESS, OnShowProgress)
ON_NOTIFY(TVN_DELETEITEM, IDC_WORKTREE, OnTreeItemDeleted)
ON_NOTIFY(TVN_DELETEITEM, IDC_DATETREE, OnTreeItemDeleted)
ON_WM_CONTEXTMENU()
// Commands shown for their look that have nothing to do here yet: the
// font, page and colour commands, e-mail and fax, Change Styles (which
// opens its menu) and the disabled Desktop.
ON_COMMAND_RANGE(ID_IGNORED_FIRST, ID_IGNORED_LAST, OnIgnoredCommand)
ON_COMMAND_RANGE(ID_SEND_MAIL, ID_SEND_MAIL, OnIgnoredCommand)
ON_COMMAND_RANGE(ID_SEND_FAX, ID_SEND_FAX, OnIgnoredCommand)
ON_COMMAND_RANGE(ID_CHANGE_STYLES, ID_CHANGE_STYLES, OnIgnoredCommand)
ON_COMMAND_RANGE(ID_DESKTOP, ID_DESKTOP, OnIgnoredCommand)
ON_UPDATE_COMMAND_UI(ID_DESKTOP, OnUpdateDisable)
END_MESSAGE_MAP()

namespace {

// The look the bars draw in: the program's own skinned look, or the factory
// number that PRAVENOR_BAR_THEME holds (anything else is ignored).
TKPaintTheme BarTheme() {
  const TKPaintTheme defaultTheme = TKPaintTheme::Ribbon;
  const char* pValue = std::getenv("PRAVENOR_BAR_THEME");
  if (!pValue || !*pValue) return defaultTheme;
  char* pEnd = nullptr;
  const long nValue = std::strtol(pValue, &pEnd, 10);
  if (*pEnd || nValue < 0 || nValue >= TKPaintThemeNumber(TKPaintTheme::Custom)) return defaultTheme;
  return TKPaintThemeFromNumber(static_cast<int>(nValue)).value_or(defaultTheme);
}

// Every open task form looks its task's items up again (after a refill or
// a change of the active tree).
void RelocateTaskForms() {
  ForEachOpenView([](CView* view) {
    if (auto* form = dynamic_cast<CPravenorView*>(view); form && form->TaskExists()) {
      form->LocateTaskInWorkTree(form->m_nWorkId, form->GetTaskId());
      form->LocateTaskInDateTree(form->GetTaskId());
    }
    if (auto* plan = dynamic_cast<CPlanThingsView*>(view); plan && plan->m_bTaskExists) {
      plan->LocateTaskInWorkTree(plan->m_nWorkId, plan->m_nTaskId);
      plan->LocateTaskInDateTree(plan->m_nTaskId);
    }
  });
}

}  // namespace

void CMainFrame::OnSaveAll() {
  ForEachOpenView([](CView* view) {
    if (auto* form = dynamic_cast<CPravenorView*>(view)) form->OnSaveTask();
    if (auto* plan = dynamic_cast<CPlanThingsView*>(view)) plan->OnSaveTask();
  });
}

CMainFrame::CMainFrame() {
  LoadReminderSettings();
  m_reminders.SetMessenger(
      std::make_unique<CServiceMessenger>([this] { return m_messages.m_useMessage != 0; }, [this] { return m_hWnd; }));
}
CMainFrame::ExitDeadlines CMainFrame::ExitDeadlinesFrom(std::uint64_t closed, std::uint32_t limitMs) {
  // A short limit (tests) keeps its parts in proportion.
  const std::uint64_t teardown = std::min<std::uint64_t>(kExitTeardownMs, limitMs / 4);
  const std::uint64_t waits = limitMs - teardown;
  ExitDeadlines d;
  d.submission = closed + waits;
  d.queue = d.submission - std::min<std::uint64_t>(kStopLatencyMs, waits / 2);
  return d;
}

CMainFrame::~CMainFrame() {
  // One bound for the whole exit, counted from the start of the window's
  // destruction (its windows went before this); never made, from here.
  const ExitDeadlines deadlines =
      ExitDeadlinesFrom(m_destroyTick != 0 ? m_destroyTick : pv::Clock::TickCount64(), m_exitTimeLimitMs);
  SavePopupSettings();
  // Another program's lock is waited for within the same bound, however
  // many reads and marks of the exit (the timer's replies included) meet it.
  // That lock is told by what is left owed, not by a box that would hold
  // the exit past its bound.
  // A termination signal ended the wait that was running then; the
  // exit's own waits wait within its bound.
  pv::ado::ResumeLockWaits();
  const pv::ado::LockWaitDeadline lockWaits(deadlines.submission);
  if (CFormsApp* app = FormsApp()) app->DataStore().SetHeldFailureShown(false);
  SubmitPendingMessagesAtExit(deadlines.submission, deadlines.queue);
  // The stopped request ends before the messenger goes.
  m_reminders.SetMessenger(nullptr);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CTKMDIFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // The command bars translate the frame's accelerators from here on, and
  // the frame's menus become their menu bar: each form type's menu shows
  // there while one of its forms is active.
  if (!InitCommandBars()) return -1;
  // The bars draw in the program's own skinned look; PRAVENOR_BAR_THEME
  // picks another of the factory's looks to check. The stored skin's
  // package is in the images' store before the skinned look is made: it
  // reads that package once, not the program's own first.
  const TKPaintTheme barTheme = BarTheme();
  if (barTheme == TKPaintTheme::Ribbon) LoadStoredSkinPackage();
  CTKPaintManager::SetTheme(barTheme);
  LoadCommandIcons();
  // A command's tip names its shortcut too ("New Completed (Ctrl+D)").
  GetCommandBars()->GetCommandBarsOptions()->bToolBarAccelTips = TRUE;
  GetShortcutManager()->LoadAcceleratorTable(IDR_PRAVENORFRAME);
  // The ribbon in place of the menus, its galleries' items first: each
  // collection belongs to its command's action, shared by every gallery of
  // that command.
  GetCommandBars()->EnableActions(TRUE);
  m_galleries.Create(GetCommandBars());
  if (!CreateRibbonTabs()) return -1;
  CreateMiniToolBar();
  GiveBarsToolTips();
  // Made as the frame's children, then given to their panes.
  if (!WorkTree().Create(TREE_STYLE, CRect(0, 0, 0, 0), this, IDC_WORKTREE) ||
      !DateTree().Create(TREE_STYLE, CRect(0, 0, 0, 0), this, IDC_DATETREE))
    return -1;
  static const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
  if (!m_wndStatusBar.Create(this, kStatusBarStyle, AFX_IDW_STATUS_BAR) ||
      !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators))))
    return -1;
  m_wndStatusBar.SetCommandBars(GetCommandBars());
  // The frame lays out its bars in z-order: the status bar, first, keeps
  // the very bottom.
  m_wndStatusBar.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetMessageText(AFX_IDS_IDLEMESSAGE);
  // Without a notification area the program still starts; the frame then
  // minimises as any window does.
  m_bTrayIconShown = m_trayIcon.Create(u"Pravenor", this, IDI_TRAY, IDR_TRAY_MENU, ID_TRAY_RESTORE, false) != FALSE;
  m_bInTray = 0;
  if (!CreateTreePanes()) return -1;
  if (!AttachTabClient()) return -1;
  // The stored size and skin, in the skinned look (another look chosen to
  // check keeps its own colours).
  if (CTKPaintManager::GetCurrent()->GetThemeNumber() == TKPaintTheme::Ribbon) ApplyStoredLook();
  RecalcLayout();
  PostMessage(kLoadCommandBarsMessage);
  return 0;
}

void CMainFrame::GiveBarsToolTips() {
  // The bars' tips: the toolkit's own window in the look's picture, the
  // command's name as a title with the information icon over its
  // description, with its picture; narrow, and after a short rest.
  // The bars hold it; this holder lets go at the end.
  const auto pTips = CTKRefPtr<CTKToolTipContext>::Adopt(new CTKToolTipContext);
  pTips->SetStyle(TKToolTipStyle::Theme);
  pTips->SetShowTitle(TRUE, kBarsTipTitleIcon);
  pTips->SetShowImage(TRUE, 0, 1);
  pTips->SetMargin(CRect(kBarsTipMargin, kBarsTipMargin, kBarsTipMargin, kBarsTipMargin));
  pTips->SetMaxTipWidth(kBarsTipMaxWidth);
  if (CTKPaintManager* pTheme = BarsTheme()) pTips->SetFont(pTheme->GetRegularFont());
  pTips->SetDelayTime(CTKToolTipContext::tkDelayInitial, kBarsTipDelay);
  if (m_pRibbonBar) m_pRibbonBar->SetToolTipContext(pTips.Get());
  if (m_pMiniToolBar) m_pMiniToolBar->SetToolTipContext(pTips.Get());
}

BOOL CMainFrame::AttachTabClient() {
  // The header's buttons are the look's: the client sets them for each
  // command-bar theme (the Visual Studio 2010 look closes on every tab).
  if (!m_wndClient.Attach(this, TRUE)) return FALSE;
  // The tabs' tips in the look's own picture.
  m_wndClient.GetToolTipContext()->SetStyle(TKToolTipStyle::Theme);
  return TRUE;
}

BOOL CMainFrame::CreateTreePanes() {
  if (!m_paneManager.InstallDockingPanes(this, TRUE)) return FALSE;
  // A stored skin applied at the end of the creation gives the panes its
  // own look: they are made in it at once (the first look's tab margins
  // below would be dropped with it anyway).
  const bool bSkinFollows =
      CTKPaintManager::GetCurrent()->GetThemeNumber() == TKPaintTheme::Ribbon &&
      FindSkinByName(m_popupSettings.m_skinStyle) != nullptr;
  m_paneManager.SetTheme(bSkinFollows ? kSkinDockingTheme : kDockingTheme);
  // The trees float, dock and hide on the strips but are never closed.
  constexpr DWORD kTreePaneOptions = OptNoClose;
  const CRect rcPane(0, 0, 300, 120);
  m_pWorkPane = m_paneManager.CreatePane(IDP_WORKVIEW_PANE, rcPane, TKDockingDirection::Left);
  m_pDatePane = m_paneManager.CreatePane(IDP_DATEVIEW_PANE, rcPane, TKDockingDirection::Right, m_pWorkPane);
  if (!m_pWorkPane || !m_pDatePane) return FALSE;
  m_pWorkPane->SetOptions(kTreePaneOptions);
  m_pDatePane->SetOptions(kTreePaneOptions);
  m_paneManager.AttachPane(m_pDatePane, m_pWorkPane);
  m_paneManager.ShowPane(m_pWorkPane, FALSE);
  m_pWorkPane->Attach(&WorkTree());
  m_pDatePane->Attach(&DateTree());
  if (CTKTabPaintManager* pTabs = bSkinFollows ? nullptr : m_paneManager.GetPaintManager()->GetTabPaintManager()) {
    pTabs->m_clientFrame = TKTabClientFrame::Border;
    pTabs->m_rcControlMargin = CRect(3, 3, 3, 3);
  }
  // The arrangement the user left at the last close (floating frames and
  // strips included); a missing or damaged store keeps the one above.
  CTKDockingPaneLayout layout(&m_paneManager);
  const bool bStored = IsStored(CString(u"DockingPaneLayouts\\") + kDockingLayoutName);
  const bool bApplied = layout.Load(kDockingLayoutName) && m_paneManager.SetLayout(&layout);
  if (bStored && !bApplied) NoteRefused(RefusedPart::PaneLayout, CString(u"DockingPaneLayouts\\") + kDockingLayoutName);
  if (bApplied) {
    // The panes' options are the program's, not the store's.
    m_pWorkPane->SetOptions(kTreePaneOptions);
    m_pDatePane->SetOptions(kTreePaneOptions);
    // The trees are never closed, and no command opens them: a store that
    // lists one closed still shows it.
    for (CTKDockingPane* pPane : {m_pWorkPane, m_pDatePane})
      if (m_paneManager.IsPaneClosed(pPane)) m_paneManager.ShowPane(pPane, FALSE);
  }
  return TRUE;
}

void CMainFrame::OnDestroy() {
  // The exit begins: the close's questions are answered.
  m_destroyTick = pv::Clock::TickCount64();
  // The ribbon's frame hook lets go of the frame while its handle is still
  // this window's.
  if (m_pRibbonBar) m_pRibbonBar->EnableFrameTheme(FALSE);
  CTKMDIFrameWnd::OnDestroy();
}

namespace {

// The bars were saved under the profile: its summary names the screen.
bool CommandBarsStored(LPCTSTR lpszProfileName) {
  CTKPropExchangeProfileSection px(TRUE, CString(lpszProfileName) + u"-Summary");
  if (!px.GetExchange()) return false;
  int nScreenWidth = 0;
  const int nNone = 0;
  px->ExchangeProp(u"ScreenCX", VT_I4, &nScreenWidth, &nNone);
  return nScreenWidth > 0;
}

}  // namespace

LRESULT CMainFrame::OnLoadCommandBars(WPARAM, LPARAM) {
  // Each bar's stored state is its own exchange, and each exchange's end
  // would rewrite the settings file: one batch writes them once.
  pv::RegistryWriteBatch batch;
  LoadCommandBars(kCommandBarsProfile);
  // The second state only where one was stored: an absent one would put
  // the bars' options back to their defaults.
  if (CommandBarsStored(kCommandBarsProfile3)) LoadCommandBars(kCommandBarsProfile3);
  m_bCommandBarsLoaded = TRUE;
  // What the program made in place of a refused part is taken as it stands
  // once everything is loaded and laid out: the frame's first layout still
  // moves the panes after the arrangement's own refusal.
  RecalcLayout();
  for (auto& [part, snapshot] : m_refusedSnapshots) snapshot = Snapshot(part);
  // One notice for everything refused, in place of "Ready".
  m_strStoreNotice = m_refused.Notice();
  if (!m_strStoreNotice.IsEmpty()) SetMessageText(AFX_IDS_IDLEMESSAGE);
  return 0;
}

void CMainFrame::OnClose() {
  if (m_reminders.Ticking() || !IsWindowEnabled()) {
    m_bCloseWaiting = true;
    return;
  }
  m_bCloseWaiting = false;
  {
    // The bars and panes are saved as one save: the settings file is
    // written once at its end, not once per bar.
    pv::RegistryWriteBatch batch;
    // A frame closed before its stored bars were loaded would store the
    // program's defaults over the user's layout.
    if (m_bCommandBarsLoaded) SaveCommandBars(kCommandBarsProfile);
    // A refused arrangement the user left as the program made it stays
    // stored as it was.
    if (ShouldStore(RefusedPart::PaneLayout)) {
      CTKDockingPaneLayout layout(&m_paneManager);
      m_paneManager.GetLayout(&layout);
      layout.Save(kDockingLayoutName);
    }
  }
  CTKMDIFrameWnd::OnClose();
}

void CMainFrame::OnEnable(BOOL bEnable) {
  CTKMDIFrameWnd::OnEnable(bEnable);
  if (bEnable) CloseWhenFree();
}

void CMainFrame::CloseWhenFree() {
  // Posted: the handler that ran the tick or showed the box goes on first.
  if (m_bCloseWaiting && !m_reminders.Ticking() && IsWindowEnabled()) PostMessage(WM_CLOSE);
}

void CMainFrame::MinimizeToTray() {
  if (!m_bTrayIconShown) {
    // Hidden with no icon to bring it back would lose the program.
    ShowWindow(SW_MINIMIZE);
    return;
  }
  m_trayIcon.MinimizeToTray(this);
  m_bInTray = 1;
}

void CMainFrame::OnTrayRestore() {
  m_trayIcon.MaximizeFromTray(this);
  m_bInTray = 0;
}

void CMainFrame::OnSysCommand(UINT nID, LPARAM lParam) {
  switch (nID & 0xFFF0) {
    case SC_MINIMIZE:
      if (!m_bTrayIconShown) break;
      MinimizeToTray();
      return;
    case SC_CLOSE:
      // A box is up over the window (this question, a refusal): the close
      // is not asked again over it; the box comes forward to be answered.
      if (!IsWindowEnabled()) {
        ::SetActiveWindow(m_hWnd);
        return;
      }
      switch (::MessageBoxExW(nullptr, kCloseQuestion, kCloseTitle, MB_YESNOCANCEL | MB_ICONEXCLAMATION, 1033)) {
        case IDYES:
          SendMessage(WM_CLOSE);
          break;
        case IDNO:
          MinimizeToTray();
          break;
        default:
          break;
      }
      return;
    default:
      break;
  }
  CTKMDIFrameWnd::DefWindowProc(WM_SYSCOMMAND, nID, lParam);
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CTKMDIFrameWnd::PreCreateWindow(cs)) return FALSE;
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  // A damaged value (none, or far beyond any screen) gives the first-start
  // size rather than a window nobody can use.
  const auto stored = [&](const char16_t* section, const char16_t* entry, int fallback) {
    const int value = registry.GetProfileInt(section, entry, fallback);
    return value >= 100 && value <= 16384 ? value : fallback;
  };
  cs.cx = stored(u"width", u"m_windowWidth", kDefaultWidth);
  cs.cy = stored(u"height", u"m_windowHeight", kDefaultHeight);
  // A size larger than the screen's work area (stored by an earlier version
  // while maximised) would start the window partly off the screen.
  RECT work{};
  if (::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) && work.right > work.left && work.bottom > work.top) {
    cs.cx = std::min<int>(cs.cx, work.right - work.left);
    cs.cy = std::min<int>(cs.cy, work.bottom - work.top);
  }
  // Maximised at the last close: shown maximised, over the restored size.
  m_nStoredMaximized = registry.GetProfileInt(u"maximized", u"m_windowMaximized", 0) == 1 ? 1 : 0;
  CWinApp* app = AfxGetApp();
  if (m_nStoredMaximized == 1 && app && (app->m_nCmdShow == SW_SHOWNORMAL || app->m_nCmdShow == SW_SHOWDEFAULT))
    app->m_nCmdShow = SW_SHOWMAXIMIZED;
  return TRUE;
}

BOOL CMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_bHoldLayout = TRUE;
  m_bLayoutHeld = FALSE;
  const BOOL bLoaded = CTKMDIFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
  m_bHoldLayout = FALSE;
  if (bLoaded && m_bLayoutHeld) RecalcLayout();
  return bLoaded;
}

void CMainFrame::RecalcLayout(BOOL bNotify) {
  if (m_bHoldLayout) {
    m_bLayoutHeld = TRUE;
    return;
  }
  CTKMDIFrameWnd::RecalcLayout(bNotify);
}

void CMainFrame::OnWindowPosChanged(WINDOWPOS* pPos) {
  CTKMDIFrameWnd::OnWindowPosChanged(pPos);
  // Minimised (to the task bar or a caption strip) as when hidden in the
  // notification area: its floating panes go with it.
  if ((pPos->flags & SWP_HIDEWINDOW) || IsIconic()) m_paneManager.HideFloatingFramesWithSite();
  else if (IsWindowVisible()) m_paneManager.ShowFloatingFramesWithSite();
}

void CMainFrame::OnSize(UINT nType, int cx, int cy) {
  CTKMDIFrameWnd::OnSize(nType, cx, cy);
  // A minimised frame's rectangle is no size to come back at.
  if (nType == SIZE_MINIMIZED || IsIconic()) return;
  const int maximized = nType == SIZE_MAXIMIZED || IsZoomed() ? 1 : 0;
  CTKRegistryManager registry(HKEY_CURRENT_USER);
  if (maximized != m_nStoredMaximized) {
    m_nStoredMaximized = maximized;
    registry.WriteProfileInt(u"maximized", u"m_windowMaximized", maximized);
  }
  // Nor is a maximised one's: the restored size stays as it was.
  if (maximized) return;
  CRect rc;
  GetWindowRect(&rc);
  if (rc.Size() == m_szStoredWindow) return;
  m_szStoredWindow = rc.Size();
  registry.WriteProfileInt(u"width", u"m_windowWidth", rc.Width());
  registry.WriteProfileInt(u"height", u"m_windowHeight", rc.Height());
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
  CTKMDIFrameWnd::DefWindowProc(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(lpMMI));
  if (m_pRibbonBar && m_pRibbonBar->IsBackstageViewVisible()) {
    lpMMI->ptMinTrackSize.x = std::max<LONG>(lpMMI->ptMinTrackSize.x, kBackstageMinWidth);
    lpMMI->ptMinTrackSize.y = std::max<LONG>(lpMMI->ptMinTrackSize.y, kBackstageMinHeight);
  }
}

LRESULT CMainFrame::OnDockingPaneNotify(WPARAM wParam, LPARAM lParam) {
  // Whatever the panes did (floated, docked back by a double click or the
  // pin, slid out of a strip), the tree shown is read once they are done:
  // a pane whose tree stayed visible through the move says nothing else.
  if (!m_bFollowShownTreePosted && m_hWnd) m_bFollowShownTreePosted = PostMessage(kFollowShownTreeMessage);
  if (wParam == TKDockingPaneNotifyAction) {
    // A tree pane the user activates (a click in it, floating or docked)
    // is the one the commands act on.
    const auto* action = reinterpret_cast<const TK_DOCKINGPANE_ACTION*>(lParam);
    if (action && action->action == TKDockingPaneAction::Activated && action->pPane) {
      const auto id = static_cast<UINT>(action->pPane->GetID());
      const Tree tree = id == IDP_DATEVIEW_PANE ? Tree::kDate : Tree::kWork;
      if ((id == IDP_WORKVIEW_PANE || id == IDP_DATEVIEW_PANE) && tree != ActiveTree()) ActivateTreePane(id);
    }
    return 0;
  }
  if (wParam != TKDockingPaneNotifyShowWindow) return 0;
  const auto* pane = reinterpret_cast<const CTKDockingPane*>(lParam);
  if (pane && pane->HasChildWindow()) ActivateTreePane(static_cast<UINT>(pane->GetID()));
  return 1;
}

LRESULT CMainFrame::OnFollowShownTree(WPARAM, LPARAM) {
  m_bFollowShownTreePosted = FALSE;
  FollowShownTree();
  return 0;
}

void CMainFrame::FollowShownTree() {
  // A tree shows when its pane is the one its tabbed container shows, on
  // the frame, floating or slid out of a strip. With both shown (the panes
  // apart) the active tree stays the one last used; with none (the frame in
  // the notification area, both on strips) nothing changes.
  const auto shows = [](const CTKDockingPane* pane) {
    return pane && pane->IsSelected() && pane->GetChild() && ::IsWindowVisible(pane->GetChild());
  };
  const bool work = shows(m_pWorkPane), date = shows(m_pDatePane);
  if (work == date) return;
  const Tree shown = work ? Tree::kWork : Tree::kDate;
  if (shown != ActiveTree()) ActivateTreePane(work ? IDP_WORKVIEW_PANE : IDP_DATEVIEW_PANE);
}

void CMainFrame::ActivateTreePane(UINT paneId) {
  if (paneId == IDP_WORKVIEW_PANE) SetActiveTree(Tree::kWork);
  else if (paneId == IDP_DATEVIEW_PANE) SetActiveTree(Tree::kDate);
  else return;
  // The menu items take the new labels at their next update.
  CTKDockingPane* pPane = m_paneManager.FindPane(static_cast<int>(paneId));
  if (pPane && !pPane->IsSelected()) m_paneManager.ShowPane(pPane, FALSE);
  RelocateTaskForms();
}

CString CMainFrame::TreeFilterLabel(UINT nID) const {
  static const char16_t* const kWork[3] = {u"Completed", u"Scheduled", u"All"};
  static const char16_t* const kDate[3] = {u"Workday", u"Task Day", u"Everyday"};
  if (nID < ID_TREE_FILTER_FIRST || nID > ID_TREE_FILTER_LAST) return CString();
  return (ActiveTree() == Tree::kDate ? kDate : kWork)[nID - ID_TREE_FILTER_FIRST];
}

void CMainFrame::OnTreeFilter(UINT nID) {
  if (ActiveTree() == Tree::kDate) {
    m_dateTreeFilter = nID;
    RefillDateTree();
  } else {
    m_workTreeFilter = nID;
    WorkTree().DeleteAllItems();
    SetWorkTreeItem(nullptr);
    SetTreeFlagsForLevel(Tree::kWork, 0);  // nothing is selected in the new fill
    switch (nID) {
      case ID_TREE_FILTER_23:
        WorkTree().FillCategoryTreeCompleted();
        WorkTree().m_filterMode = 1;
        break;
      case ID_TREE_FILTER_24:
        WorkTree().FillCategoryTreeScheduled();
        WorkTree().m_filterMode = 2;
        break;
      default:
        WorkTree().FillCategoryTree();
        WorkTree().m_filterMode = 0;
        break;
    }
  }
  RelocateTaskForms();
}

void CMainFrame::RefillDateTree() {
  DateTree().DeleteAllItems();
  SetDateTreeItem(nullptr);
  SetTreeFlagsForLevel(Tree::kDate, 0);  // nothing is selected in the new fill
  switch (m_dateTreeFilter) {
    case ID_TREE_FILTER_23:
      DateTree().FillDateTreeWorkdays();
      DateTree().m_filterMode = 1;
      break;
    case ID_TREE_FILTER_24:
      DateTree().FillDateTree();
      DateTree().m_filterMode = 2;
      break;
    default:
      DateTree().FillDateTreeEveryday();
      DateTree().m_filterMode = 0;
      break;
  }
}

void CMainFrame::OnUpdateTreeFilter(CCmdUI* pCmdUI) {
  // A relabelled button asks its bar for a layout, done in the same idle time.
  pCmdUI->SetText(TreeFilterLabel(pCmdUI->m_nID));
  pCmdUI->SetRadio(pCmdUI->m_nID == (ActiveTree() == Tree::kDate ? m_dateTreeFilter : m_workTreeFilter));
}

void CMainFrame::OnTreeClick(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  // The tree that was clicked answers, wherever its pane is (floating, on a
  // strip, docked back), and becomes the active one.
  const Tree clicked = pNMHDR && pNMHDR->idFrom == IDC_DATETREE ? Tree::kDate : Tree::kWork;
  if (clicked != ActiveTree()) ActivateTreePane(clicked == Tree::kDate ? IDP_DATEVIEW_PANE : IDP_WORKVIEW_PANE);
  try {
    if (clicked == Tree::kDate) HandleTreeClick(DateTree(), Tree::kDate);
    else HandleTreeClick(WorkTree(), Tree::kWork);
  } catch (const CException*) {
    // A click must not bring the frame down; the tree stays as it is.
  } catch (const _com_error&) {}
}

void CMainFrame::HandleTreeClick(CTKTreeCtrl& tree, Tree activeTree) {
  CPoint point;
  ::GetCursorPos(&point);
  tree.ScreenToClient(&point);
  const HTREEITEM item = tree.HitTest(point);
  if (activeTree == Tree::kDate) SetDateTreeItem(item);
  else SetWorkTreeItem(item);
  if (!item) return;
  tree.SelectItem(item);
  const auto data = static_cast<LPARAM>(tree.GetItemData(item));
  SetRecordId(static_cast<int>(data < 0 ? -data : data));
  const int level = GetTreeItemLevel(tree, item);
  SetTreeFlagsForLevel(activeTree, level);
  if (activeTree == Tree::kWork) {
    switch (level) {
      case 1:
      case 2:
        ClearCurrentWork();
        break;
      case 3:
        SetCurrentWorkText(tree.GetItemText(item));
        SetCurrentWorkId(static_cast<int>(data));
        break;
      default: {
        const HTREEITEM work = tree.GetParentItem(item);
        SetCurrentWorkText(tree.GetItemText(work));
        SetCurrentWorkId(static_cast<int>(static_cast<LPARAM>(tree.GetItemData(work))));
        OpenTaskOfItem(data);
        break;
      }
    }
    return;
  }
  if (level >= 5) {
    // The label's text before its first '.' is no work name when the name
    // holds a '.' ("v1.2 plan"): the task's work is looked up by its id.
    // Told once: a lookup refused (another program's lock) opens no form
    // to be refused again.
    if (SetCurrentWorkOfTask(RecordId())) OpenTaskOfItem(data);
    else ActivateOpenTaskView(RecordId());
  }
}

bool CMainFrame::SetCurrentWorkOfTask(int taid) {
  CDataStore& store = AppDataStore();
  bool read = false;
  const int tid =
      store.QueryScalarInt(u"select tid from task where taid=?", {_variant_t(static_cast<long>(taid))}, &read);
  if (!read) return false;  // shown; the current work stays
  if (tid == 0) return true;
  _RecordsetPtr rs(u"ADODB.Recordset");
  if (!store.OpenRecordset(u"select workname,starttime from things where tid=?", {_variant_t(static_cast<long>(tid))},
                           rs))
    return false;
  try {
    if (!rs->GetadoEOF()) {
      SetCurrentWorkText(WorkNameFromStored(FieldText(rs->GetCollect(_variant_t(u"workname"))),
                                            COleDateTime(rs->GetCollect(_variant_t(u"starttime")))));
      SetCurrentWorkId(tid);
      // The work tree shows the work that is now current.
      if (!SelectTaskInWorkTree(*this, tid, taid)) SelectWorkInWorkTree(*this, tid);
    }
    rs->Close();
  } catch (const _com_error& e) {
    CloseIfOpen(rs);
    ShowTreeError(nullptr, e);
    return false;
  }
  return true;
}

void CMainFrame::ClearCurrentWork() {
  SetCurrentWorkText(CString());
  SetCurrentWorkId(0);
}

void CMainFrame::OpenTaskOfItem(LPARAM itemData) {
  CFormsApp* app = FormsApp();
  if (!app || itemData == 0) return;
  if (ActivateOpenTaskView(static_cast<int>(itemData < 0 ? -itemData : itemData))) return;  // one form per task
  SetOpeningTask(1);
  app->OpenExistingTaskForm(itemData < 0);
  SetOpeningTask(0);
}

void CMainFrame::OnWorkTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(pNMHDR);
  const HTREEITEM item = nm->itemNew.hItem;
  // The commands follow the selection however it moved (a click, the keys,
  // an item deleted under it): with the root or no item none is enabled.
  SetTreeFlagsForLevel(Tree::kWork, item ? GetTreeItemLevel(WorkTree(), item) : 0);
  if (!item) return;
  const auto data = static_cast<LPARAM>(WorkTree().GetItemData(item));
  SetRecordId(static_cast<int>(data < 0 ? -data : data));
  const int level = GetTreeItemLevel(WorkTree(), item);
  // The current work is the one the selection shows: the work, the work of
  // the task, or none on the root or a kind (new tasks then ask for theirs).
  if (level == 3 || level == 4) {
    const HTREEITEM work = level == 3 ? item : WorkTree().GetParentItem(item);
    SetCurrentWorkText(WorkTree().GetItemText(work));
    SetCurrentWorkId(static_cast<int>(static_cast<LPARAM>(WorkTree().GetItemData(work))));
  } else {
    ClearCurrentWork();
  }
}

void CMainFrame::OnDateTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  const HTREEITEM item = reinterpret_cast<const NMTREEVIEWW*>(pNMHDR)->itemNew.hItem;
  SetTreeFlagsForLevel(Tree::kDate, item ? GetTreeItemLevel(DateTree(), item) : 0);
}
