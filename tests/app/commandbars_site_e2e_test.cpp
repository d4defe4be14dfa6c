// The main window as a command-bars site, in the running program: Ctrl+D
// and Ctrl+P open the task forms once each through the command bars'
// shortcut manager, typing into a form stays typing, the menus (a menu bar
// now) still open the forms, each form type shows its own menu there, a
// maximised form puts its buttons on the bar, the tree filter items take
// the active tree's labels, and the options and accelerators saved at
// close come back at the next start.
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
#include "toolkit/commandbars/commandbarsres.h"
#include "toolkit/commandbars/control.h"
#include "toolkit/commandbars/controls.h"
#include "toolkit/commandbars/dockbar.h"
#include "toolkit/commandbars/toolbar.h"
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
  // Ctrl+D with no current work: the keys that follow answer the work
  // chooser with a new work of the name.
  void CtrlDForNewWork(std::u16string_view work) {
    pv::test::Chord(FCONTROL, 'D');
    pv::test::KeyPress(VK_TAB);
    pv::test::TypeText(work);
    pv::test::KeyPress(VK_RETURN);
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

TEST_F(CommandBarsSite, ShortcutsOpenTheFormsOnceAndTypingAndMenusStayAsTheyWere) {
  SiteRun run;
  ASSERT_TRUE(run.ok());
  CMainFrame& frame = run.Frame();
  ASSERT_NE(frame.GetCommandBars(), nullptr);
  // Only the shortcut manager translates the frame's keys.
  EXPECT_EQ(frame.m_hAccelTable, nullptr);
  EXPECT_TRUE(frame.GetShortcutManager()->HasDefaultAccelerators());

  // Ctrl+D with no current work asks for one (answered by the keys that
  // follow), then opens one completed-task form.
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

  // The menu bar: Alt+T opens "Task", C chooses "Completed".
  pv::test::Chord(FALT, 'T');
  pv::test::KeyPress('C');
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

// The captions of a bar's controls, "|" between them.
std::string BarCaptions(CTKCommandBar* bar) {
  std::string out;
  for (int i = 0; i < bar->GetControlCount(); ++i) out += (i ? "|" : "") + ShownCaption(bar->GetControl(i));
  return out;
}

// The bar's control with the caption.
CTKControl* BarControl(CTKCommandBar* bar, const char* caption) {
  for (int i = 0; i < bar->GetControlCount(); ++i)
    if (ShownCaption(bar->GetControl(i)) == caption) return bar->GetControl(i);
  return nullptr;
}

void ClickControl(CTKCommandBar* bar, CTKControl* control) {
  POINT pt = control->GetRect().CenterPoint();
  ::ClientToScreen(bar->GetSafeHwnd(), &pt);
  pv::test::Click(pt.x, pt.y);
}

TEST_F(CommandBarsSite, EachFormTypeShowsItsOwnMenuOnTheMenuBar) {
  SiteRun run;
  ASSERT_TRUE(run.ok());
  CMainFrame& frame = run.Frame();
  EXPECT_EQ(::GetMenu(frame.m_hWnd), nullptr) << "the frame's menu is the menu bar now";
  CTKToolBar* bar = frame.GetCommandBars()->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetPosition(), TKBarPosition::Top);
  EXPECT_TRUE(bar->IsVisibleOnScreen());
  EXPECT_EQ(BarCaptions(bar), "Task|Tree|Window|Help");

  struct Step {
    const char* what;
    std::function<void()> open;
    const char* captions;
  };
  const Step steps[] = {
      {"completed", [&] { run.CtrlDForNewWork(u"Garden"); }, "Task|Tree|Attachment|Income and Expenditure|Window|Help"},
      {"scheduled", [] { pv::test::Chord(FCONTROL, 'P'); }, "Task|Tree|Attachment|Reminder|Window|Help"},
      {"count",
       [] {
         pv::test::Chord(FALT, 'T');
         pv::test::KeyPress('O');
       },
       "Task|Tree|Window|Help"},
  };
  std::vector<CMDIChildWnd*> children;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.open();
    run.Loop();
    ASSERT_EQ(run.Children().size(), children.size() + 1);
    children.push_back(frame.MDIGetActive());
    EXPECT_EQ(BarCaptions(bar), step.captions);
    // Every Window menu keeps the list of open forms.
    CTKControl* window = BarControl(bar, "Window");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetCommandBar(), nullptr);
    EXPECT_NE(window->GetCommandBar()->GetControls()->FindControl(TK_ID_WINDOWLIST), nullptr);
  }
  // Back to the first form: its menu comes back.
  frame.MDIActivate(children[0]);
  run.Loop();
  EXPECT_EQ(BarCaptions(bar), steps[0].captions);
  EXPECT_EQ(::GetMenu(frame.m_hWnd), nullptr);

  // The forms show as tabs above them (in groups, without captions of their
  // own); clicking a tab brings its form and its menu.
  auto* client = dynamic_cast<CTKTabClientWnd*>(CWnd::FromHandlePermanent(frame.m_hWndMDIClient));
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->GetItemCount(), 3);
  CTKTabManagerItem* tab = client->FindItem(children[2]->GetSafeHwnd());
  ASSERT_NE(tab, nullptr);
  auto* row = static_cast<CTKTabClientWnd::CWorkspace*>(tab->GetTabManager());
  POINT pt{tab->GetRect().CenterPoint().x, tab->GetRect().CenterPoint().y};
  ::ClientToScreen(row->GetWindow(), &pt);
  pv::test::Click(pt.x, pt.y);
  run.Loop();
  EXPECT_EQ(frame.MDIGetActive(), children[2]);
  EXPECT_EQ(BarCaptions(bar), steps[2].captions);
}

