// Letters typed into a field of the program while it is behind (held with
// SIGSTOP), then the window manager minimising its window or activating
// another program's before the program catches up: once let go and its
// window brought back, the letters are in the field they were typed into,
// in order, and Alt+F4 answered Yes stores them.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/desktop/desktop_session.h"
#include "tests/support/fake_status_watcher.h"
#include "tests/support/required_tool.h"
#include "tests/support/temp_home.h"

using namespace desktoptest;

namespace {

constexpr const char* kTitle = "Pravenor";

class DesktopTypeAhead : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!x.Start(&why)) PV_MISSING_TOOL(why);
    if (!bus.Start()) PV_MISSING_TOOL("dbus-daemon could not be started");
    watcher = std::make_unique<pvtest::FakeWatcher>(bus.address);
    ASSERT_TRUE(watcher->ok());
  }

  // The program on the screenshot script's database (one work, "Garden",
  // with one completed task, "Prune the roses"), that task opened as a tab.
  void OpenTheSmallDatabasesTask() {
    home = std::make_unique<pvtest::TempFolder>("pv-desktop-home");
    config = std::make_unique<pvtest::TempFolder>("pv-desktop-config");
    std::filesystem::copy_file(PRAVENOR_SMALL_DATABASE, home->File("qty.tgd"));
    ASSERT_TRUE(program.Start({PRAVENOR_EXECUTABLE}, ProgramEnvironment(x, home->path(), config->path(), bus.address)));
    ASSERT_TRUE(x.WaitFor([&] { return !x.Windows(kTitle).empty(); }, 60)) << "no main window";
    frame = x.Windows(kTitle).front();
    ASSERT_TRUE(x.WaitFor([&] { return x.Active() == frame; }, 20)) << "the main window is not active";
    ASSERT_TRUE(At(55, 214) && x.Xdo({"click", "1"}));
    ASSERT_TRUE(program.WaitUntilIdle(60));  // the work unfolded
    ASSERT_TRUE(At(110, 233) && x.Xdo({"click", "--repeat", "2", "--delay", "80", "1"}));
    const std::string title = std::string(kTitle) + " - Prune the roses";
    ASSERT_TRUE(x.WaitFor([&] { return x.Title(frame) == title; }, 20)) << "the task did not open: " << x.Title(frame);
    ASSERT_TRUE(program.WaitUntilIdle(60));
  }

  // The pointer over a point of the main window (window coordinates).
  bool At(int cx, int cy) {
    int fx = 0, fy = 0, fcx = 0, fcy = 0;
    return x.Geometry(frame, &fx, &fy, &fcx, &fcy) &&
           x.Xdo({"mousemove", "--sync", std::to_string(fx + cx), std::to_string(fy + cy)});
  }

  XSession x;
  pvtest::PrivateBus bus;
  std::unique_ptr<pvtest::FakeWatcher> watcher;
  // Each case's own database and settings folders.
  std::unique_ptr<pvtest::TempFolder> home, config;
  Child program;
  Window frame = 0;
};

