// The program's main window on a desktop with a notification area when the
// window manager hides it with its desktop: another desktop switched to and
// back, or the desktop shown and put away. The window comes back with its
// desktop, mapped and on the task list, as another program's window does,
// with "Confirm Close" up too; the program ends on the session's end while
// its desktop is not shown, with its settings saved. Only the user's
// minimise takes the window to the notification area, and there it stays
// across a desktop switch until its icon brings it back.
#include <X11/Xatom.h>
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/desktop/desktop_session.h"
#include "tests/support/fake_status_watcher.h"
#include "tests/support/required_tool.h"
#include "tests/support/temp_home.h"

using namespace desktoptest;

namespace {

constexpr const char* kTitle = "Pravenor";
constexpr const char* kQuestion = "Confirm Close";
constexpr const char* kOther = "Another program";

// How the window manager takes the windows of the shown desktop away.
enum class Hiding { kOtherDesktop, kShowDesktop };

class DesktopSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!x.Start(&why)) PV_MISSING_TOOL(why);
    if (!bus.Start()) PV_MISSING_TOOL("dbus-daemon could not be started");
    watcher = std::make_unique<pvtest::FakeWatcher>(bus.address);
    ASSERT_TRUE(watcher->ok());
  }
  void TearDown() override {
    if (panel) {
      dbus_connection_close(panel);
      dbus_connection_unref(panel);
    }
  }

  // The program on a new database, its main window shown and active, its
  // icon in the notification area; another program's window beside it.
  void StartProgramBesideAnother() {
    ASSERT_TRUE(program.Start({PRAVENOR_EXECUTABLE}, ProgramEnvironment(x, home.path(), config.path(), bus.address)));
    ASSERT_TRUE(x.WaitFor([&] { return !x.Windows(kTitle).empty(); }, 60)) << "no main window";
    frame = x.Windows(kTitle).front();
    ASSERT_TRUE(x.WaitFor([&] { return x.Active() == frame; }, 20)) << "the main window is not active";
    ASSERT_TRUE(watcher->WaitRegistered(1)) << "the tray icon never registered";
    ASSERT_NE(panel = pvtest::Open(bus.address), nullptr);
    other = x.PlainWindow(kOther, 900, 500, 300, 200);
    ASSERT_NE(other, 0u);
    ASSERT_TRUE(x.WaitFor([&] { return Shown(kOther); }, 10)) << "the other program's window is not shown";
    ASSERT_TRUE(program.WaitUntilIdle(60));
  }

  bool Shown(const char* title) { return !x.Windows(title).empty(); }

  long RootCardinal(const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long value = -1;
    if (XGetWindowProperty(x.dpy(), DefaultRootWindow(x.dpy()), XInternAtom(x.dpy(), name, False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && count == 1)
      value = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return value;
  }

  // What a pager or a key of the window manager asks: the desktop shown or
  // put away.
  void ShowDesktop(bool on) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = DefaultRootWindow(x.dpy());
    e.xclient.message_type = XInternAtom(x.dpy(), "_NET_SHOWING_DESKTOP", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? 1 : 0;
    XSendEvent(x.dpy(), DefaultRootWindow(x.dpy()), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(x.dpy());
  }

  // The windows of the shown desktop taken away (`away`) or given back.
  void Hide(Hiding hiding, bool away) {
    if (hiding == Hiding::kOtherDesktop) {
      const int desktop = away ? 1 : 0;
      ASSERT_TRUE(x.Xdo({"set_desktop", std::to_string(desktop)}));
      ASSERT_TRUE(x.WaitFor([&] { return RootCardinal("_NET_CURRENT_DESKTOP") == desktop; }, 10))
          << "the window manager did not switch to desktop " << desktop;
    } else {
      ShowDesktop(away);
      ASSERT_TRUE(x.WaitFor([&] { return RootCardinal("_NET_SHOWING_DESKTOP") == (away ? 1 : 0); }, 10))
          << "the window manager did not " << (away ? "show" : "put away") << " the desktop";
    }
  }

  // The main window brought back from the notification area by its icon.
  void BackByTheIcon() {
    ASSERT_TRUE(pvtest::CallStatusItem(panel, watcher->Registered().back(), "Activate", 640, 790));
    ASSERT_TRUE(x.WaitFor([&] { return x.Windows(kTitle).size() == 1; }, 20)) << "the icon did not bring it back";
    ASSERT_TRUE(program.WaitUntilIdle(60));
  }

  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"key", "--clearmodifiers", "--delay", "15"};
    args.insert(args.end(), keys.begin(), keys.end());
    ASSERT_TRUE(x.Xdo(args));
  }

  void Shot(const std::string& name) {
    if (const char* folder = std::getenv("PRAVENOR_DESKTOP_SHOTS"))
      x.Screenshot(std::string(folder) + "/" + name + ".png");
  }

  XSession x;
  pvtest::PrivateBus bus;
  std::unique_ptr<pvtest::FakeWatcher> watcher;
  DBusConnection* panel = nullptr;
  pvtest::TempFolder home{"pv-switch-home"}, config{"pv-switch-config"};
  Child program;
  Window frame = 0;
  Window other = 0;
};