TEST_F(CommandBarsSite, TheTreeMenuOnTheBarTakesTheActiveTreesLabels) {
  SiteRun run;
  ASSERT_TRUE(run.ok());
  CMainFrame& frame = run.Frame();
  CTKToolBar* bar = frame.GetCommandBars()->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  struct Case {
    UINT pane;
    const char* labels;
  };
  const Case cases[] = {{IDP_WORKVIEW_PANE, "All|Completed|Scheduled"},
                        {IDP_DATEVIEW_PANE, "Everyday|Workday|Task Day"},
                        {IDP_WORKVIEW_PANE, "All|Completed|Scheduled"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels);
    // The user shows the tree's pane, then opens Tree on the menu bar.
    CTKDockingPane* pane = frame.m_paneManager.FindPane(static_cast<int>(c.pane));
    ASSERT_NE(pane, nullptr);
    CTKDockingPaneTabbedContainer* container = pane->GetParentTabbedContainer();
    ASSERT_NE(container, nullptr);
    for (int i = 0; i < container->GetItemCount(); ++i)
      if (container->GetItem(i)->GetData() == reinterpret_cast<DWORD_PTR>(pane))
        pv::test::ClickClient(container->GetSafeHwnd(), container->GetItem(i)->GetRect().CenterPoint().x,
                              container->GetItem(i)->GetRect().CenterPoint().y);
    run.Loop();
    CTKControl* tree = BarControl(bar, "Tree");
    ASSERT_NE(tree, nullptr);
    ClickControl(bar, tree);
    run.Loop();
    ASSERT_TRUE(tree->GetPopuped());
    EXPECT_EQ(BarCaptions(tree->GetCommandBar()), c.labels);
    pv::test::KeyPress(VK_ESCAPE);
    pv::test::KeyPress(VK_ESCAPE);
    run.Loop();
    EXPECT_FALSE(tree->GetPopuped());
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

// Where a bar is: on the screen when it floats, else in its frame's window
// (a new frame may open elsewhere on the screen).
CRect Placed(SiteRun& run, const CTKToolBar* bar, bool floating) {
  CRect rc;
  ::GetWindowRect(bar->GetSafeHwnd(), &rc);
  if (!floating) ::MapWindowPoints(nullptr, run.Frame().m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

// The user drags the menu bar by its gripper to another edge or off the
// frame, closes the program and starts it again: the bar is where it was.
TEST_F(CommandBarsSite, TheMenuBarIsWhereTheUserLeftItAtTheNextStart) {
  enum class Where { LeftEdge, Floating };
  for (Where where : {Where::LeftEdge, Where::Floating}) {
    SCOPED_TRACE(where == Where::LeftEdge ? "left edge" : "floating");
    CRect rcBefore;
    {
      SiteRun run;
      ASSERT_TRUE(run.ok());
      run.Idle();
      CTKToolBar* menuBar = run.Frame().GetCommandBars()->GetMenuBar();
      ASSERT_NE(menuBar, nullptr);
      // The frame's left edge, or the middle of the documents' area.
      CRect rcFrame;
      ::GetClientRect(run.Frame().m_hWnd, &rcFrame);
      ::MapWindowPoints(run.Frame().m_hWnd, nullptr, reinterpret_cast<POINT*>(&rcFrame), 2);
      CRect rcDocuments;
      ::GetWindowRect(run.Frame().m_hWndMDIClient, &rcDocuments);
      const CPoint to =
          where == Where::LeftEdge ? CPoint(rcFrame.left + 3, rcFrame.CenterPoint().y) : rcDocuments.CenterPoint();
      // The gripper, at the bar's leading edge.
      const POINT from = pv::test::ClientPoint(menuBar->GetSafeHwnd(), 2, 2);
      pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
      pv::test::MouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
      pv::test::MouseMove(to.x, to.y);
      pv::test::MouseUp(pv::test::Button::Left, to.x, to.y);
      run.Loop();
      run.Idle();
      menuBar = run.Frame().GetCommandBars()->GetMenuBar();
      ASSERT_EQ(menuBar->GetPosition(), where == Where::LeftEdge ? TKBarPosition::Left : TKBarPosition::Floating);
      rcBefore = Placed(run, menuBar, where == Where::Floating);
      run.Close();
      EXPECT_FALSE(run.Running());
    }
    SiteRun run;
    ASSERT_TRUE(run.ok());
    run.Idle();
    CTKToolBar* menuBar = run.Frame().GetCommandBars()->GetMenuBar();
    ASSERT_NE(menuBar, nullptr);
    EXPECT_EQ(menuBar->GetPosition(), where == Where::LeftEdge ? TKBarPosition::Left : TKBarPosition::Floating);
    const CRect rcAfter = Placed(run, menuBar, where == Where::Floating);
    auto text = [](const CRect& rc) {
      return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
             std::to_string(rc.bottom);
    };
    EXPECT_EQ(text(rcAfter), text(rcBefore));
    EXPECT_TRUE(::IsWindowVisible(menuBar->GetSafeHwnd()));
    // Its items still open their menus from there.
    EXPECT_GT(menuBar->GetControlCount(), 0);
    run.Close();
  }
}

// A program closed while it is still starting, before it has loaded the
// stored bars, leaves them as they were for the next start.
TEST_F(CommandBarsSite, AProgramClosedBeforeItsBarsLoadedKeepsTheStoredLayout) {
  {
    SiteRun run;
    ASSERT_TRUE(run.ok());
    run.Idle();
    CTKToolBar* menuBar = run.Frame().GetCommandBars()->GetMenuBar();
    ASSERT_NE(menuBar, nullptr);
    ASSERT_TRUE(run.Frame().GetCommandBars()->FloatCommandBar(menuBar));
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
  CTKToolBar* menuBar = run.Frame().GetCommandBars()->GetMenuBar();
  ASSERT_NE(menuBar, nullptr);
  EXPECT_EQ(menuBar->GetPosition(), TKBarPosition::Floating);
  run.Close();
}

}  // namespace

// The item the mouse last rested on loses its highlight when the bar's
// items change under it (a form closed by its tab's close button takes its
// menu off the bar).
TEST_F(CommandBarsSite, AnItemLeftHotKeepsNoHighlightWhenTheBarsItemsChange) {
  SiteRun run;
  ASSERT_TRUE(run.ok());
  CMainFrame& frame = run.Frame();
  CTKToolBar* bar = frame.GetCommandBars()->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  run.CtrlDForNewWork(u"Garden");
  run.Idle();
  CMDIChildWnd* child = frame.MDIGetActive();
  ASSERT_NE(child, nullptr);
  // Opened and closed by the keyboard, the pointer still on it.
  ClickControl(bar, BarControl(bar, "Window"));
  run.Loop();
  pv::test::KeyPress(VK_ESCAPE);
  pv::test::KeyPress(VK_ESCAPE);
  run.Loop();
  ASSERT_FALSE(bar->IsTrackingMode());
  // Straight from there to the close button of the form's tab: the form
  // goes, and the bar shows the frame's own menu.
  auto* client = dynamic_cast<CTKTabClientWnd*>(CWnd::FromHandlePermanent(frame.m_hWndMDIClient));
  ASSERT_NE(client, nullptr);
  CTKTabManagerItem* tab = client->FindItem(child->GetSafeHwnd());
  ASSERT_NE(tab, nullptr);
  auto* row = static_cast<CTKTabClientWnd::CWorkspace*>(tab->GetTabManager());
  CTKTabManagerNavigateButton* close = row->FindNavigateButton(TKNavigateButtonId::Close);
  ASSERT_NE(close, nullptr);
  ASSERT_FALSE(close->GetRect().IsRectEmpty());
  POINT pt{close->GetRect().CenterPoint().x, close->GetRect().CenterPoint().y};
  ::ClientToScreen(row->GetWindow(), &pt);
  pv::test::MouseMove(pt.x, pt.y);
  pv::test::Click(pt.x, pt.y);
  run.Loop();
  run.Idle();
  ASSERT_EQ(frame.MDIGetActive(), nullptr);
  ASSERT_EQ(BarCaptions(bar), "Task|Tree|Window|Help");
  CTKControl* window = BarControl(bar, "Window");
  EXPECT_EQ(window->GetSelected(), kTKSelectedNone);
  // Drawn as every other item: the corner of its rectangle shows the bar,
  // as the bar's edge above it does (the bar's shading runs across it).
  const CRect rcWindow = window->GetRect();
  ASSERT_GT(rcWindow.top, 0);
  EXPECT_EQ(pv::test::WindowPixel(bar->GetSafeHwnd(), rcWindow.left + 2, rcWindow.top + 2),
            pv::test::WindowPixel(bar->GetSafeHwnd(), rcWindow.left + 2, 0));
}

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

  // A form's menu: the item under the pointer describes itself there.
  run.CtrlDForNewWork(u"Garden");
  run.Idle();
  CTKToolBar* bar = frame.GetCommandBars()->GetMenuBar();
  CTKControl* attachment = BarControl(bar, "Attachment");
  ASSERT_NE(attachment, nullptr);
  ClickControl(bar, attachment);
  run.Loop();
  ASSERT_TRUE(attachment->GetPopuped());
  CTKCommandBar* menu = attachment->GetCommandBar();
  CTKControl* add = menu->GetControls()->FindControl(ID_ATTACHMENT_ADD);
  ASSERT_NE(add, nullptr);
  POINT pt = add->GetRect().CenterPoint();
  ::ClientToScreen(menu->GetSafeHwnd(), &pt);
  pv::test::MouseMove(pt.x, pt.y);
  run.Loop();
  CString prompt;
  prompt.LoadString(ID_ATTACHMENT_ADD);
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
