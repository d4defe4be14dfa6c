// Dragging panes with the docking context under scripted input: where a
// drop lands, what cancels, the keyboard drag, the outline on the screen
// and that the desktop is unlocked after every kind of end.
#include <functional>

#include "platform/base/clock.h"
#include "platform/window/screenoutline.h"
#include "tests/toolkit/docking/docking_look_support.h"
#include "toolkit/docking/dockingpanecontext.h"

namespace docktest {
namespace {

class DockingContextTest : public LookTest {
 public:
  // The cases' paths reach these through the fixture.
  HWND Container(int nID) const { return ContainerWindow(nID); }

  CPoint CaptionOf(int nID) const {
    const POINT pt = pv::test::ClientPoint(ContainerWindow(nID), 20, 5);
    return CPoint(pt);
  }
  CRect ClientRect() const { return m_pManager->GetClientContainer()->GetScreenRect(); }
  CRect FrameRect() const {
    CRect rc;
    ::GetWindowRect(m_hwndFrame, &rc);
    return rc;
  }
  // Where the docked panes and the client lie in the frame.
  CRect TopRect() const { return m_pManager->GetTopContainer()->GetScreenRect(); }
  // Presses at `from`, moves through the points, releases at the last; the
  // keys (if any) go down before the release.
  void DragThrough(CPoint from, const std::vector<CPoint>& points, const std::vector<UINT>& keys = {}) {
    pv::test::MouseMove(from.x, from.y);
    pv::test::MouseDown(pv::test::Button::Left, from.x, from.y);
    for (const CPoint& pt : points) pv::test::MouseMove(pt.x, pt.y);
    for (UINT vk : keys) pv::test::KeyDown(vk);
    const CPoint last = points.empty() ? from : points.back();
    pv::test::MouseUp(pv::test::Button::Left, last.x, last.y);
    for (UINT vk : keys) pv::test::KeyUp(vk);
    pv::test::PumpUntilIdle();
    RunLayout();
  }
  std::string Floating() const {
    std::string text;
    for (CTKDockingPaneMiniWnd* pFrame : m_pManager->GetFloatingFrames()) {
      if (!pFrame->GetSafeHwnd() || !pFrame->IsWindowVisible()) continue;
      text += (text.empty() ? "" : " ") + Describe(pFrame);
    }
    return text;
  }
  void SetUp() override {
    pv::Clock::SetFakeUtc(2026, 12, 12, 12);
    StackTwoPanes(6);
  }
  void TearDown() override { pv::Clock::UseReal(); }
  // After every end of a drag: no outline, the desktop unlocked.
  void ExpectDragOver() {
    EXPECT_FALSE(pv::GetScreenOutline(nullptr));
    EXPECT_TRUE(::LockWindowUpdate(m_hwndFrame)) << "the desktop stayed locked";
    ::LockWindowUpdate(nullptr);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(Sanity(), "");
  }
};

// Where the date view lands, dragged by its caption. Outside the frame's
// docking area the mouse stays on the frame's border (kBorder pixels out),
// or goes on beyond the frame's window, over another program's, where the
// release is still the drag's.
TEST_F(DockingContextTest, DropsLandWhereTheMouseIs) {
  static constexpr int kBorder = 2;
  struct Case {
    const char* what;
    std::function<std::vector<CPoint>(DockingContextTest&)> path;
    std::vector<UINT> keys;
    std::string tree;
    std::string floating;
  };
  const Case cases[] = {
      {"inside the client's left edge",
       [](DockingContextTest& t) {
         const CRect rc = t.ClientRect();
         return std::vector<CPoint>{rc.CenterPoint(), CPoint(rc.left + 5, rc.CenterPoint().y)};
       },
       {},
       "H(V(T[4000*],T[]),T[4004*],C)",
       ""},
      {"inside the client's bottom edge",
       [](DockingContextTest& t) {
         const CRect rc = t.ClientRect();
         return std::vector<CPoint>{rc.CenterPoint(), CPoint(rc.CenterPoint().x, rc.bottom - 5)};
       },
       {},
       "H(V(T[4000*],T[]),V(C,T[4004*]))",
       ""},
      {"inside the client's top edge",
       [](DockingContextTest& t) {
         const CRect rc = t.ClientRect();
         return std::vector<CPoint>{rc.CenterPoint(), CPoint(rc.CenterPoint().x, rc.top + 5)};
       },
       {},
       "H(V(T[4000*],T[]),V(T[4004*],C))",
       ""},
      {"inside the client's right edge",
       [](DockingContextTest& t) {
         const CRect rc = t.ClientRect();
         return std::vector<CPoint>{rc.CenterPoint(), CPoint(rc.right - 5, rc.CenterPoint().y)};
       },
       {},
       "H(V(T[4000*],T[]),C,T[4004*])",
       ""},
      {"just left of the frame's docking area",
       [](DockingContextTest& t) {
         const CRect rc = t.TopRect();
         return std::vector<CPoint>{t.ClientRect().CenterPoint(), CPoint(rc.left - kBorder, rc.CenterPoint().y)};
       },
       {},
       "H(T[4004*],V(T[4000*],T[]),C)",
       ""},
      {"just above the frame's docking area",
       [](DockingContextTest& t) {
         const CRect rc = t.TopRect();
         return std::vector<CPoint>{t.ClientRect().CenterPoint(), CPoint(rc.CenterPoint().x, rc.top - 5)};
       },
       {},
       "V(T[4004*],H(V(T[4000*],T[]),C))",
       ""},
      {"just right of the frame's docking area",
       [](DockingContextTest& t) {
         const CRect rc = t.TopRect();
         return std::vector<CPoint>{t.ClientRect().CenterPoint(), CPoint(rc.right + kBorder, rc.CenterPoint().y)};
       },
       {},
       "H(V(T[4000*],T[]),C,T[4004*])",
       ""},
      {"just below the frame's docking area",
       [](DockingContextTest& t) {
         const CRect rc = t.TopRect();
         return std::vector<CPoint>{t.ClientRect().CenterPoint(), CPoint(rc.CenterPoint().x, rc.bottom + kBorder)};
       },
       {},
       "V(H(V(T[4000*],T[]),C),T[4004*])",
       ""},
      {"inside the other container's right edge",
       [](DockingContextTest& t) {
         CRect rc;
         ::GetWindowRect(t.Container(4000), &rc);
         return std::vector<CPoint>{rc.CenterPoint(), CPoint(rc.right - 5, rc.CenterPoint().y)};
       },
       {},
       "H(V(H(T[4000*],T[4004*]),T[]),C)",
       ""},
      {"onto the other pane's caption",
       [](DockingContextTest& t) {
         const CPoint pt = t.CaptionOf(4000);
         return std::vector<CPoint>{pt + CPoint(40, 0), pt + CPoint(41, 0)};
       },
       {},
       "H(V(T[4000,4004*],T[]),C)",
       ""},
      {"inside the other container's left edge",
       [](DockingContextTest& t) {
         CRect rc;
         ::GetWindowRect(t.Container(4000), &rc);
         return std::vector<CPoint>{rc.CenterPoint(), CPoint(rc.left + 5, rc.CenterPoint().y)};
       },
       {},
       "H(V(H(T[4004*],T[4000*]),T[]),C)",
       ""},
      {"into the open: the middle of the client",
       [](DockingContextTest& t) { return std::vector<CPoint>{t.ClientRect().CenterPoint()}; },
       {},
       "H(V(T[4000*],T[]),C)",
       "F(H(T[4004*]))"},
      {"into the open beyond the frame's window, over another program's",
       [](DockingContextTest& t) {
         const CRect rc = t.FrameRect();
         return std::vector<CPoint>{t.ClientRect().CenterPoint(), CPoint(rc.right + 100, rc.CenterPoint().y)};
       },
       {},
       "H(V(T[4000*],T[]),C)",
       "F(H(T[4004*]))"},
      {"Control held over the client's edge",
       [](DockingContextTest& t) {
         const CRect rc = t.ClientRect();
         return std::vector<CPoint>{rc.CenterPoint(), CPoint(rc.left + 5, rc.CenterPoint().y)};
       },
       {VK_CONTROL},
       "H(V(T[4000*],T[]),C)",
       "F(H(T[4004*]))"},
      {"Escape",
       [](DockingContextTest& t) { return std::vector<CPoint>{t.ClientRect().CenterPoint()}; },
       {VK_ESCAPE},
       "H(V(T[4000*],T[4004*]),C)",
       ""},
      {"less than 5 pixels",
       [](DockingContextTest& t) { return std::vector<CPoint>{t.CaptionOf(4004) + CPoint(4, -4)}; },
       {},
       "H(V(T[4000*],T[4004*]),C)",
       ""},
  };
  CTKDockingPaneLayout initial(m_pManager.get());
  m_pManager->GetLayout(&initial);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<CPoint> path = c.path(*this);
    DragThrough(CaptionOf(4004), path, c.keys);
    EXPECT_EQ(Tree(), c.tree);
    EXPECT_EQ(Floating(), c.floating);
    ExpectDragOver();
    // Back as it was for the next case.
    ASSERT_TRUE(m_pManager->SetLayout(&initial));
    pv::test::PumpUntilIdle();
    RunLayout();
    pv::test::AdvanceAndPump(1000);  // the next press is no double-click
    ASSERT_EQ(Tree(), "H(V(T[4000*],T[4004*]),C)");
  }
}

// The outline follows the drag on the screen outline: the floating
// rectangle in the open, the docking rectangle over a docking place; it is
// gone when the drag ends (keys: every step is a move of its own).
TEST_F(DockingContextTest, TheOutlineShowsWhereThePaneWouldGo) {
  std::vector<CRect> seen;
  m_pFrame->onAction = [&](int action) {
    if (action != static_cast<int>(TKDockingPaneAction::Docking)) return;
    CRect rc;
    seen.push_back(pv::GetScreenOutline(&rc) ? rc : CRect(0, 0, 0, 0));
  };
  CRect rcStart;
  ::GetWindowRect(ContainerWindow(4004), &rcStart);
  const CRect rcClient = ClientRect();
  // From the container's middle to 30 pixels into the client.
  const int steps = (rcClient.left + 30 - rcStart.CenterPoint().x) / 10;
  for (int i = 0; i < steps; ++i) pv::test::KeyPress(VK_RIGHT);
  pv::test::KeyPress(VK_ESCAPE);
  m_pManager->DragPane(ContainerOf(4004), CPoint(-1, -1));
  pv::test::PumpUntilIdle();
  m_pFrame->onAction = nullptr;
  ASSERT_GE(seen.size(), 2u);
  // Entering the client's edge the outline still shows the floating
  // rectangle (the container's size, under the cursor of the step before)...
  EXPECT_EQ(seen.front().Size(), rcStart.Size());
  EXPECT_GT(seen.front().right, rcClient.left - 10);
  // ...then the docking rectangle at the left of the client.
  const CRect docked = seen.back();
  EXPECT_EQ(docked.left, rcClient.left);
  EXPECT_EQ(docked.top, rcClient.top);
  EXPECT_EQ(docked.bottom, rcClient.bottom);
  EXPECT_LT(docked.right, rcClient.right);
  EXPECT_EQ(Tree(), "H(V(T[4000*],T[4004*]),C)");
  ExpectDragOver();
}

// A drag does not start while another window has the capture: nothing is
// locked, drawn or moved.
TEST_F(DockingContextTest, AStolenCaptureStartsNothing) {
  HWND hOther = MakeChild();
  ::SetCapture(hOther);
  m_pManager->DragPane(m_pManager->FindPane(4004), CaptionOf(4004));
  EXPECT_EQ(::GetCapture(), hOther);
  EXPECT_FALSE(pv::GetScreenOutline(nullptr));
  EXPECT_TRUE(::LockWindowUpdate(m_hwndFrame)) << "the desktop was locked";
  ::LockWindowUpdate(nullptr);
  ::ReleaseCapture();
  EXPECT_EQ(Tree(), "H(V(T[4000*],T[4004*]),C)");
}

// The keyboard drag moves in steps of 10 pixels and never leaves the
// screen; Enter drops, and the frame keeps 10 pixels inside the work area
// (the screen is 1280 x 800, its work area 760 high).
TEST_F(DockingContextTest, KeyboardDragStaysOnScreen) {
  for (UINT vk : {VK_RIGHT, VK_DOWN})
    for (int i = 0; i < 150; ++i) pv::test::KeyPress(vk);
  pv::test::KeyPress(VK_RETURN);
  m_pManager->DragPane(m_pManager->FindPane(4004), CPoint(-1, -1));
  pv::test::PumpUntilIdle();
  POINT cursor;
  ::GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 1279);
  EXPECT_EQ(cursor.y, 799);
  EXPECT_EQ(Floating(), "F(H(T[4004*]))");
  ASSERT_EQ(m_pManager->GetFloatingFrames().size(), 1u);
  CRect rc;
  m_pManager->GetFloatingFrames().front()->GetWindowRect(&rc);
  EXPECT_EQ(rc.top, 760 - CTKDockingPaneContext::kWorkAreaKeep);
  EXPECT_LT(rc.left, 1280 - CTKDockingPaneContext::kWorkAreaKeep);
  ExpectDragOver();
}