// Another desktop switched to and back, and the desktop shown and put
// away, with and without "Confirm Close" up: the main window (and the box)
// leave the screen with the other program's window and come back with it,
// mapped, on the task list, never to the notification area. Then, on
// another desktop, SIGTERM ends the program with status 0 and its settings
// saved.
TEST_F(DesktopSwitch, TheMainWindowComesBackWithItsDesktopAndTheSessionsEndSavesItsSettings) {
  ASSERT_NO_FATAL_FAILURE(StartProgramBesideAnother());
  struct Round {
    const char* what;
    Hiding hiding;
    bool question;  // "Confirm Close" up over the window
  };
  const Round rounds[] = {
      {"another desktop and back", Hiding::kOtherDesktop, false},
      {"the desktop shown and put away", Hiding::kShowDesktop, false},
      {"another desktop and back, Confirm Close up", Hiding::kOtherDesktop, true},
      {"the desktop shown and put away, Confirm Close up", Hiding::kShowDesktop, true},
  };
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.what);
    const std::string shot = std::string("switch-") + (round.hiding == Hiding::kOtherDesktop ? "desktop" : "show") +
                             (round.question ? "-question" : "");
    if (round.question) {
      ASSERT_TRUE(x.Xdo({"windowactivate", "--sync", std::to_string(frame)}));
      ASSERT_TRUE(x.WaitFor([&] { return x.Active() == frame; }, 10)) << "the main window is not active";
      ASSERT_TRUE(program.WaitUntilIdle(60));
      Keys({"alt+F4"});
      ASSERT_TRUE(x.WaitFor([&] { return Shown(kQuestion); }, 30)) << "no \"Confirm Close\"";
    }
    ASSERT_TRUE(program.WaitUntilIdle(60));

    ASSERT_NO_FATAL_FAILURE(Hide(round.hiding, true));
    ASSERT_TRUE(x.WaitFor([&] { return !Shown(kTitle) && !Shown(kOther) && !Shown(kQuestion); }, 10))
        << "the windows stayed on the screen";
    // The program has heard of it and done what it does.
    ASSERT_TRUE(program.WaitUntilIdle(60));
    Shot(shot + "-away");

    ASSERT_NO_FATAL_FAILURE(Hide(round.hiding, false));
    ASSERT_TRUE(x.WaitFor([&] { return Shown(kOther); }, 10)) << "the other program's window did not come back";
    const bool back = x.WaitFor([&] { return Shown(kTitle) && (!round.question || Shown(kQuestion)); }, 10);
    EXPECT_TRUE(back) << "the main window " << (Shown(kTitle) ? "came back" : "did not come back") << ", the box "
                      << (Shown(kQuestion) ? "came back" : "did not");
    ASSERT_TRUE(program.WaitUntilIdle(60));
    Shot(shot + "-back");
    // Once the program has taken the return in, the window is still there.
    EXPECT_TRUE(Shown(kTitle)) << "the main window left the screen";
    EXPECT_TRUE(x.Listed(frame)) << "the main window is not on the task list";
    if (round.question) {
      EXPECT_TRUE(Shown(kQuestion)) << "the box left the screen";
      // Cancelled: the program goes on.
      ASSERT_TRUE(x.WaitFor([&] { return Shown(kQuestion); }, 10));
      ASSERT_TRUE(x.Xdo({"windowactivate", "--sync", std::to_string(x.Windows(kQuestion).front())}));
      Keys({"Escape"});
      ASSERT_TRUE(x.WaitFor([&] { return !Shown(kQuestion); }, 10)) << "Escape did not cancel the question";
      ASSERT_TRUE(program.WaitUntilIdle(60));
    }
    ASSERT_TRUE(program.Alive());
    // A window that went to the notification area is brought back for the
    // next round.
    if (!Shown(kTitle)) {
      ASSERT_NO_FATAL_FAILURE(BackByTheIcon());
    }
  }

  // SIGTERM while the program's desktop is not shown.
  ASSERT_NO_FATAL_FAILURE(Hide(Hiding::kOtherDesktop, true));
  ASSERT_TRUE(x.WaitFor([&] { return !Shown(kTitle); }, 10));
  ASSERT_TRUE(program.WaitUntilIdle(60));
  program.Kill(SIGTERM);
  const std::optional<int> status = program.Wait(10);
  ASSERT_TRUE(status) << "still running 10 s after SIGTERM";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
  std::ifstream in(config.File("Pravenor/registry.txt"));
  std::stringstream stored;
  stored << in.rdbuf();
  EXPECT_NE(stored.str().find("NormalLayout"), std::string::npos) << "the pane layout was not saved";
  EXPECT_NE(stored.str().find("CommandBars"), std::string::npos) << "the command bars' state was not saved";
  x.DestroyPlainWindow(other);
}

