// A box the program shows while its floating pane is the active window, on
// a real X desktop (a virtual server, openbox, a notification area): the
// trees floated beside the main window, a task opened from the floating
// tree, a field typed into while another program holds the database's
// write lock and left with a click in the floating tree. The refusal holds
// off the whole program, as the main window's own box does: the main window
// activated as a task bar does gives the box the focus, its close button
// and Alt+F4 ask nothing over the box, the session's end ends the program
// with status 0, and the field is stored once the lock is gone. One leave
// of the field tells the refusal once. The field left with Tab (the main
// window's own box) is the control.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/app/desktop/desktop_session.h"
#include "tests/support/fake_status_watcher.h"
#include "tests/support/required_tool.h"
#include "tests/support/temp_home.h"

using namespace desktoptest;

namespace {

constexpr const char* kTitle = "Pravenor";
constexpr const char* kRefusal = "Prompt";
constexpr const char* kQuestion = "Confirm Close";
constexpr const char* kPane = "Work View";
// Where the floating pane is dragged by its caption: right of the main
// window (840 wide at its first start).
constexpr int kPaneCaptionGrabX = 100;
constexpr int kPaneLeft = 860, kPaneTop = 200;
// Points of the floating pane (window coordinates): the work "Garden"'s
// expander, its task "Prune the roses" below it, and the tree's empty
// space under its items.
constexpr int kGardenExpanderX = 51, kGardenExpanderY = 66;
constexpr int kTaskItemX = 106, kTaskItemY = 85;
constexpr int kTreeBlankX = 136, kTreeBlankY = 234;
// The task's Personnel field in the main window with the trees floated.
constexpr int kPersonnelX = 400, kPersonnelY = 250;

std::string ShotsFolder() {
  const char* v = std::getenv("PRAVENOR_DESKTOP_SHOTS");
  return v ? v : "";
}

// How the field is left, and what comes with the refusal up.
enum class Leave { kFloatingTreeClicked, kTab };
enum class Then { kAnswered, kCloseButton, kAltF4, kSessionEnd };
struct Case {
  const char* name;
  Leave leave;
  Then then;
};
const Case kCases[] = {
    {"FloatingTreeClickedThenAnswered", Leave::kFloatingTreeClicked, Then::kAnswered},
    {"FloatingTreeClickedThenCloseButton", Leave::kFloatingTreeClicked, Then::kCloseButton},
    {"FloatingTreeClickedThenAltF4", Leave::kFloatingTreeClicked, Then::kAltF4},
    {"FloatingTreeClickedThenSessionEnd", Leave::kFloatingTreeClicked, Then::kSessionEnd},
    {"TabThenCloseButton", Leave::kTab, Then::kCloseButton},
    {"TabThenSessionEnd", Leave::kTab, Then::kSessionEnd},
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DesktopFloatingBox : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    std::string why;
    if (!x.Start(&why)) PV_MISSING_TOOL(why);
    if (!bus.Start()) PV_MISSING_TOOL("dbus-daemon could not be started");
    watcher = std::make_unique<pvtest::FakeWatcher>(bus.address);
    ASSERT_TRUE(watcher->ok());
  }

  void Shot(const std::string& name) {
    if (!ShotsFolder().empty()) x.Screenshot(ShotsFolder() + "/" + name + ".png");
  }

  // The program on the screenshot script's database (one work, "Garden",
  // with one completed task, "Prune the roses"), its main window active.
  void StartOnTheSmallDatabase() {
    home = std::make_unique<pvtest::TempFolder>("pv-floatbox-home");
    config = std::make_unique<pvtest::TempFolder>("pv-floatbox-config");
    std::filesystem::copy_file(PRAVENOR_SMALL_DATABASE, home->File("qty.tgd"));
    ASSERT_TRUE(program.Start({PRAVENOR_EXECUTABLE}, ProgramEnvironment(x, home->path(), config->path(), bus.address)));
    ASSERT_TRUE(x.WaitFor([&] { return !x.Windows(kTitle).empty(); }, 60)) << "no main window";
    frame = x.Windows(kTitle).front();
    ASSERT_TRUE(x.WaitFor([&] { return x.Active() == frame; }, 20)) << "the main window is not active";
    ASSERT_TRUE(program.WaitUntilIdle(60));
  }

