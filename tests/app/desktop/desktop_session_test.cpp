// The program on a real X desktop (a virtual server, openbox, a notification
// area on a private bus), driven as a user drives it: it survives rounds of
// keyboard tips, pop-ups and the tray, ends through "Confirm Close" with its
// state saved, keeps its lock and log on a new database while another
// program reads it, stays the one session on its folder when started again
// (its box on top and focused when two start at once), ends through its
// normal exit when the desktop session ends whatever is open, answers the
// close question's letters, keeps its frame active when a bar floats,
// takes its floating trees along when the window manager minimises it,
// brings its floating frames back where the user left them, tears a tab
// off a frame the same however fast the pull, takes keys typed ahead of it
// in order, and tells a close refused by another program's lock once per
// close.
#include <X11/Xatom.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/desktop/desktop_session.h"
#include "tests/support/fake_status_watcher.h"
#include "tests/support/required_tool.h"
#include "tests/support/temp_home.h"

using namespace desktoptest;

namespace {

constexpr const char* kTitle = "Pravenor";
// The user a case runs the program as when the tests run as root, whom no
// permission stops from reading a file: "nobody".
constexpr uid_t kNobody = 65534;

int Rounds() {
  const char* v = std::getenv("PRAVENOR_DESKTOP_ROUNDS");
  return v && std::atoi(v) > 0 ? std::atoi(v) : 200;
}

std::string ShotsFolder() {
  const char* v = std::getenv("PRAVENOR_DESKTOP_SHOTS");
  return v ? v : "";
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether process `pid` holds a POSIX lock on the file (/proc/locks).
bool HoldsLock(pid_t pid, const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  std::ifstream locks("/proc/locks");
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  const std::string who = " " + std::to_string(pid) + " ";
  for (std::string line; std::getline(locks, line);)
    if (line.find("POSIX") != std::string::npos && line.find(who) != std::string::npos &&
        (line + " ").find(inode) != std::string::npos)
      return true;
  return false;
}

class DesktopSession : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!x.Start(&why)) PV_MISSING_TOOL(why);
    if (!bus.Start()) PV_MISSING_TOOL("dbus-daemon could not be started");
    watcher = std::make_unique<pvtest::FakeWatcher>(bus.address);
    ASSERT_TRUE(watcher->ok());
  }

  // Starts the program on the session, on `home`'s database and `config`'s
  // settings; `asNobody` runs it as the user nobody (tests run as root).
  void Launch(bool asNobody = false) {
    std::vector<std::string> argv = {PRAVENOR_EXECUTABLE};
    if (asNobody)
      argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(kNobody),
                                 "--regid=" + std::to_string(kNobody), "--clear-groups"});
    ASSERT_TRUE(program.Start(argv, ProgramEnvironment()));
  }

  // What the program is started with: the session's display and bus,
  // `home`'s database and `config`'s settings.
  std::map<std::string, std::optional<std::string>> ProgramEnvironment() {
    return desktoptest::ProgramEnvironment(x, home.path(), config.path(), bus.address);
  }

  // Starts the program and waits for its main window to be shown and active.
  void StartProgram() {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(x.WaitFor([&] { return !x.Windows(kTitle).empty(); }, 60)) << "no main window";
    frame = x.Windows(kTitle).front();
    ASSERT_TRUE(x.WaitFor([&] { return x.Active() == frame; }, 20)) << "the main window is not active";
  }

  void Shot(const std::string& name) {
    if (!ShotsFolder().empty()) x.Screenshot(ShotsFolder() + "/" + name + ".png");
  }

  // Where the desktop has the first window of that title.
  bool Place(const char* title, int* px, int* py, int* pcx = nullptr, int* pcy = nullptr) {
    int cx = 0, cy = 0;
    const std::vector<Window> found = x.Windows(title);
    return !found.empty() && x.Geometry(found.front(), px, py, pcx ? pcx : &cx, pcy ? pcy : &cy);
  }

  // A press, a drag in steps and, once the program has taken them, the
  // release; then the program done with it.
  void Drag(int fromX, int fromY, int toX, int toY) {
    ASSERT_TRUE(x.Xdo({"mousemove", "--sync", std::to_string(fromX), std::to_string(fromY)}));
    ASSERT_TRUE(x.Xdo({"mousedown", "1"}));
    for (int step = 1; step <= 10; ++step)
      ASSERT_TRUE(x.Xdo({"mousemove", "--sync", std::to_string(fromX + (toX - fromX) * step / 10),
                         std::to_string(fromY + (toY - fromY) * step / 10)}));
    ASSERT_TRUE(program.WaitUntilIdle(60));
    ASSERT_TRUE(x.Xdo({"mouseup", "1"}));
    ASSERT_TRUE(program.WaitUntilIdle(60));
  }

  // A quick hand on a busy program: the press, the pull in ten moves and
  // the release sent in one run while the program is held, so that all of
  // them wait in its queue when it takes the press; then the program done
  // with them.
  void DragAtOnce(int fromX, int fromY, int toX, int toY) {
    ASSERT_TRUE(x.Xdo({"mousemove", "--sync", std::to_string(fromX), std::to_string(fromY)}));
    ASSERT_TRUE(program.WaitUntilIdle(60));
    std::vector<std::string> args = {"mousedown", "1"};
    for (int step = 1; step <= 10; ++step)
      args.insert(args.end(), {"mousemove", std::to_string(fromX + (toX - fromX) * step / 10),
                               std::to_string(fromY + (toY - fromY) * step / 10)});
    args.insert(args.end(), {"mouseup", "1"});
    program.Kill(SIGSTOP);
    const bool sent = x.Xdo(args);
    program.Kill(SIGCONT);
    ASSERT_TRUE(sent);
    ASSERT_TRUE(program.WaitUntilIdle(60));
  }

  // Both trees floated by a double-click on "Work View", that frame dragged
  // by its caption to 400,200 and its "Date View" tab (right of "Work View"
  // at its foot) dragged out into a frame of its own (that drag made at
  // once when asked).
  void FloatTwoFrames(bool tearOffAtOnce = false) {
    int fx = 0, fy = 0, fcx = 0, fcy = 0;
    ASSERT_TRUE(x.Geometry(frame, &fx, &fy, &fcx, &fcy));
    ASSERT_TRUE(x.Xdo({"mousemove", "--sync", std::to_string(fx + 40), std::to_string(fy + 158)}));
    ASSERT_TRUE(x.Xdo({"click", "--repeat", "2", "--delay", "80", "1"}));
    ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Work View").empty(); }, 20)) << "the trees did not float";
    ASSERT_TRUE(program.WaitUntilIdle(60));
    int px = 0, py = 0, pcx = 0, pcy = 0;
    ASSERT_TRUE(Place("Work View", &px, &py, &pcx, &pcy));
    ASSERT_NO_FATAL_FAILURE(Drag(px + 100, py + 8, 500, 208));
    ASSERT_TRUE(x.WaitFor([&] { return Place("Work View", &px, &py, &pcx, &pcy) && px == 400 && py == 200; }, 10))
        << "the drag left the frame at " << px << "," << py;
    const int fromX = px + 101, fromY = py + pcy - 18, toX = px + 521, toY = py + pcy + 126;
    ASSERT_NO_FATAL_FAILURE(tearOffAtOnce ? DragAtOnce(fromX, fromY, toX, toY) : Drag(fromX, fromY, toX, toY));
    // A frame is titled by its selected pane: the first one showing "Date
    // View" is no frame torn off.
    ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Date View").empty() && !x.Windows("Work View").empty(); }, 20))
        << "the tab did not float";
    ASSERT_TRUE(program.WaitUntilIdle(60));
  }

  // Keys to the program's active window, one after another.
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"key", "--clearmodifiers", "--delay", "15"};
    args.insert(args.end(), keys.begin(), keys.end());
    ASSERT_TRUE(x.Xdo(args));
  }

  bool FrameShown() { return !x.Windows(kTitle).empty(); }

  // The close button's question, answered by the keyboard: Tab moves from
  // Yes to No.
  void AnswerClose(bool yes) {
    ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Confirm Close").empty(); }, 20)) << "no \"Confirm Close\"";
    Window box = x.Windows("Confirm Close").front();
    ASSERT_TRUE(x.WaitFor([&] { return x.Active() == box; }, 10));
    EXPECT_TRUE(x.WaitFor([&] { return x.Painted(box); }, 10)) << "the question was never drawn";
    Shot("confirm-close");
    if (!yes) Keys({"Tab"});
    ASSERT_TRUE(program.Alive()) << "the program ended at the close question";
    Shot(yes ? "confirm-close-yes" : "confirm-close-no");
    Keys({"Return"});
  }

  // The close button at the frame's top right corner, clicked.
  void ClickClose(Window w) {
    int fx = 0, fy = 0, fcx = 0, fcy = 0;
    ASSERT_TRUE(x.Geometry(w, &fx, &fy, &fcx, &fcy));
    ASSERT_TRUE(x.Xdo({"mousemove", "--sync", std::to_string(fx + fcx - 13), std::to_string(fy + 12)}));
    ASSERT_TRUE(x.Xdo({"click", "1"}));
  }
  void AskClose() { ClickClose(frame); }

  // The pointer over a point of the main window (window coordinates).
  bool At(int cx, int cy) {
    int fx = 0, fy = 0, fcx = 0, fcy = 0;
    return x.Geometry(frame, &fx, &fy, &fcx, &fcy) &&
           x.Xdo({"mousemove", "--sync", std::to_string(fx + cx), std::to_string(fy + cy)});
  }

  // The program on the screenshot script's database, the work "Garden"
  // unfolded in the tree and its task "Prune the roses" opened as a tab.
  void OpenTheSmallDatabasesTask() {
    std::filesystem::copy_file(PRAVENOR_SMALL_DATABASE, home.File("qty.tgd"));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(At(55, 214) && x.Xdo({"click", "1"}));
    ASSERT_TRUE(program.WaitUntilIdle(60));  // the work unfolded
    ASSERT_TRUE(At(110, 233) && x.Xdo({"click", "--repeat", "2", "--delay", "80", "1"}));
    const std::string title = std::string(kTitle) + " - Prune the roses";
    ASSERT_TRUE(x.WaitFor([&] { return x.Title(frame) == title; }, 20)) << "the task did not open: " << x.Title(frame);
  }

  // How many strongly coloured pixels the screen shows in a rectangle of
  // the main window: a command's icon has them, a greyed one none.
  int ColouredPixels(int cx, int cy, int width, int height) {
    int fx = 0, fy = 0, fcx = 0, fcy = 0;
    if (!x.Geometry(frame, &fx, &fy, &fcx, &fcy)) return -1;
    return x.ColouredPixels(fx + cx, fy + cy, width, height);
  }

  // The program started twice on settings it cannot use (`blocked` stands
  // where they belong): the first start tells once, under "Prompt", and
  // shows its window with both trees; the next start, on the settings the
  // first one saved, tells nothing. What could not be used is then found
  // moved aside once (its name followed by ".corrupt-"), as `check` wants.
  void StartTwiceOnUnusableSettings(const std::string& blocked, const std::string& shots, bool asNobody,
                                    const std::function<void(const std::filesystem::path&)>& check) {
    for (const bool first : {true, false}) {
      SCOPED_TRACE(first ? "the first start" : "the next start");
      ASSERT_NO_FATAL_FAILURE(Launch(asNobody));
      // Every question answered until the program is idle with none shown.
      int told = 0;
      const auto answer = [&] {
        if (x.Windows("Prompt").empty()) return false;
        ++told;
        Shot(shots + (first ? "-told" : "-told-again"));
        const Window box = x.Windows("Prompt").front();
        x.Xdo({"windowactivate", "--sync", std::to_string(box)});
        x.Xdo({"key", "Return"});
        return x.WaitFor([&] { return x.Windows("Prompt").empty(); }, 10);
      };
      ASSERT_TRUE(x.WaitFor([&] { return answer(), !x.Windows(kTitle).empty() || !program.Alive(); }, 60))
          << "no main window: the start waits on the settings";
      do {
        ASSERT_TRUE(program.Alive());
        ASSERT_TRUE(program.WaitUntilIdle(120));
      } while (answer());
      frame = x.Windows(kTitle).front();
      EXPECT_EQ(first ? 1 : 0, told) << "told " << told << " times";
      // Both trees' tabs at the foot of the pane.
      EXPECT_TRUE(x.WaitFor([&] { return x.Painted(frame); }, 10));
      Shot(shots + (first ? "-first-start" : "-next-start"));
      AskClose();
      AnswerClose(true);
      ASSERT_TRUE(program.Wait(60)) << "the program did not end";
    }
    const std::filesystem::path where(blocked);
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(where.parent_path()))
      if (entry.path().filename().string().starts_with(where.filename().string() + ".corrupt-")) {
        ++aside;
        check(entry.path());
      }
    EXPECT_EQ(1, aside) << blocked << " was not moved aside once";
    EXPECT_NE(ReadAll(config.File("Pravenor/registry.txt")).find("NormalLayout"), std::string::npos)
        << "the settings were not saved";
  }

  // The share of a rectangle of the screen that shows white (a tree's
  // background); -1 when it cannot be read.
  double WhiteShare(int left, int top, int width, int height) {
    const std::vector<int> levels = x.GreyLevels(left, top, width, height);
    if (levels.empty()) return -1;
    return static_cast<double>(std::count_if(levels.begin(), levels.end(), [](int v) { return v >= 250; })) /
           static_cast<double>(levels.size());
  }

  // Whether a window keeps out of the task bar and the pager, as a window
  // belonging to another one (a floating frame) does.
  bool OffTheTaskBar(Window w) {
    const std::vector<std::string> states = x.States(w);
    const auto holds = [&](const char* state) { return std::find(states.begin(), states.end(), state) != states.end(); };
    return holds("_NET_WM_STATE_SKIP_TASKBAR") && holds("_NET_WM_STATE_SKIP_PAGER");
  }

  // A window of another program's along the screen's foot, typed as a
  // dock: what the program asks of a desktop, at each minimise, to know it
  // has a task bar. 0 when the window manager took none.
  Window StandInTaskBar() {
    const int height = DisplayHeight(x.dpy(), DefaultScreen(x.dpy()));
    const Window taskBar = x.PlainWindow("Task bar", 0, height - 30, DisplayWidth(x.dpy(), DefaultScreen(x.dpy())), 30);
    if (!taskBar) return 0;
    const Atom dock = XInternAtom(x.dpy(), "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(x.dpy(), taskBar, XInternAtom(x.dpy(), "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
    XFlush(x.dpy());
    if (!x.WaitFor([&] { return x.Listed(taskBar); }, 10)) return 0;
    // Where a task bar lies: the window manager placed it as it places any
    // window that names no place of its own.
    XMoveWindow(x.dpy(), taskBar, 0, height - 30);
    XFlush(x.dpy());
    return taskBar;
  }

  // Both trees floated by a double-click on "Work View"'s caption, then
  // minimised by the window manager (as a task bar asks, naming the main
  // window or, as the desktop's active window, the floating frame) and
  // brought back, twice: the floating frame goes out of sight with the main
  // window and comes back with it where it was, off the task bar as before,
  // never a window minimised on its own; then a double-click on its caption docks the trees back into
  // the window. `desktop`: a notification area (the window goes there and
  // its icon brings it back), only a task bar (a dock window stands for it:
  // the window is iconified, and the task bar's activation brings it back),
  // or neither (the window stays as a caption strip at the screen's foot,
  // and a click on it brings it back).
  enum class Desktop { kTray, kTaskBar, kBare };

  void MinimiseByTheWindowManagerWithTheTreesFloating(Desktop desktop, const std::string& shots) {
    const bool tray = desktop == Desktop::kTray;
    if (!tray) watcher.reset();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    Window taskBar = 0;
    if (desktop == Desktop::kTaskBar) {
      ASSERT_NE(taskBar = StandInTaskBar(), 0u) << "the window manager took no task bar";
    }
    DBusConnection* panel = nullptr;
    if (tray) {
      ASSERT_TRUE(watcher->WaitRegistered(1)) << "the tray icon never registered";
      panel = pvtest::Open(bus.address);
      ASSERT_NE(panel, nullptr);
    }
    int fx = 0, fy = 0, fcx = 0, fcy = 0;
    ASSERT_TRUE(x.Geometry(frame, &fx, &fy, &fcx, &fcy));
    ASSERT_TRUE(x.Xdo({"mousemove", "--sync", std::to_string(fx + 40), std::to_string(fy + 158)}));
    ASSERT_TRUE(x.Xdo({"click", "--repeat", "2", "--delay", "80", "1"}));
    ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Work View").empty(); }, 20)) << "the trees did not float";
    const Window pane = x.Windows("Work View").front();
    int px = 0, py = 0, pcx = 0, pcy = 0;
    ASSERT_TRUE(x.Geometry(pane, &px, &py, &pcx, &pcy));
    ASSERT_TRUE(program.WaitUntilIdle(60));
    Shot(shots + "-floating");
    EXPECT_TRUE(OffTheTaskBar(pane)) << "the floating frame has a task-bar entry of its own";
    for (const Window named : {frame, pane}) {
      SCOPED_TRACE(named == frame ? "the main window minimised" : "the floating frame minimised");
      ASSERT_TRUE(x.Xdo({"windowminimize", std::to_string(named)}));
      EXPECT_TRUE(x.WaitFor([&] { return x.Windows("Work View").empty(); }, 20))
          << "the floating frame stayed on the screen";
      int sx = 0, sy = 0, scx = 0, scy = 0;
      if (desktop == Desktop::kBare) {
        EXPECT_TRUE(x.WaitFor([&] { return x.Geometry(frame, &sx, &sy, &scx, &scy) && scy < 60; }, 20))
            << "no caption strip: the main window is at " << sx << "," << sy << " " << scx << "x" << scy;
        ASSERT_TRUE(program.WaitUntilIdle(60));
        EXPECT_TRUE(FrameShown() && x.Geometry(frame, &sx, &sy, &scx, &scy) && scy < 60)
            << "the caption strip did not stay: the main window is at " << sx << "," << sy << " " << scx << "x" << scy;
        EXPECT_GE(sy + scy, DisplayHeight(x.dpy(), DefaultScreen(x.dpy())) - 60) << "the strip is not at the foot";
      } else {
        EXPECT_TRUE(x.WaitFor([&] { return !FrameShown(); }, 20)) << "the main window is still on the screen";
      }
      ASSERT_TRUE(program.WaitUntilIdle(60));
      Shot(shots + "-minimised");
      EXPECT_TRUE(x.Windows("Work View").empty()) << "the floating frame came back by itself";
      // Out of sight is off the desktop: no task-bar entry brings back a
      // window the program has hidden.
      EXPECT_FALSE(x.Listed(pane)) << "the window manager still lists the hidden floating frame";
      EXPECT_EQ(x.Listed(frame), !tray) << (tray ? "the window manager still lists the main window in the tray"
                                                 : "the main window has no task-bar entry");
      ASSERT_TRUE(program.Alive());

      if (tray) {
        ASSERT_TRUE(pvtest::CallStatusItem(panel, watcher->Registered().back(), "Activate", 640, 790));
      } else if (desktop == Desktop::kBare) {
        ASSERT_TRUE(x.Xdo({"mousemove", "--sync", std::to_string(sx + scx / 2), std::to_string(sy + scy / 2)}));
        ASSERT_TRUE(x.Xdo({"click", "1"}));
      } else {
        ASSERT_TRUE(x.Xdo({"windowactivate", std::to_string(frame)}));  // its task-bar entry clicked
      }
      int cx = 0, cy = 0, ccx = 0, ccy = 0;
      ASSERT_TRUE(x.WaitFor([&] { return FrameShown() && x.Geometry(frame, &cx, &cy, &ccx, &ccy) && ccy > 300; }, 20))
          << "the main window did not come back";
      EXPECT_TRUE(x.WaitFor([&] { return x.Geometry(frame, &cx, &cy, &ccx, &ccy) && cx == fx && cy == fy; }, 10))
          << "the main window came back at " << cx << "," << cy << ", not at " << fx << "," << fy;
      EXPECT_EQ(ccx, fcx);
      EXPECT_EQ(ccy, fcy);
      ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Work View").empty(); }, 20))
          << "the floating frame did not come back";
      const Window back = x.Windows("Work View").front();
      int bx = 0, by = 0, bcx = 0, bcy = 0;
      EXPECT_TRUE(x.WaitFor([&] { return x.Geometry(back, &bx, &by, &bcx, &bcy) && bx == px && by == py; }, 10))
          << "the floating frame came back at " << bx << "," << by << " " << bcx << "x" << bcy << ", not at " << px
          << "," << py;
      EXPECT_EQ(bcx, pcx);
      EXPECT_EQ(bcy, pcy);
      ASSERT_TRUE(program.WaitUntilIdle(60));
      EXPECT_GT(WhiteShare(bx + 10, by + 60, bcx - 20, bcy / 2), 0.8) << "the floating tree is not drawn";
      // Mapped again, it is still part of the main window to the desktop.
      EXPECT_TRUE(OffTheTaskBar(back)) << "the floating frame came back with a task-bar entry of its own";
      Shot(shots + "-back");
    }

    // The floating frame's caption double-clicked: the trees dock again.
    ASSERT_TRUE(x.Xdo({"mousemove", "--sync", std::to_string(px + pcx / 3), std::to_string(py + 8)}));
    ASSERT_TRUE(x.Xdo({"click", "--repeat", "2", "--delay", "80", "1"}));
    EXPECT_TRUE(x.WaitFor([&] { return x.Windows("Work View").empty(); }, 20)) << "the trees did not dock";
    ASSERT_TRUE(program.WaitUntilIdle(60));
    ASSERT_TRUE(x.Geometry(frame, &fx, &fy, &fcx, &fcy));
    EXPECT_GT(WhiteShare(fx + 10, fy + 180, 200, 200), 0.8) << "no tree in the window";
    Shot(shots + "-docked");
    if (panel) {
      dbus_connection_close(panel);
      dbus_connection_unref(panel);
    }
    AskClose();
    AnswerClose(true);
    EXPECT_TRUE(program.Wait(60)) << "the program did not end";
    if (taskBar) x.DestroyPlainWindow(taskBar);
  }

  XSession x;
  pvtest::PrivateBus bus;
  std::unique_ptr<pvtest::FakeWatcher> watcher;
  pvtest::TempFolder home{"pv-desktop-home"}, config{"pv-desktop-config"};
  Child program;
  Window frame = 0;
};