// The user's minimise takes the window to the notification area, off the
// task list; a desktop switched to and back leaves it there; its icon
// brings it back.
TEST_F(DesktopSwitch, TheUsersMinimiseStillTakesTheWindowToTheTrayAcrossADesktopSwitch) {
  ASSERT_NO_FATAL_FAILURE(StartProgramBesideAnother());
  ASSERT_TRUE(x.Xdo({"windowminimize", std::to_string(frame)}));
  ASSERT_TRUE(x.WaitFor([&] { return !Shown(kTitle); }, 20)) << "the main window is still on the screen";
  ASSERT_TRUE(program.WaitUntilIdle(60));
  EXPECT_FALSE(x.Listed(frame)) << "the main window in the tray is still on the task list";
  Shot("switch-minimised");

  ASSERT_NO_FATAL_FAILURE(Hide(Hiding::kOtherDesktop, true));
  ASSERT_TRUE(program.WaitUntilIdle(60));
  ASSERT_NO_FATAL_FAILURE(Hide(Hiding::kOtherDesktop, false));
  ASSERT_TRUE(x.WaitFor([&] { return Shown(kOther); }, 10)) << "the other program's window did not come back";
  ASSERT_TRUE(program.WaitUntilIdle(60));
  EXPECT_FALSE(Shown(kTitle)) << "the desktop brought back a window the user minimised";
  EXPECT_FALSE(x.Listed(frame)) << "the main window in the tray is on the task list";

  ASSERT_NO_FATAL_FAILURE(BackByTheIcon());
  EXPECT_TRUE(x.Listed(frame));
  Shot("switch-minimised-back");
  program.Kill(SIGTERM);
  EXPECT_TRUE(program.Wait(10)) << "still running 10 s after SIGTERM";
  x.DestroyPlainWindow(other);
}

}  // namespace
