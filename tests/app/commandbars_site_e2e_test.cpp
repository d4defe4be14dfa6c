// The main window as a command-bars site, in the running program: Ctrl+D
// and Ctrl+P open the task forms once each through the command bars'
// shortcut manager, typing into a form stays typing, the ribbon (in place
// of the menus) still opens the forms, its form commands follow the active
// form, its tree filter buttons take the active tree's labels, and the
// options, accelerators and the ribbon's state saved at close come back at
// the next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/mainframe/mainframe.h"
#include "app/pravenorapp.h"
#include "app/views/planthings.h"
#include "app/views/pravenorview.h"
#include "platform/base/clock.h"
#include "platform/system/registry.h"
#include "platform/window/test_input.h"
#include "store_fixture.h"
#include "tests/support/fixture_reset.h"
#include "tests/app/worktree_input.h"
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/dockbar.h"
#include "toolkit/commandbars/toolbar.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "app/mainframe/ribbonids.h"
#include "toolkit/commandbars/shortcutmanager.h"
#include "toolkit/commandbars/statusbar.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanetabbedcontainer.h"
#include "toolkit/tabmanager/tabclientwnd.h"

using storetest::Narrow;
using storetest::ProgramFolder;

namespace {

// One start of the program in process, closed at the end of scope; keys
// go through its own message loop, pre-translation included.
class SiteRun {
 public:
  // With bIdle false the program has not run its loop yet: what it posted
  // to itself while starting is still queued.
  explicit SiteRun(bool bIdle = true) {
    AfxWinInit(nullptr, nullptr, nullptr, SW_SHOWNORMAL);
    m_ok = m_app.InitApplication() && m_app.InitInstance();
    if (bIdle) pv::test::PumpUntilIdle();
  }
  ~SiteRun() {
    if (Running()) m_app.m_pMainWnd->DestroyWindow();
    pv::test::PumpUntilIdle();
    pv::test::TakeQuit();
    AfxDeleteTempMaps();
  }
  bool ok() const { return m_ok; }
  bool Running() const { return m_app.m_pMainWnd && m_app.m_pMainWnd->m_hWnd; }
  CMainFrame& Frame() { return *static_cast<CMainFrame*>(m_app.m_pMainWnd); }
  // The user closes the main window; the program's loop runs on.
  void Close() {
    Frame().SendMessage(WM_CLOSE);
    Loop();
  }
  void Loop() {
    MSG peek{};
    for (int guard = 0; guard < 10000 && ::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE); ++guard)
      if (!m_app.PumpMessage()) break;
    pv::test::PumpUntilIdle();
  }
  // The loop runs dry and the program idles: the frame and its bars
  // update, a bar's change laying the frame out at the next round.
  void Idle() {
    for (int round = 0; round < 2; ++round) {
      AfxIdleOnce();
      pv::test::PumpUntilIdle();
    }
  }
  // The MDI children, first to last.
  std::vector<CWnd*> Children() {
    std::vector<CWnd*> children;
    for (HWND h = ::GetWindow(Frame().m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
      children.push_back(CWnd::FromHandle(h));
    return children;
  }
  CView* ActiveView() {
    CMDIChildWnd* child = Frame().MDIGetActive();
    return child ? child->GetActiveView() : nullptr;
  }
  // A new work of the name made in the work tree and clicked there, then
  // Ctrl+D for a completed task of it.
  void CtrlDForNewWork(std::u16string_view work) {
    worktreetest::NewWorkInTree(Frame(), work, [this] { Idle(); });
    pv::test::Chord(FCONTROL, 'D');
    Loop();
  }
  void ClickCenterOf(CWnd& field) {
    CRect r;
    field.GetClientRect(&r);
    pv::test::ClickClient(field.m_hWnd, r.Width() / 2, r.Height() / 2);
    Loop();
  }

 private:
  CPravenorApp m_app;
  bool m_ok = false;
};

class CommandBarsSite : public ::testing::Test {
 protected:
  CommandBarsSite() : m_config(m_folder.Path()) {}
  ProgramFolder m_folder;
  pvtest::SettingsFolder m_config;
  pv::MessageBoxRecorder m_boxes;
  pv::FakeClockScope m_clock{2026, 12, 10, 10, 0, 0};
};

TEST_F(CommandBarsSite, ShortcutsOpenTheFormsOnceAndTypingAndTheRibbonStayAsTheyWere) {
  SiteRun run;
  ASSERT_TRUE(run.ok());
  CMainFrame& frame = run.Frame();
  ASSERT_NE(frame.GetCommandBars(), nullptr);
  // Only the shortcut manager translates the frame's keys.
  EXPECT_EQ(frame.m_hAccelTable, nullptr);
  EXPECT_TRUE(frame.GetShortcutManager()->HasDefaultAccelerators());

  // Ctrl+D with nothing chosen in the work tree does nothing: Completed
  // waits for a work.
  pv::test::Chord(FCONTROL, 'D');
  run.Loop();
  EXPECT_TRUE(run.Children().empty());
  EXPECT_TRUE(m_boxes.Shown().empty());
  // A work made in the tree and clicked: Ctrl+D opens one completed-task form.
  run.CtrlDForNewWork(u"Garden");
  ASSERT_EQ(run.Children().size(), 1u);
  auto* completed = dynamic_cast<CPravenorView*>(run.ActiveView());
  ASSERT_NE(completed, nullptr);
  EXPECT_EQ(Narrow(completed->m_strWorkName), "Garden");

  // The work is current now: Ctrl+P opens one scheduled-task form at once.
  pv::test::Chord(FCONTROL, 'P');
  run.Loop();
  ASSERT_EQ(run.Children().size(), 2u);
  auto* scheduled = dynamic_cast<CPlanThingsView*>(run.ActiveView());
  ASSERT_NE(scheduled, nullptr);

  // Letters typed into a form's field are text, whatever they name elsewhere.
  CWnd* title = scheduled->GetDlgItem(IDC_PLAN_TITLE);
  ASSERT_NE(title, nullptr);
  run.ClickCenterOf(*title);
  pv::test::TypeText(u"dDpP");
  run.Loop();
  CString text;
  title->GetWindowText(text);
  EXPECT_EQ(Narrow(text), "dDpP");
  EXPECT_EQ(run.Children().size(), 2u);

  // The ribbon's Completed button opens one more completed-task form.
  run.Idle();
  CTKControl* completed2 = run.Frame().GetRibbonBar()->GetControls()->FindControl(ID_NEW_COMPLETED);
  ASSERT_NE(completed2, nullptr);
  POINT pt = completed2->GetRect().CenterPoint();
  ::ClientToScreen(run.Frame().GetRibbonBar()->GetSafeHwnd(), &pt);
  pv::test::Click(pt.x, pt.y);
  run.Loop();
  EXPECT_EQ(run.Children().size(), 3u);
  EXPECT_NE(dynamic_cast<CPravenorView*>(run.ActiveView()), nullptr);
}

// A control's caption as the user reads it (access-key marks left out).
std::string ShownCaption(CTKControl* control) {
  std::string text = Narrow(control->GetCaption());
  text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
  return text;
}

void ClickControl(CTKCommandBar* bar, CTKControl* control) {
  POINT pt = control->GetRect().CenterPoint();
  ::ClientToScreen(bar->GetSafeHwnd(), &pt);
  pv::test::Click(pt.x, pt.y);
}

// Whether the ribbon's control of the command is enabled after the
// program's idle update.
bool Enabled(SiteRun& run, int nId) {
  run.Idle();
  CTKControl* control = run.Frame().GetRibbonBar()->GetControls()->FindControl(nId);
  return control && control->GetEnabled();
}

TEST_F(CommandBarsSite, TheRibbonOpensEachFormTypeAndTheirTabsBringThemBack) {
  SiteRun run;
  ASSERT_TRUE(run.ok());
  CMainFrame& frame = run.Frame();
  EXPECT_EQ(::GetMenu(frame.m_hWnd), nullptr) << "the frame's menu is the ribbon now";
  CTKRibbonBar* ribbon = frame.GetRibbonBar();
  ASSERT_NE(ribbon, nullptr);
  EXPECT_EQ(frame.GetCommandBars()->GetMenuBar(), ribbon);
  // Without a form, the forms' commands wait.
  for (int nId : {ID_ATTACHMENT_ADD, ID_REMINDER_ADD, ID_INCOME_ADD, ID_TASK_SAVE})
    EXPECT_FALSE(Enabled(run, nId)) << nId;

  struct Step {
    const char* what;
    std::function<void()> open;
  };
  const Step steps[] = {
      {"completed", [&] { run.CtrlDForNewWork(u"Garden"); }},
      {"scheduled", [] { pv::test::Chord(FCONTROL, 'P'); }},
      {"count",
       [&] {
         run.Idle();
         CTKControl* count = ribbon->GetControls()->FindControl(ID_OPEN_COUNT);
         ASSERT_NE(count, nullptr);
         ClickControl(ribbon, count);
       }},
  };
  std::vector<CMDIChildWnd*> children;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.open();
    run.Loop();
    ASSERT_EQ(run.Children().size(), children.size() + 1);
    children.push_back(frame.MDIGetActive());
    // No form brings a menu of its own.
    EXPECT_EQ(::GetMenu(frame.m_hWnd), nullptr);
    EXPECT_EQ(frame.GetCommandBars()->GetMenuBar(), ribbon);
  }

  // The forms show as tabs above them (in groups, without captions of their
  // own); clicking a tab brings its form.
  auto* client = dynamic_cast<CTKTabClientWnd*>(CWnd::FromHandlePermanent(frame.m_hWndMDIClient));
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->GetItemCount(), 3);
  CTKTabManagerItem* tab = client->FindItem(children[1]->GetSafeHwnd());
  ASSERT_NE(tab, nullptr);
  auto* row = static_cast<CTKTabClientWnd::CWorkspace*>(tab->GetTabManager());
  POINT pt{tab->GetRect().CenterPoint().x, tab->GetRect().CenterPoint().y};
  ::ClientToScreen(row->GetWindow(), &pt);
  pv::test::Click(pt.x, pt.y);
  run.Loop();
  EXPECT_EQ(frame.MDIGetActive(), children[1]);
}