TEST_F(DesktopSession, SurvivesRoundsOfTipsPopupsAndTheTrayThenSavesThroughConfirmClose) {
  StartProgram();
  ASSERT_TRUE(watcher->WaitRegistered(1)) << "the tray icon never registered";
  DBusConnection* panel = pvtest::Open(bus.address);
  ASSERT_NE(panel, nullptr);

  const int rounds = Rounds();
  // The rounds up to the next tray click or shot typed in one go: starting
  // xdotool costs more than a round's keys.
  std::vector<std::string> typed;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Keyboard tips: shown, a tab's tips, gone again; then a menu key.
    for (const char* key : {"alt", "p", "Escape", "Escape", "alt+s", "Escape", "Escape"}) typed.emplace_back(key);
    if (round % 10 != 5 && round % 50 != 49 && round + 1 < rounds) continue;
    ASSERT_NO_FATAL_FAILURE(Keys(typed));
    typed.clear();
    // The tray: the host's Activate on a shown window, as a panel click.
    if (round % 10 == 5) {
      ASSERT_TRUE(pvtest::CallStatusItem(panel, watcher->Registered().back(), "Activate", 640, 790));
    }
    if (round % 50 == 49) {
      ASSERT_TRUE(program.Alive()) << "the program ended";
      Shot("rounds-" + std::to_string(round + 1));
    }
  }
  ASSERT_TRUE(program.Alive());
  // Under a sanitizer the program can be far behind the keys typed; the
  // close button is clicked once it has taken them all.
  ASSERT_TRUE(program.WaitUntilIdle(600)) << "the program never caught up with the rounds' keys";

  // Minimised to the tray by answering No, and back by one Activate.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("tray " + std::to_string(i));
    AskClose();
    AnswerClose(false);
    ASSERT_TRUE(x.WaitFor([&] { return !FrameShown(); }, 10)) << "the window did not go to the tray";
    ASSERT_TRUE(program.Alive()) << "the program ended instead of going to the tray: " << *program.Wait(0);
    if (i == 0) Shot("in-tray");
    // The icon the desktop shows now (an icon may register again).
    ASSERT_TRUE(pvtest::CallStatusItem(panel, watcher->Registered().back(), "Activate", 640, 790))
        << watcher->Registered().size() << " registrations";
    ASSERT_TRUE(x.WaitFor([&] { return FrameShown(); }, 10)) << "one Activate did not bring the window back";
    frame = x.Windows(kTitle).front();
    ASSERT_TRUE(x.WaitFor([&] { return x.Active() == frame; }, 10));
    // Drawn again once mapped, not left black until something else
    // repaints it.
    EXPECT_TRUE(x.WaitFor([&] { return x.Painted(frame); }, 10)) << "the window came back unpainted";
  }
  Shot("back-from-tray");  // once drawn: taken at the activation, the shot can be black
  dbus_connection_close(panel);
  dbus_connection_unref(panel);

  // Closed for good: the program ends by itself, cleanly, with its state.
  AskClose();
  AnswerClose(true);
  std::optional<int> status = program.Wait(60);
  ASSERT_TRUE(status) << "the program did not end";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
  const std::string settings = config.File("Pravenor");
  std::string stored;
  for (const auto& entry : std::filesystem::directory_iterator(settings)) stored += ReadAll(entry.path().string());
  EXPECT_NE(stored.find("NormalLayout"), std::string::npos) << "the pane layout was not saved";
  EXPECT_NE(stored.find("CommandBars"), std::string::npos) << "the command bars' state was not saved";
}