// Ten steps right and two left: the cursor moved 80 pixels.
TEST_F(DockingContextTest, ArrowKeysStepTenPixels) {
  for (int i = 0; i < 10; ++i) pv::test::KeyPress(VK_RIGHT);
  for (int i = 0; i < 2; ++i) pv::test::KeyPress(VK_LEFT);
  pv::test::KeyPress(VK_ESCAPE);
  CRect rc;
  ::GetWindowRect(ContainerWindow(4004), &rc);
  m_pManager->DragPane(ContainerOf(4004), CPoint(-1, -1));
  pv::test::PumpUntilIdle();
  POINT cursor;
  ::GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, rc.left + rc.Width() / 2 + 80);
  EXPECT_EQ(cursor.y, rc.top + 15);
  EXPECT_EQ(Tree(), "H(V(T[4000*],T[4004*]),C)");
  ExpectDragOver();
}

// Dropped on a tab of a container that shows tabs, the pane becomes its
// last tab, selected.
TEST_F(DockingContextTest, DroppedOnATabItJoinsTheTabs) {
  CTKDockingPane* pWork = m_pManager->FindPane(4000);
  CTKDockingPane* pNote = MakePane(4008, u"Note View", RGB(120, 220, 120), TKDockingDirection::Right);
  m_pManager->AttachPane(pNote, pWork);
  Layout()->RemoveEmptyNodes();
  RunLayout();
  ASSERT_EQ(Tree(), "H(V(T[4000,4008*],T[4004*]),C)");
  CTKDockingPaneTabbedContainer* pTabs = ContainerOf(4000);
  ASSERT_EQ(pTabs->GetItemCount(), 2);
  CPoint tab = pTabs->GetItem(0)->GetRect().CenterPoint();
  ::ClientToScreen(pTabs->GetSafeHwnd(), &tab);
  DragThrough(CaptionOf(4004), {ClientRect().CenterPoint(), tab});
  EXPECT_EQ(Tree(), "H(V(T[4000,4008,4004*],T[]),C)");
  EXPECT_EQ(Floating(), "");
  ExpectDragOver();
}