// "Bob" typed into a field of the task at a person's pace; the program held
// (SIGSTOP) while "a b c" are typed at 15 ms and the window manager then
// minimises the window (as a task bar asks) or activates another program's
// window; the program let go, the window brought back (the notification
// area's icon, or the window activated again), Alt+F4 answered Yes: the
// field stores "Bobabc", and no other field took a letter.
TEST_F(DesktopTypeAhead, LettersTypedWhileHeldReachTheirFieldWhateverTheWindowManagerDidAfterThem) {
  enum class After { kMinimised, kOtherActivated };
  struct Case {
    const char* what;
    int fieldX, fieldY;  // the field, in the main window
    const char* column;  // where it is stored
    const char* other;   // the other field of the two, left as it was
    After after;
  };
  const Case cases[] = {
      {"Personnel, minimised", 700, 250, "personnel", "brief", After::kMinimised},
      {"Personnel, another program's window activated", 700, 250, "personnel", "brief", After::kOtherActivated},
      {"the brief, minimised", 700, 330, "brief", "personnel", After::kMinimised},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(OpenTheSmallDatabasesTask());
    ASSERT_TRUE(watcher->WaitRegistered(1)) << "the tray icon never registered";
    Window other = 0;
    if (c.after == After::kOtherActivated) {
      ASSERT_NE(other = x.PlainWindow("Another program", 40, 40, 240, 120), 0u);
      ASSERT_TRUE(x.WaitFor([&] { return x.Listed(other); }, 10)) << "the window manager took no other window";
      ASSERT_TRUE(x.Xdo({"windowactivate", "--sync", std::to_string(frame)}));
      ASSERT_TRUE(x.WaitFor([&] { return x.Active() == frame; }, 10)) << "the main window is not active";
      ASSERT_TRUE(program.WaitUntilIdle(60));
    }
    ASSERT_TRUE(At(c.fieldX, c.fieldY) && x.Xdo({"click", "1"}));
    ASSERT_TRUE(program.WaitUntilIdle(60));
    ASSERT_TRUE(x.Xdo({"type", "--delay", "40", "Bob"}));
    ASSERT_TRUE(program.WaitUntilIdle(60));

    program.Kill(SIGSTOP);
    const bool typed = x.Xdo({"key", "--delay", "15", "a", "b", "c"});
    bool done = false;
    if (c.after == After::kMinimised) {
      done = x.Xdo({"windowminimize", std::to_string(frame)}) &&
             x.WaitFor([&] { return x.Windows(kTitle).empty(); }, 10);
    } else {
      done = x.Xdo({"windowactivate", "--sync", std::to_string(other)}) &&
             x.WaitFor([&] { return x.Active() == other; }, 10);
    }
    program.Kill(SIGCONT);
    ASSERT_TRUE(typed);
    ASSERT_TRUE(done) << "the window manager did not do it";
    ASSERT_TRUE(program.WaitUntilIdle(60)) << "the program never caught up";

    // The window brought back as a user would.
    if (c.after == After::kMinimised) {
      DBusConnection* panel = pvtest::Open(bus.address);
      ASSERT_NE(panel, nullptr);
      const bool called = pvtest::CallStatusItem(panel, watcher->Registered().back(), "Activate", 640, 790);
      dbus_connection_close(panel);
      dbus_connection_unref(panel);
      ASSERT_TRUE(called);
    } else {
      ASSERT_TRUE(x.Xdo({"windowactivate", "--sync", std::to_string(frame)}));
    }
    ASSERT_TRUE(x.WaitFor([&] { return !x.Windows(kTitle).empty() && x.Active() == frame; }, 20))
        << "the main window did not come back";
    ASSERT_TRUE(program.WaitUntilIdle(60));

    ASSERT_TRUE(x.Xdo({"key", "--clearmodifiers", "alt+F4"}));
    ASSERT_TRUE(x.WaitFor([&] { return !x.Windows("Confirm Close").empty(); }, 30)) << "no \"Confirm Close\"";
    const Window box = x.Windows("Confirm Close").front();
    ASSERT_TRUE(x.WaitFor([&] { return x.Active() == box; }, 10)) << "the question is not active";
    ASSERT_TRUE(program.WaitUntilIdle(60));
    ASSERT_TRUE(x.Xdo({"key", "Return"}));  // Yes
    ASSERT_TRUE(program.Wait(60)) << "the program did not end";
    const std::string db = home->File("qty.tgd");
    EXPECT_EQ(FirstValue(db, (std::string("select ") + c.column + " from task").c_str()), "Bobabc");
    EXPECT_EQ(FirstValue(db, (std::string("select ") + c.other + " from task").c_str()), "");
    if (other) x.DestroyPlainWindow(other);
  }
}

}  // namespace