TEST_F(CommandBarsSite, TheRibbonsTreeFiltersTakeTheActiveTreesLabels) {
  SiteRun run;
  ASSERT_TRUE(run.ok());
  CMainFrame& frame = run.Frame();
  CTKRibbonBar* ribbon = frame.GetRibbonBar();
  ASSERT_NE(ribbon, nullptr);
  struct Case {
    UINT pane;
    const char* labels;
  };
  const Case cases[] = {{IDP_WORKVIEW_PANE, "All|Completed|Scheduled"},
                        {IDP_DATEVIEW_PANE, "Everyday|Workday|Task Day"},
                        {IDP_WORKVIEW_PANE, "All|Completed|Scheduled"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels);
    // The user shows the tree's pane; the ribbon's filters follow.
    CTKDockingPane* pane = frame.m_paneManager.FindPane(static_cast<int>(c.pane));
    ASSERT_NE(pane, nullptr);
    CTKDockingPaneTabbedContainer* container = pane->GetParentTabbedContainer();
    ASSERT_NE(container, nullptr);
    for (int i = 0; i < container->GetItemCount(); ++i)
      if (container->GetItem(i)->GetData() == reinterpret_cast<DWORD_PTR>(pane))
        pv::test::ClickClient(container->GetSafeHwnd(), container->GetItem(i)->GetRect().CenterPoint().x,
                              container->GetItem(i)->GetRect().CenterPoint().y);
    run.Loop();
    run.Idle();
    std::string labels;
    for (int nId : {ID_TREE_FILTER_25, ID_TREE_FILTER_23, ID_TREE_FILTER_24}) {
      CTKControl* filter = ribbon->GetControls()->FindControl(nId);
      ASSERT_NE(filter, nullptr);
      labels += (labels.empty() ? "" : "|") + ShownCaption(filter);
    }
    EXPECT_EQ(labels, c.labels);
  }
}