TEST_F(DesktopSession, ANewDatabaseKeepsItsLockAndLogWhileAnotherProgramReadsIt) {
  if (Which("sqlite3").empty()) PV_MISSING_TOOL("the sqlite3 shell is not installed");
  StartProgram();
  const std::string db = home.File("qty.tgd");
  ASSERT_TRUE(x.WaitFor([&] { return HoldsLock(program.pid(), db); }, 10)) << "no lock on qty.tgd";
  std::string out;
  ASSERT_EQ(desktoptest::Run({"sqlite3", db, "select count(*) from sqlite_master"}, &out), 0);
  EXPECT_TRUE(HoldsLock(program.pid(), db)) << "the program's lock went";
  struct stat st {};
  EXPECT_EQ(stat((db + "-wal").c_str(), &st), 0) << "the other program removed the live log";
  EXPECT_TRUE(program.Alive());
}

// The program started again on the folder of a running session: one box
// says so within seconds, and once it is answered that start ends without
// a window of its own, while the running session and its window stay.
TEST_F(DesktopSession, ASecondStartOnTheSameFolderSaysSoOnceAndEnds) {
  StartProgram();
  ASSERT_TRUE(program.WaitUntilIdle(120));
  Shot("second-start-first-session");
  Child second;
  ASSERT_TRUE(second.Start({PRAVENOR_EXECUTABLE}, ProgramEnvironment()));
  ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Prompt").empty() || !second.Alive(); }, 10))
      << "the second start said nothing within 10 s";
  ASSERT_EQ(x.Windows("Prompt").size(), 1u) << "the second start ended without a word";
  const Window box = x.Windows("Prompt").front();
  EXPECT_TRUE(x.WaitFor([&] { return x.Painted(box); }, 10));
  Shot("second-start-told");
  EXPECT_EQ(x.Windows(kTitle), std::vector<Window>{frame}) << "a second main window";
  ASSERT_TRUE(x.Xdo({"windowactivate", "--sync", std::to_string(box)}));
  ASSERT_TRUE(x.Xdo({"key", "Return"}));
  const std::optional<int> status = second.Wait(10);
  ASSERT_TRUE(status) << "the second start did not end within 10 s of its answer";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
  EXPECT_TRUE(x.Windows("Prompt").empty()) << "told more than once";
  EXPECT_TRUE(program.Alive()) << "the running session ended";
  EXPECT_EQ(x.Windows(kTitle), std::vector<Window>{frame}) << "the running session's window went";
  EXPECT_TRUE(x.WaitFor([&] { return x.Painted(frame); }, 10));
  Shot("second-start-ended");
}

// While a second start's box is up, the user clicks into the running
// session's window, as the box tells them to, and types there: the window
// keeps the focus and the keys (the box's own letter among them), though
// the box would take the focus back from a window that took it unasked.
TEST_F(DesktopSession, AWindowClickedWhileTheAlreadyRunningBoxIsUpKeepsTheFocusAndTheKeys) {
  StartProgram();
  ASSERT_TRUE(program.WaitUntilIdle(120));
  Child second;
  ASSERT_TRUE(second.Start({PRAVENOR_EXECUTABLE}, ProgramEnvironment()));
  ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Prompt").empty() || !second.Alive(); }, 60)) << "no box";
  ASSERT_EQ(x.Windows("Prompt").size(), 1u) << "the second start ended without a word";
  const Window box = x.Windows("Prompt").front();
  ASSERT_TRUE(x.WaitFor([&] { return x.Active() == box; }, 10)) << "the box never had the focus";
  // The work tree, left of the box.
  ASSERT_TRUE(At(60, 300) && x.Xdo({"click", "1"}));
  // Some of the box's checks later (five a second; its start at rest for
  // half a second), the focus is where the user put it.
  ASSERT_TRUE(second.WaitUntilIdle(60));
  EXPECT_EQ(x.Active(), frame) << "the box took the focus back from the window clicked";
  // Typed into the window: "o" would answer the box.
  Keys({"o", "o"});
  ASSERT_TRUE(program.WaitUntilIdle(120));
  ASSERT_TRUE(second.WaitUntilIdle(60) || !second.Alive());
  EXPECT_TRUE(second.Alive()) << "the keys typed into the window answered the box";
  EXPECT_EQ(x.Windows("Prompt"), std::vector<Window>{box});
  EXPECT_EQ(x.Active(), frame);
  Shot("second-start-window-clicked");
  // Answered after all, by the user going back to it.
  ASSERT_TRUE(x.Xdo({"windowactivate", "--sync", std::to_string(box)}));
  ASSERT_TRUE(x.Xdo({"key", "Return"}));
  const std::optional<int> status = second.Wait(10);
  ASSERT_TRUE(status) << "the second start did not end once answered";
  EXPECT_TRUE(program.Alive());
}

// Two starts on one folder at (nearly) the same moment, as a double click
// too many makes: whichever comes second tells so in a box that stays above
// the running session's window, which maps later, and has the focus, so the
// box is seen and answered; then that start ends.
TEST_F(DesktopSession, TwoStartsAtOnceShowTheBoxOnTopAndFocused) {
  for (const int apartMs : {0, 20, 50}) {
    SCOPED_TRACE("started " + std::to_string(apartMs) + " ms apart");
    Child first, second;
    ASSERT_TRUE(first.Start({PRAVENOR_EXECUTABLE}, ProgramEnvironment()));
    if (apartMs) SleepMs(apartMs);
    ASSERT_TRUE(second.Start({PRAVENOR_EXECUTABLE}, ProgramEnvironment()));
    ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Prompt").empty() && !x.Windows(kTitle).empty(); }, 60))
        << "no box and main window";
    // Both done with their start: the main window mapped and drawn.
    ASSERT_TRUE(first.WaitUntilIdle(120) && second.WaitUntilIdle(120));
    const Window box = x.Windows("Prompt").front(), running = x.Windows(kTitle).front();
    Shot("two-starts-" + std::to_string(apartMs));
    EXPECT_TRUE(x.StackedAbove(box, running)) << "the box is under the running session's window";
    EXPECT_TRUE(x.WaitFor([&] { return x.Active() == box; }, 5)) << "the box has not the focus";
    // Answered from the keyboard, where the focus is.
    Keys({"Return"});
    ASSERT_TRUE(x.WaitFor([&] { return !first.Alive() || !second.Alive(); }, 10)) << "the told start did not end";
    Child& session = first.Alive() ? first : second;
    EXPECT_TRUE(x.Windows("Prompt").empty()) << "the box stayed";
    // The running session ends as the desktop session does.
    session.Kill(SIGTERM);
    ASSERT_TRUE(session.Wait(10)) << "the running session did not end";
  }
}

// "Confirm Close" answered by its buttons' letters, as on any desktop:
// Alt+N and N keep the program in the notification area, Y ends it.
TEST_F(DesktopSession, TheCloseQuestionAnswersItsButtonsLetters) {
  for (const char* key : {"alt+n", "n", "y"}) {
    SCOPED_TRACE(key);
    if (!program.Alive()) {
      ASSERT_NO_FATAL_FAILURE(StartProgram());
    }
    ASSERT_TRUE(program.WaitUntilIdle(120));
    AskClose();
    ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Confirm Close").empty(); }, 20)) << "no \"Confirm Close\"";
    const Window box = x.Windows("Confirm Close").front();
    ASSERT_TRUE(x.WaitFor([&] { return x.Active() == box; }, 10));
    Keys({key});
    ASSERT_TRUE(x.WaitFor([&] { return x.Windows("Confirm Close").empty(); }, 10)) << "the question stayed";
    if (std::string(key) == "y") {
      const std::optional<int> status = program.Wait(60);
      ASSERT_TRUE(status) << "Yes did not end the program";
      EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
      continue;
    }
    ASSERT_TRUE(x.WaitFor([&] { return !FrameShown(); }, 10)) << "No did not put the window in the tray";
    EXPECT_TRUE(program.Alive());
    // Back from the tray for the next answer: the session's end takes it.
    program.Kill(SIGTERM);
    ASSERT_TRUE(program.Wait(10)) << "the program in the tray did not end";
  }
}