// Another window takes the capture in the middle of a drag over a docking
// place: the drag ends and nothing moves.
TEST_F(DockingContextTest, ACaptureStolenWhileDraggingChangesNothing) {
  int queries = 0;
  m_pFrame->onAction = [&](int action) {
    if (action == static_cast<int>(TKDockingPaneAction::Docking) && ++queries == 1) pv::test::CaptureLoss();
  };
  const CRect rc = ClientRect();
  DragThrough(CaptionOf(4004), {CPoint(rc.left + 5, rc.CenterPoint().y)});
  m_pFrame->onAction = nullptr;
  EXPECT_EQ(queries, 1) << "the drag went on without the capture";
  EXPECT_EQ(Tree(), "H(V(T[4000*],T[4004*]),C)");
  EXPECT_EQ(Floating(), "");
  ExpectDragOver();
}

// The program is asked to quit in the middle of a drag over a docking
// place: the drag ends as a cancel, nothing moves, and the quit goes on to
// the program's loop.
TEST_F(DockingContextTest, AQuitWhileDraggingChangesNothingAndReachesTheProgram) {
  int queries = 0;
  m_pFrame->onAction = [&](int action) {
    if (action == static_cast<int>(TKDockingPaneAction::Docking) && ++queries == 1) ::PostQuitMessage(4);
  };
  const CRect rc = ClientRect();
  DragThrough(CaptionOf(4004), {CPoint(rc.left + 5, rc.CenterPoint().y)});
  m_pFrame->onAction = nullptr;
  int code = 0;
  EXPECT_TRUE(pv::test::TakeQuit(&code));
  EXPECT_EQ(code, 4);
  EXPECT_EQ(queries, 1) << "the drag went on after the quit";
  EXPECT_EQ(Tree(), "H(V(T[4000*],T[4004*]),C)");
  EXPECT_EQ(Floating(), "");
  ExpectDragOver();
}