TEST_F(CommandBarsSite, OptionsAndAcceleratorsSavedAtCloseComeBackAtTheNextStart) {
  {
    SiteRun run;
    ASSERT_TRUE(run.ok());
    CTKCommandBars* bars = run.Frame().GetCommandBars();
    ASSERT_NE(bars, nullptr);
    bars->GetCommandBarsOptions()->bLargeIcons = TRUE;
    bars->GetCommandBarsOptions()->nAnimationType = 2;
    // The scheduled form moves from Ctrl+P to Ctrl+K.
    ACCEL accels[] = {{FVIRTKEY | FCONTROL, 'D', ID_NEW_COMPLETED}, {FVIRTKEY | FCONTROL, 'K', ID_NEW_SCHEDULED}};
    run.Frame().GetShortcutManager()->SetAccelerators(accels, 2);
    // The bars, their options, the shortcuts and the panes are saved as one
    // save: the settings file is written once, not once per bar.
    const unsigned long writes = pv::RegistryFileWritesForTests();
    run.Close();
    EXPECT_FALSE(run.Running());
    EXPECT_EQ(pv::RegistryFileWritesForTests() - writes, 1u);
  }
  SiteRun run;
  ASSERT_TRUE(run.ok());
  const CTKCommandBarsOptions* options = run.Frame().GetCommandBars()->GetCommandBarsOptions();
  EXPECT_TRUE(options->bLargeIcons);
  EXPECT_EQ(options->nAnimationType, 2);
  // Give the forms a current work, then try both keys.
  run.CtrlDForNewWork(u"Garden");
  ASSERT_EQ(run.Children().size(), 1u);
  pv::test::Chord(FCONTROL, 'P');
  run.Loop();
  EXPECT_EQ(run.Children().size(), 1u);
  pv::test::Chord(FCONTROL, 'K');
  run.Loop();
  EXPECT_EQ(run.Children().size(), 2u);
  EXPECT_NE(dynamic_cast<CPlanThingsView*>(run.ActiveView()), nullptr);
}