// The desktop session ends (log-out, shut-down: a signal) whatever the
// program shows: it ends through its normal exit within the exit's bound,
// with its settings saved, asking nothing.
TEST_F(DesktopSession, TheSessionsEndEndsTheProgramWithItsSettingsSavedWhateverIsOpen) {
  enum class Showing { Window, CloseQuestion, AboutDialog, HelpMenu, NotificationArea };
  struct Case {
    const char* what;
    Showing showing;
    int signal;
  };
  const Case cases[] = {
      {"the window, SIGTERM", Showing::Window, SIGTERM},
      {"the close question, SIGTERM", Showing::CloseQuestion, SIGTERM},
      {"the About dialog, SIGTERM", Showing::AboutDialog, SIGTERM},
      {"the Help menu, SIGTERM", Showing::HelpMenu, SIGTERM},
      {"in the notification area, SIGTERM", Showing::NotificationArea, SIGTERM},
      {"the close question, SIGHUP", Showing::CloseQuestion, SIGHUP},
      {"in the notification area, SIGINT", Showing::NotificationArea, SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(config.File("Pravenor"));
    const size_t icons = watcher->Registered().size();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(program.WaitUntilIdle(120));
    switch (c.showing) {
      case Showing::Window:
        break;
      case Showing::CloseQuestion:
        AskClose();
        ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Confirm Close").empty(); }, 20)) << "no \"Confirm Close\"";
        break;
      case Showing::AboutDialog:
      case Showing::HelpMenu:
        // The Help popup at the ribbon's right, then its About.
        ASSERT_TRUE(At(815, 41) && x.Xdo({"click", "1"}));
        ASSERT_TRUE(x.WaitFor([&] { return !x.SmallPopups(300, 200).empty(); }, 10)) << "no Help menu";
        if (c.showing == Showing::HelpMenu) break;
        ASSERT_TRUE(program.WaitUntilIdle(60));
        ASSERT_TRUE(At(844, 86) && x.Xdo({"click", "1"}));
        ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("About").empty(); }, 20)) << "no About dialog";
        break;
      case Showing::NotificationArea:
        ASSERT_TRUE(watcher->WaitRegistered(icons + 1)) << "the tray icon never registered";
        AskClose();
        AnswerClose(false);
        ASSERT_TRUE(x.WaitFor([&] { return !FrameShown(); }, 10)) << "the window did not go to the tray";
        break;
    }
    ASSERT_TRUE(program.WaitUntilIdle(60));
    ASSERT_TRUE(program.Alive());
    Shot(std::string("session-end-") + std::to_string(static_cast<int>(c.showing)) + "-" + std::to_string(c.signal));
    program.Kill(c.signal);
    const std::optional<int> status = program.Wait(10);
    if (!status) {
      // The other states are still worth knowing about.
      ADD_FAILURE() << "still running 10 s after the signal";
      program.Kill(SIGKILL);
      program.Wait(10);
      continue;
    }
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    const std::string stored = ReadAll(config.File("Pravenor/registry.txt"));
    EXPECT_NE(stored.find("NormalLayout"), std::string::npos) << "the pane layout was not saved";
    EXPECT_NE(stored.find("CommandBars"), std::string::npos) << "the command bars' state was not saved";
    EXPECT_TRUE(x.WaitFor([&] { return x.Windows(kTitle).empty() && x.Windows("Confirm Close").empty(); }, 5));
  }
}

// The window manager's close of the main window (a panel's or the window
// list's close; the frame is the program's only top-level window then) asks
// "Confirm Close" as the frame's own close button does, and Cancel keeps
// the program running with its window.
TEST_F(DesktopSession, TheWindowManagersCloseAsksAndCancelKeepsTheProgram) {
  StartProgram();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = frame;
  e.xclient.message_type = XInternAtom(x.dpy(), "_NET_CLOSE_WINDOW", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = CurrentTime;
  e.xclient.data.l[1] = 2;  // from a pager or panel
  XSendEvent(x.dpy(), DefaultRootWindow(x.dpy()), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(x.dpy());
  ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Confirm Close").empty(); }, 20)) << "no \"Confirm Close\"";
  Window box = x.Windows("Confirm Close").front();
  ASSERT_TRUE(x.WaitFor([&] { return x.Active() == box; }, 10));
  EXPECT_TRUE(x.WaitFor([&] { return x.Painted(box); }, 10)) << "the question was never drawn";
  Shot("wm-close-question");
  Keys({"Escape"});
  ASSERT_TRUE(x.WaitFor([&] { return x.Windows("Confirm Close").empty(); }, 10)) << "the question stayed";
  // A close that came behind the question would have ended the program once
  // it has taken all it was given.
  ASSERT_TRUE(program.WaitUntilIdle(60) || !program.Alive());
  EXPECT_TRUE(program.Alive()) << "the program ended after Cancel";
  EXPECT_TRUE(FrameShown()) << "the main window went after Cancel";
  Shot("wm-close-cancelled");
  if (!program.Alive()) return;
  AskClose();
  AnswerClose(true);
  EXPECT_TRUE(program.Wait(60));
}

// Keyboard tips typed fast, as a user who knows them types: Alt, then P at
// once, while the focus is in a form's title. Each P reaches the tips (the
// Pravenor tab's), none the title: once saved, the frame's title still
// names the task as it was.
TEST_F(DesktopSession, KeyTipsTypedFastLeaveTheFocusedFieldAlone) {
  ASSERT_NO_FATAL_FAILURE(OpenTheSmallDatabasesTask());
  const std::string title = x.Title(frame);
  // Into the "Task Title" field, then the tips.
  ASSERT_TRUE(At(700, 221) && x.Xdo({"click", "1"}));
  ASSERT_TRUE(program.WaitUntilIdle(60));  // the field has the focus
  // Forty rounds typed in one go: starting xdotool costs more than a
  // round's keys.
  std::vector<std::string> typed;
  for (int round = 0; round < 40; ++round)
    for (const char* key : {"alt", "p", "Escape", "Escape"}) typed.emplace_back(key);
  ASSERT_NO_FATAL_FAILURE(Keys(typed));
  ASSERT_TRUE(program.WaitUntilIdle(600)) << "the program never caught up with the keys";
  Shot("key-tips-typed-fast");
  // Save (the Task group's big button), then the frame's title.
  ASSERT_TRUE(At(99, 90) && x.Xdo({"click", "1"}));
  ASSERT_TRUE(program.WaitUntilIdle(60));  // saved, the title set from it
  EXPECT_EQ(x.Title(frame), title) << "a tip's key reached the title field";
  ASSERT_TRUE(program.Alive());
}

// The Pravenor tab's key tips with nothing chosen in the tree, where most of
// its commands are greyed: every tip shows its letters, a greyed command's
// in grey, not black, yet standing out from the tip's face.
TEST_F(DesktopSession, KeyTipsOfGreyedCommandsShowTheirLettersInGrey) {
  std::filesystem::copy_file(PRAVENOR_SMALL_DATABASE, home.File("qty.tgd"));
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // The commands are greyed once the program has looked at them, when idle.
  ASSERT_TRUE(program.WaitUntilIdle(120));
  const auto tips = [&] { return x.SmallPopups(40, 24); };
  Keys({"alt"});
  ASSERT_TRUE(x.WaitFor([&] { return !tips().empty(); }, 20)) << "Alt showed no tips";
  Keys({"p"});
  ASSERT_TRUE(x.WaitFor([&] { return tips().size() >= 20; }, 20)) << "P showed " << tips().size() << " tips";
  ASSERT_TRUE(program.WaitUntilIdle(120));
  Shot("key-tips-greyed");

  int greyed = 0;
  for (const auto& [left, top, width, height] : tips()) {
    SCOPED_TRACE("the tip at " + std::to_string(left) + "," + std::to_string(top));
    // Inside the tip's frame: the face, and the letters where they differ
    // from it by what an eye tells apart at once.
    std::vector<int> levels = x.GreyLevels(left + 3, top + 3, width - 6, height - 6);
    ASSERT_FALSE(levels.empty());
    std::vector<int> sorted = levels;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const int face = sorted[sorted.size() / 2];
    const int letters = static_cast<int>(
        std::count_if(levels.begin(), levels.end(), [&](int level) { return std::abs(level - face) >= 48; }));
    EXPECT_GE(letters, 6) << "no letters to read on a face of grey " << face;
    if (*std::min_element(levels.begin(), levels.end()) > 90) ++greyed;
  }
  EXPECT_GE(greyed, 5) << "the greyed commands' tips are not grey";
  Keys({"Escape", "Escape"});
  ASSERT_TRUE(program.Alive());
}

// Key tips, the application menu, the quick access drop-down and the tray
// icon's menu, shown and closed round after round, leave nothing behind on
// the display: their windows (tips, menus, shadows) go, and so do the
// colormaps they were made with, which the display would otherwise keep
// until the program ends (some 40 KB each: a megabyte for every look at the
// Pravenor tab's tips).
TEST_F(DesktopSession, KeyTipsAndMenusLeaveNothingBehindOnTheDisplay) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(watcher->WaitRegistered(1)) << "the tray icon never registered";
  DBusConnection* panel = pvtest::Open(bus.address);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(program.WaitUntilIdle(120));
  const int baseline = x.RootWindowCount();
  int fx = 0, fy = 0, fcx = 0, fcy = 0;
  struct Shown {
    const char* what;
    std::function<bool()> open;
  };
  const Shown shown[] = {
      {"the Pravenor tab's key tips", [&] { return x.Xdo({"key", "--delay", "15", "alt", "p"}); }},
      {"the application menu", [&] { return At(16, 16) && x.Xdo({"click", "1"}); }},
      {"the quick access drop-down", [&] { return At(39, 14) && x.Xdo({"click", "1"}); }},
      {"the tray icon's menu",
       [&] { return pvtest::CallStatusItem(panel, watcher->Registered().back(), "ContextMenu", 1200, 790); }},
  };
  std::vector<unsigned long> seen;
  for (int round = 0; round < 3; ++round)
    for (const Shown& s : shown) {
      SCOPED_TRACE(std::string(s.what) + ", round " + std::to_string(round));
      ASSERT_TRUE(s.open());
      ASSERT_TRUE(x.WaitFor([&] { return !x.PopupColormaps().empty(); }, 20)) << "nothing shown";
      ASSERT_TRUE(program.WaitUntilIdle(120));
      if (round == 0) Shot(std::string("left-behind-") + std::to_string(&s - shown));
      for (unsigned long colormap : x.PopupColormaps()) seen.push_back(colormap);
      Keys({"Escape", "Escape"});
      // The pointer off the buttons: resting on one would show its tool tip.
      // (Not waited for: it may be there already.)
      ASSERT_TRUE(x.Geometry(frame, &fx, &fy, &fcx, &fcy));
      ASSERT_TRUE(x.Xdo({"mousemove", std::to_string(fx + 600), std::to_string(fy + 300)}));
      ASSERT_TRUE(x.WaitFor([&] { return x.RootWindowCount() == baseline; }, 20))
          << x.RootWindowCount() << " windows on the root, " << baseline << " before";
    }
  ASSERT_TRUE(program.WaitUntilIdle(120));
  const auto kept = std::count_if(seen.begin(), seen.end(), [&](unsigned long c) { return x.ColormapExists(c); });
  EXPECT_EQ(0, kept) << kept << " of the " << seen.size() << " colormaps of closed windows are still held";
  dbus_connection_close(panel);
  dbus_connection_unref(panel);
  ASSERT_TRUE(program.Alive());
}

// Key tips appear on the screen drawn: held at the very moment each tip is
// mapped, the program shows no black tip, however far behind its paint
// messages it is (the sanitizer build is slow at drawing twenty tips).
TEST_F(DesktopSession, KeyTipsAreDrawnTheMomentTheyAppear) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(program.WaitUntilIdle(120));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int black = 0;
    const int onAlt = x.WatchPopupMaps(program.pid(), [&] { Keys({"alt"}); }, 30, 40, 24, &black);
    EXPECT_GT(onAlt, 0) << "Alt showed no tips";
    EXPECT_EQ(black, 0) << "tips shown black after Alt";
    const int onP = x.WatchPopupMaps(program.pid(), [&] { Keys({"p"}); }, 30, 40, 24, &black);
    EXPECT_GE(onP, 10) << "P showed too few tips";
    EXPECT_EQ(black, 0) << "tips shown black after P";
    if (round == 0) Shot("key-tips-as-they-appear");
    Keys({"Escape", "Escape"});
    ASSERT_TRUE(program.WaitUntilIdle(120));
  }
  ASSERT_TRUE(program.Alive());
}

