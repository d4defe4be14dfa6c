// Closing and minimising the main window: the "Confirm Close" question by
// scripted answers (Yes saves the bars and panes and exits, No hides the
// window in the notification area and saves nothing, Cancel does nothing),
// the way back from the notification area and its Exit, a floating pane
// going there (or minimised, however asked) and back with the window, a
// desktop without a notification area (the window minimises as any
// other), the size stored
// when it changes but never a minimised one, and the smallest size while
// the ribbon's backstage view is open.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/mainframe/mainframe.h"

#include "platform/shell/shellapi.h"
#include "platform/system/registry.h"
#include "toolkit/common/registrymanager.h"
#include "toolkit/docking/dockingpane.h"
#include "toolkit/docking/dockingpanemanager.h"
#include "toolkit/docking/dockingpaneminiwnd.h"
#include "toolkit/ribbon/ribbonbackstageview.h"
#include "toolkit/ribbon/ribbonbar.h"
#include "toolkit/ribbon/ribbonsystembutton.h"
#include "views_fixture.h"

namespace {

class FrameCloseTest : public viewstest::ViewsTest {
 protected:
  FrameCloseTest() {
    pvtest::ResetShell();
    pv::test::SetScreen(1280, 1024, 40);
  }
  ~FrameCloseTest() override { pvtest::ResetShell(); }