// A program closed while it is still starting, before it has loaded the
// stored bars, leaves them as they were for the next start.
TEST_F(CommandBarsSite, AProgramClosedBeforeItsBarsLoadedKeepsTheStoredLayout) {
  {
    SiteRun run;
    ASSERT_TRUE(run.ok());
    run.Idle();
    // The ribbon stays where it is; the user's mark is its quick-access
    // toolbar moved below it.
    auto* ribbon = dynamic_cast<CTKRibbonBar*>(run.Frame().GetCommandBars()->GetMenuBar());
    ASSERT_NE(ribbon, nullptr);
    ribbon->SetQuickAccessBelow(TRUE);
    run.Close();
  }
  {
    SiteRun run(false);
    ASSERT_TRUE(run.ok());
    run.Close();
    EXPECT_FALSE(run.Running());
  }
  SiteRun run;
  ASSERT_TRUE(run.ok());
  run.Idle();
  auto* ribbon = dynamic_cast<CTKRibbonBar*>(run.Frame().GetCommandBars()->GetMenuBar());
  ASSERT_NE(ribbon, nullptr);
  EXPECT_TRUE(ribbon->IsQuickAccessBelow());
  run.Close();
}

}  // namespace

// ---- the status bar ----

namespace {

// Dark pixels inside the rectangle of the window: a text's ink.
bool HasTextInk(HWND hwnd, CRect rc) {
  rc.DeflateRect(1, 1);
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) {
      const COLORREF c = pv::test::WindowPixel(hwnd, x, y);
      // Dark by brightness: the looks ink their text black or deep blue,
      // their greyed text and lines stay above this.
      if (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11 < 100 * 100) return true;
    }
  return false;
}

}  // namespace