// The focus in the task's income grid, the main window left for another
// window and taken back: the focus is in the grid again, so the Financial
// group's Delete, which works on the grid's focused row, stays usable.
TEST_F(DesktopSession, TheFocusComesBackToTheGridThatHadItWhenTheMainWindowIsTakenBack) {
  ASSERT_NO_FATAL_FAILURE(OpenTheSmallDatabasesTask());
  // The Financial group's Delete icon, in the window.
  const auto deleteIcon = [&] { return ColouredPixels(219, 83, 16, 16); };
  ASSERT_TRUE(At(700, 221) && x.Xdo({"click", "1"}));
  ASSERT_TRUE(x.WaitFor([&] { return deleteIcon() == 0; }, 10)) << "Delete is usable with the focus in the title";
  // Into the income grid.
  ASSERT_TRUE(At(600, 442) && x.Xdo({"click", "1"}));
  ASSERT_TRUE(x.WaitFor([&] { return deleteIcon() > 20; }, 10)) << "Delete stays grey with the focus in the grid";
  Shot("focus-in-the-grid");
  // Another program's window takes the focus, then the main window again.
  const Window other = x.PlainWindow("another program", 900, 100, 200, 200);
  ASSERT_NE(other, 0u);
  ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("another program").empty(); }, 10));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(x.Xdo({"windowactivate", "--sync", std::to_string(other)}));
    ASSERT_TRUE(x.WaitFor([&] { return x.Active() == other; }, 10));
    ASSERT_TRUE(x.Xdo({"windowactivate", "--sync", std::to_string(frame)}));
    ASSERT_TRUE(x.WaitFor([&] { return x.Active() == frame; }, 10));
    // The ribbon looks at its commands once the program is idle: the pointer
    // moved over the window brings that about, as a user's would.
    ASSERT_TRUE(At(600, 300 + round));
    EXPECT_TRUE(x.WaitFor([&] { return deleteIcon() > 20; }, 10)) << "Delete went grey: the focus left the grid";
  }
  Shot("focus-back-in-the-grid");
  x.DestroyPlainWindow(other);
  ASSERT_TRUE(program.Alive());
}

// The focus in the task's income grid, then the Task group's Delete asks
// "Confirm delete the task?", answered No by the keyboard and by the mouse:
// the focus is in the grid again, so the Financial group's Delete stays
// usable.
TEST_F(DesktopSession, AnsweringAQuestionLeavesTheFocusInTheGridThatHadIt) {
  ASSERT_NO_FATAL_FAILURE(OpenTheSmallDatabasesTask());
  const auto deleteIcon = [&] { return ColouredPixels(219, 83, 16, 16); };
  for (const bool byKeys : {true, false}) {
    SCOPED_TRACE(byKeys ? "answered by the keyboard" : "answered by the mouse");
    ASSERT_TRUE(At(600, 442) && x.Xdo({"click", "1"}));
    ASSERT_TRUE(x.WaitFor([&] { return deleteIcon() > 20; }, 10)) << "Delete stays grey with the focus in the grid";
    // The Task group's Delete.
    ASSERT_TRUE(At(152, 112) && x.Xdo({"click", "1"}));
    ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Prompt").empty(); }, 20)) << "no question";
    const Window box = x.Windows("Prompt").front();
    ASSERT_TRUE(x.WaitFor([&] { return x.Active() == box; }, 10));
    EXPECT_TRUE(x.WaitFor([&] { return x.Painted(box); }, 10)) << "the question was never drawn";
    Shot(byKeys ? "delete-question" : "delete-question-mouse");
    if (byKeys) {
      Keys({"Tab", "Return"});  // from Yes to No
    } else {
      int bx = 0, by = 0, bcx = 0, bcy = 0;
      ASSERT_TRUE(x.Geometry(box, &bx, &by, &bcx, &bcy));
      // No, the right one of the two buttons along the bottom.
      ASSERT_TRUE(x.Xdo({"mousemove", "--sync", std::to_string(bx + bcx * 3 / 4), std::to_string(by + bcy - 24)}));
      ASSERT_TRUE(x.Xdo({"click", "1"}));
    }
    ASSERT_TRUE(x.WaitFor([&] { return x.Windows("Prompt").empty(); }, 10)) << "the question stayed";
    ASSERT_TRUE(At(600, 300));
    EXPECT_TRUE(x.WaitFor([&] { return deleteIcon() > 20; }, 10)) << "Delete went grey: the focus left the grid";
    Shot(byKeys ? "after-delete-question" : "after-delete-question-mouse");
  }
  ASSERT_TRUE(program.Alive());
  EXPECT_EQ(x.Title(frame), std::string(kTitle) + " - Prune the roses") << "the task went";
}

// The tree pane floated and stored, then brought back on a screen smaller
// than the one that stored it: the floating pane comes back inside the work
// area, its tabs at its bottom edge within reach, not below the screen.
TEST_F(DesktopSession, AFloatingPaneStoredTallerThanTheScreenComesBackInsideIt) {
  StartProgram();
  int fx = 0, fy = 0, fcx = 0, fcy = 0;
  ASSERT_TRUE(x.Geometry(frame, &fx, &fy, &fcx, &fcy));
  // "Work View"'s caption, below the ribbon, double-clicked: the pane floats.
  ASSERT_TRUE(x.Xdo({"mousemove", "--sync", std::to_string(fx + 40), std::to_string(fy + 158)}));
  ASSERT_TRUE(x.Xdo({"click", "--repeat", "2", "--delay", "80", "1"}));
  ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Work View").empty(); }, 20)) << "the pane did not float";
  AskClose();
  AnswerClose(true);
  ASSERT_TRUE(program.Wait(60)) << "the program did not end";

  // The floating frame's stored bottom edge moved to y = 3000.
  const std::string file = config.File("Pravenor/registry.txt");
  std::string text = ReadAll(file);
  const std::string key = "\"WindowRectBottomPos\"=dword:";
  const size_t at = text.find(key);
  ASSERT_NE(at, std::string::npos) << "no floating frame stored";
  text.replace(at + key.size(), 8, "00000bb8");
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

  StartProgram();
  ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Work View").empty(); }, 20)) << "the pane is not floating";
  const Window pane = x.Windows("Work View").front();
  const int screenHeight = DisplayHeight(x.dpy(), DefaultScreen(x.dpy()));
  int px = 0, py = 0, pcx = 0, pcy = 0;
  EXPECT_TRUE(x.WaitFor([&] { return x.Geometry(pane, &px, &py, &pcx, &pcy) && py >= 0 && py + pcy <= screenHeight; }, 10))
      << "the floating pane spans " << py << " to " << py + pcy << " on a screen " << screenHeight << " high";
  Shot("tall-floating-pane");
  AskClose();
  AnswerClose(true);
  EXPECT_TRUE(program.Wait(60));
}

TEST_F(DesktopSession, AWindowManagersMinimiseTakesTheFloatingTreesToTheTrayAndBack) {
  MinimiseByTheWindowManagerWithTheTreesFloating(Desktop::kTray, "wm-minimise-tray");
}

TEST_F(DesktopSession, WithoutANotificationAreaAWindowManagersMinimiseTakesTheFloatingTreesToTheTaskBarAndBack) {
  MinimiseByTheWindowManagerWithTheTreesFloating(Desktop::kTaskBar, "wm-minimise-task-bar");
}

TEST_F(DesktopSession, OnABareDesktopAWindowManagersMinimiseLeavesACaptionStripThatBringsEverythingBack) {
  MinimiseByTheWindowManagerWithTheTreesFloating(Desktop::kBare, "wm-minimise-bare");
}

// The floating frames' places as the settings hold them: {left, top} of
// each stored floating frame, in the order stored.
std::vector<std::pair<int, int>> StoredFramePlaces(const std::string& registry) {
  std::vector<std::pair<int, int>> places;
  std::istringstream in(registry);
  bool frame = false;
  int left = 0, top = 0;
  const auto value = [](const std::string& line) {
    return static_cast<int>(std::stoul(line.substr(line.find(':') + 1), nullptr, 16));
  };
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("[")) {
      frame = false;
    } else if (line == "\"Type\"=dword:00000003") {
      frame = true;
    } else if (frame && line.starts_with("\"WindowRectLeftPos\"=dword:")) {
      left = value(line);
    } else if (frame && line.starts_with("\"WindowRectTopPos\"=dword:")) {
      top = value(line);
    } else if (frame && line.starts_with("\"TopContaner\"")) {
      places.emplace_back(left, top);  // the frame's last key
    }
  }
  return places;
}

// Two floating frames, "Work View" where the user dragged it and "Date View"
// torn off it, on a desktop with a task bar: the task bar minimises the
// Date View frame (the whole program goes) and the main window's entry
// brings everything back. Each frame comes back where the user left it,
// then and after each of two restarts, in which the same minimise and
// restore leave them where they were; the settings hold those places.
TEST_F(DesktopSession, FloatingFramesComeBackWhereTheUserLeftThemAfterARestoreAndARestart) {
  watcher.reset();
  ASSERT_NO_FATAL_FAILURE(StartProgram());  // the window manager at work by then
  const Window taskBar = StandInTaskBar();
  ASSERT_NE(taskBar, 0u) << "the window manager took no task bar";
  ASSERT_NO_FATAL_FAILURE(FloatTwoFrames());
  int px = 0, py = 0, pcx = 0, pcy = 0;
  int dx = 0, dy = 0, dcx = 0, dcy = 0;
  ASSERT_TRUE(Place("Date View", &dx, &dy, &dcx, &dcy));
  ASSERT_TRUE(Place("Work View", &px, &py, &pcx, &pcy));
  ASSERT_EQ(px, 400);
  ASSERT_EQ(py, 200);
  Shot("two-frames");
  // Both frames where they are now, as the screen shows them.
  const auto expectBoth = [&](const std::string& when) {
    int x1 = 0, y1 = 0, cx1 = 0, cy1 = 0, x2 = 0, y2 = 0, cx2 = 0, cy2 = 0;
    EXPECT_TRUE(x.WaitFor([&] { return Place("Work View", &x1, &y1, &cx1, &cy1) && x1 == px && y1 == py; }, 10))
        << when << ": the Work View frame is at " << x1 << "," << y1 << ", not at " << px << "," << py;
    EXPECT_TRUE(x.WaitFor([&] { return Place("Date View", &x2, &y2, &cx2, &cy2) && x2 == dx && y2 == dy; }, 10))
        << when << ": the Date View frame is at " << x2 << "," << y2 << ", not at " << dx << "," << dy;
  };
  // The task bar minimises the Date View frame; the main window's entry
  // brings everything back.
  const auto minimiseAndRestore = [&](const std::string& when) {
    ASSERT_TRUE(x.Xdo({"windowminimize", std::to_string(x.Windows("Date View").front())}));
    ASSERT_TRUE(x.WaitFor([&] { return !FrameShown() && x.Windows("View").empty(); }, 20))
        << when << ": the window and its frames stayed on the screen";
    ASSERT_TRUE(program.WaitUntilIdle(60));
    ASSERT_TRUE(x.Xdo({"windowactivate", std::to_string(frame)}));
    ASSERT_TRUE(x.WaitFor([&] { return FrameShown() && x.Windows("View").size() == 2; }, 20))
        << when << ": the window and its frames did not come back";
    ASSERT_TRUE(program.WaitUntilIdle(60));
    expectBoth(when + ", minimised and back");
  };
  const auto quit = [&](const std::string& when) {
    ASSERT_TRUE(x.Xdo({"windowactivate", "--sync", std::to_string(frame)}));
    ASSERT_TRUE(program.WaitUntilIdle(60));
    Keys({"alt+F4"});
    ASSERT_NO_FATAL_FAILURE(AnswerClose(true));
    ASSERT_TRUE(program.Wait(60)) << when << ": the program did not end";
    const std::vector<std::pair<int, int>> stored = StoredFramePlaces(ReadAll(config.File("Pravenor/registry.txt")));
    EXPECT_EQ(stored, (std::vector<std::pair<int, int>>{{px, py}, {dx, dy}})) << when << ": stored places";
  };
  ASSERT_NO_FATAL_FAILURE(minimiseAndRestore("the first session"));
  Shot("two-frames-back");
  ASSERT_NO_FATAL_FAILURE(quit("the first session"));
  for (const char* when : {"the first restart", "the second restart"}) {
    SCOPED_TRACE(when);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(x.WaitFor([&] { return x.Windows("View").size() == 2; }, 20)) << "the frames did not come back";
    ASSERT_TRUE(program.WaitUntilIdle(60));
    expectBoth(std::string(when) + ", started");
    Shot(std::string("two-frames-") + (when == std::string("the first restart") ? "restart-1" : "restart-2"));
    for (int round = 1; round <= 2; ++round)
      ASSERT_NO_FATAL_FAILURE(minimiseAndRestore(std::string(when) + ", round " + std::to_string(round)));
    ASSERT_NO_FATAL_FAILURE(quit(when));
  }
  x.DestroyPlainWindow(taskBar);
}