  // The trees floated by a double-click on "Work View"'s caption and the
  // floating frame dragged by its caption beside the main window.
  void FloatTheTreesBesideTheWindow() {
    ASSERT_TRUE(At(frame, 40, 158) && x.Xdo({"click", "--repeat", "2", "--delay", "80", "1"}));
    ASSERT_TRUE(x.WaitFor([&] { return !x.Windows(kPane).empty(); }, 20)) << "the trees did not float";
    pane = x.Windows(kPane).front();
    ASSERT_TRUE(program.WaitUntilIdle(60));
    int px = 0, py = 0, pcx = 0, pcy = 0;
    ASSERT_TRUE(x.Geometry(pane, &px, &py, &pcx, &pcy));
    const int fromX = px + kPaneCaptionGrabX, fromY = py + 8;
    const int toX = kPaneLeft + kPaneCaptionGrabX, toY = kPaneTop + 8;
    ASSERT_TRUE(x.Xdo({"mousemove", "--sync", std::to_string(fromX), std::to_string(fromY)}));
    ASSERT_TRUE(x.Xdo({"mousedown", "1"}));
    for (int step = 1; step <= 10; ++step)
      ASSERT_TRUE(x.Xdo({"mousemove", "--sync", std::to_string(fromX + (toX - fromX) * step / 10),
                         std::to_string(fromY + (toY - fromY) * step / 10)}));
    ASSERT_TRUE(program.WaitUntilIdle(60));
    ASSERT_TRUE(x.Xdo({"mouseup", "1"}));
    ASSERT_TRUE(program.WaitUntilIdle(60));
    ASSERT_TRUE(x.WaitFor([&] { return x.Geometry(pane, &px, &py, &pcx, &pcy) && px >= kPaneLeft - 20; }, 10))
        << "the floating frame stayed at " << px << "," << py;
  }

  // The work unfolded in the floating tree and its task opened from there.
  void OpenTheTaskFromTheFloatingTree() {
    ASSERT_TRUE(At(pane, kGardenExpanderX, kGardenExpanderY) && x.Xdo({"click", "1"}));
    ASSERT_TRUE(program.WaitUntilIdle(60));
    ASSERT_TRUE(At(pane, kTaskItemX, kTaskItemY) && x.Xdo({"click", "--repeat", "2", "--delay", "80", "1"}));
    const std::string title = std::string(kTitle) + " - Prune the roses";
    ASSERT_TRUE(x.WaitFor([&] { return x.Title(frame) == title; }, 20)) << "the task did not open: " << x.Title(frame);
    ASSERT_TRUE(program.WaitUntilIdle(60));
  }

  // The pointer over a point of a window (window coordinates).
  bool At(Window w, int cx, int cy) {
    int wx = 0, wy = 0, wcx = 0, wcy = 0;
    return x.Geometry(w, &wx, &wy, &wcx, &wcy) &&
           x.Xdo({"mousemove", "--sync", std::to_string(wx + cx), std::to_string(wy + cy)});
  }

  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"key", "--clearmodifiers", "--delay", "15"};
    args.insert(args.end(), keys.begin(), keys.end());
    ASSERT_TRUE(x.Xdo(args));
  }

  // The close button at a window's top right corner, clicked.
  void ClickClose(Window w) {
    int fx = 0, fy = 0, fcx = 0, fcy = 0;
    ASSERT_TRUE(x.Geometry(w, &fx, &fy, &fcx, &fcy));
    ASSERT_TRUE(x.Xdo({"mousemove", "--sync", std::to_string(fx + fcx - 13), std::to_string(fy + 12)}));
    ASSERT_TRUE(x.Xdo({"click", "1"}));
  }

  // Every refusal and close question seen, at every look at the screen.
  void Look() {
    for (const auto& [title, seen] : {std::pair{kRefusal, &told}, std::pair{kQuestion, &asked}})
      for (Window w : x.Windows(title))
        if (std::find(seen->begin(), seen->end(), w) == seen->end()) seen->push_back(w);
  }
  template <class F>
  bool WaitLooking(F done, double seconds) {
    return x.WaitFor([&] { return Look(), done(); }, seconds);
  }
  // The program at rest and the screen looked at once more.
  bool Settled() {
    const bool idle = program.WaitUntilIdle(60);
    Look();
    return idle;
  }

  XSession x;
  pvtest::PrivateBus bus;
  std::unique_ptr<pvtest::FakeWatcher> watcher;
  // Each case's own database and settings folders.
  std::unique_ptr<pvtest::TempFolder> home, config;
  Child program;
  Window frame = 0, pane = 0;
  std::vector<Window> told, asked;
};