TEST_F(CommandBarsSite, TheStatusBarPromptsFollowsTheLockKeysAndSizesTheWindow) {
  SiteRun run;
  ASSERT_TRUE(run.ok());
  CMainFrame& frame = run.Frame();
  // The ink below is judged on the program's own light skin, not the
  // first start's dark one.
  frame.SendMessage(WM_COMMAND, ID_STYLE_FIRST);
  run.Idle();
  auto* status = dynamic_cast<CTKStatusBar*>(frame.GetDlgItem(AFX_IDW_STATUS_BAR));
  ASSERT_NE(status, nullptr);
  const HWND hwndStatus = status->GetSafeHwnd();
  ASSERT_TRUE(status->IsWindowVisible());
  ASSERT_EQ(status->GetPaneCount(), 4);
  EXPECT_EQ(status->GetPane(0)->GetID(), 0u);
  EXPECT_EQ(Narrow(status->GetPaneText(1)) + Narrow(status->GetPaneText(2)) + Narrow(status->GetPaneText(3)),
            "CAPNUMSCRL");
  // At the very bottom of the frame, full width.
  CRect rcClient, rcStatus;
  frame.GetClientRect(&rcClient);
  status->GetWindowRect(&rcStatus);
  frame.ScreenToClient(&rcStatus);
  EXPECT_EQ(rcStatus.bottom, rcClient.bottom);
  EXPECT_EQ(rcStatus.Width(), rcClient.Width());
  // "Ready" from the start.
  EXPECT_EQ(Narrow(status->GetPaneText(0)), "Ready");
  EXPECT_TRUE(HasTextInk(hwndStatus, status->GetPane(0)->GetRect()));

  // The ribbon's Help menu: the item under the pointer describes itself
  // there.
  run.Idle();
  CTKToolBar* bar = frame.GetRibbonBar();
  CTKControl* help = bar->GetControls()->FindControl(ID_HELP_POPUP);
  ASSERT_NE(help, nullptr);
  ClickControl(bar, help);
  run.Loop();
  ASSERT_TRUE(help->GetPopuped());
  CTKCommandBar* menu = help->GetCommandBar();
  CTKControl* add = menu->GetControls()->FindControl(ID_HELP_MANUAL);
  ASSERT_NE(add, nullptr);
  POINT pt = add->GetRect().CenterPoint();
  ::ClientToScreen(menu->GetSafeHwnd(), &pt);
  pv::test::MouseMove(pt.x, pt.y);
  run.Loop();
  CString prompt;
  prompt.LoadString(ID_HELP_MANUAL);
  prompt = prompt.Left(prompt.Find(u'\n'));
  EXPECT_EQ(status->GetPaneText(0), prompt);
  EXPECT_TRUE(HasTextInk(hwndStatus, status->GetPane(0)->GetRect()));
  // Closed, the prompt is "Ready" again.
  pv::test::KeyPress(VK_ESCAPE);
  pv::test::KeyPress(VK_ESCAPE);
  run.Loop();
  EXPECT_EQ(Narrow(status->GetPaneText(0)), "Ready");

  // Caps Lock: CAP shows while it is on.
  const bool bCaps = (::GetKeyState(VK_CAPITAL) & 1) != 0;
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE(press);
    pv::test::KeyPress(VK_CAPITAL);
    run.Loop();
    run.Idle();
    const bool bOn = (press == 0) != bCaps;
    EXPECT_EQ(status->GetPane(1)->IsEnabled(), bOn ? TRUE : FALSE);
    EXPECT_EQ(HasTextInk(hwndStatus, status->GetPane(1)->GetRect()), bOn);
  }

  // The gripper at the bottom-right corner sizes the frame.
  CRect rcFrame;
  frame.GetWindowRect(&rcFrame);
  CRect rcBar;
  status->GetWindowRect(&rcBar);
  const POINT grip{rcBar.right - 3, rcBar.bottom - 3};
  EXPECT_EQ(::SendMessage(hwndStatus, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), HTBOTTOMRIGHT);
  pv::test::MouseMove(grip.x, grip.y);
  pv::test::MouseDown(pv::test::Button::Left, grip.x, grip.y);
  pv::test::MouseMove(grip.x + 60, grip.y + 40);
  pv::test::MouseUp(pv::test::Button::Left, grip.x + 60, grip.y + 40);
  run.Loop();
  run.Idle();
  CRect rcAfter;
  frame.GetWindowRect(&rcAfter);
  EXPECT_EQ(rcAfter.Width(), rcFrame.Width() + 60);
  EXPECT_EQ(rcAfter.Height(), rcFrame.Height() + 40);
  status->GetWindowRect(&rcStatus);
  frame.GetClientRect(&rcClient);
  frame.ScreenToClient(&rcStatus);
  EXPECT_EQ(rcStatus.bottom, rcClient.bottom);
  EXPECT_EQ(rcStatus.Width(), rcClient.Width());
}