// Two floating frames, "Work View" dragged to 400,200 and "Date View" torn
// off it by its tab; then the torn-off frame dragged by its caption.
// It follows its caption and stays where it is let go, the other windows
// stay where they were, and no drag outline is left on the screen once a
// drag is over (the outline came up under the pointer, which the pointer's
// moves and release then missed, and the drag went on).
TEST_F(DesktopSession, AfterATabIsTornOffTheTornOffFrameFollowsItsCaption) {
  watcher.reset();
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(FloatTwoFrames());
  const auto outlines = [&] { return x.SmallPopups(4000, 4000).size(); };
  EXPECT_EQ(outlines(), 0u) << "an outline stayed after the tab was torn off";
  Shot("torn-off-before-caption-drags");
  struct Case {
    const char* what;
    const char* title;      // the window dragged by its caption
    int grabX, grabY;       // where on it (window coordinates)
    int byX, byY;           // how far
  };
  const Case cases[] = {
      {"the torn-off frame", "Date View", 100, 8, -180, 240},
      {"the first frame", "Work View", 100, 8, -300, 350},
      {"the main window", kTitle, 300, 12, 40, 40},
      {"the torn-off frame again", "Date View", 100, 8, 260, -120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::pair<int, int>> before;
    for (const char* title : {"Work View", "Date View", kTitle}) {
      int wx = 0, wy = 0;
      ASSERT_TRUE(Place(title, &wx, &wy)) << title;
      before[title] = {wx, wy};
    }
    const auto [sx, sy] = before[c.title];
    ASSERT_NO_FATAL_FAILURE(Drag(sx + c.grabX, sy + c.grabY, sx + c.grabX + c.byX, sy + c.grabY + c.byY));
    for (const auto& [name, at] : before) {
      const std::string title = name;
      const bool moved = title == c.title;
      const int ex = at.first + (moved ? c.byX : 0), ey = at.second + (moved ? c.byY : 0);
      int wx = 0, wy = 0;
      EXPECT_TRUE(x.WaitFor([&] { return Place(title.c_str(), &wx, &wy) && wx == ex && wy == ey; }, 10))
          << title << " is at " << wx << "," << wy << ", not at " << ex << "," << ey;
    }
    EXPECT_EQ(outlines(), 0u) << "an outline stayed on the screen";
  }
  Shot("torn-off-after-caption-drags");
}

// The "Date View" tab pulled off the floating frame by a quick hand on a
// busy program (the press, its moves and the release all queued before the
// program takes the press) tears off as the same pull made one move at a
// time does: its frame where that one's was, the other frame where it
// stood. Each pull is made on a fresh start, the settings cleared between.
TEST_F(DesktopSession, ATabPulledOffAFloatingFrameAllAtOnceTearsOffAsAPullStepByStep) {
  watcher.reset();
  std::map<std::string, std::array<int, 4>> places[2];
  for (const bool atOnce : {false, true}) {
    SCOPED_TRACE(atOnce ? "pulled all at once" : "pulled step by step");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(FloatTwoFrames(atOnce));
    for (const char* title : {"Work View", "Date View"}) {
      std::array<int, 4>& at = places[atOnce][title];
      EXPECT_TRUE(Place(title, &at[0], &at[1], &at[2], &at[3])) << title;
    }
    Shot(atOnce ? "torn-off-at-once" : "torn-off-step-by-step");
    AskClose();
    ASSERT_NO_FATAL_FAILURE(AnswerClose(true));
    ASSERT_TRUE(program.Wait(60)) << "the program did not end";
    for (const auto& entry : std::filesystem::directory_iterator(config.path())) std::filesystem::remove_all(entry);
  }
  for (const char* title : {"Work View", "Date View"}) {
    const std::array<int, 4>& slow = places[0][title];
    const std::array<int, 4>& quick = places[1][title];
    EXPECT_EQ(quick, slow) << title << " at " << quick[0] << "," << quick[1] << " " << quick[2] << "x" << quick[3]
                           << ", not at " << slow[0] << "," << slow[1] << " " << slow[2] << "x" << slow[3];
  }
}

// Alt+F4 on a box, as the window manager takes it (it closes the box and
// the program never sees the F4), with Alt let go only after the box went:
// the release reaches the main window, whose ribbon shows no key tips.
TEST_F(DesktopSession, AltF4OnABoxLeavesTheRibbonsKeyTipsOff) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(program.WaitUntilIdle(120));
  const auto tips = [&] { return x.SmallPopups(40, 24); };
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    AskClose();
    ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Confirm Close").empty(); }, 20)) << "no \"Confirm Close\"";
    const Window box = x.Windows("Confirm Close").front();
    ASSERT_TRUE(x.WaitFor([&] { return x.Active() == box; }, 10));
    ASSERT_TRUE(program.WaitUntilIdle(60));
    ASSERT_TRUE(x.Xdo({"keydown", "alt"}));
    ASSERT_TRUE(x.Xdo({"key", "F4"}));
    EXPECT_TRUE(x.WaitFor([&] { return x.Windows("Confirm Close").empty(); }, 10)) << "the box stayed";
    ASSERT_TRUE(x.WaitFor([&] { return x.Active() == frame; }, 10));
    ASSERT_TRUE(program.WaitUntilIdle(60));
    ASSERT_TRUE(x.Xdo({"keyup", "alt"}));
    ASSERT_TRUE(program.WaitUntilIdle(60));
    EXPECT_TRUE(tips().empty()) << tips().size() << " key tips came up";
    ASSERT_TRUE(program.Alive());
  }
  // Alt alone on the main window still shows them.
  Keys({"alt"});
  EXPECT_TRUE(x.WaitFor([&] { return !tips().empty(); }, 20)) << "Alt showed no tips";
  Keys({"Escape", "Escape"});
  ASSERT_TRUE(program.Alive());
}

// A named pipe where the settings file belongs (no program writes into
// it): the start neither waits on it nor reads it. The program tells once,
// under "Prompt", that it was moved aside, shows its window with both trees,
// and the next start, on the settings the first one saved, tells nothing.
TEST_F(DesktopSession, ASettingsFileThatIsAPipeIsMovedAsideAndToldOnce) {
  const std::string folder = config.File("Pravenor");
  std::filesystem::create_directories(folder);
  ASSERT_EQ(0, ::mkfifo((folder + "/registry.txt").c_str(), 0600));
  StartTwiceOnUnusableSettings(folder + "/registry.txt", "settings-pipe", false, [](const std::filesystem::path& p) {
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(p)));
  });
}

