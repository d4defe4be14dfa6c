// A box of the program's ("Confirm Close") and the window it is up over,
// on a real X desktop (a virtual server, openbox): with another program's
// window over the box, the window behind the box brought forward by the
// desktop (clicked, or activated as a task bar does) gives the box the
// focus; the keys, Alt+F4 among them, then answer the box, no second close
// question is asked, and Cancel keeps the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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
constexpr const char* kQuestion = "Confirm Close";

class DesktopBoxFocus : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!x.Start(&why)) PV_MISSING_TOOL(why);
    // A bus of its own, with no notification area on it.
    if (!bus.Start()) PV_MISSING_TOOL("dbus-daemon could not be started");
  }

  // The program on a new database, its main window shown and active.
  void StartProgram() {
    ASSERT_TRUE(program.Start({PRAVENOR_EXECUTABLE}, ProgramEnvironment(x, home.path(), config.path(), bus.address)));
    ASSERT_TRUE(x.WaitFor([&] { return !x.Windows(kTitle).empty(); }, 60)) << "no main window";
    frame = x.Windows(kTitle).front();
    ASSERT_TRUE(x.WaitFor([&] { return x.Active() == frame; }, 20)) << "the main window is not active";
    ASSERT_TRUE(program.WaitUntilIdle(60));
  }

  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"key", "--clearmodifiers", "--delay", "15"};
    args.insert(args.end(), keys.begin(), keys.end());
    ASSERT_TRUE(x.Xdo(args));
  }

  // Every close question seen so far, at every look at the screen.
  void Look() {
    for (Window w : x.Windows(kQuestion))
      if (std::find(asked.begin(), asked.end(), w) == asked.end()) asked.push_back(w);
  }
  template <class F>
  bool WaitLooking(F done, double seconds) {
    return x.WaitFor([&] { return Look(), done(); }, seconds);
  }

  XSession x;
  pvtest::PrivateBus bus;
  pvtest::TempFolder home{"pv-boxfocus-home"}, config{"pv-boxfocus-config"};
  Child program;
  Window frame = 0;
  std::vector<Window> asked;
};

// "Confirm Close" asked by Alt+F4; another program's window put over it
// (and active); then the main window clicked beside the box, or activated
// as a task bar's entry does: the box is the active window again. Escape,
// or Alt+F4 (which the window manager keeps and gives the active window),
// then cancels it, asking no second question, and the program goes on
// with its main window. Last, the close asked and answered Yes ends it.
TEST_F(DesktopBoxFocus, TheWindowBehindABoxBroughtForwardGivesTheBoxTheKeysAndCancelKeepsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  enum class Forward { kClick, kActivate };
  struct Round {
    const char* what;
    Forward forward;
    std::vector<std::string> answer;
  };
  const Round rounds[] = {
      {"the main window clicked, Escape", Forward::kClick, {"Escape"}},
      {"the main window activated, Escape", Forward::kActivate, {"Escape"}},
      {"the main window clicked, Alt+F4", Forward::kClick, {"alt+F4"}},
      {"the main window activated, Alt+F4", Forward::kActivate, {"alt+F4"}},
  };
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.what);
    asked.clear();
    ASSERT_TRUE(x.WaitFor([&] { return x.Active() == frame; }, 10)) << "the main window is not active";
    Keys({"alt+F4"});
    ASSERT_TRUE(WaitLooking([&] { return !x.Windows(kQuestion).empty(); }, 30)) << "no \"Confirm Close\"";
    const Window box = x.Windows(kQuestion).front();
    ASSERT_TRUE(WaitLooking([&] { return x.Active() == box; }, 10)) << "the question is not active";
    ASSERT_TRUE(program.WaitUntilIdle(60));

    // Another program's window over the box, active.
    int bx = 0, by = 0, bcx = 0, bcy = 0;
    ASSERT_TRUE(x.Geometry(box, &bx, &by, &bcx, &bcy));
    const Window other = x.PlainWindow("Another program", bx - 20, by - 20, bcx + 40, bcy + 40);
    ASSERT_NE(other, 0u);
    ASSERT_TRUE(x.WaitFor([&] { return x.Listed(other); }, 10));
    XMoveResizeWindow(x.dpy(), other, bx - 20, by - 20, static_cast<unsigned>(bcx + 40), static_cast<unsigned>(bcy + 40));
    ASSERT_TRUE(x.Xdo({"windowactivate", "--sync", std::to_string(other)}));
    ASSERT_TRUE(x.WaitFor([&] { return x.Active() == other && x.StackedAbove(other, box); }, 10))
        << "the other program's window is not over the box";
    ASSERT_TRUE(program.WaitUntilIdle(60));

    // The main window brought forward.
    if (round.forward == Forward::kClick) {
      int fx = 0, fy = 0, fcx = 0, fcy = 0;
      ASSERT_TRUE(x.Geometry(frame, &fx, &fy, &fcx, &fcy));
      ASSERT_TRUE(x.Xdo({"mousemove", "--sync", std::to_string(fx + 60), std::to_string(fy + fcy - 60)}));
      ASSERT_TRUE(x.Xdo({"click", "1"}));
    } else {
      ASSERT_TRUE(x.Xdo({"windowactivate", std::to_string(frame)}));
    }
    EXPECT_TRUE(WaitLooking([&] { return x.Active() == box; }, 10))
        << "the box is not active: the desktop's active window is " << x.Active() << " (the main window "
        << frame << ", the box " << box << ")";
    ASSERT_TRUE(program.WaitUntilIdle(60));

    // The keys answer the box: Cancel.
    Keys(round.answer);
    EXPECT_TRUE(WaitLooking([&] { return x.Windows(kQuestion).empty(); }, 10)) << "the keys did not answer the box";
    ASSERT_TRUE(program.WaitUntilIdle(60) || !program.Alive());
    Look();
    EXPECT_EQ(asked.size(), 1u) << "the close question was asked again";
    // Whatever is left up is cancelled: the program must go on.
    for (int left = 0; left < 3 && !x.Windows(kQuestion).empty(); ++left) {
      ASSERT_TRUE(x.Xdo({"windowactivate", "--sync", std::to_string(x.Windows(kQuestion).front())}));
      Keys({"Escape"});
      x.WaitFor([&] { return x.Windows(kQuestion).empty(); }, 5);
      ASSERT_TRUE(program.WaitUntilIdle(60) || !program.Alive());
    }
    ASSERT_TRUE(program.Alive()) << "Cancel ended the program";
    ASSERT_FALSE(x.Windows(kTitle).empty()) << "the main window went after Cancel";
    x.DestroyPlainWindow(other);
    ASSERT_TRUE(program.WaitUntilIdle(60));
  }

  // The close asked once more and answered Yes ends the program.
  ASSERT_TRUE(x.Xdo({"windowactivate", "--sync", std::to_string(frame)}));
  ASSERT_TRUE(x.WaitFor([&] { return x.Active() == frame; }, 10)) << "the main window is not active";
  Keys({"alt+F4"});
  ASSERT_TRUE(x.WaitFor([&] { return !x.Windows(kQuestion).empty(); }, 30)) << "no \"Confirm Close\"";
  const Window box = x.Windows(kQuestion).front();
  ASSERT_TRUE(x.WaitFor([&] { return x.Active() == box; }, 10)) << "the question is not active";
  ASSERT_TRUE(program.WaitUntilIdle(60));
  Keys({"Return"});
  EXPECT_TRUE(program.Wait(60)) << "the program did not end";
}

}  // namespace