  void Run() {
    Start();
    Frame().ShowWindow(SW_RESTORE);
    Idle();  // the stored bars are loaded once the frame is on the screen
  }
  // The work tree floated in a frame of its own, on the screen; null (a
  // failure told) when it is not.
  CTKDockingPaneMiniWnd* FloatWorkTree() {
    CTKDockingPaneManager& panes = Frame().PaneManager();
    if (!panes.FloatPane(Frame().WorkPane(), CRect(420, 200, 700, 500))) {
      ADD_FAILURE() << "the work tree did not float";
      return nullptr;
    }
    Idle();
    const std::vector<CTKDockingPaneMiniWnd*> frames = panes.GetFloatingFrames();
    if (frames.size() != 1u || !::IsWindowVisible(frames[0]->GetSafeHwnd())) {
      ADD_FAILURE() << frames.size() << " floating frames, the first not on the screen";
      return nullptr;
    }
    return frames[0];
  }
  HWND FrameHwnd() { return app_.m_pMainWnd ? app_.m_pMainWnd->m_hWnd : nullptr; }
  // What the settings file holds once every change is written.
  std::string SettingsText() {
    pv::FlushRegistry();
    std::ifstream in(pv::RegistryFilePath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Whether the key whose path ends in `name` holds values (reading a
  // state makes its keys, empty).
  bool Saved(const std::string& name) {
    std::istringstream lines(SettingsText());
    bool inKey = false;
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line[0] == '[') inKey = line.ends_with("\\" + name + "]");
      else if (inKey && !line.empty() && line[0] != ';') return true;
    }
    return false;
  }
  bool BarsSaved() { return Saved("CommandBars-Summary"); }
  bool PanesSaved() { return Saved("NormalLayout\\Summary"); }
  bool BarsAndPanesSaved() { return BarsSaved() && PanesSaved(); }
  bool BarsOrPanesSaved() { return BarsSaved() || PanesSaved(); }
  // The close box: the window manager's close command.
  void CloseBox(int answer) {
    boxes_.Answer(answer);
    ::SendMessage(FrameHwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Idle();
  }
  int StoredInt(const char16_t* section, const char16_t* entry) {
    CTKRegistryManager registry(HKEY_CURRENT_USER);
    return static_cast<int>(registry.GetProfileInt(section, entry, -1));
  }
  bool TrayIconShown() {
    for (const auto& icon : pv::shell::TrayIcons())
      if (icon.id == IDR_TRAY_MENU) return true;
    return false;
  }
};

TEST_F(FrameCloseTest, TheCloseQuestionAndItsAnswers) {
  Run();
  ASSERT_TRUE(TrayIconShown());
  ASSERT_FALSE(BarsOrPanesSaved()) << SettingsText();

  CloseBox(IDCANCEL);
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  const pv::MessageBoxRequest& box = boxes_.Last();
  EXPECT_EQ(box.text, u"Click on YES to exit software,or click on NO to minimize to your tray(recommended)");
  EXPECT_EQ(box.caption, u"Confirm Close");
  EXPECT_EQ(box.Buttons(), static_cast<UINT>(MB_YESNOCANCEL));
  EXPECT_EQ(box.owner, nullptr);
  ASSERT_NE(FrameHwnd(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(FrameHwnd()));
  EXPECT_FALSE(BarsOrPanesSaved());

  // No: hidden in the notification area, nothing saved.
  CloseBox(IDNO);
  ASSERT_NE(FrameHwnd(), nullptr);
  EXPECT_FALSE(::IsWindowVisible(FrameHwnd()));
  EXPECT_EQ(Frame().InTray(), 1);
  EXPECT_FALSE(BarsOrPanesSaved());

  // A double click on the icon brings it back.
  ASSERT_TRUE(pv::shell::NotifyTrayIcon(Frame().TrayIcon().m_hWnd, IDR_TRAY_MENU, WM_LBUTTONDBLCLK));
  Idle();
  EXPECT_TRUE(::IsWindowVisible(FrameHwnd()));
  EXPECT_FALSE(::IsIconic(FrameHwnd()));
  EXPECT_EQ(Frame().InTray(), 0);

  // The minimise box hides it there too.
  ::SendMessage(FrameHwnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Idle();
  EXPECT_FALSE(::IsWindowVisible(FrameHwnd()));
  EXPECT_EQ(Frame().InTray(), 1);
  EXPECT_FALSE(BarsOrPanesSaved());

  // The notification area menu's Exit saves the bars and panes, and ends.
  ::SendMessage(FrameHwnd(), WM_COMMAND, ID_APP_EXIT, 0);
  Idle();
  EXPECT_EQ(FrameHwnd(), nullptr);
  EXPECT_TRUE(BarsAndPanesSaved());
  EXPECT_FALSE(TrayIconShown()) << "the icon leaves with the program";
}

// A close asked while a box is up over the window (the close question
// itself, or a refusal; the window disabled for it), as the window
// manager's close of the window behind the box asks it: no second question
// is asked, the box is brought forward active, and once the box goes
// (Cancel) the program goes on with its window.
TEST_F(FrameCloseTest, ACloseAskedWhileABoxIsUpOverTheWindowAsksNothingAndBringsTheBoxForward) {
  Run();
  const HWND frame = FrameHwnd();
  ASSERT_NE(frame, nullptr);
  // The box up over the window, as a modal box has it: its owner disabled,
  // the box the active window.
  const HWND box = ::CreateWindowExW(WS_EX_DLGMODALFRAME, u"Static", u"Prompt", WS_POPUP | WS_CAPTION, 500, 400, 200,
                                     100, frame, nullptr, nullptr, nullptr);
  ASSERT_NE(box, nullptr);
  ::EnableWindow(frame, FALSE);
  ::ShowWindow(box, SW_SHOW);
  ::SetActiveWindow(box);
  Idle();
  // Another program's window taken to: nothing of ours is active.
  pv::test::AppDeactivate();
  Idle();
  ASSERT_EQ(::GetActiveWindow(), nullptr);
  boxes_.Answer(IDYES);
  ::SendMessage(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
  Idle();
  EXPECT_TRUE(boxes_.Shown().empty()) << "the close question was asked again over the box";
  EXPECT_EQ(::GetActiveWindow(), box) << "the box was not brought forward";
  // The box cancelled: the window comes back, and stays.
  ::EnableWindow(frame, TRUE);
  ::DestroyWindow(box);
  Idle();
  ASSERT_EQ(FrameHwnd(), frame) << "the program ended after the box was cancelled";
  EXPECT_TRUE(::IsWindowVisible(frame));
}

// A floating tree goes out of sight with the window, into the notification
// area by No to the close question or by the minimise box, stays out of
// sight while its content changes there, and comes back with the window
// from the icon, where it was.
TEST_F(FrameCloseTest, AFloatingPaneGoesToTheNotificationAreaAndBackWithTheWindow) {
  Run();
  ASSERT_TRUE(TrayIconShown());
  CTKDockingPaneMiniWnd* const frame = FloatWorkTree();
  ASSERT_NE(frame, nullptr);
  const HWND floating = frame->GetSafeHwnd();
  const auto place = [&] {
    RECT rc{};
    ::GetWindowRect(floating, &rc);
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + " " + std::to_string(rc.right - rc.left) + "x" +
           std::to_string(rc.bottom - rc.top);
  };
  const std::string where = place();
  struct Case {
    const char* how;
    UINT command;
    int answer;
  };
  for (const Case& c : {Case{"No to the close question", SC_CLOSE, IDNO}, Case{"the minimise box", SC_MINIMIZE, 0}}) {
    SCOPED_TRACE(c.how);
    if (c.answer) boxes_.Answer(c.answer);
    ::SendMessage(FrameHwnd(), WM_SYSCOMMAND, c.command, 0);
    Idle();
    ASSERT_EQ(Frame().InTray(), 1);
    EXPECT_FALSE(::IsWindowVisible(floating)) << "the floating pane stayed on the screen";
    frame->OnChildContainerChanged(nullptr);
    Idle();
    EXPECT_FALSE(::IsWindowVisible(floating)) << "the floating pane came back by itself";
    EXPECT_TRUE(Frame().WorkPane()->IsFloating());

    ASSERT_TRUE(pv::shell::NotifyTrayIcon(Frame().TrayIcon().m_hWnd, IDR_TRAY_MENU, WM_LBUTTONDBLCLK));
    Idle();
    ASSERT_EQ(Frame().InTray(), 0);
    EXPECT_TRUE(::IsWindowVisible(floating)) << "the floating pane did not come back";
    EXPECT_EQ(place(), where);
    EXPECT_TRUE(Frame().WorkPane()->IsFloating());
  }
}

// However the window is minimised (its minimise box, the desktop
// minimising it, or the desktop minimising it through the floating pane it
// owns, as a window manager that iconifies owned windows with their owner
// may report it first or alone), a floating tree goes out of sight with
// it, is never
// minimised on its own, and comes back with the window where it was; with a
// notification area the window goes there, without one it is minimised.
// The floating frame takes no minimise of its own.
class FloatingPaneMinimiseTest : public FrameCloseTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FloatingPaneMinimiseTest, AFloatingPaneGoesWithTheWindowHoweverItIsMinimised) {
  const bool tray = GetParam();
  pv::shell::SetTrayRefusesAdd(!tray);
  Run();
  ASSERT_EQ(TrayIconShown(), tray);
  CTKDockingPaneMiniWnd* const frame = FloatWorkTree();
  ASSERT_NE(frame, nullptr);
  const HWND floating = frame->GetSafeHwnd();
  RECT before{};
  ::GetWindowRect(floating, &before);
  enum class How { MinimiseBox, Desktop, DesktopThroughPane };
  const struct {
    const char* name;
    How how;
  } cases[] = {{"minimise box", How::MinimiseBox},
               {"the desktop", How::Desktop},
               {"the desktop through the floating pane", How::DesktopThroughPane}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    switch (c.how) {
      case How::MinimiseBox:
        ::SendMessage(FrameHwnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        break;
      case How::Desktop:
        pv::test::DesktopMinimizes(FrameHwnd());
        break;
      case How::DesktopThroughPane:
        pv::test::DesktopMinimizes(floating);
        break;
    }
    Idle();
    EXPECT_EQ(Frame().InTray(), tray ? 1 : 0);
    EXPECT_EQ(::IsIconic(FrameHwnd()) != FALSE, !tray);
    EXPECT_FALSE(::IsIconic(floating)) << "the floating pane was minimised on its own";
    EXPECT_FALSE(::IsWindowVisible(floating)) << "the floating pane stayed on the screen";

    if (tray) ASSERT_TRUE(pv::shell::NotifyTrayIcon(Frame().TrayIcon().m_hWnd, IDR_TRAY_MENU, WM_LBUTTONDBLCLK));
    else pv::test::DesktopRestores(FrameHwnd());
    Idle();
    EXPECT_FALSE(::IsIconic(FrameHwnd()));
    EXPECT_TRUE(::IsWindowVisible(FrameHwnd()));
    EXPECT_TRUE(::IsWindowVisible(floating)) << "the floating pane did not come back";
    RECT after{};
    ::GetWindowRect(floating, &after);
    EXPECT_TRUE(::EqualRect(&before, &after));
    EXPECT_TRUE(Frame().WorkPane()->IsFloating());
  }
  ::SendMessage(floating, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Idle();
  EXPECT_FALSE(::IsIconic(floating)) << "the floating frame minimised on its own";
  EXPECT_TRUE(::IsWindowVisible(floating));
}

INSTANTIATE_TEST_SUITE_P(NotificationArea, FloatingPaneMinimiseTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithOne" : "WithoutOne";
                         });

TEST_F(FrameCloseTest, ExitFromTheNotificationAreaMenuAfterNoSavesOnceAndEnds) {
  Run();
  CloseBox(IDNO);
  ASSERT_EQ(Frame().InTray(), 1);
  ASSERT_FALSE(BarsOrPanesSaved());
  const unsigned long writesBefore = pv::RegistryFileWritesForTests();
  // The icon's menu ("Restore", "Exit"), its Exit chosen by its key.
  pv::test::KeyPress('X');
  ASSERT_TRUE(pv::shell::NotifyTrayIcon(Frame().TrayIcon().m_hWnd, IDR_TRAY_MENU, WM_RBUTTONUP));
  pv::test::PumpUntilIdle();
  // The bars and the panes went to the settings file in one write, at the
  // exit and only then (the pop-up settings follow at the next flush).
  EXPECT_EQ(pv::RegistryFileWritesForTests(), writesBefore + 1);
  Idle();
  EXPECT_EQ(FrameHwnd(), nullptr) << "the program ended";
  EXPECT_TRUE(BarsAndPanesSaved());
  EXPECT_EQ(boxes_.Shown().size(), 1u) << "Exit asks nothing";
  EXPECT_FALSE(TrayIconShown());
}

TEST_F(FrameCloseTest, AReminderOpeningItsTaskBringsTheWindowOutOfTheNotificationArea) {
  Run();
  const int task = AddTask(AddWork(u"Garden", 1), u"Water", 2);
  CloseBox(IDNO);
  ASSERT_EQ(Frame().InTray(), 1);
  ASSERT_FALSE(::IsWindowVisible(FrameHwnd()));
  Frame().OpenScheduledTaskForm(task);
  Idle();
  EXPECT_TRUE(::IsWindowVisible(FrameHwnd()));
  EXPECT_EQ(Frame().InTray(), 0);
}

TEST_F(FrameCloseTest, YesSavesTheBarsAndPanesAndExits) {
  Run();
  const unsigned long writes = pv::RegistryFileWritesForTests();
  CloseBox(IDYES);
  ASSERT_EQ(boxes_.Shown().size(), 1u) << "asked once";
  EXPECT_EQ(FrameHwnd(), nullptr);
  EXPECT_TRUE(BarsAndPanesSaved());
  EXPECT_GT(pv::RegistryFileWritesForTests(), writes);
}

TEST_F(FrameCloseTest, WithoutANotificationAreaTheProgramStartsAndMinimisesNormally) {
  pv::shell::SetTrayRefusesAdd(true);
  Run();
  ASSERT_NE(FrameHwnd(), nullptr) << "the program starts";
  EXPECT_TRUE(::IsWindowVisible(FrameHwnd()));
  EXPECT_FALSE(TrayIconShown());
  struct Case {
    const char* how;
    UINT command;
    int answer;
  };
  for (const Case& c : {Case{"minimise box", SC_MINIMIZE, 0}, Case{"No to the close question", SC_CLOSE, IDNO}}) {
    SCOPED_TRACE(c.how);
    if (c.answer) boxes_.Answer(c.answer);
    ::SendMessage(FrameHwnd(), WM_SYSCOMMAND, c.command, 0);
    Idle();
    ASSERT_NE(FrameHwnd(), nullptr);
    EXPECT_TRUE(::IsWindowVisible(FrameHwnd())) << "never hidden with no way back";
    EXPECT_TRUE(::IsIconic(FrameHwnd()));
    EXPECT_EQ(Frame().InTray(), 0);
    Frame().ShowWindow(SW_RESTORE);
    Idle();
    EXPECT_FALSE(::IsIconic(FrameHwnd()));
  }
  EXPECT_FALSE(BarsOrPanesSaved());
}

TEST_F(FrameCloseTest, TheSizeIsStoredButNeverAMinimisedOne) {
  pv::shell::SetTrayRefusesAdd(true);  // minimising leaves the window on the desktop
  Run();
  // Each size the user gives is stored, the one the window came up at and
  // a size it had before included.
  struct Size {
    int cx, cy;
  };
  for (const Size& size : {Size{930, 610}, Size{840, 500}, Size{930, 500}, Size{930, 610}}) {
    SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
    Frame().SetWindowPos(nullptr, 10, 20, size.cx, size.cy, SWP_NOZORDER);
    Idle();
    EXPECT_EQ(StoredInt(u"width", u"m_windowWidth"), size.cx);
    EXPECT_EQ(StoredInt(u"height", u"m_windowHeight"), size.cy);
  }

  ::SendMessage(FrameHwnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Idle();
  ASSERT_TRUE(::IsIconic(FrameHwnd()));
  EXPECT_EQ(StoredInt(u"width", u"m_windowWidth"), 930);
  EXPECT_EQ(StoredInt(u"height", u"m_windowHeight"), 610);
  Frame().ShowWindow(SW_RESTORE);
  Idle();
  EXPECT_EQ(StoredInt(u"width", u"m_windowWidth"), 930);
  EXPECT_EQ(StoredInt(u"height", u"m_windowHeight"), 610);
}

TEST_F(FrameCloseTest, TheWindowComesUpAtTheStoredSize) {
  // The settings profile is the application's: it is set up at start.
  Run();
  auto store = [](int width, int height) {
    CTKRegistryManager registry(HKEY_CURRENT_USER);
    registry.WriteProfileInt(u"width", u"m_windowWidth", width);
    registry.WriteProfileInt(u"height", u"m_windowHeight", height);
  };
  struct Case {
    const char* what;
    int width, height;  // stored; -1: none
    int wantWidth, wantHeight;
  };
  const Case cases[] = {
      {"first start", -1, -1, 840, 500},
      {"a stored size", 930, 610, 930, 610},
      {"too small to use", 20, 0, 840, 500},
      {"beyond any screen", 100000, 700, 840, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store(c.width, c.height);
    CMainFrame frame;
    CREATESTRUCT cs{};
    ASSERT_TRUE(frame.PreCreateWindow(cs));
    EXPECT_EQ(cs.cx, c.wantWidth);
    EXPECT_EQ(cs.cy, c.wantHeight);
  }

  // The next start: the frame closes, and a new one comes up at the size
  // stored since.
  ::SendMessage(FrameHwnd(), WM_CLOSE, 0, 0);
  pv::test::PumpUntilIdle();
  pv::test::TakeQuit();
  ASSERT_FALSE(app_.m_pMainWnd && ::IsWindow(app_.m_pMainWnd->GetSafeHwnd()));
  store(930, 610);
  auto* pFrame = new CMainFrame;
  ASSERT_TRUE(pFrame->LoadFrame(IDR_PRAVENORFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr));
  app_.m_pMainWnd = pFrame;
  CRect rc;
  pFrame->GetWindowRect(&rc);
  EXPECT_EQ(rc.Width(), 930);
  EXPECT_EQ(rc.Height(), 610);
}

TEST_F(FrameCloseTest, TheBackstageViewKeepsTheWindowAtLeast500By400) {
  Run();
  CTKRibbonBar* ribbon = Frame().GetRibbonBar();
  ASSERT_NE(ribbon, nullptr);
  // A system button whose drop-down is a backstage view (the program's
  // ribbon may have none yet).
  if (!ribbon->GetSystemButton()) {
    ASSERT_TRUE(ribbon->LoadMenuBar(IDR_TRAY_MENU));
  }
  Idle();
  CTKRibbonControlSystemButton* button = ribbon->GetSystemButton();
  ASSERT_NE(button, nullptr);
  CTKRibbonBackstageView* view = CTKRibbonBackstageView::CreateBackstageView(Frame().GetCommandBars());
  button->SetCommandBar(view);
  view->InternalRelease();
  auto minimum = [&] {
    MINMAXINFO info{};
    ::SendMessage(FrameHwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return std::make_pair(info.ptMinTrackSize.x, info.ptMinTrackSize.y);
  };
  const auto closed = minimum();
  EXPECT_LT(closed.first, 500);

  // The system button opens the view.
  CRect rc = button->GetRect();
  pv::test::ClickClient(ribbon->GetSafeHwnd(), rc.CenterPoint().x, rc.CenterPoint().y);
  Idle();
  ASSERT_TRUE(ribbon->IsBackstageViewVisible());
  EXPECT_EQ(minimum(), std::make_pair(LONG{500}, LONG{400}));

  ribbon->CloseBackstageView();
  Idle();
  EXPECT_EQ(minimum(), closed);
}

}  // namespace