// "Bob" stored in the task's Personnel, then "Ann" typed after it while
// another program holds the write lock and the field left: with a click in
// the floating tree (the floating frame is the active window as the
// refusal comes) or, as the control, with Tab (the main window is). Then,
// with the refusal up: the refusal answered at once; the main window
// activated as a task bar does, which
// gives the box the focus, and its close button clicked (nothing asked over
// the box) or Alt+F4 pressed (which answers the box); or the session's end
// once the other program let go. No close question ever comes over the
// refusal, the refusal is told once, the program ends with status 0 when
// asked to with the lock gone, and "BobAnn" is stored.
TEST_P(DesktopFloatingBox, ARefusalHoldsOffTheWholeProgramAndItsCloseWaitsForIt) {
  const Case& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartOnTheSmallDatabase());
  ASSERT_TRUE(watcher->WaitRegistered(1)) << "the tray icon never registered";
  ASSERT_NO_FATAL_FAILURE(FloatTheTreesBesideTheWindow());
  ASSERT_NO_FATAL_FAILURE(OpenTheTaskFromTheFloatingTree());
  const std::string db = home->File("qty.tgd");
  ASSERT_TRUE(At(frame, kPersonnelX, kPersonnelY) && x.Xdo({"click", "1"}));
  ASSERT_TRUE(program.WaitUntilIdle(60));
  ASSERT_TRUE(x.Xdo({"type", "--delay", "40", "Bob"}));
  Keys({"Tab"});
  ASSERT_TRUE(program.WaitUntilIdle(60));
  ASSERT_EQ(FirstValue(db, "select personnel from task"), "Bob");

  ASSERT_TRUE(At(frame, kPersonnelX, kPersonnelY) && x.Xdo({"click", "1"}));
  Keys({"End"});
  ASSERT_TRUE(program.WaitUntilIdle(60));
  auto other = std::make_unique<OtherProgramsLock>(db);
  ASSERT_TRUE(other->Held());
  ASSERT_TRUE(x.Xdo({"type", "--delay", "40", "Ann"}));
  ASSERT_TRUE(program.WaitUntilIdle(60));
  if (c.leave == Leave::kFloatingTreeClicked) {
    ASSERT_TRUE(At(pane, kTreeBlankX, kTreeBlankY) && x.Xdo({"click", "1"}));
  } else {
    Keys({"Tab"});
  }
  ASSERT_TRUE(WaitLooking([&] { return !x.Windows(kRefusal).empty(); }, 30)) << "the refusal was not told";
  const Window box = x.Windows(kRefusal).front();
  EXPECT_TRUE(WaitLooking([&] { return x.Active() == box; }, 10)) << "the refusal is not active";
  ASSERT_TRUE(Settled());
  Shot(std::string("floatbox-refused-") + (c.leave == Leave::kTab ? "tab" : "floating"));

  if (c.then == Then::kSessionEnd) {
    // The other program lets go, and the session ends with the refusal up.
    other->Release();
    program.Kill(SIGTERM);
    const std::optional<int> status = program.Wait(60);
    ASSERT_TRUE(status) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "the program ended with status " << *status << (WIFSIGNALED(*status) ? " (a signal)" : "");
    EXPECT_EQ(told.size(), 1u) << "the refusal was told again";
    EXPECT_EQ(FirstValue(db, "select personnel from task"), "BobAnn");
    return;
  }

  if (c.then == Then::kAnswered) {
    // Answered as it came: the leave it told of is not told again.
    ASSERT_TRUE(x.Xdo({"windowactivate", "--sync", std::to_string(box)}));
    Keys({"Return"});
    EXPECT_TRUE(WaitLooking([&] { return x.Windows(kRefusal).empty(); }, 10)) << "the refusal stayed";
    ASSERT_TRUE(Settled());
    EXPECT_EQ(told.size(), 1u) << "the refusal was told again for the same leave";
  } else {
    // The main window activated, as a task bar does: the box comes forward.
    ASSERT_TRUE(x.Xdo({"windowactivate", std::to_string(frame)}));
    EXPECT_TRUE(WaitLooking([&] { return x.Active() == box; }, 10))
        << "the box is not active: the desktop's active window is " << x.Active() << " (the main window " << frame
        << ", the box " << box << ")";
    ASSERT_TRUE(Settled());
    if (c.then == Then::kCloseButton) {
      ASSERT_NO_FATAL_FAILURE(ClickClose(frame));
      ASSERT_TRUE(Settled());
      EXPECT_TRUE(asked.empty()) << "\"Confirm Close\" came over the refusal";
      ASSERT_TRUE(program.Alive()) << "the program ended";
      ASSERT_FALSE(x.Windows(kRefusal).empty()) << "the refusal went";
      EXPECT_TRUE(WaitLooking([&] { return x.Active() == box; }, 10)) << "the refusal is not active";
      Shot("floatbox-closed-over-refusal");
      // Whatever is up is answered, the refusals first.
      for (int left = 0; left < 3 && !x.Windows(kRefusal).empty(); ++left) {
        const Window up = x.Windows(kRefusal).front();
        ASSERT_TRUE(x.Xdo({"windowactivate", "--sync", std::to_string(up)}));
        Keys({"Return"});
        WaitLooking([&] { return x.Windows(kRefusal).empty(); }, 10);
        ASSERT_TRUE(Settled() || !program.Alive());
      }
    } else {
      // Alt+F4 goes to the active window, the box: it answers it.
      Keys({"alt+F4"});
      EXPECT_TRUE(WaitLooking([&] { return x.Windows(kRefusal).empty(); }, 10)) << "Alt+F4 did not answer the box";
      ASSERT_TRUE(Settled() || !program.Alive());
      EXPECT_TRUE(asked.empty()) << "\"Confirm Close\" came over the refusal";
    }
  }
  ASSERT_TRUE(program.Alive()) << "the program ended";
  // Whatever close question is up is cancelled: the refusal is answered
  // and the program goes on.
  for (int left = 0; left < 3 && !x.Windows(kQuestion).empty(); ++left) {
    ASSERT_TRUE(x.Xdo({"windowactivate", "--sync", std::to_string(x.Windows(kQuestion).front())}));
    Keys({"Escape"});
    WaitLooking([&] { return x.Windows(kQuestion).empty(); }, 10);
    ASSERT_TRUE(Settled() || !program.Alive());
  }
  ASSERT_TRUE(program.Alive()) << "the program ended";
  EXPECT_EQ(told.size(), 1u) << "the refusal was told again";
  EXPECT_EQ(FirstValue(db, "select personnel from task"), "Bob") << "stored while held";

  // The other program let go: the close stores what was typed.
  other->Release();
  ASSERT_TRUE(x.Xdo({"windowactivate", "--sync", std::to_string(frame)}));
  ASSERT_TRUE(x.WaitFor([&] { return x.Active() == frame; }, 10)) << "the main window is not active";
  ASSERT_TRUE(Settled());
  Keys({"alt+F4"});
  ASSERT_TRUE(WaitLooking([&] { return !x.Windows(kQuestion).empty(); }, 30)) << "no \"Confirm Close\"";
  const Window question = x.Windows(kQuestion).front();
  ASSERT_TRUE(WaitLooking([&] { return x.Active() == question; }, 10)) << "the question is not active";
  ASSERT_TRUE(Settled());
  Keys({"Return"});  // Yes
  const std::optional<int> status = program.Wait(60);
  ASSERT_TRUE(status) << "the program did not end";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      << "the program ended with status " << *status << (WIFSIGNALED(*status) ? " (a signal)" : "");
  Look();
  EXPECT_EQ(told.size(), 1u) << "a refusal with the lock gone";
  EXPECT_EQ(FirstValue(db, "select personnel from task"), "BobAnn");
}

INSTANTIATE_TEST_SUITE_P(Leaves, DesktopFloatingBox, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