// Settings the program may not use: a settings file this user may not read,
// and a file standing where the settings folder belongs. Each is moved aside
// unchanged (never overwritten with defaults), the user is told once, and
// the settings are saved again. As root, whom no permission stops, the
// program runs as "nobody" and the unreadable file stays root's.
TEST_F(DesktopSession, SettingsThatCannotBeReadOrHaveNoFolderAreMovedAsideAndToldOnce) {
  const bool root = ::geteuid() == 0;
  if (root && Which("setpriv").empty()) PV_MISSING_TOOL("setpriv is not installed (needed to run as nobody)");
  const std::string text = "; Pravenor registry, format 1\n[HKEY_CURRENT_USER\\Software\\Kept]\n\"a\"=dword:00000007\n";
  struct Case {
    const char* what;
    const char* shots;
    std::string blocked;
  };
  for (const Case& c : {Case{"a settings file this user may not read", "settings-unreadable", "Pravenor/registry.txt"},
                        Case{"a file where the settings folder belongs", "settings-folder-blocked", "Pravenor"}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(config.File("Pravenor"));
    const std::string blocked = config.File(c.blocked);
    std::filesystem::create_directories(std::filesystem::path(blocked).parent_path());
    std::ofstream(blocked, std::ios::binary) << text;
    const bool unreadable = c.blocked != "Pravenor";
    if (root) {
      // The program's folders are nobody's; the unreadable file stays root's.
      for (const std::string& folder : {home.path(), config.path()}) {
        ASSERT_EQ(0, ::chown(folder.c_str(), kNobody, kNobody));
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
          ASSERT_EQ(0, ::lchown(e.path().c_str(), kNobody, kNobody));
      }
      if (unreadable) {
        ASSERT_EQ(0, ::chown(blocked.c_str(), 0, 0));
      }
    }
    ASSERT_EQ(0, ::chmod(blocked.c_str(), unreadable ? (root ? 0600 : 0) : 0644));
    StartTwiceOnUnusableSettings(blocked, c.shots, root, [&](const std::filesystem::path& p) {
      if (!root) std::filesystem::permissions(p, std::filesystem::perms::owner_read, std::filesystem::perm_options::add);
      EXPECT_EQ(text, ReadAll(p.string())) << "what could not be used was changed";
    });
  }
}

// A bar floated beside the active frame (shown without activation,
// answering MA_NOACTIVATE) never becomes the active window, however the
// window manager focuses it: the frame stays active, and every click on
// the frame's button and on the bar counts. A floating pane's caption
// drags at the first press, and the first click in it reaches it.
TEST_F(DesktopSession, FloatingABarLeavesTheFrameActiveAndEveryClickCounts) {
  pvtest::TempFolder out{"pv-desktop-probe"};
  const std::string report = out.File("report.txt");
  ASSERT_TRUE(program.Start({PRAVENOR_FLOATING_PROBE, report}, {{"DISPLAY", x.display()},
                                                                {"SDL_VIDEODRIVER", "x11"},
                                                                {"SDL_AUDIODRIVER", "dummy"},
                                                                {"PRAVENOR_HEADLESS", std::nullopt}}));
  ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Probe Frame").empty(); }, 30));
  frame = x.Windows("Probe Frame").front();
  ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Probe Bar").empty() && !x.Windows("Probe Pane").empty(); }, 30));
  const Window bar = x.Windows("Probe Bar").front(), pane = x.Windows("Probe Pane").front();
  ASSERT_TRUE(program.WaitUntilIdle(60));  // what it and the window manager do with new windows, done
  Shot("floating-shown");
  EXPECT_EQ(x.Active(), frame) << "floating the bar took the activation: " << x.Title(x.Active());

  int fx, fy, fcx, fcy, bx, by, bcx, bcy, px, py, pcx, pcy;
  ASSERT_TRUE(x.Geometry(frame, &fx, &fy, &fcx, &fcy));
  ASSERT_TRUE(x.Geometry(bar, &bx, &by, &bcx, &bcy));
  ASSERT_TRUE(x.Geometry(pane, &px, &py, &pcx, &pcy));
  const auto clickAt = [&](int cx, int cy) {
    ASSERT_TRUE(x.Xdo({"mousemove", "--sync", std::to_string(cx), std::to_string(cy)}));
    ASSERT_TRUE(x.Xdo({"click", "1"}));
  };
  // The button fills the frame's client area from (40, 60) to (280, 180),
  // below a caption of at most 40 pixels.
  for (int i = 0; i < 3; ++i) clickAt(fx + 160, fy + 160);
  for (int i = 0; i < 3; ++i) clickAt(bx + bcx / 2, by + bcy / 2);
  for (int i = 0; i < 3; ++i) clickAt(fx + 160, fy + 160);
  ASSERT_TRUE(program.WaitUntilIdle(60));  // every click taken
  EXPECT_EQ(x.Active(), frame) << "a click on the bar took the activation: " << x.Title(x.Active());

  // The pane's caption, pressed once and dragged.
  ASSERT_TRUE(x.Xdo({"mousemove", "--sync", std::to_string(px + pcx / 2), std::to_string(py + 8)}));
  ASSERT_TRUE(x.Xdo({"mousedown", "1"}));
  for (int step = 1; step <= 6; ++step) {
    ASSERT_TRUE(x.Xdo({"mousemove", "--sync", std::to_string(px + pcx / 2 - step * 20), std::to_string(py + 8 + step * 10)}));
  }
  ASSERT_TRUE(program.WaitUntilIdle(60));  // the moves taken before the release
  ASSERT_TRUE(x.Xdo({"mouseup", "1"}));
  int nx = 0, ny = 0, ncx = 0, ncy = 0;
  EXPECT_TRUE(x.WaitFor([&] { return x.Geometry(pane, &nx, &ny, &ncx, &ncy) && nx == px - 120 && ny == py + 60; }, 5))
      << "the first press on the caption did not drag: at " << nx << "," << ny << " from " << px << "," << py;
  Shot("pane-dragged");
  // One click inside the pane.
  ASSERT_TRUE(x.Geometry(pane, &px, &py, &pcx, &pcy));
  clickAt(px + pcx / 2, py + pcy / 2);

  ClickClose(frame);
  std::optional<int> status = program.Wait(30);
  ASSERT_TRUE(status) << "the probe did not end";
  EXPECT_EQ(ReadAll(report), "button=6 bar=3 pane=1 barActivations=0\n");
}

// Key tips typed fast, round after round, as the rounds case types them
// (Alt, the Pravenor tab's P, Escape twice, Alt+S, Escape twice), the
// notification area's icon clicked between runs of rounds while the window
// is shown; then, with the program held, the main window taken back from
// another program's and Alt pressed, the program reading the press with
// the focus's arrival and finding Alt down as the focus comes, and Alt let
// go and P typed. Every key reaches the program: the window stays on the
// screen at each click on the icon (typed keys would go elsewhere
// meanwhile), Alt pressed as the focus came shows the tips and P the tab's,
// no tip is left once they are closed, and Alt+F4 asks "Confirm Close".
TEST_F(DesktopSession, FastKeyTipRoundsReachTheProgramAndAltF4AsksAfterThem) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(watcher->WaitRegistered(1)) << "the tray icon never registered";
  DBusConnection* panel = pvtest::Open(bus.address);
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(program.WaitUntilIdle(120));
  const auto tips = [&] { return x.SmallPopups(40, 24); };
  // Whether the main window left the screen since the last look.
  XSelectInput(x.dpy(), frame, StructureNotifyMask);
  XSync(x.dpy(), False);
  const auto unmapped = [&] {
    XSync(x.dpy(), False);
    XEvent e;
    bool any = false;
    while (XCheckTypedWindowEvent(x.dpy(), frame, UnmapNotify, &e)) any = true;
    return any;
  };

  std::vector<std::string> typed;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const char* key : {"alt", "p", "Escape", "Escape", "alt+s", "Escape", "Escape"}) typed.emplace_back(key);
    if (round % 10 != 5 && round + 1 < 50) continue;
    ASSERT_NO_FATAL_FAILURE(Keys(typed));
    typed.clear();
    if (round % 10 == 5) {
      ASSERT_TRUE(pvtest::CallStatusItem(panel, watcher->Registered().back(), "Activate", 640, 790));
    }
  }
  ASSERT_TRUE(program.WaitUntilIdle(600)) << "the program never caught up with the rounds' keys";
  EXPECT_FALSE(unmapped()) << "the main window left the screen at a click on the icon";
  Shot("fast-key-tip-rounds");
  EXPECT_TRUE(tips().empty()) << tips().size() << " key tips left after the rounds";

  // Another program's window, then the main window again and Alt pressed
  // while the program is held.
  const Window other = x.PlainWindow("another program", 900, 100, 200, 200);
  ASSERT_NE(other, 0u);
  ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("another program").empty(); }, 10));
  ASSERT_TRUE(x.Xdo({"windowactivate", "--sync", std::to_string(other)}));
  ASSERT_TRUE(x.WaitFor([&] { return x.Active() == other; }, 10));
  ASSERT_TRUE(program.WaitUntilIdle(60));
  program.Kill(SIGSTOP);
  const bool activated = x.Xdo({"windowactivate", std::to_string(frame)}) &&
                         x.WaitFor([&] { return x.Active() == frame; }, 10);
  const bool pressed = activated && x.Xdo({"keydown", "alt"});
  program.Kill(SIGCONT);
  ASSERT_TRUE(activated) << "the main window was not activated";
  ASSERT_TRUE(pressed);
  ASSERT_TRUE(program.WaitUntilIdle(60));  // the focus and the press taken
  ASSERT_TRUE(x.Xdo({"keyup", "alt"}));
  EXPECT_TRUE(x.WaitFor([&] { return !tips().empty(); }, 20)) << "Alt pressed as the focus came showed no tips";
  ASSERT_TRUE(program.WaitUntilIdle(60));
  Keys({"p"});
  ASSERT_TRUE(program.WaitUntilIdle(60));
  EXPECT_GE(tips().size(), 10u) << "P showed " << tips().size() << " tips";
  Shot("key-tips-pressed-as-the-focus-came");
  Keys({"Escape", "Escape"});
  ASSERT_TRUE(program.WaitUntilIdle(60));
  EXPECT_TRUE(tips().empty()) << tips().size() << " key tips left";

  Keys({"alt+F4"});
  ASSERT_NO_FATAL_FAILURE(AnswerClose(true));
  EXPECT_TRUE(program.Wait(60)) << "the program did not end";
  x.DestroyPlainWindow(other);
  dbus_connection_close(panel);
  dbus_connection_unref(panel);
}

// Keys typed ahead of a program too busy to take them (held with SIGSTOP
// while xdotool types them at 15 ms, then let go), all read off the display
// together: each is handled as if typed at a person's pace. Alt alone shows
// the tips, the Escapes close them, and Alt+F4 at the end asks "Confirm
// Close" with no tip left: after one Alt, after one round of the rounds
// case's keys and after fifty.
TEST_F(DesktopSession, KeysTypedAheadOfAHeldProgramAreTakenInOrderAndAltF4Asks) {
  struct Case {
    const char* what;
    int rounds;  // rounds of Alt, P, Escape twice, Alt+S, Escape twice
  };
  const Case cases[] = {{"Alt, Escape", 0}, {"one round", 1}, {"fifty rounds", 50}};
  const auto tips = [&] { return x.SmallPopups(40, 24); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(program.WaitUntilIdle(120));
    std::vector<std::string> typed;
    if (c.rounds == 0) typed = {"alt", "Escape"};
    for (int round = 0; round < c.rounds; ++round)
      for (const char* key : {"alt", "p", "Escape", "Escape", "alt+s", "Escape", "Escape"}) typed.emplace_back(key);
    typed.emplace_back("alt+F4");
    program.Kill(SIGSTOP);
    std::vector<std::string> args = {"key", "--clearmodifiers", "--delay", "15"};
    args.insert(args.end(), typed.begin(), typed.end());
    const bool sent = x.Xdo(args);
    program.Kill(SIGCONT);
    ASSERT_TRUE(sent);
    ASSERT_TRUE(program.WaitUntilIdle(120)) << "the program never caught up with the keys";
    x.WaitFor([&] { return !x.Windows("Confirm Close").empty(); }, 10);
    // Every key taken: the question is still up, no key having answered it.
    ASSERT_TRUE(program.WaitUntilIdle(60));
    Shot(std::string("typed-ahead-") + std::to_string(c.rounds));
    EXPECT_FALSE(x.Windows("Confirm Close").empty()) << "no \"Confirm Close\" once every key was taken";
    EXPECT_TRUE(tips().empty()) << tips().size() << " key tips left";
    if (x.Windows("Confirm Close").empty()) {
      // Closed as a user would then, to start the next case afresh.
      Keys({"Escape", "Escape"});
      ASSERT_TRUE(program.WaitUntilIdle(60));
      AskClose();
    }
    ASSERT_NO_FATAL_FAILURE(AnswerClose(true));
    ASSERT_TRUE(program.Wait(60)) << "the program did not end";
  }
}

