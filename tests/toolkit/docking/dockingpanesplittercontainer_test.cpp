// The splitter container's size distribution, its bars and dragging them.
#include "tests/toolkit/docking/docking_test_support.h"
#include "toolkit/common/resourcemanager.h"
#include "toolkit/docking/dockingpanepaintmanager.h"
#include "toolkit/docking/dockingpaneres.h"

namespace docktest {
namespace {

// Sizes are checked in two ways here: on detached layouts, where DistributeSizes gets hand-built
// nodes and a fixed gap, and on the live frame, where RunLayout has to run before window
// rectangles are read.
class SplitterTest : public DockingTest {
 protected:
  // A detached container with one pane whose track sizes are given.
  CTKDockingPaneBase* Child(CTKDockingPaneLayout& layout, int docking, int minimum = 0, int maximum = 32000) {
    // The limits go on the pane inside, while the docking size goes on the splitter around it,
    // because that splitter is the node handed to DistributeSizes. Each size is given for both
    // axes, so the helper does not depend on the orientation. The defaults of 0 and 32000 leave a
    // child practically unlimited.
    auto* pPane = static_cast<CTKDockingPane*>(m_pManager->CreatePaneObject(TKDockingPaneType::Pane, &layout));
    pPane->SetMinTrackSize(CSize(minimum, minimum));
    pPane->SetMaxTrackSize(CSize(maximum, maximum));
    CTKDockingPaneBase* pSplitter = m_pManager->CreatePaneObject(TKDockingPaneType::SplitterContainer, &layout);
    // A splitter around a tabbed container would add caption room; a bare
    // splitter passes the pane's limits on unchanged.
    static_cast<CTKDockingPaneSplitterContainer*>(pSplitter)->Init(pPane, TRUE, nullptr);
    pSplitter->SetDockingSize(CSize(docking, docking));
    return pSplitter;
  }
  static std::vector<int> Widths(const std::vector<CRect>& rects) {
    std::vector<int> widths;
    for (const CRect& rc : rects) widths.push_back(rc.Width());
    return widths;
  }
};

TEST_F(SplitterTest, DistributionTable) {
  struct Case {
    const char* what;
    std::vector<int> docking, minimum, maximum;
    bool clientFirst;  // a client holder in front of the others
    int extent;
    std::vector<int> widths;
  };
  // The gaps come off the extent first, then the rest is shared by docking size. In the first row
  // 600 - 4 = 596, and 596 * 200 / 300 gives 397, leaving 199. A child held at a limit leaves the
  // others to share what remains: with 300 pixels and a minimum of 250, the other two get 25 each.
  // In the last row the client gets 90000 - 8 - 64000 = 25992; 32000 * 89992 would not fit in a
  // 32-bit int.
  const Case cases[] = {
      {"200 and 100 in 600, gap 4", {200, 100}, {0, 0}, {32000, 32000}, false, 600, {397, 199}},
      {"the client holder takes the rest", {300}, {0}, {32000}, true, 1000, {696, 300}},
      {"a share under its minimum keeps the minimum", {100, 100, 100}, {0, 250, 0}, {32000, 32000, 32000}, false, 308,
       {25, 250, 25}},
      {"minimums beyond the space: the overflowing child is cut", {100, 100, 100}, {200, 200, 200},
       {32000, 32000, 32000}, false, 508, {200, 200, 100}},
      {"a share over its maximum stops there", {100, 100}, {0, 0}, {32000, 50}, false, 404, {350, 50}},
      {"no space: every child starts at the edge", {100, 100}, {0, 0}, {32000, 32000}, false, 2, {0, 0}},
      // Each share is cut to the pixel below; what the cuts leave goes to
      // the last child, which ends at the edge.
      {"equal thirds of 100", {100, 100, 100}, {0, 0, 0}, {32000, 32000, 32000}, false, 108, {33, 33, 34}},
      {"two thirds and one of 100", {200, 100}, {0, 0}, {32000, 32000}, false, 104, {66, 34}},
      {"large docking sizes share without overflow", {32000, 32000}, {0, 0}, {32000, 32000}, true, 90000,
       {25992, 32000, 32000}},
  };
  for (const Case& c : cases) {
    // A new layout for each case keeps the nodes of one row out of the next.
    CTKDockingPaneLayout layout(m_pManager.get());
    CTKDockingPaneBaseList nodes;
    if (c.clientFirst) nodes.push_back(layout.GetClientContainer());
    for (size_t i = 0; i < c.docking.size(); ++i)
      nodes.push_back(Child(layout, c.docking[i], c.minimum[i], c.maximum[i]));
    const std::vector<CRect> rects =
        CTKDockingPaneSplitterContainer::DistributeSizes(nodes, CRect(0, 0, c.extent, 50), TRUE, 4, m_pManager.get(), FALSE);
    EXPECT_EQ(Widths(rects), c.widths) << c.what;
    // The max covers the row with an extent of 2, smaller than the gap of 4: the last child may
    // then start past the extent, and with no width its right edge equals its left.
    EXPECT_EQ(rects.back().right, std::max(c.extent, rects.back().left)) << c.what << ": the last child ends at the edge";
  }
}

// Three children in a row (4000, 4004, client) need two bars, hence the 300 pixels of panes and
// two gaps taken from the frame's width. The client comes last, so it must end at the frame's
// right edge.
TEST_F(SplitterTest, TheFramesPanesKeepTheirWidthsAndTheClientTakesTheRest) {
  CTKDockingPane* pWork = m_pManager->CreatePane(4000, CRect(0, 0, 200, 120), TKDockingDirection::Left);
  m_pManager->CreatePane(4004, CRect(0, 0, 100, 120), TKDockingDirection::Right, pWork);
  RunLayout();
  CRect rcFrame, rcWork, rcDate;
  m_pFrame->GetClientRect(&rcFrame);
  ::GetWindowRect(ContainerOf(4000)->GetSafeHwnd(), &rcWork);
  ::GetWindowRect(ContainerOf(4004)->GetSafeHwnd(), &rcDate);
  const int gap = m_pManager->GetPaintManager()->GetSplitterGap();
  EXPECT_EQ(rcWork.Width(), 200);
  EXPECT_EQ(rcDate.Width(), 100);
  EXPECT_EQ(rcDate.left, rcWork.right + gap);
  const CRect rcClient = m_pManager->GetClientContainer()->GetPaneWindowRect();
  EXPECT_EQ(rcClient.Width(), rcFrame.Width() - 300 - 2 * gap);
  EXPECT_EQ(rcClient.right, rcFrame.right);
}

TEST_F(SplitterTest, BarsStandOnlyBetweenChildrenThatShowSomething) {
  CTKDockingPane* pWork = m_pManager->CreatePane(4000, PaneRect(), TKDockingDirection::Left);
  CTKDockingPane* pDate = m_pManager->CreatePane(4004, PaneRect(), TKDockingDirection::Right, pWork);
  m_pManager->CreatePane(7, PaneRect(), TKDockingDirection::Right, pDate);
  auto* pTop = static_cast<CTKDockingPaneSplitterContainer*>(m_pManager->GetTopContainer());
  EXPECT_EQ(pTop->GetSplitters().size(), 3u);
  m_pManager->ClosePane(pDate);
  // The emptied container stays in the tree as T[], so the number of bars cannot be derived from
  // the number of children: four children remain, but only three show something.
  EXPECT_EQ(Tree(), "H(T[4000*],T[],T[7*],C)");
  RunLayout();
  ASSERT_EQ(pTop->GetSplitters().size(), 2u);
  CRect rcBar, rcWork, rcSeven;
  ::GetWindowRect(pTop->GetSplitters()[0]->GetSafeHwnd(), &rcBar);
  ::GetWindowRect(ContainerOf(4000)->GetSafeHwnd(), &rcWork);
  ::GetWindowRect(ContainerOf(7)->GetSafeHwnd(), &rcSeven);
  // The first bar now has to fill the space from 4000 straight to 7, with nothing left over for
  // the empty container between them.
  EXPECT_EQ(rcBar.left, rcWork.right);
  EXPECT_EQ(rcBar.right, rcSeven.left);
  EXPECT_EQ(Sanity(), "");
}

TEST_F(SplitterTest, ADetachedLayoutOwnsNoBarWindows) {
  CTKDockingPane* pWork = m_pManager->CreatePane(4000, PaneRect(), TKDockingDirection::Left);
  m_pManager->CreatePane(4004, PaneRect(), TKDockingDirection::Right, pWork);
  CTKDockingPaneLayout detached(m_pManager.get());
  m_pManager->GetLayout(&detached);
  EXPECT_TRUE(detached.GetTopContainer()->GetSplitters().empty());
  EXPECT_EQ(LayoutInvariants(&detached), "");
}

// The panes are made in the constructor, so the manager and frame must already exist once the base
// classes are constructed. Each test starts with 4000 at 200 pixels, 4004 at 100, and an empty
// list of actions.
class SplitterDragTest : public SplitterTest {
 protected:
  SplitterDragTest() {
    CTKDockingPane* pWork = m_pManager->CreatePane(4000, CRect(0, 0, 200, 120), TKDockingDirection::Left);
    m_pManager->CreatePane(4004, CRect(0, 0, 100, 120), TKDockingDirection::Right, pWork);
    RunLayout();
    m_pBar = static_cast<CTKDockingPaneSplitterContainer*>(m_pManager->GetTopContainer())->GetSplitters()[0];
  }
  int WorkWidth() const {
    CRect rc;
    ::GetWindowRect(ContainerOf(4000)->GetSafeHwnd(), &rc);
    return rc.Width();
  }
  // Presses on the bar's middle, moves by dx and releases.
  void Drag(int dx) {
    // The bar's place is read anew for each drag, since an earlier one may have moved it. The
    // pointer goes in two steps, for 60 first to +30 and then to +60, so a drag has an
    // intermediate move as well as a final one.
    CRect rcBar;
    m_pBar->GetWindowRect(&rcBar);
    const CPoint start = rcBar.CenterPoint();
    pv::test::MouseMove(start.x, start.y);
    pv::test::MouseDown(pv::test::Button::Left, start.x, start.y);
    pv::test::MouseMove(start.x + dx / 2, start.y);
    pv::test::MouseMove(start.x + dx, start.y);
    pv::test::MouseUp(pv::test::Button::Left, start.x + dx, start.y);
    pv::test::PumpUntilIdle();
    RunLayout();
  }
  // The bar between 4000 and 4004. Drag uses it only before the press, so a test may lose the bar
  // during a drag, but must not call Drag again afterwards.
  CTKDockingPaneSplitterWnd* m_pBar = nullptr;
};

TEST_F(SplitterDragTest, DraggingTheBarMovesSpaceBetweenItsNeighbours) {
  Drag(60);
  EXPECT_EQ(WorkWidth(), 260);
  // 20 is reported as the drag starts and 21 once it has been carried out; a drag that is refused
  // or broken off leaves only the 20.
  EXPECT_EQ(m_pFrame->actions, (std::vector<int>{20, 21}));
  Drag(-100);
  EXPECT_EQ(WorkWidth(), 160);
  EXPECT_EQ(Sanity(), "");
}

TEST_F(SplitterDragTest, WithoutTheTrackerTheBarMovesLive) {
  m_pManager->m_bUseSplitterTracker = FALSE;
  Drag(60);
  EXPECT_EQ(WorkWidth(), 260);
  Drag(-500);
  EXPECT_EQ(WorkWidth(), m_pManager->m_nSplitterMinSize);
  // One pair for each drag, even though the bar resizes its neighbours at every move.
  EXPECT_EQ(m_pFrame->actions, (std::vector<int>{20, 21, 20, 21}));
}

TEST_F(SplitterDragTest, TheBarStopsWhereANeighbourWouldGoBelowTheMinimum) {
  // Both distances go far past the limit: 4000 is only 200 wide, so -500 would make it negative
  // without the stop, and 2000 does the same to 4004 on the other side.
  Drag(-500);
  EXPECT_EQ(WorkWidth(), m_pManager->m_nSplitterMinSize);
  Drag(2000);
  CRect rcDate;
  ::GetWindowRect(ContainerOf(4004)->GetSafeHwnd(), &rcDate);
  EXPECT_EQ(rcDate.Width(), m_pManager->m_nSplitterMinSize);
}

TEST_F(SplitterDragTest, AnOwnerThatClosesAPaneAsTheDragStartsEndsIt) {
  // Closing 4004 empties its container: the bars are rebuilt, this one goes.
  m_pFrame->onAction = [this](int action) {
    if (action == static_cast<int>(TKDockingPaneAction::SplitterResizing)) {
      m_pFrame->onAction = nullptr;
      m_pManager->ClosePane(m_pManager->FindPane(4004));
    }
  };
  Drag(60);
  EXPECT_TRUE(m_pManager->IsPaneClosed(m_pManager->FindPane(4004)));
  // The rest of Drag's moves and the release still arrive after the bar has gone; they must not
  // produce a 21.
  EXPECT_EQ(m_pFrame->actions, std::vector<int>{20});
  EXPECT_EQ(Sanity(), "");
}

TEST_F(SplitterDragTest, ARefusedStartLeavesTheSizes) {
  m_pFrame->refuse.insert(static_cast<int>(TKDockingPaneAction::SplitterResizing));
  Drag(60);
  EXPECT_EQ(WorkWidth(), 200);
  // The refused request is itself recorded, so the 20 shows that the owner was asked, and the
  // missing 21 that nothing followed.
  EXPECT_EQ(m_pFrame->actions, std::vector<int>{20});
}

TEST_F(SplitterDragTest, LockedSplittersNeitherTrackNorChangeTheCursor) {
  CRect rcBar;
  m_pBar->GetWindowRect(&rcBar);
  const HCURSOR hSplit = GetResourceManager()->LoadCursor(TK_IDC_DOCKINGPANE_VSPLITBAR);
  // With a null handle the later check that the cursor differs from hSplit could pass without
  // proving anything.
  ASSERT_NE(hSplit, nullptr);
  pv::test::MouseMove(rcBar.CenterPoint().x, rcBar.CenterPoint().y);
  pv::test::PumpUntilIdle();
  EXPECT_EQ(::GetCursor(), hSplit);
  // Moves the pointer away so that coming back to the bar's middle is a real move, on which the
  // cursor is chosen again under the lock.
  pv::test::MouseMove(rcBar.CenterPoint().x, rcBar.CenterPoint().y + 200);
  pv::test::PumpUntilIdle();
  m_pManager->m_bLockSplitters = TRUE;
  pv::test::MouseMove(rcBar.CenterPoint().x, rcBar.CenterPoint().y);
  pv::test::PumpUntilIdle();
  EXPECT_NE(::GetCursor(), hSplit);
  Drag(60);
  EXPECT_EQ(WorkWidth(), 200);
  // Unlike a refused start, a locked bar does not even ask the owner, so no 20 is recorded.
  EXPECT_TRUE(m_pFrame->actions.empty());
}

}  // namespace
}  // namespace docktest