// Dragged by the keyboard to each side and corner of the screen and
// dropped, the frame keeps at least kWorkAreaKeep pixels inside the work
// area (1280 x 760 above the task bar); past the task bar's top it stops
// there.
TEST_F(DockingContextTest, TheFloatingRectangleStaysInTheWorkArea) {
  const CRect work(0, 0, 1280, 760);
  const std::vector<std::vector<UINT>> walks = {{VK_LEFT}, {VK_UP},          {VK_RIGHT},
                                                {VK_DOWN}, {VK_LEFT, VK_UP}, {VK_RIGHT, VK_DOWN}};
  CTKDockingPaneLayout initial(m_pManager.get());
  m_pManager->GetLayout(&initial);
  for (const std::vector<UINT>& walk : walks) {
    SCOPED_TRACE(testing::Message() << "keys " << walk.front() << (walk.size() > 1 ? " and more" : ""));
    for (UINT vk : walk)
      for (int i = 0; i < 150; ++i) pv::test::KeyPress(vk);
    pv::test::KeyPress(VK_RETURN);
    m_pManager->DragPane(m_pManager->FindPane(4004), CPoint(-1, -1));
    pv::test::PumpUntilIdle();
    ASSERT_EQ(Floating(), "F(H(T[4004*]))");
    CRect rc;
    m_pManager->GetFloatingFrames().front()->GetWindowRect(&rc);
    const int keep = CTKDockingPaneContext::kWorkAreaKeep;
    EXPECT_LE(rc.top, work.bottom - keep);
    EXPECT_GE(rc.bottom, work.top + keep);
    EXPECT_LE(rc.left, work.right - keep);
    EXPECT_GE(rc.right, work.left + keep);
    if (walk.back() == VK_DOWN) {
      EXPECT_EQ(rc.top, work.bottom - keep);
    }
    ExpectDragOver();
    ASSERT_TRUE(m_pManager->SetLayout(&initial));
    pv::test::PumpUntilIdle();
    RunLayout();
  }
}

// A pane the owner closes while it is dragged is not dropped anywhere.
TEST_F(DockingContextTest, APaneClosedWhileDraggedIsNotDropped) {
  m_pFrame->onAction = [&](int action) {
    if (action == static_cast<int>(TKDockingPaneAction::Docking)) m_pManager->ClosePane(4004);
  };
  const CRect rc = ClientRect();
  DragThrough(CaptionOf(4004), {rc.CenterPoint(), CPoint(rc.left + 5, rc.CenterPoint().y)});
  m_pFrame->onAction = nullptr;
  EXPECT_TRUE(m_pManager->IsPaneClosed(m_pManager->FindPane(4004)));
  EXPECT_EQ(Floating(), "");
  ExpectDragOver();
}

}  // namespace
}  // namespace docktest