// "Ann" typed into the task's Personnel while another program holds the
// database's write lock, then the main window closed by Alt+F4 and by its
// close button, "Confirm Close" answered Cancel, No and Yes, every box
// taking the focus as on any desktop: Cancel tells nothing and No (the
// window goes to the notification area) at most once; Yes tells the
// refusal once and the form stays, holding what was typed. Each answer is
// followed by another close question while the lock is held: a try made
// as a box goes would have told its refusal before that question comes.
// Once the other program lets go, the same close stores "Ann", telling
// nothing.
TEST_F(DesktopSession, ClosingWithAFieldRefusedByAnotherProgramsLockTellsItOncePerClose) {
  ASSERT_NO_FATAL_FAILURE(OpenTheSmallDatabasesTask());
  ASSERT_TRUE(watcher->WaitRegistered(1)) << "the tray icon never registered";
  DBusConnection* panel = pvtest::Open(bus.address);
  ASSERT_NE(panel, nullptr);
  const std::string title = std::string(kTitle) + " - Prune the roses";
  const std::string db = home.File("qty.tgd");
  // Personnel, below the title.
  ASSERT_TRUE(At(700, 250) && x.Xdo({"click", "1"}));
  ASSERT_TRUE(program.WaitUntilIdle(60));
  ASSERT_TRUE(x.Xdo({"type", "--delay", "40", "Ann"}));
  ASSERT_TRUE(program.WaitUntilIdle(60));
  OtherProgramsLock other(db);
  ASSERT_TRUE(other.Held());

  // Every refusal box seen, at every look at the screen.
  std::vector<Window> told;
  const auto look = [&] {
    for (Window w : x.Windows("Prompt"))
      if (std::find(told.begin(), told.end(), w) == told.end()) told.push_back(w);
  };
  const auto waitFor = [&](const auto& done, double seconds) {
    return x.WaitFor([&] { return look(), done(); }, seconds);
  };
  // The box's only button, pressed by the keyboard; a box that came while
  // the window was in the notification area is gone to first, as a user
  // clicks it.
  const auto answerRefusal = [&](bool shownHidden) {
    const Window box = x.Windows("Prompt").front();
    if (shownHidden) {
      ASSERT_TRUE(x.Xdo({"windowactivate", "--sync", std::to_string(box)}));
    }
    ASSERT_TRUE(waitFor([&] { return x.Active() == box; }, 10)) << "the refusal is not active";
    Shot(shownHidden ? "close-refused-hidden" : "close-refused");
    Keys({"Return"});
    ASSERT_TRUE(waitFor([&] { return x.Windows("Prompt").empty(); }, 10)) << "the refusal stayed";
  };
  enum class Answer { Cancel, No, Yes };
  // Asks the close by Alt+F4 or the close button and answers the question;
  // its first look is the previous answer's probe.
  const auto closeAnswering = [&](bool altF4, Answer answer) {
    if (altF4) {
      ASSERT_TRUE(x.WaitFor([&] { return x.Active() == frame; }, 10)) << "the main window is not active";
      Keys({"alt+F4"});
    } else {
      AskClose();
    }
    // A refusal up meanwhile takes the close request in its place.
    ASSERT_TRUE(waitFor([&] { return !x.Windows("Confirm Close").empty(); }, 30))
        << "no \"Confirm Close\"; " << told.size() << " refusals told so far";
    const Window box = x.Windows("Confirm Close").front();
    ASSERT_TRUE(waitFor([&] { return x.Active() == box; }, 10)) << "the question is not active";
    ASSERT_TRUE(program.WaitUntilIdle(60));
    if (answer == Answer::No) Keys({"Tab"});
    if (answer == Answer::Cancel) Keys({"Tab", "Tab"});
    Keys({"Return"});
    ASSERT_TRUE(waitFor([&] { return x.Windows("Confirm Close").empty(); }, 10)) << "the question stayed";
  };
  struct Round {
    const char* what;
    bool altF4;
    Answer answer;
  };
  const Round rounds[] = {
      {"Alt+F4, Cancel", true, Answer::Cancel}, {"close button, Cancel", false, Answer::Cancel},
      {"Alt+F4, No", true, Answer::No},         {"close button, No", false, Answer::No},
      {"Alt+F4, Yes", true, Answer::Yes},       {"close button, Yes", false, Answer::Yes},
      {"Alt+F4, Cancel again", true, Answer::Cancel},
  };
  size_t before = 0;
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.what);
    ASSERT_NO_FATAL_FAILURE(closeAnswering(round.altF4, round.answer));
    // What the previous round's answer set off came before this question.
    EXPECT_EQ(told.size(), before) << "a refusal came after the previous answer";
    switch (round.answer) {
      case Answer::Cancel:
        break;
      case Answer::No: {
        ASSERT_TRUE(waitFor([&] { return !FrameShown(); }, 20)) << "the window did not go to the tray";
        // Back from the tray: a refusal told meanwhile is up by then.
        ASSERT_TRUE(pvtest::CallStatusItem(panel, watcher->Registered().back(), "Activate", 640, 790));
        ASSERT_TRUE(waitFor([&] { return FrameShown(); }, 20)) << "the window did not come back";
        ASSERT_TRUE(program.WaitUntilIdle(60));
        look();
        if (!x.Windows("Prompt").empty()) {
          ASSERT_NO_FATAL_FAILURE(answerRefusal(true));
        }
        EXPECT_LE(told.size(), before + 1) << "told more than once";
        break;
      }
      case Answer::Yes:
        ASSERT_TRUE(waitFor([&] { return !x.Windows("Prompt").empty(); }, 30)) << "the refusal was not told";
        ASSERT_NO_FATAL_FAILURE(answerRefusal(false));
        EXPECT_EQ(told.size(), before + 1);
        ASSERT_TRUE(program.Alive()) << "the program ended";
        EXPECT_EQ(x.Title(frame), title) << "the form went";
        break;
    }
    ASSERT_TRUE(program.WaitUntilIdle(60));
    before = told.size();
  }
  EXPECT_EQ(FirstValue(db, "select personnel from task"), "") << "stored while held";

  // The other program let go: the same close stores it.
  other.Release();
  ASSERT_NO_FATAL_FAILURE(closeAnswering(true, Answer::Yes));
  EXPECT_TRUE(program.Wait(60)) << "the program did not end";
  look();
  EXPECT_EQ(told.size(), before) << "a refusal with the lock gone";
  EXPECT_EQ(FirstValue(db, "select personnel from task"), "Ann");
  dbus_connection_close(panel);
  dbus_connection_unref(panel);
}


// "Ann" typed into the task's Personnel while another program holds the
// database's write lock, then Alt+F4 answered No: the window goes to the
// notification area and the field's refusal comes meanwhile. The icon's
// Activate brings the window back with the box in front of it, active;
// clicks on the form beside the box (a tree item, the income grid) and
// letters typed change nothing the window shows, and Return answers the
// box. Once the other program lets go, the close stores "Ann" as typed.
TEST_F(DesktopSession, ARefusalToldAsTheWindowWentToTheTrayComesBackInFrontOfItAndKeepsItsClicksAndKeys) {
  ASSERT_NO_FATAL_FAILURE(OpenTheSmallDatabasesTask());
  ASSERT_TRUE(watcher->WaitRegistered(1)) << "the tray icon never registered";
  DBusConnection* panel = pvtest::Open(bus.address);
  ASSERT_NE(panel, nullptr);
  const std::string db = home.File("qty.tgd");
  // Personnel, below the title.
  ASSERT_TRUE(At(700, 250) && x.Xdo({"click", "1"}));
  ASSERT_TRUE(program.WaitUntilIdle(60));
  ASSERT_TRUE(x.Xdo({"type", "--delay", "40", "Ann"}));
  ASSERT_TRUE(program.WaitUntilIdle(60));
  OtherProgramsLock other(db);
  ASSERT_TRUE(other.Held());

  Keys({"alt+F4"});
  ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Confirm Close").empty(); }, 30)) << "no \"Confirm Close\"";
  const Window question = x.Windows("Confirm Close").front();
  ASSERT_TRUE(x.WaitFor([&] { return x.Active() == question; }, 10)) << "the question is not active";
  ASSERT_TRUE(program.WaitUntilIdle(60));
  Keys({"Tab", "Return"});  // No
  ASSERT_TRUE(x.WaitFor([&] { return !FrameShown(); }, 20)) << "the window did not go to the tray";
  ASSERT_TRUE(program.WaitUntilIdle(60));
  ASSERT_TRUE(pvtest::CallStatusItem(panel, watcher->Registered().back(), "Activate", 640, 790));
  ASSERT_TRUE(x.WaitFor([&] { return FrameShown(); }, 20)) << "the window did not come back";
  ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Prompt").empty(); }, 30)) << "the refusal was not told";
  const Window box = x.Windows("Prompt").front();
  ASSERT_TRUE(program.WaitUntilIdle(60));
  EXPECT_TRUE(x.WaitFor([&] { return x.StackedAbove(box, frame); }, 10)) << "the refusal is behind the window";
  EXPECT_TRUE(x.WaitFor([&] { return x.Active() == box; }, 10)) << "the refusal is not active";
  Shot("refusal-back-from-the-tray");

  // Centred on its window, not on the screen, once the window is back.
  int fx = 0, fy = 0, fcx = 0, fcy = 0, bx = 0, by = 0, bcx = 0, bcy = 0;
  ASSERT_TRUE(x.Geometry(frame, &fx, &fy, &fcx, &fcy) && x.Geometry(box, &bx, &by, &bcx, &bcy));
  EXPECT_LE(std::abs((bx + bcx / 2) - (fx + fcx / 2)), 2) << "the box at " << bx << "," << by << " is not centred on "
                                                           << "the window at " << fx << "," << fy;
  EXPECT_LE(std::abs((by + bcy / 2) - (fy + fcy / 2)), 2) << "the box at " << bx << "," << by << " is not centred on "
                                                           << "the window at " << fx << "," << fy;
  // What the window shows beside the box: all of it but the box.
  const auto beside = [&] {
    const std::vector<int> all = x.GreyLevels(fx, fy, fcx, fcy);
    std::vector<int> seen;
    for (size_t i = 0; i < all.size(); ++i) {
      const int px = fx + static_cast<int>(i % static_cast<size_t>(fcx));
      const int py = fy + static_cast<int>(i / static_cast<size_t>(fcx));
      if (px < bx || px >= bx + bcx || py < by || py >= by + bcy) seen.push_back(all[i]);
    }
    return seen;
  };
  // The places clicked below lie beside the box.
  for (const auto& [cx, cy] : {std::pair{85, 252}, std::pair{350, 440}})
    ASSERT_FALSE(fx + cx >= bx && fx + cx < bx + bcx && fy + cy >= by && fy + cy < by + bcy)
        << cx << "," << cy << " is under the box";
  const std::vector<int> before = beside();
  ASSERT_FALSE(before.empty());
  // "Affairs of Life" in the tree, and the income grid's left end.
  ASSERT_TRUE(At(85, 252) && x.Xdo({"click", "1"}));
  ASSERT_TRUE(program.WaitUntilIdle(60));
  ASSERT_TRUE(At(350, 440) && x.Xdo({"click", "1"}));
  ASSERT_TRUE(program.WaitUntilIdle(60));
  ASSERT_TRUE(x.Xdo({"type", "--delay", "40", "xyz"}));
  ASSERT_TRUE(program.WaitUntilIdle(60));
  ASSERT_TRUE(At(600, 300));  // the pointer off the clicked places
  ASSERT_TRUE(program.WaitUntilIdle(60));
  Shot("refusal-back-from-the-tray-clicked");
  ASSERT_FALSE(x.Windows("Prompt").empty()) << "the clicks or letters answered the refusal";
  EXPECT_TRUE(beside() == before) << "the clicks or letters changed the window under the refusal";
  EXPECT_TRUE(x.StackedAbove(box, frame)) << "the refusal went behind the window";
  EXPECT_EQ(x.Active(), box) << "the clicks took the activation from the refusal";

  // The keys go to the box: Return answers it.
  Keys({"Return"});
  ASSERT_TRUE(x.WaitFor([&] { return x.Windows("Prompt").empty(); }, 10)) << "Return did not answer the refusal";
  ASSERT_TRUE(program.WaitUntilIdle(60));
  EXPECT_TRUE(FrameShown()) << "the window went with the box";
  EXPECT_EQ(FirstValue(db, "select personnel from task"), "") << "stored while held";

  other.Release();
  ASSERT_TRUE(x.WaitFor([&] { return x.Active() == frame; }, 10)) << "the main window is not active";
  Keys({"alt+F4"});
  ASSERT_NO_FATAL_FAILURE(AnswerClose(true));
  EXPECT_TRUE(program.Wait(60)) << "the program did not end";
  EXPECT_TRUE(x.Windows("Prompt").empty()) << "a refusal with the lock gone";
  EXPECT_EQ(FirstValue(db, "select personnel from task"), "Ann");
  dbus_connection_close(panel);
  dbus_connection_unref(panel);
}

}  // namespace
