// Snapping of floating frames: a frame dragged or resized near the main
// frame's edge lands on it, under scripted mouse input.
#include "platform/base/clock.h"
#include "tests/toolkit/docking/docking_look_support.h"
#include "toolkit/docking/dockingpanecontext.h"

namespace docktest {
namespace {

class DockingSnapTest : public LookTest {
 public:
  void SetUp() override {
    pv::Clock::SetFakeUtc(2026, 12, 12, 12);
    StackTwoPanes(6);
    // The main frame lies at 100, 100, 900, 700; the date view floats to
    // its right, 50 pixels away.
    m_pManager->FloatPane(ContainerOf(4004), CRect(950, 200, 1150, 400));
    RunLayout();
    ASSERT_EQ(m_pManager->GetFloatingFrames().size(), 1u);
    m_hwndFloating = m_pManager->GetFloatingFrames().front()->GetSafeHwnd();
  }
  void TearDown() override { pv::Clock::UseReal(); }
  CRect FloatingRect() const {
    CRect rc;
    ::GetWindowRect(m_hwndFloating, &rc);
    return rc;
  }
  // Presses at the point, moves by dx in two steps (past the drag
  // threshold first) and releases.
  void PressAndMove(CPoint from, int dx) {
    pv::test::MouseMove(from.x, from.y);
    pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
    pv::test::MouseMove(from.x + dx / 2, from.y);
    pv::test::MouseMove(from.x + dx, from.y);
    pv::test::MouseUp(pv::test::Button::Left, from.x + dx, from.y);
    pv::test::PumpUntilIdle();
    pv::test::AdvanceAndPump(1000);
  }
  HWND m_hwndFloating = nullptr;
};

// Moved by its caption 40 pixels left (10 pixels short of the main frame's
// right edge) the frame lands against the edge when snapping is on; resized
// on its left edge the same way, the edge lands there.
TEST_F(DockingSnapTest, FramesSnapToTheMainFrame) {
  struct Case {
    const char* what;
    bool snap;
    bool resize;
    int left;
    int right;
  };
  const Case cases[] = {
      {"moved, snapping off", false, false, 910, 1110},
      {"moved, snapping on", true, false, 900, 1100},
      {"resized, snapping off", false, true, 910, 1150},
      {"resized, snapping on", true, true, 900, 1150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_pManager->SetStickyFloatingFrames(c.snap, 15);
    ::SetWindowPos(m_hwndFloating, nullptr, 950, 200, 200, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    pv::test::PumpUntilIdle();
    const CRect rc = FloatingRect();
    ASSERT_EQ(rc.left, 950);
    // The caption far from the main frame (no docking place near), or the
    // left sizing edge.
    const CPoint from = c.resize ? CPoint(rc.left + 1, rc.CenterPoint().y) : CPoint(rc.right - 30, rc.top + 8);
    PressAndMove(from, -40);
    const CRect after = FloatingRect();
    EXPECT_EQ(after.left, c.left);
    EXPECT_EQ(after.right, c.right);
    EXPECT_EQ(Tree(), "H(V(T[4000*],T[]),C)");
    EXPECT_EQ(::GetCapture(), nullptr);
  }
}

}  // namespace
}  // namespace docktest
